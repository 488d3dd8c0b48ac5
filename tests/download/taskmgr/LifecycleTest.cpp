// The manager's life around its tasks: ReleaseDownloadMgr, the current-playing record, a
// manager that goes while the host still holds its tasks, the key-expiry timers, and the
// out-parameters of the interface.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include <algorithm>

#include "download/KeyExpireTimers.h"

namespace {

// Drives the manager through its COM interface and checks what it leaves outside itself: rows in
// the store, registry values, sinks held by the passport standin and notices kept by listeners.
// The base fixture supplies m_mgr, m_impl and the store path. A test that needs the passport
// installs it first and makes its manager afterwards, because a manager attaches its sink as it is
// created. The key-timer test works on KeyExpireTimers alone, with a callback of its own in place
// of the manager's.
constexpr wchar_t kOtherKey[] = L"Software\\Tesavo\\Config\\Other";

class Lifecycle : public AddDownload {
protected:
    void TearDown() override {
        // The value lives in the user's registry and would outlast the process, so it goes after
        // each test. Where no test wrote it the delete fails, and that result is ignored.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kOtherKey, L"MinKeyExpireTime");
        AddDownload::TearDown();
    }
    // The stored row of a channel's task, by kind.
    bool StoredRow(long channelId, int kind, TaskInfoRecord* out) {
        // A store object of its own, opened at each call, so the answer is what has been written
        // and not what the manager holds in memory.
        TaskInfoStore store;
        std::vector<TaskInfoRecord> rows;
        // False stands for a store that does not open or load as well as for a missing row; out is
        // then left as it was, so a caller must not read it.
        if (!store.Open(StorePath()) || !store.Load(kind, rows)) return false;
        for (const TaskInfoRecord& r : rows) {
            if (r.ChannelId != channelId) continue;
            *out = r;
            return true;
        }
        return false;
    }
    static void SetMinKeyExpireTime(DWORD ms) {
        HKEY key = nullptr;
        // A fatal assertion returns from this helper only; the calling test goes on and sees the
        // failure in its later checks.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kOtherKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &key, nullptr));
        RegSetValueExW(key, L"MinKeyExpireTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms));
        RegCloseKey(key);
    }
};

// Three tasks in different states go through one release, so that each kind of row is checked, and
// then the calls a host might still make are tried on the emptied manager.
TEST_F(Lifecycle, ReleaseWritesEveryTaskBackAndLeavesNothingToReach) {
    CComPtr<CPassportStandin> passport = InstallPassport();
    ASSERT_TRUE(passport);
    // The fixture's manager was made before the passport was installed and has no sink there. The
    // new one does, which the count of 1 confirms.
    NewManager();
    ASSERT_EQ(1u, passport->sinkCount());
    Listener* listener = Listen(1);
    const CatalogueChannel running = Channel(1301, L"medium.bin");
    const CatalogueChannel paused = Channel(1302, L"small.bin");
    const CatalogueChannel failed = Channel(1303, L"small.bin");
    CComPtr<IDownloadingTask> runningTask = AddTask(running), pausedTask = AddTask(paused), failedTask = AddTask(failed);
    // Gives the paused task progress that the release has to carry into its row.
    pausedTask->put_currentSize(1234);
    failedTask->SetDownloadingStep(kTaskStepFailed);
    // Set before the download begins: the running task must still be receiving at the release,
    // since its row is expected with state 0.
    kyvod_test::SetLimits(128 * 1024, -1);
    ASSERT_EQ(S_OK, runningTask->BeginDownload());
    // Until the row follows the data: rows are written with the samples, once a second.
    TaskInfoRecord row;
    // Both conditions are needed: the step alone can change before a row with data is written, and
    // the size read here is the base for the next report.
    ASSERT_TRUE(PumpUntil([&] {
        return Step(runningTask) == kTaskStepReceiving &&
               StoredRow(running.channelId, TaskInfoStore::kDownloading, &row) && row.CompSize > 0;
    }, kDownloadTimeoutMs));
    // Then a report that takes no sample, as the end of the data brings one: the task knows
    // more than its row.
    static_cast<CDownloadingTask*>(runningTask.p)->PutCurrentSize(row.CompSize + 1);
    // Of the three tasks only this one was begun, hence one timer.
    EXPECT_EQ(1u, m_impl->keyExpireTimers().Count()) << "the running task armed its key timer";
    ASSERT_EQ(S_OK, m_mgr->setDefaultSavePath(CComBSTR(m_data.path().c_str())));
    // Setting the path may already have stored it. With the value deleted, the one found after the
    // release can only come from the release.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path");

    ASSERT_EQ(S_OK, m_mgr->ReleaseDownloadMgr());
    struct Expected {
        CComPtr<IDownloadingTask> task;
        long channelId;
        int downState;
    };
    // The stored state is not the step: 0 is a running task, 1 a paused one, 2 a failed one.
    const Expected expected[] = {{runningTask, running.channelId, 0}, {pausedTask, paused.channelId, 1},
                                 {failedTask, failed.channelId, 2}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << e.channelId);
        ASSERT_TRUE(StoredRow(e.channelId, TaskInfoStore::kDownloading, &row));
        LONGLONG current = 0, total = 0;
        // The host's references keep the tasks readable after the release. Comparing with the task
        // rather than a fixed number allows for data that arrived after the wait above.
        e.task->get_currentSize(&current);
        e.task->get_fileSize(&total);
        EXPECT_EQ(current, row.CompSize) << "the last progress was not written back";
        EXPECT_EQ(total, row.Size);
        EXPECT_EQ(e.downState, row.DownState);
    }
    EXPECT_EQ(0u, m_impl->keyExpireTimers().Count()) << "a key timer outlived the release";
    EXPECT_EQ(0u, passport->sinkCount());
    wchar_t path[MAX_PATH] = {};
    // The registry call counts in bytes, not characters, so the size of the whole array is passed.
    DWORD size = sizeof(path);
    EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", RRF_RT_REG_SZ, nullptr, path, &size));
    EXPECT_EQ(m_data.path(), path);

    // Every later call that needs a folder answers that nothing was done.
    CComPtr<ITaskFolder> folder;
    EXPECT_EQ(S_FALSE, m_mgr->GetTaskFolder(1, &folder));
    EXPECT_FALSE(folder);
    CComPtr<ITask> found;
    EXPECT_EQ(S_FALSE, m_mgr->GetTask(paused.channelId, paused.catalogId, 1, &found));
    EXPECT_EQ(S_FALSE, m_mgr->RemoveTask(pausedTask, VARIANT_TRUE));
    EXPECT_EQ(S_FALSE, m_mgr->RemoveTaskByChannelId(paused.channelId, VARIANT_TRUE));
    EXPECT_EQ(S_FALSE, m_mgr->downloadChannel(1304, 7, CComBSTR(L"New"), 0, nullptr));
    CComPtr<IDownloadingTask> made;
    EXPECT_EQ(S_FALSE, m_mgr->downloadChannel2(pausedTask, &made));
    EXPECT_FALSE(made);
    EXPECT_EQ(S_FALSE, pausedTask->BeginDownload()) << "a task the host still holds reached the released manager";
    EXPECT_TRUE(StoredRow(paused.channelId, TaskInfoStore::kDownloading, &row)) << "a late call removed a row";
    // Starts as true so that a call which writes nothing would be noticed.
    VARIANT_BOOL any = VARIANT_TRUE;
    EXPECT_EQ(S_OK, m_mgr->hasDownloadingTasks(&any));
    EXPECT_EQ(VARIANT_FALSE, any);
    // Drops the notices received before the release; one found below must come from the call that
    // follows.
    listener->playing.clear();
    EXPECT_EQ(S_OK, m_mgr->AddCurrentPlaying(5, 1, 0, CComBSTR(L"x"), nullptr));
    EXPECT_TRUE(listener->playing.empty()) << "the listeners were not let go";
    EXPECT_EQ(S_OK, m_mgr->ReleaseDownloadMgr()) << "a second release";
}

// The counterpart of the release above: with no value in the registry and no path set in this
// test, the release must not create an empty one.
TEST_F(Lifecycle, AReleaseWithoutASavePathWritesNone) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path");
    ASSERT_EQ(S_OK, m_mgr->ReleaseDownloadMgr());
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof(path);
    EXPECT_NE(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", RRF_RT_REG_SZ, nullptr, path, &size));
}

struct PlayingCase {
    const char* why;
    long channelId;
    const wchar_t* name;
    size_t calls;        // per listener entry
};

TEST_F(Lifecycle, TheCurrentPlayingNoticeReachesEachListenerOncePerChange) {
    Listener* a = Listen(1);
    Listener* b = Listen(2);
    // The order matters, as each case starts from what the one before left playing. A repeated
    // programme is announced again, while a repeated clear is not: -5 clears the playing programme
    // and gives one notice, and the 0 after it finds nothing to clear and gives none.
    const PlayingCase cases[] = {
        {"clearing while nothing plays", 0, nullptr, 0},
        {"a programme", 31, L"Show", 1},
        {"the same programme again", 31, L"Show", 1},
        {"cleared", -5, nullptr, 1},
        {"cleared again", 0, nullptr, 0},
    };
    for (const PlayingCase& pc : cases) {
        SCOPED_TRACE(pc.why);
        a->playing.clear();
        b->playing.clear();
        EXPECT_EQ(S_OK, m_mgr->AddCurrentPlaying(pc.channelId, 8, 2, CComBSTR(pc.name), CComBSTR(L"Hj")));
        for (Listener* l : {a, b}) {
            // Fatal, because the checks below index the first notice.
            ASSERT_EQ(pc.calls, l->playing.size());
            if (!pc.calls) continue;
            // A clear passes on the id as it was given, so -5 arrives as -5 even though the record
            // kept afterwards holds 0.
            EXPECT_EQ(pc.channelId, l->playing[0].channelId) << "the received channel id";
            EXPECT_EQ(pc.name ? pc.name : L"", l->playing[0].name);
        }
    }
    a->playing.clear();
    // Code 512 sends the current record to the listener passed in, which shows the stored state
    // without changing it.
    EXPECT_EQ(S_OK, m_mgr->requestEvent(512, a));
    ASSERT_EQ(1u, a->playing.size());
    EXPECT_EQ(0, a->playing[0].channelId) << "the record after a clear";
    EXPECT_EQ(0, a->playing[0].catalogId);
    EXPECT_EQ(L"", a->playing[0].name);
    EXPECT_EQ(L"", a->playing[0].hjName);
    m_mgr->AddCurrentPlaying(40, 9, 1, CComBSTR(L"Now"), nullptr);
    // The call above has already notified this listener; without the clear there would be two
    // notices and the first would not be the answer to the request.
    a->playing.clear();
    EXPECT_EQ(S_OK, m_mgr->requestEvent(512, a));
    ASSERT_EQ(1u, a->playing.size());
    EXPECT_EQ(40, a->playing[0].channelId);
    EXPECT_EQ(L"Now", a->playing[0].name);
    EXPECT_EQ(L"", a->playing[0].hjName) << "a null collection name is kept as empty";
    EXPECT_EQ(S_OK, m_mgr->requestEvent(1, a));
    // Still the one notice from the request before.
    EXPECT_EQ(1u, a->playing.size()) << "another code reports nothing";
}

// The inner scope holds the only reference to a second manager, so leaving it destroys that
// manager while the task and the folder live on.
TEST_F(Lifecycle, TasksAndFoldersTheHostHoldsOutliveTheirManager) {
    CComPtr<CPassportStandin> passport = InstallPassport();
    ASSERT_TRUE(passport);
    CComPtr<IDownloadingTask> task;
    CComPtr<ITaskFolder> folder;
    {
        CComObject<CKyDownloadTaskMgr>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKyDownloadTaskMgr>::CreateInstance(&object));
        // CreateInstance returns an object with a reference count of 0; this pointer takes the
        // first reference and its end destroys the manager.
        CComPtr<IDownloadMgr> other(object);
        // The fixture's manager predates the passport, so this single sink belongs to the second
        // manager.
        ASSERT_EQ(1u, passport->sinkCount());
        ASSERT_EQ(S_OK, other->GetTaskFolder(1, &folder));
        CComObject<CDownloadingTask>* made = nullptr;
        ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&made));
        task = made;
        task->put_taskType(1);
        task->put_channelId(1311);
        task->put_curState(kTaskStepPaused);
        ASSERT_EQ(S_OK, folder->AddTask(task));
    }
    EXPECT_EQ(0u, passport->sinkCount()) << "the passport still calls the destroyed manager";
    EXPECT_EQ(S_FALSE, task->BeginDownload());
    EXPECT_EQ(S_FALSE, task->PauseDownload(VARIANT_TRUE));
    // The result is not checked: the call has only to get through without reaching the destroyed
    // manager.
    task->SetDownloadingStep(kTaskStepFailed);
    // The folder keeps its own list and can still find and remove the task.
    EXPECT_EQ(S_OK, folder->RemoveTask(1311, 0));
}

TEST_F(Lifecycle, KeyTimersFireOncePerChannelAndNeverIntoTheirOwner) {
    // Must come before the timers are armed; it brings the expiry down to 20 ms so that the waits
    // below can be short.
    SetMinKeyExpireTime(20);
    struct Fired {
        std::vector<long> channels;
        // The callback is a plain function with a context pointer, so the collecting object is
        // passed through self.
        static void Record(void* self, long channelId) { static_cast<Fired*>(self)->channels.push_back(channelId); }
    } fired;
    {
        // Declared inside the scope, after the collector, so the timers are destroyed while the
        // collector can still record a late call.
        KeyExpireTimers timers(&Fired::Record, &fired);
        timers.Arm(5, nullptr);
        // A channel whose id is the first timer's id must get a timer of its own.
        const long other = static_cast<long>(timers.TimerOf(5)) == 5 ? 6 : static_cast<long>(timers.TimerOf(5));
        // If channel 5 got timer 1234, the other channel is 1234; if it got timer 5, the other is
        // 6, as the two channels must differ. A 0 would mean that no timer was set.
        ASSERT_NE(0, other);
        timers.Arm(other, nullptr);
        timers.Arm(5, nullptr);  // re-armed: the first timer is gone
        EXPECT_EQ(2u, timers.Count());
        EXPECT_NE(timers.TimerOf(5), timers.TimerOf(other));
        ASSERT_TRUE(PumpUntil([&] { return fired.channels.size() >= 2; }));
        // Goes on pumping after both have fired, to give a replaced or repeating timer the time to
        // show itself as a third entry.
        PumpUntil([] { return false; }, 100);
        std::vector<long> sorted = fired.channels;
        std::sort(sorted.begin(), sorted.end());
        // Sorted because the order of firing is not fixed. Comparing the whole list also rules out
        // a second call for either channel.
        EXPECT_EQ(std::vector<long>({std::min(5L, other), std::max(5L, other)}), sorted);
        EXPECT_EQ(0u, timers.Count());
        // Left pending on purpose: the scope ends before it is due.
        timers.Arm(7, nullptr);
    }
    fired.channels.clear();
    // 150 ms is well past the 20 ms expiry, so a timer that survived would have fired by now.
    PumpUntil([] { return false; }, 150);
    EXPECT_TRUE(fired.channels.empty()) << "a timer fired after its owner was gone";
}

TEST_F(Lifecycle, OutParametersAreEmptiedWhateverTheResult) {
    // A non-null value that points at nothing, to tell an emptied out-parameter from an untouched
    // one. The variables below are raw pointers because a smart pointer would try to release it.
    auto* junk = reinterpret_cast<void*>(static_cast<INT_PTR>(1));
    ITaskFolder* folder = static_cast<ITaskFolder*>(junk);
    EXPECT_EQ(S_FALSE, m_mgr->GetTaskFolder(5, &folder));
    EXPECT_EQ(nullptr, folder);
    ITask* task = static_cast<ITask*>(junk);
    EXPECT_EQ(S_FALSE, m_mgr->GetTask(0, 0, 1, &task));
    EXPECT_EQ(nullptr, task);
    IDispatch* option = static_cast<IDispatch*>(junk);
    EXPECT_EQ(S_FALSE, m_mgr->GetTaskPlayInfo(999, &option));
    EXPECT_EQ(nullptr, option);
    IDownloadingTask* made = static_cast<IDownloadingTask*>(junk);
    EXPECT_EQ(E_POINTER, m_mgr->downloadChannel2(nullptr, &made));
    EXPECT_EQ(nullptr, made);
    BSTR records = static_cast<BSTR>(junk);
    EXPECT_EQ(S_OK, m_mgr->GetDeleteFileFailRecords(&records));
    // A null BSTR counts as an empty string, so no records and a null result agree.
    EXPECT_EQ(nullptr, records);
    ICollectionFolder* collection = static_cast<ICollectionFolder*>(junk);
    EXPECT_EQ(S_OK, m_mgr->GetCollectionFolder(&collection));
    EXPECT_EQ(nullptr, collection) << "no collection yet";
    // Both windows are taken away so that the question below has nowhere to appear; the calls
    // above do not depend on this.
    ASSERT_EQ(S_OK, UnregisterStandin(HOST_CONTRACT(L"ui/mainwindow;1")));
    ASSERT_EQ(S_OK, UnregisterStandin(L"DownloadMgrWnd"));
    // Any value but 0 would do, to show that the answer is written.
    long answer = 5;
    EXPECT_EQ(S_OK, m_mgr->showTipDlg(1, 0, CComBSTR(L"Q"), &answer));
    EXPECT_EQ(0, answer) << "no dialog was shown";

    // A null out-pointer: E_POINTER, except where the interface gives E_INVALIDARG.
    EXPECT_EQ(E_POINTER, m_mgr->GetTaskFolder(1, nullptr));
    EXPECT_EQ(E_POINTER, m_mgr->GetCollectionFolder(nullptr));
    EXPECT_EQ(E_POINTER, m_mgr->get_ShutDownType(nullptr));
    EXPECT_EQ(E_POINTER, m_mgr->get_ShutWithEnd(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_mgr->GetClkShutDown(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_mgr->GetLockShutDown(nullptr));
    EXPECT_EQ(E_INVALIDARG, m_mgr->GetMaxDownloader(nullptr));

    CComObject<CDownloadingTask>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
    // A task outside any folder is enough here, since the null check must not depend on a manager.
    CComPtr<IDownloadingTask> t(object);
    EXPECT_EQ(E_POINTER, t->get_preState(nullptr));
    EXPECT_EQ(E_POINTER, t->get_curState(nullptr));
    EXPECT_EQ(E_POINTER, t->get_currentSize(nullptr));
    EXPECT_EQ(E_POINTER, t->get_tkCount(nullptr));
    EXPECT_EQ(E_POINTER, t->get_curSpeed(nullptr));
    EXPECT_EQ(E_POINTER, t->get_dt(nullptr));
    EXPECT_EQ(E_POINTER, t->get_drag(nullptr));
    EXPECT_EQ(E_POINTER, t->get_url(nullptr));
    EXPECT_EQ(E_POINTER, t->get_PlayOption(nullptr));
}

}  // namespace
