#pragma once
// What the content server stored of viewing sessions, read straight from its SQLite file.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quenby::Testing {

struct StoredSession {
    std::string state;
    std::int64_t watchedMs = 0;
    std::int64_t samples = 0;
};

// One column (10° of yaw, 0 the frame's left edge at -180°) and row (10° of pitch, 0 the top).
struct StoredCell {
    int second, row, column;
    std::int64_t count;
};

class ViewingTables {
public:
    explicit ViewingTables(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
    }
    ~ViewingTables() { sqlite3_close(m_db); }
    ViewingTables(const ViewingTables&) = delete;
    ViewingTables& operator=(const ViewingTables&) = delete;

    std::vector<StoredSession> Sessions(int contentId) const {
        std::vector<StoredSession> sessions;
        Each("SELECT state, watched_ms, samples FROM viewing_sessions WHERE content_id = ?1 ORDER BY rowid", contentId,
             [&](sqlite3_stmt* row) {
                 sessions.push_back({reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                                     sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2)});
             });
        return sessions;
    }
    // Every (second, cell) count of the content.
    std::map<std::pair<int, int>, std::int64_t> Cells(int contentId) const {
        std::map<std::pair<int, int>, std::int64_t> cells;
        Each("SELECT second, cell, count FROM viewing_cells WHERE content_id = ?1", contentId, [&](sqlite3_stmt* row) {
            cells[{sqlite3_column_int(row, 0), sqlite3_column_int(row, 1)}] = sqlite3_column_int64(row, 2);
        });
        return cells;
    }

private:
    template <class Row>
    void Each(const char* sql, int parameter, Row row) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot read the store: ") + sqlite3_errmsg(m_db));
        sqlite3_bind_int(statement, 1, parameter);
        while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
        sqlite3_finalize(statement);
    }

    sqlite3* m_db = nullptr;
};

// The cells one run added: `after` less `before`, as (second, row, column, count).
inline std::vector<StoredCell> AddedCells(const std::map<std::pair<int, int>, std::int64_t>& before,
                                          const std::map<std::pair<int, int>, std::int64_t>& after) {
    std::vector<StoredCell> added;
    for (const auto& [where, count] : after) {
        const auto old = before.find(where);
        const std::int64_t more = count - (old == before.end() ? 0 : old->second);
        if (more > 0) added.push_back({where.first, where.second / 36, where.second % 36, more});
    }
    return added;
}

}  // namespace Quenby::Testing
