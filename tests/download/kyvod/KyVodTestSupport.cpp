#include "tests/download/kyvod/KyVodTestSupport.h"

#include <oleauto.h>

#include "platform/ComBSTR.h"
#include "tests/support/TestSupport.h"

namespace kyvod_test {

bool TestSink::Ended() const { return downloadStops > 0 || CountEvents(kKyVodEventStopped) > 0; }

const RecordedEvent* TestSink::FirstEventWithStatus(long status) const {
    for (const RecordedEvent& e : events) {
        if (e.code == kKyVodEventProgress && e.values.statusCode == status) return &e;
    }
    return nullptr;
}

size_t TestSink::CountEvents(KyVodTaskEvent code) const {
    size_t n = 0;
    for (const RecordedEvent& e : events) n += e.code == code ? 1 : 0;
    return n;
}

HMODULE DownloaderModule() {
    static HMODULE module = LoadLibraryW((testing_support::ExeDir() + L"\\KyVodDownload.dll").c_str());
    return module;
}

void SetLimits(LONGLONG bytesPerSecond, LONGLONG freeDiskBytes) {
    auto fn = reinterpret_cast<KyVodSetLimitsFn>(
        reinterpret_cast<void*>(GetProcAddress(DownloaderModule(), "KyVodSetLimits")));
    if (fn) fn(bytesPerSecond, freeDiskBytes);
}

LONG LiveDownloaders() {
    auto fn = reinterpret_cast<KyVodLiveDownloadersFn>(
        reinterpret_cast<void*>(GetProcAddress(DownloaderModule(), "KyVodLiveDownloaders")));
    return fn ? fn() : -1;
}

std::wstring LoopbackDir() {
    wchar_t dir[MAX_PATH] = L"";
    DWORD n = GetEnvironmentVariableW(L"TAMREL_LOOPBACK_DIR", dir, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(dir) : std::wstring();
}

int LoopbackPort() {
    std::string text;
    if (LoopbackDir().empty() || !testing_support::ReadFileBytes(LoopbackDir() + L"\\port", &text)) return 0;
    return atoi(text.c_str());
}

std::wstring LoopbackUrl(const std::wstring& name) {
    return L"http://127.0.0.1:" + std::to_wstring(LoopbackPort()) + L"/" + name;
}

std::wstring LoopbackFile(const std::wstring& name) { return LoopbackDir() + L"\\www\\" + name; }

void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool StartDownload(CKyVodDownloadObj* adapter, const std::wstring& address, const std::wstring& savePath) {
    CComBSTR url((std::wstring(KYVOD_ADDRESS_PREFIX) + address).c_str());
    CComBSTR path(savePath.c_str());
    return adapter->Start(url, 0, path, 42);
}

LONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace kyvod_test
