// The download window's cost on the way of progress events: the downloading list with 1,000
// tasks, the manager broadcasting to three listeners (the window and two that only count),
// against the same broadcasts with the window not listening; and the repaint that follows one
// event (the changed row) against a repaint of the whole list.
#include <windows.h>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "dll/ObjectMap.h"
#include "download/DownloadingTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "downloadui/DownloadHost.h"
#include "downloadui/DownloadingTaskWnd.h"
#include "graphics/GfxLibrary.h"
#include "module/Module.h"
#include "ReportCtrl_download/ReportCtrl3.h"
#include "standins/host/HostStandins.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/host/MsgManagerStandin.h"
#include "standins/host/SkinManagerStandin.h"
#include "standins/ubex/Ubex.h"

namespace {

constexpr int kTasks = 1000;
constexpr int kEventsPerRun = 20000;
constexpr int kRepaintsPerRun = 200;
constexpr int kPairs = 7;

std::wstring DefaultSkinFolder() {
    std::wstring bin = host_standins::HostFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\skins\\default";
}

// A top-level window standing in for the host's frame.
HWND MakeFrame() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TamrelBenchFrame";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 820, 440, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

void Run() {
    using namespace host_standins;
    const bench::BenchFolder data(L"window");
    using SetFolderFn = void (*)(const wchar_t*);
    auto setAppData = reinterpret_cast<SetFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"zoralib.dll"), "ZoraStandinSetAllUserAppData")));
    if (!setAppData || FAILED(RegisterSkinManager(DefaultSkinFolder().c_str()))) {
        std::printf("download window: the host stand-ins are missing\n");
        return;
    }
    setAppData(data.path().c_str());
    CComPtr<CMainWindowStandin> mainWindow = InstallMainWindow();
    CComPtr<CMsgManagerStandin> messages = InstallMsgManager();
    CComObject<CKyDownloadTaskMgr>* manager = nullptr;
    if (FAILED(CComObject<CKyDownloadTaskMgr>::CreateInstance(&manager))) return;
    CComPtr<IDownloadMgr> mgr(manager);
    RegisterStandin(HOST_CONTRACT(L"chDownloadMgr;1"), mgr);
    CComPtr<ITaskFolder> folder;
    mgr->GetTaskFolder(kTaskTypeDownloading, &folder);
    std::vector<CComPtr<IDownloadingTask>> tasks;
    for (int i = 1; i <= kTasks; ++i) {
        CComObject<CDownloadingTask>* t = nullptr;
        if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&t))) return;
        CComPtr<IDownloadingTask> task(t);
        task->put_taskType(1);
        task->put_channelId(i);
        task->put_curState(6);
        task->put_fileSize(100LL << 20);
        folder->AddTask(task);
        tasks.push_back(task);
    }
    bench::CountingListener counting[2];
    for (auto& l : counting) mgr->AddDownloadEventListener(&l);

    const HWND frame = MakeFrame();
    CComObject<CDownloadHost>* host = nullptr;
    if (FAILED(CComObject<CDownloadHost>::CreateInstance(&host))) return;
    CComPtr<IWidget> widget(static_cast<IWidget*>(host));
    const HWND window = widget->Create(frame, 0);
    if (!window || !host->GetDownloadingList()) {
        std::printf("download window: not made\n");
        return;
    }
    SetWindowPos(window, nullptr, 0, 0, 820, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
    CReportCtrl3& report = host->GetDownloadingList()->GetReport();
    UpdateWindow(window);
    IDownloadEventFilter* windowListener = static_cast<IDownloadEventFilter*>(host);

    // Events spread over every task, most of them on rows out of view, as 1,000 downloads make them.
    std::vector<TaskEventData> events(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        events[i].task = CComQIPtr<IDispatch>(tasks[i]);
        events[i].curSize = 1 << 20;
        events[i].totalSize = 100LL << 20;
    }
    auto broadcast = [&] {
        return bench::Time([&] {
            for (int n = 0; n < kEventsPerRun; ++n) {
                tasks[(n * 7) % kTasks]->put_currentSize(n);
                manager->BroadcastEvent(kTaskEventProgress, &events[(n * 7) % kTasks]);
            }
        });
    };
    const bench::Ratio events_ = bench::PairedRatio(
        kPairs,
        [&] {
            const double seconds = broadcast();
            ValidateRect(report.m_hWnd, nullptr);  // the paint is measured below
            return seconds;
        },
        [&] {
            mgr->RemoveDownloadEventListener(windowListener);
            const double seconds = broadcast();
            mgr->AddDownloadEventListener(windowListener);
            return seconds;
        });
    std::printf("progress events: %d tasks in the downloading list, 3 listeners (the window and two counting)\n",
                kTasks);
    bench::PrintRatio("  with the window / without it", events_);
    std::printf("  the window adds %.2f us per event (goal < 50 us); %.2f us per event without it\n",
                (events_.aSeconds - events_.bSeconds) / kEventsPerRun * 1e6, events_.bSeconds / kEventsPerRun * 1e6);

    // What one event on a row in view asks to repaint: the first task added is the top row.
    ValidateRect(report.m_hWnd, nullptr);
    manager->BroadcastEvent(kTaskEventProgress, &events[0]);
    RECT invalid = {}, rowRect = {}, client = {};
    GetUpdateRect(report.m_hWnd, &invalid, FALSE);
    report.Model().GetCellRect(0, 0, &rowRect, 0);
    GetClientRect(report.m_hWnd, &client);
    std::printf("  one event invalidates %ld x %ld pixels: the row is %ld high, the list %ld x %ld\n",
                invalid.right - invalid.left, invalid.bottom - invalid.top, rowRect.bottom - rowRect.top,
                client.right - client.left, client.bottom - client.top);
    UpdateWindow(report.m_hWnd);

    const bench::Ratio repaints = bench::PairedRatio(
        kPairs,
        [&] {
            return bench::Time([&] {
                for (int n = 0; n < kRepaintsPerRun; ++n) {
                    tasks[0]->put_currentSize(n);
                    manager->BroadcastEvent(kTaskEventProgress, &events[0]);
                    UpdateWindow(report.m_hWnd);
                }
            });
        },
        [&] {
            return bench::Time([&] {
                for (int n = 0; n < kRepaintsPerRun; ++n) {
                    tasks[0]->put_currentSize(n);
                    InvalidateRect(report.m_hWnd, nullptr, FALSE);
                    UpdateWindow(report.m_hWnd);
                }
            });
        });
    bench::PrintRatio("  repaint after an event / repaint of the whole list", repaints);
    std::printf("  %.0f us per repaint after an event, %.0f us per repaint of the whole list\n",
                repaints.aSeconds / kRepaintsPerRun * 1e6, repaints.bSeconds / kRepaintsPerRun * 1e6);

    widget->Destroy();
    DestroyWindow(frame);
    for (auto& l : counting) mgr->RemoveDownloadEventListener(&l);
    folder->RemoveAllTasks(VARIANT_FALSE);
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(_Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib)) &&
        SUCCEEDED(UbexStartup())) {
        Run();
        UbexShutdown();
        _Module.Term();
    }
    CoUninitialize();
    return 0;
}
