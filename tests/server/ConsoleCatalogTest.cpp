// The console's catalog changes over real HTTPS, as a browser sends them: an upload streamed to a
// file and imported, its bounds, and a change seen by a second server on the same content folder.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/CatalogWatcher.h"
#include "core/LiveCatalog.h"
#include "core/OperatorPassword.h"
#include "core/ServerOptions.h"
#include "core/ToolRun.h"
#include "support/server/ConsoleClient.h"
#include "support/server/RawConnection.h"
#include "support/server/TempFolder.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"
#include "support/server/TestStores.h"

using namespace QuenbyServer;

namespace {

namespace fs = std::filesystem;

// The names the player API lists for owner 152, in order.
std::vector<std::string> PlayerNames(const TestServer& server) {
    TestClient client = server.Client();
    // Asks the server anew on each call, so a caller can poll it for a change.
    const nlohmann::json answer =
        client.PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})").Json();
    std::vector<std::string> names;
    for (const auto& record : answer["data"]["contents"]) {
        names.push_back(record["name"]);
    }
    return names;
}

bool NothingUploaded(const TestContent& content) {
    const fs::path folder = content.Dir() / ".uploads";
    // The folder itself may remain after an upload; what counts is that no file is left in it.
    return !fs::exists(folder) || fs::is_empty(folder);
}

std::string Film(const TempFolder& folder) {
    const fs::path film = folder.Path() / "made.mp4";
    // The picture comes from ffmpeg's own test source, one second at 128x64, so no film has to be
    // kept with the tests. -nostdin stops ffmpeg from reading the terminal.
    const ToolRun::Result made =
        ToolRun::Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                      "testsrc=size=128x64:rate=10:duration=1", "-c:v", "mpeg4", film.string()});
    // Throws instead of returning no bytes, since an empty upload would fail later for a reason
    // that has nothing to do with the server.
    if (made.exitCode != 0) throw std::runtime_error("ffmpeg cannot make " + film.string() + ": " + made.errors);
    std::ifstream stream(film, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

class ConsoleUpload : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running. The members are built before SetUp,
        // so the server is already up when the password file is written.
        if (const auto missing = TestContent::MissingFfmpeg()) GTEST_SKIP() << *missing;
        OperatorPassword::Save(m_content.Dir() / "operator-password", "secret");
    }

    TestContent m_content;
    TempFolder m_source;
    // Declared after the content it uses, so it is destroyed first. The bound of 1 MiB lets a
    // small body exceed it.
    TestServer m_server{m_content, "", [](ServerOptions& options) { options.maxUploadMib = 1; }};
};

TEST_F(ConsoleUpload, AnUploadedFilmIsInThePlayersCatalogAtOnce) {
    ConsoleClient console(m_server);
    // The name travels percent-encoded and arrives as "Tower Climb 360.mp4". The checks below
    // expect the 360 to set the view and to drop out of the title, while the media file keeps its
    // full name.
    const HttpAnswer added = console.Upload(Film(m_source), "Tower%20Climb%20360.mp4");
    ASSERT_EQ(added.status, 200) << added.body;
    const nlohmann::json last = added.Json()["data"]["contents"].back();
    EXPECT_EQ(last["name"], "Tower Climb");
    EXPECT_EQ(last["view"], "mono360");
    EXPECT_EQ(last["media"], "films/Tower Climb 360.mp4");
    EXPECT_TRUE(fs::exists(m_content.MediaFile(last["thumbnail"])));
    EXPECT_EQ(PlayerNames(m_server).back(), "Tower Climb");
    EXPECT_TRUE(NothingUploaded(m_content));
}

TEST_F(ConsoleUpload, RefusedUploadsLeaveNothingBehind) {
    ConsoleClient console(m_server);
    const std::vector<std::string> before = PlayerNames(m_server);
    // The first body is 4096 bytes over 1 MiB. The last two are no films either, yet expect 400
    // and 403 instead of 422: a bad name or an absent token decides before the content does. The
    // encoded name stands for ../catalog.json.
    const struct {
        const char* what;
        std::string bytes;
        std::string name;
        bool withToken;
        int status;
    } cases[] = {
        {"larger than the bound", std::string((1 << 20) + 4096, 'x'), "big.mp4", true, 413},
        {"not a film", "not a film at all", "notes.mp4", true, 422},
        {"a name with a path", "x", "..%2Fcatalog.json", true, 400},
        {"no CSRF token", "x", "film.mp4", false, 403},
    };
    for (const auto& upload : cases) {
        const HttpAnswer answer = console.Upload(upload.bytes, upload.name, upload.withToken);
        EXPECT_EQ(answer.status, upload.status) << upload.what << ": " << answer.body;
        EXPECT_TRUE(NothingUploaded(m_content)) << upload.what;
    }
    // Compared once after all the cases, so an entry added by any of them would show here.
    EXPECT_EQ(PlayerNames(m_server), before);
    EXPECT_EQ(fs::file_size(m_content.Dir() / "catalog.json") > 0, true);
}

// A client that does not say the length up front is cut off once it passes the bound.
TEST_F(ConsoleUpload, AChunkedUploadBeyondTheBoundIsCutOff) {
    const ConsoleClient console(m_server);
    RawConnection connection(m_server.Port());
    std::string head =
        "POST /console/api/films HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
        "X-File-Name: endless.mp4\r\n";
    // The raw connection sends the console client's headers, so that the request is turned down
    // for its size and not for who sends it.
    for (const auto& [name, value] : console.Headers()) {
        head += name + ": " + value + "\r\n";
    }
    ASSERT_TRUE(connection.Send(head + "\r\n"));
    // The chunk size is hexadecimal: 10000 is 65536 bytes. Sixteen chunks make exactly 1 MiB and
    // the seventeenth passes the bound.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    // Sending stops early once the server has closed the connection. No final empty chunk is sent,
    // so the upload never completes and the answer must come from the bound.
    for (int sent = 0; sent < 20 && connection.Send(chunk); ++sent) {}
    bool closed = false;
    const std::vector<HttpAnswer> answers = connection.ReadAnswers(closed);
    // One answer and then the end of the connection: the rest of the body must not be taken for a
    // further request.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 413) << answers[0].body;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(NothingUploaded(m_content));
}

// The catalog stays a file: servers that share a content folder (and a store) each watch it, and
// the catalog's lock has their consoles' changes take turns.
TEST(ConsoleTwoServers, AChangeThroughOneConsoleReachesTheOtherServer) {
    TempFolder folder;
    std::string skipReason;
    std::string url = TestStores::NewUrl("postgresql", folder, skipReason);
    if (url.empty()) {
        // The test runs on either store, so the report notes which one was used. The reason is
        // recorded before the next call gets the same string.
        RecordProperty("store", "sqlite (" + skipReason + ")");
        url = TestStores::NewUrl("sqlite", folder, skipReason);
    } else {
        RecordProperty("store", "postgresql");
    }
    TestContent content;
    OperatorPassword::Save(content.Dir() / "operator-password", "secret");
    TestServer first(content, url);
    TestServer second(content, url);
    // Watches the second server's catalog alone and is declared after that server, so it stops
    // before the catalog it refers to goes away.
    const CatalogWatcher watcher(second.Catalog(), std::chrono::milliseconds(50));
    ASSERT_EQ(PlayerNames(second).front(), "Night Train");

    ConsoleClient(first).Change("catalog/edit", R"({"id":1,"name":"Day Train"})");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The change arrives through the file at some later poll. The loop ends on success or after 30
    // seconds, and the check after it decides which it was.
    while (PlayerNames(second).front() != "Day Train" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(PlayerNames(second).front(), "Day Train");
    EXPECT_EQ(PlayerNames(first).front(), "Day Train");

    // Each console's change lands on top of the other's.
    ConsoleClient(second).Change("catalog/edit", R"({"id":2,"name":"Harbour"})");
    // No watcher is set up here for the first server, so its change has to start from the file as
    // the second console left it. Order 2, 1, 3, 4 then puts Harbour first and Day Train second;
    // an outdated copy would bring back the old name of content 2.
    const HttpAnswer last = ConsoleClient(first).Change("catalog/order", R"({"ids":[2,1,3,4]})");
    ASSERT_EQ(last.status, 200) << last.body;
    EXPECT_EQ(last.Json()["data"]["contents"][0]["name"], "Harbour");
    EXPECT_EQ(last.Json()["data"]["contents"][1]["name"], "Day Train");
}

}  // namespace
