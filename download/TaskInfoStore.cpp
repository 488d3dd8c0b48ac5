/*
 * Keeps download tasks as rows of one SQLite table. Open prepares the folder, the connection, the
 * table, the write-ahead log and the index in that order, and the other calls give a failure or
 * "none" answer until it has succeeded. Writes bind a record to a kept statement, step it, and
 * then bring two caches in step: the stored values a record cannot reproduce, and the next free
 * task id. Reads refill the first cache, so that a later save of the same task can write those
 * values back. Failed steps are reported through the statements object, and failed writes also
 * leave their SQLite code for LastWriteFailure.
 */
#include "download/TaskInfoStore.h"

#include <climits>

#include <sqlite3.h>

#include "download/PathUtil.h"
#include "download/SqliteQuery.h"
#include "module/HostLog.h"

namespace {

// The text closes the parenthesis and the statement itself, so whatever stands before it must end
// with an open parenthesis. The primary key allows one row per channel and catalogue, and a second
// insert for the same pair fails. TaskId has no uniqueness rule in the table; distinct ids depend
// on callers taking them from NextTaskId.
#define TASKINFO_COLUMNS                                                                         \
    "ChannelId INT,Name Text,Size INT,CompSize INT,Format INT,DownState INT,UsedTime INT,"      \
    "DownDir TEXT,CatalogId INT,CompTime TEXT,CreateTime TEXT,TaskId INT,IsCompleted INT,"     \
    "TextField0 TEXT,TextField1 TEXT,TextField2 TEXT,TextField3 TEXT,TextField4 TEXT,"         \
    "TextField5 TEXT,TextField6 TEXT,TextField7 TEXT,TextField8 TEXT,TextField9 TEXT,"         \
    "IntField0 INT,IntField1 INT,IntField2 INT,IntField3 INT,IntField4 INT,IntField5 INT,"     \
    "IntField6 INT,IntField7 INT,IntField8 INT,IntField9 INT,"                                 \
    "PRIMARY KEY(ChannelId,CatalogId));"

const char kCreateTable[] = "CREATE TABLE TaskInfo(" TASKINFO_COLUMNS;
const char kCreateTableIfNotExists[] = "CREATE TABLE if not exists TaskInfo(" TASKINFO_COLUMNS;
// Saves and deletes find their row by TaskId; without an index each one scans the table.
const char kCreateTaskIdIndex[] = "CREATE INDEX IF NOT EXISTS TaskInfoTaskId ON TaskInfo(TaskId)";

// A folder of that name counts as existing too, and a path whose attributes cannot be read counts
// as missing.
bool FileExists(const std::wstring& path) noexcept {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using Id = TaskInfoStatements::Id;

}  // namespace

TaskInfoStore::~TaskInfoStore() noexcept { Close(); }

// Statements go first, because they belong to the connection closed next. Open also calls this
// after failing half way, so the steps must work when little or nothing was opened. The kept
// values and the next id describe the file being closed and must not carry over to another one.
void TaskInfoStore::Close() noexcept {
    m_statements.FinalizeAll();
    m_db.Close();
    m_open = false;
    m_kept.Clear();
    m_nextTaskId = 0;
}

bool TaskInfoStore::Open(const std::wstring& path) noexcept {
    // An open store ignores path: a second call with a different file returns true and stays on
    // the first file.
    if (m_open) return true;
    try {
        // On a clean machine neither the data folder nor "Favorites" exists yet.
        std::wstring folder = PathParentFolder(path);
        if (!folder.empty() && !PathCreateFolders(folder)) {
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: cannot create folder %s", folder.c_str());
            VYRO_LOG(2, L"[DownloadMgr]TaskInfo store: cannot create the folder %ls; downloads are not kept",
                     folder.c_str());
            return false;
        }
        // Has to be asked before the connection opens, since opening may itself create the file.
        // The answer decides which CREATE TABLE text is used.
        const bool existed = FileExists(path);
        if (!m_db.Open(Utf8FromWide(path.c_str(), path.size()).c_str())) {
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: cannot open %s", path.c_str());
            VYRO_LOG(2, L"[DownloadMgr]TaskInfo store: cannot open %ls; downloads are not kept", path.c_str());
            return false;
        }
        // Set before the first table statement, so that creating the table already waits for a
        // peer instead of failing at once.
        m_db.SetBusyTimeout(kBusyWaitMs);
        if (!CreateTable(existed)) {
            // Damaged or not a database at all: the file stays as it is, for the person who
            // wants to recover it, and this run keeps no downloads.
            const std::string reason = m_db.ErrorMessage();
            DebugTrace(L"[DownloadMgr]TaskInfoStore::Open: %s cannot be used: %hs", path.c_str(), reason.c_str());
            VYRO_LOG(2, L"[DownloadMgr]TaskInfo store: %ls cannot be used (%hs); the file is left as it is and "
                        L"downloads are not kept", path.c_str(), reason.c_str());
            Close();
            return false;
        }
        UseWriteAheadLog();
        // A failure here is reported but does not fail Open: the statements give the same results
        // without the index, only more slowly.
        if (!m_db.Exec(nullptr, kCreateTaskIdIndex)) {
            m_statements.ReportOnce(L"adding the task id index", m_db.ErrorCode(), m_db.ErrorMessage());
        }
        m_open = true;
        return true;
    } catch (...) {
        // Running out of memory can strike after the connection was opened, so it is closed here
        // as well.
        Close();
        return false;
    }
}

// For a file that was there before, a table named TaskInfo is accepted whatever columns it has.
// This is why rows are read by column name and not by position.
bool TaskInfoStore::CreateTable(bool ifNotExists) noexcept {
    return m_db.Exec(nullptr, ifNotExists ? kCreateTableIfNotExists : kCreateTable);
}

void TaskInfoStore::UseWriteAheadLog() noexcept {
    // Set only once the file has shown it is a database: switching writes its header.
    std::string mode;
    {
        SqliteQuery query;
        if (m_db.Query(query, "PRAGMA journal_mode=WAL") == 0 && query.Rewind() == 0) mode = query.GetText(0);
    }
    // An in-memory database answers "memory" and cannot use the log, so that answer is passed over
    // without a report.
    if (mode == "wal") {
        // With the log, NORMAL cannot corrupt the file; it only leaves the sync to checkpoints.
        m_db.Exec(nullptr, "PRAGMA synchronous = NORMAL");
    } else if (mode != "memory") {
        // The rollback journal stays, with synchronous = FULL as the connection opened.
        m_statements.ReportOnce(L"switching to the write-ahead log", m_db.ErrorCode(), m_db.ErrorMessage());
    }
}

bool TaskInfoStore::StepWrite(Id id, SqliteQuery& query) noexcept {
    // Step gives -1 at the end of the statement, 0 for a row and 1 for a failure. A write should
    // produce no row, so anything but -1 counts as failed. The code is saved before the report, so
    // nothing done while reporting can replace it.
    if (query.Step() == -1) return true;
    m_lastWriteError = m_db.ErrorCode();
    m_statements.ReportFailure(id);
    return false;
}

// Having no row (-1) is an ordinary answer and gives fallback quietly; a failure (1) gives the
// same fallback but is reported. The value is read before reset runs at the end of the scope,
// which matters because a reset statement has no current row.
long long TaskInfoStore::QueryNumber(Id id, SqliteQuery& query, long long fallback) noexcept {
    SqliteQueryReset reset(&query);
    const int rc = query.Rewind();
    if (rc == 1) m_statements.ReportFailure(id);
    return rc == 0 ? query.GetInt64(0) : fallback;
}

bool TaskInfoStore::Insert(const TaskInfoRecord& r) noexcept {
    if (!m_open) return false;
    m_lastWriteError = SQLITE_ERROR;  // until a step tells the real cause
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kInsert);
    if (!query) return false;
    SqliteQueryReset reset(query);
    try {
        // A new row has no stored values to carry over, so null is passed where Update and
        // ReplaceRow pass the kept ones.
        if (TaskInfoBindRow(*query, r, nullptr, false) != 0) return false;
    } catch (...) {
        return false;
    }
    if (!StepWrite(TaskInfoStatements::kInsert, *query)) return false;
    // Keeps the cached id ahead without another query. With 8 cached, inserting task 8 makes it 9,
    // while inserting task 5 leaves it at 8. A cache of 0 means unknown and stays so.
    if (m_nextTaskId > 0 && r.TaskId >= m_nextTaskId) m_nextTaskId = static_cast<long long>(r.TaskId) + 1;
    return true;
}

bool TaskInfoStore::ReplaceRow(int oldTaskId, const TaskInfoRecord& record) noexcept {
    if (!m_open) return false;
    m_lastWriteError = SQLITE_ERROR;  // until a step tells the real cause
    // IMMEDIATE takes the write lock now, so waiting for a peer happens before a row is touched.
    // SQLite does not nest transactions: between BeginWrites and CommitWrites this BEGIN fails and
    // the call returns false.
    if (!m_db.Exec(nullptr, "BEGIN IMMEDIATE")) {
        m_lastWriteError = m_db.ErrorCode();
        m_statements.ReportOnce(L"replacing a task row", m_db.ErrorCode(), m_db.ErrorMessage());
        return false;
    }
    bool done = false;
    try {
        // The finished row keeps what the downloading row held in the columns nobody changed.
        SqliteQuery* remove = m_statements.Get(TaskInfoStatements::kDelete);
        SqliteQuery* insert = m_statements.Get(TaskInfoStatements::kInsert);
        // Both statements must be at hand before the delete runs. They are reset at the end of
        // this block, so neither is still active when COMMIT or ROLLBACK is executed.
        if (remove && insert) {
            SqliteQueryReset resetRemove(remove), resetInsert(insert);
            // The delete has to come first. If task 7 holds channel 10 in catalogue 3 and the new
            // record is for the same pair, inserting first would break the primary key. The chain
            // stops at the first failure, leaving done false.
            done = remove->BindInt(1, oldTaskId) == 0 && StepWrite(TaskInfoStatements::kDelete, *remove) &&
                   TaskInfoBindRow(*insert, record, m_kept.Find(oldTaskId), false) == 0 &&
                   StepWrite(TaskInfoStatements::kInsert, *insert);
        }
    } catch (...) {
        done = false;
    }
    // COMMIT is skipped when a step failed, and m_lastWriteError then keeps the code of that step.
    const bool committed = done && m_db.Exec(nullptr, "COMMIT");
    if (done && !committed) m_lastWriteError = m_db.ErrorCode();
    if (committed) {
        // The deleted row may have held the largest id, so the next id must be read again.
        m_nextTaskId = 0;
        try {
            m_kept.AfterSave(oldTaskId, record);
        } catch (...) {
            m_kept.Forget(oldTaskId);
        }
        return true;
    }
    // Reached after a failed step and also after a failed COMMIT, which can leave the transaction
    // open. Without this, the next BEGIN on the connection would fail.
    m_db.Exec(nullptr, "ROLLBACK");
    return false;
}

bool TaskInfoStore::BeginWrites() noexcept {
    // A second call is refused while a group is running, so the caller that got true remains the
    // one that must call CommitWrites.
    if (!m_open || m_inWrites) return false;
    if (!m_db.Exec(nullptr, "BEGIN IMMEDIATE")) {
        m_statements.ReportOnce(L"writing task rows together", m_db.ErrorCode(), m_db.ErrorMessage());
        return false;
    }
    m_inWrites = true;
    return true;
}

bool TaskInfoStore::CommitWrites() noexcept {
    if (!m_inWrites) return false;
    // Cleared before COMMIT because the group is over either way, by commit or by the rollback
    // below, and a new one may then begin.
    m_inWrites = false;
    if (m_db.Exec(nullptr, "COMMIT")) return true;
    m_lastWriteError = m_db.ErrorCode();
    m_statements.ReportOnce(L"committing task rows written together", m_db.ErrorCode(), m_db.ErrorMessage());
    // The kept values already follow the rows as written; the rows' next writes bring them
    // back in step, since a task writes its whole row each time.
    m_db.Exec(nullptr, "ROLLBACK");
    return false;
}

HRESULT TaskInfoStore::LastWriteFailure() const noexcept {
    if (!m_open) return E_UNEXPECTED;
    // SQLite's extended codes carry the primary code in the low byte. SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY, so it counts as a lock. SQLITE_IOERR_WRITE is 778, which
    // gives 10 and so a write fault.
    const int primary = m_lastWriteError & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION)
                                                              : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

bool TaskInfoStore::Update(const TaskInfoRecord& r) noexcept {
    if (!m_open) return false;
    m_lastWriteError = SQLITE_ERROR;  // until a step tells the real cause
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kUpdate);
    if (!query) return false;
    SqliteQueryReset reset(query);
    try {
        // The kept values are looked up by task id and bound along with the record, so stored
        // values that the record cannot express are not lost by rewriting the whole row.
        if (TaskInfoBindRow(*query, r, m_kept.Find(r.TaskId), true) != 0) return false;
    } catch (...) {
        return false;
    }
    if (!StepWrite(TaskInfoStatements::kUpdate, *query)) return false;
    try {
        m_kept.AfterSave(r.TaskId, r);
    } catch (...) {
        m_kept.Forget(r.TaskId);  // the row is written; only its kept values are lost
    }
    return true;
}

bool TaskInfoStore::Delete(int taskId) noexcept {
    if (!m_open) return false;
    m_lastWriteError = SQLITE_ERROR;  // until a step tells the real cause
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kDelete);
    if (!query) return false;
    SqliteQueryReset reset(query);
    // Deleting an id that no row has still steps to the end, so it returns true. The caches below
    // are touched only once the delete has succeeded.
    if (query->BindInt(1, taskId) != 0 || !StepWrite(TaskInfoStatements::kDelete, *query)) return false;
    m_kept.Forget(taskId);
    m_nextTaskId = 0;  // the largest id may be gone: read it again
    return true;
}

// The rows go into records as they are read, so on a failure it may hold some of them; Load passes
// a local vector for that reason. A row that cannot be used is skipped and does not make the read
// fail.
bool TaskInfoStore::ReadRows(Id id, SqliteQuery& query, std::vector<TaskInfoRecord>& records) {
    int rc = query.Rewind();
    const TaskInfoColumnMap map(query);
    while (rc == 0) {
        TaskInfoRecord record;
        TaskInfoKeptRow kept;
        if (TaskInfoReadRow(query, map, record, &kept)) {
            // Stored while reading, so these values stay even if a later row fails and Load hands
            // nothing to its caller.
            m_kept.Keep(record.TaskId, std::move(kept));
            records.push_back(std::move(record));
        } else {
            m_statements.ReportOnce(L"reading a task row", SQLITE_MISMATCH,
                                    "its TaskId is not a 32-bit number; the row is left out");
        }
        rc = query.Step();
    }
    if (rc != -1) m_statements.ReportFailure(id);
    return rc == -1;
}

bool TaskInfoStore::Load(int kind, std::vector<TaskInfoRecord>& records) noexcept {
    if (!m_open) return false;
    const Id id = kind == kDownloading ? TaskInfoStatements::kLoadDownloading
                : kind == kFinished    ? TaskInfoStatements::kLoadFinished
                                       : TaskInfoStatements::kLoadAll;
    SqliteQuery* query = m_statements.Get(id);
    if (!query) return false;
    SqliteQueryReset reset(query);
    try {
        // Rows reach the caller only when every one was read, so a failed read adds nothing.
        std::vector<TaskInfoRecord> rows;
        if (!ReadRows(id, *query, rows)) return false;
        // The vector grows here, before the first row is moved, so running out of memory leaves
        // the caller's records as they were and the loop below needs no reallocation.
        records.reserve(records.size() + rows.size());
        for (TaskInfoRecord& row : rows) records.push_back(std::move(row));
        return true;
    } catch (...) {
        return false;
    }
}

// Gives -1 when the version cannot be read, which NextTaskId takes as a reason not to trust its
// cached id.
long long TaskInfoStore::DataVersion() noexcept {
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kDataVersion);
    return query ? QueryNumber(TaskInfoStatements::kDataVersion, *query, -1) : -1;
}

int TaskInfoStore::NextTaskId() noexcept {
    if (!m_open) return -1;
    // data_version moves only when another connection commits: until then the table's
    // largest id is the one this connection knows.
    const long long version = DataVersion();
    // Say the largest id is 41: 42 is cached along with the current version and returned until a
    // peer's commit changes that version. The version is read before the largest id, so a commit
    // falling between the two reads causes one needless query next time, not a stale id.
    if (m_nextTaskId > 0 && version >= 0 && version == m_nextTaskIdVersion) return static_cast<int>(m_nextTaskId);
    m_nextTaskId = 0;
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kMaxTaskId);
    if (!query) return -1;
    SqliteQueryReset reset(query);
    const int rc = query->Rewind();
    if (rc != 0) {
        if (rc == 1) m_statements.ReportFailure(TaskInfoStatements::kMaxTaskId);
        return -1;
    }
    // NULL for an empty table reads as 0, so the first id is 1.
    const long long next = query->GetInt64(0) + 1;
    // With a largest id of 2147483647, next is 2147483648, which does not fit an int, so the
    // caller gets -1.
    if (next > INT_MAX) {
        m_statements.ReportOnce(L"finding the next task id", SQLITE_FULL, "the task ids are used up");
        return -1;
    }
    // Zero means "not known" in the cache, so a result of zero or less is returned without being
    // kept. A table whose largest id is -5 gives -4 and is queried again next time.
    if (next > 0) {
        m_nextTaskId = next;
        m_nextTaskIdVersion = version;
    }
    return static_cast<int>(next);
}

int TaskInfoStore::IsCompleted(int channelId, int catalogId) noexcept {
    if (!m_open) return 0;
    // Catalogue 0 selects the statement with a single placeholder, so the second bind below must
    // be skipped for it. The answer 0 covers an unfinished row, no row, a failure and a closed
    // store alike.
    const Id id = catalogId == 0 ? TaskInfoStatements::kIsCompletedAny : TaskInfoStatements::kIsCompletedIn;
    SqliteQuery* query = m_statements.Get(id);
    if (!query || query->BindInt(1, channelId) != 0 || (catalogId != 0 && query->BindInt(2, catalogId) != 0)) return 0;
    return static_cast<int>(QueryNumber(id, *query, 0));
}

int TaskInfoStore::GetDownloadingTaskId(int channelId, int catalogId) noexcept {
    if (!m_open) return -1;
    // Follows the pattern of IsCompleted, with -1 as the answer when there is no row, a bind or
    // step fails, or the store is closed.
    const Id id = catalogId == 0 ? TaskInfoStatements::kDownloadingAny : TaskInfoStatements::kDownloadingIn;
    SqliteQuery* query = m_statements.Get(id);
    if (!query || query->BindInt(1, channelId) != 0 || (catalogId != 0 && query->BindInt(2, catalogId) != 0)) return -1;
    return static_cast<int>(QueryNumber(id, *query, -1));
}

int TaskInfoStore::GetFinishedRecord(int channelId, int catalogId, TaskInfoRecord& record) noexcept {
    if (!m_open) return -1;
    SqliteQuery* query = m_statements.Get(TaskInfoStatements::kFinishedRecord);
    // Unlike the two lookups above, catalogue 0 is no wildcard here: it is bound and compared like
    // another number.
    if (!query || query->BindInt(1, channelId) != 0 || query->BindInt(2, catalogId) != 0) return -1;
    SqliteQueryReset reset(query);
    try {
        const int rc = query->Rewind();
        if (rc != 0) {
            if (rc == 1) m_statements.ReportFailure(TaskInfoStatements::kFinishedRecord);
            return -1;
        }
        TaskInfoRecord row;
        TaskInfoKeptRow kept;
        if (!TaskInfoReadRow(*query, TaskInfoColumnMap(*query), row, &kept)) {
            m_statements.ReportOnce(L"reading a task row", SQLITE_MISMATCH,
                                    "its TaskId is not a 32-bit number; the row is left out");
            return -1;
        }
        m_kept.Keep(row.TaskId, std::move(kept));
        // The caller's record is replaced only after the row was read in full and its kept values
        // stored, so the failure returns above leave it unchanged. The id is then taken from
        // record, since row has been moved from.
        record = std::move(row);
        return record.TaskId;
    } catch (...) {
        return -1;
    }
}

std::string TaskInfoStore::JournalMode() noexcept {
    SqliteQuery query;
    if (m_db.Query(query, "PRAGMA journal_mode") != 0 || query.Rewind() != 0) return std::string();
    return query.GetText(0);
}

int TaskInfoStore::SynchronousLevel() noexcept {
    SqliteQuery query;
    if (m_db.Query(query, "PRAGMA synchronous") != 0 || query.Rewind() != 0) return -1;
    return query.GetInt(0);
}
