#include "core/VoteWriter.h"

#include <stdexcept>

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

RatingSummary VoteWriter::Cast(int deviceId, int contentId, int stars) {
    std::future<BatchedVote> stored;
    {
        std::lock_guard lock(m_mutex);
        Queued& queued = m_queue.emplace_back();
        queued.vote = {deviceId, contentId, stars, std::nullopt, {}};
        stored = queued.done.get_future();
    }
    m_wake.notify_one();
    const BatchedVote vote = stored.get();
    if (!vote.summary && vote.storeFull) {
        throw StoreFull(vote.failure);
    }
    if (!vote.summary) {
        throw std::runtime_error(vote.failure);
    }
    return *vote.summary;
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
        batch[index].done.set_value(std::move(vote));
    }
}

}  // namespace QuenbyServer
