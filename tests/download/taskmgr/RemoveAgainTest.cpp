// Removing tasks, downloading a finished task again, and the walks and requests that must not
// reach a task the person removed or fail a whole queue.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include "download/SqliteDb.h"
#include "standins/host/ScriptObjectStandin.h"

namespace {

// Looked for as a part of the dialog's text, not compared with the whole of it.
constexpr wchar_t kReplaceQuestion[] = L"任务队列中已存在,您要重新开始下载这个节目吗？";

// The helpers build a finished task without downloading it and make the store refuse new rows.
// Most tests then check twice, in the running manager and after NewManager, since only the second
// check shows what the store really kept.
class RemoveAgain : public AddDownload {
protected:
    // A finished task of the channel (under another catalogue, so that a downloading row of
    // the channel can stand beside it) with its row and a file of its own.
    CComPtr<IFinishTask> Finished(const CatalogueChannel& c, const std::wstring& path, const wchar_t* hjName = L"",
                                  long hjId = 0) {
        // The text is 8 bytes long, which is the Size the row claims.
        EXPECT_TRUE(testing_support::WriteFileBytes(path, "finished"));
        TaskInfoRecord row;
        row.ChannelId = c.channelId;
        row.CatalogId = c.catalogId + 1;
        row.Size = 8;
        row.TextField0 = c.name;
        row.Name = c.name;
        row.DownDir = path;
        row.TextField1 = hjName;
        row.IntField7 = hjId;
        row.IntField5 = -1;
        // The row goes in first because the task needs its id: put_taskIdInDb ties the two
        // together, and removing the task can then find its row. Every value set on the task
        // afterwards repeats the one in the row.
        const int id = m_impl->InsertFinishedRecord(row);
        EXPECT_GT(id, 0);
        CComObject<CFinishTask>* object = nullptr;
        EXPECT_EQ(S_OK, CComObject<CFinishTask>::CreateInstance(&object));
        // CreateInstance hands out an object with a reference count of 0, so this pointer takes
        // the first reference.
        CComPtr<IFinishTask> task(object);
        task->put_taskType(2);
        task->put_taskIdInDb(id);
        task->put_channelId(c.channelId);
        task->put_catalogId(c.catalogId + 1);
        task->put_origName(CComBSTR(c.name.c_str()));
        task->put_userName(CComBSTR(c.name.c_str()));
        task->put_savePath(CComBSTR(path.c_str()));
        task->put_hjName(CComBSTR(hjName));
        task->put_hjId(hjId);
        task->put_selFt(-1);
        EXPECT_EQ(S_OK, m_finished->AddTask(task));
        return task;
    }
    bool InFinishFolder(long channelId) {
        CComPtr<ITask> item;
        return m_finished->GetItemByChannelId(channelId, &item) == S_OK;
    }
    // The trigger is part of the database file, so it binds the manager's own connection too and
    // outlasts a restart of the manager until it is dropped. It aborts only inserts with
    // IsCompleted = 0; other rows still go in. IF EXISTS lets a test call this with false even
    // when it never made the trigger.
    void RefuseNewDownloadingRows(bool refuse) {
        SqliteDb db;
        ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
        ASSERT_TRUE(db.Exec(nullptr, refuse ? "CREATE TRIGGER refuse_insert BEFORE INSERT ON TaskInfo "
                                              "WHEN NEW.IsCompleted = 0 BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                            : "DROP TRIGGER IF EXISTS refuse_insert"));
    }
};

// Calls the deletion of the row directly, then goes through the manager, to show that a refused
// delete changes neither the row nor what the manager knows of the channel.
TEST_F(RemoveAgain, ARowTheStoreCannotDeleteIsReportedAndItsChannelStaysKnown) {
    const CatalogueChannel c = Channel(1401, L"small.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    RefuseDeletes();
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), m_impl->RemoveFromSqlite(task))
        << "a row that stayed was reported deleted";
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId));
    AllowDeletes();
    // S_OK needs the channel to be found; for a channel it does not know the call returns S_FALSE.
    EXPECT_EQ(S_OK, m_mgr->RemoveTaskByChannelId(c.channelId, VARIANT_FALSE)) << "the channel left its set";
    EXPECT_FALSE(Downloading(c.channelId));
}

// Each case fills both folders with two tasks, removes all under one kind of refusal, and expects
// task, row and file of each to stay or go together.
TEST_F(RemoveAgain, RemovingEveryTaskKeepsThoseWhoseRowsTheStoreKeeps) {
    const struct {
        const char* why;
        bool lock;           // a peer holds the write lock: every row stays
        bool refuseSecond;   // otherwise the store refuses to delete the second task of each folder
        HRESULT expected;
    } cases[] = {
        {"a peer holds the write lock", true, false, HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION)},
        {"the store refuses one delete per folder", false, true, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)},
        {"the store is free", false, false, S_OK},
    };
    // Each case takes four ids in turn: the first has finished tasks 1601 and 1603 and downloading
    // tasks 1602 and 1604, the second starts at 1605.
    long channelId = 1600;
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.why);
        std::vector<CatalogueChannel> finished, downloading;
        std::vector<std::wstring> finishedFiles;
        for (int i = 0; i < 2; ++i) {
            finished.push_back(Channel(++channelId, L"small.bin"));
            finishedFiles.push_back(m_data.File(L"all" + std::to_wstring(channelId) + L".MP4"));
            Finished(finished.back(), finishedFiles.back());
            downloading.push_back(Channel(++channelId, L"small.bin"));
            AddTask(downloading.back());
            // Nothing is downloaded here, so a file is put at the save path by hand to show
            // whether the removal touches it.
            ASSERT_TRUE(testing_support::WriteFileBytes(SavePath(downloading.back()), "part"));
        }
        // Which of each folder's two tasks stays (map order is ascending channel id).
        const bool firstStays = rc.lock, secondStays = rc.lock || rc.refuseSecond;
        {
            // The peer lives only to the end of this block. Its lock has to be gone before the
            // triggers are dropped and the store is used again.
            std::unique_ptr<SqliteDb> peer = rc.lock ? HoldWriteLock() : nullptr;
            if (rc.refuseSecond) {
                // This refusal covers one channel only, so the downloading folder's second task
                // gets a trigger of its own, which is dropped by hand below.
                RefuseDeletes(finished[1].channelId);
                SqliteDb db;
                ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
                ASSERT_TRUE(db.Exec(nullptr, ("CREATE TRIGGER refuse_delete_2 BEFORE DELETE ON TaskInfo WHEN OLD.ChannelId = " +
                                              std::to_string(downloading[1].channelId) +
                                              " BEGIN SELECT RAISE(ABORT, 'refused'); END").c_str()));
            }
            // With the second delete refused, the first task still goes and the call still returns
            // the write fault: a partial removal must not be reported as S_OK.
            EXPECT_EQ(rc.expected, m_finished->RemoveAllTasks(VARIANT_TRUE));
            EXPECT_EQ(rc.expected, m_downloading->RemoveAllTasks(VARIANT_TRUE));
        }
        if (rc.refuseSecond) {
            AllowDeletes();
            SqliteDb db;
            ASSERT_TRUE(db.Open(Utf8(StorePath()).c_str()));
            ASSERT_TRUE(db.Exec(nullptr, "DROP TRIGGER refuse_delete_2"));
        }
        // Run before and after a restart. The first run sees the manager's folders, the second
        // what a new manager finds in the store; a task dropped from the folder while its row
        // stayed would pass the first and come back in the second.
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int i = 0; i < 2; ++i) {
                const bool stays = i == 0 ? firstStays : secondStays;
                EXPECT_EQ(stays, InFinishFolder(finished[i].channelId)) << "finished task " << i;
                EXPECT_EQ(stays, testing_support::FileExists(finishedFiles[i])) << "finished file " << i;
                EXPECT_EQ(stays, Downloading(downloading[i].channelId) != nullptr) << "downloading task " << i;
                EXPECT_EQ(stays, testing_support::FileExists(SavePath(downloading[i]))) << "downloading file " << i;
            }
        };
        check("after the removal");
        // Null when the store was free, as the task is then gone and has no step to check.
        if (CComPtr<IDownloadingTask> kept = Downloading(downloading[1].channelId)) {
            EXPECT_EQ(kTaskStepPaused, Step(kept));
        }
        NewManager();
        check("after a restart");
        // With the store free again, what stayed goes too.
        EXPECT_EQ(S_OK, m_finished->RemoveAllTasks(VARIANT_TRUE));
        // In the case of the free store both folders are empty by now, and removing everything
        // from an empty folder still has to return S_OK.
        EXPECT_EQ(S_OK, m_downloading->RemoveAllTasks(VARIANT_TRUE));
        NewManager();
        EXPECT_EQ(0, Length(m_finished));
        EXPECT_EQ(0, Length(m_downloading));
    }
}

// Starting again normally means a new row in place of the old one. If the old row cannot be
// deleted, a new one beside it would give the channel two rows, so the task has to go on with the
// row it has.
TEST_F(RemoveAgain, ADownloadingTaskWhoseRowTheStoreKeepsIsNotDownloadedAgain) {
    const CatalogueChannel c = Channel(1402, L"small.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    long before = -1, after = -1;
    task->get_taskIdInDb(&before);
    RefuseDeletes(c.channelId);
    ASSERT_EQ(S_OK, task->ReDownload());
    task->get_taskIdInDb(&after);
    EXPECT_EQ(before, after) << "the task left the row it still has";
    // Compares the pointers: it must be the same task object, not a new one for the same channel.
    EXPECT_EQ(task.p, Downloading(c.channelId).p);
    AllowDeletes();
    // One row of the channel: removed once, it stays removed after a restart.
    EXPECT_EQ(S_OK, m_mgr->RemoveTaskByChannelId(c.channelId, VARIANT_FALSE));
    NewManager();
    EXPECT_FALSE(Downloading(c.channelId)) << "a second row of the channel came back";
}

// The order of a removal matters: the row goes first, and only then the file. The other way round,
// a refused delete would leave a row whose file is gone.
TEST_F(RemoveAgain, ARowTheStoreKeepsKeepsItsTaskAndItsFile) {
    const struct {
        const char* why;
        bool lock;  // a peer holds the write lock; otherwise the store refuses deletes
        HRESULT expected;
    } cases[] = {
        {"a peer holds the write lock", true, HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION)},
        {"the store refuses the delete", false, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)},
    };
    long channelId = 1400;
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.why);
        // Each case uses a finished and a downloading channel, 1401 and 1402 and then 1403 and
        // 1404, so that both kinds of removal meet the same refusal.
        const CatalogueChannel f = Channel(++channelId, L"small.bin");
        const CatalogueChannel d = Channel(++channelId, L"small.bin");
        const std::wstring file = m_data.File(L"kept" + std::to_wstring(f.channelId) + L".MP4");
        CComPtr<IFinishTask> finished = Finished(f, file);
        CComPtr<IDownloadingTask> downloading = AddTask(d);
        ASSERT_TRUE(testing_support::WriteFileBytes(SavePath(d), "part"));
        {
            std::unique_ptr<SqliteDb> peer = rc.lock ? HoldWriteLock() : nullptr;
            // Making a trigger is a write as well, so this can only be done while no peer holds
            // the lock.
            if (!rc.lock) RefuseDeletes();
            EXPECT_EQ(rc.expected, m_mgr->RemoveTask(finished, VARIANT_TRUE));
            EXPECT_EQ(rc.expected, m_mgr->RemoveTaskByChannelId(d.channelId, VARIANT_TRUE));
            if (!rc.lock) {
                ASSERT_TRUE(peer == nullptr);
                // Dropping the triggers writes to the store too, which the check above prepares
                // for: no peer may be holding the lock here.
                AllowDeletes();
            }
        }
        EXPECT_TRUE(InFinishFolder(f.channelId));
        EXPECT_TRUE(testing_support::FileExists(file)) << "the file went while its row stayed";
        EXPECT_EQ(downloading.p, Downloading(d.channelId).p);
        EXPECT_TRUE(testing_support::FileExists(SavePath(d)));
        // The task was never begun, so paused is the step it had before; the failed removal must
        // not have changed it.
        EXPECT_EQ(kTaskStepPaused, Step(downloading));

        // The channels are still known: with the store free again the removal goes through.
        EXPECT_EQ(S_OK, m_mgr->RemoveTaskByChannelId(f.channelId, VARIANT_TRUE));
        EXPECT_EQ(S_OK, m_mgr->RemoveTaskByChannelId(d.channelId, VARIANT_TRUE));
        EXPECT_FALSE(testing_support::FileExists(file));
        EXPECT_FALSE(InFinishFolder(f.channelId));
        EXPECT_FALSE(Downloading(d.channelId));
        // The finished row lies under the catalogue Finished() gave it, one above the channel's
        // own. Asking with the plain catalogue id would find nothing whether or not the row
        // stayed.
        EXPECT_EQ(S_FALSE, m_mgr->GetVideoDownloadState(VARIANT_FALSE, f.channelId, f.catalogId + 1)) << "row stayed";
    }
}

// What keeps a new downloading row out of the store.
enum class StoreRefusal { PeerHoldsTheLock, NewRowsRefused };

// The new download's row has to be in the store before the finished task, its row and its file go.
// Each case refuses that row first, expects nothing to have changed, and then repeats the request
// with the store free.
TEST_F(RemoveAgain, AFinishedEpisodeGivesWayOnlyToADownloadThatExists) {
    const struct {
        const char* why;
        StoreRefusal refusal;
        HRESULT expected;
    } cases[] = {
        {"a peer holds the write lock", StoreRefusal::PeerHoldsTheLock, HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION)},
        {"the store refuses the new row", StoreRefusal::NewRowsRefused, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)},
    };
    SetPlayerHoldAnswers(true);
    SetDownloadMgrWndAnswer(1);  // yes: download it again
    long channelId = 1490;
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.why);
        const CatalogueChannel c = Channel(++channelId, L"small.bin");
        const std::wstring file = m_data.File(L"episode" + std::to_wstring(c.channelId) + L".MP4");
        Finished(c, file);
        // The new download gets a path other than the finished file's, so the old file's
        // disappearance can be told from its being overwritten.
        CComPtr<IDownloadingTask> episode = PreparedEpisode(c, m_data.File(L"again.MP4"));
        {
            // Declared before the branch so that the lock lasts through the whole block and not
            // just through the if.
            std::unique_ptr<SqliteDb> peer;
            if (rc.refusal == StoreRefusal::PeerHoldsTheLock) peer = HoldWriteLock();
            else RefuseNewDownloadingRows(true);
            CComPtr<IDownloadingTask> made;
            EXPECT_EQ(rc.expected, m_mgr->downloadChannel2(episode, &made));
            EXPECT_FALSE(made);
            EXPECT_FALSE(Downloading(c.channelId));
            EXPECT_TRUE(InFinishFolder(c.channelId)) << "the finished task went without a new one";
            EXPECT_TRUE(testing_support::FileExists(file));
        }
        // Runs in both cases, and comes after the block since dropping the trigger needs the write
        // lock. Where the peer held the lock there is no trigger, and the call changes nothing.
        RefuseNewDownloadingRows(false);
        NewManager();
        ASSERT_TRUE(InFinishFolder(c.channelId)) << "after a restart";
        EXPECT_TRUE(testing_support::FileExists(file));

        CComPtr<IDownloadingTask> made;
        // The same prepared episode is handed in again, so a refused attempt must not have used it
        // up.
        ASSERT_EQ(S_OK, m_mgr->downloadChannel2(episode, &made));
        ASSERT_TRUE(made);
        EXPECT_EQ(made.p, Downloading(c.channelId).p);
        EXPECT_FALSE(InFinishFolder(c.channelId));
        EXPECT_FALSE(testing_support::FileExists(file)) << "the replaced file stayed";
        NewManager();
        EXPECT_TRUE(Downloading(c.channelId)) << "after a restart";
        EXPECT_FALSE(InFinishFolder(c.channelId));
    }
}

// Here the download is made in two steps: the request opens a dialog, and newDownloadCallBack
// brings its answer. Three rounds follow, cancelled, confirmed while the store is locked, and
// confirmed with the store free; only the last may cost the finished task its place.
TEST_F(RemoveAgain, AFinishedProgrammeGivesWayOnlyToTheDownloadTheDialogConfirmed) {
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);  // the test answers for the dialog
    const CatalogueChannel c = Channel(1495, L"small.bin");
    const std::wstring file = m_data.File(L"programme.MP4");
    Finished(c, file);
    SetDownloadMgrWndAnswer(1);
    const CComBSTR target(m_data.File(L"new.MP4").c_str());
    // Success means only that the dialog was asked for. No new task exists yet, so the finished
    // one has to be there still.
    const auto request = [&] {
        return m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr);
    };

    ASSERT_EQ(S_OK, request());
    EXPECT_TRUE(InFinishFolder(c.channelId)) << "gone before the dialog answered";
    // The first VARIANT_FALSE is the cancelled answer, which is why no target path comes with it.
    EXPECT_EQ(S_OK, m_mgr->newDownloadCallBack(c.channelId, VARIANT_FALSE, nullptr, -1, VARIANT_FALSE));
    EXPECT_TRUE(InFinishFolder(c.channelId)) << "a cancelled dialog removed the finished task";
    EXPECT_TRUE(testing_support::FileExists(file));

    ASSERT_EQ(S_OK, request());
    {
        // The lock is taken only after the request has gone through, so the refusal strikes the
        // confirmation, the moment when the new row is to be written.
        std::unique_ptr<SqliteDb> peer = HoldWriteLock();
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION),
                  m_mgr->newDownloadCallBack(c.channelId, VARIANT_TRUE, target, -1, VARIANT_FALSE));
    }
    EXPECT_FALSE(Downloading(c.channelId));
    EXPECT_TRUE(InFinishFolder(c.channelId)) << "a download the store refused removed the finished task";
    EXPECT_TRUE(testing_support::FileExists(file));
    // The failed confirmation also has to drop the request it answered; S_FALSE shows that nothing
    // is left under this channel.
    EXPECT_EQ(S_FALSE, m_mgr->GetTaskPlayInfo(c.channelId, nullptr)) << "the refused request lingers";
    NewManager();
    ASSERT_TRUE(InFinishFolder(c.channelId)) << "after a restart";
    EXPECT_TRUE(testing_support::FileExists(file));

    SetDownloadMgrWndAnswer(1);
    ASSERT_EQ(S_OK, request());
    EXPECT_EQ(S_OK, m_mgr->newDownloadCallBack(c.channelId, VARIANT_TRUE, target, -1, VARIANT_FALSE));
    EXPECT_TRUE(Downloading(c.channelId));
    EXPECT_FALSE(InFinishFolder(c.channelId));
    EXPECT_FALSE(testing_support::FileExists(file));
}

// The channel has a running task and a finished one, and the person agrees to start again. The
// running task must go first, but its row is locked, so both ways in, downloadChannel and the
// finished task's ReDownload, have to stop before a dialog opens.
TEST_F(RemoveAgain, ARunningTaskThatCannotBeRemovedStopsTheNewDownload) {
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    const CatalogueChannel c = Channel(1499, L"small.bin");
    CComPtr<IDownloadingTask> running = AddTask(c);
    ASSERT_EQ(S_OK, running->BeginDownload());
    CComPtr<IFinishTask> finished = Finished(c, m_data.File(L"done1499.MP4"));
    m_window->SetDialogResult(kTipDialog, 1);  // yes: start it again
    SetDownloadMgrWndAnswer(1);
    // Taken before the attempts, so that one comparison covers both of them.
    const int opened = NewDownloadLog().opened;
    {
        std::unique_ptr<SqliteDb> peer = HoldWriteLock();
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION),
                  m_mgr->downloadChannel(c.channelId, c.catalogId, CComBSTR(c.name.c_str()), 0, nullptr));
        // ReDownload returns S_OK even though nothing was started, so only the unchanged dialog
        // count below shows that it stopped.
        ASSERT_EQ(S_OK, finished->ReDownload());
    }
    EXPECT_EQ(opened, NewDownloadLog().opened) << "a dialog opened beside the task it was to replace";
    EXPECT_EQ(running.p, Downloading(c.channelId).p);
    // The running task must still be at the step it had before: a removal that fails may not leave
    // it stopped.
    EXPECT_EQ(kTaskStepBegun, Step(running));
    EXPECT_TRUE(InFinishFolder(c.channelId));
}

// One task is removed while running and keeps its files, the other while paused and loses them.
// Between them they cover both values of the delete flag and both states of the downloader.
TEST_F(RemoveAgain, RemovingATaskStopsItsDownloaderAndKeepsOrDeletesItsFiles) {
    const CatalogueChannel c = Channel(1411, L"medium.bin");
    const CatalogueChannel p = Channel(1412, L"medium.bin");
    kyvod_test::SetLimits(256 * 1024, -1);
    CComPtr<IDownloadingTask> running = AddTask(c), paused = AddTask(p);
    // The checks count from this number, so downloaders that were alive before do not matter.
    const LONG before = kyvod_test::LiveDownloaders();
    ASSERT_EQ(S_OK, running->BeginDownload());
    ASSERT_EQ(S_OK, paused->BeginDownload());
    // Both working files must hold data before anything is removed, or there would be nothing to
    // keep or delete.
    ASSERT_TRUE(PumpUntil([&] {
        return Step(running) == kTaskStepReceiving && Step(paused) == kTaskStepReceiving &&
               kyvod_test::FileSize(SavePath(c) + L".kyd") > 0 && kyvod_test::FileSize(SavePath(p) + L".kyd") > 0;
    }, kDownloadTimeoutMs));
    ASSERT_EQ(S_OK, paused->PauseDownload(VARIANT_FALSE));
    // A paused task still has its downloader, so there are two here. Each removal takes one away:
    // before + 2, then before + 1, then before.
    ASSERT_EQ(before + 2, kyvod_test::LiveDownloaders());

    EXPECT_EQ(S_OK, m_mgr->RemoveTask(running, VARIANT_FALSE));
    EXPECT_EQ(before + 1, kyvod_test::LiveDownloaders()) << "the running download was not stopped";
    EXPECT_TRUE(testing_support::FileExists(SavePath(c) + L".kyd")) << "files kept when not asked to delete";
    EXPECT_EQ(S_FALSE, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId));

    EXPECT_EQ(S_OK, m_mgr->RemoveTaskByChannelId(p.channelId, VARIANT_TRUE));
    EXPECT_EQ(before, kyvod_test::LiveDownloaders()) << "the paused task kept its downloader and its files";
    EXPECT_FALSE(testing_support::FileExists(SavePath(p) + L".kyd"));
    EXPECT_FALSE(testing_support::FileExists(SavePath(p) + L".kyd.cfg"));
    CComBSTR records;
    EXPECT_EQ(S_OK, m_mgr->GetDeleteFileFailRecords(&records));
    // With no failed deletion the string is null, so the message guards against it before building
    // its text.
    EXPECT_FALSE(records) << std::wstring(records ? records.m_str : L"");
    EXPECT_EQ(S_FALSE, m_mgr->RemoveTaskByChannelId(p.channelId, VARIANT_TRUE)) << "nothing found";
    EXPECT_EQ(S_FALSE, m_mgr->RemoveTaskByChannelId(9999, VARIANT_TRUE)) << "a channel in neither set";
}

// A file that cannot be deleted is treated unlike a row: the removal still succeeds, and the
// programme's name is noted for the person to be told.
TEST_F(RemoveAgain, FilesThatCannotBeDeletedAreRecordedInOrder) {
    SetPlayerHoldAnswers(true);
    std::vector<platform::UniqueFile> held;
    for (long id : {1421L, 1422L}) {
        const CatalogueChannel c = Channel(id, L"small.bin");
        CComPtr<IDownloadingTask> task = AddTask(c);
        ASSERT_TRUE(testing_support::WriteFileBytes(SavePath(c), "x"));
        // Opened with no sharing, so deleting the file fails as long as the handle is open. The
        // vector keeps both handles to the end of the test.
        held.emplace_back(CreateFileW(SavePath(c).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.back());
        // Only the second task is begun, so the list gets one entry from an idle task and one from
        // a task whose request is still waiting for the player.
        if (id == 1422) {
            ASSERT_EQ(S_OK, task->BeginDownload());
            ASSERT_EQ(kTaskStepBegun, Step(task));
        }
        const int stops = PlayerLog().stops;
        EXPECT_EQ(S_OK, m_mgr->RemoveTask(task, VARIANT_TRUE));
        if (id == 1422) {
            EXPECT_EQ(stops + 1, PlayerLog().stops) << "the pending request was not dropped";
        }
    }
    CComBSTR records;
    ASSERT_EQ(S_OK, m_mgr->GetDeleteFileFailRecords(&records));
    // One name for each file, in the order of removal, and each ends with a line break, the last
    // one too.
    EXPECT_EQ(L"Programme 1421\nProgramme 1422\n", std::wstring(records, records.Length()));
    EXPECT_EQ(0, Length(m_downloading)) << "a file in use does not fail the removal";
    EXPECT_EQ(S_OK, m_mgr->ClearDeleteFileFailRecords());
    // Frees the first string before the variable's address is handed out again; otherwise it would
    // leak.
    records.Empty();
    EXPECT_EQ(S_OK, m_mgr->GetDeleteFileFailRecords(&records));
    EXPECT_FALSE(records);
}

// The folder offered depends on hjName: when the last part of the saved folder is exactly that
// name, its parent is offered, otherwise the folder itself. So \Video\Show gives \Video for
// "Show", but stays \Video\Show for "show" or for no name.
struct FolderCase {
    const char* why;
    const wchar_t* hjName;
    const wchar_t* saved;    // the file's folder below the data folder
    const wchar_t* offered;  // the save folder the dialog gets, below the data folder
};

TEST_F(RemoveAgain, DownloadingAgainOffersTheFolderTheFileWasSavedIn) {
    const FolderCase cases[] = {
        {"a collection's own folder: its parent", L"Show", L"\\Video\\Show", L"\\Video"},
        {"a folder differing in letter case", L"show", L"\\Video\\Show", L"\\Video\\Show"},
        {"no collection", L"", L"\\Video\\Show", L"\\Video\\Show"},
    };
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    // CreateDirectoryW makes one level at a time, so the parent comes first.
    CreateDirectoryW((m_data.path() + L"\\Video").c_str(), nullptr);
    CreateDirectoryW((m_data.path() + L"\\Video\\Show").c_str(), nullptr);
    long channelId = 1430;
    for (const FolderCase& fc : cases) {
        SCOPED_TRACE(fc.why);
        const CatalogueChannel c = Channel(++channelId, L"small.bin");
        const std::wstring file = m_data.path() + fc.saved + L"\\" + c.name + L".MP4";
        // Every case passes the same hjId of 9, so the different results come from the name and
        // the folder alone.
        CComPtr<IFinishTask> task = Finished(c, file, fc.hjName, 9);
        // Forgets the calls of the case before, so that exactly one is expected each time.
        m_window->ClearCalls();
        ASSERT_EQ(S_OK, task->ReDownload());
        const auto calls = m_window->CallsOf(kScriptAddDownloadTask);
        ASSERT_EQ(1u, calls.size());
        // The script gets its values by position: 1 is the hjName, 2 the programme's name, 3 the
        // folder and 5 the channel id as text.
        EXPECT_EQ(m_data.path() + fc.offered, calls[0]->ArgText(3));
        EXPECT_EQ(fc.hjName, calls[0]->ArgText(1));
        EXPECT_EQ(c.name, calls[0]->ArgText(2));
        EXPECT_EQ(std::to_wstring(c.channelId), calls[0]->ArgText(5));
        EXPECT_TRUE(InFinishFolder(c.channelId)) << "the finished task went before the new download existed";
        EXPECT_TRUE(testing_support::FileExists(file));
    }
}

// ReDownload returns S_OK in all three rounds: no request can start, the dialog is cancelled, the
// dialog is confirmed. What became of the finished task therefore has to be read from the folder,
// the file and the store.
TEST_F(RemoveAgain, AFinishedTaskGivesWayOnlyToADownloadThatExists) {
    const CatalogueChannel c = Channel(1441, L"small.bin");
    const std::wstring file = m_data.File(L"old.MP4");
    CComPtr<IFinishTask> task = Finished(c, file);

    SetPlayerRequestFails(true);
    ASSERT_EQ(S_OK, task->ReDownload());
    EXPECT_TRUE(InFinishFolder(c.channelId)) << "no request could start, yet the finished task is gone";
    EXPECT_TRUE(testing_support::FileExists(file));
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_FALSE, c.channelId, c.catalogId + 1));
    SetPlayerRequestFails(false);

    NewDownloadAnswer cancel;
    cancel.confirm = false;
    SetNewDownloadAnswer(cancel);
    ASSERT_EQ(S_OK, task->ReDownload());
    // The answer arrives while messages are pumped, not inside ReDownload. The count runs on over
    // the rounds, hence 1 here and 2 for the next answer.
    ASSERT_TRUE(PumpUntil([&] { return NewDownloadLog().answered == 1; }));
    EXPECT_TRUE(InFinishFolder(c.channelId)) << "a cancelled dialog removed the finished task";
    EXPECT_TRUE(testing_support::FileExists(file));

    NewDownloadAnswer confirm;
    confirm.folder = m_data.path();
    SetNewDownloadAnswer(confirm);
    // With the player's answers held back, the new task stays in the downloading folder while it
    // is checked.
    SetPlayerHoldAnswers(true);
    ASSERT_EQ(S_OK, task->ReDownload());
    ASSERT_TRUE(PumpUntil([&] { return NewDownloadLog().answered == 2; }));
    EXPECT_TRUE(Downloading(c.channelId)) << "the confirmed download made no task";
    EXPECT_FALSE(InFinishFolder(c.channelId));
    EXPECT_FALSE(testing_support::FileExists(file)) << "the old file stayed";
    EXPECT_EQ(S_FALSE, m_mgr->GetVideoDownloadState(VARIANT_FALSE, c.channelId, c.catalogId + 1)) << "finished row left";
    // The new row carries the finished task's catalogue id, not the channel's own, so the same
    // pair of ids has moved from finished to downloading.
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId + 1));
}

// The person is asked one question for the channel, and the answer decides about the running task:
// no leaves everything as it was and opens no new-download dialog, yes removes the task and opens
// one.
TEST_F(RemoveAgain, DownloadingAgainAChannelStillDownloadingAsksOnce) {
    SetPlayerHoldAnswers(true);
    SetNewDownloadHold(true);
    const CatalogueChannel c = Channel(1451, L"small.bin");
    CComPtr<IDownloadingTask> running = AddTask(c);
    ASSERT_EQ(S_OK, running->BeginDownload());
    const std::wstring file = m_data.File(L"done.MP4");
    CComPtr<IFinishTask> task = Finished(c, file);
    m_window->SetDialogResult(kTipDialog, 0);
    m_window->ClearCalls();
    ASSERT_EQ(S_OK, task->ReDownload());
    ASSERT_EQ(1u, m_window->DialogsShown().size());
    EXPECT_NE(std::wstring::npos, m_window->CallsOf(kScriptShowModalDialog)[0]->ArgText(1).find(kReplaceQuestion));
    EXPECT_TRUE(m_window->CallsOf(kScriptAddDownloadTask).empty());
    EXPECT_EQ(running.p, Downloading(c.channelId).p);
    EXPECT_EQ(kTaskStepBegun, Step(running)) << "the running task was touched";
    EXPECT_TRUE(InFinishFolder(c.channelId));
    EXPECT_TRUE(testing_support::FileExists(file));

    m_window->SetDialogResult(kTipDialog, 1);
    // Clears the first round's dialog as well, so that the count of 1 below belongs to this round.
    m_window->ClearCalls();
    ASSERT_EQ(S_OK, task->ReDownload());
    EXPECT_EQ(1u, m_window->DialogsShown().size());
    // The running task goes as soon as the question is answered with yes, while the new-download
    // dialog is still held unanswered.
    EXPECT_FALSE(Downloading(c.channelId)) << "agreed: the running task goes";
    EXPECT_EQ(1u, m_window->CallsOf(kScriptAddDownloadTask).size());
}

// Beginning one waiting task can run script that removes another one. A walk over the waiting
// tasks therefore has to make sure that each is still in the folder when its turn comes, not only
// when the walk started.
TEST_F(RemoveAgain, AWaitingTaskRemovedDuringTheWalkIsNotBegun) {
    SetUpLimit(1);
    SetPlayerHoldAnswers(true);
    m_window->SetVipGranted(false);
    CComPtr<IDownloadingTask> running = AddTask(Channel(1461, L"small.bin"));
    CComPtr<IDownloadingTask> vip = AddTask(Channel(1462, L"small.bin"));
    CComPtr<IDownloadingTask> removed = AddTask(Channel(1463, L"small.bin"));
    vip->put_channelType(1);
    ASSERT_EQ(S_OK, running->BeginDownload());
    // The steps are set directly, so both tasks wait without having gone through BeginDownload and
    // its requests.
    vip->put_curState(kTaskStepWaiting);
    removed->put_curState(kTaskStepWaiting);
    // The VIP flow of the first waiting task closes its new-download dialog: the person
    // removes the other waiting task meanwhile.
    CComPtr<CScriptObjectStandin> dialog = MakeScriptObject();
    // Runs inside the walk, on the same call stack, and takes away the task that the walk would
    // reach next.
    dialog->AddMember(L"Close", [&](DISPPARAMS*, VARIANT*) { return m_mgr->RemoveTask(removed, VARIANT_FALSE); });
    ASSERT_EQ(S_OK, RegisterStandin(HOST_CONTRACT(L"newDownload;1462"), static_cast<IDispatch*>(dialog.p)));
    const int requests = PlayerLog().requests;
    // With a limit of 1, the failure of the running task frees the only place and sets off the
    // walk.
    running->SetDownloadingStep(kTaskStepFailed);
    EXPECT_FALSE(Downloading(1463));
    // The test's own reference keeps the removed object alive, so its step can still be read:
    // waiting means that the walk left it alone.
    EXPECT_EQ(kTaskStepWaiting, Step(removed)) << "a removed task was begun outside any folder";
    EXPECT_EQ(requests, PlayerLog().requests);
}

// When the next task's request cannot start, that task fails and frees its place again. If this
// set off another walk, the last task would run into the same missing player, and so on down the
// queue; the chain has to end after one.
TEST_F(RemoveAgain, ARequestThatCannotStartFailsOneTaskNotTheQueue) {
    SetUpLimit(1);
    SetPlayerHoldAnswers(true);
    CComPtr<IDownloadingTask> running = AddTask(Channel(1471, L"small.bin"));
    CComPtr<IDownloadingTask> next = AddTask(Channel(1472, L"small.bin"));
    CComPtr<IDownloadingTask> last = AddTask(Channel(1473, L"small.bin"));
    // The order decides the roles: the first task takes the only place and the others queue behind
    // it.
    for (auto* t : {running.p, next.p, last.p}) ASSERT_EQ(S_OK, t->BeginDownload());
    ASSERT_EQ(kTaskStepWaiting, Step(last));
    SetPlayerRequestFails(true);  // from now on no player answers a request
    // The freed place goes to the next task, whose request fails at once. The last one must still
    // be waiting afterwards, ready for a later try.
    running->SetDownloadingStep(kTaskStepFailed);
    EXPECT_EQ(kTaskStepFailed, Step(next)) << "the next task was begun into the same failure";
    EXPECT_EQ(kTaskStepWaiting, Step(last)) << "one missing player failed the whole queue";
}

// A second request with the same arguments joins the one still open. The caller needs the type and
// id all the same, to recognise the answer when it comes, so both must be filled in as they were
// for the first.
TEST_F(RemoveAgain, ARequestAlreadyUnderWayHandsOutItsRequestId) {
    SetPlayerHoldAnswers(true);
    CComBSTR type1, id1, type2, id2;
    ASSERT_TRUE(m_impl->RequestKyPDownloadInfo(1481, 7, 0, 0, &type1, &id1, 0));
    ASSERT_TRUE(m_impl->RequestKyPDownloadInfo(1481, 7, 0, 0, &type2, &id2, 0));
    EXPECT_EQ(1, PlayerLog().requests);
    // Without this, two empty ids would compare equal and the test would pass with nothing handed
    // out.
    ASSERT_TRUE(id1.Length());
    EXPECT_EQ(std::wstring(id1, id1.Length()), std::wstring(id2 ? id2.m_str : L"", id2.Length()));
    EXPECT_EQ(std::wstring(type1, type1.Length()), std::wstring(type2 ? type2.m_str : L"", type2.Length()));
}

}  // namespace
