/*
 * Formats one log line and sends it to the debugger output, a listener, or both. The first call
 * reads the switch from the ini file; calls with neither destination active return before any
 * formatting. The listener and its context change together under a reader-writer lock, which is
 * held shared while the listener runs.
 */
#include "platform/DebugTrace.h"

#include <cstdarg>
#include <cwchar>

namespace {
volatile LONG g_traceCalls = 0;   // calls so far; the switch is read on the first
volatile LONG g_traceSwitch = 0;  // [Debug] tamrel of DebugConfig.ini, 0 off

SRWLOCK g_listenerLock = SRWLOCK_INIT;           // guards the two below
platform::TraceListener g_listener = nullptr;    // null none
void* g_listenerContext = nullptr;               // borrowed, the listener's own

LONG ReadTraceSwitch() {
    wchar_t path[MAX_PATH + 32] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash) slash[1] = L'\0'; else path[0] = L'\0';
    // The path has at most 259 characters and the file name 15, which fits the 32 spare places
    // with the terminator.
    wcscat(path, L"DebugConfig.ini");
    return static_cast<LONG>(GetPrivateProfileIntW(L"Debug", L"tamrel", 0, path));
}

// Calls the listener, if any, under the shared lock.
void NotifyListener(const wchar_t* line) {
    AcquireSRWLockShared(&g_listenerLock);
    // Tested again, as the listener may have gone since HasListener. It must not trace or call
    // SetTraceListener itself, because SRW locks are not recursive.
    if (g_listener) g_listener(g_listenerContext, line);
    ReleaseSRWLockShared(&g_listenerLock);
}

bool HasListener() {
    AcquireSRWLockShared(&g_listenerLock);
    bool any = g_listener != nullptr;
    ReleaseSRWLockShared(&g_listenerLock);
    return any;
}
}  // namespace

void DebugTrace(const wchar_t* format, ...) {
    if (g_traceCalls == 0) g_traceSwitch = ReadTraceSwitch();
    InterlockedIncrement(&g_traceCalls);
    if (!format) return;
    const bool listened = HasListener();
    if (g_traceSwitch == 0 && !listened) return;

    static const wchar_t kPrefix[] = L"[Tesavo tamrel]";
    wchar_t line[2048];
    const size_t prefixLen = wcslen(kPrefix);
    wmemcpy(line, kPrefix, prefixLen);
    va_list args;
    va_start(args, format);
    // The prefix takes 15 characters, so 2048 - 15 - 3 = 2030 remain for text, with three kept for
    // the line end and terminator.
    int n = _vsnwprintf(line + prefixLen, _countof(line) - prefixLen - 3, format, args);
    va_end(args);
    // A negative result means the text was cut: end becomes 2045 and the last three places, 2045
    // to 2047, are filled below.
    size_t end = n < 0 ? _countof(line) - 3 : prefixLen + static_cast<size_t>(n);
    line[end++] = L'\r';
    line[end++] = L'\n';
    line[end] = L'\0';
    for (size_t i = 0; i < end; ++i) {
        if (line[i] == L'\r' || line[i] == L'\n') line[i] = L' ';
    }
    if (g_traceSwitch != 0) OutputDebugStringW(line);
    if (listened) NotifyListener(line);
}

const char* SourceFileName(const char* path) noexcept {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

namespace platform {

void SetTraceListener(TraceListener listener, void* context) noexcept {
    // Waits for running listener calls, so once this returns the previous context is no longer in
    // use.
    AcquireSRWLockExclusive(&g_listenerLock);
    g_listener = listener;
    g_listenerContext = listener ? context : nullptr;
    ReleaseSRWLockExclusive(&g_listenerLock);
}

}  // namespace platform
