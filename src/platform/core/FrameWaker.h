#pragma once
// Cuts short a runtime's sleep between frames. Background services call Wake from their own
// threads when they have something for the main thread (an answer landed, a message came); the
// runtime that sleeps sets what waking does (the window posts itself an event). Without one,
// Wake does nothing. Any thread.

#include <functional>
#include <mutex>

namespace Quenby::Platform {

class FrameWaker {
public:
    void Set(std::function<void()> wake) {
        std::lock_guard lock(m_mutex);
        m_wake = std::move(wake);
    }
    void Wake() {
        std::lock_guard lock(m_mutex);
        if (m_wake) m_wake();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_wake;
};

}  // namespace Quenby::Platform
