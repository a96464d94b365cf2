#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace QuenbyServer {

// Work handed to other threads that still calls back into its owner (a vote answered after its
// commit): each piece holds a ticket while under way, and the destructor waits until every ticket
// is given back, so the owner's parts outlive the last call.
class PendingWork {
public:
    PendingWork() = default;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    ~PendingWork() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_pending == 0; });
    }

    // Held (copies included) for as long as the work is under way.
    std::shared_ptr<void> Ticket() {
        {
            std::lock_guard lock(m_mutex);
            ++m_pending;
        }
        return {this, [](PendingWork* work) { work->Return(); }};
    }

private:
    void Return() {
        std::lock_guard lock(m_mutex);
        if (--m_pending == 0) {
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_pending = 0;
};

}  // namespace QuenbyServer
