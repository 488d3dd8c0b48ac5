#pragma once
// A SQLite connection with printf-style statements (string values quoted through %Q) and
// an optional daily error log, switched on by [Debug] SQLITE in "DebugConfig.ini" beside
// the host executable.
#include <windows.h>

#include "platform/UniqueHandle.h"

struct sqlite3;
struct sqlite3_stmt;
class SqliteQuery;

// Same shape as sqlite3_callback, so callers need not include sqlite3.h.
using SqliteExecCallback = int (*)(void*, int, char**, char**);

class SqliteDb {
public:
    SqliteDb() noexcept;
    ~SqliteDb() noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // path: UTF-8 file path, or null for an in-memory database. Closes any open connection first.
    bool Open(const char* path) noexcept;
    // True exactly when the formatted statement ran to SQLITE_OK; failures go to the log.
    bool Exec(SqliteExecCallback callback, const char* format, ...) noexcept;
    // Prepares the formatted statement into query: 0 on success, 1 on failure (query is then empty).
    int Query(SqliteQuery& query, const char* format, ...) noexcept;
    // Prepares sql as it stands, for statements kept and bound again; results as Query.
    int Prepare(SqliteQuery& query, const char* sql) noexcept;
    // SQLite's extended result code and message of the connection's last failure.
    int ErrorCode() const noexcept;
    const char* ErrorMessage() const noexcept;
    // How long a statement waits for a lock another connection holds before it fails busy.
    bool SetBusyTimeout(int milliseconds) noexcept;
    // Logs the connection's last error message, then sql.
    void LogFailure(const char* sql) noexcept;
    void LogLine(const char* text) noexcept;
    // Finalises every statement still prepared on the connection, then closes it. A query
    // object must therefore not outlive the Close of its connection.
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_db != nullptr; }
    // Transactions this object's connections have begun to commit, whatever became of them;
    // what a write costs is mostly its commit.
    unsigned long Commits() const noexcept { return m_commits; }

private:
    void OpenLog() noexcept;
    static int OnCommit(void* self);

    platform::UniqueFile m_log;  // the day's error log, opened for appending; empty when off
    sqlite3* m_db = nullptr;     // owned connection, null when closed
    unsigned long m_commits = 0; // commits begun, counted by SQLite's commit hook
};
