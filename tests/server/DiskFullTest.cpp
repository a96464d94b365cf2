// The SQLite store on a disk that fills up while the server runs: votes are refused with an error
// that says why, the server goes on serving, nothing answered is lost, the store stays intact, and
// votes are taken again once there is room, also by the next run.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "support/SmallDisk.h"
#include "support/server/ServerProgram.h"
#include "support/server/TestClient.h"
#include "support/server/TestContent.h"

namespace {

using Quenby::Testing::SmallDisk;

constexpr int kMostVotesUntilRefused = 400;

class DiskFullTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(ServerProgram::Path()))
            GTEST_SKIP() << ServerProgram::Path() << " is not built (build the quenby-server target)";
    }

    void Start() {
        m_server.emplace(m_content.Dir(), std::vector<std::string>{"--db", "sqlite:" + Store().string()});
        m_client.emplace(m_server->Port(), m_content.CaFile());
    }
    void Stop() {
        m_client.reset();
        m_server.reset();
    }
    std::filesystem::path Store() const { return m_disk.Folder() / "quenby.db"; }
    std::uintmax_t LogSize() const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(Store().string() + "-wal", error);
        return error ? 0 : size;
    }
    // Waits (generously, for slow and sanitized runs) until the store's log file is empty.
    bool LogEmptied() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (LogSize() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    int RegisterDevice(const std::string& imei) {
        const HttpAnswer registered = m_client->PostJson(
            "/api", R"({"request_type":"device_registration","data":{"imei":")" + imei + R"(","name":"x"}})");
        EXPECT_EQ(registered.status, 200) << registered.body;
        return registered.status == 200 ? registered.Json()["data"]["device_id"].get<int>() : 0;
    }
    HttpAnswer Vote(int device, int content, int stars) {
        return m_client->PostJson("/ws/device/" + std::to_string(device) + "/rate",
                                  nlohmann::json{{"content_id", content}, {"rating", stars / 5.0}}.dump());
    }

    const TestContent m_content;
    SmallDisk m_disk{m_content.Dir() / "small-disk", 4u << 20};
    std::optional<ServerProgram> m_server;
    std::optional<TestClient> m_client;
};

TEST_F(DiskFullTest, VotesAreRefusedWhileTheDiskIsFullAndTakenAgainOnceThereIsRoom) {
    Start();
    std::vector<std::tuple<int, int, int>> answered;  // device, content, stars
    const int device = RegisterDevice("disk-full");
    ASSERT_EQ(Vote(device, 1, 4).status, 200);
    answered.emplace_back(device, 1, 4);

    m_disk.Fill(m_server->Pid());
    std::optional<HttpAnswer> refused;
    for (int vote = 0; vote < kMostVotesUntilRefused && !refused; ++vote) {
        const int content = 1 + vote % 4, stars = 1 + vote % 5;
        HttpAnswer answer = Vote(device, content, stars);
        if (answer.status == 200)
            answered.emplace_back(device, content, stars);
        else
            refused = std::move(answer);
    }
    ASSERT_TRUE(refused) << "no vote was refused on the full disk";
    EXPECT_EQ(refused->Json().value("status", ""), "ERROR") << refused->body;
    // A full disk is told apart from other failures by SQLite's SQLITE_FULL; a file size limit
    // shows only as a failed write.
    if (m_disk.Mounted()) {
        EXPECT_EQ(refused->status, 503) << refused->body;
        EXPECT_NE(refused->body.find("store is full"), std::string::npos) << refused->body;
        EXPECT_TRUE(m_server->LogShows("vote refused, no room: SQLite store " + Store().string()));
    }
    // The log keeps what it holds, and is kept small again once there is room.
    EXPECT_TRUE(m_server->LogShows("no room for a checkpoint"));
    // Reading goes on.
    EXPECT_EQ(m_client->PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})").status, 200);
    EXPECT_EQ(m_client->Get("/ws/device/" + std::to_string(device) + "/ratings").status, 200);

    m_disk.Free(m_server->Pid());
    const HttpAnswer again = Vote(device, 2, 3);
    EXPECT_EQ(again.status, 200) << again.body;
    if (again.status == 200) answered.emplace_back(device, 2, 3);
    EXPECT_TRUE(LogEmptied()) << "the write-ahead log still holds " << LogSize() << " bytes";

    // The next run takes votes and finds every answered one.
    Stop();
    Start();
    const int second = RegisterDevice("disk-full-next-run");
    ASSERT_EQ(Vote(second, 3, 5).status, 200);
    answered.emplace_back(second, 3, 5);
    Stop();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Store().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    // A later vote of a device on a content replaces its earlier one: the last answered counts.
    std::map<std::pair<int, int>, int> last;
    for (const auto& [d, c, stars] : answered) last[{d, c}] = stars;
    sqlite3_stmt* stored = nullptr;
    sqlite3_prepare_v2(db, "SELECT stars FROM votes WHERE device_id = ?1 AND content_id = ?2", -1, &stored, nullptr);
    for (const auto& [key, stars] : last) {
        sqlite3_bind_int(stored, 1, key.first);
        sqlite3_bind_int(stored, 2, key.second);
        EXPECT_EQ(sqlite3_step(stored), SQLITE_ROW) << key.first << "/" << key.second;
        EXPECT_EQ(sqlite3_column_int(stored, 0), stars) << key.first << "/" << key.second;
        sqlite3_reset(stored);
    }
    sqlite3_finalize(stored);
    sqlite3_close(db);
}

}  // namespace
