/*
 * Owns one SQLite connection and turns printf-style text into statements on it. Exec runs its text
 * at once, while Query and Prepare compile a statement and hand it to a SqliteQuery, which then
 * owns it. When the log is on, failures are written to a file opened by the constructor,
 * independently of whether a database is open.
 */
#include "download/SqliteDb.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <sqlite3.h>

#include "download/PathUtil.h"
#include "download/SqliteQuery.h"

namespace {

// [Debug] SQLITE of DebugConfig.ini beside the host executable, read on the first construction.
bool ReadLogSwitch() noexcept {
    try {
        std::wstring ini = PathHostExeFolder() + L"\\DebugConfig.ini";
        return GetPrivateProfileIntW(L"Debug", L"SQLITE", 0, ini.c_str()) != 0;
    } catch (...) {
        return false;
    }
}

bool LogSwitch() noexcept {
    // Initialised once per process, so a later edit of the ini file takes effect only after a
    // restart.
    static const bool s_on = ReadLogSwitch();
    return s_on;
}

// Formats through SQLite's printf so %Q quotes strings; the result is freed with sqlite3_free.
struct SqliteText {
    char* text = nullptr;
    ~SqliteText() { sqlite3_free(text); }
};

void WriteAll(HANDLE file, const char* data, size_t size) noexcept {
    DWORD written = 0;
    WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
}

}  // namespace

SqliteDb::SqliteDb() noexcept {
    if (LogSwitch()) OpenLog();
}

SqliteDb::~SqliteDb() noexcept {
    m_log.reset();
    Close();
}

void SqliteDb::OpenLog() noexcept {
    try {
        std::wstring folder = PathHostExeFolder() + L"\\SQLiteErrorLog";
        if (!PathCreateFolders(folder)) return;
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t name[40];
        // The name is fixed here: a connection that lives past midnight goes on writing to the
        // file of the day it was constructed.
        swprintf(name, _countof(name), L"\\sqlite-%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
        // Append access makes every write land at the current end, so connections that share
        // the day's file never overwrite each other's lines.
        HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        m_log.reset(file);
        SetFilePointer(file, 0, nullptr, FILE_END);
        WriteAll(file, "\r\n", 2);
    } catch (...) {
        m_log.reset();
    }
}

bool SqliteDb::Open(const char* path) noexcept {
    Close();
    sqlite3* db = nullptr;
    // SQLite usually returns a handle even when opening fails. It carries the error message and
    // must still be closed.
    if (sqlite3_open(path ? path : ":memory:", &db) != SQLITE_OK) {
        if (db) {
            LogLine(sqlite3_errmsg(db));
            sqlite3_close(db);
        }
        return false;
    }
    m_db = db;
    sqlite3_commit_hook(m_db, &SqliteDb::OnCommit, this);
    // FULL syncs the journal and the database at each commit, so a power loss cannot leave a
    // half-written file behind; with 0 the disk may reorder writes under the journal.
    Exec(nullptr, "PRAGMA synchronous = FULL;");
    return true;
}

// SQLite calls this as a commit begins, and a nonzero result would turn the commit into a
// rollback. Ten separate INSERTs add 10, the same ten between BEGIN and COMMIT add 1.
int SqliteDb::OnCommit(void* self) {
    ++static_cast<SqliteDb*>(self)->m_commits;
    return 0;  // the commit goes ahead
}

// A literal percent sign in format must be doubled. %Q turns it's into 'it''s' and a null pointer
// into NULL. The text may hold several statements, and the first failure stops the rest. A
// callback that returns nonzero also makes the result false.
bool SqliteDb::Exec(SqliteExecCallback callback, const char* format, ...) noexcept {
    if (!m_db || !format) return false;
    SqliteText sql;
    va_list args;
    va_start(args, format);
    sql.text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (!sql.text) return false;
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql.text, callback, nullptr, &error);
    if (rc != SQLITE_OK) {
        if (error) LogLine(error);
        LogLine(sql.text);
    }
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

int SqliteDb::Query(SqliteQuery& query, const char* format, ...) noexcept {
    query.Finalize();
    if (!m_db || !format) return 1;
    SqliteText sql;
    va_list args;
    va_start(args, format);
    sql.text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (!sql.text) return 1;
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is compiled. Blank text or a lone comment yields
    // SQLITE_OK with a null statement, which counts as failure here.
    if (sqlite3_prepare_v2(m_db, sql.text, -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        LogLine(sql.text);
        return 1;
    }
    query.Adopt(stmt);
    return 0;
}

// No printf pass takes place, so percent signs stay single and values come in through ? parameters
// and the Bind methods.
int SqliteDb::Prepare(SqliteQuery& query, const char* sql) noexcept {
    query.Finalize();
    if (!m_db || !sql) return 1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        LogFailure(sql);
        return 1;
    }
    query.Adopt(stmt);
    return 0;
}

// The timeout belongs to the connection, so it has to be set again after each Open.
bool SqliteDb::SetBusyTimeout(int milliseconds) noexcept {
    return m_db && sqlite3_busy_timeout(m_db, milliseconds) == SQLITE_OK;
}

int SqliteDb::ErrorCode() const noexcept { return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE; }

// The text belongs to SQLite and may change with the next call on the connection, so copy it if it
// is needed later.
const char* SqliteDb::ErrorMessage() const noexcept { return m_db ? sqlite3_errmsg(m_db) : "no connection"; }

void SqliteDb::LogFailure(const char* sql) noexcept {
    if (!m_log) return;
    LogLine(ErrorMessage());
    LogLine(sql);
}

void SqliteDb::LogLine(const char* text) noexcept {
    if (!m_log || !text) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    // The stamp takes 21 characters and a terminator, which fits the buffer.
    int n = snprintf(stamp, sizeof(stamp), "[%04d-%02d-%02d %02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay,
                     now.wHour, now.wMinute, now.wSecond);
    try {
        std::string line(stamp, n > 0 ? static_cast<size_t>(n) : 0);
        line += text;
        line += "\r\n";
        // Stamp, text and line end go out in a single write, so that entries of connections
        // sharing the file are not mixed within a line.
        WriteAll(m_log.get(), line.data(), line.size());
    } catch (...) {
        // Out of memory: the line is dropped, the statement's result is unaffected.
    }
}

// sqlite3_close refuses a connection that still has statements, hence the loop before it. Calling
// this on a closed connection does nothing.
void SqliteDb::Close() noexcept {
    if (!m_db) return;
    while (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr)) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
    m_db = nullptr;
}
