// The store on files it did not write itself (hand-made, as a peer or an older version could
// leave them), what it sets up on its file, and what it tells the host when a file is unusable.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/PathUtil.h"
#include "download/SqliteDb.h"
#include "download/SqliteQuery.h"
#include "download/TaskInfoStore.h"
#include "platform/UniqueHandle.h"
#include "tests/support/TestSupport.h"
#include "tests/download/taskstore/RawConnection.h"

using testing_support::TempDir;

namespace {

std::string Utf8(const std::wstring& s) { return Utf8FromWide(s.c_str(), s.size()); }

// The host log of the utility DLL stand-in. Every test of this program logs into a folder of
// its own, never the prefix's shared application data.
class HostLog : public ::testing::Environment {
public:
    // Google Test calls this before the first test, so the log folder is redirected before any
    // store can write to it.
    void SetUp() override {
        m_dir.reset(new TempDir());
        m_zoralib = LoadLibraryW(L"zoralib.dll");
        SetAppData(m_dir->path().c_str());
    }
    void TearDown() override {
        SetAppData(nullptr);
        m_dir.reset();
    }
    // Lines of today's log that contain text.
    std::vector<std::string> LinesWith(const std::string& text) const {
        using GetFile = BOOL (*)(wchar_t*);
        auto getFile = reinterpret_cast<GetFile>(
            reinterpret_cast<void*>(GetProcAddress(m_zoralib, "ZoraStandinGetLogFile")));
        wchar_t file[MAX_PATH] = {};
        std::string bytes;
        std::vector<std::string> lines;
        // A missing export, a failed call or an unreadable log all give an empty list, so a test
        // that expects a line fails on its count.
        if (!getFile || !getFile(file) || !testing_support::ReadFileBytes(file, &bytes)) return lines;
        size_t start = 0, end;
        // Only lines ended by a newline count. The log grows over the whole program run, so tests
        // usually compare with a count taken beforehand.
        while ((end = bytes.find('\n', start)) != std::string::npos) {
            std::string line = bytes.substr(start, end - start);
            if (line.find(text) != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

private:
    void SetAppData(const wchar_t* folder) {
        using SetFolder = void (*)(const wchar_t*);
        auto set = reinterpret_cast<SetFolder>(
            reinterpret_cast<void*>(GetProcAddress(m_zoralib, "ZoraStandinSetAllUserAppData")));
        if (set) set(folder);
    }
    std::unique_ptr<TempDir> m_dir;  // where the log goes while the tests run
    HMODULE m_zoralib = nullptr;     // the stand-in, loaded for the program's life
};

// Google Test owns and deletes the environment; this pointer only borrows it. Registration happens
// during static initialization, before the tests are run.
HostLog* const g_hostLog = static_cast<HostLog*>(::testing::AddGlobalTestEnvironment(new HostLog()));

// Each test gets its own folder, so the files do not affect one another; the host log alone is
// shared by all of them.
class StoreFile : public ::testing::Test {
protected:
    // The Favorites folder does not exist at first. Open creates it, but a test that writes the
    // file before any store opens it has to create the folder itself.
    std::wstring DbPath() const { return m_dir.File(L"Favorites\\TaskInfo"); }
    bool Raw(const char* sql) { return RawExec(DbPath(), sql); }
    // The leading colons are needed: the member hides the global function of the same name.
    std::string RawText(const char* sql) { return ::RawText(DbPath(), sql); }
    TempDir m_dir;
    const HostLog& m_log = *g_hostLog;
};

// The table as the library creates it, with one column of a peer's after ChannelId.
const char kPeerTable[] =
    "CREATE TABLE TaskInfo(ChannelId INT,PeerNote TEXT,Name Text,Size INT,CompSize INT,Format INT,DownState INT,"
    "UsedTime INT,DownDir TEXT,CatalogId INT,CompTime TEXT,CreateTime TEXT,TaskId INT,IsCompleted INT,"
    "TextField0 TEXT,TextField1 TEXT,TextField2 TEXT,TextField3 TEXT,TextField4 TEXT,TextField5 TEXT,"
    "TextField6 TEXT,TextField7 TEXT,TextField8 TEXT,TextField9 TEXT,IntField0 INT,IntField1 INT,IntField2 INT,"
    "IntField3 INT,IntField4 INT,IntField5 INT,IntField6 INT,IntField7 INT,IntField8 INT,IntField9 INT,"
    "PRIMARY KEY(ChannelId,CatalogId))";

TEST_F(StoreFile, RunsWithTheWriteAheadLogAndNormalSyncAndAnIndexOnTaskId) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // Read back on the store's own connection: what a pragma was asked for is not proof.
    EXPECT_EQ("wal", store.JournalMode());
    EXPECT_EQ(1, store.SynchronousLevel()) << "NORMAL";
    // The index is found by the end of its SQL text, so its name can change without breaking this
    // check.
    EXPECT_EQ("TaskInfo", RawText("select tbl_name from sqlite_master where type = 'index' and sql like '%(TaskId)'"));
    TaskInfoRecord r;
    r.TaskId = 1;
    r.ChannelId = 10;
    ASSERT_TRUE(store.Insert(r));
    EXPECT_EQ("1", RawText("select count(*) from TaskInfo")) << "another connection sees the committed row";

    TaskInfoStore memory;
    // An in-memory database cannot use the write-ahead log. Level 2 here shows that the lower
    // level is chosen only where that log is really in effect.
    ASSERT_TRUE(memory.Open(L":memory:"));
    EXPECT_EQ(2, memory.SynchronousLevel()) << "without the log the store keeps FULL";
}

TEST_F(StoreFile, RowsAreReadByColumnNameAndASaveTouchesOnlyItsOwnRow) {
    ASSERT_TRUE(PathCreateFolders(PathParentFolder(DbPath())));
    // PeerNote comes right after ChannelId and moves the columns behind it by one. Reading by
    // position would put '7' into Name and 'first' into Size.
    ASSERT_TRUE(Raw(kPeerTable));
    ASSERT_TRUE(Raw("INSERT INTO TaskInfo(ChannelId,PeerNote,Name,Size,CompSize,DownState,CatalogId,TaskId,"
                    "IsCompleted,IntField5) VALUES (10,'7','first',1000,100,1,3,1,0,2),"
                    "(20,'1','second',2000,200,1,4,2,0,5)"));
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    std::vector<TaskInfoRecord> rows;
    ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<int>{1, 10, 3, 2}),
              (std::vector<int>{rows[0].TaskId, rows[0].ChannelId, rows[0].CatalogId, rows[0].IntField5}));
    EXPECT_EQ(L"first", rows[0].Name);
    EXPECT_EQ(1000, rows[0].Size);

    // The update goes from 100 to 150 in row 1. PeerNote, which the record has no field for, must
    // keep its 7, and row 2 must stay as it was.
    TaskInfoRecord paused = rows[0];
    paused.CompSize = 150;
    ASSERT_TRUE(store.Update(paused));
    EXPECT_EQ("10|7|first|150", RawText("select ChannelId||'|'||PeerNote||'|'||Name||'|'||CompSize from TaskInfo "
                                        "where TaskId = 1"));
    EXPECT_EQ("20|1|second|200", RawText("select ChannelId||'|'||PeerNote||'|'||Name||'|'||CompSize from TaskInfo "
                                         "where TaskId = 2"));
}

TEST_F(StoreFile, ASaveKeepsTheStoredFormOfEveryColumnItDidNotChange) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // What older clients and peers leave: a GBK name, a UTF-8 sequence cut short, a number
    // past 32 bits, a flag stored as 7, NULL where the library writes values.
    ASSERT_TRUE(Raw("INSERT INTO TaskInfo(ChannelId,Name,Size,CompSize,DownState,DownDir,CatalogId,TaskId,"
                    "IsCompleted,TextField0,IntField7,IntField8,CreateTime) VALUES (10,CAST(X'B5DA31BCAF' AS TEXT),"
                    "1000,100,1,CAST(X'433A5CE4B8' AS TEXT),0,1,0,'prog',5000000000,7,NULL)"));
    // hex shows the stored bytes without any decoding, and typeof shows that the name is still
    // text. The ifnull calls are needed because joining a NULL with || would make the whole result
    // NULL.
    const char kStoredForm[] =
        "select hex(Name)||'|'||hex(DownDir)||'|'||IntField7||'|'||IntField8||'|'||ifnull(CreateTime,'null')||'|'||"
        "ifnull(IntField5,'null')||'|'||typeof(Name) from TaskInfo where ChannelId = 10";
    const std::string before = RawText(kStoredForm);
    ASSERT_EQ("B5DA31BCAF|433A5CE4B8|5000000000|7|null|null|text", before);

    std::vector<TaskInfoRecord> rows;
    ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, rows));
    ASSERT_EQ(1u, rows.size());
    TaskInfoRecord saved = rows[0];
    // The record differs from the file: NULL is read as -1 and the flag 7 as 1. Writing each field
    // back from the record would therefore alter columns nobody had changed.
    EXPECT_EQ(-1, saved.IntField5);
    EXPECT_EQ(1, saved.IntField8);
    // DownState is set to the value it already had, so CompSize is the one column whose value
    // really changes, from 100 to 400.
    saved.DownState = 1;
    saved.CompSize = 400;
    ASSERT_TRUE(store.Update(saved));
    EXPECT_EQ(before, RawText(kStoredForm)) << "only the step and size changed";
    EXPECT_EQ("400", RawText("select CompSize from TaskInfo where ChannelId = 10"));

    // The finished row that replaces it keeps them too, and a new name is written as given.
    TaskInfoRecord finished = saved;
    finished.TaskId = 2;
    finished.IsCompleted = 1;
    // The row with TaskId 1 gives way to one with TaskId 2 for the same channel. The unreadable
    // name bytes, the cut path and the large number have to be carried over from the old row, as
    // the record cannot express them.
    ASSERT_TRUE(store.ReplaceRow(1, finished));
    EXPECT_EQ(before, RawText(kStoredForm));
    // Written as UTF-8, the three characters become E7ACAC, 31 and E99B86. The new name replaces
    // the old bytes while DownDir, not touched, keeps its incomplete sequence.
    finished.Name = L"\u7b2c1\u96c6";
    ASSERT_TRUE(store.Update(finished));
    EXPECT_EQ("E7ACAC31E99B86|433A5CE4B8", RawText("select hex(Name)||'|'||hex(DownDir) from TaskInfo"));
}

TEST_F(StoreFile, RowsWhoseTaskIdIsNoThirtyTwoBitNumberAreLeftOutAndNeverWritten) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    // 4294967298 is 2 to the power of 32 plus 2, so cut to 32 bits it would become 2, the id of
    // the good row. A text and a NULL id cover the other forms that are no number of that size.
    ASSERT_TRUE(Raw("INSERT INTO TaskInfo(ChannelId,Name,CatalogId,TaskId,IsCompleted) VALUES "
                    "(1,'big',0,4294967298,0),(2,'text',0,'abc',0),(3,'null',0,NULL,0),(4,'ok',0,2,0)"));
    std::vector<TaskInfoRecord> rows;
    ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(L"ok", rows[0].Name);
    rows[0].CompSize = 9;
    ASSERT_TRUE(store.Update(rows[0]));
    // The rows left out of the load are still in the file, in channel order and with their names.
    EXPECT_EQ("big|text|null|ok", RawText("select group_concat(Name,'|') from (select Name from TaskInfo "
                                          "order by ChannelId)"));
    // An update that matched ids after cutting them to 32 bits would also have reached channel 1.
    EXPECT_EQ("0", RawText("select count(*) from TaskInfo where CompSize = 9 and ChannelId <> 4"));
    EXPECT_EQ(1u, m_log.LinesWith("its TaskId is not a 32-bit number").size()) << "once, not per row";
}

TEST_F(StoreFile, ADamagedFileIsReportedWithItsReasonAndLeftAsItIs) {
    std::string database;
    {
        // The store lives in a block of its own so that its connection is closed before the file's
        // bytes are read. Until then, recent rows may still be in the write-ahead log beside the
        // file.
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(m_dir.File(L"good")));
        // 300 names of 200 characters need at least 60000 bytes, so the table spreads over many
        // pages and a cut at 4096 surely loses some.
        for (int id = 1; id <= 300; ++id) {
            TaskInfoRecord r;
            r.TaskId = r.ChannelId = id;
            r.Name = std::wstring(200, L'n');
            ASSERT_TRUE(store.Insert(r));
        }
    }
    ASSERT_TRUE(testing_support::ReadFileBytes(m_dir.File(L"good"), &database));
    ASSERT_GT(database.size(), 8192u);
    // The SQLite header takes 100 bytes, so 60 end inside it. With 4096 bytes the header is whole
    // but describes more pages than the file has.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // SQLite's words in the host log
    } cases[] = {
        {"not a database", std::string(4096, 'x'), "file is not a database"},
        {"cut inside the header", database.substr(0, 60), "malformed"},
        {"cut after the first page", database.substr(0, 4096), "malformed"},
    };
    ASSERT_TRUE(PathCreateFolders(PathParentFolder(DbPath())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testing_support::WriteFileBytes(DbPath(), c.bytes));
        // Two of the cases share the reason "malformed", so the count is taken anew for each and
        // must rise by exactly one.
        const size_t before = m_log.LinesWith(c.reason).size();
        TaskInfoStore store;
        EXPECT_FALSE(store.Open(DbPath()));
        EXPECT_FALSE(store.IsOpen());
        std::string after;
        ASSERT_TRUE(testing_support::ReadFileBytes(DbPath(), &after));
        // Opening must not repair, replace or empty the file, since the user's tasks might still
        // be recovered from it. The absent -wal file shows that no log was started for it either.
        EXPECT_TRUE(after == c.bytes) << "the file is kept as it was";
        EXPECT_FALSE(testing_support::FileExists(DbPath() + L"-wal"));
        const std::vector<std::string> lines = m_log.LinesWith(c.reason);
        ASSERT_EQ(before + 1, lines.size());
        EXPECT_NE(std::string::npos, lines.back().find(" L2 ")) << lines.back();
        EXPECT_NE(std::string::npos, lines.back().find("left as it is")) << lines.back();
    }
}

TEST_F(StoreFile, SavesThatCannotBeWrittenAreLoggedOncePerCause) {
    struct Case {
        const char* name;
        const char* change;  // run on the file before the store opens it
        const char* hold;    // run by a peer that keeps its connection while the store saves
        const char* reason;
    } cases[] = {
        {"a peer holds the write lock", nullptr, "BEGIN EXCLUSIVE", "database is locked"},
        {"a column missing", "ALTER TABLE TaskInfo DROP COLUMN IntField8", nullptr, "no such column: IntField8"},
    };
    // Taken once before the loop: the first case has to bring the count to before + 1 and the
    // second to before + 2, which is what the index &c - cases adds below.
    const size_t before = m_log.LinesWith("saving a task row failed").size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::wstring path = dir.File(L"TaskInfo");
        {
            // A first store creates the table and the row and closes again, so the peer can change
            // the file before the store under test opens it.
            TaskInfoStore store;
            ASSERT_TRUE(store.Open(path));
            TaskInfoRecord r;
            r.TaskId = r.ChannelId = 1;
            ASSERT_TRUE(store.Insert(r));
        }
        // The peer is declared before the store under test and so outlives it; its open
        // transaction holds the lock through all three saves.
        SqliteDb peer;
        ASSERT_TRUE(peer.Open(Utf8(path).c_str()));
        if (c.change) {
            ASSERT_TRUE(peer.Exec(nullptr, "%s", c.change));
        }
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(path));
        std::vector<TaskInfoRecord> rows;
        ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, rows)) << "the rows stay readable";
        ASSERT_EQ(1u, rows.size());
        // The lock is taken only after the rows are loaded, so it is the save alone that meets it.
        if (c.hold) {
            ASSERT_TRUE(peer.Exec(nullptr, "%s", c.hold));
        }
        // Each of the three saves has to report its failure to the caller, while only the first
        // may add a line to the log.
        for (int i = 0; i < 3; ++i) {
            rows[0].CompSize = i;
            EXPECT_FALSE(store.Update(rows[0]));
        }
        const std::vector<std::string> lines = m_log.LinesWith("saving a task row failed");
        ASSERT_EQ(before + 1 + (&c - cases), lines.size()) << "one line for the three failures";
        EXPECT_NE(std::string::npos, lines.back().find(c.reason)) << lines.back();
        EXPECT_NE(std::string::npos, lines.back().find(" L2 ")) << lines.back();
    }
}

// A peer connection on its own thread that takes the write lock and holds it until it is
// told to let go or until holdMs pass after the store began to save, as another instance of
// the host committing a transaction of its own.
class PeerWriter {
public:
    // The events are manual-reset and start unsignalled. The thread is created last, because it
    // uses the events and the path as soon as it runs.
    PeerWriter(const std::wstring& path, DWORD holdMs) : m_path(path), m_holdMs(holdMs) {
        m_held.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_saving.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_release.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_thread.reset(CreateThread(nullptr, 0, &PeerWriter::Run, this, 0, nullptr));
    }
    // The thread works on this object's members, so the destructor has to wait for it without a
    // limit. Releasing first ends a hold that would otherwise last for ever.
    ~PeerWriter() {
        Release();
        if (m_thread) WaitForSingleObject(m_thread.get(), INFINITE);
    }
    // The event is also set when taking the lock failed, so a waiter is not kept for ten seconds;
    // m_locked then tells the two outcomes apart. It is written before the event is set.
    bool WaitHeld() const { return WaitForSingleObject(m_held.get(), 10000) == WAIT_OBJECT_0 && m_locked; }
    void SavingNow() const { SetEvent(m_saving.get()); }
    void Release() const { SetEvent(m_release.get()); }

private:
    static DWORD WINAPI Run(void* p) {
        auto* self = static_cast<PeerWriter*>(p);
        SqliteDb peer;
        self->m_locked = peer.Open(Utf8(self->m_path).c_str()) && peer.Exec(nullptr, "BEGIN EXCLUSIVE");
        SetEvent(self->m_held.get());
        if (!self->m_locked) return 1;
        // The hold time starts only when the store is about to save. Otherwise a slow start of the
        // test could use up the 20 ms and the save would meet no lock. The limit of 10 seconds
        // keeps the thread from waiting for ever if the test stops early.
        WaitForSingleObject(self->m_saving.get(), 10000);
        // With holdMs at INFINITE only Release ends the hold; with 20 the lock goes by itself
        // while the store is still waiting.
        WaitForSingleObject(self->m_release.get(), self->m_holdMs);
        peer.Exec(nullptr, "COMMIT");
        return 0;
    }
    std::wstring m_path;
    DWORD m_holdMs;                          // how long the lock stays once the store saves
    volatile bool m_locked = false;          // the peer holds the write lock
    platform::UniqueHandleKernel m_held, m_saving, m_release, m_thread;
};

TEST_F(StoreFile, ASaveWaitsForAPeersShortTransactionButNotForALongOne) {
    const struct {
        const char* why;
        DWORD holdMs;
        bool saved;
    } cases[] = {
        {"a peer that commits within a moment", 20, true},
        {"a peer that keeps the lock", INFINITE, false},
    };
    {
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        TaskInfoRecord r;
        r.TaskId = r.ChannelId = 1;
        ASSERT_TRUE(store.Insert(r));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TaskInfoStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        std::vector<TaskInfoRecord> rows;
        ASSERT_TRUE(store.Load(TaskInfoStore::kDownloading, rows));
        ASSERT_EQ(1u, rows.size());
        // The cases write 100 and 101. The second save has to fail, so the final check finds 100
        // in the file.
        rows[0].CompSize = 100 + (&c - cases);
        // The peer starts after the load and is known to hold the lock before the clock is
        // started, so the measured time is that of the save.
        PeerWriter peer(DbPath(), c.holdMs);
        ASSERT_TRUE(peer.WaitHeld());
        const DWORD start = GetTickCount();
        peer.SavingNow();
        const bool saved = store.Update(rows[0]);
        const DWORD waited = GetTickCount() - start;
        // Released before the checks, so that the peer can commit whatever they find.
        peer.Release();
        EXPECT_EQ(c.saved, saved);
        // The user-interface thread that saves must not stall for long behind a peer.
        EXPECT_LT(waited, static_cast<DWORD>(TaskInfoStore::kBusyWaitMs + 900)) << waited << " ms";
        if (!c.saved) {
            // GetTickCount advances in steps of some 10 to 16 ms, so a full wait can appear
            // slightly short; the 20 makes up for that.
            EXPECT_GE(waited + 20, static_cast<DWORD>(TaskInfoStore::kBusyWaitMs)) << "gave up without waiting";
            EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION), store.LastWriteFailure());
        }
    }
    EXPECT_EQ("100", RawText("SELECT CompSize FROM TaskInfo WHERE TaskId=1")) << "the waited save is not in the file";
}

TEST_F(StoreFile, NextTaskIdSeesRowsAnotherConnectionAdded) {
    TaskInfoStore store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(1, store.NextTaskId());
    ASSERT_TRUE(Raw("INSERT INTO TaskInfo(ChannelId,CatalogId,TaskId,IsCompleted) VALUES (5,0,9,0)"));
    // The highest id in the file is now 9, so the next is 10. A number remembered from the first
    // call would have missed the row added by the other connection.
    EXPECT_EQ(10, store.NextTaskId());
}

}  // namespace
