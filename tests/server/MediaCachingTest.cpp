// Revalidation and resumption of media: validators on every answer, 304 for a current copy, and a
// resume with If-Range across a replaced file that gets the whole new file, never a mix.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "support/server/ChildProcess.h"
#include "support/server/RawConnection.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"

namespace {

const std::string kFilm = "/media/" + std::string(TestContent::kFilm);

class MediaCachingTest : public testing::Test {
protected:
    // Over a raw connection: the HTTPS test client cannot read a 304, which has no Content-Length.
    HttpAnswer Get(const TestClient::Headers& headers) { return GetAt(kFilm, headers); }

    HttpAnswer GetAt(const std::string& target, const TestClient::Headers& headers) {
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [name, value] : headers) {
            request += name + ": " + value + "\r\n";
        }
        RawConnection connection(m_server.Port());
        connection.Send(request + "\r\n");
        bool closed = false;
        std::vector<HttpAnswer> answers = connection.ReadAnswers(closed, 1);
        return answers.empty() ? HttpAnswer{} : answers.front();
    }

    TestContent m_content;
    TestServer m_server{m_content};
    TestClient m_client = m_server.Client();
    const std::string m_film = TestContent::Bytes(TestContent::kFilmSize, 1);
};

struct ConditionCase {
    const char* what;
    TestClient::Headers headers;  // "{tag}" and "{date}" stand for the file's validators
    int status;
    std::size_t first;
    std::size_t length;
};

TEST_F(MediaCachingTest, AnswersConditionsOnTheValidators) {
    const HttpAnswer plain = Get({});
    const std::string tag = plain.Header("ETag");
    const std::string date = plain.Header("Last-Modified");
    ASSERT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
    ASSERT_TRUE(date.ends_with(" GMT")) << date;

    const ConditionCase cases[] = {
        {"same tag", {{"If-None-Match", "{tag}"}}, 304, 0, 0},
        {"tag among others, weak", {{"If-None-Match", "\"x\", W/{tag}"}}, 304, 0, 0},
        {"any tag", {{"If-None-Match", "*"}}, 304, 0, 0},
        {"other tag", {{"If-None-Match", "\"other\""}}, 200, 0, TestContent::kFilmSize},
        {"other tag wins over a current date",
         {{"If-None-Match", "\"other\""}, {"If-Modified-Since", "{date}"}},
         200,
         0,
         TestContent::kFilmSize},
        {"not modified since", {{"If-Modified-Since", "{date}"}}, 304, 0, 0},
        {"modified since", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}, 200, 0, TestContent::kFilmSize},
        {"unreadable date", {{"If-Modified-Since", "yesterday"}}, 200, 0, TestContent::kFilmSize},
        {"resume, same tag", {{"Range", "bytes=100-199"}, {"If-Range", "{tag}"}}, 206, 100, 100},
        {"resume, same date", {{"Range", "bytes=100-199"}, {"If-Range", "{date}"}}, 206, 100, 100},
        {"resume, other tag", {{"Range", "bytes=100-199"}, {"If-Range", "\"other\""}}, 200, 0, TestContent::kFilmSize},
        {"resume, weak tag", {{"Range", "bytes=100-199"}, {"If-Range", "W/{tag}"}}, 200, 0, TestContent::kFilmSize},
        {"resume, other date",
         {{"Range", "bytes=100-199"}, {"If-Range", "Sat, 01 Jan 2000 00:00:00 GMT"}},
         200,
         0,
         TestContent::kFilmSize},
    };
    for (const ConditionCase& testCase : cases) {
        TestClient::Headers headers = testCase.headers;
        for (auto& [name, value] : headers) {
            for (const auto& [mark, text] : {std::pair{"{tag}", tag}, std::pair{"{date}", date}}) {
                if (const std::size_t at = value.find(mark); at != std::string::npos) {
                    value.replace(at, std::string_view(mark).size(), text);
                }
            }
        }
        const HttpAnswer answer = Get(headers);
        EXPECT_EQ(answer.status, testCase.status) << testCase.what;
        EXPECT_EQ(answer.Header("ETag"), tag) << testCase.what;
        EXPECT_EQ(answer.Header("Last-Modified"), date) << testCase.what;
        EXPECT_TRUE(answer.body == m_film.substr(testCase.first, testCase.length)) << testCase.what;
    }
}

TEST_F(MediaCachingTest, AResumeAcrossAReplacedFileGetsTheWholeNewFile) {
    const HttpAnswer first = Get({{"Range", "bytes=0-99"}});
    ASSERT_EQ(first.status, 206);
    const std::string oldTag = first.Header("ETag");

    const std::string replacement = TestContent::Bytes(150000, 9);
    m_content.WriteFile(TestContent::kFilm, replacement);

    const HttpAnswer resumed = Get({{"Range", "bytes=100-"}, {"If-Range", oldTag}});
    EXPECT_EQ(resumed.status, 200);
    EXPECT_NE(resumed.Header("ETag"), oldTag);
    EXPECT_TRUE(resumed.body == replacement);
    EXPECT_EQ(Get({{"If-None-Match", oldTag}}).status, 200);
    EXPECT_EQ(Get({{"If-None-Match", resumed.Header("ETag")}}).status, 304);
}

// The version of a media address: its entity tag without the quotes.
std::string VersionOf(const std::string& tag) { return tag.substr(1, tag.size() - 2); }

TEST_F(MediaCachingTest, AVersionedAddressRefusesAPartOfAnotherVersion) {
    const std::string oldVersion = VersionOf(Get({}).Header("ETag"));
    const std::string replacement = TestContent::Bytes(150000, 9);
    m_content.WriteFile(TestContent::kFilm, replacement);
    const std::string newVersion = VersionOf(Get({}).Header("ETag"));
    ASSERT_NE(oldVersion, newVersion);

    const struct {
        const char* what;
        std::string target;
        TestClient::Headers headers;
        int status;
        std::string body;
    } cases[] = {
        {"a part of the old version", kFilm + "?v=" + oldVersion, {{"Range", "bytes=100-"}}, 412, ""},
        {"the whole old version", kFilm + "?v=" + oldVersion, {}, 200, replacement},
        {"a part of the current version",
         kFilm + "?v=" + newVersion,
         {{"Range", "bytes=100-"}},
         206,
         replacement.substr(100)},
        {"a part by the plain address", kFilm, {{"Range", "bytes=100-"}}, 206, replacement.substr(100)},
    };
    for (const auto& testCase : cases) {
        const HttpAnswer answer = GetAt(testCase.target, testCase.headers);
        EXPECT_EQ(answer.status, testCase.status) << testCase.what;
        if (testCase.status == 412) {
            EXPECT_NE(answer.body.find("\"ERROR\""), std::string::npos) << testCase.what << ": " << answer.body;
        } else {
            EXPECT_TRUE(answer.body == testCase.body) << testCase.what;
        }
    }
}

TEST_F(MediaCachingTest, HeadGivesTheValidatorsAndIgnoresTheRange) {
    const HttpAnswer whole = Get({});
    const HttpAnswer head = m_client.Head(kFilm);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("ETag"), whole.Header("ETag"));
    EXPECT_EQ(head.Header("Content-Length"), std::to_string(TestContent::kFilmSize));
    EXPECT_TRUE(head.body.empty());
}

constexpr const char* kCurl = "/usr/bin/curl";

// The same exchange as a command-line client makes it: the status, and the body's size.
std::string Curl(const TestServer& server, const TestContent& content, const std::vector<std::string>& headers) {
    std::vector<std::string> arguments{
        kCurl, "-sS", "-o", "/dev/null", "-w", "%{http_code} %{size_download}", "--cacert", content.CaFile().string()};
    for (const std::string& header : headers) {
        arguments.insert(arguments.end(), {"-H", header});
    }
    arguments.push_back("https://127.0.0.1:" + std::to_string(server.Port()) + kFilm);
    ChildProcess curl(arguments, {.captureOutput = true});
    std::string output = curl.ReadOutput();
    while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back()))) {
        output.pop_back();
    }
    const int exitCode = curl.Wait();
    return exitCode == 0 ? output : "curl failed (" + std::to_string(exitCode) + "): " + output;
}

TEST_F(MediaCachingTest, CurlRevalidatesAndResumes) {
    if (!std::filesystem::exists(kCurl)) {
        GTEST_SKIP() << kCurl << " is not installed";
    }
    const std::string tag = Get({}).Header("ETag");
    EXPECT_EQ(Curl(m_server, m_content, {"If-None-Match: " + tag}), "304 0");
    EXPECT_EQ(Curl(m_server, m_content, {"Range: bytes=100-", "If-Range: " + tag}), "206 199900");
    m_content.WriteFile(TestContent::kFilm, TestContent::Bytes(150000, 9));
    EXPECT_EQ(Curl(m_server, m_content, {"Range: bytes=100-", "If-Range: " + tag}), "200 150000");
    EXPECT_EQ(Curl(m_server, m_content, {"If-None-Match: " + tag}), "200 150000");
}

}  // namespace
