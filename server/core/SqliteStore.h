#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/ConnectionPool.h"
#include "core/SqliteCheckpointer.h"
#include "core/SqliteConnection.h"
#include "core/Store.h"
#include "core/VoteWriter.h"

namespace QuenbyServer {

// The default store: one SQLite file in WAL mode (readers never wait for the writer), its schema
// created on first start. Worker threads share a small pool of connections for reading and
// registering; votes go through one writer that commits them in batches. The file belongs to this
// server alone, so the ratings version counts the batches this process committed. The write-ahead
// log is kept small (SqliteCheckpointer).
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::filesystem::path& file, const SqliteCheckpointer::Periods& periods = {});

    int RegisterDevice(const std::string& imei, const std::string& name) override;
    bool HasDevice(int deviceId) override;
    std::vector<StoredVote> DeviceVotes(int deviceId) override;
    void CastVoteThen(int deviceId, int contentId, int stars, VoteDone done) override;
    std::map<int, RatingSummary> Summaries() override;
    std::uint64_t RatingsVersion() override;
    void RecordViewing(int deviceId, const std::vector<ViewingReport>& reports) override;
    FilmViewing ViewingOf(int contentId, int fromSecond, int toSecond) override;
    std::map<int, PlayTotals> PlaysByContent() override;

private:
    void WriteVotes(std::vector<BatchedVote>& votes);

    std::filesystem::path m_file;
    ConnectionPool<SqliteConnection> m_pool;
    std::atomic<std::uint64_t> m_ratingsVersion{0};
    std::optional<SqliteCheckpointer> m_checkpointer;
    // Last: its thread ends, writing what is queued, before the pool goes.
    VoteWriter m_writer{[this](std::vector<BatchedVote>& votes) { WriteVotes(votes); }};
};

}  // namespace QuenbyServer
