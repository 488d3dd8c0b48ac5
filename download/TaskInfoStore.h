#pragma once
// The manager's store of download tasks: the TaskInfo table of one SQLite file, one row per
// (channel, catalogue) pair. Answers are true/false, or -1 for "none" where an id is returned.
//
// Statements are prepared once and bound per call; rows are read by column name. The file
// runs with the write-ahead log and synchronous = NORMAL: a commit appends to the log without
// waiting for the disk, and a killed process loses nothing that was committed (the log is
// replayed at the next open); only a power loss can lose the last commits, never the file.
#include <string>
#include <vector>

#include "download/SqliteDb.h"
#include "download/TaskInfoColumns.h"
#include "download/TaskInfoRecord.h"
#include "download/TaskInfoStatements.h"

class SqliteQuery;

class TaskInfoStore {
public:
    // Kinds of Load.
    static constexpr int kDownloading = 0;
    static constexpr int kFinished = 1;
    // How long a write waits for a peer connection (another instance of the host) to finish
    // its transaction. Every write runs on the user-interface thread, so the wait is kept to
    // what a person does not notice as a stall, yet long enough for a peer's single-row write
    // or a log checkpoint to commit.
    static constexpr int kBusyWaitMs = 100;

    TaskInfoStore() noexcept : m_statements(m_db) {}
    ~TaskInfoStore() noexcept;
    TaskInfoStore(const TaskInfoStore&) = delete;
    TaskInfoStore& operator=(const TaskInfoStore&) = delete;

    // Opens (creating the file, its missing folders and the table as needed) the database at path.
    // A file that is no usable database is left as it is, and the reason is logged.
    bool Open(const std::wstring& path) noexcept;
    bool IsOpen() const noexcept { return m_open; }
    bool Insert(const TaskInfoRecord& record) noexcept;
    // Rewrites the row of record.TaskId; true also when no row has that id.
    bool Update(const TaskInfoRecord& record) noexcept;
    bool Delete(int taskId) noexcept;
    // Deletes the row of oldTaskId and inserts record in one transaction: either both happen
    // or the table is left as it was.
    bool ReplaceRow(int oldTaskId, const TaskInfoRecord& record) noexcept;
    // Appends the rows of kind (kDownloading, kFinished, any other value for all) in task-id
    // order; false when the store is closed or the rows could not be read. A row whose TaskId
    // is not a 32-bit number is left out (and logged): it could not be saved by its id.
    bool Load(int kind, std::vector<TaskInfoRecord>& records) noexcept;
    // One more than the largest task id (1 for an empty table); -1 when closed or on error.
    // Kept in memory after the first read while no other connection writes the file.
    int NextTaskId() noexcept;
    // IsCompleted of the first row of the channel (in any catalogue when catalogId is 0); 0 for none.
    int IsCompleted(int channelId, int catalogId) noexcept;
    // TaskId of the channel's downloading row, -1 for none.
    int GetDownloadingTaskId(int channelId, int catalogId) noexcept;
    // Fills record from the channel's finished row and returns its TaskId; -1 (record unchanged) for none.
    int GetFinishedRecord(int channelId, int catalogId, TaskInfoRecord& record) noexcept;

    // Makes the writes until CommitWrites one transaction, so rows written together cost one
    // commit and reach the file together or not at all. False when none could begin (a peer
    // holds the file past kBusyWaitMs, the store is closed, one already runs): the writes then
    // commit one by one as ever.
    bool BeginWrites() noexcept;
    // Commits the writes since BeginWrites; when that fails they are rolled back, and false.
    bool CommitWrites() noexcept;
    // Transactions committed or tried so far, reads aside.
    unsigned long Commits() const noexcept { return m_db.Commits(); }

    // What the last write that failed ran into: HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION) while
    // a peer held the file past kBusyWaitMs, ERROR_WRITE_FAULT for any other cause, and
    // E_UNEXPECTED when the store is closed.
    HRESULT LastWriteFailure() const noexcept;

    // What the connection really runs with, as SQLite answers: "wal", "delete", ...; and
    // 0 (off), 1 (normal), 2 (full), 3 (extra). Empty / -1 when closed.
    std::string JournalMode() noexcept;
    int SynchronousLevel() noexcept;

private:
    bool CreateTable(bool ifNotExists) noexcept;
    void UseWriteAheadLog() noexcept;
    void Close() noexcept;
    // Steps a bound write statement to its end; false (reported) on failure.
    bool StepWrite(TaskInfoStatements::Id id, SqliteQuery& query) noexcept;
    // First column of the first row of a bound single-value query; fallback for no row or a failure.
    long long QueryNumber(TaskInfoStatements::Id id, SqliteQuery& query, long long fallback) noexcept;
    bool ReadRows(TaskInfoStatements::Id id, SqliteQuery& query, std::vector<TaskInfoRecord>& records);
    long long DataVersion() noexcept;

    SqliteDb m_db;                      // the connection
    TaskInfoStatements m_statements;    // its kept statements; finalised before it closes
    TaskInfoKeptValues m_kept;          // stored values of read rows a record cannot reproduce
    bool m_open = false;                // true once Open succeeded
    bool m_inWrites = false;            // between a BeginWrites that succeeded and CommitWrites
    long long m_nextTaskId = 0;         // one more than the largest TaskId; 0 not known
    long long m_nextTaskIdVersion = -1; // data_version when m_nextTaskId was read
    int m_lastWriteError = 0;           // SQLite's extended code that failed the last write; read only after a failure
};
