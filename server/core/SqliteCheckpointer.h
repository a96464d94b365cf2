#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace QuenbyServer {

// Keeps an SQLite store's write-ahead log small, on a thread of its own with a connection of its
// own. SQLite checkpoints the log as it grows but never shrinks its file, and under a steady stream
// of readers a checkpoint may never finish; so once the store has had no write for one period the
// log is checkpointed and truncated to nothing, while writes go on what they added is checkpointed
// every busy period without waiting for anyone (the commits leave checkpoints to this thread up to
// kLogBound), and a log that has outgrown kLogBound is checkpointed so even while writes go on
// (writers wait for it). The store's size is logged at most once a report period, and only when it
// has grown.
class SqliteCheckpointer {
public:
    static constexpr std::uintmax_t kLogBound = 16 * 1024 * 1024;

    struct Periods {
        std::chrono::milliseconds check{1000};
        std::chrono::milliseconds report{60000};
        // While writes go on, what they added is checkpointed this often, so that the log stays
        // far below the size at which a commit would checkpoint it itself.
        std::chrono::milliseconds busyCheck{200};
    };

    SqliteCheckpointer(const std::filesystem::path& file, const Periods& periods);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

private:
    void Run();

    const std::filesystem::path m_file;
    const Periods m_periods;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace QuenbyServer
