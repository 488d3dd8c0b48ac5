/*
 * Tests the task store on SQLite files in a temporary folder, then the codes that task steps are
 * stored as, the statement layer on an in-memory database, and the parent folder helper. Rows go
 * in through the store and are read back through it; a second connection to the same file changes
 * or reads the table where a test needs to go round the store. The store must be opened before
 * use, and one test shows what its methods answer when that failed. Rows are built with values
 * derived from their task id, so an expected value can be worked out from the id alone.
 */
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/PathUtil.h"
#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"
#include "download/TaskInfoStore.h"
#include "download/TaskStep.h"
#include "tests/support/TestSupport.h"
#include "tests/download/taskstore/RawConnection.h"

using testing_support::TempDir;

namespace {

// The values follow from the id: task 7 is "name 7" with Size 1007 and CompSize 17. Fields not set
// here keep the defaults of TaskInfoRecord.
TaskInfoRecord MakeRecord(int taskId, int channelId, int catalogId, int isCompleted) {
    TaskInfoRecord r;
    r.TaskId = taskId;
    r.ChannelId = channelId;
    r.CatalogId = catalogId;
    r.IsCompleted = isCompleted;
    r.Name = L"name " + std::to_wstring(taskId);
    r.DownDir = L"C:\\video\\" + std::to_wstring(taskId) + L".mp4";
    r.CreateTime = L"2024-01-02-03-04-05";
    r.Size = 1000 + taskId;
    r.CompSize = 10 + taskId;
    r.IntField5 = 3;
    return r;
}

// Keeps the order of the records, so comparing the result with a list checks the sort order as
// well as the ids.
std::vector<int> TaskIds(const std::vector<TaskInfoRecord>& records) {
    std::vector<int> ids;
    for (const TaskInfoRecord& r : records) ids.push_back(r.TaskId);
    return ids;
}

std::string Utf8(const std::wstring& s) { return Utf8FromWide(s.c_str(), s.size()); }

// GoogleTest builds a new fixture object for each test, so every test gets its own m_dir and no
// row of one test reaches another.
class Store : public ::testing::Test {
protected:
    // The three folders on this path do not exist at first. Open creates them; a test that writes
    // the file itself has to create them beforehand.
    std::wstring DbPath() const { return m_dir.File(L"Tesavo\\Vyro\\Favorites\\TaskInfo"); }
    // Works by path and not through a store object, so a store that is already open meets a change
    // it did not make.
    bool Raw(const char* sql) { return RawExec(DbPath(), sql); }
    TempDir m_dir;
};

TEST_F(Store, OpenOnACleanMachineCreatesTheFoldersAndReopeningKeepsTheRows) {
    ASSERT_FALSE(testing_support::FileExists(m_dir.File(L"Tesavo")));
    {
        // This store is destroyed at the end of the block, so the rows counted below must come
        // from the file.
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        EXPECT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.Insert(MakeRecord(1, 100, 5, 0)));
        EXPECT_TRUE(store.Insert(MakeRecord(2, 200, 0, 1)));
    }
    EXPECT_TRUE(testing_support::FileExists(DbPath()));
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_TRUE(store.Open(DbPath())) << "already open";
    std::vector<TaskInfoRecord> all;
    // Kind 2 gives finished and downloading rows alike: task 1 has IsCompleted 0 and task 2 has 1,
    // and both are expected.
    ASSERT_TRUE(store.Load(2, all));
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(3, store.NextTaskId());
}

TEST_F(Store, AFileThatIsNoDatabaseIsReportedAndLeavesTheStoreClosed) {
    // Open would make the folders, but here the file has to exist before Open runs.
    ASSERT_TRUE(PathCreateFolders(PathParentFolder(DbPath())));
    ASSERT_TRUE(testing_support::WriteFileBytes(DbPath(), std::string(4096, 'x')));
    TaskInfoStore store;
    EXPECT_FALSE(store.Open(DbPath()));
    EXPECT_FALSE(store.IsOpen());
    std::vector<TaskInfoRecord> rows;
    EXPECT_FALSE(store.Insert(MakeRecord(1, 1, 0, 0)));
    EXPECT_FALSE(store.Load(0, rows));
    // A closed store answers -1 where an id is asked for. IsCompleted answers 0, the same as for a
    // task that is not finished, so a caller cannot tell the two apart by it.
    EXPECT_EQ(-1, store.NextTaskId());
    EXPECT_EQ(0, store.IsCompleted(1, 0));
    EXPECT_EQ(-1, store.GetDownloadingTaskId(1, 0));
}

TEST_F(Store, NextTaskIdFollowsTheLargestId) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(1, store.NextTaskId()) << "empty table";
    ASSERT_TRUE(store.Insert(MakeRecord(3, 30, 0, 0)));
    ASSERT_TRUE(store.Insert(MakeRecord(7, 70, 0, 1)));
    // The next id is the largest one plus 1, and gaps are not filled: 3 and 7 give 8, not 4.
    EXPECT_EQ(8, store.NextTaskId()) << "ids 3 and 7";
    ASSERT_TRUE(store.Delete(7));
    // The id is worked out from the rows present, so after row 7 is deleted the largest is 3 and
    // the ids from 4 up are given out again.
    EXPECT_EQ(4, store.NextTaskId());
}

TEST_F(Store, LoadGivesEachKindInTaskIdOrder) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // Inserted out of order; finished rows carry any IsCompleted other than 0.
    const int rows[][2] = {{9, 1}, {4, 0}, {2, 2}, {6, -1}, {1, 0}, {5, 1}};
    // The channel is ten times the id because channel and catalogue together are the key; with one
    // shared channel the second insert would fail.
    for (const auto& row : rows) ASSERT_TRUE(store.Insert(MakeRecord(row[0], row[0] * 10, 0, row[1])));

    std::vector<TaskInfoRecord> finished;
    ASSERT_TRUE(store.Load(TaskInfoStore::kFinished, finished));
    // Ids 2 and 6 hold IsCompleted 2 and -1 and still count as finished, so the filter must test
    // for "not 0" rather than "equal to 1".
    EXPECT_EQ((std::vector<int>{2, 5, 6, 9}), TaskIds(finished));

    std::vector<TaskInfoRecord> downloading;
    downloading.push_back(MakeRecord(99, 990, 0, 0));  // Load appends
    ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, downloading));
    EXPECT_EQ((std::vector<int>{99, 1, 4}), TaskIds(downloading));

    std::vector<TaskInfoRecord> all;
    // A kind that is neither of the two constants filters nothing, so all six rows come back.
    ASSERT_TRUE(store.Load(7, all));
    EXPECT_EQ(6u, all.size());
}

TEST_F(Store, LoadReportsAQueryThatFailed) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    ASSERT_TRUE(store.Insert(MakeRecord(1, 10, 0, 0)));
    // Removes the table under the open store, so the next query fails although the store is open.
    ASSERT_TRUE(Raw("DROP TABLE TaskInfo"));
    std::vector<TaskInfoRecord> rows;
    EXPECT_FALSE(store.Load(TaskInfoStore::kDownloading, rows));
    EXPECT_TRUE(rows.empty());
    // The -1 keeps a failed query apart from an empty table, which gives 1.
    EXPECT_EQ(-1, store.NextTaskId());
}

TEST_F(Store, ASecondInsertOfTheSameKeyFailsAndKeepsTheFirstRow) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    TaskInfoRecord first = MakeRecord(1, 10, 3, 0);
    ASSERT_TRUE(store.Insert(first));
    // Has a new TaskId but the same channel 10 and catalogue 3 as the first row. The insert fails,
    // which shows that the key is that pair and not the TaskId.
    TaskInfoRecord second = MakeRecord(2, 10, 3, 1);
    second.Name = L"other";
    EXPECT_FALSE(store.Insert(second));
    EXPECT_TRUE(store.Insert(MakeRecord(3, 10, 4, 0))) << "another catalogue is another key";

    std::vector<TaskInfoRecord> rows;
    ASSERT_TRUE(store.Load(2, rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(1, rows[0].TaskId);
    EXPECT_EQ(L"name 1", rows[0].Name);
    EXPECT_EQ(0, rows[0].IsCompleted);
}

TEST_F(Store, EveryFieldRoundTripsAndTextIsQuotedByteForByte) {
    const std::wstring texts[] = {
        L"it's a \"quoted\" name",
        L"100% of %s and %d and %Q",
        L"\u4e2d\u6587\u540d\u79f0 \u7b2c01\u96c6",
        L"x'); DROP TABLE TaskInfo; --",
        L"",
    };
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    int id = 0;
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(Utf8(text));
        ++id;
        // The id is also the channel, so the rows have different keys although all are in
        // catalogue 7.
        TaskInfoRecord r = MakeRecord(id, id, 7, 1);
        r.Name = r.DownDir = r.CompTime = r.CreateTime = r.TextField0 = r.TextField1 = text;
        // Cut to 32 bits, the first size, 0x140000001, would come back as 0x40000001, and the
        // CompSize below would come back as 0.
        r.Size = 5LL * 1024 * 1024 * 1024 + id;  // past 4 GiB
        r.CompSize = 0x100000000LL;
        r.Format = 11; r.DownState = 3; r.UsedTime = 123456; r.IntField0 = 0x41; r.IntField1 = 1;
        r.IntField2 = 2; r.IntField3 = 3; r.IntField4 = 4; r.IntField5 = 5; r.IntField6 = 6; r.IntField7 = 77;
        r.IntField8 = 1;
        ASSERT_TRUE(store.Insert(r));
        // A new record for each text, so a field that is not read back cannot pass with the value
        // of the round before.
        TaskInfoRecord back;
        // The return value is the task id of the row found, or -1 when there is none.
        ASSERT_EQ(id, store.GetFinishedRecord(id, 7, back));
        EXPECT_EQ(r.Name, back.Name);
        EXPECT_EQ(r.DownDir, back.DownDir);
        EXPECT_EQ(r.CompTime, back.CompTime);
        EXPECT_EQ(r.CreateTime, back.CreateTime);
        EXPECT_EQ(r.TextField0, back.TextField0);
        EXPECT_EQ(r.TextField1, back.TextField1);
        EXPECT_EQ(r.Size, back.Size);
        EXPECT_EQ(r.CompSize, back.CompSize);
        EXPECT_EQ(11, back.Format);
        EXPECT_EQ(3, back.DownState);
        EXPECT_EQ(123456, back.UsedTime);
        EXPECT_EQ((std::vector<int>{0x41, 1, 2, 3, 4, 5, 6, 77, 1}),
                  (std::vector<int>{back.IntField0, back.IntField1, back.IntField2, back.IntField3, back.IntField4,
                                    back.IntField5, back.IntField6, back.IntField7, back.IntField8}));
    }
    // The stored bytes are the UTF-8 of the text, not an escaped form.
    SqliteDb db;
    ASSERT_TRUE(db.Open(Utf8(DbPath()).c_str()));
    SqliteQuery q;
    // Task 3 holds the third text, texts[2], because ids start at 1 and the array at 0.
    ASSERT_EQ(0, db.Query(q, "select Name, hex(Name) from TaskInfo where TaskId = 3"));
    ASSERT_EQ(0, q.Rewind());
    EXPECT_EQ(Utf8(texts[2]), q.GetText(0));
}

TEST_F(Store, UpdateRewritesTheRowOfItsTaskIdOnly) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    ASSERT_TRUE(store.Insert(MakeRecord(1, 10, 0, 0)));
    ASSERT_TRUE(store.Insert(MakeRecord(2, 20, 0, 0)));
    // IsCompleted goes from 0 to 1, so the update also moves the row from the downloading list to
    // the finished one.
    TaskInfoRecord r = MakeRecord(2, 20, 0, 1);
    r.Name = L"renamed";
    r.CompTime = L"2024-5-06-07-08-09";
    r.Size = r.CompSize = 6LL << 30;
    ASSERT_TRUE(store.Update(r));
    TaskInfoRecord missing = MakeRecord(50, 500, 0, 0);
    // True means that the statement ran, not that a row changed; a caller cannot learn from it
    // whether the task exists.
    EXPECT_TRUE(store.Update(missing)) << "no row with that id is not a failure";

    std::vector<TaskInfoRecord> finished;
    ASSERT_TRUE(store.Load(TaskInfoStore::kFinished, finished));
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ(L"renamed", finished[0].Name);
    EXPECT_EQ(6LL << 30, finished[0].CompSize);
    std::vector<TaskInfoRecord> downloading;
    ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, downloading));
    ASSERT_EQ(1u, downloading.size());
    EXPECT_EQ(L"name 1", downloading[0].Name);
}

TEST_F(Store, LookupsByChannel) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    ASSERT_TRUE(store.Insert(MakeRecord(1, 10, 3, 1)));
    ASSERT_TRUE(store.Insert(MakeRecord(2, 20, 4, 0)));
    struct Case { int channel, catalog, completed, downloadingId; };
    // Catalogue 0 matches any catalogue of the channel: 10/0 finds the row 10/3, while 10/9 finds
    // nothing. A completed value of 0 covers both a downloading row and no row; the downloading id
    // tells them apart, as in 20/4 with id 2 and 20/5 with -1.
    const Case cases[] = {
        {10, 3, 1, -1}, {10, 0, 1, -1}, {10, 9, 0, -1}, {20, 4, 0, 2}, {20, 0, 0, 2}, {20, 5, 0, -1}, {30, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << "/" << c.catalog);
        EXPECT_EQ(c.completed, store.IsCompleted(c.channel, c.catalog));
        EXPECT_EQ(c.downloadingId, store.GetDownloadingTaskId(c.channel, c.catalog));
    }
    TaskInfoRecord untouched = MakeRecord(77, 77, 77, 0);
    EXPECT_EQ(-1, store.GetFinishedRecord(20, 4, untouched)) << "a downloading row is not a finished record";
    // A lookup that finds nothing leaves the caller's record as it was.
    EXPECT_EQ(77, untouched.TaskId);
    EXPECT_EQ(1, store.GetFinishedRecord(10, 3, untouched));
    EXPECT_EQ(10, untouched.ChannelId);
}

TEST_F(Store, RowsOfEarlierVersionsStayReadable) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // Earlier versions wrote the low 32 bits of the sizes as signed numbers, and left
    // IntField5 NULL for rows without a chosen format.
    ASSERT_TRUE(Raw("INSERT INTO TaskInfo(ChannelId,Name,Size,CompSize,TaskId,IsCompleted,CatalogId,IntField8) "
                    "VALUES (5,'old',-1073741824,123,1,1,0,7)"));
    TaskInfoRecord r;
    ASSERT_EQ(1, store.GetFinishedRecord(5, 0, r));
    // The stored -1073741824 plus 2^32 is 3221225472, which is 3 GiB. A value that is not
    // negative, like the 123 below, is taken as it is.
    EXPECT_EQ(3LL << 30, r.Size) << "a 3 GiB file stored as a negative 32-bit number";
    EXPECT_EQ(123, r.CompSize);
    EXPECT_EQ(-1, r.IntField5) << "NULL chosen format";
    // The row holds 7, but the field is read as a flag and comes back as 1.
    EXPECT_EQ(1, r.IntField8);
    EXPECT_EQ(0, r.IntField6);
    EXPECT_EQ(L"", r.DownDir);
}

TEST(DownState, StepsMapToStoredCodesAndBack) {
    struct Case { long step; int stored; long restored; };
    // The way back loses detail on purpose of the table: begun, segments and receiving are all
    // stored as 0 and come back as paused, and waiting keeps its own code 4 but also comes back as
    // paused. Steps outside the known set, 0 and 42, are stored as 1, the code for paused.
    const Case cases[] = {
        {kTaskStepBegun, 0, kTaskStepPaused},    {kTaskStepSegments, 0, kTaskStepPaused},
        {kTaskStepReceiving, 0, kTaskStepPaused}, {kTaskStepPaused, 1, kTaskStepPaused},
        {kTaskStepFailed, 2, kTaskStepFailed},    {kTaskStepFinished, 3, kTaskStepFinished},
        {kTaskStepWaiting, 4, kTaskStepPaused},   {0, 1, kTaskStepPaused}, {42, 1, kTaskStepPaused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(c.stored, DownStateFromTaskStep(c.step));
        EXPECT_EQ(c.restored, TaskStepFromDownState(DownStateFromTaskStep(c.step)));
    }
    // Codes outside 0 to 4 come back as failed, not as paused.
    for (int unknown : {5, -1, 100}) EXPECT_EQ(kTaskStepFailed, TaskStepFromDownState(unknown)) << unknown;
    EXPECT_TRUE(TaskStepIsRunning(kTaskStepSegments));
    EXPECT_FALSE(TaskStepIsRunning(kTaskStepWaiting));
}

TEST(Sqlite, StatementLayerResults) {
    SqliteDb db;
    EXPECT_FALSE(db.Exec(nullptr, "select 1")) << "no connection";
    SqliteQuery none;
    // Query gives 0 for success and 1 for an error. Step and Rewind use the same two values and
    // add -1 for "no row".
    EXPECT_EQ(1, db.Query(none, "select 1"));
    EXPECT_EQ(1, none.Step());
    EXPECT_EQ(1, none.Rewind());
    EXPECT_EQ(0, none.GetInt(0));
    EXPECT_EQ("", none.GetText(0));

    ASSERT_TRUE(db.Open(nullptr)) << "in-memory database";
    ASSERT_TRUE(db.Exec(nullptr, "create table t(a INT, b TEXT)"));
    // %Q is SQLite's own format: it adds the outer quotes and doubles the inner one, so the
    // statement holds 'it''s'.
    ASSERT_TRUE(db.Exec(nullptr, "insert into t values(%d, %Q)", 4, "it's"));
    ASSERT_TRUE(db.Exec(nullptr, "insert into t values(%lld, NULL)", 0x1234567890LL));
    EXPECT_FALSE(db.Exec(nullptr, "insert into nowhere values(1)"));

    SqliteQuery q;
    ASSERT_EQ(0, db.Query(q, "select a, b from t order by a"));
    // Rewind moves to the first row, and the columns are read after it.
    ASSERT_EQ(0, q.Rewind());
    EXPECT_EQ(4, q.GetInt(0));
    EXPECT_EQ("it's", q.GetText(1));
    EXPECT_EQ(0, q.GetInt(2)) << "column index equal to the column count";
    EXPECT_EQ(0, q.GetInt(-1));
    ASSERT_EQ(0, q.Step());
    EXPECT_EQ(0x34567890, q.GetInt(0)) << "low 32 bits";
    EXPECT_EQ(0x1234567890LL, q.GetInt64(0));
    EXPECT_EQ("", q.GetText(1)) << "NULL text";
    EXPECT_EQ(-1, q.Step());
    EXPECT_EQ(0, q.Rewind()) << "rewinding reaches the first row again";
    EXPECT_EQ(4, q.GetInt(0));

    SqliteQuery moved;
    // Attach hands over the statement with its position, so the new owner still stands on the row
    // with 4 and q answers like a query without a statement.
    moved.Attach(q);
    EXPECT_EQ(1, q.Step()) << "the statement left q";
    EXPECT_EQ(4, moved.GetInt(0));

    SqliteQuery empty;
    ASSERT_EQ(0, db.Query(empty, "select a from t where a < 0"));
    // A query without rows succeeds and gives -1 here, unlike the failed query below, which gives
    // 1.
    EXPECT_EQ(-1, empty.Rewind());
    EXPECT_EQ(1, db.Query(empty, "select nothing from nowhere"));
    EXPECT_EQ(1, empty.Rewind()) << "a failed query leaves no statement";
}

TEST(PathUtil, ParentFolders) {
    struct Case { const wchar_t* path; const wchar_t* parent; };
    // A drive root keeps its backslash as a parent but has no parent itself. A doubled separator
    // is dropped whole, and a bare name gives an empty string.
    const Case cases[] = {
        {L"C:\\a\\b\\TaskInfo", L"C:\\a\\b"}, {L"C:\\a", L"C:\\"}, {L"C:\\", L""},
        {L"C:\\a\\\\b", L"C:\\a"}, {L"a\\b", L"a"}, {L"TaskInfo", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.parent), PathParentFolder(c.path)) << c.path;
}

}  // namespace
