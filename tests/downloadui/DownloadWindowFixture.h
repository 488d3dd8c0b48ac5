#pragma once
// The download window under test: a CDownloadHost embedded in a parent window of the test's
// own, over the download manager fixture and the host's stand-ins (skin manager on the default
// skin, main window, passport, message manager, tip windows, channel manager, player), with a
// shell of the test's own that records what the window asks it to open.
#include <windows.h>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "downloadui/BaseTaskWnd.h"
#include "downloadui/DownloadHost.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "downloadui/FinishTaskWnd.h"
#include "graphics/GfxLibrary.h"
#include "graphics/RenderText.h"
#include "graphics/SkinImageCache.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "standins/host/BalloonTipStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/MsgManagerStandin.h"
#include "standins/host/PlayerStandin.h"
#include "tests/download/taskmgr/DownloadMgrFixture.h"
#include "testsupport/MessageRecorder.h"
#include "tests/support/StackDispatch.h"
#include "testsupport/WindowPicture.h"

namespace {

// One call the window made on the shell, or the save dialog it opened.
struct ShellCall {
    std::wstring verb, file, parameters, directory;
    DWORD dialogFlags = 0;  // the save dialog's OFN_ flags; 0 for a shell call
};

// What the fake shell did and how the save dialog answers (an empty answer cancels).
struct FakeShell {
    std::vector<ShellCall> calls;
    std::wstring saveAnswer;
    std::function<void()> whileSaving;  // runs while the save dialog is open; empty: nothing
    static FakeShell& Get() {
        static FakeShell shell;
        return shell;
    }
    static HINSTANCE Execute(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                             const wchar_t* directory, int) {
        Get().calls.push_back({verb ? verb : L"", file ? file : L"", parameters ? parameters : L"",
                               directory ? directory : L"", 0});
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    }
    static BOOL SaveDialog(OPENFILENAMEW* dialog) {
        ShellCall call;
        call.verb = L"save dialog";
        call.file = dialog->lpstrFile;
        call.dialogFlags = dialog->Flags;
        Get().calls.push_back(call);
        if (Get().whileSaving) Get().whileSaving();
        if (Get().saveAnswer.empty() || Get().saveAnswer.size() >= dialog->nMaxFile) return FALSE;
        wcscpy_s(dialog->lpstrFile, dialog->nMaxFile, Get().saveAnswer.c_str());
        return TRUE;
    }
    static const DownloadShellCalls* Calls() {
        static const DownloadShellCalls calls = {Execute, SaveDialog};
        return &calls;
    }
};

// A sink of _DownloadHostEvents that keeps every event with its arguments.
class EventRecorder : public testing_support::StackDispatch<IDispatch> {
public:
    struct Event {
        DISPID id;
        std::vector<long> args;  // VT_I4 and VT_BOOL arguments as longs, in call order
    };
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return QueryFor(iid, DIID__DownloadHostEvents, out);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        Event e{id, {}};
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
            const VARIANT& v = params->rgvarg[i - 1];
            e.args.push_back(v.vt == VT_BOOL ? v.boolVal : v.lVal);
        }
        events.push_back(e);
        return S_OK;
    }
    // Connects to the source's _DownloadHostEvents; false when it would not.
    bool Advise(IUnknown* source) {
        CComQIPtr<IConnectionPointContainer> container(source);
        if (!container || FAILED(container->FindConnectionPoint(DIID__DownloadHostEvents, &m_point))) return false;
        return SUCCEEDED(m_point->Advise(static_cast<IDispatch*>(this), &m_cookie));
    }
    void Unadvise() {
        if (m_point && m_cookie) m_point->Unadvise(m_cookie);
        m_point.Release();
        m_cookie = 0;
    }
    std::vector<Event> events;

private:
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

inline std::wstring DefaultSkinFolder() {
    std::wstring bin = testing_support::ExeDir();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\skins\\default";
}

// The default skin's file with its text changed by edit, written into folder.
// The default skin's download window in folder (which exists), its text passed through edit.
inline std::wstring SkinVariant(const std::wstring& folder, const std::function<std::string(std::string)>& edit) {
    std::string text;
    const std::wstring from = DefaultSkinFolder() + L"\\download\\", to = folder + L"\\download\\";
    EXPECT_TRUE(ReadFileBytes(from + L"dtconfig_3.xml", &text));
    // The images are the default skin's, copied: a skin names only files of its own folder.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW((from + L"*.png").c_str(), &found);
    EXPECT_NE(INVALID_HANDLE_VALUE, find);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            CopyFileW((from + found.cFileName).c_str(), (to + found.cFileName).c_str(), FALSE);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    EXPECT_TRUE(testing_support::WriteFileBytes(to + L"dtconfig_3.xml", edit(text)));
    return folder;
}

inline std::wstring SkinVariant(const TempDir& folder, const std::function<std::string(std::string)>& edit) {
    return SkinVariant(folder.path(), edit);
}

class DownloadWindow : public DownloadMgr {
protected:
    void SetUp() override {
        DownloadMgr::SetUp();
        if (HasFatalFailure()) return;
        // The manager fixture ends the module after each test, and the drawing library with it;
        // the library is probed once per process, so it is bound again here.
        if (!GetGfxLibrary()) SetGfxLibrary(LoadGfxLibrary());
        ASSERT_TRUE(GetGfxLibrary()) << "libvanto.dll beside the test";
        ASSERT_EQ(S_OK, RegisterStandin(HOST_CONTRACT(L"chDownloadMgr;1"), m_mgr));
        m_mainWindow = InstallMainWindow();
        m_passport = InstallPassport();
        m_messages = InstallMsgManager();
        m_skinForm = InstallBalloonTip(kSkinFormServiceName);
        m_balloon = InstallBalloonTip(kBalloonTipServiceName);
        m_player = InstallPlayer();
        ASSERT_TRUE(m_mainWindow && m_passport && m_messages && m_skinForm && m_balloon && m_player);
        ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
        FakeShell::Get() = FakeShell();
        DownloadMgrWndDialogs().clear();
        SetDownloadMgrWndAnswer(0);
    }
    void TearDown() override {
        Close();
        m_mainWindow.Release();
        m_passport.Release();
        m_messages.Release();
        m_skinForm.Release();
        m_balloon.Release();
        m_player.Release();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"Path");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDownloadKey, L"FirstShowPlaying");
        CSkinImageCache::GetInstance()->ClearCache();
        DownloadMgr::TearDown();
    }

    // Makes the window over the skin folder (the default skin when empty), sized as the host
    // would; false when it was not made.
    bool Open(const std::wstring& skinFolder = std::wstring()) {
        EXPECT_EQ(S_OK, RegisterSkinManager(skinFolder.empty() ? DefaultSkinFolder().c_str() : skinFolder.c_str()));
        CComObject<CDownloadHost>* object = nullptr;
        if (FAILED(CComObject<CDownloadHost>::CreateInstance(&object))) return false;
        m_widget = static_cast<IWidget*>(object);
        m_host = object;
        m_host->SetShellCalls(FakeShell::Calls());
        m_window = m_widget->Create(m_parent.hwnd(), 0);
        if (!m_window) return false;
        SetWindowPos(m_window, nullptr, 0, 0, 820, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
        kyvod_test::PumpPending();
        return true;
    }
    void Close() {
        if (m_widget) m_widget->Destroy();
        m_widget.Release();
        m_host = nullptr;
        m_window = nullptr;
        kyvod_test::PumpPending();
    }

    CDownloadingTaskWnd* Downloading() const { return m_host->GetDownloadingList(); }
    CFinishTaskWnd* Finished() const { return m_host->GetFinishedList(); }
    CReportCtrl3& Report(CBaseTaskWnd* list) const { return list->GetReport(); }
    HWND ButtonWindow(DownloadToolButton b) const { return m_host->GetToolButton(b)->m_hWnd; }
    bool Enabled(DownloadToolButton b) const { return IsWindowEnabled(ButtonWindow(b)) != FALSE; }
    bool Shown(DownloadToolButton b) const { return IsWindowVisible(ButtonWindow(b)) != FALSE; }
    // A user's click on a window: the press and the release in its middle.
    static void Click(HWND window) {
        RECT r;
        GetClientRect(window, &r);
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window, WM_LBUTTONUP, 0, at);
    }
    // What the manager broadcasts to its listeners, the window among them.
    void Broadcast(TaskEventCode code, IUnknown* task, long errorCode = 0) {
        TaskEventData data;
        CComQIPtr<IDispatch> dispatch(task);
        data.task = dispatch;
        data.errorCode = errorCode;
        DownloadMgr::m_impl->BroadcastEvent(code, &data);
    }
    // A task of the downloading folder (whose addition the manager announces) put in a step.
    CComPtr<IDownloadingTask> AddTaskInStep(long channelId, long step, const std::wstring& source = L"small.bin") {
        CComPtr<IDownloadingTask> task = AddTask(Channel(channelId, source));
        if (task) task->put_curState(step);
        return task;
    }
    // Selects the rows (item indices) with a user's clicks: the first plainly, the others with
    // Ctrl held; no rows clears the selection.
    void SelectRows(CBaseTaskWnd* list, const std::vector<int>& rows) {
        CReportCtrl3& report = Report(list);
        if (rows.empty()) {
            report.Model().ClearSelection(TRUE);
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            RECT cell = {};
            report.Model().GetItemRect(rows[i], 1, &cell, 0);
            const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            const WPARAM keys = i ? MK_CONTROL : 0;
            SendMessageW(report.m_hWnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
            SendMessageW(report.m_hWnd, WM_LBUTTONUP, keys, at);
        }
    }
    // The task's file complete on disk and in the store, as after a download that ended.
    void MarkComplete(IDownloadingTask* task) {
        CComBSTR path;
        long taskId = 0, channelId = 0, catalogId = 0;
        task->get_savePath(&path);
        task->get_taskIdInDb(&taskId);
        task->get_channelId(&channelId);
        task->get_catalogId(&catalogId);
        ASSERT_TRUE(testing_support::WriteFileBytes(std::wstring(path, path.Length()), "a whole programme"));
        TaskInfoRecord record;
        record.TaskId = taskId;
        record.ChannelId = channelId;
        record.CatalogId = catalogId;
        record.IsCompleted = 1;
        record.DownDir = std::wstring(path, path.Length());
        ASSERT_EQ(1, DownloadMgr::m_impl->UpdateTaskInStore(record));
    }
    // The colour a window paints at a point of its client area.
    static DWORD PixelAt(HWND window, int x, int y) {
        testing_support::Picture picture;
        if (FAILED(testing_support::PaintWindowPicture(window, &picture)) || x >= picture.width || y >= picture.height)
            return 0;
        return picture.at(x, y);
    }
    // The row (item index) of the task's channel in a list, -2 when none.
    int RowOf(CBaseTaskWnd* list, long channelId) const {
        return list->GetReport().Model().FindIndexByKey(static_cast<UINT>(channelId));
    }
    // Where the row of the task's channel is shown, from the top; -2 when nowhere.
    int PositionOf(CBaseTaskWnd* list, long channelId) const {
        const int row = RowOf(list, channelId);
        return row < 0 ? row : list->GetReport().Model().IndexToPosition(row);
    }

    testing_support::TestParentWindow m_parent{900, 520};
    CComPtr<IWidget> m_widget;
    CDownloadHost* m_host = nullptr;  // the object behind m_widget
    HWND m_window = nullptr;
    CComPtr<CMainWindowStandin> m_mainWindow;
    CComPtr<CPassportStandin> m_passport;
    CComPtr<CMsgManagerStandin> m_messages;
    CComPtr<CBalloonTipStandin> m_skinForm, m_balloon;
    CComPtr<CPlayerStandin> m_player;
};

}  // namespace
