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
// log is checkpointed and truncated to nothing, a period with writes ends with a checkpoint that
// waits for no one (the commits leave checkpoints to this thread up to kLogBound), and a log that
// has outgrown kLogBound is checkpointed so even while writes go on (writers wait for it). The store's size is logged at
// most once a report period, and only when it has grown.
class SqliteCheckpointer {
public:
    static constexpr std::uintmax_t kLogBound = 16 * 1024 * 1024;

    struct Periods {
        std::chrono::milliseconds check{1000};
        std::chrono::milliseconds report{60000};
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
