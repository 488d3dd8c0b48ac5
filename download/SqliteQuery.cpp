/*
 * Wraps one prepared statement through its life: SqliteDb hands it over by Adopt, the caller binds
 * and steps it, and the getters read the current row. The getters check the column but not whether
 * a row is ready, so read only after Step or Rewind returned 0. SqliteValue keeps a column's value
 * beyond its row, for binding elsewhere.
 */
#include "download/SqliteQuery.h"

#include <sqlite3.h>

void SqliteQuery::Finalize() noexcept {
    m_columnCount = 0;
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

// Attaching to itself must return early, or Finalize would destroy the statement about to be
// taken. The statement moves without a reset, so its current row and bindings come along.
void SqliteQuery::Attach(SqliteQuery& other) noexcept {
    if (&other == this) return;
    Finalize();
    sqlite3_stmt* stmt = other.m_stmt;
    other.m_stmt = nullptr;
    other.m_columnCount = 0;
    Adopt(stmt);
}

void SqliteQuery::Adopt(sqlite3_stmt* stmt) noexcept {
    Finalize();
    m_stmt = stmt;
    // A statement that returns no rows, such as a plain INSERT, has 0 columns, so the getters give
    // their defaults.
    if (m_stmt) m_columnCount = static_cast<unsigned>(sqlite3_column_count(m_stmt));
}

int SqliteQuery::Step() noexcept {
    if (!m_stmt) return 1;
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW: return 0;
    case SQLITE_DONE: return -1;
    // A busy database lands here like other errors; SqliteDb::ErrorCode tells them apart.
    default: return 1;
    }
}

int SqliteQuery::Rewind() noexcept {
    if (!m_stmt) return 1;
    // sqlite3_reset repeats the error of a failed last step. The first Rewind after such a failure
    // thus returns 1 without stepping, although the statement has been reset.
    if (sqlite3_reset(m_stmt) != SQLITE_OK) return 1;
    return Step();
}

void SqliteQuery::Reset() noexcept {
    // The result is that of the last step, which the caller has already seen.
    if (m_stmt) sqlite3_reset(m_stmt);
}

// SQLite rejects a bind while the statement is in the middle of a run, so call Reset before
// binding new values.
int SqliteQuery::BindInt(int index, int value) noexcept {
    return m_stmt && sqlite3_bind_int(m_stmt, index, value) == SQLITE_OK ? 0 : 1;
}

int SqliteQuery::BindInt64(int index, long long value) noexcept {
    return m_stmt && sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK ? 0 : 1;
}

int SqliteQuery::BindText(int index, const std::string& utf8) noexcept {
    // An empty value stays an empty text, never NULL.
    return m_stmt && sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK
               ? 0
               : 1;
}

int SqliteQuery::BindValue(int index, const sqlite3_value* value) noexcept {
    return m_stmt && value && sqlite3_bind_value(m_stmt, index, value) == SQLITE_OK ? 0 : 1;
}

bool SqliteQuery::HasColumn(int column) const noexcept {
    return m_stmt && m_columnCount != 0 && column >= 0 && static_cast<unsigned>(column) < m_columnCount;
}

int SqliteQuery::GetInt(int column) const noexcept {
    if (!HasColumn(column)) return 0;
    // 4294967301 (2^32 + 5) gives 5, and 4294967295 gives -1.
    return static_cast<int>(static_cast<unsigned long long>(sqlite3_column_int64(m_stmt, column)) & 0xFFFFFFFFu);
}

long long SqliteQuery::GetInt64(int column) const noexcept {
    if (!HasColumn(column)) return 0;
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteQuery::GetText(int column) const noexcept {
    if (!HasColumn(column)) return std::string();
    // Fetch the text before its length: this call may convert the value to UTF-8, and the byte
    // count must be that of the converted text.
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text) return std::string();
    try {
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
    } catch (...) {
        return std::string();
    }
}

int SqliteQuery::GetType(int column) const noexcept {
    // Ask for the type before GetText, which may convert the value in place.
    return HasColumn(column) ? sqlite3_column_type(m_stmt, column) : SQLITE_NULL;
}

sqlite3_value* SqliteQuery::GetValue(int column) const noexcept {
    return HasColumn(column) ? sqlite3_column_value(m_stmt, column) : nullptr;
}

int SqliteQuery::ColumnIndex(const char* name) const noexcept {
    if (!m_stmt || !name) return -1;
    for (unsigned i = 0; i < m_columnCount; ++i) {
        const char* column = sqlite3_column_name(m_stmt, static_cast<int>(i));
        // With duplicate column names the leftmost one wins.
        if (column && sqlite3_stricmp(column, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

SqliteValue::SqliteValue(const sqlite3_value* value) noexcept : m_value(value ? sqlite3_value_dup(value) : nullptr) {}

SqliteValue::~SqliteValue() noexcept { sqlite3_value_free(m_value); }

SqliteValue& SqliteValue::operator=(SqliteValue&& other) noexcept {
    // Without this test a self-move would free the value and then keep the dangling pointer.
    if (this != &other) {
        sqlite3_value_free(m_value);
        m_value = other.m_value;
        other.m_value = nullptr;
    }
    return *this;
}
