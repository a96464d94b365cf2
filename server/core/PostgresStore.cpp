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
                // A subtransaction per vote: one that fails is undone alone and the batch goes on.
                try {
                    pqxx::subtransaction one(work);
                    if (vote.stars == 0) {
                        one.exec_prepared0("withdraw", vote.deviceId, vote.contentId);
                    } else {
                        one.exec_prepared0("vote", vote.deviceId, vote.contentId, vote.stars);
                    }
                    RatingSummary summary;
                    for (const auto& row : one.exec_prepared("summary", vote.contentId)) {
                        summary.Add(row[0].as<int>(), row[1].as<int>());
                    }
                    one.commit();
                    vote.summary = summary;
                } catch (const pqxx::sql_error& refused) {
                    vote.failure = refused.what();
                }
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

}  // namespace QuenbyServer
