#include "core/PostgresStore.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "core/StoreFactory.h"

namespace QuenbyServer {

namespace {

// Held while the schema is created, so that servers starting together do not race on it.
constexpr long long kSchemaLockKey = 0x51756e6279;

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS devices ("
    " device_id SERIAL PRIMARY KEY,"
    " imei TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " registered_at TIMESTAMPTZ NOT NULL DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS votes ("
    " device_id INTEGER NOT NULL REFERENCES devices (device_id),"
    " content_id INTEGER NOT NULL,"
    " stars SMALLINT NOT NULL CHECK (stars BETWEEN 1 AND 5),"
    " voted_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
    " PRIMARY KEY (device_id, content_id))",
    "CREATE INDEX IF NOT EXISTS votes_by_content ON votes (content_id, stars)",
    "CREATE SEQUENCE IF NOT EXISTS ratings_changes",
    "CREATE TABLE IF NOT EXISTS viewing_sessions ("
    " device_id INTEGER NOT NULL REFERENCES devices (device_id),"
    " session_id TEXT NOT NULL,"
    " content_id INTEGER NOT NULL,"
    " started_at BIGINT NOT NULL,"
    " watched_ms BIGINT NOT NULL,"
    " duration_ms BIGINT NOT NULL,"
    " state TEXT NOT NULL,"
    " samples BIGINT NOT NULL,"
    " PRIMARY KEY (device_id, session_id))",
    "CREATE INDEX IF NOT EXISTS viewing_by_content ON viewing_sessions (content_id)",
    "CREATE TABLE IF NOT EXISTS viewing_cells ("
    " content_id INTEGER NOT NULL,"
    " second INTEGER NOT NULL,"
    " cell INTEGER NOT NULL,"
    " count BIGINT NOT NULL,"
    " PRIMARY KEY (content_id, second, cell))",
};

std::size_t PoolSize() { return std::max(4u, std::thread::hardware_concurrency()); }

}  // namespace

struct PostgresStore::Connection {
    explicit Connection(const std::string& url) : db(url) {
        db.prepare("schema_lock", "SELECT pg_advisory_xact_lock($1)");
        db.prepare("register",
                   "INSERT INTO devices (imei, name) VALUES ($1, $2)"
                   " ON CONFLICT (imei) DO UPDATE SET name = EXCLUDED.name"
                   " RETURNING device_id");
        db.prepare("has_device", "SELECT 1 FROM devices WHERE device_id = $1");
        db.prepare("device_votes", "SELECT content_id, stars FROM votes WHERE device_id = $1 ORDER BY content_id");
        db.prepare("vote",
                   "INSERT INTO votes (device_id, content_id, stars) VALUES ($1, $2, $3)"
                   " ON CONFLICT (device_id, content_id)"
                   " DO UPDATE SET stars = EXCLUDED.stars, voted_at = EXCLUDED.voted_at");
        db.prepare("withdraw", "DELETE FROM votes WHERE device_id = $1 AND content_id = $2");
        db.prepare("summary", "SELECT stars, COUNT(*) FROM votes WHERE content_id = $1 GROUP BY stars");
        db.prepare("summaries", "SELECT content_id, stars, COUNT(*) FROM votes GROUP BY content_id, stars");
        // The session's row, made when new and locked either way (the update changes nothing but
        // takes the row's lock), with what it holds: two batches of one session take turns, so
        // neither counts the other's samples, even for a session new to the store.
        db.prepare("viewing_stored",
                   "INSERT INTO viewing_sessions"
                   " (device_id, session_id, content_id, started_at, watched_ms, duration_ms, state, samples)"
                   " VALUES ($1, $2, $3, $4, 0, 0, 'playing', 0)"
                   " ON CONFLICT (device_id, session_id) DO UPDATE SET samples = viewing_sessions.samples"
                   " RETURNING content_id, samples");
        db.prepare("viewing_session",
                   "INSERT INTO viewing_sessions"
                   " (device_id, session_id, content_id, started_at, watched_ms, duration_ms, state, samples)"
                   " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"
                   " ON CONFLICT (device_id, session_id) DO UPDATE SET"
                   " watched_ms = GREATEST(viewing_sessions.watched_ms, EXCLUDED.watched_ms),"
                   " duration_ms = GREATEST(viewing_sessions.duration_ms, EXCLUDED.duration_ms),"
                   " state = CASE WHEN viewing_sessions.state = 'playing' THEN EXCLUDED.state"
                   " ELSE viewing_sessions.state END,"
                   " samples = EXCLUDED.samples");
        db.prepare(
            "viewing_cell",
            "INSERT INTO viewing_cells (content_id, second, cell, count) VALUES ($1, $2, $3, $4)"
            " ON CONFLICT (content_id, second, cell) DO UPDATE SET count = viewing_cells.count + EXCLUDED.count");
        db.prepare("viewing_plays", "SELECT watched_ms, duration_ms FROM viewing_sessions WHERE content_id = $1");
        db.prepare("viewing_heat",
                   "SELECT cell, SUM(count) FROM viewing_cells WHERE content_id = $1 AND second >= $2 AND second < $3"
                   " GROUP BY cell");
        db.prepare("plays_by_content",
                   "SELECT content_id, COUNT(*), SUM(watched_ms) FROM viewing_sessions GROUP BY content_id");
        db.prepare("ratings_changed", "SELECT nextval('ratings_changes')");
        // A new sequence reads last_value 1 before its first nextval as after it; is_called tells them apart.
        db.prepare("ratings_version", "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM ratings_changes");
    }

    pqxx::connection db;
};

template <class Work>
auto PostgresStore::WithConnection(Work&& work) {
    auto lease = m_pool.Acquire();
    try {
        return work(lease->db);
    } catch (const pqxx::broken_connection& failure) {
        lease.Discard();
        throw std::runtime_error("PostgreSQL store " + StoreFactory::Redacted(m_url) +
                                 ": connection lost: " + failure.what());
    }
}

PostgresStore::PostgresStore(const std::string& url)
    : m_url(url),
      m_pool(
          [url]() {
              try {
                  return std::make_unique<Connection>(url);
              } catch (const std::exception& failure) {
                  throw std::runtime_error("cannot open PostgreSQL store " + StoreFactory::Redacted(url) + ": " +
                                           failure.what());
              }
          },
          PoolSize()) {
    WithConnection([](pqxx::connection& db) {
        pqxx::work work(db);
        work.exec_prepared("schema_lock", kSchemaLockKey);
        for (const char* statement : kSchema) {
            work.exec0(statement);
        }
        work.commit();
    });
}

PostgresStore::~PostgresStore() = default;

int PostgresStore::RegisterDevice(const std::string& imei, const std::string& name) {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::work work(db);
        const int deviceId = work.exec_prepared1("register", imei, name)[0].as<int>();
        work.commit();
        return deviceId;
    });
}

bool PostgresStore::HasDevice(int deviceId) {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::read_transaction work(db);
        return !work.exec_prepared("has_device", deviceId).empty();
    });
}

std::vector<StoredVote> PostgresStore::DeviceVotes(int deviceId) {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::read_transaction work(db);
        std::vector<StoredVote> votes;
        for (const auto& row : work.exec_prepared("device_votes", deviceId)) {
            votes.push_back({row[0].as<int>(), row[1].as<int>()});
        }
        return votes;
    });
}

void PostgresStore::CastVoteThen(int deviceId, int contentId, int stars, VoteDone done) {
    m_writer.Submit(deviceId, contentId, stars, std::move(done));
}

void PostgresStore::WriteVotes(std::vector<BatchedVote>& votes) {
    WithConnection([&](pqxx::connection& db) {
        {
            pqxx::work work(db);
            for (BatchedVote& vote : votes) {
                // A savepoint per vote: one that fails is undone alone and the batch goes on. (A
                // pqxx::subtransaction left the whole transaction aborted after a failed vote, so
                // that the batch's other votes, answered as stored, were rolled back at commit.)
                work.exec0("SAVEPOINT vote");
                try {
                    if (work.exec_prepared("has_device", vote.deviceId).empty()) {
                        vote.unknownDevice = true;
                        vote.failure = "device " + std::to_string(vote.deviceId) + " is not registered";
                    } else {
                        if (vote.stars == 0) {
                            work.exec_prepared0("withdraw", vote.deviceId, vote.contentId);
                        } else {
                            work.exec_prepared0("vote", vote.deviceId, vote.contentId, vote.stars);
                        }
                        RatingSummary summary;
                        for (const auto& row : work.exec_prepared("summary", vote.contentId)) {
                            summary.Add(row[0].as<int>(), row[1].as<int>());
                        }
                        vote.summary = summary;
                    }
                } catch (const pqxx::sql_error& refused) {
                    vote.summary.reset();
                    vote.failure = refused.what();
                    work.exec0("ROLLBACK TO SAVEPOINT vote");
                }
                work.exec0("RELEASE SAVEPOINT vote");
            }
            work.commit();
        }
        // After the commit, so that a server seeing the new version also sees the votes.
        pqxx::nontransaction bump(db);
        bump.exec_prepared("ratings_changed");
    });
}

std::map<int, RatingSummary> PostgresStore::Summaries() {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::read_transaction work(db);
        std::map<int, RatingSummary> summaries;
        for (const auto& row : work.exec_prepared("summaries")) {
            summaries[row[0].as<int>()].Add(row[1].as<int>(), row[2].as<int>());
        }
        return summaries;
    });
}

std::uint64_t PostgresStore::RatingsVersion() {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::nontransaction work(db);
        return work.exec_prepared1("ratings_version")[0].as<std::uint64_t>();
    });
}

void PostgresStore::RecordViewing(int deviceId, const std::vector<ViewingReport>& reports) {
    WithConnection([&](pqxx::connection& db) {
        pqxx::work work(db);
        for (const ViewingReport& report : reports) {
            const pqxx::row found =
                work.exec_prepared1("viewing_stored", deviceId, report.sessionId, report.contentId, report.startedAt);
            const auto contentId = found[0].as<std::int64_t>();
            const auto stored = found[1].as<std::int64_t>();
            work.exec_prepared0("viewing_session", deviceId, report.sessionId, report.contentId, report.startedAt,
                                report.watchedMs, report.durationMs, ViewingReport::EndName(report.end),
                                report.SampleCountAfter(stored));
            for (const auto& [where, count] : report.NewCells(stored)) {
                work.exec_prepared0("viewing_cell", contentId, where.first, where.second, count);
            }
        }
        work.commit();
    });
}

FilmViewing PostgresStore::ViewingOf(int contentId, int fromSecond, int toSecond) {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::read_transaction work(db);
        FilmViewing viewing;
        for (const auto& row : work.exec_prepared("viewing_plays", contentId)) {
            viewing.AddPlay(row[0].as<std::int64_t>(), row[1].as<std::int64_t>());
        }
        viewing.Finish();
        for (const auto& row : work.exec_prepared("viewing_heat", contentId, fromSecond, toSecond)) {
            const auto cell = row[0].as<std::int64_t>();
            if (cell >= 0 && cell < static_cast<std::int64_t>(viewing.heat.counts.size())) {
                viewing.heat.counts[static_cast<std::size_t>(cell)] = row[1].as<std::int64_t>();
            }
        }
        return viewing;
    });
}

std::map<int, PlayTotals> PostgresStore::PlaysByContent() {
    return WithConnection([&](pqxx::connection& db) {
        pqxx::read_transaction work(db);
        std::map<int, PlayTotals> plays;
        for (const auto& row : work.exec_prepared("plays_by_content")) {
            plays[row[0].as<int>()] = {row[1].as<std::int64_t>(), row[2].as<std::int64_t>()};
        }
        return plays;
    });
}

}  // namespace QuenbyServer
