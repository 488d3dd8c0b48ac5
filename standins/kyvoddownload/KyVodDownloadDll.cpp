// Entry points of the downloader DLL stand-in.
#include <windows.h>
#include <atomic>
#include <cstdarg>
#include <cwchar>

#include "host/IKyVodDownloader.h"
#include "standins/kyvoddownload/KyVodClassFactory.h"
#include "standins/kyvoddownload/KyVodDownload.h"
#include "standins/kyvoddownload/KyVodDownloader.h"
#include "standins/kyvoddownload/KyVodLimits.h"

namespace {
CKyVodClassFactory g_factory;
std::atomic<long long> g_bytesPerSecond{0};  // 0 unlimited
std::atomic<long long> g_freeDiskBytes{-1};  // below 0: the real free space
}  // namespace

// Start calls this while building a transfer, so changed limits apply from the next run on.
KyVodLimits KyVodCurrentLimits() noexcept { return KyVodLimits{g_bytesPerSecond.load(), g_freeDiskBytes.load()}; }

void KyVodStoreLimits(const KyVodLimits& limits) noexcept {
    g_bytesPerSecond.store(limits.bytesPerSecond);
    g_freeDiskBytes.store(limits.freeDiskBytes);
}

void KyVodLog(const wchar_t* format, ...) noexcept {
    wchar_t line[512] = L"[KyVodDownload] ";
    const size_t prefix = wcslen(line);
    va_list args;
    va_start(args, format);
    // On truncation _vsnwprintf writes no terminator. With the 16-character prefix at most 494
    // characters follow, up to index 509; the line below ends the text there, which leaves room
    // for the newline and its terminator.
    _vsnwprintf(line + prefix, _countof(line) - prefix - 2, format, args);
    va_end(args);
    line[_countof(line) - 3] = L'\0';
    wcscat(line, L"\n");
    OutputDebugStringW(line);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_KyVodDownloader)) return CLASS_E_CLASSNOTAVAILABLE;
    // A successful query adds a factory reference, which keeps DllCanUnloadNow at S_FALSE until
    // the caller releases it.
    return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    // Both counts matter: a client may release the factory and still hold a downloader whose code
    // lives in this DLL.
    return (CKyVodClassFactory::ModuleLocks() == 0 && CKyVodDownloader::LiveCount() == 0) ? S_OK : S_FALSE;
}

KYVOD_API void WINAPI KyVodSetLimits(LONGLONG bytesPerSecond, LONGLONG freeDiskBytes) {
    // A negative rate becomes 0, meaning unlimited, while a negative disk size is kept because it
    // selects the real free space.
    KyVodStoreLimits(KyVodLimits{bytesPerSecond > 0 ? bytesPerSecond : 0, freeDiskBytes});
}

KYVOD_API LONG WINAPI KyVodLiveDownloaders() { return CKyVodDownloader::LiveCount(); }
