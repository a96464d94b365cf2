#pragma once

#include <filesystem>
#include <optional>

#include "core/ConnectionPool.h"
#include "core/SqliteCheckpointer.h"
#include "core/SqliteConnection.h"
#include "core/Store.h"

namespace QuenbyServer {

// The default store: one SQLite file in WAL mode (readers never wait for the writer), its schema
// created on first start. Worker threads share a small pool of connections; writes queue on
// SQLite's write lock. The write-ahead log is kept small (SqliteCheckpointer).
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::filesystem::path& file, const SqliteCheckpointer::Periods& periods = {});

    int RegisterDevice(const std::string& imei, const std::string& name) override;
    bool HasDevice(int deviceId) override;
    std::vector<StoredVote> DeviceVotes(int deviceId) override;
    RatingSummary CastVote(int deviceId, int contentId, int stars) override;
    std::map<int, RatingSummary> Summaries() override;

private:
    std::filesystem::path m_file;
    ConnectionPool<SqliteConnection> m_pool;
    std::optional<SqliteCheckpointer> m_checkpointer;
};

}  // namespace QuenbyServer
