// The host destroys the download window (IWidget::Destroy) from inside each of its events and
// of each dialog it opens, or lets go of its last reference there (with or without destroying
// it first): nothing crashes, nothing the window had asked about is carried out on a list that
// is gone, and every reference the window and its rows held is given back.
#include <functional>
#include <memory>

#include "module/Module.h"
#include "tests/downloadui/DownloadWindowFixture.h"
#include "tests/downloadui/TaskFixtures.h"
#include "tests/download/kyvod/KyVodTestSupport.h"
#include "tests/support/FreedMemoryRefill.h"
#include "tests/support/TraceLines.h"

namespace {

using namespace downloadui_tests;

// A host's sink of _DownloadHostEvents that destroys the window at one event, once.
class DestroyingSink : public EventRecorder {
public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override {
        EventRecorder::Invoke(id, iid, lcid, flags, params, result, excep, argErr);
        if (id == destroyAt && destroy) {
            auto once = std::move(destroy);
            destroy = nullptr;
            once();
        }
        return S_OK;
    }
    DISPID destroyAt = 0;
    std::function<void()> destroy;  // empty once it ran
};

// Where the host destroys the window.
enum class DestroyIn { Event, Question, Script, SaveDialog };
// What the host does there. (A host that lets go without destroying leaves the window and its
// object standing: the registrations the window holds keep it until its parent goes.)
enum class HostDoes { Destroy, DestroyAndLetGo };

class DestroyFromInside : public DownloadWindow {
protected:
    void SetUp() override {
        DownloadWindow::SetUp();
        if (HasFatalFailure()) return;
        // Whatever the first window of the process makes for good (caches, factories) is
        // counted once, before the count the test compares with.
        ASSERT_TRUE(Open());
        Close();
        m_locksBefore = _Module.GetLockCount();
        ASSERT_TRUE(Open());
        ASSERT_TRUE(m_sink.Advise(m_widget));
    }
    void TearDown() override {
        SetDownloadMgrWndWhileOpen(nullptr);
        if (m_mainWindow) m_mainWindow->SetMemberHandler(nullptr);
        m_sink.Unadvise();
        DownloadWindow::TearDown();
    }
    // Destroys the window as the host would, once; tells whether it did. A host that lets go
    // gives back every reference it holds, the window's last: the object's memory is then
    // overwritten before the window's own code resumes.
    std::function<void()> Destroyer() {
        return [this] {
            if (!m_widget) return;
            m_destroyed = m_widget->Destroy() != FALSE;
            if (m_does == HostDoes::Destroy) return;
            m_sink.Unadvise();
            m_widget.Release();
            m_host = nullptr;
            m_refill = std::make_unique<testing_support::FreedMemoryRefill>(sizeof(CComObject<CDownloadHost>), 4);
        };
    }
    CComPtr<IFinishTask> Finish(long channelId, bool missing) {
        TaskValues v;
        v.channelId = channelId;
        v.name = L"Finished";
        const std::wstring path = m_data.File(L"finished" + std::to_wstring(channelId) + L".mp4");
        v.savePath = path.c_str();
        if (!missing) {
            EXPECT_TRUE(testing_support::WriteFileBytes(path, "a whole programme"));
        }
        CComPtr<IFinishTask> task = MakeFinished(v);
        EXPECT_EQ(S_OK, m_finished->AddTask(task));
        return task;
    }
    // The list's control gets the right click's menu message, as from the system.
    void RightClick(CBaseTaskWnd* list) {
        HWND report = Report(list).m_hWnd;
        RECT client;
        GetClientRect(report, &client);
        POINT at = {client.right / 2, 10};
        ClientToScreen(report, &at);
        SendMessageW(report, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(report), MAKELPARAM(at.x, at.y));
    }
    long Count(ITaskFolder* folder) {
        long n = -1;
        folder->get_length(&n);
        return n;
    }

    DestroyingSink m_sink;
    HostDoes m_does = HostDoes::Destroy;
    bool m_destroyed = false;
    std::unique_ptr<testing_support::FreedMemoryRefill> m_refill;
    long m_locksBefore = 0;
};

TEST_F(DestroyFromInside, TheWindowDestroyedInsideItsEventsAndDialogsLeavesNothingBehind) {
    struct Case {
        const char* name;
        long list;           // the list shown and acted on
        bool oneRow;         // one row selected (else both downloading rows, or the finished one)
        DestroyIn where;
        DISPID event;        // the event that destroys it (DestroyIn::Event)
        const wchar_t* member;  // the main window's member it is destroyed in (DestroyIn::Script)
        long answer;         // what the question answers (DestroyIn::Question)
        std::function<void()> act;
        long downloadingAfter, finishedAfter;  // tasks the manager still has
        const wchar_t* logged;      // a line the list logs when it finds its window gone; null none
        const wchar_t* notLogged;   // a line of the action the answer would have started; null none
    };
    constexpr const wchar_t* kNothingDeleted = L"went while the delete question was open: nothing deleted";
    const std::wstring finishedFile = m_data.File(L"finished21.mp4"), movedFile = m_data.File(L"moved.mp4");
    const Case cases[] = {
        {"the downloading list's context menu", 1, false, DestroyIn::Event, kDispidOnContextMenu, nullptr, 0,
         [this] { RightClick(Downloading()); }, 2, 1, nullptr, nullptr},
        {"the finished list's context menu", 2, true, DestroyIn::Event, kDispidOnContextMenu, nullptr, 0,
         [this] { RightClick(Finished()); }, 2, 1, nullptr, nullptr},
        {"the shut-down state the window reports", 1, false, DestroyIn::Event, kDispidOnSetShutDownState, nullptr, 0,
         [this] { m_host->SetCheckShutDown(1); }, 2, 1, nullptr, nullptr},
        {"the list change a new task brings", 2, true, DestroyIn::Event, kDispidOnChangeWnd, nullptr, 0,
         [this] { AddTaskInStep(30, 7); }, 3, 1, nullptr, nullptr},
        {"the delete button's question", 1, true, DestroyIn::Question, 0, nullptr, 1,
         [this] { Click(ButtonWindow(kBtnDelete1)); }, 2, 1, kNothingDeleted, nullptr},
        {"the host menu's delete-selected question", 1, false, DestroyIn::Question, 0, nullptr, 2,
         [this] { m_host->OnCommandHandler(1, 22); }, 2, 1, kNothingDeleted, nullptr},
        {"the host menu's delete-all question", 1, false, DestroyIn::Question, 0, nullptr, 2,
         [this] { m_host->OnCommandHandler(1, 43); }, 2, 1, kNothingDeleted, nullptr},
        {"the finished list's record-and-file question", 2, true, DestroyIn::Question, 0, nullptr, 2,
         [this] { m_host->OnCommandHandler(2, 3); }, 2, 1, kNothingDeleted, nullptr},
        {"the finished list's re-download question", 2, true, DestroyIn::Question, 0, nullptr, 1,
         [this] { m_host->OnCommandHandler(2, 4); }, 2, 1, nullptr, L"user select to re-download"},
        {"the question over a finished file that is missing", 2, true, DestroyIn::Question, 0, nullptr, 0,
         [this] { m_host->OnCommandHandler(2, 0); }, 2, 1, nullptr, nullptr},
        {"the finished list's move dialog", 2, true, DestroyIn::SaveDialog, 0, nullptr, 0,
         [&] {
             ASSERT_TRUE(testing_support::WriteFileBytes(finishedFile, "a whole programme"));
             FakeShell::Get().saveAnswer = movedFile;
             m_host->OnCommandHandler(2, 5);
         },
         2, 1, L"went while the move dialog was open: nothing moved", L"move file from"},
        {"the task attributes the main window shows", 1, true, DestroyIn::Script, 0, L"ShowDownloadTask", 0,
         [this] { m_host->OnCommandHandler(1, 8); }, 2, 1, nullptr, nullptr},
        {"the main window's tip over a finished download", 2, true, DestroyIn::Script, 0, L"DownloadFinishTip", 0,
         [this] { Finish(40, false); }, 2, 2, nullptr, nullptr},
    };
    for (HostDoes does : {HostDoes::Destroy, HostDoes::DestroyAndLetGo})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(does == HostDoes::Destroy ? "destroyed" : "destroyed and let go of");
        m_does = does;
        if (!m_widget) {
            ASSERT_TRUE(Open());
            ASSERT_TRUE(m_sink.Advise(m_widget));
        }
        CComPtr<IDownloadingTask> a = AddTaskInStep(11, 7), b = AddTaskInStep(12, 7);
        CComPtr<IFinishTask> done = Finish(21, true);
        m_host->SwitchTaskWnd(c.list);
        CBaseTaskWnd* list = c.list == 1 ? static_cast<CBaseTaskWnd*>(Downloading()) : Finished();
        if (c.list == 2) SelectRows(list, {RowOf(list, 21)});
        else if (c.oneRow) SelectRows(list, {RowOf(list, 11)});
        else SelectRows(list, {RowOf(list, 11), RowOf(list, 12)});
        m_destroyed = false;
        m_sink.destroyAt = c.event;
        m_sink.destroy = c.where == DestroyIn::Event ? Destroyer() : nullptr;
        SetDownloadMgrWndAnswer(c.answer);
        if (c.where == DestroyIn::Question) {
            auto destroy = Destroyer();
            SetDownloadMgrWndWhileOpen([destroy](const ShownDialog&) { destroy(); });
        }
        if (c.where == DestroyIn::SaveDialog) FakeShell::Get().whileSaving = Destroyer();
        if (c.where == DestroyIn::Script) {
            auto destroy = Destroyer();
            const std::wstring member = c.member;
            m_mainWindow->SetMemberHandler([destroy, member](const host_standins::MainWindowCall& call) {
                if (call.member == member) destroy();
            });
        }
        {
            testing_support::TraceLines log;
            c.act();
            EXPECT_TRUE(!c.logged || log.Has({c.logged})) << "the list did not find its window gone";
            EXPECT_TRUE(!c.notLogged || !log.Has({c.notLogged})) << "the answer was acted on";
        }
        SetDownloadMgrWndWhileOpen(nullptr);
        m_mainWindow->SetMemberHandler(nullptr);
        FakeShell::Get() = FakeShell();
        m_refill.reset();
        if (c.where == DestroyIn::SaveDialog) {
            EXPECT_TRUE(testing_support::FileExists(finishedFile)) << "the file left for a list that is gone";
            EXPECT_FALSE(testing_support::FileExists(movedFile));
            DeleteFileW(finishedFile.c_str());
        }
        kyvod_test::PumpPending();
        EXPECT_TRUE(m_destroyed) << "the host never got to destroy the window";
        EXPECT_FALSE(IsWindow(m_window));
        if (m_host) {
            EXPECT_EQ(nullptr, m_host->m_hWnd);
            EXPECT_EQ(nullptr, m_host->GetDownloadingList());
            EXPECT_EQ(nullptr, m_host->GetFinishedList());
        }
        // What the user answered was asked in a window that is gone: no task and no file goes.
        EXPECT_EQ(c.downloadingAfter, Count(m_downloading));
        EXPECT_EQ(c.finishedAfter, Count(m_finished));
        // Every reference the window and its rows held comes back once the tasks go.
        m_sink.Unadvise();
        m_widget.Release();
        m_host = nullptr;
        a.Release();
        b.Release();
        done.Release();
        m_downloading->RemoveAllTasks(VARIANT_FALSE);
        m_finished->RemoveAllTasks(VARIANT_FALSE);
        kyvod_test::PumpPending();
        EXPECT_EQ(m_locksBefore, _Module.GetLockCount()) << "a reference the window or a row held was kept";
    }
}

}  // namespace
