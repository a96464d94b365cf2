#include "core/SqliteCheckpointer.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/ServerLog.h"
#include "core/SqliteConnection.h"
#include "core/StoreFull.h"

namespace QuenbyServer {

namespace {

using Clock = std::chrono::steady_clock;

// Each frame of the log is a page of the store after a header of its own.
constexpr std::int64_t kFrameHeaderBytes = 24;

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::filesystem::path LogOf(const std::filesystem::path& file) { return file.string() + "-wal"; }

}  // namespace

SqliteCheckpointer::SqliteCheckpointer(const std::filesystem::path& file, const Periods& periods)
    : m_file(file), m_periods(periods), m_thread([this] { Run(); }) {}

SqliteCheckpointer::~SqliteCheckpointer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SqliteCheckpointer::Finish(SqliteConnection& connection) {
    m_finishWanted = false;
    try {
        Checkpoint(connection, "PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const std::exception& failure) {
        ServerLog::Write(std::string("quenby-server: the SQLite store's writer could not checkpoint its log: ") +
                         failure.what());
    }
}

SqliteCheckpointer::Frames SqliteCheckpointer::Checkpoint(SqliteConnection& connection, const char* pragma) {
    try {
        auto rows = connection.Query(pragma);
        Frames frames;
        if (rows.Next()) {
            frames = {rows.Int(1), rows.Int(2)};
        }
        while (rows.Next()) {}
        m_reportedFull = false;
        return frames;
    } catch (const StoreFull& full) {
        // On a full disk the log keeps what it holds until there is room again.
        if (!m_reportedFull.exchange(true)) {
            ServerLog::Write("quenby-server: no room for a checkpoint, trying again at the next: " +
                             std::string(full.what()));
        }
        return {};
    }
}

void SqliteCheckpointer::Run() {
    try {
        SqliteConnection connection(m_file);
        // Changes whenever another connection has committed since the last look.
        const auto dataVersion = [&connection] {
            auto rows = connection.Query("PRAGMA data_version");
            return rows.Next() ? rows.Int(0) : 0;
        };
        const std::int64_t frameBytes = [&connection] {
            auto rows = connection.Query("PRAGMA page_size");
            return (rows.Next() ? rows.Int(0) : 4096) + kFrameHeaderBytes;
        }();
        std::int64_t lastVersion = dataVersion();
        std::uintmax_t reportedSize = SizeOf(m_file) + SizeOf(LogOf(m_file));
        Clock::time_point lastReport = Clock::now();
        Clock::time_point lastWrite = Clock::now();
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::min(m_periods.check, m_periods.busyCheck), [this] { return m_stopping; })) {
            lock.unlock();
            const std::int64_t version = dataVersion();
            const std::uintmax_t logSize = SizeOf(LogOf(m_file));
            if (version != lastVersion) {
                lastWrite = Clock::now();
            }
            const bool quiet = Clock::now() - lastWrite >= m_periods.check;
            if (logSize > 0 && ((quiet && version == lastVersion) || logSize > kLogBound)) {
                Checkpoint(connection, "PRAGMA wal_checkpoint(TRUNCATE)");
                m_finishWanted = false;
            } else if (version != lastVersion) {
                // Copies what was committed into the store without holding up writers.
                const Frames frames = Checkpoint(connection, "PRAGMA wal_checkpoint(PASSIVE)");
                if (frames.inLog > 0 && static_cast<std::uintmax_t>(frames.inLog * frameBytes) >= kRestartAt) {
                    m_finishWanted = true;
                }
            }
            lastVersion = version;
            const std::uintmax_t size = SizeOf(m_file) + SizeOf(LogOf(m_file));
            if (size > reportedSize && Clock::now() - lastReport >= m_periods.report) {
                ServerLog::Write("quenby-server: the SQLite store " + m_file.string() + " holds " +
                                 std::to_string(SizeOf(m_file)) + " bytes, its write-ahead log " +
                                 std::to_string(SizeOf(LogOf(m_file))) + " bytes");
                reportedSize = size;
                lastReport = Clock::now();
            }
            lock.lock();
        }
    } catch (const std::exception& failure) {
        ServerLog::Write(
            std::string("quenby-server: the write-ahead log of the SQLite store is no longer kept small: ") +
            failure.what());
    }
}

}  // namespace QuenbyServer
