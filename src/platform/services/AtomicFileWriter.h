#pragma once
// A file replaced (AtomicFile) on a thread of its own, so that writing and flushing a large one
// costs the caller nothing. A failure is logged by that thread. Destroying the writer while the
// write is under way waits a little for it (kGrace), then gives it up: the old file then stays as
// it was, whole, and the wait stays short enough for a quick quit.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace Quenby::Platform {

class AtomicFileWriter {
public:
    static constexpr std::chrono::milliseconds kGrace{40};

    AtomicFileWriter(std::filesystem::path file, std::string contents);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Whether the write has ended: replaced, failed or given up.
    bool Done();

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::jthread m_thread;  // last: stopped and joined before the rest goes
};

}  // namespace Quenby::Platform
