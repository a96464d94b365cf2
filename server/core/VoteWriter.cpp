#include "core/VoteWriter.h"

#include <stdexcept>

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
    std::future<RatingSummary> stored;
    {
        std::lock_guard lock(m_mutex);
        Queued& queued = m_queue.emplace_back();
        queued.vote = {deviceId, contentId, stars, std::nullopt, nullptr};
        stored = queued.done.get_future();
    }
    m_wake.notify_one();
    return stored.get();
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
    try {
        m_writeBatch(votes);
    } catch (const std::exception& failure) {
        // Nothing of the batch was committed. Each voter gets an exception of its own: voters
        // handle theirs on their own threads.
        for (BatchedVote& vote : votes) {
            vote.failure = std::make_exception_ptr(std::runtime_error(failure.what()));
        }
    }
    for (std::size_t index = 0; index < batch.size(); ++index) {
        BatchedVote& vote = votes[index];
        if (vote.failure) {
            batch[index].done.set_exception(vote.failure);
        } else if (vote.summary) {
            batch[index].done.set_value(*vote.summary);
        } else {
            batch[index].done.set_exception(
                std::make_exception_ptr(std::logic_error("the store wrote a batch of votes without an outcome")));
        }
    }
}

}  // namespace QuenbyServer
