#include "core/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace QuenbyServer {

namespace {

constexpr auto kBusyTimeout = std::chrono::seconds(10);
// The first waits for a lock another connection holds, doubling up to kLongestWait: the store's
// write transactions take well under a millisecond, where SQLite's own busy timeout sleeps 1, 2,
// 5 and then 10 ms and more, and the vote writer, with every vote queued behind it, slept so.
constexpr auto kFirstWait = std::chrono::microseconds(50);
constexpr auto kLongestWait = std::chrono::milliseconds(2);
// What the write-ahead log's file is cut down to when a commit starts it again from the beginning:
// as large as SqliteCheckpointer lets it grow, since cutting it there would hold up that commit
// for milliseconds (the checkpointer empties it once the store is quiet).
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit = 33554432";
// A commit checkpoints the log itself only once it holds 32 MiB (8192 pages); below that
// SqliteCheckpointer's thread does it, so that a commit does not wait for the disk to sync the
// store file.
constexpr const char* kCommitCheckpointPages = "PRAGMA wal_autocheckpoint = 8192";

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) : m_file(file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string reason = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open SQLite store " + m_file.string() + ": " + reason);
    }
    try {
        sqlite3_busy_handler(m_db, &SqliteConnection::WaitForLock, this);
        sqlite3_extended_result_codes(m_db, 1);
        Execute("PRAGMA foreign_keys = ON");
        Execute("PRAGMA synchronous = NORMAL");
        Execute(kLogSizeLimit);
        Execute(kCommitCheckpointPages);
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

int SqliteConnection::WaitForLock(void* connection, int attempt) {
    auto& self = *static_cast<SqliteConnection*>(connection);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) {
        self.m_waitingSince = now;
    } else if (now - self.m_waitingSince >= kBusyTimeout) {
        return 0;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::microseconds>(kFirstWait * (1 << std::min(attempt, 6)), kLongestWait));
    return 1;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

sqlite3_stmt* SqliteConnection::Prepared(std::string_view sql) {
    if (auto found = m_statements.find(sql); found != m_statements.end()) {
        return found->second;
    }
    const std::string key(sql);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
        throw std::runtime_error("SQLite store " + m_file.string() + ": cannot prepare \"" + key +
                                 "\": " + sqlite3_errmsg(m_db));
    }
    m_statements.emplace(key, statement);
    return statement;
}

SqliteConnection::Transaction::Transaction(SqliteConnection& connection) : m_connection(connection) {
    m_connection.Execute("BEGIN IMMEDIATE");
}

SqliteConnection::Transaction::~Transaction() {
    if (m_open) {
        try {
            m_connection.Execute("ROLLBACK");
        } catch (const std::exception&) {
            // SQLite has already rolled back a transaction whose statement failed fatally.
        }
    }
}

void SqliteConnection::Transaction::Commit() {
    m_connection.Execute("COMMIT");
    m_open = false;
}

}  // namespace QuenbyServer
