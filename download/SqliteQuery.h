#pragma once
// One prepared statement and its result rows. Readers reach the first row with Rewind and
// the next ones with Step.
#include <windows.h>
#include <string>

struct sqlite3_stmt;

class SqliteQuery {
public:
    SqliteQuery() noexcept = default;
    ~SqliteQuery() noexcept { Finalize(); }
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    void Finalize() noexcept;
    // Takes the statement of other, which is left without one.
    void Attach(SqliteQuery& other) noexcept;
    // 0 a row is ready, -1 no more rows, 1 error or no statement.
    int Step() noexcept;
    // Resets the statement and steps once; the results are those of Step.
    int Rewind() noexcept;
    // Low 32 bits of the column's number; 0 without a statement or for a column out of range.
    int GetInt(int column) const noexcept;
    // The column's full 64-bit number, with the same rules as GetInt.
    long long GetInt64(int column) const noexcept;
    // The column's UTF-8 text; empty for NULL, without a statement, out of range or out of memory.
    std::string GetText(int column) const noexcept;

private:
    friend class SqliteDb;
    void Adopt(sqlite3_stmt* stmt) noexcept;
    bool HasColumn(int column) const noexcept;

    unsigned m_columnCount = 0;     // columns of the result, 0 when no statement is held
    sqlite3_stmt* m_stmt = nullptr; // owned prepared statement, null when none
};
