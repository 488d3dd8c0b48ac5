// Downloads through IDownloadMgr against the same files fetched directly from the same
// loopback server in the same run, and the UI thread's cost per progress event on the real
// path: from a downloader thread through the relay and the UI thread's report mailbox to the
// adapter, the task and the manager's broadcast to three listeners, with 1,000 tasks in the
// folders, beside the same listeners behind one cross-thread post per report.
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
#include "download/DownloadingTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "download/KyVodCallbackRelay.h"
#include "download/KyVodDownloadObj.h"
#include "download/KyVodReportMailbox.h"
#include "module/Module.h"
#include "module/ObjectMap.h"
#include "standins/ubex/Ubex.h"

namespace {

using bench::BenchFolder;
using bench::CountingListener;

constexpr int kCopies = 3;
constexpr DWORD kReadSize = 256 * 1024;  // the downloader's read size
// The downloader's request flags: nothing goes to the URL cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
constexpr int kTasks = 1000;
constexpr int kReportingTasks = 20;        // tasks whose downloader reports during the event run
constexpr DWORD kEventRunMs = 1000;
constexpr int kEventPairs = 5;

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

// The adapters' sampling clock: a second and a bit passes at every reading, so every report
// that reaches the UI thread becomes a progress event for the listeners.
volatile LONG g_sampleClock = 0;
DWORD WINAPI SampleClock() { return static_cast<DWORD>(InterlockedExchangeAdd(&g_sampleClock, 1001)); }

// UI-thread time over one run: each message the thread took, from its retrieval to the end of
// its handling, with the progress events the listeners heard during it.
struct UiRun {
    std::vector<double> seconds;  // per message
    std::vector<long> events;     // per message: calls each listener got
};

// What a run cost per delivered event. Typical: the median over the messages that delivered
// any of the time each took divided by its events; it leaves out the messages that also wrote
// task rows, as the median per message always did: the tasks' rows fall due in the same second
// here, so their writes come together in one wake-up a second. Mean: all the time over all the
// events, each task's row write once a second and collections that found nothing included.
struct PerEvent {
    double typical = 0, mean = 0;  // seconds
    double eventsPerMessage = 0;
};

PerEvent PerEventOf(const UiRun& run) {
    std::vector<double> perEvent;
    double total = 0;
    long events = 0;
    for (size_t i = 0; i < run.seconds.size(); ++i) {
        total += run.seconds[i];
        events += run.events[i];
        if (run.events[i] > 0) perEvent.push_back(run.seconds[i] / run.events[i]);
    }
    PerEvent e;
    e.typical = bench::Median(perEvent);
    e.mean = events ? total / events : 0;
    e.eventsPerMessage = run.seconds.empty() ? 0 : static_cast<double>(events) / run.seconds.size();
    return e;
}

// Pumps this thread while producer() runs on another, and after it until settled() holds.
template <class Producer, class Settled>
UiRun TimeUiThread(const CountingListener& heard, Producer&& producer, Settled&& settled) {
    std::atomic<bool> producing{true};
    std::thread worker([&] {
        producer();
        producing = false;
    });
    UiRun run;
    while (producing || !settled()) {
        MSG msg;
        LARGE_INTEGER t0, t1;
        const long before = heard.calls;
        QueryPerformanceCounter(&t0);
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        DispatchMessageW(&msg);
        QueryPerformanceCounter(&t1);
        run.seconds.push_back(bench::Seconds(t0, t1));
        run.events.push_back(heard.calls - before);
    }
    worker.join();
    return run;
}

bool PostedMessageWaits() { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; }

// The platform's own hop: a report posted to a bare message-only window of the UI thread,
// whose handler calls the three listeners.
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

// Bytes the downloaders have reported; grows over every run, since a report below a task's
// last sample takes none.
LONGLONG g_reportedSize = 0;

// The downloaders' side: a report per task every millisecond or so, as 256 KiB reads at about
// 250 MB/s make them, for kEventRunMs.
template <class Report>
void ProduceReports(size_t tasks, Report&& report) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kEventRunMs) {
        g_reportedSize += kReadSize;
        for (size_t i = 0; i < tasks; ++i) report(i, g_reportedSize);
        Sleep(1);
    }
}

// Whether a task's report goes out now: one per task every collection interval, as many as
// the library hands the adapters.
class ReportPacer {
public:
    explicit ReportPacer(size_t tasks) : m_last(tasks, 0) {}
    bool Due(size_t task) {
        const DWORD now = GetTickCount();
        if (m_last[task] && now - m_last[task] < CKyVodReportMailbox::kCollectIntervalMs) return false;
        m_last[task] = now;
        return true;
    }

private:
    std::vector<DWORD> m_last;  // tick of each task's last report, 0 none yet
};

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(const std::vector<PerEvent>& runs, double PerEvent::*field) {
    std::vector<double> values;
    for (const PerEvent& e : runs) values.push_back(e.*field);
    Spread s;
    if (values.empty()) return s;
    s.median = bench::Median(values);
    s.min = *std::min_element(values.begin(), values.end());
    s.max = *std::max_element(values.begin(), values.end());
    return s;
}

void PrintPerEvent(const char* label, const std::vector<PerEvent>& runs, const char* goal) {
    const Spread typical = SpreadOf(runs, &PerEvent::typical), mean = SpreadOf(runs, &PerEvent::mean);
    std::printf("    %-28s typical %6.1f us [%5.1f .. %5.1f]%s, mean with row writes %6.1f us [%5.1f .. %5.1f]\n",
                label, typical.median * 1e6, typical.min * 1e6, typical.max * 1e6, goal, mean.median * 1e6,
                mean.min * 1e6, mean.max * 1e6);
}

void ProgressEvents() {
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
        for (int i = 1; i <= kTasks; ++i) {
            CComObject<CDownloadingTask>* t = nullptr;
            if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&t))) return;
            CComPtr<IDownloadingTask> task(t);
            task->put_taskType(1);
            task->put_channelId(i);
            task->put_curState(6);
            folder->AddTask(task);
            tasks.push_back(task);
            CKyVodDownloadObj* adapter = nullptr;
            if (i % (kTasks / kReportingTasks) == 0 && CKyVodDownloadObj::Create(&adapter, downloader, t)) {
                adapter->SetTickSource(&SampleClock);
                adapter->OnProgress(0, 1LL << 40, kKyVodStatusDataBegin, nullptr);  // starts its clock
                adapters.push_back(adapter);
            }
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

        std::printf("progress events: %d tasks in the folder, 3 listeners, each running task reporting a chunk a "
                    "millisecond for %lu ms; UI-thread time per delivered event, median of %d runs [spread];\n"
                    "  typical: wake-ups that wrote no task row; mean: all of it, with each task's row write once "
                    "a second\n",
                    kTasks, static_cast<unsigned long>(kEventRunMs), kEventPairs);
        for (size_t running : {size_t{1}, size_t{3}, size_t{kReportingTasks}}) {
            std::vector<PerEvent> library, hop, alone;
            // Library: the real path, downloader thread to relay, mailbox, adapter, task and
            // the manager's broadcast. Bare hop: the same listeners behind one post per report
            // the library hands on.
            const bench::Ratio r = bench::PairedRatio(
                kEventPairs,
                [&] {
                    library.push_back(PerEventOf(TimeUiThread(
                        listeners[0],
                        [&] {
                            ProduceReports(running, [&](size_t i, LONGLONG size) {
                                adapters[i]->OnProgress(size, 1LL << 40, kKyVodStatusData, L"speed:1000");
                            });
                        },
                        [&] { return !mailbox->Ticking() && !PostedMessageWaits(); })));
                    return library.back().typical;
                },
                [&] {
                    ReportPacer pacer(running);
                    hop.push_back(PerEventOf(TimeUiThread(
                        listeners[0],
                        [&] {
                            ProduceReports(running, [&](size_t i, LONGLONG size) {
                                if (!pacer.Due(i)) return;
                                auto* record = new KyVodCallbackRecord();
                                record->progress = size;
                                record->progressMax = 1LL << 40;
                                if (!PostMessageW(bareWindow, BareHop::kMsg, 0, reinterpret_cast<LPARAM>(record)))
                                    delete record;
                            });
                        },
                        [] { return !PostedMessageWaits(); })));
                    return hop.back().typical;
                });
            // The handling alone: the same reports made and handled on the UI thread, at the
            // rate the library hands them on, so each task writes its row as often.
            for (int i = 0; i < 3; ++i) {
                ReportPacer pacer(running);
                UiRun run;
                ProduceReports(running, [&](size_t t, LONGLONG size) {
                    if (!pacer.Due(t)) return;
                    const long before = listeners[0].calls;
                    run.seconds.push_back(bench::Time(
                        [&] { adapters[t]->OnProgress(size, 1LL << 40, kKyVodStatusData, L"speed:1000"); }));
                    run.events.push_back(listeners[0].calls - before);
                });
                alone.push_back(PerEventOf(run));
            }
            std::printf("  %zu running task%s, %.1f events per wake-up of the library's (median):\n", running,
                        running == 1 ? "" : "s", SpreadOf(library, &PerEvent::eventsPerMessage).median);
            PrintPerEvent("through the library", library, " (goal < 20 us)");
            PrintPerEvent("bare hop, a post per report", hop, "");
            PrintPerEvent("handling alone, no hop", alone, "");
            bench::PrintRatio("    library / bare hop, typical per delivered event", r);
        }
        DestroyWindow(bareWindow);
        for (auto& l : listeners) mgr->RemoveDownloadEventListener(&l);
        mailbox.Release();
        for (CKyVodDownloadObj* a : adapters) a->Release();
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
    ProgressEvents();
    CoUninitialize();
    return 0;
}
