// Many devices voting at once, against every kind of store: nothing lost, nothing doubled.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <thread>

#include "core/RatingSummary.h"
#include "support/server/RawConnection.h"
#include "support/server/TestContent.h"
#include "support/server/TestServer.h"
#include "support/server/TestStores.h"

using QuenbyServer::RatingSummary;

namespace {

// Together 50 * 20 = 1000 votes per run. With 4 contents, each device votes 5 times for each one,
// so replacing an earlier vote is tested as much as adding a first one.
constexpr int kDevices = 50;
constexpr int kVotesPerDevice = 20;
constexpr int kContents = 4;

// What one device did, as its own thread saw it.
struct DeviceRun {
    int deviceId = 0;
    // Stays false when registration fails, because RunDevice then returns before its second
    // registration.
    bool sameIdAgain = false;
    std::map<int, int> lastStars;  // content id → stars of the device's last vote
    std::vector<std::string> failures;
};

// Runs on its own thread with its own copy of the client and writes to its own run, so the threads
// need no lock. Problems are collected as text, and RunDevicesAndRecount reports them after the
// joins.
void RunDevice(TestClient client, int index, DeviceRun& run) {
    const std::string registration = R"({"request_type":"device_registration","data":{"imei":"device-)" +
                                     std::to_string(index) + R"(","name":"Handheld+di+Test"}})";
    const HttpAnswer registered = client.PostJson("/api", registration);
    if (registered.status != 200) {
        run.failures.push_back("registration: " + registered.body);
        return;
    }
    run.deviceId = registered.Json()["data"]["device_id"].get<int>();
    const std::string address = "/ws/device/" + std::to_string(run.deviceId) + "/rate";
    for (int vote = 0; vote < kVotesPerDevice; ++vote) {
        // Contents are taken in rotation, each device starting at another one: device 5, vote 2
        // gives 7 % 4 + 1 = 4. The result stays within 1 to kContents.
        const int contentId = (index + vote) % kContents + 1;
        // Device 5, vote 2 gives (35 + 6) % 5 + 1 = 2 stars. A device returns to a content after 4
        // votes, which moves the sum by 12 and the stars by 2 modulo 5, so a repeated vote always
        // differs from the one it replaces.
        const int stars = (index * 7 + vote * 3) % 5 + 1;
        // The float is widened to a double again in the JSON, so a rating of 0.4 is sent as
        // 0.4000000059604645. The server has to map such a value to the right star count.
        const float rating = static_cast<float>(RatingSummary::RatingOfStars(stars));
        const HttpAnswer answer =
            client.PostJson(address, nlohmann::ordered_json{{"content_id", contentId}, {"rating", rating}}.dump());
        if (answer.status != 200) {
            run.failures.push_back("vote: " + std::to_string(answer.status) + " " + answer.body);
            // A refused vote is left out of lastStars, so the recount does not expect it.
            continue;
        }
        // The answer includes this vote: its own star count is never 0, and the parts add up.
        const auto ratings = answer.Json()["data"]["ratings"];
        int sum = 0;
        for (const auto& [key, votes] : ratings["details"].items()) {
            sum += votes.get<int>();
        }
        // The details are keyed by rating: 5 stars are looked up as "1", 3 stars as "0.6". Other
        // devices may vote in between, so exact counts cannot be predicted here; that the parts
        // add up and that this vote's key is not 0 must hold at any moment.
        if (sum != ratings["total"].get<int>() ||
            ratings["details"][stars == 5 ? "1" : "0." + std::to_string(stars * 2)] == 0) {
            run.failures.push_back("inconsistent summary " + ratings.dump());
        }
        // Overwrites the stars of an earlier vote, as the store is expected to do, so each device
        // counts once per content.
        run.lastStars[contentId] = stars;
    }
    // The same imei must lead back to the same device, even after the votes and while other
    // devices register.
    run.sameIdAgain = client.PostJson("/api", registration).Json()["data"]["device_id"].get<int>() == run.deviceId;
}

// Runs the devices, spread over `servers` in turn, and checks every answer against a recount of
// the store they share.
void RunDevicesAndRecount(const std::vector<const TestServer*>& servers) {
    // Sized before the first thread starts and never resized, so the references handed to the
    // threads stay valid.
    std::vector<DeviceRun> runs(kDevices);
    std::vector<std::thread> threads;
    for (int index = 0; index < kDevices; ++index) {
        // Devices alternate between servers: with two, even indexes go to the first and odd ones
        // to the second. std::ref is needed because std::thread copies its arguments, and the
        // results would not reach runs.
        threads.emplace_back(RunDevice, servers[index % servers.size()]->Client(), index, std::ref(runs[index]));
    }
    for (std::thread& thread : threads) {
        // Nothing in runs may be read before this: the joins make what the threads wrote visible
        // here and mark the end of the voting.
        thread.join();
    }

    std::map<int, RatingSummary> expected;
    std::set<int> deviceIds;
    for (const DeviceRun& run : runs) {
        EXPECT_TRUE(run.failures.empty()) << testing::PrintToString(run.failures);
        EXPECT_TRUE(run.sameIdAgain) << "device " << run.deviceId;
        deviceIds.insert(run.deviceId);
        nlohmann::json ownVotes = nlohmann::json::array();
        for (const auto& [contentId, stars] : run.lastStars) {
            // Builds the expected totals from the devices' own records, independently of the
            // server. The first use of a content id creates its empty summary.
            expected[contentId].Add(stars, 1);
            ownVotes.push_back({{"content_id", contentId}, {"rating", RatingSummary::RatingOfStars(stars)}});
        }
        // A device's votes are asked of each server, also of the one it never talked to. The
        // arrays compare in order, and ownVotes is sorted by content id because lastStars is a
        // map.
        for (const TestServer* server : servers) {
            EXPECT_EQ(server->Client().Get("/ws/device/" + std::to_string(run.deviceId) + "/ratings").Json()["data"],
                      ownVotes);
        }
    }
    // Fewer ids than devices would mean that two registrations running together were given the
    // same one.
    EXPECT_EQ(deviceIds.size(), static_cast<std::size_t>(kDevices));
    // One server's store address is enough, since the servers passed in share a store.
    EXPECT_EQ(TestStores::Recount(servers.front()->StoreUrl()), expected);

    // The summaries the catalog serves, on every server, are the recount.
    for (const TestServer* server : servers) {
        TestClient client = server->Client();
        for (const int owner : {152, 153}) {
            const HttpAnswer list = client.PostJson(
                "/contents/api", R"({"request_type":"list","data":{"owner_id":)" + std::to_string(owner) + "}}");
            const nlohmann::json answer = list.Json();
            for (const auto& record : answer["data"]["contents"]) {
                const int id = record["id"].get<int>();
                // A content without votes gets an empty summary from expected[id], so it is
                // checked too. Going through text makes both sides the same JSON type.
                EXPECT_EQ(record["ratings"], nlohmann::json::parse(expected[id].ToJson().dump())) << "content " << id;
            }
        }
    }
}

class ConcurrencyTest : public testing::TestWithParam<std::string> {};

TEST_P(ConcurrencyTest, FiftyDevicesVotingTogetherLoseAndDoubleNothing) {
    TestContent content;
    std::string skipReason;
    const std::string url = TestStores::NewUrl(GetParam(), TempFolder(), skipReason);
    // An empty url means that this kind of store is not available here, and NewUrl has given the
    // reason. sqlite is exempt and runs on the server's default store, chosen by the empty url
    // below.
    if (url.empty() && GetParam() != "sqlite") {
        GTEST_SKIP() << skipReason;
    }
    TestServer server(content, GetParam() == "sqlite" ? "" : url);
    RunDevicesAndRecount({&server});
}

// Several servers behind a load balancer share one PostgreSQL database.
TEST(ServersSharingAStoreTest, TwoServersOnOnePostgresqlAgreeWithARecount) {
    TestContent content;
    std::string skipReason;
    const std::string url = TestStores::NewUrl("postgresql", TempFolder(), skipReason);
    if (url.empty()) {
        GTEST_SKIP() << skipReason;
    }
    const TestServer first(content, url);
    const TestServer second(content, url);
    RunDevicesAndRecount({&first, &second});
}

// Each server keeps its list's text; a vote taken by the other server must show in it all the same.
TEST(ServersSharingAStoreTest, AVoteOnOneServerShowsInTheOthersNextList) {
    TestContent content;
    std::string skipReason;
    const std::string url = TestStores::NewUrl("postgresql", TempFolder(), skipReason);
    if (url.empty()) {
        GTEST_SKIP() << skipReason;
    }
    const TestServer voting(content, url);
    const TestServer listing(content, url);
    TestClient voter = voting.Client();
    TestClient lister = listing.Client();
    const auto firstTotal = [&lister] {
        return lister.PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})")
            .Json()["data"]["contents"][0]["ratings"]["total"]
            .get<int>();
    };
    // Besides checking the start, this makes the listing server build its list before the vote.
    // Without it, the later call would be the first one and could not be out of date.
    ASSERT_EQ(firstTotal(), 0);
    const int device =
        voter.PostJson("/api", R"({"request_type":"device_registration","data":{"imei":"a","name":"b"}})")
            .Json()["data"]["device_id"]
            .get<int>();
    ASSERT_EQ(
        voter.PostJson("/ws/device/" + std::to_string(device) + "/rate", R"({"content_id":1,"rating":0.6})").status,
        200);
    EXPECT_EQ(firstTotal(), 1);
}

// A server stopped while votes are on their way to the store: stopping waits for the votes the
// store still holds (they answer through the server), and every vote it answered is stored.
TEST(StoppingMidBurstTest, EveryAnsweredVoteIsStored) {
    const TestContent content;
    // Held by pointer so that the test can stop the server at a chosen moment, while content stays
    // alive for the next server.
    auto server = std::make_unique<TestServer>(content);
    std::vector<int> devices;
    TestClient client = server->Client();
    for (int index = 0; index < 16; ++index) {
        const HttpAnswer registered =
            client.PostJson("/api", R"({"request_type":"device_registration","data":{"imei":"stopped-)" +
                                        std::to_string(index) + R"(","name":"Phone"}})");
        ASSERT_EQ(registered.status, 200) << registered.body;
        devices.push_back(registered.Json()["data"]["device_id"].get<int>());
    }
    // Each device sends a vote for every content at once, pipelined on its own connection.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (const int device : devices) {
        std::string votes;
        for (int contentId = 1; contentId <= kContents; ++contentId) {
            const std::string form =
                "JSON=%7B%22content_id%22%3A" + std::to_string(contentId) + "%2C%22rating%22%3A0.6%7D";
            // The length is that of the percent-encoded form, as it travels. A wrong one would
            // make the server misread where the next pipelined request starts.
            votes += "POST /ws/device/" + std::to_string(device) +
                     "/rate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: " +
                     std::to_string(form.size()) + "\r\n\r\n" + form;
        }
        connections.push_back(std::make_unique<RawConnection>(server->Port()));
        // No answer is read here: waiting for one would let the votes finish before the server is
        // stopped.
        ASSERT_TRUE(connections.back()->Send(votes));
    }
    // Destroys the server while the client ends of the connections stay open, so answers sent
    // during the stop can still be read below.
    server.reset();

    // The votes are read back through a new server on the same content, so they must come from the
    // store and not from the memory of the stopped one.
    const TestServer again(content);
    TestClient checker = again.Client();
    for (std::size_t index = 0; index < devices.size(); ++index) {
        bool closed = false;
        std::set<int> answered;
        for (const HttpAnswer& answer : connections[index]->ReadAnswers(closed)) {
            if (answer.status == 200) {
                answered.insert(answer.Json()["data"]["content_id"].get<int>());
            }
        }
        std::set<int> stored;
        const auto ratings = checker.Get("/ws/device/" + std::to_string(devices[index]) + "/ratings").Json();
        for (const auto& vote : ratings["data"]) {
            stored.insert(vote["content_id"].get<int>());
        }
        // Checked in one direction: a vote that was stored but whose answer got lost is
        // acceptable, as is one that was neither stored nor answered.
        for (const int contentId : answered) {
            EXPECT_TRUE(stored.contains(contentId))
                << "device " << devices[index] << ": the vote for content " << contentId << " was answered, not stored";
        }
    }
}

// Each kind's name becomes part of the test's name, which GoogleTest limits to letters, digits and
// underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(Stores, ConcurrencyTest, testing::ValuesIn(TestStores::Kinds()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
