// The server killed (SIGKILL) in the middle of a burst of votes: every vote it answered is in the
// store afterwards, and the store is intact.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "support/server/ServerProgram.h"
#include "support/server/TestClient.h"
#include "support/server/TestContent.h"

namespace {

constexpr int kVoters = 8;
constexpr std::size_t kAnsweredBeforeKill = 400;
const int kContentIds[] = {1, 2, 3, 4};

using Vote = std::tuple<int, int, int>;  // device, content, stars

// Each voter registers a new device for every round of votes, so that each (device, content) is
// voted on once and an answered vote cannot be replaced by one still on its way.
struct Answered {
    std::mutex mutex;
    std::condition_variable grew;
    std::vector<Vote> votes;
    int votersEnded = 0;
};

void VoteUntilRefused(TestClient client, int voter, Answered& answered) {
    for (int round = 0;; ++round) {
        const HttpAnswer registered =
            client.PostJson("/api", R"({"request_type":"device_registration","data":{"imei":"crash-)" +
                                        std::to_string(voter) + "-" + std::to_string(round) + R"(","name":"x"}})");
        if (registered.status != 200) {
            return;
        }
        const int device = registered.Json()["data"]["device_id"].get<int>();
        for (const int content : kContentIds) {
            const int stars = (voter + round + content) % 5 + 1;
            const HttpAnswer vote =
                client.PostJson("/ws/device/" + std::to_string(device) + "/rate",
                                nlohmann::json{{"content_id", content}, {"rating", stars / 5.0}}.dump());
            if (vote.status != 200) {
                return;
            }
            {
                std::lock_guard lock(answered.mutex);
                answered.votes.emplace_back(device, content, stars);
            }
            answered.grew.notify_one();
        }
    }
}

TEST(VoteCrashTest, EveryAnsweredVoteSurvivesAKill) {
    if (!std::filesystem::exists(ServerProgram::Path())) {
        GTEST_SKIP() << ServerProgram::Path() << " is not built (build the quenby-server target)";
    }
    // The voters' connections break when the server is killed: their writes must fail, not end
    // the test.
    std::signal(SIGPIPE, SIG_IGN);
    const TestContent content;
    Answered answered;
    {
        ServerProgram server(content.Dir());
        std::vector<std::thread> voters;
        for (int voter = 0; voter < kVoters; ++voter) {
            voters.emplace_back([&, voter] {
                VoteUntilRefused(TestClient(server.Port(), content.CaFile()), voter, answered);
                {
                    std::lock_guard lock(answered.mutex);
                    ++answered.votersEnded;
                }
                answered.grew.notify_one();
            });
        }
        {
            std::unique_lock lock(answered.mutex);
            answered.grew.wait(
                lock, [&] { return answered.votes.size() >= kAnsweredBeforeKill || answered.votersEnded == kVoters; });
            EXPECT_GE(answered.votes.size(), kAnsweredBeforeKill) << "the voters were refused before the kill";
        }
        server.Kill();
        for (std::thread& voter : voters) {
            voter.join();
        }
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((content.Dir() / "quenby.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);

    sqlite3_stmt* stored = nullptr;
    sqlite3_prepare_v2(db, "SELECT stars FROM votes WHERE device_id = ?1 AND content_id = ?2", -1, &stored, nullptr);
    int missing = 0;
    for (const auto& [device, contentId, stars] : answered.votes) {
        sqlite3_bind_int(stored, 1, device);
        sqlite3_bind_int(stored, 2, contentId);
        const bool found = sqlite3_step(stored) == SQLITE_ROW && sqlite3_column_int(stored, 0) == stars;
        missing += found ? 0 : 1;
        sqlite3_reset(stored);
    }
    sqlite3_finalize(stored);
    sqlite3_close(db);
    EXPECT_EQ(missing, 0) << "of " << answered.votes.size() << " answered votes";
}

}  // namespace
