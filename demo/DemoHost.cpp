/*
 * Brings up a process that can download, then offers the operations the demos run on it. Start
 * sets the data folder and the limits, registers the host services, loads tamrel.dll and keeps the
 * download manager in m_mgr; Queue, BeginAll and Tasks use that pointer, so they need a Start that
 * succeeded. Work on the thread advances through window messages, so callers wait with Pump or
 * PumpUntil instead of sleeping. Stop gives the references back before it shuts the object manager
 * down. The remaining functions simulate clicks and turn paths and task states into text.
 */
#include "demo/DemoHost.h"

#include <cstdio>

#include "download/DownloadApi.h"
#include "host/ContractId.h"
#include "platform/ComBSTR.h"
#include "standins/host/ChannelCatalogue.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/DownloadMgrWndStandin.h"
#include "standins/host/FilePathStandin.h"
#include "standins/host/HostStandins.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/NewDownloadDialogStandin.h"
#include "standins/host/PlayerFrameStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"

namespace demo {
namespace {

constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";

// Loads the DLL by its full path in the host folder and looks up one function. A missing DLL and a
// missing export both give nullptr. The module is not freed, which keeps the returned pointer
// valid.
template <class Fn>
Fn Export(const wchar_t* dll, const char* name) {
    const std::wstring path = std::wstring(host_standins::HostFolder()) + L"\\" + dll;
    HMODULE module = LoadLibraryW(path.c_str());
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

CComPtr<host_standins::CMainWindowStandin> g_window;  // the host's main window for the run

}  // namespace

bool DemoHost::Start(const std::wstring& dataFolder, DWORD upLimit, LONGLONG bytesPerSecond) {
    m_data = dataFolder;
    if (FAILED(UbexStartup())) return false;
    auto setAppData = Export<void (*)(const wchar_t*)>(L"zoralib.dll", "ZoraStandinSetAllUserAppData");
    auto setRoots = Export<void (*)(const wchar_t*)>(L"zoralib.dll", "ZoraStandinSetDiskRoots");
    auto setLimits = Export<void(WINAPI*)(LONGLONG, LONGLONG)>(L"KyVodDownload.dll", "KyVodSetLimits");
    // Two of the three exports are required. The disk-roots one may be absent and is then skipped.
    if (!setAppData || !setLimits) return false;
    setAppData(dataFolder.c_str());
    if (setRoots) setRoots(dataFolder.c_str());
    setLimits(bytesPerSecond, -1);

    HKEY key = nullptr;
    // Opens the key or creates it. If that fails, Start goes on without storing the limit.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExW(key, L"UPLIMIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&upLimit), sizeof(upLimit));
        // The registry outlives the process, so a Path value left from before is removed. The
        // error for a value that does not exist is ignored.
        RegDeleteValueW(key, L"Path");
        RegCloseKey(key);
    }
    using namespace host_standins;
    if (FAILED(RegisterPlayerFrame()) || FAILED(RegisterDownloadMgrWnd()) || FAILED(RegisterFilePath()) ||
        FAILED(RegisterChannelManagerFactory()) || FAILED(RegisterSkinManager(nullptr)))
        return false;
    g_window = InstallMainWindow();
    if (!g_window) return false;
    if (FAILED(UbexLoadComponentLibrary(L"tamrel.dll"))) return false;

    CComPtr<IHostServiceManager> services;
    if (FAILED(UbexGetServiceManager(&services)) || !services) return false;
    CComPtr<IUnknown> object;
    CComBSTR contract(HOST_CONTRACT(L"chDownloadMgr;1"));
    if (FAILED(services->GetService(contract, &object)) || !object) return false;
    // QueryInterface sets the pointer to null on failure, so the test of m_mgr below stands in for
    // its result.
    object->QueryInterface(IID_IDownloadMgr, reinterpret_cast<void**>(&m_mgr));
    if (!m_mgr) return false;
    InstallNewDownloadDialog(g_window, m_mgr);
    NewDownloadAnswer answer;
    answer.folder = dataFolder + L"\\Downloads";
    // The folder already exists when a later phase uses the same data folder. The call then fails
    // harmlessly, so its result is not looked at.
    CreateDirectoryW(answer.folder.c_str(), nullptr);
    SetNewDownloadAnswer(answer);
    SetPlayerDownloadMgr(m_mgr);
    m_mgr->AutoBeginNextWaitTask(VARIANT_TRUE);
    return true;
}

// The manager and the main window are released before UbexShutdown, so that no Release call
// reaches an object after the shutdown. g_window is a global: left set, it would be released only
// when the process exits.
void DemoHost::Stop() {
    host_standins::NewDownloadReset();
    host_standins::SetPlayerDownloadMgr(nullptr);
    m_mgr.Release();
    g_window.Release();
    UbexShutdown();
}

void DemoHost::Publish(const std::vector<Programme>& programmes, const std::wstring& loopbackPort,
                       const std::wstring& query) {
    for (const Programme& p : programmes) {
        host_standins::CatalogueChannel c;
        c.channelId = p.channelId;
        // The same catalogue id that Queue passes to downloadChannel; the two must agree for the
        // channel to be found.
        c.catalogId = 1;
        c.name = p.name;
        // query is appended as it stands, so the caller supplies the leading question mark as
        // well.
        c.address = L"http://127.0.0.1:" + loopbackPort + L"/" + p.source + query;
        c.size = p.size;
        host_standins::CatalogueAdd(c);
    }
}

bool DemoHost::Queue(const std::vector<Programme>& programmes, const std::wstring& loopbackPort,
                     const std::wstring& query) {
    // downloadChannel is given an id and a name but no address, so the channels are published
    // first. A failure below stops the loop and leaves the earlier programmes queued.
    Publish(programmes, loopbackPort, query);
    for (const Programme& p : programmes)
        if (FAILED(m_mgr->downloadChannel(p.channelId, 1, CComBSTR(p.name.c_str()), 0, nullptr))) return false;
    return true;
}

void DemoHost::BeginAll() {
    CComPtr<ITaskFolder> folder;
    if (m_mgr->GetTaskFolder(kTaskTypeDownloading, &folder) != S_OK || !folder) return;
    // Starting from 0 means a failed get_length leaves the loop with nothing to do.
    long n = 0;
    folder->get_length(&n);
    for (long i = 0; i < n; ++i) {
        CComPtr<ITask> item;
        if (folder->get_item(i, &item) != S_OK || !item) continue;
        CComPtr<IDownloadingTask> task;
        item->QueryInterface(IID_IDownloadingTask, reinterpret_cast<void**>(&task));
        // The task's state is not looked at here; each item that offers IDownloadingTask gets the
        // call.
        if (task) task->BeginDownload();
    }
}

std::vector<TaskView> DemoHost::Tasks() const {
    std::vector<TaskView> views;
    for (long kind : {kTaskTypeDownloading, kTaskTypeFinished}) {
        CComPtr<ITaskFolder> folder;
        if (m_mgr->GetTaskFolder(kind, &folder) != S_OK || !folder) continue;
        long n = 0;
        folder->get_length(&n);
        for (long i = 0; i < n; ++i) {
            CComPtr<ITask> item;
            if (folder->get_item(i, &item) != S_OK || !item) continue;
            TaskView v;
            item->get_channelId(&v.channelId);
            CComBSTR name;
            item->get_origName(&name);
            // An empty BSTR may be a null pointer, so the string is built from it only when it has
            // a length.
            v.name = name.Length() ? std::wstring(name, name.Length()) : std::wstring();
            item->get_fileSize(&v.total);
            v.finished = kind == 2;
            CComPtr<IDownloadingTask> task;
            item->QueryInterface(IID_IDownloadingTask, reinterpret_cast<void**>(&task));
            // Items without this interface have no step or speed to report. They are shown with
            // current equal to total, which draws a full bar.
            if (task) {
                task->get_curState(&v.step);
                task->get_currentSize(&v.current);
                task->get_curSpeed(&v.speed);
            } else {
                v.current = v.total;
            }
            views.push_back(v);
        }
    }
    return views;
}

// The queue is drained at least once, even for 0 ms. The unsigned subtraction stays right when the
// tick counter wraps: from 0xFFFFFFF0 to 0x00000010 is 32 ms.
void DemoHost::Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Sleeps until a message arrives or 10 ms pass. Without it the loop would keep a processor
        // busy.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

bool DemoHost::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        // Messages are pumped before each test, so done is first asked after about 50 ms, and a
        // timeout of 0 returns false without asking.
        Pump(50);
        if (done()) return true;
    }
    return false;
}

// SendMessageW returns only after the window has handled each message, so the click's effects can
// be read straight afterwards. The real cursor does not move. The release carries no MK_LBUTTON
// because the button is up by then.
void ClickAt(HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

std::wstring ShownPath(const std::wstring& path) {
    wchar_t from[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"TAMREL_DEMO_SHOWN_FROM", from, MAX_PATH);
    std::wstring shown = path;
    // A value too long for the buffer counts as unset. The added backslash keeps a base of Z:\demo
    // from matching Z:\demo2.
    const std::wstring base = n && n < MAX_PATH ? std::wstring(from) + L"\\" : std::wstring();
    if (!base.empty() && shown.size() > base.size() && _wcsnicmp(shown.c_str(), base.c_str(), base.size()) == 0) {
        shown.erase(0, base.size());
    } else if (shown.size() > 2 && _wcsnicmp(shown.c_str(), L"Z:\\", 3) == 0) {
        // Only the drive letter and colon go, so the remaining backslash becomes the leading
        // slash: Z:\tmp\a.png is shown as /tmp/a.png.
        shown.erase(0, 2);
    } else {
        return path;
    }
    for (wchar_t& c : shown) c = c == L'\\' ? L'/' : c;
    return shown;
}

const wchar_t* StepName(long step, bool finished) {
    // Tested first because items without IDownloadingTask keep step 0 in their TaskView.
    if (finished) return L"finished";
    switch (step) {
    case kTaskStepBegun: return L"begun";
    case kTaskStepSegments: return L"segments";
    case kTaskStepReceiving: return L"receiving";
    case kTaskStepPaused: return L"paused";
    case kTaskStepFailed: return L"failed";
    case kTaskStepFinished: return L"finished";
    case kTaskStepWaiting: return L"waiting";
    default: return L"?";
    }
}

void ProgressView::Draw(const std::vector<TaskView>& tasks) {
    const DWORD now = GetTickCount();
    // m_lastPrint is 0 until something has been drawn, so the first block is printed without
    // waiting.
    if (!m_ansi && m_lastPrint && now - m_lastPrint < 1000) return;  // a plain log: one block a second
    m_lastPrint = now;
    // Moves the cursor up over the previous block so the new one overwrites it. This holds only if
    // nothing else was printed in between.
    if (m_ansi && m_lines) std::printf("\x1b[%dA", m_lines);
    for (const TaskView& t : tasks) {
        const int width = 30;
        const double part = t.total > 0 ? static_cast<double>(t.current) / static_cast<double>(t.total) : 0.0;
        // Adding 0.5 rounds to the nearest cell: 1,000,000 of 2,500,000 bytes is 0.4, which fills
        // 12 of 30 cells and prints as 40%.
        const int filled = static_cast<int>(part * width + 0.5);
        char bar[width + 1];
        for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
        bar[width] = 0;
        std::printf("  %-12ls %-9ls [%s] %3d%%  %5.2f / %5.2f MB  %6.0f KB/s%s\n", t.name.c_str(),
                    StepName(t.step, t.finished), bar, static_cast<int>(part * 100.0 + 0.5),
                    static_cast<double>(t.current) / 1e6, static_cast<double>(t.total) / 1e6,
                    t.finished ? 0.0 : static_cast<double>(t.speed) / 1024.0, m_ansi ? "\x1b[K" : "");
    }
    if (!m_ansi) std::printf("\n");
    std::fflush(stdout);
    m_lines = static_cast<int>(tasks.size());
}

}  // namespace demo
