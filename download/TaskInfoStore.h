#pragma once
// The manager's store of download tasks: the TaskInfo table of one SQLite file, one row per
// (channel, catalogue) pair. Answers are true/false, or -1 for "none" where an id is returned.
#include <string>
#include <vector>

#include "download/SqliteDb.h"
#include "download/TaskInfoRecord.h"

class SqliteQuery;

class TaskInfoStore {
public:
    // Kinds of Load.
    static constexpr int kDownloading = 0;
    static constexpr int kFinished = 1;

    TaskInfoStore() noexcept = default;
    ~TaskInfoStore() noexcept;
    TaskInfoStore(const TaskInfoStore&) = delete;
    TaskInfoStore& operator=(const TaskInfoStore&) = delete;

    // Opens (creating the file, its missing folders and the table as needed) the database at path.
    bool Open(const std::wstring& path) noexcept;
    bool IsOpen() const noexcept { return m_open; }
    bool Insert(const TaskInfoRecord& record) noexcept;
    // Rewrites the row of record.TaskId; true also when no row has that id.
    bool Update(const TaskInfoRecord& record) noexcept;
    bool Delete(int taskId) noexcept;
    // Appends the rows of kind (kDownloading, kFinished, any other value for all) in task-id
    // order; false when the store is closed or the rows could not be read.
    bool Load(int kind, std::vector<TaskInfoRecord>& records) noexcept;
    // One more than the largest task id (1 for an empty table); -1 when closed or on error.
    int NextTaskId() noexcept;
    // IsCompleted of the first row of the channel (in any catalogue when catalogId is 0); 0 for none.
    int IsCompleted(int channelId, int catalogId) noexcept;
    // TaskId of the channel's downloading row, -1 for none.
    int GetDownloadingTaskId(int channelId, int catalogId) noexcept;
    // Fills record from the channel's finished row and returns its TaskId; -1 (record unchanged) for none.
    int GetFinishedRecord(int channelId, int catalogId, TaskInfoRecord& record) noexcept;

private:
    bool CreateTable(bool ifNotExists) noexcept;
    static void ReadRow(const SqliteQuery& query, TaskInfoRecord& record);
    static bool ReadRows(SqliteQuery& query, std::vector<TaskInfoRecord>& records);

    SqliteDb m_db;        // the connection
    bool m_open = false;  // true once Open succeeded
};
