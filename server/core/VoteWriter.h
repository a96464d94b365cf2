#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/RatingSummary.h"
#include "core/Store.h"

namespace QuenbyServer {

// One vote on its way into the store, with what became of it.
struct BatchedVote {
    int deviceId = 0;
    int contentId = 0;
    int stars = 0;  // 0 withdraws the device's vote
    // Set by the batch writer: the content's summary including this vote, or why it failed.
    std::optional<RatingSummary> summary;
    std::string failure;
    bool storeFull = false;      // the failure was a store without room (StoreFull)
    bool unknownDevice = false;  // the failure was a device that is not registered
};

// The one thread that stores votes. Votes that arrive while a batch is being written wait and go
// into the next batch together, in one transaction (group commit): many voters cost one commit
// instead of queuing one by one on the store's write lock. A vote's `done` runs only once it is
// committed, so an answered vote is a stored vote; the voter's thread does not wait meanwhile.
// Submit() may be called from any thread; the destructor writes what is queued and joins the
// thread.
class VoteWriter {
public:
    // Writes the votes in one transaction, in order, setting each vote's summary or failure (a
    // failed vote leaves the others standing); throws when the transaction as a whole fails.
    // Returns only after the commit.
    using WriteBatch = std::function<void(std::vector<BatchedVote>& votes)>;

    explicit VoteWriter(WriteBatch writeBatch);
    ~VoteWriter();
    VoteWriter(const VoteWriter&) = delete;
    VoteWriter& operator=(const VoteWriter&) = delete;

    // Queues the vote; `done` gets the content's summary including it, or what the store said
    // when it failed, on the writer's thread after the commit. (Only texts cross threads, never
    // exception objects.)
    void Submit(int deviceId, int contentId, int stars, Store::VoteDone done);

private:
    struct Queued {
        BatchedVote vote;
        Store::VoteDone done;
    };

    void Run();
    void Write(std::vector<Queued>& batch);

    WriteBatch m_writeBatch;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Queued> m_queue;
    bool m_ending = false;
    std::thread m_thread;
};

}  // namespace QuenbyServer
