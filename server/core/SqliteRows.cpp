#include "core/SqliteRows.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/StoreFull.h"

namespace QuenbyServer {

SqliteRows::SqliteRows(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

SqliteRows::SqliteRows(SqliteRows&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteRows::~SqliteRows() {
    if (m_statement != nullptr) {
        sqlite3_reset(m_statement);
    }
}

void SqliteRows::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(m_statement, index, value), "binding a parameter");
}

void SqliteRows::Bind(int index, std::string_view value) {
    Check(sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "binding a parameter");
}

bool SqliteRows::Next() {
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    Check(result, "running a statement");
    return false;
}

std::int64_t SqliteRows::Int(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string SqliteRows::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(m_statement, column));
}

void SqliteRows::Check(int resultCode, const char* what) const {
    if (resultCode == SQLITE_OK) {
        return;
    }
    const std::string message = std::string("SQLite store ") + sqlite3_db_filename(m_db, "main") + ": " + what +
                                " failed: " + sqlite3_errmsg(m_db) + " (statement: " + sqlite3_sql(m_statement) + ")";
    // A full disk shows as SQLITE_FULL, or as a failed write whose system error says so.
    const int primary = resultCode & 0xff;
    const int error = sqlite3_system_errno(m_db);
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && (error == ENOSPC || error == EFBIG || error == EDQUOT))) {
        throw StoreFull(message + (primary == SQLITE_FULL ? "" : std::string(": ") + std::strerror(error)));
    }
    throw std::runtime_error(message);
}

}  // namespace QuenbyServer
