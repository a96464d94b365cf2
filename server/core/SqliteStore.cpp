#include "core/SqliteStore.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <thread>

#include "core/StoreFull.h"

namespace QuenbyServer {

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS devices ("
    " device_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " imei TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " registered_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))",
    "CREATE TABLE IF NOT EXISTS votes ("
    " device_id INTEGER NOT NULL REFERENCES devices (device_id),"
    " content_id INTEGER NOT NULL,"
    " stars INTEGER NOT NULL CHECK (stars BETWEEN 1 AND 5),"
    " voted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
    " PRIMARY KEY (device_id, content_id))",
    "CREATE INDEX IF NOT EXISTS votes_by_content ON votes (content_id, stars)",
    "CREATE TABLE IF NOT EXISTS viewing_sessions ("
    " device_id INTEGER NOT NULL REFERENCES devices (device_id),"
    " session_id TEXT NOT NULL,"
    " content_id INTEGER NOT NULL,"
    " started_at INTEGER NOT NULL,"
    " watched_ms INTEGER NOT NULL,"
    " duration_ms INTEGER NOT NULL,"
    " state TEXT NOT NULL,"
    " samples INTEGER NOT NULL,"
    " PRIMARY KEY (device_id, session_id))",
    "CREATE INDEX IF NOT EXISTS viewing_by_content ON viewing_sessions (content_id)",
    "CREATE TABLE IF NOT EXISTS viewing_cells ("
    " content_id INTEGER NOT NULL,"
    " second INTEGER NOT NULL,"
    " cell INTEGER NOT NULL,"
    " count INTEGER NOT NULL,"
    " PRIMARY KEY (content_id, second, cell))",
};

std::size_t PoolSize() { return std::max(4u, std::thread::hardware_concurrency()); }

int DeviceIdOf(std::int64_t rowId, const std::filesystem::path& file) {
    if (rowId <= 0 || rowId > std::numeric_limits<int>::max()) {
        throw std::runtime_error("SQLite store " + file.string() + ": device id " + std::to_string(rowId) +
                                 " does not fit a player's 32-bit device id");
    }
    return static_cast<int>(rowId);
}

// The summaries of the contents one batch of votes touches: each read once, when the batch first
// touches its content, and then kept up to date vote by vote, so that every vote gets the summary
// just after it without counting the content's votes again.
class BatchSummaries {
public:
    explicit BatchSummaries(SqliteConnection& connection) : m_connection(connection) {}

    RatingSummary& Of(int contentId) {
        for (auto& [content, summary] : m_summaries) {
            if (content == contentId) {
                return summary;
            }
        }
        RatingSummary summary;
        auto rows =
            m_connection.Query("SELECT stars, COUNT(*) FROM votes WHERE content_id = ?1 GROUP BY stars", contentId);
        while (rows.Next()) {
            summary.Add(static_cast<int>(rows.Int(0)), static_cast<int>(rows.Int(1)));
        }
        return m_summaries.emplace_back(contentId, summary).second;
    }

private:
    SqliteConnection& m_connection;
    std::vector<std::pair<int, RatingSummary>> m_summaries;  // a batch touches few contents
};

// Replaces (or, with 0 stars, withdraws) a registered device's vote and sets the content's summary
// after it. Each vote is one write statement, which SQLite undoes alone when it fails.
void StoreVote(SqliteConnection& connection, BatchedVote& vote, BatchSummaries& summaries) {
    if (vote.stars < 0 || vote.stars > RatingSummary::kMaxStars) {
        vote.failure = "a vote has 1 to 5 stars (0 withdraws it), not " + std::to_string(vote.stars);
        return;
    }
    if (!connection.Query("SELECT 1 FROM devices WHERE device_id = ?1", vote.deviceId).Next()) {
        vote.unknownDevice = true;
        vote.failure = "device " + std::to_string(vote.deviceId) + " is not registered";
        return;
    }
    RatingSummary& summary = summaries.Of(vote.contentId);
    int earlier = 0;
    {
        auto rows = connection.Query("SELECT stars FROM votes WHERE device_id = ?1 AND content_id = ?2", vote.deviceId,
                                     vote.contentId);
        if (rows.Next()) {
            earlier = static_cast<int>(rows.Int(0));
        }
    }
    if (vote.stars == 0) {
        connection.Execute("DELETE FROM votes WHERE device_id = ?1 AND content_id = ?2", vote.deviceId, vote.contentId);
    } else {
        connection.Execute(
            "INSERT INTO votes (device_id, content_id, stars) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (device_id, content_id)"
            " DO UPDATE SET stars = excluded.stars, voted_at = excluded.voted_at",
            vote.deviceId, vote.contentId, vote.stars);
    }
    if (earlier != 0) {
        summary.Add(earlier, -1);
    }
    if (vote.stars != 0) {
        summary.Add(vote.stars, 1);
    }
    vote.summary = summary;
}

// Stores one batch of a session (see Store::RecordViewing).
void StoreViewing(SqliteConnection& connection, int deviceId, const ViewingReport& report) {
    std::int64_t contentId = report.contentId;
    std::int64_t stored = 0;
    {
        auto rows = connection.Query(
            "SELECT content_id, samples FROM viewing_sessions WHERE device_id = ?1 AND session_id = ?2", deviceId,
            std::string_view(report.sessionId));
        if (rows.Next()) {
            contentId = rows.Int(0);
            stored = rows.Int(1);
        }
    }
    connection.Execute(
        "INSERT INTO viewing_sessions"
        " (device_id, session_id, content_id, started_at, watched_ms, duration_ms, state, samples)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
        " ON CONFLICT (device_id, session_id) DO UPDATE SET"
        " watched_ms = MAX(watched_ms, excluded.watched_ms),"
        " duration_ms = MAX(duration_ms, excluded.duration_ms),"
        " state = CASE WHEN state = 'playing' THEN excluded.state ELSE state END,"
        " samples = excluded.samples",
        deviceId, std::string_view(report.sessionId), report.contentId, report.startedAt, report.watchedMs,
        report.durationMs, std::string_view(ViewingReport::EndName(report.end)), report.SampleCountAfter(stored));
    for (const auto& [where, count] : report.NewCells(stored)) {
        connection.Execute(
            "INSERT INTO viewing_cells (content_id, second, cell, count) VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT (content_id, second, cell) DO UPDATE SET count = count + excluded.count",
            contentId, where.first, where.second, count);
    }
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, const SqliteCheckpointer::Periods& periods)
    : m_file(file), m_pool([file] { return std::make_unique<SqliteConnection>(file); }, PoolSize()) {
    auto connection = m_pool.Acquire();
    {
        auto mode = connection->Query("PRAGMA journal_mode = WAL");
        if (!mode.Next() || mode.Text(0) != "wal") {
            throw std::runtime_error("SQLite store " + m_file.string() + ": cannot switch to WAL mode");
        }
    }
    SqliteConnection::Transaction transaction(*connection);
    for (const char* statement : kSchema) {
        connection->Execute(statement);
    }
    transaction.Commit();
    m_checkpointer.emplace(m_file, periods);
}

int SqliteStore::RegisterDevice(const std::string& imei, const std::string& name) {
    auto connection = m_pool.Acquire();
    auto rows = connection->Query(
        "INSERT INTO devices (imei, name) VALUES (?1, ?2)"
        " ON CONFLICT (imei) DO UPDATE SET name = excluded.name"
        " RETURNING device_id",
        imei, name);
    if (!rows.Next()) {
        throw std::runtime_error("SQLite store " + m_file.string() + ": registration returned no device id");
    }
    const int deviceId = DeviceIdOf(rows.Int(0), m_file);
    while (rows.Next()) {}
    return deviceId;
}

bool SqliteStore::HasDevice(int deviceId) {
    auto connection = m_pool.Acquire();
    return connection->Query("SELECT 1 FROM devices WHERE device_id = ?1", deviceId).Next();
}

std::vector<StoredVote> SqliteStore::DeviceVotes(int deviceId) {
    auto connection = m_pool.Acquire();
    auto rows =
        connection->Query("SELECT content_id, stars FROM votes WHERE device_id = ?1 ORDER BY content_id", deviceId);
    std::vector<StoredVote> votes;
    while (rows.Next()) {
        votes.push_back({static_cast<int>(rows.Int(0)), static_cast<int>(rows.Int(1))});
    }
    return votes;
}

void SqliteStore::CastVoteThen(int deviceId, int contentId, int stars, VoteDone done) {
    m_writer.Submit(deviceId, contentId, stars, std::move(done));
}

void SqliteStore::WriteVotes(std::vector<BatchedVote>& votes) {
    auto connection = m_pool.Acquire();
    if (m_checkpointer->FinishWanted()) {
        m_checkpointer->Finish(*connection);
    }
    SqliteConnection::Transaction transaction(*connection);
    BatchSummaries summaries(*connection);
    for (BatchedVote& vote : votes) {
        try {
            StoreVote(*connection, vote, summaries);
        } catch (const StoreFull&) {
            // No room for this vote is no room for the batch: none of it is kept.
            throw;
        } catch (const std::exception& refused) {
            // A failure that ended the transaction (an I/O error) took the batch's earlier votes
            // with it: the batch fails as a whole.
            if (!connection->InTransaction()) {
                throw;
            }
            vote.failure = refused.what();
        }
    }
    transaction.Commit();
    ++m_ratingsVersion;
}

std::map<int, RatingSummary> SqliteStore::Summaries() {
    auto connection = m_pool.Acquire();
    auto rows = connection->Query("SELECT content_id, stars, COUNT(*) FROM votes GROUP BY content_id, stars");
    std::map<int, RatingSummary> summaries;
    while (rows.Next()) {
        summaries[static_cast<int>(rows.Int(0))].Add(static_cast<int>(rows.Int(1)), static_cast<int>(rows.Int(2)));
    }
    return summaries;
}

std::uint64_t SqliteStore::RatingsVersion() { return m_ratingsVersion; }

}  // namespace QuenbyServer

namespace QuenbyServer {

void SqliteStore::RecordViewing(int deviceId, const std::vector<ViewingReport>& reports) {
    auto connection = m_pool.Acquire();
    SqliteConnection::Transaction transaction(*connection);
    for (const ViewingReport& report : reports) {
        StoreViewing(*connection, deviceId, report);
    }
    transaction.Commit();
}

FilmViewing SqliteStore::ViewingOf(int contentId, int fromSecond, int toSecond) {
    auto connection = m_pool.Acquire();
    FilmViewing viewing;
    {
        auto rows =
            connection->Query("SELECT watched_ms, duration_ms FROM viewing_sessions WHERE content_id = ?1", contentId);
        while (rows.Next()) {
            viewing.AddPlay(rows.Int(0), rows.Int(1));
        }
    }
    viewing.Finish();
    auto cells = connection->Query(
        "SELECT cell, SUM(count) FROM viewing_cells WHERE content_id = ?1 AND second >= ?2 AND second < ?3"
        " GROUP BY cell",
        contentId, fromSecond, toSecond);
    while (cells.Next()) {
        const std::int64_t cell = cells.Int(0);
        if (cell >= 0 && cell < static_cast<std::int64_t>(viewing.heat.counts.size())) {
            viewing.heat.counts[static_cast<std::size_t>(cell)] = cells.Int(1);
        }
    }
    return viewing;
}

std::map<int, PlayTotals> SqliteStore::PlaysByContent() {
    auto connection = m_pool.Acquire();
    auto rows =
        connection->Query("SELECT content_id, COUNT(*), SUM(watched_ms) FROM viewing_sessions GROUP BY content_id");
    std::map<int, PlayTotals> plays;
    while (rows.Next()) {
        plays[static_cast<int>(rows.Int(0))] = {rows.Int(1), rows.Int(2)};
    }
    return plays;
}

}  // namespace QuenbyServer
