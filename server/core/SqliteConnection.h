#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/SqliteRows.h"

namespace QuenbyServer {

// One connection to an SQLite database file, used by one thread at a time. Every statement is
// prepared once per connection and run with bound parameters; nothing is ever pasted into SQL.
class SqliteConnection {
public:
    // Opens (creating when missing) the file, waits up to 10 s for locks held by other
    // connections (looking again after 50 µs, then less and less often) and enforces foreign keys.
    explicit SqliteConnection(const std::filesystem::path& file);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    template <class... Parameters>
    SqliteRows Query(std::string_view sql, const Parameters&... parameters) {
        SqliteRows rows(m_db, Prepared(sql));
        int index = 0;
        (rows.Bind(++index, Bindable(parameters)), ...);
        return rows;
    }

    template <class... Parameters>
    void Execute(std::string_view sql, const Parameters&... parameters) {
        SqliteRows rows = Query(sql, parameters...);
        while (rows.Next()) {}
    }

    // False once a transaction has ended, also when SQLite rolled it back itself after a failure.
    bool InTransaction() const;

    // A write transaction: takes the write lock at once (BEGIN IMMEDIATE), so concurrent writers
    // queue instead of failing halfway; rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(SqliteConnection& connection);
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();
        void Commit();

    private:
        SqliteConnection& m_connection;
        bool m_open = true;
    };

private:
    static std::int64_t Bindable(int value) { return value; }
    static std::int64_t Bindable(std::int64_t value) { return value; }
    static std::string_view Bindable(std::string_view value) { return value; }

    sqlite3_stmt* Prepared(std::string_view sql);

    // SQLite's busy handler: whether to try the lock again, after a wait.
    static int WaitForLock(void* connection, int attempt);

    // Statements found by their text without making a string of it for each run.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_waitingSince;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> m_statements;
};

}  // namespace QuenbyServer
