// Exports of the utility DLL stand-in (C calling convention, names through zoralib.def).
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <oleauto.h>
#include <shlwapi.h>
#include <cstdarg>
#include <cwchar>
#include <new>

#include "host/ZoraLib.h"
#include "standins/zoralib/ComManager.h"
#include "standins/zoralib/Folders.h"
#include "standins/zoralib/HostLog.h"
#include "standins/zoralib/QrcodeBitmap.h"
#include "standins/zoralib/ReportRecord.h"
#include "standins/zoralib/ZoraStandin.h"

namespace {

HMODULE g_self = nullptr;        // this DLL, captured at attach
volatile LONG g_fixedTick = 0;   // 1 while g_tickNow replaces the tick count
volatile LONG g_tickNow = 0;     // the fixed tick count

// Comparing and exchanging 0 with 0 leaves the flag as it is and serves as an atomic read.
DWORD TickNow() {
    return InterlockedCompareExchange(&g_fixedTick, 0, 0) ? static_cast<DWORD>(g_tickNow) : GetTickCount();
}

// size counts characters including the terminator: with MAX_PATH (260), 259 characters fit and 260
// do not. On failure, which includes empty text, the buffer is left untouched.
bool CopyToBuffer(const std::wstring& text, wchar_t* buffer, size_t size) {
    if (!buffer || size == 0 || text.empty() || text.size() >= size) return false;
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// A visible top-level window that covers its whole monitor.
BOOL CALLBACK FindFullScreen(HWND window, LPARAM found) {
    // Returning TRUE goes on to the next window. The shell's desktop window is skipped because it
    // would otherwise pass as full-screen.
    if (!IsWindowVisible(window) || IsIconic(window) || window == GetShellWindow()) return TRUE;
    RECT rect;
    MONITORINFO monitor = {sizeof(monitor)};
    if (!GetWindowRect(window, &rect) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return TRUE;
    }
    const RECT& m = monitor.rcMonitor;
    // Compares with the whole monitor, not its work area, and lets the window extend beyond it. On
    // a 1920 x 1080 monitor at the origin, a window from (-8, -8) to (1928, 1088) counts; one
    // whose bottom is 1040, above a taskbar, does not.
    if (rect.left <= m.left && rect.top <= m.top && rect.right >= m.right && rect.bottom >= m.bottom) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// Exceptions stop here, as in the other exports with a catch-all, because callers of a C interface
// cannot handle them; -1 reports one.
extern "C" int __cdecl VyroLogOutW(const wchar_t* module, int level, const char* sourceFile, int line,
                                   const wchar_t* format, ...) {
    try {
        va_list args;
        va_start(args, format);
        const int n = zora::WriteHostLog(module, level, sourceFile, line, format, args);
        va_end(args);
        return n;
    } catch (...) {
        return -1;
    }
}

// No size is passed, so the buffer must have room for MAX_PATH characters.
extern "C" BOOL __cdecl Ky_GetAllUserAppData(wchar_t* buffer) {
    try {
        return CopyToBuffer(zora::AllUserAppData(), buffer, MAX_PATH);
    } catch (...) {
        return FALSE;
    }
}

extern "C" BSTR __cdecl Ky_GetZoralibPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
    // A return equal to the buffer size means the path was cut short, so it is refused rather than
    // returned wrong.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    PathRemoveFileSpecW(path);
    // Returns the DLL's folder without the file name; the caller frees the BSTR with
    // SysFreeString.
    return SysAllocString(path);
}

extern "C" BOOL __cdecl Ky_GetUsableFolder(const wchar_t* folder) {
    try {
        return zora::IsUsableFolder(folder);
    } catch (...) {
        return FALSE;
    }
}

extern "C" BOOL __cdecl Ky_GetMaxUsableDisk(const wchar_t* folderName, BSTR* path, int create, int) {
    if (!path) return FALSE;
    *path = nullptr;
    try {
        // The stand-in's disks are its configured roots, so fixed-only needs no check here.
        const std::wstring folder = zora::FindMaxUsableDisk(folderName, create != 0);
        if (folder.empty()) return FALSE;
        *path = SysAllocStringLen(folder.data(), static_cast<UINT>(folder.size()));
        return *path != nullptr;
    } catch (...) {
        return FALSE;
    }
}

// Unsigned subtraction gives the right answer across one wrap of the tick count.
extern "C" DWORD __cdecl Ky_ElapsedTickSince(DWORD tick) { return TickNow() - tick; }

extern "C" IReportRecord* __cdecl CreateReportRecord(int kind) {
    // The nothrow form gives null when memory runs out instead of throwing into the caller.
    return new (std::nothrow) zora::CReportRecord(kind);
}

extern "C" BOOL __cdecl Ky_GetDiskId(wchar_t* buffer, int length) {
    try {
        // The sign is checked before the cast, since a negative length would become a huge size.
        return length > 0 && CopyToBuffer(zora::DiskId(), buffer, static_cast<size_t>(length));
    } catch (...) {
        return FALSE;
    }
}

extern "C" HRESULT __cdecl Ky_GetComManager(IDispatch** manager) {
    if (!manager) return E_POINTER;
    *manager = new (std::nothrow) zora::CComManager();
    return *manager ? S_OK : E_OUTOFMEMORY;
}

extern "C" BOOL __cdecl Ky_QrcodeToHBmp(const wchar_t* text, int, HBITMAP* bitmap) {
    if (!bitmap) return FALSE;
    try {
        *bitmap = zora::MakeQrcodeBitmap(text);
    } catch (...) {
        *bitmap = nullptr;
    }
    return *bitmap != nullptr;
}

// The host's token is its own; the stand-in's is the text's bytes in hexadecimal, which a
// test can read back.
extern "C" BOOL __cdecl Ky_URLXXX(const char* text, char** token, int* length) {
    if (!text || !token || !length) return FALSE;
    static const char kHex[] = "0123456789abcdef";
    const size_t size = std::strlen(text);
    // Two digits per byte plus the terminator: "Az" is 41 7a, giving "417a", length 4, in a block
    // of 5. The block goes back through Ky_free.
    char* out = static_cast<char*>(std::malloc(size * 2 + 1));
    if (!out) return FALSE;
    for (size_t i = 0; i < size; ++i) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and index outside kHex.
        out[2 * i] = kHex[static_cast<unsigned char>(text[i]) >> 4];
        out[2 * i + 1] = kHex[static_cast<unsigned char>(text[i]) & 15];
    }
    out[size * 2] = '\0';
    *token = out;
    *length = static_cast<int>(size * 2);
    return TRUE;
}

// Frees the blocks handed out by Ky_URLXXX and Ky_Base64EncoderA. Callers must use it rather than
// their own free, which may belong to a different C runtime heap.
extern "C" void __cdecl Ky_free(void* block) { std::free(block); }

extern "C" BOOL __cdecl Ky_Base64EncoderA(const unsigned char* bytes, int length, char** text, int, int) {
    if (!text) return FALSE;
    *text = nullptr;
    // Null bytes are accepted with length 0, which gives an empty string and TRUE.
    if ((!bytes && length != 0) || length < 0) return FALSE;
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t size = static_cast<size_t>(length);
    // Each started group of 3 bytes takes 4 characters: 1 byte needs (1 + 2) / 3 * 4 + 1 = 5, and
    // 4 bytes need 9.
    char* out = static_cast<char*>(std::malloc((size + 2) / 3 * 4 + 1));
    if (!out) return FALSE;
    size_t o = 0;
    for (size_t i = 0; i < size; i += 3) {
        // Missing bytes count as zero and their characters become '='. The single byte 0x4D gives
        // 0x4D0000, whose first two six-bit groups are 19 and 16, so the output is "TQ==".
        const unsigned value = (bytes[i] << 16) | (i + 1 < size ? bytes[i + 1] << 8 : 0) | (i + 2 < size ? bytes[i + 2] : 0);
        out[o++] = kAlphabet[(value >> 18) & 63];
        out[o++] = kAlphabet[(value >> 12) & 63];
        out[o++] = i + 1 < size ? kAlphabet[(value >> 6) & 63] : '=';
        out[o++] = i + 2 < size ? kAlphabet[value & 63] : '=';
    }
    out[o] = '\0';
    *text = out;
    return TRUE;
}

extern "C" BOOL __cdecl Ky_GetFullScreenWindow() {
    bool found = false;
    // EnumWindows returns only after the callbacks are done, so a pointer to a local works. Its
    // result is no use here: it is also FALSE when the callback stops at a match.
    EnumWindows(FindFullScreen, reinterpret_cast<LPARAM>(&found));
    return found;
}

ZORALIB_API void ZoraStandinSetAllUserAppData(const wchar_t* folder) {
    try {
        zora::SetAllUserAppData(folder);
    } catch (...) {
    }
}

ZORALIB_API void ZoraStandinSetDiskRoots(const wchar_t* roots) {
    try {
        zora::SetDiskRoots(roots);
    } catch (...) {
    }
}

ZORALIB_API void ZoraStandinSetTickCount(BOOL use, DWORD now) {
    // The value is stored before the flag, so a thread that sees the fixed clock switched on does
    // not read the count from before this call.
    InterlockedExchange(&g_tickNow, static_cast<LONG>(now));
    InterlockedExchange(&g_fixedTick, use ? 1 : 0);
}

ZORALIB_API int ZoraStandinPostedReportCount() { return zora::CComManager::PostedCount(); }

ZORALIB_API BSTR ZoraStandinPostedReport(int index) {
    try {
        bool found = false;
        const std::wstring text = zora::CComManager::Posted(index, &found);
        // Null means no such report, while an empty report gives an empty BSTR. The caller frees
        // the result.
        return found ? SysAllocStringLen(text.data(), static_cast<UINT>(text.size())) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

ZORALIB_API void ZoraStandinClearPostedReports() { zora::CComManager::ClearPosted(); }

ZORALIB_API void ZoraStandinHoldPosts(BOOL hold) { zora::CComManager::HoldPosts(hold != FALSE); }

// As with Ky_GetAllUserAppData, the buffer must hold MAX_PATH characters.
ZORALIB_API BOOL ZoraStandinGetLogFile(wchar_t* buffer) {
    try {
        return CopyToBuffer(zora::HostLogFile(), buffer, MAX_PATH);
    } catch (...) {
        return FALSE;
    }
}
