/*
 * Hands out the task store's SQLite statements by Id, preparing each the first time it is asked
 * for and keeping it for later calls. The text comes from a table indexed by Id, apart from the
 * insert and update, whose text is built by the column code. A failed prepare or step ends in
 * ReportOnce, which logs a given description and result code a single time, so a call that keeps
 * failing does not flood the logs.
 */
#include "download/TaskInfoStatements.h"

#include "download/TaskInfoColumns.h"
#include "module/HostLog.h"

namespace {

struct Text {
    const char* sql;       // null: built by TaskInfoColumns
    const wchar_t* what;   // for the log: what failed
};

// The statements of the store, in the order of TaskInfoStatements::Id.
const Text kTexts[TaskInfoStatements::kCount] = {
    {nullptr, L"adding a task row"},
    {nullptr, L"saving a task row"},
    {"DELETE FROM TaskInfo Where TaskId=?", L"deleting a task row"},
    {"select max(TaskId) from TaskInfo", L"finding the next task id"},
    {"PRAGMA data_version", L"checking for changes by others"},
    {"select IsCompleted from TaskInfo where ChannelId=?", L"looking up a channel's state"},
    {"select IsCompleted from TaskInfo where ChannelId=? and CatalogId = ?", L"looking up a channel's state"},
    {"select TaskId from TaskInfo where ChannelId = ? and IsCompleted = 0", L"looking up a downloading task"},
    {"select TaskId from TaskInfo where ChannelId = ? and CatalogId = ? and IsCompleted = 0",
     L"looking up a downloading task"},
    {"select * from TaskInfo where ChannelId = ? and CatalogId = ? and IsCompleted = 1",
     L"reading a finished task"},
    {"select * from TaskInfo where IsCompleted = 0 order by TaskId asc", L"reading the downloading tasks"},
    {"select * from TaskInfo where IsCompleted <> 0 order by TaskId asc", L"reading the finished tasks"},
    {"select * from TaskInfo", L"reading the tasks"},
};

// kTexts holds null for the insert and the update, so these two must be caught before the table is
// indexed.
const char* SqlOf(TaskInfoStatements::Id id) {
    if (id == TaskInfoStatements::kInsert) return TaskInfoInsertSql();
    if (id == TaskInfoStatements::kUpdate) return TaskInfoUpdateSql();
    return kTexts[id].sql;
}

}  // namespace

SqliteQuery* TaskInfoStatements::Get(Id id) noexcept {
    SqliteQuery& query = m_queries[id];
    // A statement that is already prepared is returned as it stands, with no reset here. The
    // caller that stepped it must have reset it, which is what SqliteQueryReset is for.
    if (query.IsPrepared()) return &query;
    try {
        if (m_db.Prepare(query, SqlOf(id)) == 0) return &query;
    } catch (...) {
        // Building the statement text ran out of memory: reported below like any failure.
    }
    ReportFailure(id);
    return nullptr;
}

void TaskInfoStatements::ReportFailure(Id id) noexcept {
    try {
        // After a failed prepare there is no statement, so this line is skipped and the report
        // below does the work. SqlOf may build its text and throw, hence the try.
        if (m_queries[id].IsPrepared()) m_db.LogFailure(SqlOf(id));
    } catch (...) {
    }
    ReportOnce(kTexts[id].what, m_db.ErrorCode(), m_db.ErrorMessage());
}

void TaskInfoStatements::ReportOnce(const wchar_t* what, int cause, const char* reason) noexcept {
    try {
        // The set compares the address of the text, not its characters, so what must point to
        // storage that outlives this object, such as a literal.
        if (!m_reported.insert({what, cause}).second) return;
    } catch (...) {
        return;  // out of memory: this failure goes unlogged rather than logged without end
    }
    DebugTrace(L"[DownloadMgr]TaskInfo store: %ls failed: %hs", what, reason ? reason : "");
    VYRO_LOG(2, L"[DownloadMgr]TaskInfo store: %ls failed: %hs (further failures of this kind are not logged)",
             what, reason ? reason : "");
}

void TaskInfoStatements::FinalizeAll() noexcept {
    // Visits the slots that were never prepared too, so Finalize has to accept an empty query.
    for (SqliteQuery& query : m_queries) query.Finalize();
}
