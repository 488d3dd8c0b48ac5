#pragma once
// The TaskInfo columns a task row is read from and written to, and how each maps to a
// TaskInfoRecord field. Rows are read by column name, so a table with its columns in
// another order, or with columns of its own, reads the same.
//
// A stored value that the record cannot hold exactly (text that is not valid UTF-8, a number
// outside 32 bits, a NULL read as 0) is kept as it was read: a save binds the kept value
// again for every column whose field the caller left as it was read, so saving a row never
// rewrites a column nobody changed.
#include <map>
#include <string>
#include <vector>

#include "download/SqliteQuery.h"
#include "download/TaskInfoRecord.h"

// The written columns, in the order of the insert statement.
constexpr int kTaskInfoColumnCount = 24;

// The insert and update statements over those columns, with one parameter per value; the
// update's last parameter is the TaskId of the row.
const char* TaskInfoInsertSql();
const char* TaskInfoUpdateSql();

// Positions of the columns in one statement's result; -1 for a column the table lacks
// (read as NULL).
class TaskInfoColumnMap {
public:
    explicit TaskInfoColumnMap(const SqliteQuery& query) noexcept;
    int Position(int column) const noexcept { return m_position[column]; }

private:
    int m_position[kTaskInfoColumnCount];  // result column of each written column, -1 none
};

// The stored values of one row that a record cannot reproduce, with the row as it was read.
struct TaskInfoKeptRow {
    TaskInfoRecord asRead;                            // the record made from the row
    std::vector<std::pair<int, SqliteValue>> values;  // (column, stored value), by column
};

// Kept rows by TaskId; only rows with at least one such value are here.
class TaskInfoKeptValues {
public:
    const TaskInfoKeptRow* Find(int taskId) const noexcept;
    void Keep(int taskId, TaskInfoKeptRow row);
    // After saved was written over the row of fromTaskId (an update), or as a new row in its
    // place (a replacement): the kept values the save bound again move to saved's TaskId,
    // those of columns it wrote anew are dropped.
    void AfterSave(int fromTaskId, const TaskInfoRecord& saved);
    void Forget(int taskId) noexcept;
    void Clear() noexcept { m_rows.clear(); }

private:
    std::map<int, TaskInfoKeptRow> m_rows;
};

// Reads the current row into record. False when its TaskId is not exactly a 32-bit number:
// such a row cannot be written back by its id, so it is not read at all. kept, when given,
// receives the values the record cannot reproduce.
bool TaskInfoReadRow(const SqliteQuery& query, const TaskInfoColumnMap& map, TaskInfoRecord& record,
                     TaskInfoKeptRow* kept);

// Binds the record's values to parameters 1.. in insert order, or in update order (TaskId
// last) when forUpdate. Values kept from the row read earlier are bound where the record
// still holds what was read. 0 on success, 1 on failure.
int TaskInfoBindRow(SqliteQuery& query, const TaskInfoRecord& record, const TaskInfoKeptRow* kept, bool forUpdate);
