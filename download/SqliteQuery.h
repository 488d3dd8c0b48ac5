#pragma once
// One prepared statement and its result rows. Readers reach the first row with Rewind and
// the next ones with Step. A statement kept for reuse is bound, stepped and Reset again.
#include <windows.h>
#include <string>

struct sqlite3_stmt;
struct sqlite3_value;

class SqliteQuery {
public:
    SqliteQuery() noexcept = default;
    ~SqliteQuery() noexcept { Finalize(); }
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    void Finalize() noexcept;
    // Takes the statement of other, which is left without one.
    void Attach(SqliteQuery& other) noexcept;
    bool IsPrepared() const noexcept { return m_stmt != nullptr; }
    // 0 a row is ready, -1 no more rows, 1 error or no statement.
    int Step() noexcept;
    // Resets the statement and steps once; the results are those of Step.
    int Rewind() noexcept;
    // Ends the current run so the statement holds no lock and can run again; bindings stay.
    void Reset() noexcept;

    // Parameters are numbered from 1. 0 on success, 1 on failure or without a statement.
    int BindInt(int index, int value) noexcept;
    int BindInt64(int index, long long value) noexcept;
    // The bytes are copied as they are: valid UTF-8 or not, SQLite stores them unchanged.
    int BindText(int index, const std::string& utf8) noexcept;
    // A value taken from an earlier row (see SqliteValue), bound with its type and bytes.
    int BindValue(int index, const sqlite3_value* value) noexcept;

    // Low 32 bits of the column's number; 0 without a statement or for a column out of range.
    int GetInt(int column) const noexcept;
    // The column's full 64-bit number, with the same rules as GetInt.
    long long GetInt64(int column) const noexcept;
    // The column's UTF-8 text; empty for NULL, without a statement, out of range or out of memory.
    std::string GetText(int column) const noexcept;
    // SQLITE_INTEGER, SQLITE_TEXT, ... of the column in the current row; SQLITE_NULL when out of range.
    int GetType(int column) const noexcept;
    // The column's value in the current row, valid until the next Step or Reset; null out of range.
    sqlite3_value* GetValue(int column) const noexcept;
    // Position of the result column of that name (ASCII letter case ignored, as SQLite does); -1 none.
    int ColumnIndex(const char* name) const noexcept;

private:
    friend class SqliteDb;
    void Adopt(sqlite3_stmt* stmt) noexcept;
    bool HasColumn(int column) const noexcept;

    unsigned m_columnCount = 0;     // columns of the result, 0 when no statement is held
    sqlite3_stmt* m_stmt = nullptr; // owned prepared statement, null when none
};

// A copy of one column value that outlives its statement (sqlite3_value_dup); movable.
class SqliteValue {
public:
    SqliteValue() noexcept = default;
    explicit SqliteValue(const sqlite3_value* value) noexcept;
    ~SqliteValue() noexcept;
    SqliteValue(SqliteValue&& other) noexcept : m_value(other.m_value) { other.m_value = nullptr; }
    SqliteValue& operator=(SqliteValue&& other) noexcept;
    SqliteValue(const SqliteValue&) = delete;
    SqliteValue& operator=(const SqliteValue&) = delete;
    const sqlite3_value* get() const noexcept { return m_value; }
    explicit operator bool() const noexcept { return m_value != nullptr; }

private:
    sqlite3_value* m_value = nullptr;  // owned copy, null when empty or out of memory
};
