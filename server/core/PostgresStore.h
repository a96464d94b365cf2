#pragma once

#include <memory>
#include <string>

#include "core/ConnectionPool.h"
#include "core/Store.h"
#include "core/VoteWriter.h"

namespace QuenbyServer {

// The store for deployments that outgrow one machine: a PostgreSQL database (libpqxx), given by a
// libpq connection URL. The same schema as the SQLite store, created on first start under an
// advisory lock so that several servers may start at once; a pool of connections, each with its
// statements prepared once. Votes go through one writer that commits them in batches; after each
// commit it advances the sequence ratings_changes, which is the ratings version of every server
// sharing the database.
class PostgresStore final : public Store {
public:
    explicit PostgresStore(const std::string& url);
    ~PostgresStore() override;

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
    struct Connection;

    template <class Work>
    auto WithConnection(Work&& work);
    void WriteVotes(std::vector<BatchedVote>& votes);

    std::string m_url;
    ConnectionPool<Connection> m_pool;
    // Last: its thread ends, writing what is queued, before the pool goes.
    VoteWriter m_writer{[this](std::vector<BatchedVote>& votes) { WriteVotes(votes); }};
};

}  // namespace QuenbyServer
