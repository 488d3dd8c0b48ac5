// Downloads through IDownloadMgr against the same files fetched directly from the same
// loopback server in the same run, and the library's own cost per progress event with 1,000
// tasks in the folders and three listeners, against calling the three listeners directly.
#include <windows.h>
#include <wininet.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "demo/DemoHost.h"
#include "download/DownloadingTask.h"
#include "download/KyDownloadTaskMgr.h"
#include "module/Module.h"
#include "module/ObjectMap.h"
#include "standins/ubex/Ubex.h"

namespace {

constexpr int kCopies = 3;
constexpr int kTasks = 1000;
constexpr int kEvents = 20000;

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? value : L"";
}

std::wstring NewTempFolder(const wchar_t* tag) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"tamrel-bench-" + tag + L"-" + std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

using bench::Seconds;

LONGLONG FetchDirect(const std::wstring& url, const std::wstring& path) {
    HINTERNET net = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET req = net ? InternetOpenUrlW(net, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0) : nullptr;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LONGLONG total = 0;
    std::vector<char> buffer(64 * 1024);
    DWORD got = 0;
    while (req && out != INVALID_HANDLE_VALUE && InternetReadFile(req, buffer.data(), 64 * 1024, &got) && got) {
        DWORD written = 0;
        WriteFile(out, buffer.data(), got, &written, nullptr);
        total += got;
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (req) InternetCloseHandle(req);
    if (net) InternetCloseHandle(net);
    return total;
}

void Throughput(const std::wstring& port, const std::wstring& file, LONGLONG size) {
    std::vector<demo::Programme> programmes;
    for (int i = 0; i < kCopies; ++i)
        programmes.push_back({1001 + i, L"Copy " + std::to_wstring(i + 1), file, size});

    demo::DemoHost host;
    const std::wstring data = NewTempFolder(L"mgr");
    if (!host.Start(data, kCopies, 0)) {
        std::printf("the host could not start\n");
        return;
    }
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    host.Queue(programmes, port);
    bool done = false;
    const DWORD start = GetTickCount();
    while (!done && GetTickCount() - start < 120000) {
        demo::DemoHost::Pump(5);
        int finished = 0;
        for (const demo::TaskView& t : host.Tasks()) finished += t.finished ? 1 : 0;
        done = finished == kCopies;
    }
    QueryPerformanceCounter(&t1);
    host.Stop();
    const double library = done ? Seconds(t0, t1) : -1.0;

    const std::wstring direct = NewTempFolder(L"direct");
    QueryPerformanceCounter(&t0);
    std::vector<std::thread> threads;
    std::vector<LONGLONG> got(kCopies, 0);
    for (int i = 0; i < kCopies; ++i)
        threads.emplace_back([&, i] {
            got[i] = FetchDirect(L"http://127.0.0.1:" + port + L"/" + file, direct + L"\\" + std::to_wstring(i));
        });
    for (auto& t : threads) t.join();
    QueryPerformanceCounter(&t1);
    const double plain = Seconds(t0, t1);
    LONGLONG bytes = 0;
    for (LONGLONG g : got) bytes += g;

    const double total = static_cast<double>(size) * kCopies;
    std::printf("%d x %ls (%.1f MB each), %d at a time\n", kCopies, file.c_str(), static_cast<double>(size) / 1e6,
                kCopies);
    if (library < 0) {
        std::printf("  through IDownloadMgr: did not finish\n");
        return;
    }
    std::printf("  through IDownloadMgr: %7.1f MB/s\n", total / library / 1e6);
    std::printf("  fetched directly:     %7.1f MB/s (%lld bytes)\n", static_cast<double>(bytes) / plain / 1e6, bytes);
    std::printf("  direct / library throughput: %.2f\n", (static_cast<double>(bytes) / plain) / (total / library));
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

void ProgressOverhead() {
    if (FAILED(_Module.Init(GetTamrelObjectMap(), GetModuleHandleW(nullptr), &LIBID_tamrelLib)) ||
        FAILED(UbexStartup()))
        return;
    using SetFolderFn = void (*)(const wchar_t*);
    HMODULE zoralib = LoadLibraryW(L"zoralib.dll");
    auto setAppData = reinterpret_cast<SetFolderFn>(
        reinterpret_cast<void*>(GetProcAddress(zoralib, "ZoraStandinSetAllUserAppData")));
    const std::wstring data = NewTempFolder(L"events");
    if (setAppData) setAppData(data.c_str());
    {
        CComObject<CKyDownloadTaskMgr>* object = nullptr;
        if (FAILED(CComObject<CKyDownloadTaskMgr>::CreateInstance(&object))) return;
        CComPtr<IDownloadMgr> mgr(object);
        CComPtr<ITaskFolder> folder;
        mgr->GetTaskFolder(1, &folder);
        std::vector<CComPtr<IDownloadingTask>> tasks;
        CDownloadingTask* probe = nullptr;
        for (int i = 1; i <= kTasks; ++i) {
            CComObject<CDownloadingTask>* t = nullptr;
            if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&t))) return;
            CComPtr<IDownloadingTask> task(t);
            task->put_taskType(1);
            task->put_channelId(i);
            task->put_curState(6);
            folder->AddTask(task);
            if (i == kTasks / 2) probe = t;
            tasks.push_back(task);
        }
        CountingListener listeners[3];
        for (auto& l : listeners) mgr->AddDownloadEventListener(&l);

        KyVodEventValues values{};
        values.totalSize = 1 << 30;
        values.curSpeed = 1000;
        LARGE_INTEGER t0, t1, t2;
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < kEvents; ++i) {
            values.curSize = i;
            probe->TranslateEvent(kKyVodEventProgress, values);
        }
        QueryPerformanceCounter(&t1);
        const long heard = listeners[0].calls;
        CComPtr<IDispatch> asDispatch;
        probe->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&asDispatch));
        for (int i = 0; i < kEvents; ++i)
            for (auto& l : listeners) l.OnProgress(i, values.totalSize, values.curSpeed, 0, 0, asDispatch);
        QueryPerformanceCounter(&t2);
        const double viaLibrary = Seconds(t0, t1) / kEvents * 1e9, direct = Seconds(t1, t2) / kEvents * 1e9;
        std::printf("progress events, %d tasks in the folder, 3 listeners, %d events (each listener heard %ld)\n",
                    kTasks, kEvents, heard);
        std::printf("  through the task and the manager: %9.0f ns per event\n", viaLibrary);
        std::printf("  three listener calls alone:       %9.0f ns per event\n", direct);
        std::printf("  library / direct: %.1f, the library's own share %.0f ns per event\n", viaLibrary / direct,
                    viaLibrary - direct);
        for (auto& l : listeners) mgr->RemoveDownloadEventListener(&l);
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
        Throughput(port, L"big.bin", 16000000);
    ProgressOverhead();
    CoUninitialize();
    return 0;
}
