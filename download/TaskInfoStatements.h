#pragma once
// The task store's statements, each prepared once on first use and bound again for every
// call, and the report of their failures: every failure goes to the SQLite error log (when
// that is on); the first of each cause (statement and SQLite result code) also goes to the
// library's log and the host's, which are always on, so a store that cannot be written is
// seen without the SQLite switch.
#include <set>
#include <utility>

#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"

class TaskInfoStatements {
public:
    enum Id {
        kInsert, kUpdate, kDelete, kMaxTaskId, kDataVersion, kIsCompletedAny, kIsCompletedIn,
        kDownloadingAny, kDownloadingIn, kFinishedRecord, kLoadDownloading, kLoadFinished, kLoadAll,
        kCount
    };

    explicit TaskInfoStatements(SqliteDb& db) noexcept : m_db(db) {}
    TaskInfoStatements(const TaskInfoStatements&) = delete;
    TaskInfoStatements& operator=(const TaskInfoStatements&) = delete;

    // The statement, reset and ready to bind; null (reported) when it cannot be prepared.
    SqliteQuery* Get(Id id) noexcept;
    // The statement's last step failed: log SQLite's reason.
    void ReportFailure(Id id) noexcept;
    // A failure outside the kept statements (opening, a transaction): log what and why once.
    void ReportOnce(const wchar_t* what, int cause, const char* reason) noexcept;
    // Before the connection closes: SqliteDb::Close would finalise them under our feet.
    void FinalizeAll() noexcept;

private:
    SqliteDb& m_db;                              // the store's connection (borrowed, outlives this)
    SqliteQuery m_queries[kCount];               // prepared on first use, empty until then
    std::set<std::pair<const void*, int>> m_reported;  // (what, SQLite result code) already logged
};

// Resets a kept statement when the call that stepped it ends, so it holds no read snapshot
// or lock between calls.
class SqliteQueryReset {
public:
    explicit SqliteQueryReset(SqliteQuery* query) noexcept : m_query(query) {}
    ~SqliteQueryReset() noexcept { if (m_query) m_query->Reset(); }
    SqliteQueryReset(const SqliteQueryReset&) = delete;
    SqliteQueryReset& operator=(const SqliteQueryReset&) = delete;

private:
    SqliteQuery* m_query;  // borrowed, may be null
};
