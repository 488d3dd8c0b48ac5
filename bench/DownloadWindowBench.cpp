// The download window's cost on the way of progress events: the downloading list with 1,000
// tasks, the manager broadcasting to three listeners (the window and two that only count),
// against the same broadcasts with the window not listening; and the repaint that follows one
// event (the changed row) against a repaint of the whole list. Then the window over 1,000
// downloading and 1,000 finished tasks beside the same over 10,000 and 10,000: the time to
// open it, to switch lists, the memory it takes, and one progress event with its repaint.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "dll/ObjectMap.h"
#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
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
#include "testsupport/ResourceCounters.h"

namespace {

// MeasureWindow takes tasks.front() and tasks.back(), and the broadcast loop strides by 7 modulo
// this count, so the count must not be zero or a multiple of 7.
constexpr int kTasks = 1000;
// Twenty events for each of the 1,000 tasks in one timed run.
constexpr int kEventsPerRun = 20000;
constexpr int kRepaintsPerRun = 200;
constexpr int kPairs = 7;

// Replaces the last component of the host folder, so C:\out\bin gives C:\out\skins\default. A
// trailing backslash on the host folder would count as the last separator, and only that would be
// cut.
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
    // A popup without a border has a client area of the full 820 x 440, the size later given to
    // the download window, so the list is not clipped by its parent. It has to be visible, because
    // children of a hidden window get no paint and the painted timings would measure nothing.
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 820, 440, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

using testing_support::CommittedPrivateBytes;

// The number of times the window is opened for each folder size; these runs are not interleaved as
// the paired ratios are.
constexpr int kScalePairs = 5;
constexpr int kScaleEvents = 200;

// What the window costs over one size of folders.
struct WindowFigures {
    // The event figures are already divided by kScaleEvents and the switch figure by two, so each
    // entry is the cost of one operation.
    std::vector<double> open, switchLists, event, offscreenEvent;  // seconds, one per run
    std::vector<double> memory;                                      // bytes the open window holds
};

double MedianOf(const std::vector<double>& v) { return bench::Median(v); }

// Prints median and range for both sizes. The scale factor turns the stored unit into the printed
// one, for example 0.004 s times 1e3 gives 4 ms. The ratio is large over small on the unscaled
// medians, so 4 ms against 6 ms prints 1.50; a small median of zero or below prints 0 instead of
// dividing.
void PrintSpread(const char* label, const std::vector<double>& small, const std::vector<double>& large,
                 double scale, const char* unit, const char* goal) {
    const auto lo = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); };
    const auto hi = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    const double a = MedianOf(small), b = MedianOf(large);
    std::printf("  %-34s %9.2f %s [%.2f .. %.2f]  %9.2f %s [%.2f .. %.2f]  ratio %6.2f%s\n", label, a * scale, unit,
                lo(small) * scale, hi(small) * scale, b * scale, unit, lo(large) * scale, hi(large) * scale,
                a > 0 ? b / a : 0, goal);
}

// Opens the window over the folders as they are now, kScalePairs times.
WindowFigures MeasureWindow(CKyDownloadTaskMgr* manager, std::vector<CComPtr<IDownloadingTask>>& tasks, HWND frame) {
    WindowFigures f;
    // Both events are built once outside the clocks, so the timed loops change only curSize. Entry
    // 0 belongs to the top row and entry 1 to the last task added.
    std::vector<TaskEventData> events(2);
    events[0].task = CComQIPtr<IDispatch>(tasks.front());  // the top row: the first task added
    events[1].task = CComQIPtr<IDispatch>(tasks.back());   // a row far out of view
    for (TaskEventData& e : events) e.totalSize = 100LL << 20;
    for (int run = 0; run < kScalePairs; ++run) {
        // Taken before the host object exists, so the memory figure covers the object as well as
        // its window.
        const size_t before = CommittedPrivateBytes();
        CComObject<CDownloadHost>* host = nullptr;
        if (FAILED(CComObject<CDownloadHost>::CreateInstance(&host))) return f;
        // CreateInstance returns an object with a reference count of zero; this pointer takes the
        // first reference and releases it at the end of the run.
        CComPtr<IWidget> widget(static_cast<IWidget*>(host));
        HWND window = nullptr;
        f.open.push_back(bench::Time([&] {
            window = widget->Create(frame, 0);
            if (!window) return;
            SetWindowPos(window, nullptr, 0, 0, 820, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
            // UpdateWindow delivers the paint synchronously, which puts the first paint inside the
            // measured time instead of leaving it in the queue.
            UpdateWindow(window);
        }));
        if (!window || !host->GetDownloadingList()) return f;
        CReportCtrl3& report = host->GetDownloadingList()->GetReport();
        // Read after the first paint and before the finished list is shown. The conversion to
        // double comes before the subtraction because an unsigned difference would wrap if
        // committed memory had shrunk.
        f.memory.push_back(static_cast<double>(CommittedPrivateBytes()) - static_cast<double>(before));
        // Goes to the finished list and back, painting after each step, and halves the total.
        // Ending on the downloading list matters, since the event loops below need it in view.
        f.switchLists.push_back(bench::Time([&] {
            host->SwitchTaskWnd(kListTypeFinished);
            UpdateWindow(window);
            host->SwitchTaskWnd(kListTypeDownloading);
            UpdateWindow(window);
        }) / 2);
        for (size_t which = 0; which < events.size(); ++which) {
            IDownloadingTask* task = which == 0 ? tasks.front().p : tasks.back().p;
            (which == 0 ? f.event : f.offscreenEvent).push_back(bench::Time([&] {
                // The task's size is stored before the broadcast, so a listener that reads the
                // task sees the new value. UpdateWindow paints only if something is invalid, so an
                // event on a hidden row pays for a paint only if it invalidated part of the list.
                for (int n = 0; n < kScaleEvents; ++n) {
                    task->put_currentSize(n);
                    events[which].curSize = n;
                    manager->BroadcastEvent(kTaskEventProgress, &events[which]);
                    UpdateWindow(report.m_hWnd);
                }
            }) / kScaleEvents);
        }
        // The window goes before the last reference does, and the queue is drained outside the
        // clocks so that leftover messages are not handled during the next opening.
        widget->Destroy();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return f;
}

// Grows the downloading folder to count tasks (tasks holds them in the order added) and the
// finish folder to count tasks.
bool FillFolders(CKyDownloadTaskMgr* manager, ITaskFolder* downloading, std::vector<CComPtr<IDownloadingTask>>& tasks,
                 int count) {
    // Only adds, never removes: each folder is topped up from what it already holds. With 1,000
    // present, a count of 10,000 adds numbers 1,001 to 10,000, and a count at or below the present
    // size adds nothing. A false return can leave the folders partly filled.
    CComPtr<ITaskFolder> finished;
    if (FAILED(manager->GetTaskFolder(kTaskTypeFinished, &finished)) || !finished) return false;
    long have = 0;
    finished->get_length(&have);
    for (long i = have + 1; i <= count; ++i) {
        CComObject<CFinishTask>* t = nullptr;
        if (FAILED(CComObject<CFinishTask>::CreateInstance(&t))) return false;
        CComPtr<IFinishTask> task(t);
        const std::wstring name = L"Finished programme " + std::to_wstring(i);
        task->put_taskType(kTaskTypeFinished);
        // The offset keeps these channel ids clear of the downloading tasks, which use 1 to
        // 10,000.
        task->put_channelId(1000000 + i);
        task->put_origName(CComBSTR(name.c_str()));
        task->put_userName(CComBSTR((name + L".MP4").c_str()));
        task->put_fileSize(100LL << 20);
        task->put_finishTime(CComBSTR(L"2026-12-27-10-00-00"));
        finished->AddTask(task);
    }
    // Counts from the vector and not from the folder, so the two must have grown together. Run has
    // already put its 1,000 tasks in both, so the first call from Scale adds none here.
    for (int i = static_cast<int>(tasks.size()) + 1; i <= count; ++i) {
        CComObject<CDownloadingTask>* t = nullptr;
        if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&t))) return false;
        CComPtr<IDownloadingTask> task(t);
        const std::wstring name = L"Programme " + std::to_wstring(i);
        task->put_taskType(1);
        task->put_channelId(i);
        task->put_origName(CComBSTR(name.c_str()));
        task->put_userName(CComBSTR((name + L".MP4").c_str()));
        task->put_curState(6);
        task->put_fileSize(100LL << 20);
        downloading->AddTask(task);
        tasks.push_back(task);
    }
    return true;
}

void Scale(CKyDownloadTaskMgr* manager, ITaskFolder* downloading, std::vector<CComPtr<IDownloadingTask>>& tasks,
           HWND frame) {
    // The small size has to be measured first because FillFolders cannot shrink a folder.
    if (!FillFolders(manager, downloading, tasks, 1000)) return;
    const WindowFigures small = MeasureWindow(manager, tasks, frame);
    if (!FillFolders(manager, downloading, tasks, 10000)) return;
    const WindowFigures large = MeasureWindow(manager, tasks, frame);
    if (small.open.empty() || large.open.empty()) {
        std::printf("download window at scale: not made\n");
        return;
    }
    std::printf("the download window over 1,000 + 1,000 tasks and over 10,000 + 10,000 (downloading + finished), "
                "median of %d openings [spread]:\n", kScalePairs);
    std::printf("  %-34s %-32s %-32s\n", "", "1,000 + 1,000", "10,000 + 10,000");
    PrintSpread("open (made, laid out, painted)", small.open, large.open, 1e3, "ms", "  goal <= 10");
    PrintSpread("switch lists (one way, painted)", small.switchLists, large.switchLists, 1e3, "ms", "");
    PrintSpread("memory of the open window", small.memory, large.memory, 1.0 / (1 << 20), "MB", "");
    // The divisors are the downloading and finished tasks together: 1,000 + 1,000 and 10,000 +
    // 10,000.
    std::printf("  %-34s %9.0f bytes                          %9.0f bytes\n", "  per task (memory / tasks)",
                MedianOf(small.memory) / 2000, MedianOf(large.memory) / 20000);
    PrintSpread("progress event, top row, repainted", small.event, large.event, 1e6, "us", "  goal 1");
    PrintSpread("progress event, row out of view", small.offscreenEvent, large.offscreenEvent, 1e6, "us", "  goal 1");
}

void Run() {
    using namespace host_standins;
    // Declared first and so destroyed last, after the manager, tasks and window that work over
    // this folder.
    const bench::BenchFolder data(L"window");
    using SetFolderFn = void (*)(const wchar_t*);
    auto setAppData = reinterpret_cast<SetFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"zoralib.dll"), "ZoraStandinSetAllUserAppData")));
    if (!setAppData || FAILED(RegisterSkinManager(DefaultSkinFolder().c_str()))) {
        std::printf("download window: the host stand-ins are missing\n");
        return;
    }
    // The data folder is redirected before the manager is created, so the run works over the
    // bench's own folder from the start.
    setAppData(data.path().c_str());
    CComPtr<CMainWindowStandin> mainWindow = InstallMainWindow();
    CComPtr<CMsgManagerStandin> messages = InstallMsgManager();
    CComObject<CKyDownloadTaskMgr>* manager = nullptr;
    if (FAILED(CComObject<CKyDownloadTaskMgr>::CreateInstance(&manager))) return;
    // This reference keeps the object alive; the raw manager pointer is the same object, kept for
    // BroadcastEvent, and is valid only as long as mgr holds it.
    CComPtr<IDownloadMgr> mgr(manager);
    // Registered before the window is made, as no call below passes the manager to it.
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
    // The window's own registration is removed and restored through this pointer. The first
    // removal below comes before any add here, so it relies on the window having registered itself
    // under this same interface when it was created.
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
            // The stride of 7 shares no factor with 1,000, so each block of 1,000 events visits
            // every task once: 0, 7, 14 and on to 994, then n = 143 gives 1,001 and lands on task
            // 1. Neighbouring events therefore hit rows that are apart.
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
            // Runs after the clock has stopped and drops the area the events invalidated, so it is
            // not carried into a later run.
            ValidateRect(report.m_hWnd, nullptr);  // the paint is measured below
            return seconds;
        },
        [&] {
            // Taking the window off and putting it back both happen outside the clock. It must be
            // back before returning, because the next pair's first side measures with it
            // listening.
            mgr->RemoveDownloadEventListener(windowListener);
            const double seconds = broadcast();
            mgr->AddDownloadEventListener(windowListener);
            return seconds;
        });
    std::printf("progress events: %d tasks in the downloading list, 3 listeners (the window and two counting)\n",
                kTasks);
    bench::PrintRatio("  with the window / without it", events_);
    // The size update and the two counting listeners cost the same on both sides and cancel in the
    // subtraction. For example, 0.5 s with the window and 0.1 s without it leave 0.4 s over 20,000
    // events, or 20 us each.
    std::printf("  the window adds %.2f us per event (goal < 50 us); %.2f us per event without it\n",
                (events_.aSeconds - events_.bSeconds) / kEventsPerRun * 1e6, events_.bSeconds / kEventsPerRun * 1e6);

    // What one event on a row in view asks to repaint: the first task added is the top row.
    ValidateRect(report.m_hWnd, nullptr);
    // The list was validated just before, so the update rectangle read next comes from this single
    // event. It has to be read before UpdateWindow, which empties it.
    manager->BroadcastEvent(kTaskEventProgress, &events[0]);
    RECT invalid = {}, rowRect = {}, client = {};
    GetUpdateRect(report.m_hWnd, &invalid, FALSE);
    report.Model().GetCellRect(0, 0, &rowRect, 0);
    GetClientRect(report.m_hWnd, &client);
    std::printf("  one event invalidates %ld x %ld pixels: the row is %ld high, the list %ld x %ld\n",
                invalid.right - invalid.left, invalid.bottom - invalid.top, rowRect.bottom - rowRect.top,
                client.right - client.left, client.bottom - client.top);
    // Paints what the single event left, so the repaint runs start with nothing pending.
    UpdateWindow(report.m_hWnd);

    const bench::Ratio repaints = bench::PairedRatio(
        kPairs,
        [&] {
            return bench::Time([&] {
                for (int n = 0; n < kRepaintsPerRun; ++n) {
                    tasks[0]->put_currentSize(n);
                    manager->BroadcastEvent(kTaskEventProgress, &events[0]);
                    // Painting inside the loop gives every event its own repaint; without it the
                    // invalid areas would merge into one paint. This side also carries the
                    // broadcast to all listeners, which the whole-list side does not.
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

    // Closed before Scale, so the folders grow without this window listening and the windows
    // opened there are measured alone.
    widget->Destroy();
    Scale(manager, folder, tasks, frame);
    DestroyWindow(frame);
    // The counting listeners are locals that die before mgr does, so the manager must let go of
    // them first.
    for (auto& l : counting) mgr->RemoveDownloadEventListener(&l);
    folder->RemoveAllTasks(VARIANT_FALSE);
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(_Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib)) &&
        SUCCEEDED(UbexStartup())) {
        // All COM pointers live inside Run and are released when it returns, before the library,
        // the module and COM are shut down in the reverse of their starting order.
        Run();
        UbexShutdown();
        _Module.Term();
    }
    CoUninitialize();
    return 0;
}
