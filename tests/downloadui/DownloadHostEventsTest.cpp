// The download window as the manager's listener and its tool buttons: rows follow every
// event, failures and completions are told, buttons follow the selection.
#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"

namespace {

using namespace downloadui_tests;

// Helpers that read what the window really shows: the update region of a list, the rectangle of a
// row and the enabled state of the tool buttons. The tests compare these after sending an event,
// so they see the effect on the windows and not just the calls made.
class DownloadHostEvents : public DownloadWindow {
protected:
    HWND ListReport(CBaseTaskWnd* list) const { return Report(list).m_hWnd; }
    // The part of the list that waits to be painted; empty when nothing does.
    RECT Invalid(CBaseTaskWnd* list) const {
        RECT r = {0, 0, 0, 0};
        // With FALSE the call neither erases the background nor validates the region, so looking
        // at it does not change what is still to be painted.
        GetUpdateRect(ListReport(list), &r, FALSE);
        return r;
    }
    RECT RowRect(CBaseTaskWnd* list, int row) const {
        RECT r = {0, 0, 0, 0};
        // Column -1 asks for the whole row. The result is in the report's client coordinates, the
        // same as the update rectangle, so the two can be compared directly.
        Report(list).Model().GetItemRect(row, -1, &r, 0);
        return r;
    }
    // The state of the downloading list's four buttons, compared as one value so that a case fails
    // when a single button is wrong.
    struct Buttons {
        bool begin, pause, remove, play;
        bool operator==(const Buttons& o) const {
            return begin == o.begin && pause == o.pause && remove == o.remove && play == o.play;
        }
    };
    // The values are matched to the fields by position, so this order must stay that of the
    // struct: begin, pause, remove, play.
    Buttons DownloadingButtons() const { return {Enabled(kBtnBegin), Enabled(kBtnPause), Enabled(kBtnDelete1), Enabled(kBtnPlay1)}; }
};


// Records the thread of every call the manager makes on it.
class ThreadListener : public Listener {
public:
    explicit ThreadListener(std::vector<Heard>* log) : Listener(9, log) {}
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG a, LONGLONG b, long c, long d, long e, IDispatch* f) override {
        // The id is taken inside the call itself, so it names the thread the manager called on.
        // The call is then passed on, and the listener still logs as its base does.
        threads.push_back(GetCurrentThreadId());
        return Listener::OnProgress(a, b, c, d, e, f);
    }
    std::vector<DWORD> threads;
};

// Starts on the finished list so that adding a task has a list change to cause. The sink is
// already connected when SwitchTaskWnd runs, and one event is expected after the add, so a switch
// asked for by the host is not reported while one caused by a new task is.
TEST_F(DownloadHostEvents, RowsFollowAddedRemovedProgressStoppedAndStepChangedTasks) {
    ASSERT_TRUE(Open());
    EventRecorder sink;
    ASSERT_TRUE(sink.Advise(m_widget));
    m_host->SwitchTaskWnd(2);
    CComPtr<IDownloadingTask> a = AddTaskInStep(1, 7);
    EXPECT_EQ(static_cast<CBaseTaskWnd*>(Downloading()), m_host->GetCurrentList()) << "a new task brings its list up";
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_EQ(kDispidOnChangeWnd, sink.events[0].id);
    CComPtr<IDownloadingTask> b = AddTaskInStep(2, 7);
    EXPECT_EQ(0, PositionOf(Downloading(), 2)) << "the newest task is at the top";
    EXPECT_EQ(1, PositionOf(Downloading(), 1));
    const struct {
        TaskEventCode code;
        const char* name;
    } refreshes[] = {{kTaskEventProgress, "progress"}, {kTaskEventStepChanged, "step changed"}, {kTaskEventStopped, "stopped"}};
    // All three events are expected to do the same thing: mark the row of task 1, which is now the
    // second one shown, for painting.
    for (const auto& r : refreshes) {
        SCOPED_TRACE(r.name);
        // Paints whatever is pending first. Without this the update region could still hold the
        // rows invalidated by the adds, and the comparison below would not show what this one
        // event did.
        UpdateWindow(ListReport(Downloading()));
        Broadcast(r.code, a);
        const RECT invalid = Invalid(Downloading()), row = RowRect(Downloading(), RowOf(Downloading(), 1));
        EXPECT_FALSE(IsRectEmpty(&invalid));
        // Just the vertical extent is compared: the repaint must not reach a neighbouring row, but
        // it may cover less than the row's full width.
        EXPECT_EQ(row.top, invalid.top) << "not the changed row alone";
        EXPECT_EQ(row.bottom, invalid.bottom);
    }
    Broadcast(kTaskEventItemRemoved, b);
    // RowOf gives -2 for a channel the list does not hold.
    EXPECT_EQ(-2, RowOf(Downloading(), 2));
    EXPECT_EQ(0, PositionOf(Downloading(), 1));
    // A task the lists do not hold changes nothing.
    TaskValues other;
    // No row has channel 999, so neither the progress nor the removal may find one; the row of
    // task 1 must be the one left.
    other.channelId = 999;
    CComPtr<IDownloadingTask> stranger = MakeDownloading(other);
    Broadcast(kTaskEventProgress, stranger);
    Broadcast(kTaskEventItemRemoved, stranger);
    EXPECT_EQ(1, Report(Downloading()).Model().GetItemCount());
    sink.Unadvise();
}

// Rows move as others come and go: each event still repaints its own task's row, and each
// removal takes its own task's row.
TEST_F(DownloadHostEvents, EventsFindTheirRowAfterOtherRowsCameAndWent) {
    ASSERT_TRUE(Open());
    std::vector<CComPtr<IDownloadingTask>> tasks;
    // tasks[i] holds channel i + 1. New tasks go to the top, so the list reads 4, 3, 2, 1 from top
    // to bottom after this loop.
    for (long channelId = 1; channelId <= 4; ++channelId) tasks.push_back(AddTaskInStep(channelId, 7));
    // Clears the update region, sends a progress event for the task and expects the invalid band
    // to match the row where that channel stands now. A row index remembered from before an insert
    // or a removal would invalidate a different band.
    const auto expectOnlyRowOf = [&](IDownloadingTask* task, long channelId) {
        SCOPED_TRACE(channelId);
        UpdateWindow(ListReport(Downloading()));
        Broadcast(kTaskEventProgress, task);
        const RECT invalid = Invalid(Downloading()), row = RowRect(Downloading(), RowOf(Downloading(), channelId));
        EXPECT_FALSE(IsRectEmpty(&invalid));
        EXPECT_EQ(row.top, invalid.top) << "not the task's row";
        EXPECT_EQ(row.bottom, invalid.bottom);
    };
    // Leaves 3, 2, 1.
    Broadcast(kTaskEventItemRemoved, tasks[3]);  // the top row goes: every row moves up
    expectOnlyRowOf(tasks[0], 1);
    expectOnlyRowOf(tasks[2], 3);
    // Leaves 3, 1, so channel 3 stands at position 0 and channel 1 at position 1.
    Broadcast(kTaskEventItemRemoved, tasks[1]);  // one in the middle
    EXPECT_EQ(-2, RowOf(Downloading(), 2));
    EXPECT_EQ(0, PositionOf(Downloading(), 3));
    EXPECT_EQ(1, PositionOf(Downloading(), 1));
    expectOnlyRowOf(tasks[0], 1);
    // A new task at the top moves them down again.
    CComPtr<IDownloadingTask> added = AddTaskInStep(5, 7);
    // The list now reads 5, 3, 1, so channel 1 has moved from position 1 to position 2.
    expectOnlyRowOf(tasks[0], 1);
    expectOnlyRowOf(added, 5);
    // Leaves 5, 1. Taking out the middle row once more checks a removal after an insert, not just
    // after other removals.
    Broadcast(kTaskEventItemRemoved, tasks[2]);
    EXPECT_EQ(-2, RowOf(Downloading(), 3));
    EXPECT_EQ(0, PositionOf(Downloading(), 5));
    EXPECT_EQ(1, PositionOf(Downloading(), 1));
    EXPECT_EQ(2, Report(Downloading()).Model().GetItemCount());
}

TEST_F(DownloadHostEvents, ADownloadReachesTheWindowOnItsThreadAndEndsInTheFinishedList) {
    ASSERT_TRUE(Open());
    // Declared before the guard below, so it is destroyed after it: locals go in reverse order,
    // and the manager has let go of the listener by then.
    ThreadListener listener(&m_heard);
    m_mgr->AddDownloadEventListener(&listener);
    // Off the manager on every way out, a failed assertion too: the listener lives on this stack.
    struct Unlisten {
        IDownloadMgr* mgr;
        IDownloadEventFilter* listener;
        ~Unlisten() { mgr->RemoveDownloadEventListener(listener); }
    } unlisten{m_mgr, &listener};
    const CatalogueChannel c = Channel(31, L"medium.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    ASSERT_EQ(0, RowOf(Downloading(), 31));
    ASSERT_EQ(S_OK, task->BeginDownload());
    // The row in the finished list is the sign that the download is complete. The checks that
    // follow pump no more messages, so by this moment the row must have left the downloading list
    // already.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Finished(), 31) >= 0; }, kDownloadTimeoutMs));
    EXPECT_EQ(-2, RowOf(Downloading(), 31));
    // Without this check the loop below would pass over an empty vector and prove nothing about
    // the threads.
    EXPECT_FALSE(listener.threads.empty());
    const DWORD windowThread = GetWindowThreadProcessId(m_window, nullptr);
    for (DWORD thread : listener.threads) EXPECT_EQ(windowThread, thread);
}

TEST_F(DownloadHostEvents, AFailedDownloadIsToldInATip) {
    ASSERT_TRUE(Open());
    // The task is put in step 8, the failed state. Its original name is what the title of the tip
    // begins with.
    CComPtr<IDownloadingTask> task = AddTaskInStep(4, 8);
    task->put_origName(CComBSTR(L"Harbour"));
    // -15 and 1 have messages of their own, about disk space and about a programme that may not be
    // downloaded. 0 and -3 both get the general message, so a code without its own text still
    // produces a tip.
    const struct {
        long error;
        const wchar_t* message;
    } cases[] = {
        {-15, L"文件超过磁盘可用空间,请重新建立任务更换目标磁盘!"},
        {1, L"文件下载失败!该节目禁止下载"},
        {0, L"文件下载失败!"},
        {-3, L"文件下载失败!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Emptied for each case, so that exactly one tip is expected and index 0 is the tip of
        // this case.
        m_skinForm->Clear();
        Broadcast(kTaskEventStopped, task, c.error);
        ASSERT_EQ(1u, m_skinForm->Tips().size());
        EXPECT_EQ(L"Harbour 下载失败!", m_skinForm->Tips()[0].title);
        EXPECT_EQ(std::wstring(c.message), m_skinForm->Tips()[0].message);
        EXPECT_EQ(6000, m_skinForm->Tips()[0].milliseconds);
    }
    m_skinForm->Clear();
    // Called directly instead of through the manager, to see the return value as well. The same
    // callback reports good and bad endings; VARIANT_TRUE must produce no tip, and a null task is
    // answered with S_FALSE.
    EXPECT_EQ(S_OK, m_host->OnStopBinding(VARIANT_TRUE, 0, task));
    EXPECT_TRUE(m_skinForm->Tips().empty()) << "a download that ended well is told as a failure";
    EXPECT_EQ(S_FALSE, m_host->OnStopBinding(VARIANT_FALSE, 0, nullptr));
}

// Observes "downloadfolder.change".
class FolderObserver : public IObserver {
public:
    // Answers for IUnknown and IObserver alone and sets the out pointer to null for other
    // interfaces, as COM asks.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IObserver))) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed because the observer lives on the test's stack and must not be deleted
    // by a Release. No reference keeps it alive, so it has to be taken off the host's list before
    // the test returns.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Observe(IUnknown*, const char* topic, const wchar_t* data) override {
        // Topic and data are joined as "topic:data", for example "downloadfolder.change:add". Null
        // data is recorded as empty text, since a std::wstring cannot be built from a null
        // pointer.
        heard.push_back(std::string(topic) + ":" + Utf8(data ? data : L""));
        return S_OK;
    }
    std::vector<std::string> heard;
};

TEST_F(DownloadHostEvents, AFinishedDownloadIsAnnouncedAndHandedToTheLocalList) {
    ASSERT_TRUE(Open());
    FolderObserver observer;
    ASSERT_EQ(S_OK, AddHostObserver("downloadfolder.change", &observer, 0));
    const std::wstring folder = L"D:\\Video";
    // The folder is stored with a trailing backslash. sizeof of the literal counts the terminating
    // null too, which a REG_SZ value has to include: 10 characters, 20 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path", REG_SZ, L"D:\\Video\\",
                    static_cast<DWORD>(sizeof(L"D:\\Video\\")));
    // A file is handed over when it lies in the download folder or one folder below it. Two
    // folders down is too deep, and "D:\Videos" checks that the folder is compared as a whole name
    // and not as a leading piece of text.
    const struct {
        const wchar_t* path;
        bool handed;
    } cases[] = {
        {L"D:\\Video\\a.mp4", true},
        {L"D:\\Video\\Series\\a.mp4", true},
        {L"D:\\Video\\Series\\Season\\a.mp4", false},
        {L"D:\\Videos\\a.mp4", false},
        {L"E:\\Other\\a.mp4", false},
    };
    long channelId = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        m_mainWindow->ClearCalls();
        observer.heard.clear();
        // The list of added files grows from case to case, so the check is made against its length
        // before the event.
        const size_t before = InstalledChannelManager()->localFilesAdded().size();
        TaskValues v;
        // Raised before use, giving channels 51 to 55, so a row left from one case cannot be taken
        // for the row of the next.
        v.channelId = ++channelId;
        v.name = L"Glaciers";
        v.savePath = c.path;
        CComPtr<IFinishTask> finished = MakeFinished(v);
        // One event has four effects to check: the main window's tip, the observers' "add", the
        // new row and, depending on the path, the hand-over to the local list.
        Broadcast(kTaskEventItemAdded, finished);
        const auto tips = m_mainWindow->CallsOf(L"DownloadFinishTip");
        ASSERT_EQ(1u, tips.size());
        EXPECT_EQ(L"Glaciers", tips[0]->ArgText(0));
        EXPECT_EQ(std::wstring(c.path), tips[0]->ArgText(1));
        EXPECT_EQ(std::vector<std::string>{"downloadfolder.change:add"}, observer.heard);
        EXPECT_GE(RowOf(Finished(), channelId), 0);
        const auto& added = InstalledChannelManager()->localFilesAdded();
        EXPECT_EQ(c.handed ? before + 1 : before, added.size());
        // The expectation above does not stop the test when it fails, and back() on an empty
        // vector is undefined, hence the second condition.
        if (c.handed && !added.empty()) {
            EXPECT_EQ(std::wstring(c.path), added.back());
        }
        observer.heard.clear();
        Broadcast(kTaskEventItemRemoved, finished);
        EXPECT_EQ(std::vector<std::string>{"downloadfolder.change:remove"}, observer.heard);
        EXPECT_EQ(-2, RowOf(Finished(), channelId));
    }
    // Cleared before the task is added, so neither the adding nor the removal of a downloading
    // task may reach the observers.
    observer.heard.clear();
    CComPtr<IDownloadingTask> downloading = AddTaskInStep(70, 7);
    Broadcast(kTaskEventItemRemoved, downloading);
    EXPECT_TRUE(observer.heard.empty()) << "a downloading task's removal was told to the download folder's observers";
    RemoveHostObserver("downloadfolder.change", &observer);
}

// Begin needs a paused or failed row in the selection, pause a running or waiting one, and remove
// any row. Play needs exactly one row that has not failed. So for running and failed together, the
// failed row enables begin, the running one enables pause, and two rows disable play.
TEST_F(DownloadHostEvents, ButtonsFollowTheKindOfSelection) {
    ASSERT_TRUE(Open());
    const long running = 11, waiting = 12, paused = 13, failed = 14, paused2 = 15;
    // The steps stand for the states: 6 running, 10 waiting, 7 paused, 8 failed.
    AddTaskInStep(running, 6);
    AddTaskInStep(waiting, 10);
    AddTaskInStep(paused, 7);
    AddTaskInStep(failed, 8);
    AddTaskInStep(paused2, 7);
    const struct {
        const char* name;
        std::vector<long> rows;
        Buttons want;
    } cases[] = {
        {"nothing selected", {}, {false, false, false, false}},
        {"one running", {running}, {false, true, true, true}},
        {"one waiting", {waiting}, {false, true, true, true}},
        {"one paused", {paused}, {true, false, true, true}},
        {"one failed", {failed}, {true, false, true, false}},
        {"two paused", {paused, paused2}, {true, false, true, false}},
        {"running and failed", {running, failed}, {true, true, true, false}},
        {"running and waiting", {running, waiting}, {false, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows;
        // Rows are looked up by channel, because the newest task is at the top and the order of
        // the adds is not the order shown.
        for (long channel : c.rows) rows.push_back(RowOf(Downloading(), channel));
        SelectRows(Downloading(), rows);
        // The whole set is compared at once, so the four flags are printed in field order to show
        // which one differs.
        EXPECT_TRUE(c.want == DownloadingButtons()) << DownloadingButtons().begin << DownloadingButtons().pause
                                                    << DownloadingButtons().remove << DownloadingButtons().play;
    }
}

TEST_F(DownloadHostEvents, AStaleSelectionOrAFailedTaskLeavesNoWrongButtonEnabled) {
    ASSERT_TRUE(Open());
    CComPtr<IDownloadingTask> a = AddTaskInStep(21, 6);
    SelectRows(Downloading(), {RowOf(Downloading(), 21)});
    ASSERT_TRUE(Enabled(kBtnPlay1));
    // The task fails: it can no longer play.
    a->put_curState(8);
    // Setting the state on the task does not tell the window by itself; this event makes it work
    // out the buttons again although the selection has not changed.
    Broadcast(kTaskEventStopped, a);
    EXPECT_TRUE(Enabled(kBtnBegin));
    EXPECT_FALSE(Enabled(kBtnPause));
    EXPECT_FALSE(Enabled(kBtnPlay1)) << "play stays enabled for a failed task";
    // A report of one selected row whose task is gone: the old task must not set the buttons.
    Report(Downloading()).Model().ClearSelection(FALSE);
    // The record says one row is selected while the model's selection has just been cleared, so no
    // task can be found for it.
    NMREPORTSELCOUNT record = {{ListReport(Downloading()), kIdDownloadingReport, RPTN_SELCOUNT}, 0, 1};
    SendMessageW(Downloading()->m_hWnd, WM_NOTIFY, kIdDownloadingReport, reinterpret_cast<LPARAM>(&record));
    a->put_curState(7);
    // Step 7 would enable begin for a selected task. If the window still held on to the old one,
    // this event would switch the button on.
    Broadcast(kTaskEventStepChanged, a);
    EXPECT_FALSE(Enabled(kBtnBegin)) << "a task no longer selected set the buttons";
    EXPECT_FALSE(Enabled(kBtnPause));
}

TEST_F(DownloadHostEvents, ToolButtonsSendTheirCommandToTheListShown) {
    ASSERT_TRUE(Open());
    CComPtr<IDownloadingTask> a = AddTaskInStep(41, 10), b = AddTaskInStep(42, 10);
    SelectRows(Downloading(), {RowOf(Downloading(), 41)});
    // Both tasks start in step 10, so a step of 7 afterwards can only come from the pause command.
    Click(ButtonWindow(kBtnPause));
    EXPECT_EQ(7, Step(a)) << "the pause button did not pause the selected task";
    EXPECT_NE(7, Step(b)) << "an unselected task was paused";
    SelectRows(Downloading(), {RowOf(Downloading(), 41), RowOf(Downloading(), 42)});
    Click(ButtonWindow(kBtnPause));
    EXPECT_EQ(7, Step(b));
    // The finished list's delete button does nothing while the downloading list is shown.
    ShowWindow(ButtonWindow(kBtnDelete2), SW_SHOW);
    // Shown and enabled by hand, so that what stops the click is the list being shown and not the
    // state of the button.
    EnableWindow(ButtonWindow(kBtnDelete2), TRUE);
    Click(ButtonWindow(kBtnDelete2));
    EXPECT_EQ(2, Length(m_downloading));
    // Switching lists shows each list's buttons; play 1 keeps what it had.
    ShowWindow(ButtonWindow(kBtnPlay1), SW_HIDE);
    SendMessageW(m_window, WM_COMMAND, kIdShowFinished, 0);
    EXPECT_EQ(static_cast<CBaseTaskWnd*>(Finished()), m_host->GetCurrentList());
    EXPECT_TRUE(Shown(kBtnDelete2) && Shown(kBtnPlay2));
    EXPECT_FALSE(Shown(kBtnBegin) || Shown(kBtnPause) || Shown(kBtnDelete1) || Shown(kBtnPlay1));
    // Play 1 was hidden by hand before the lists were switched. Coming back must show the other
    // three buttons but leave this one as it was, which tells restoring from simply showing.
    SendMessageW(m_window, WM_COMMAND, kIdShowDownloading, 0);
    EXPECT_TRUE(Shown(kBtnBegin) && Shown(kBtnPause) && Shown(kBtnDelete1));
    EXPECT_FALSE(Shown(kBtnPlay1)) << "play 1 came back";
    EXPECT_FALSE(Shown(kBtnDelete2) || Shown(kBtnPlay2));
}

TEST_F(DownloadHostEvents, ThePlayingProgrammeIsDownloadedWithItsButton) {
    ASSERT_TRUE(Open());
    Channel(61, L"small.bin");
    // The programme has a channel number but an empty name. The name alone must keep the button
    // from creating a task.
    m_host->playingChannelChanged(61, 7, 0, CComBSTR(L""), nullptr);
    Click(GetDlgItem(m_window, kIdDownloadPlayingBtn));
    EXPECT_EQ(0, Length(m_downloading)) << "a programme without a name was downloaded";
}

}  // namespace
