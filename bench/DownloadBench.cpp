// Downloads through IDownloadMgr against the same files fetched directly from the same
// loopback server in the same run, and the share of the UI thread that downloading takes with
// 1, 3 and 20 running tasks, beside the platform's own hop at the rate the rows need.
//
// Both sides of the throughput pair read 256 KiB at a time with the downloader's request flags
// (no URL cache write) and write a file of their own; the library side's time runs from
// queueing the programmes (new-download dialog, information request) to the last completion.
#include <windows.h>
#include <shellapi.h>
#include <wininet.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchTiming.h"
#include "demo/DemoHost.h"
#include "dll/ObjectMap.h"
#include "download/DownloadingTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "download/KyVodCallbackRelay.h"
#include "download/KyVodDownloadObj.h"
#include "download/KyVodReportMailbox.h"
#include "download/PreDownloadInfo.h"
#include "module/Module.h"
#include "standins/ubex/Ubex.h"

namespace {

using bench::BenchFolder;
using bench::CountingListener;

constexpr int kCopies = 3;
constexpr DWORD kReadSize = 256 * 1024;  // the downloader's read size
// The downloader's request flags: nothing goes to the URL cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? value : L"";
}

void DeleteFilesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

LONGLONG FetchDirect(const std::wstring& url, const std::wstring& path) {
    HINTERNET net = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET req = net ? InternetOpenUrlW(net, url.c_str(), nullptr, 0, kRequestFlags, 0) : nullptr;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    LONGLONG total = 0;
    std::vector<char> buffer(kReadSize);
    DWORD got = 0;
    while (req && out != INVALID_HANDLE_VALUE && InternetReadFile(req, buffer.data(), kReadSize, &got) && got) {
        DWORD written = 0;
        WriteFile(out, buffer.data(), got, &written, nullptr);
        total += got;
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (req) InternetCloseHandle(req);
    if (net) InternetCloseHandle(net);
    return total;
}

// The library side: one host for every round, new channels each round.
class LibrarySide {
public:
    bool Start() { return m_host.Start(m_data.path(), kCopies, 0); }
    void Stop() { m_host.Stop(); }
    bool Failed() const { return m_failed; }
    // Seconds from queueing kCopies programmes of the file to the last one finished; -1 when
    // they did not finish.
    double Round(const std::wstring& port, const std::wstring& file, LONGLONG size) {
        std::vector<demo::Programme> programmes;
        std::set<long> channels;
        for (int i = 0; i < kCopies; ++i) {
            const long channel = m_nextChannel++;
            programmes.push_back({channel, L"Copy " + std::to_wstring(channel), file, size});
            channels.insert(channel);
        }
        const double seconds = bench::Time([&] {
            if (!m_host.Queue(programmes, port) || !PumpUntilFinished(channels)) m_failed = true;
        });
        DeleteFilesIn(m_data.path() + L"\\Downloads");
        return m_failed ? -1 : seconds;
    }

private:
    bool Finished(const std::set<long>& channels) const {
        size_t done = 0;
        for (const demo::TaskView& t : m_host.Tasks()) done += t.finished && channels.count(t.channelId) ? 1 : 0;
        return done == channels.size();
    }
    // Handles messages as they come and checks after each batch, so the end is seen at once.
    bool PumpUntilFinished(const std::set<long>& channels) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 300000) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (Finished(channels)) return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return false;
    }

    BenchFolder m_data{L"mgr"};  // the host's data folder: store and downloads
    demo::DemoHost m_host;
    long m_nextChannel = 3001;  // channel of the next programme queued
    bool m_failed = false;  // a round's programmes did not all finish
};

double DirectRound(const std::wstring& port, const std::wstring& file, LONGLONG size, bool* ok) {
    const BenchFolder folder(L"direct");
    std::vector<LONGLONG> got(kCopies, 0);
    const double seconds = bench::Time([&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < kCopies; ++i)
            threads.emplace_back([&, i] {
                got[i] = FetchDirect(L"http://127.0.0.1:" + port + L"/" + file,
                                     folder.path() + L"\\" + std::to_wstring(i));
            });
        for (auto& t : threads) t.join();
    });
    for (LONGLONG g : got) *ok = *ok && g == size;
    return seconds;
}

void Throughput(const std::wstring& port) {
    LibrarySide library;
    if (!library.Start()) {
        std::printf("throughput: the host could not start\n");
        return;
    }
    const struct { const wchar_t* file; int pairs; } runs[] = {{L"bench-16m.bin", 7}, {L"bench-128m.bin", 7}};
    for (const auto& run : runs) {
        // A first direct fetch learns the size and brings the file into the server's cache.
        LONGLONG size = 0;
        {
            const BenchFolder warm(L"warm");
            size = FetchDirect(L"http://127.0.0.1:" + port + L"/" + run.file, warm.path() + L"\\warm");
        }
        if (size <= 0) {
            std::printf("throughput: %ls is not served (run through ./dev bench)\n", run.file);
            continue;
        }
        bool ok = true;
        // Time of the direct fetch over the time through IDownloadMgr: the library's share of
        // the direct throughput.
        const bench::Ratio r = bench::PairedRatio(
            run.pairs, [&] { return DirectRound(port, run.file, size, &ok); },
            [&] { return library.Round(port, run.file, size); });
        char label[96];
        std::snprintf(label, sizeof(label), "throughput IDownloadMgr / direct, %d x %.0f MB", kCopies,
                      static_cast<double>(size) / 1e6);
        if (!ok || library.Failed()) {
            std::printf("%s: a download did not finish\n", label);
            continue;
        }
        bench::PrintRatio(label, r, size >= 100000000 ? ">= 0.95" : ">= 0.85");
        std::printf("  %.0f MB/s through IDownloadMgr, %.0f MB/s direct (medians)\n",
                    static_cast<double>(size) * kCopies / r.bSeconds / 1e6,
                    static_cast<double>(size) * kCopies / r.aSeconds / 1e6);
    }
    library.Stop();
}

// UI-thread busy time per second of downloading. The downloaders' side is a thread that
// reports a 256 KiB chunk per running task about every millisecond, as fast downloads make
// them, through each task's adapter (from a foreign thread, so through the relay and the UI
// thread's report mailbox); the UI thread pumps as a host does. Busy time is the run's wall
// time less the time the UI thread spent blocked waiting for messages, so it holds every
// wake-up, every message handled, the adapters' and tasks' work, the broadcast to three
// listeners and the task rows written, all of it on the UI thread.
//
// Beside it the platform's own hop at the rate the rows need: one message posted per running
// task per second to a bare window of the UI thread, whose handler calls the same three
// listeners and writes nothing. Both sides run with the same pump and the same clock.
constexpr int kFolderTasks = 1000;   // tasks in the downloading folder, each with its row
constexpr int kMaxRunning = 20;      // tasks with an adapter, of which the first N report
constexpr DWORD kBusyRunMs = 3000;   // one run of downloading
constexpr int kBusyPairs = 5;

struct BusyRun {
    double seconds = 0;  // wall time of the run
    double busy = 0;     // of which the UI thread was not blocked waiting
    int wakeUps = 0;     // returns from the wait that found messages
    long events = 0;     // progress calls the first listener heard
};

// Pumps this thread while producer() runs on another; timing stops when the producer ends.
template <class Producer>
BusyRun PumpWhileProducing(const CountingListener& heard, Producer&& producer) {
    std::atomic<bool> producing{true};
    const DWORD uiThread = GetCurrentThreadId();
    BusyRun run;
    const long eventsBefore = heard.calls;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    std::thread worker([&] {
        producer();
        producing = false;
        PostThreadMessageW(uiThread, WM_NULL, 0, 0);  // ends the last wait
    });
    double blocked = 0;
    while (producing) {
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        MsgWaitForMultipleObjectsEx(0, nullptr, 1000, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        QueryPerformanceCounter(&t1);
        blocked += bench::Seconds(t0, t1);
        MSG msg;
        bool any = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
            any = true;
        }
        run.wakeUps += any ? 1 : 0;
    }
    QueryPerformanceCounter(&end);
    worker.join();
    run.seconds = bench::Seconds(start, end);
    run.busy = run.seconds - blocked;
    run.events = heard.calls - eventsBefore;
    return run;
}

// Pumps until nothing is queued and cond() holds, untimed: what one run left behind must not
// count in the next.
template <class Cond>
void Settle(Cond&& cond) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (cond() || GetTickCount() - start > 10000) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Bytes the downloaders have reported; grows over every run, since a report below a task's
// last sample takes none.
LONGLONG g_reportedSize = 0;

// The downloaders' side: a report per running task every millisecond or so, for kBusyRunMs.
template <class Report>
void ProduceReports(size_t tasks, Report&& report) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kBusyRunMs) {
        g_reportedSize += kReadSize;
        for (size_t i = 0; i < tasks; ++i) report(i, g_reportedSize);
        Sleep(1);
    }
}

// The platform's own hop: a progress event posted to a bare message-only window of the UI
// thread, whose handler calls the three listeners.
struct BareHop {
    static constexpr UINT kMsg = WM_APP + 9;
    CountingListener* listeners = nullptr;  // three, borrowed
    IDispatch* task = nullptr;              // borrowed
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg != kMsg) return DefWindowProcW(hwnd, msg, wp, lp);
        auto* self = reinterpret_cast<BareHop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        std::unique_ptr<KyVodCallbackRecord> record(reinterpret_cast<KyVodCallbackRecord*>(lp));
        for (int i = 0; i < 3; ++i)
            self->listeners[i].OnProgress(record->progress, record->progressMax, 1000, 11, 0, self->task);
        return 0;
    }
};

// Whether a task's event goes out now: one per task a second, as many as the rows need.
class EventPacer {
public:
    explicit EventPacer(size_t tasks) : m_last(tasks, 0) {}
    bool Due(size_t task) {
        const DWORD now = GetTickCount();
        if (m_last[task] && now - m_last[task] <= 1000) return false;
        m_last[task] = now;
        return true;
    }

private:
    std::vector<DWORD> m_last;  // tick of each task's last event, 0 none yet
};

struct Spread {
    double median = 0, min = 0, max = 0;
};

template <class F>
Spread SpreadOf(const std::vector<BusyRun>& runs, F&& value) {
    std::vector<double> values;
    for (const BusyRun& r : runs) values.push_back(value(r));
    Spread s;
    if (values.empty()) return s;
    s.median = bench::Median(values);
    s.min = *std::min_element(values.begin(), values.end());
    s.max = *std::max_element(values.begin(), values.end());
    return s;
}

void PrintBusy(const char* label, const std::vector<BusyRun>& runs, size_t running, const char* goal) {
    const Spread busy = SpreadOf(runs, [](const BusyRun& r) { return r.busy / r.seconds * 1000; });
    const Spread wakes = SpreadOf(runs, [](const BusyRun& r) { return r.wakeUps / r.seconds; });
    const Spread events = SpreadOf(runs, [](const BusyRun& r) { return r.events / r.seconds; });
    std::printf("    %-30s %6.2f ms/s [%5.2f .. %5.2f], %5.2f ms/s per task%s; %5.1f wake-ups/s, %5.1f events/s\n",
                label, busy.median, busy.min, busy.max, busy.median / static_cast<double>(running), goal,
                wakes.median, events.median);
}

void BusyTime() {
    if (FAILED(_Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib)) ||
        FAILED(UbexStartup()))
        return;
    using SetFolderFn = void (*)(const wchar_t*);
    HMODULE zoralib = LoadLibraryW(L"zoralib.dll");
    HMODULE downloader = LoadLibraryW(L"KyVodDownload.dll");
    auto setAppData = reinterpret_cast<SetFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(zoralib, "ZoraStandinSetAllUserAppData")));
    const BenchFolder data(L"events");
    if (setAppData) setAppData(data.path().c_str());
    {
        CComObject<CKyDownloadTaskMgr>* object = nullptr;
        if (!downloader || FAILED(CComObject<CKyDownloadTaskMgr>::CreateInstance(&object))) return;
        CComPtr<IDownloadMgr> mgr(object);
        CComPtr<ITaskFolder> folder;
        mgr->GetTaskFolder(kTaskTypeDownloading, &folder);
        std::vector<CComPtr<IDownloadingTask>> tasks;
        std::vector<CKyVodDownloadObj*> adapters;
        // Every task has its row, as a host's downloads do, so each row write finds its row.
        for (int i = 1; i <= kFolderTasks; ++i) {
            PreDownloadInfo info;
            info.channelId = i;
            info.origName = L"Programme";
            info.userName = L"Programme.MP4";
            info.savePath = (data.path() + L"\\Programme" + std::to_wstring(i) + L".MP4").c_str();
            info.fileSize = 1e12;
            CComPtr<IDownloadingTask> task;
            if (!object->InsertPreDownloadRecord(&info) || !object->CreateTaskFromPreDownloadInfo(&info, &task)) {
                std::printf("busy time: the tasks could not be stored\n");
                return;
            }
            task->put_curState(6);
            folder->AddTask(task);
            tasks.push_back(task);
        }
        // The running tasks are spread over the folder.
        for (int i = 0; i < kMaxRunning; ++i) {
            auto* t = static_cast<CDownloadingTask*>(tasks[(i * kFolderTasks) / kMaxRunning].p);
            CKyVodDownloadObj* adapter = nullptr;
            if (!CKyVodDownloadObj::Create(&adapter, downloader, t)) return;
            adapter->OnProgress(0, 1LL << 40, kKyVodStatusDataBegin, nullptr);  // starts its clock
            adapters.push_back(adapter);
        }
        CountingListener listeners[3];
        for (auto& l : listeners) mgr->AddDownloadEventListener(&l);
        CComPtr<CKyVodReportMailbox> mailbox;  // the adapters' one, to see it settle
        CKyVodReportMailbox::ForThisThread(&mailbox);

        WNDCLASSW wc = {};
        wc.lpfnWndProc = &BareHop::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TamrelBenchBareHop";
        RegisterClassW(&wc);
        BareHop bare{listeners, static_cast<IDispatch*>(tasks[0].p)};
        HWND bareWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          wc.hInstance, nullptr);
        SetWindowLongPtrW(bareWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bare));

        std::printf("UI-thread busy time per second of downloading: %d tasks with their rows in the folder, 3 "
                    "listeners, each running task reporting a 256 KiB chunk a millisecond; median of %d runs of "
                    "%lu ms [spread]\n",
                    kFolderTasks, kBusyPairs, static_cast<unsigned long>(kBusyRunMs));
        for (size_t running : {size_t{1}, size_t{3}, size_t{kMaxRunning}}) {
            std::vector<BusyRun> library, hop;
            const bench::Ratio r = bench::PairedRatio(
                kBusyPairs,
                [&] {
                    library.push_back(PumpWhileProducing(listeners[0], [&] {
                        ProduceReports(running, [&](size_t i, LONGLONG size) {
                            adapters[i]->OnProgress(size, 1LL << 40, kKyVodStatusData, L"speed:1000");
                        });
                    }));
                    Settle([&] { return !mailbox->Ticking(); });
                    return library.back().busy / library.back().seconds;
                },
                [&] {
                    EventPacer pacer(running);
                    hop.push_back(PumpWhileProducing(listeners[0], [&] {
                        ProduceReports(running, [&](size_t i, LONGLONG size) {
                            if (!pacer.Due(i)) return;
                            auto* record = new KyVodCallbackRecord();
                            record->progress = size;
                            record->progressMax = 1LL << 40;
                            if (!PostMessageW(bareWindow, BareHop::kMsg, 0, reinterpret_cast<LPARAM>(record)))
                                delete record;
                        });
                    }));
                    Settle([] { return true; });
                    return hop.back().busy / hop.back().seconds;
                });
            char goal[64];
            std::snprintf(goal, sizeof(goal), " (goal <= %s)", running == 1 ? "2 ms/s in all" : "1 ms/s per task");
            std::printf("  %zu running task%s:\n", running, running == 1 ? "" : "s");
            PrintBusy("through the library, rows too", library, running, goal);
            PrintBusy("bare hop, a post per event", hop, running, "");
            bench::PrintRatio("    library / bare hop, busy time", r);
        }
        DestroyWindow(bareWindow);
        for (auto& l : listeners) mgr->RemoveDownloadEventListener(&l);
        mailbox.Release();
        for (CKyVodDownloadObj* a : adapters) a->Release();
        Settle([] { return true; });
        folder->RemoveAllTasks(VARIANT_FALSE);
    }
    UbexShutdown();
    _Module.Term();
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring port = Env(L"TAMREL_BENCH_PORT");
    if (port.empty())
        std::printf("throughput skipped: no loopback server (run through ./dev bench)\n");
    else
        Throughput(port);
    BusyTime();
    CoUninitialize();
    return 0;
}
