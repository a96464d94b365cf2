// The API over HTTPS, as the player speaks it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/server/TestContent.h"
#include "support/server/TestServer.h"
#include "support/server/TestStores.h"

namespace {

using Json = nlohmann::json;

// The player's request objects, members in the player's order.
std::string Registration(const std::string& imei, const std::string& name = "Handheld+di+Pixel+7") {
    return nlohmann::ordered_json{{"request_type", "device_registration"}, {"data", {{"imei", imei}, {"name", name}}}}
        .dump();
}

std::string PhoneContentsRequest(const std::string& tags = "", int ownerId = 152) {
    return nlohmann::ordered_json{{"request_type", "list"},
                                  {"no_cache", 1},
                                  {"data", {{"owner_id", ownerId}, {"tags", tags}, {"no_pagination", ""}}}}
        .dump();
}

std::string Vote(int contentId, float rating) {
    return nlohmann::ordered_json{{"content_id", contentId}, {"rating", rating}}.dump();
}

class ApiTest : public testing::Test {
protected:
    int Register(const std::string& imei) {
        const HttpAnswer answer = m_client.PostJson("/api", Registration(imei));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.Json()["data"]["device_id"].get<int>();
    }

    static std::string Device(int id) { return "/ws/device/" + std::to_string(id); }

    TestContent m_content;
    TestServer m_server{m_content};
    TestClient m_client = m_server.Client();
};

TEST_F(ApiTest, AnswersReachabilityWithAPage) {
    const HttpAnswer answer = m_client.Get("/");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Quenby content server"), std::string::npos);
    EXPECT_TRUE(answer.Header("Content-Type").starts_with("text/html"));
}

TEST_F(ApiTest, RegistrationGivesTheSameDeviceIdToTheSameImei) {
    const HttpAnswer first = m_client.PostJson("/api", Registration("358240051111110"));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.Header("Content-Type"), "application/json");
    const Json body = first.Json();
    EXPECT_EQ(body["status"], "OK");
    ASSERT_TRUE(body["data"]["device_id"].is_number_integer());
    const int id = body["data"]["device_id"].get<int>();

    EXPECT_EQ(Register("358240051111110"), id);
    EXPECT_NE(Register("0"), id);
    EXPECT_NE(TestStores::Snapshot(m_server.StoreUrl()).find("|358240051111110|Handheld+di+Pixel+7|"),
              std::string::npos);
}

TEST_F(ApiTest, ListsTheOwnersContentsWithLiveRatings) {
    const int device = Register("a");
    ASSERT_EQ(m_client.PostJson(Device(device) + "/rate", Vote(1, 0.8f)).status, 200);

    // The headset sends no "no_cache"; both forms list the same.
    const std::string headsetRequest =
        R"({"request_type":"list","data":{"owner_id":152,"tags":"","no_pagination":""}})";
    for (const std::string& request : {headsetRequest, PhoneContentsRequest()}) {
        const HttpAnswer answer = m_client.PostJson("/contents/api", request);
        ASSERT_EQ(answer.status, 200) << answer.body;
        const Json body = answer.Json();
        EXPECT_EQ(body["status"], "OK");
        const Json& contents = body["data"]["contents"];
        ASSERT_EQ(contents.size(), 3u);
        EXPECT_EQ(contents[0]["name"], "Night Train");
        EXPECT_EQ(contents[0]["ratings"]["total"], 1);
        EXPECT_EQ(contents[0]["ratings"]["details"]["0.8"], 1);
        EXPECT_TRUE(contents[0]["data"]["full_url"].get<std::string>().starts_with(m_server.PublicUrl() +
                                                                                   "/media/films/night-train.mp4?v="));
        EXPECT_EQ(contents[1]["ratings"]["total"], 0);
    }
}

// The list's text is kept between requests; every stored vote must show in the next list, for
// each filter kept, whatever order its tags are given in.
TEST_F(ApiTest, AListAfterAVoteShowsTheVote) {
    const int device = Register("voter");
    const std::string filters[] = {"", "#live,#highlights", "#highlights #live"};
    for (const std::string& tags : filters) {
        ASSERT_EQ(m_client.PostJson("/contents/api", PhoneContentsRequest(tags)).status, 200);
    }
    for (const float rating : {0.8f, 0.2f, -1.0f}) {
        ASSERT_EQ(m_client.PostJson(Device(device) + "/rate", Vote(1, rating)).status, 200);
        for (const std::string& tags : filters) {
            const Json first =
                m_client.PostJson("/contents/api", PhoneContentsRequest(tags)).Json()["data"]["contents"][0];
            EXPECT_EQ(first["ratings"]["total"], rating > 0 ? 1 : 0) << tags << " after " << rating;
            EXPECT_EQ(first["ratings"]["details"]["0.2"], rating == 0.2f ? 1 : 0) << tags << " after " << rating;
        }
    }
}

TEST_F(ApiTest, FiltersByTagsWhenGiven) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 3}, {"#highlights", 2}, {"#live,#highlights", 1}, {"#live #highlights", 1}, {"#nothing", 0},
    };
    for (const auto& [tags, count] : cases) {
        const HttpAnswer answer = m_client.PostJson("/contents/api", PhoneContentsRequest(tags));
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.Json()["data"]["contents"].size(), count) << tags;
    }
    EXPECT_EQ(m_client.PostJson("/contents/api", PhoneContentsRequest("", 153)).Json()["data"]["contents"].size(), 1u);
}

TEST_F(ApiTest, VotesAnswerTheNewSummaryAndShowInTheDevicesRatings) {
    const int mine = Register("mine");
    const int other = Register("other");
    ASSERT_EQ(m_client.PostJson(Device(other) + "/rate", Vote(2, 1.0f)).status, 200);

    const HttpAnswer vote = m_client.PostJson(Device(mine) + "/rate", Vote(2, 0.6f));
    ASSERT_EQ(vote.status, 200) << vote.body;
    EXPECT_EQ(vote.Json(), Json::parse(R"({"status": "OK", "data": {"content_id": 2, "ratings":
        {"total": 2, "mean": 0.8, "details": {"0.2": 0, "0.4": 0, "0.6": 1, "0.8": 0, "1": 1}}}})"));

    // A new vote replaces the old one; -1 (no star) withdraws it.
    const HttpAnswer replaced = m_client.PostJson(Device(mine) + "/rate", Vote(2, 0.2f));
    EXPECT_EQ(replaced.Json()["data"]["ratings"]["details"], Json::parse(R"({"0.2":1,"0.4":0,"0.6":0,"0.8":0,"1":1})"));
    ASSERT_EQ(m_client.PostJson(Device(mine) + "/rate", Vote(4, 0.4f)).status, 200);
    EXPECT_EQ(m_client.Get(Device(mine) + "/ratings").Json(),
              Json::parse(R"({"status":"OK","data":[{"content_id":2,"rating":0.2},{"content_id":4,"rating":0.4}]})"));

    const HttpAnswer withdrawn = m_client.PostJson(Device(mine) + "/rate", Vote(2, -1.0f));
    EXPECT_EQ(withdrawn.Json()["data"]["ratings"]["total"], 1);
    EXPECT_EQ(m_client.Get(Device(mine) + "/ratings").Json()["data"],
              Json::parse(R"([{"content_id":4,"rating":0.4}])"));
    EXPECT_EQ(m_client.Get(Device(Register("new")) + "/ratings").Json()["data"], Json::array());
}

struct BadRequest {
    const char* what;
    const char* method;
    std::string path;  // "{device}" stands for the registered device's id
    std::string body;
    std::string contentType;
    int status;
};

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

std::string Form(const std::string& json) { return "JSON=" + TestClient::FormEncode(json); }

constexpr const char* kForm = "application/x-www-form-urlencoded";

TEST_F(ApiTest, RefusesBadRequestsWithAnErrorAndLeavesTheStoreAlone) {
    const int device = Register("known");
    ASSERT_EQ(m_client.PostJson(Device(device) + "/rate", Vote(1, 0.8f)).status, 200);
    const std::string before = TestStores::Snapshot(m_server.StoreUrl());

    const std::string vote = Form(Vote(1, 1.0f));
    const BadRequest cases[] = {
        {"JSON body instead of a form", "POST", "/api", Registration("x"), "application/json", 415},
        {"no content type", "POST", "/api", Form(Registration("x")), "", 415},
        {"no JSON field", "POST", "/api", "json=" + TestClient::FormEncode(Registration("x")), kForm, 400},
        {"empty form", "POST", "/api", "", kForm, 400},
        {"JSON twice", "POST", "/api", Form(Registration("x")) + "&" + Form(Registration("y")), kForm, 400},
        {"not JSON", "POST", "/api", Form("{imei: x}"), kForm, 400},
        {"JSON array", "POST", "/api", Form("[1, 2]"), kForm, 400},
        {"JSON text", "POST", "/api", Form("\"device_registration\""), kForm, 400},
        {"no request_type", "POST", "/api", Form(R"({"data":{"imei":"x","name":"n"}})"), kForm, 400},
        {"unknown request_type", "POST", "/api", Form(R"({"request_type":"list","data":{"imei":"x","name":"n"}})"),
         kForm, 400},
        {"no data", "POST", "/api", Form(R"({"request_type":"device_registration"})"), kForm, 400},
        {"imei a number", "POST", "/api",
         Form(R"({"request_type":"device_registration","data":{"imei":5,"name":"n"}})"), kForm, 400},
        {"empty imei", "POST", "/api", Form(Registration("")), kForm, 400},
        {"no name", "POST", "/api", Form(R"({"request_type":"device_registration","data":{"imei":"x"}})"), kForm, 400},
        {"contents: not a form", "POST", "/contents/api", PhoneContentsRequest(), "text/plain", 415},
        {"contents: unknown request_type", "POST", "/contents/api",
         Form(R"({"request_type":"lists","data":{"owner_id":152}})"), kForm, 400},
        {"contents: owner as text", "POST", "/contents/api",
         Form(R"({"request_type":"list","data":{"owner_id":"152"}})"), kForm, 400},
        {"contents: owner too big", "POST", "/contents/api",
         Form(R"({"request_type":"list","data":{"owner_id":4294967448}})"), kForm, 400},
        {"contents: tags a list", "POST", "/contents/api",
         Form(R"({"request_type":"list","data":{"owner_id":152,"tags":["#live"]}})"), kForm, 400},
        {"vote: unknown device", "POST", "/ws/device/999999/rate", vote, kForm, 404},
        {"vote: withdrawal by an unknown device", "POST", "/ws/device/999999/rate", Form(Vote(1, -1.0f)), kForm, 404},
        {"vote: device not a number", "POST", "/ws/device/abc/rate", vote, kForm, 404},
        {"vote: device overflows", "POST", "/ws/device/99999999999999999999/rate", vote, kForm, 404},
        {"vote: not a form", "POST", "/ws/device/{device}/rate", Vote(1, 1.0f), "application/json", 415},
        {"vote: rating between stars", "POST", "/ws/device/{device}/rate", Form(Vote(1, 0.5f)), kForm, 400},
        {"vote: rating 0", "POST", "/ws/device/{device}/rate", Form(Vote(1, 0.0f)), kForm, 400},
        {"vote: rating in stars", "POST", "/ws/device/{device}/rate", Form(Vote(1, 4.0f)), kForm, 400},
        {"vote: rating as text", "POST", "/ws/device/{device}/rate", Form(R"({"content_id":1,"rating":"0.8"})"), kForm,
         400},
        {"vote: no rating", "POST", "/ws/device/{device}/rate", Form(R"({"content_id":1})"), kForm, 400},
        {"vote: rating a long text of two-byte characters", "POST", "/ws/device/{device}/rate",
         Form(R"({"content_id":1,"rating":")" + Repeated("\u00e9", 40) + "\"}"), kForm, 400},
        {"vote: unknown content", "POST", "/ws/device/{device}/rate", Form(Vote(99, 1.0f)), kForm, 404},
        {"vote: content id as text", "POST", "/ws/device/{device}/rate", Form(R"({"content_id":"1","rating":1})"),
         kForm, 400},
        {"vote: withdrawal for unknown content", "POST", "/ws/device/{device}/rate", Form(Vote(99, -1.0f)), kForm, 404},
        {"ratings: unknown device", "GET", "/ws/device/999999/ratings", "", "", 404},
        {"unknown address", "GET", "/nothing", "", "", 404},
        {"registration by GET", "GET", "/api", "", "", 405},
        {"body too large", "POST", "/api", std::string(100000, 'x'), "text/plain", 413},
        {"viewing: by GET", "GET", "/ws/device/{device}/viewing", "", "", 405},
        {"viewing: unknown device", "POST", "/ws/device/999999/viewing", Form(R"({"sessions":[]})"), kForm, 404},
        {"viewing: no sessions", "POST", "/ws/device/{device}/viewing", Form(R"({"session":[]})"), kForm, 400},
        {"viewing: a report over the body's bound", "POST", "/ws/device/{device}/viewing",
         Form(R"({"sessions":[{"samples":[)" + std::string(70000, '0') + "]}]}"), kForm, 413},
    };
    for (const BadRequest& testCase : cases) {
        std::string path = testCase.path;
        if (const std::size_t at = path.find("{device}"); at != std::string::npos) {
            path.replace(at, 8, std::to_string(device));
        }
        const HttpAnswer answer = std::string(testCase.method) == "GET"
                                      ? m_client.Get(path)
                                      : m_client.Post(path, testCase.body, testCase.contentType);
        EXPECT_EQ(answer.status, testCase.status) << testCase.what << ": " << answer.body;
        const Json body = Json::parse(answer.body, nullptr, false);
        EXPECT_EQ(body.value("status", ""), "ERROR") << testCase.what << ": " << answer.body;
        EXPECT_FALSE(body.value("message", "").empty()) << testCase.what << ": " << answer.body;
    }
    EXPECT_EQ(TestStores::Snapshot(m_server.StoreUrl()), before);
}

}  // namespace
