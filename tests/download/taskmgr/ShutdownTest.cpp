// The shutdown after downloads: the decision after each change of the downloading tasks, the
// countdown dialog and what follows it, and the full-screen window that must get out of the
// way (only this program's).
#include "tests/download/taskmgr/DownloadMgrFixture.h"

#include "standins/host/NoTypeInfoDispatch.h"
#include "standins/host/RefCounted.h"
#include "standins/host/ShutdownStandins.h"
#include "tests/download/taskmgr/FullScreenWindow.h"
#include "tests/support/OwnDesktop.h"

namespace {

// Dialog results, handlers and the count of shown dialogs all go by this name.
constexpr wchar_t kCountdownDialog[] = L"timingshutdown.xml";

// The download host as the shutdown sees it: SetCheckShutDown clears the manager's request,
// as the download window's does; everything else is not needed here.
class FakeDownloadHost : public NoTypeInfoDispatch<RefCounted<IDownloadHost>> {
public:
    explicit FakeDownloadHost(IDownloadMgr* mgr) : m_mgr(mgr) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // The result is nulled before the interface is checked, so a refused request leaves no
        // stale pointer with the caller.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IDownloadHost))
            return E_NOINTERFACE;
        *out = static_cast<IDownloadHost*>(this);
        AddRef();
        return S_OK;
    }
    STANDIN_REFCOUNT_METHODS
    HRESULT STDMETHODCALLTYPE SetCheckShutDown(long nVal) override {
        // Recorded before it is passed on, so a test can compare both the number of calls and
        // their values. The call then goes back into the manager, which may still be inside its
        // own shutdown method.
        checks.push_back(nVal);
        return m_mgr->SetClkShutDown(nVal);
    }
    // The methods from here on answer with a failure and record nothing; a test that needs one of
    // them has to give it a body first.
    HRESULT STDMETHODCALLTYPE GetAllDownloadingInfo(long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMultiSelectDownloadingInfo(long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CurrentSelectedTask(long, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CurrentSelectedTask(long, IDispatch*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetAllDownloadingInfo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndGetMultiSelectDownloadingInfo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CheckFileValidate(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnCommandHandler(long, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDownloadBtnHandle(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RequestAdUrl(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTaskCounts(long, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SwitchTaskWnd(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenKyDownloadFolder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TransferFileToAndroidDevice(long, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TransferFileToUsbStorDevice(long, BSTR) override { return E_NOTIMPL; }

    std::vector<long> checks;  // SetCheckShutDown arguments

private:
    // No reference is held, so the manager must outlive each call to SetCheckShutDown.
    IDownloadMgr* m_mgr;  // borrowed from the test
};

class Shutdown : public AddDownload {
protected:
    void SetUp() override {
        AddDownload::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lines below would use a manager and a window that may not have been made.
        if (HasFatalFailure()) return;
        // The log is one object shared by the tests, so its counts have to be set back to 0 here.
        ShutdownStandinLog() = ShutdownLog();
        ASSERT_EQ(S_OK, RegisterSystemManager());
        ASSERT_EQ(S_OK, RegisterAutoShutdown());
        // Attach takes over the reference the new object starts with; assigning the pointer would
        // add a second one and leak the host.
        m_host.Attach(new FakeDownloadHost(m_mgr));
        ASSERT_EQ(S_OK, RegisterStandin(HOST_CONTRACT(L"chdownloadwnd_3;1"), static_cast<IDownloadHost*>(m_host.p)));
        // An answer of 1 means the countdown ran out, so a test that sets no handler of its own
        // gets the shutdown.
        m_window->SetDialogResult(kCountdownDialog, 1);
    }
    void TearDown() override {
        // The fixture's reference to the host goes first, while the manager the host points to is
        // still there.
        m_host.Release();
        AddDownload::TearDown();
    }
    size_t Countdowns() const {
        size_t n = 0;
        // Each comparison adds 0 or 1. The count covers the dialogs since the last ClearCalls, so
        // a test with several cases has to clear between them.
        for (const std::wstring& d : m_window->DialogsShown()) n += d == kCountdownDialog;
        return n;
    }
    long Type() {
        // If the getter writes nothing, -1 remains, which differs from the final types the tests
        // expect.
        long type = -1;
        m_mgr->get_ShutDownType(&type);
        return type;
    }
    long Clk() {
        long clk = -1;
        m_mgr->GetClkShutDown(&clk);
        return clk;
    }

    CComPtr<FakeDownloadHost> m_host;
};

// The three flags are put into the manager directly, and `steps` holds one state for each task
// placed in the folder.
struct DecisionCase {
    const char* why;
    long clk, lock, hasItemDown;
    std::vector<long> steps;  // the downloading folder's tasks
    size_t countdowns;
};

TEST_F(Shutdown, TheCountdownComesAtTheFirstIdleCheckAfterABusyOne) {
    // The first row meets every condition: shutdown asked for, no lock, an earlier busy check and
    // no busy task. The others vary these conditions. States 7 and 8 leave the folder idle, while
    // 4, 6 and 10 keep it busy.
    const DecisionCase cases[] = {
        {"idle after busy", 1, 0, 1, {}, 1},
        {"only paused and failed tasks count as idle", 1, 0, 1, {7, 8}, 1},
        {"not asked for", 0, 0, 1, {}, 0},
        {"idle without a busy check before", 1, 0, 0, {}, 0},
        {"a running task", 1, 0, 1, {6}, 0},
        {"a waiting task", 1, 0, 1, {10}, 0},
        {"a batch being added keeps an empty folder busy", 1, 1, 1, {}, 0},
        {"a batch being added with a running task", 1, 1, 1, {4}, 0},
    };
    long channelId = 1600;
    for (const DecisionCase& dc : cases) {
        SCOPED_TRACE(dc.why);
        // The folder is kept between the cases, so tasks of the previous one would decide this one
        // too.
        m_downloading->RemoveAllTasks(VARIANT_FALSE);
        for (long step : dc.steps) AddTask(Channel(++channelId, L"small.bin"))->put_curState(step);
        m_window->ClearCalls();
        // The flags are set last, so whatever removing and adding tasks did to them does not
        // count.
        m_mgr->SetClkShutDown(dc.clk);
        m_mgr->SetLockShutDown(dc.lock);
        m_mgr->SetHasItemDown(dc.hasItemDown);
        // The result is S_OK whether or not a countdown came, so only the count of dialogs tells
        // the cases apart.
        EXPECT_EQ(S_OK, m_mgr->OnShutDown());
        EXPECT_EQ(dc.countdowns, Countdowns());
    }
}

TEST_F(Shutdown, ADownloadThatStopsShutsTheComputerDownOnce) {
    SetPlayerHoldAnswers(true);
    CComPtr<IDownloadingTask> task = AddTask(Channel(1611, L"small.bin"));
    ASSERT_EQ(S_OK, task->BeginDownload());
    m_mgr->SetClkShutDown(1);
    // This check finds the folder busy, and that is what lets the next idle check start the
    // countdown. The flag is not set by hand in this test.
    m_mgr->OnShutDown();
    EXPECT_EQ(0u, Countdowns()) << "a task still runs";
    task->SetDownloadingStep(kTaskStepFailed);
    m_mgr->OnShutDown();
    EXPECT_EQ(1u, Countdowns());
    EXPECT_EQ(1, ShutdownStandinLog().shutdowns);
    EXPECT_EQ(std::vector<long>({0}), m_host->checks) << "the download window was not told";
    // The host passed its 0 on to the manager, so the request reads as cleared.
    EXPECT_EQ(0, Clk());
    EXPECT_EQ(0, Type());
    // The request is made again, but no busy check came in between, so the idle folder must not
    // count a second time. The dialogs are not cleared, hence the total stays at 1.
    m_mgr->SetClkShutDown(1);
    m_mgr->OnShutDown();
    EXPECT_EQ(1u, Countdowns()) << "the same idle folder shut down twice";
    EXPECT_EQ(1, ShutdownStandinLog().shutdowns);
}

struct PopCase {
    const char* why;
    long typeBefore;
    long typeDuringDialog;  // set by the host while the countdown shows, -1 none
    long answer;
    HRESULT result;
    long typeAfter;
    size_t countdowns;
    int shutdowns, timingDialogs;
};

TEST_F(Shutdown, TheCountdownsAnswerDecidesBetweenShutdownAndTheHostsTimer) {
    // The type is a set of bits. A waiting timer, 2, leads to one timing dialog after a cancelled
    // countdown, and the type ends at 0. With the host's own countdown, 1, no second dialog comes
    // up: the call returns S_FALSE and adds 8, which makes 9.
    const PopCase cases[] = {
        {"ran out", 0, -1, 1, S_OK, 0, 1, 1, 0},
        {"cancelled", 0, -1, 0, S_OK, 0, 1, 0, 0},
        {"cancelled with a timed shutdown waiting", 2, -1, 0, S_OK, 0, 1, 0, 1},
        {"the host schedules its timer while the countdown shows", 0, 2, 0, S_OK, 0, 1, 0, 1},
        {"the host's countdown shows", 1, -1, 1, S_FALSE, 1 | 8, 0, 0, 0},
    };
    for (const PopCase& pc : cases) {
        SCOPED_TRACE(pc.why);
        // The log, the window's calls and the host's checks are separate records, and all three
        // are compared below for this case alone.
        ShutdownStandinLog() = ShutdownLog();
        m_window->ClearCalls();
        m_host->checks.clear();
        m_mgr->put_ShutDownType(pc.typeBefore);
        // The handler runs inside PopShutDown, while the dialog is up. It captures the case by
        // reference and so is set anew for each one.
        m_window->SetDialogHandler(kCountdownDialog, [&](const MainWindowCall&) {
            EXPECT_EQ(4, Type() & 4) << "the countdown's bit";
            // Setting the type replaces the whole value, so the new bit is joined to the current
            // one: 4 | 2 gives 6. Writing 2 alone would drop the countdown's bit.
            if (pc.typeDuringDialog >= 0) m_mgr->put_ShutDownType(Type() | pc.typeDuringDialog);
            return pc.answer;
        });
        EXPECT_EQ(pc.result, m_mgr->PopShutDown());
        EXPECT_EQ(pc.typeAfter, Type());
        EXPECT_EQ(pc.countdowns, Countdowns());
        EXPECT_EQ(pc.countdowns, m_host->checks.size()) << "the request is cleared whatever the answer";
        EXPECT_EQ(pc.shutdowns, ShutdownStandinLog().shutdowns);
        EXPECT_EQ(pc.timingDialogs, ShutdownStandinLog().timingDialogs);
    }
    // With nobody to show the dialog the call must still succeed, and it must not leave the
    // countdown's bit behind in the type.
    ASSERT_EQ(S_OK, UnregisterStandin(HOST_CONTRACT(L"ui/mainwindow;1")));
    m_mgr->put_ShutDownType(0);
    EXPECT_EQ(S_OK, m_mgr->PopShutDown()) << "no main window";
    EXPECT_EQ(0, Type());
}

// The top-level window at the screen's origin, as the shutdown finds it.
HWND RootAtOrigin() {
    // The point may hit a child window, so the search climbs to its top-level ancestor before
    // handles or processes are compared.
    HWND hit = WindowFromPoint(POINT{0, 0});
    return hit ? GetAncestor(hit, GA_ROOT) : nullptr;
}

TEST_F(Shutdown, OnlyAFullScreenWindowOfThisProgramIsMinimised) {
    // On the shared desktop a window another test program shows over the origin at the same
    // time would be the one found there.
    testing_support::OwnDesktop desktop;
    ASSERT_TRUE(desktop.Made());
    // A failed ASSERT inside the lambda leaves only the lambda, so `ran` tells whether the body
    // was run, not whether its checks passed.
    const bool ran = desktop.Run([&] {
        HWND own = MakeFullScreenWindow();
        ASSERT_NE(nullptr, own);
        // Unless the window really is the one at the origin, the check for minimising below would
        // prove nothing.
        ASSERT_EQ(own, RootAtOrigin());
        EXPECT_EQ(S_OK, m_mgr->HasFullScreenQuit());
        EXPECT_TRUE(IsIconic(own)) << "the client's full-screen player stayed in the way";
        // Removed before the second half, so that this window cannot be the one found there.
        DestroyWindow(own);

        // Two files serve as signals between the processes: the helper's window is up once the
        // first exists, and writing the second tells the helper to finish.
        const std::wstring marker = m_data.File(L"shown"), stop = m_data.File(L"stop");
        const std::wstring exe = testing_support::ExeDir() + L"\\downloadmgr-host.exe";
        // CreateProcessW may write into the command line, so it gets a modifiable string. The
        // quotes keep paths with spaces in one piece.
        std::wstring line = L"\"" + exe + L"\" --fullscreen \"" + marker + L"\" \"" + stop + L"\"";
        std::wstring desktopName = desktop.StartupName();
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        // The helper must start on this same desktop, or its window would never be at the origin
        // examined here. The string has to live until CreateProcessW returns.
        si.lpDesktop = &desktopName[0];
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ASSERT_TRUE(PumpUntil([&] { return testing_support::FileExists(marker); }, kDownloadTimeoutMs));
        DWORD shownBy = 0;
        GetWindowThreadProcessId(RootAtOrigin(), &shownBy);
        EXPECT_EQ(pi.dwProcessId, shownBy) << "the other program's window is not the one at the origin";
        EXPECT_EQ(S_OK, m_mgr->HasFullScreenQuit());
        // Written only after the call above, so that the helper's exit code can cover what the
        // call did to its window.
        testing_support::WriteFileBytes(stop, "");
        WaitForSingleObject(pi.hProcess, kDownloadTimeoutMs);
        // Starts at a value other than the expected 0, so a failed query cannot pass. A helper
        // that is still running after the wait reports STILL_ACTIVE, which fails as well.
        DWORD code = 2;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(0u, code) << "another program's window was minimised";
    });
    EXPECT_TRUE(ran) << "no thread on the test's own desktop";
}

}  // namespace
