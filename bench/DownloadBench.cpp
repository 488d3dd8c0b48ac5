// Downloads through IDownloadMgr against the same files fetched directly from the same
// loopback server in the same run, and the UI thread's cost per progress event on the real
// path: from a downloader thread through the relay's post to the UI thread, the adapter, the
// task and the manager's broadcast to three listeners, with 1,000 tasks in the folders.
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

#include "bench/BenchTiming.h"
#include "demo/DemoHost.h"
#include "download/DownloadingTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "download/KyVodCallbackRelay.h"
#include "download/KyVodDownloadObj.h"
#include "module/Module.h"
#include "module/ObjectMap.h"
#include "standins/ubex/Ubex.h"

namespace {

constexpr int kCopies = 3;
constexpr DWORD kReadSize = 256 * 1024;  // the downloader's read size
// The downloader's request flags: nothing goes to the URL cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
constexpr int kTasks = 1000;
constexpr int kReportingTasks = 20;        // tasks whose downloader reports during the event run
constexpr DWORD kEventRunMs = 1500;

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? value : L"";
}

// A folder of its own under the temporary folder, removed with everything in it at scope end.
class BenchFolder {
public:
    explicit BenchFolder(const wchar_t* tag) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static LONG counter = 0;
        m_path = std::wstring(base) + L"tamrel-bench-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(InterlockedIncrement(&counter));
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~BenchFolder() {
        std::wstring from = m_path;
        from.push_back(L'\0');  // the list of paths ends with an empty one
        SHFILEOPSTRUCTW op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        SHFileOperationW(&op);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;  // absolute, without a trailing backslash
};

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

class CountingListener : public IDownloadEventFilter {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, IID_IDownloadEventFilter))
            return E_NOINTERFACE;
        *out = static_cast<IDownloadEventFilter*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG cur, LONGLONG, long, long, long, IDispatch*) override {
        last = cur;
        ++calls;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(VARIANT_BOOL, long, IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnItemAdd(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnItemRemove(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnAttributeChange(long, IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE playingChannelChanged(long, long, long, BSTR, BSTR) override { return S_OK; }
    volatile LONGLONG last = 0;
    long calls = 0;
};

// The adapters' sampling clock: a second and a bit passes at every reading, so every report
// that reaches the UI thread becomes a progress event for the listeners.
volatile LONG g_sampleClock = 0;
DWORD WINAPI SampleClock() { return static_cast<DWORD>(InterlockedExchangeAdd(&g_sampleClock, 1001)); }

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// What the UI thread spent on each message it took, while producer() ran on another thread.
template <class Producer>
std::vector<double> TimeUiThread(Producer&& producer) {
    std::atomic<bool> producing{true};
    std::thread worker([&] {
        producer();
        producing = false;
    });
    std::vector<double> perMessage;
    while (producing || GetQueueStatus(QS_POSTMESSAGE)) {
        MSG msg;
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        DispatchMessageW(&msg);
        QueryPerformanceCounter(&t1);
        perMessage.push_back(bench::Seconds(t0, t1));
    }
    worker.join();
    return perMessage;
}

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

// The downloaders' side: a report per task every millisecond or so, as 256 KiB reads at about
// 250 MB/s make them, for kEventRunMs.
template <class Report>
void ProduceReports(size_t tasks, Report&& report) {
    static LONGLONG size = 0;  // grows over every run: a report below the last sample takes none
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kEventRunMs) {
        size += kReadSize;
        for (size_t i = 0; i < tasks; ++i) report(i, size);
        Sleep(1);
    }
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
        mgr->GetTaskFolder(1, &folder);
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

        WNDCLASSW wc = {};
        wc.lpfnWndProc = &BareHop::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TamrelBenchBareHop";
        RegisterClassW(&wc);
        BareHop bare{listeners, static_cast<IDispatch*>(tasks[0].p)};
        HWND bareWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          wc.hInstance, nullptr);
        SetWindowLongPtrW(bareWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bare));

        long libraryEvents = 0, libraryPosts = 0;
        std::vector<double> lastLibraryRun;
        // Each side answers the median UI-thread time per message it took.
        const bench::Ratio r = bench::PairedRatio(
            3,
            [&] {
                const long before = listeners[0].calls;
                lastLibraryRun = TimeUiThread([&] {
                    ProduceReports(adapters.size(), [&](size_t i, LONGLONG size) {
                        adapters[i]->OnProgress(size, 1LL << 40, kKyVodStatusData, L"speed:1000");
                    });
                });
                libraryEvents = listeners[0].calls - before;
                libraryPosts = static_cast<long>(lastLibraryRun.size());
                return Percentile(lastLibraryRun, 0.5);
            },
            [&] {
                // As many posts as the relay lets through: one per task every 100 ms.
                std::vector<DWORD> lastPost(adapters.size(), 0);
                return Percentile(TimeUiThread([&] {
                    ProduceReports(adapters.size(), [&](size_t i, LONGLONG size) {
                        const DWORD now = GetTickCount();
                        if (lastPost[i] && now - lastPost[i] < CKyVodReportMailbox::kCollectIntervalMs) return;
                        lastPost[i] = now;
                        auto* record = new KyVodCallbackRecord();
                        record->progress = size;
                        record->progressMax = 1LL << 40;
                        if (!PostMessageW(bareWindow, BareHop::kMsg, 0, reinterpret_cast<LPARAM>(record))) delete record;
                    });
                }), 0.5);
            });
        double total = 0;
        for (double seconds : lastLibraryRun) total += seconds;
        std::printf("progress events: %d tasks in the folder, %zu reporting a chunk a millisecond each, 3 listeners\n",
                    kTasks, adapters.size());
        std::printf("  last run: %ld posts reached the UI thread, %ld events each listener heard\n", libraryPosts,
                    libraryEvents);
        std::printf("  UI-thread time per delivered event, median: %.1f us (goal < 20 us), the bare hop %.1f us\n",
                    r.aSeconds * 1e6, r.bSeconds * 1e6);
        bench::PrintRatio("  delivered event / bare post and three listener calls", r);
        std::printf("  mean %.1f us, 90th percentile %.1f us: they include each task's row write, at most one a "
                    "second per task\n", libraryEvents ? total / libraryEvents * 1e6 : 0.0,
                    Percentile(lastLibraryRun, 0.9) * 1e6);
        DestroyWindow(bareWindow);
        for (auto& l : listeners) mgr->RemoveDownloadEventListener(&l);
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
