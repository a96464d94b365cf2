// The viewing report call, POST /ws/device/ID/viewing, called on the API handlers: what a client
// may send and what is refused, each refusal storing nothing.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "core/ApiHandlers.h"
#include "core/LiveCatalog.h"
#include "core/MediaLibrary.h"
#include "core/StoreFactory.h"
#include "core/ViewingReportReader.h"
#include "support/server/TempFolder.h"
#include "support/server/TestContent.h"

using namespace QuenbyServer;
using Json = nlohmann::json;

namespace {

// The valid starting point that the tests below change one step at a time. The session id is 32
// lowercase characters, and each sample is a triple of seconds, yaw and pitch. Content 3 has to be
// in the test catalog, or even an unchanged batch would be refused.
Json GoodBatch() {
    return Json{{"session_id", std::string(32, 'e')},
                {"content_id", 3},
                {"started_at", 1767000000},
                {"watched_ms", 5000},
                {"duration_ms", 10000},
                {"state", "playing"},
                {"first_sample", 0},
                {"samples", Json::array({{0.25, -45.5, 10}, {0.5, -46, 9.5}})}};
}

class ViewingReportTest : public testing::Test {
protected:
    // Puts the text in the form field "JSON" and marks the request as a form, then calls the
    // handler directly, with no server or socket between.
    ApiReply Report(const std::string& device, const std::string& json) const {
        return m_api.RecordViewing(device, ApiRequest{true, {{"JSON", json}}});
    }

    // The order of these members matters: each is built from ones above it, and they are destroyed
    // in reverse, so the handlers go before the store and the store before the folder that holds
    // its file.
    TestContent m_content;
    TempFolder m_folder;
    MediaLibrary m_media{m_content.Dir() / "media"};
    LiveCatalog m_catalog{m_content.Dir() / "catalog.json", m_media};
    // gtest builds a new fixture for each test, so each starts with its own database file and no
    // plays left by another.
    std::unique_ptr<Store> m_store = StoreFactory::Open("sqlite:" + (m_folder.Path() / "store.db").string());
    ApiHandlers m_api{*m_store, m_catalog, "https://127.0.0.1:8443"};
    // Kept as text because RecordViewing takes the device id as text.
    std::string m_device = std::to_string(m_store->RegisterDevice("imei", "Handheld"));
};

TEST_F(ViewingReportTest, AGoodReportIsStored) {
    const ApiReply reply = Report(m_device, Json{{"sessions", {GoodBatch()}}}.dump());
    ASSERT_EQ(reply.status, 200) << *reply.body;
    EXPECT_EQ(Json::parse(*reply.body)["data"]["sessions"], 1);
    // The samples at 0.25 and 0.5 seconds both fall in the range from 0 to 10, hence a total of 2.
    EXPECT_EQ(m_store->ViewingOf(3, 0, 10).heat.Total(), 2);
}

// Each case changes one member of a good batch (or the request around it).
struct BadReport {
    const char* what;
    // Gets the whole request and not just the batch, so that a case can also remove or replace the
    // "sessions" list itself.
    std::function<void(Json& request)> change;
    int status;
    // Checked along with the status, since most cases share 400 and a refusal for some other
    // reason would otherwise pass.
    const char* message;  // a part of the refusal's message
};

TEST_F(ViewingReportTest, BadReportsAreRefusedAndStoreNothing) {
    // The returned function runs after this call has ended, so it holds its own copies of key and
    // value.
    auto batch = [](const char* key, Json value) {
        return [key, value](Json& request) { request["sessions"][0][key] = value; };
    };
    auto without = [](const char* key) { return [key](Json& request) { request["sessions"][0].erase(key); }; };
    // Each sample made here is valid by itself, so only their number can be the cause of a
    // refusal.
    auto samples = [](std::size_t count) {
        return [count](Json& request) {
            request["sessions"][0]["samples"] = Json::array();
            for (std::size_t i = 0; i < count; ++i) request["sessions"][0]["samples"].push_back({1, 0, 0});
        };
    };
    // Where a limit is tested, the value lies just past it where it can: 86400001 ms is one more
    // than 24 * 3600 * 1000, and yaw 181 and pitch 90.5 pass 180 and 90. The path used as a
    // session id is exactly 32 characters long, so its characters and not its length must get it
    // refused.
    const BadReport cases[] = {
        {"no sessions", [](Json& r) { r.erase("sessions"); }, 400, "sessions"},
        {"sessions not a list", [](Json& r) { r["sessions"] = "all"; }, 400, "sessions must be an array"},
        {"empty list", [](Json& r) { r["sessions"] = Json::array(); }, 400, "at least one"},
        {"too many batches",
         [](Json& r) { r["sessions"] = Json(std::vector<Json>(ViewingReportReader::kMaxBatches + 1, GoodBatch())); },
         400, "more than 64 batches"},
        {"a batch not an object", [](Json& r) { r["sessions"][0] = 7; }, 400, "sessions[0] must be a JSON object"},
        {"session id too short", batch("session_id", "abc"), 400, "session_id must be 32"},
        {"session id in capitals", batch("session_id", std::string(32, 'E')), 400, "session_id"},
        {"session id a path", batch("session_id", "../../../../etc/passwd0000000000"), 400, "session_id"},
        {"session id a number", batch("session_id", 12), 400, "session_id"},
        {"content id a text", batch("content_id", "3"), 400, "content_id must be a whole number"},
        {"content id a fraction", batch("content_id", 3.5), 400, "content_id must be a whole number"},
        {"content id zero", batch("content_id", 0), 400, "content_id must be between"},
        {"content id too large", batch("content_id", 1LL << 40), 400, "content_id must be between"},
        {"content not in the catalog", batch("content_id", 999), 404, "content 999 is not in the catalog"},
        {"no watched time", without("watched_ms"), 400, "lacks sessions[0].watched_ms"},
        {"negative watched time", batch("watched_ms", -1), 400, "watched_ms must be between"},
        {"watched time over a day", batch("watched_ms", 86400001), 400, "watched_ms must be between"},
        {"unknown state", batch("state", "paused"), 400, "state must be"},
        {"state a boolean", batch("state", true), 400, "state must be"},
        {"samples not a list", batch("samples", Json::object()), 400, "samples must be an array"},
        {"too many samples", samples(ViewingReportReader::kMaxSamples + 1), 400, "more than 2400 samples"},
        {"a sample of two numbers", batch("samples", Json::array({{1, 2}})), 400, "must be [seconds, yaw, pitch]"},
        {"a sample with a text", batch("samples", Json::array({{1, "left", 0}})), 400,
         "samples[0][1] must be a number"},
        {"yaw beyond a half turn", batch("samples", Json::array({{1, 181, 0}})), 400, "samples[0][1] must be between"},
        {"pitch beyond straight up", batch("samples", Json::array({{1, 0, 90.5}})), 400, "samples[0][2]"},
        {"negative film time", batch("samples", Json::array({{-1, 0, 0}})), 400, "samples[0][0]"},
    };
    for (const BadReport& bad : cases) {
        // Built anew for each case, so that one case's change does not carry over into the next.
        Json request{{"sessions", {GoodBatch()}}};
        bad.change(request);
        const ApiReply reply = Report(m_device, request.dump());
        EXPECT_EQ(reply.status, bad.status) << bad.what << ": " << *reply.body;
        EXPECT_NE(reply.body->find(bad.message), std::string::npos) << bad.what << ": " << *reply.body;
    }
    // One check after the loop covers every case, as none may store anything. The first line looks
    // at content 3 alone, the second at plays of any content.
    EXPECT_EQ(m_store->ViewingOf(3, 0, 100).plays, 0);
    EXPECT_TRUE(m_store->PlaysByContent().empty());
}

TEST_F(ViewingReportTest, ABadBatchRefusesTheBatchesBesideIt) {
    Json bad = GoodBatch();
    bad["content_id"] = 999;
    // The good batch stands first, so a handler that stored batches while still checking the rest
    // would leave a play of content 3 behind.
    const ApiReply reply = Report(m_device, Json{{"sessions", {GoodBatch(), bad}}}.dump());
    EXPECT_EQ(reply.status, 404) << *reply.body;
    EXPECT_EQ(m_store->ViewingOf(3, 0, 100).plays, 0);
}

TEST_F(ViewingReportTest, TheRequestAroundTheBatchesIsChecked) {
    // The id that is not a number comes with the body {}, which a registered device gets refused
    // with 400 for its lack of sessions. The 404 expected here therefore shows that the device is
    // judged before the content of the body.
    const struct {
        const char* what;
        std::string device;
        ApiRequest request;
        int status;
    } cases[] = {
        {"unregistered device", "999", {true, {{"JSON", Json{{"sessions", {GoodBatch()}}}.dump()}}}, 404},
        {"device id not a number", "1;DROP TABLE devices", {true, {{"JSON", "{}"}}}, 404},
        {"not a form", m_device, {false, {}}, 415},
        {"not JSON", m_device, {true, {{"JSON", "{\"sessions\":["}}}, 400},
        {"JSON not an object", m_device, {true, {{"JSON", "[1]"}}}, 400},
    };
    for (const auto& c : cases) {
        // Calls the handler itself, because Report would mark each request as a form.
        const ApiReply reply = m_api.RecordViewing(c.device, c.request);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << *reply.body;
    }
    EXPECT_TRUE(m_store->PlaysByContent().empty());
}

}  // namespace
