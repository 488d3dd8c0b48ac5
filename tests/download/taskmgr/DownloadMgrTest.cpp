// The download manager end to end: tasks driven through IDownloadMgr and IDownloadingTask on
// the host stand-ins, the downloader stand-in and the loopback web server.
#include "tests/download/taskmgr/DownloadMgrFixture.h"

namespace {

TEST_F(DownloadMgr, ATaskRunsThroughEveryStepToTheFinishFolder) {
    const CatalogueChannel c = Channel(101, L"medium.bin");
    Listen(1);
    Listen(2);
    CComPtr<IDownloadingTask> task = AddTask(c);
    ASSERT_TRUE(task);
    // Drops the add event from AddTask, so the log starts with the begin.
    m_heard.clear();

    ASSERT_EQ(S_OK, task->BeginDownload());
    // The step has changed by the time BeginDownload returns, before any message is pumped.
    EXPECT_EQ(kTaskStepBegun, Step(task));
    ASSERT_TRUE(WaitForFinish(c.channelId));

    // Begun, then (after the progress reports) the finished task added before the
    // downloading one is removed; each listener hears all of it, in registration order.
    const std::vector<long> expected = {32, 1, 2};
    EXPECT_EQ(expected, Codes(1, c.channelId));
    EXPECT_EQ(expected, Codes(2, c.channelId));
    ASSERT_GE(m_heard.size(), 2u);
    // The first event reaches listener 1 and then listener 2 before anything else is logged.
    EXPECT_EQ(1, m_heard[0].listener);
    EXPECT_EQ(2, m_heard[1].listener);
    // Progress events are left out of Codes, so the two steps they report are looked for in the
    // raw log.
    bool segment = false, receiving = false;
    for (const Heard& h : m_heard) {
        if (h.code != 8) continue;
        segment |= h.step == kTaskStepSegments;
        receiving |= h.step == kTaskStepReceiving;
    }
    EXPECT_TRUE(segment) << "no progress event on step 5";
    EXPECT_TRUE(receiving) << "no progress event on step 6";

    // The task has left its folder, but the test's own reference keeps the object readable.
    EXPECT_EQ(kTaskStepFinished, Step(task));
    EXPECT_EQ(0, Length(m_downloading));
    EXPECT_EQ(1, Length(m_finished));
    ExpectSameBytes(kyvod_test::LoopbackFile(L"medium.bin"), SavePath(c));
    // VARIANT_FALSE asks about the finished row and VARIANT_TRUE about the downloading one; S_OK
    // means found and S_FALSE not found.
    EXPECT_EQ(S_OK, m_mgr->GetVideoDownloadState(VARIANT_FALSE, c.channelId, c.catalogId)) << "no finished row";
    EXPECT_EQ(S_FALSE, m_mgr->GetVideoDownloadState(VARIANT_TRUE, c.channelId, c.catalogId)) << "downloading row left";
    CComPtr<ITask> finished;
    ASSERT_EQ(S_OK, m_finished->GetItemByChannelId(c.channelId, &finished));
    LONGLONG size = 0;
    finished->get_fileSize(&size);
    EXPECT_EQ(c.size, size);
}

TEST_F(DownloadMgr, APausedTaskResumesFromItsWorkingFiles) {
    const CatalogueChannel c = Channel(102, L"medium.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    // Slows the transfer so that the pause falls in the middle of the file.
    kyvod_test::SetLimits(256 * 1024, -1);
    ASSERT_EQ(S_OK, task->BeginDownload());
    // Waits for bytes as well as the step, because the checks below need a working file with
    // something in it.
    ASSERT_TRUE(PumpUntil([&] {
        LONGLONG got = 0;
        task->get_currentSize(&got);
        return Step(task) == kTaskStepReceiving && got > 0;
    }, kDownloadTimeoutMs));

    // VARIANT_FALSE pauses without beginning a waiting task.
    ASSERT_EQ(S_OK, task->PauseDownload(VARIANT_FALSE));
    EXPECT_EQ(kTaskStepPaused, Step(task));
    EXPECT_EQ(kTaskStepPaused, PreStep(task));
    // Reports queued before the pause arrive now and must leave the step alone.
    kyvod_test::PumpPending();
    EXPECT_EQ(kTaskStepPaused, Step(task)) << "a report from before the pause moved the task";
    // The partial data must outlast the pause: more than nothing, less than the whole file.
    const LONGLONG kept = kyvod_test::FileSize(SavePath(c) + L".kyd");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, c.size);

    kyvod_test::SetLimits(0, -1);
    ASSERT_EQ(S_OK, task->BeginDownload());
    ASSERT_TRUE(WaitForFinish(c.channelId));
    ExpectSameBytes(kyvod_test::LoopbackFile(L"medium.bin"), SavePath(c));
    // The working file must be gone once the download is complete.
    EXPECT_FALSE(testing_support::FileExists(SavePath(c) + L".kyd"));
}

struct FailureCase {
    const char* name;
    bool missingSource;
    LONGLONG freeDisk;     // below 0: the real free space
    long errorCode;        // the stop event's error code
};

// Runs each way of failing with its own channel, 111 and then 112, in one manager. The task must
// end on the failed step, report one error code, and keep the size it was given.
TEST_F(DownloadMgr, AFailedDownloadStopsOnStepEightWithItsRealSize) {
    const FailureCase cases[] = {
        {"missing source", true, -1, 0},
        {"full disk", false, 1000, -15},
    };
    long channelId = 110;
    for (const FailureCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        CatalogueChannel c = Channel(++channelId, L"small.bin");
        // Only the address changes. The size remains that of small.bin, so the check below can
        // tell whether a failed reply replaced it.
        if (fc.missingSource) {
            c.address = kyvod_test::LoopbackUrl(L"no-such-file.bin");
            CatalogueAdd(c);
        }
        kyvod_test::SetLimits(0, fc.freeDisk);
        // Listeners from earlier rounds stay registered, so the second round logs each event
        // twice; the search below keeps the last match.
        Listen(static_cast<int>(channelId));
        CComPtr<IDownloadingTask> task = AddTask(c);
        m_heard.clear();
        ASSERT_EQ(S_OK, task->BeginDownload());
        ASSERT_TRUE(PumpUntil([&] { return Step(task) == kTaskStepFailed; }, kDownloadTimeoutMs));
        // Lets late reports arrive before the final state is checked.
        kyvod_test::PumpPending();

        // Points into m_heard, so it holds only until the next event is logged.
        const Heard* stop = nullptr;
        for (const Heard& h : m_heard)
            if (h.code == 16 && h.channelId == c.channelId) stop = &h;
        ASSERT_NE(nullptr, stop) << "no stop event";
        EXPECT_EQ(fc.errorCode, stop->errorCode);
        LONGLONG size = 0;
        task->get_fileSize(&size);
        EXPECT_EQ(c.size, size) << "the task's size was replaced";
        long speed = -1;
        task->get_curSpeed(&speed);
        EXPECT_EQ(0, speed);
        // Failed tasks stay in the folder: 1 - 0 for channel 111, then 2 - 1 for channel 112.
        EXPECT_EQ(1, Length(m_downloading) - static_cast<long>(channelId - 111)) << "the failed task left its folder";
        kyvod_test::SetLimits(0, -1);
    }
}

// Uses the limit of 3 from SetUp. With the player's answers held back no task can finish, so slots
// change hands only when the test says so.
TEST_F(DownloadMgr, TheFourthOfFourTasksWaitsForASlot) {
    SetPlayerHoldAnswers(true);  // the first three stay on step 4
    Listen(1);
    std::vector<CComPtr<IDownloadingTask>> tasks;
    for (long id = 121; id <= 124; ++id) tasks.push_back(AddTask(Channel(id, L"small.bin")));
    m_heard.clear();
    for (auto& t : tasks) ASSERT_EQ(S_OK, t->BeginDownload());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kTaskStepBegun, Step(tasks[i])) << i;
    EXPECT_EQ(kTaskStepWaiting, Step(tasks[3]));
    // The previous step is still paused: a waiting task has not begun yet.
    EXPECT_EQ(kTaskStepPaused, PreStep(tasks[3]));
    EXPECT_EQ(std::vector<long>({32}), Codes(1, 124)) << "the waiting task's step event, once";
    VARIANT_BOOL running = VARIANT_FALSE;
    m_mgr->hasDownloadingTasks(&running);
    EXPECT_EQ(VARIANT_TRUE, running);

    // Pausing one running task with "begin next" gives its slot to the waiting one.
    ASSERT_EQ(S_OK, tasks[0]->PauseDownload(VARIANT_TRUE));
    EXPECT_EQ(kTaskStepPaused, Step(tasks[0]));
    EXPECT_EQ(kTaskStepBegun, Step(tasks[3]));
    // Three requests from the first tasks and one from the fourth, so waiting itself had sent
    // none.
    EXPECT_EQ(4, PlayerLog().requests);
}

// With one slot, a task whose request fails at once must give the slot back, or the next task
// could not begin.
TEST_F(DownloadMgr, AFailedInformationRequestHoldsNoSlot) {
    SetUpLimit(1);
    Listen(1);
    CComPtr<IDownloadingTask> first = AddTask(Channel(131, L"small.bin"));
    CComPtr<IDownloadingTask> second = AddTask(Channel(132, L"small.bin"));
    m_heard.clear();
    SetPlayerRequestFails(true);
    // BeginDownload still returns S_OK; the failure shows in the step and in the events, 32 for
    // the begin and 16 for the stop.
    ASSERT_EQ(S_OK, first->BeginDownload());
    EXPECT_EQ(kTaskStepFailed, Step(first)) << "no request under way, yet the task kept its slot";
    EXPECT_EQ(std::vector<long>({32, 16}), Codes(1, 131));

    SetPlayerRequestFails(false);
    // Holding the answer keeps the second task on its first step, so the check does not depend on
    // timing.
    SetPlayerHoldAnswers(true);
    ASSERT_EQ(S_OK, second->BeginDownload());
    EXPECT_EQ(kTaskStepBegun, Step(second)) << "the failed task still holds the only slot";
}

// Two listeners hear the stop event, yet it must begin one task, and the one that has waited
// longest.
TEST_F(DownloadMgr, AStopEventBeginsOneWaitingTask) {
    SetUpLimit(1);
    SetPlayerHoldAnswers(true);
    Listen(1);
    Listen(2);
    CComPtr<IDownloadingTask> running = AddTask(Channel(135, L"small.bin"));
    CComPtr<IDownloadingTask> next = AddTask(Channel(136, L"small.bin"));
    CComPtr<IDownloadingTask> last = AddTask(Channel(137, L"small.bin"));
    // The order of these calls matters: the first takes the only slot and the other two queue
    // behind it.
    for (auto* t : {running.p, next.p, last.p}) ASSERT_EQ(S_OK, t->BeginDownload());
    ASSERT_EQ(kTaskStepWaiting, Step(next));
    ASSERT_EQ(kTaskStepWaiting, Step(last));
    // Setting the step directly raises the stop event without a real download having to fail.
    running->SetDownloadingStep(kTaskStepFailed);
    EXPECT_EQ(kTaskStepBegun, Step(next)) << "the stop event did not begin the first waiting task";
    EXPECT_EQ(kTaskStepWaiting, Step(last)) << "one stop event began more than one task";
}

// Requests are tracked by channel. A repeat reports success without reaching the player, and a
// release stops the player once.
TEST_F(DownloadMgr, ASecondRequestForAChannelIsNotStarted) {
    SetPlayerHoldAnswers(true);
    auto* mgr = m_impl;
    EXPECT_EQ(3, mgr->GetStartMode()) << "the skin manager's start mode";
    EXPECT_TRUE(mgr->RequestKyPDownloadInfo(141, 7, 6, 5, nullptr, nullptr, 0));
    EXPECT_EQ(VARIANT_TRUE, PlayerLog().lastOpenEpg);
    EXPECT_EQ(6, PlayerLog().lastStartMode);
    // Other arguments, same channel: still true, but the player's request count stays at 1.
    EXPECT_TRUE(mgr->RequestKyPDownloadInfo(141, 7, 0, 0, nullptr, nullptr, 0));
    EXPECT_EQ(1, PlayerLog().requests);
    EXPECT_TRUE(mgr->ReleaseKyPDownloadInfo(141));
    EXPECT_EQ(1, PlayerLog().stops);
    // The channel was released just above, so there is nothing left to stop.
    EXPECT_FALSE(mgr->ReleaseKyPDownloadInfo(141));
    EXPECT_EQ(1, PlayerLog().stops);
    // Zero answers delivered means that the release also dropped the held one.
    EXPECT_EQ(0, PlayerDeliverHeld()) << "a stopped request still answered";
}

// The listener list changes while an event is being sent out. The one that leaves hears that event
// and no more, and the one after it must not be skipped.
TEST_F(DownloadMgr, AListenerMayRemoveItselfInsideACall) {
    Listener* first = Listen(1);
    Listen(2);
    // Armed before AddTask, so the add event is the call that removes it.
    first->removeSelfFrom = m_mgr;
    CComPtr<IDownloadingTask> task = AddTask(Channel(151, L"small.bin"));  // event 1
    task->SetDownloadingStep(kTaskStepFailed);                             // events 32, 16
    EXPECT_EQ(std::vector<long>({1}), Codes(1, 151));
    EXPECT_EQ(std::vector<long>({1, 32, 16}), Codes(2, 151));
    EXPECT_EQ(S_FALSE, m_mgr->RemoveDownloadEventListener(first)) << "removed twice";
}

// Downloads a programme once, then offers it again as a new task. Beginning that task must
// recognise the completed file and row and move it over without a download.
TEST_F(DownloadMgr, ATaskWhoseFileIsCompleteMovesToTheFinishFolder) {
    const CatalogueChannel c = Channel(161, L"small.bin");
    CComPtr<IDownloadingTask> task = AddTask(c);
    ASSERT_EQ(S_OK, task->BeginDownload());
    ASSERT_TRUE(WaitForFinish(c.channelId));
    // The same programme again: its file is there and its row is completed.
    CComPtr<ITask> finished;
    m_finished->GetItemByChannelId(c.channelId, &finished);
    // Empties the finish folder so that the length of 1 below can only come from the new task.
    m_finished->RemoveTask(c.channelId, 0);
    CComObject<CDownloadingTask>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CDownloadingTask>::CreateInstance(&object));
    CComPtr<IDownloadingTask> again(object);
    again->put_taskType(1);
    again->put_channelId(c.channelId);
    again->put_catalogId(c.catalogId);
    again->put_savePath(CComBSTR(SavePath(c).c_str()));
    again->put_curState(kTaskStepPaused);
    // Added without AddTask's store row, so the completed row of the first run is the one that
    // applies.
    ASSERT_EQ(S_OK, m_downloading->AddTask(again));
    const int requests = PlayerLog().requests;
    // S_FALSE tells that nothing had to be started. The move is complete on return, as no messages
    // are pumped before the checks.
    EXPECT_EQ(S_FALSE, again->BeginDownload());
    EXPECT_EQ(0, Length(m_downloading));
    EXPECT_EQ(1, Length(m_finished));
    // The player must not have been asked again.
    EXPECT_EQ(requests, PlayerLog().requests);
}

struct TipCase {
    long type;
    const wchar_t* text;
    // The dialog's parameter string: text parts separated by semicolons, then a delfile mark for
    // types that have one.
    const wchar_t* shown;
};

// Text is cut after 22 characters: the first case has 30, which gives 22 and 8, while exactly 22
// stays whole. Types 1, 2 and 4 are marked delfile 0, 1 and 3, and type 5 gets no mark.
TEST_F(DownloadMgr, TipDialogTextIsSplitAndMarkedByType) {
    const TipCase cases[] = {
        {2, L"abcdefghijklmnopqrstuv12345678", L"abcdefghijklmnopqrstuv;12345678;delfile=1"},
        {1, L"abcdefghijklmnopqrstuv", L"abcdefghijklmnopqrstuv;delfile=0"},
        {4, L"short", L"short;delfile=3"},
        {5, L"short", L"short"},
    };
    SetDownloadMgrWndAnswer(1);
    for (const TipCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.type);
        DownloadMgrWndDialogs().clear();
        // A value the dialog does not return, so the check at the end proves that the answer was
        // written.
        long answer = -7;
        EXPECT_EQ(S_OK, m_mgr->showTipDlg(tc.type, 0, CComBSTR(tc.text), &answer));
        ASSERT_EQ(1u, DownloadMgrWndDialogs().size());
        EXPECT_EQ(L"downloadTipDlg.xml", DownloadMgrWndDialogs()[0].file);
        EXPECT_EQ(tc.shown, DownloadMgrWndDialogs()[0].text);
        EXPECT_EQ(1, answer);
    }
}

// The dialog's parameters are separated by semicolons, so one inside a programme name would add a
// parameter of its own, here a second delfile.
TEST_F(DownloadMgr, AProgrammeNameCannotChangeTheTipDialogsParameters) {
    ASSERT_EQ(S_OK, RegisterDownloadMgrWnd(HOST_CONTRACT(L"ui/mainwindow;1")));
    auto* mgr = m_impl;
    long answer = 0;
    ASSERT_TRUE(mgr->ShowTipDialog(1, 0, CComBSTR(L"Q?"), CComBSTR(L"Show;delfile=1"), &answer));
    ASSERT_EQ(1u, DownloadMgrWndDialogs().size());
    // The name's semicolon becomes the full-width U+FF1B, which does not separate. The literal is
    // split because the d and e that follow would otherwise be read as more hex digits.
    EXPECT_EQ(std::wstring(L"Q?;Show\xFF1B" L"delfile=1;delfile=0"), DownloadMgrWndDialogs()[0].text);
    DownloadMgrWndDialogs().clear();
    // Without a name its part is left out altogether, with no empty field between the semicolons.
    ASSERT_TRUE(mgr->ShowTipDialog(2, 0, CComBSTR(L"Q?"), nullptr, &answer));
    EXPECT_EQ(L"Q?;delfile=1", DownloadMgrWndDialogs()[0].text);
}

// Works on the built tamrel.dll and not on the fixture's own manager, so it starts and shuts down
// the runtime itself. The class factory and the host service must lead to the same single object.
TEST(DownloadMgrIdentity, TheClassObjectAndTheHostServiceGiveOneObject) {
    ASSERT_EQ(S_OK, UbexStartup());
    const std::wstring dll = testing_support::ExeDir() + L"\\tamrel.dll";
    ASSERT_EQ(S_OK, UbexLoadComponentLibrary(dll.c_str()));
    // Finds the library loaded just above without adding a reference to it.
    HMODULE module = GetModuleHandleW(dll.c_str());
    ASSERT_NE(nullptr, module);
    using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(nullptr, getClassObject);
    {
        // The inner scope releases these pointers before UbexShutdown, while the library's code is
        // still there to run Release.
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, getClassObject(CLSID_DownloadMgr, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        CComPtr<IUnknown> byClass, byService, again;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&byClass)));
        CComPtr<IDownloadMgr> service;
        ASSERT_EQ(S_OK, GetHostService(HOST_CONTRACT(L"chDownloadMgr;1"), &service));
        ASSERT_TRUE(service);
        // COM promises one fixed pointer per object for IUnknown only, so the service is compared
        // through that interface.
        service->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&byService));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&again)));
        EXPECT_EQ(byClass.p, byService.p);
        EXPECT_EQ(byClass.p, again.p);
        // Any non-null outer object will do; a shared object cannot become part of another one, so
        // the factory must refuse.
        CComPtr<IUnknown> outer(byClass);
        CComPtr<IUnknown> aggregated;
        EXPECT_EQ(CLASS_E_NOAGGREGATION,
                  factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)));
    }
    UbexShutdown();
}

}  // namespace
