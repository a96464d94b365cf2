#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace QuenbyServer {

class SqliteConnection;

// Keeps an SQLite store's write-ahead log small, on a thread of its own with a connection of its
// own. SQLite checkpoints the log as it grows but never shrinks its file, and under a steady stream
// of readers a checkpoint may never finish; so once the store has had no write for one period the
// log is checkpointed and truncated to nothing, while writes go on what they added is checkpointed
// every busy period without waiting for anyone, and a log that has outgrown kLogBound is
// checkpointed so even while writes go on (writers wait for it). Commits never checkpoint
// themselves below that bound. The store's size is logged at most once a report period, and only
// when it has grown.
//
// A log starts again from its beginning only at a write that finds every frame of it in the
// store, which commits coming one after another never leave time for. So once the log holds
// kRestartAt, the store's one writer is asked (FinishWanted) to checkpoint what is left between
// two of its batches (Finish): right after this thread's checkpoint that is a few frames, so the
// writer waits for little, and its next commit starts the log anew.
class SqliteCheckpointer {
public:
    static constexpr std::uintmax_t kLogBound = 32 * 1024 * 1024;
    static constexpr std::uintmax_t kRestartAt = kLogBound / 4 * 3;

    struct Periods {
        std::chrono::milliseconds check{1000};
        std::chrono::milliseconds report{60000};
        // While writes go on, what they added is checkpointed this often, so that the log stays
        // far below the size at which a commit would checkpoint it itself.
        std::chrono::milliseconds busyCheck{100};
    };

    SqliteCheckpointer(const std::filesystem::path& file, const Periods& periods);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // Whether the writer should call Finish before its next batch.
    bool FinishWanted() const { return m_finishWanted.load(std::memory_order_relaxed); }

    // Checkpoints the log on the writer's connection, outside any transaction. A failure is
    // logged, never thrown: the votes go on, and the next long log asks again.
    void Finish(SqliteConnection& connection);

private:
    // The log's frames after a checkpoint, and how many of them are in the store.
    struct Frames {
        std::int64_t inLog = 0;
        std::int64_t inStore = 0;
    };

    void Run();
    // Runs a wal_checkpoint pragma; a store without room is said once until a checkpoint succeeds
    // again, and gives no frames.
    Frames Checkpoint(SqliteConnection& connection, const char* pragma);

    const std::filesystem::path m_file;
    const Periods m_periods;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<bool> m_finishWanted{false};
    std::atomic<bool> m_reportedFull{false};
    std::thread m_thread;
};

}  // namespace QuenbyServer
