#include "core/VoteWriter.h"

#include "core/StoreFull.h"

namespace QuenbyServer {

VoteWriter::VoteWriter(WriteBatch writeBatch) : m_writeBatch(std::move(writeBatch)), m_thread([this] { Run(); }) {}

VoteWriter::~VoteWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void VoteWriter::Submit(int deviceId, int contentId, int stars, Store::VoteDone done) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({{deviceId, contentId, stars, std::nullopt, {}}, std::move(done)});
    }
    m_wake.notify_one();
}

void VoteWriter::Run() {
    std::vector<Queued> batch;
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty()) {
                return;
            }
            batch.swap(m_queue);
        }
        Write(batch);
        batch.clear();
    }
}

void VoteWriter::Write(std::vector<Queued>& batch) {
    std::vector<BatchedVote> votes;
    votes.reserve(batch.size());
    for (Queued& queued : batch) {
        votes.push_back(std::move(queued.vote));
    }
    // Nothing of a failed batch was committed.
    const auto failAll = [&votes](const std::exception& failure, bool storeFull) {
        for (BatchedVote& vote : votes) {
            vote.summary.reset();
            vote.failure = failure.what();
            vote.storeFull = storeFull;
            vote.unknownDevice = false;
        }
    };
    try {
        m_writeBatch(votes);
    } catch (const StoreFull& full) {
        failAll(full, true);
    } catch (const std::exception& failure) {
        failAll(failure, false);
    }
    for (std::size_t index = 0; index < batch.size(); ++index) {
        BatchedVote& vote = votes[index];
        if (!vote.summary && vote.failure.empty()) {
            vote.failure = "the store wrote a batch of votes without an outcome";
        }
        batch[index].done({std::move(vote.summary), std::move(vote.failure), vote.storeFull, vote.unknownDevice});
    }
}

}  // namespace QuenbyServer
