/*
 * Sends formatted trace lines to the debugger when an ini setting allows it, and cuts source paths
 * down to file names. The setting is read while the call counter is still zero and then kept in a
 * global, so a later edit of the ini goes unnoticed.
 */
#include "module/DebugTrace.h"

#include <cstdarg>
#include <cwchar>

namespace {
volatile LONG g_traceCalls = 0;   // calls so far; the switch is read on the first
volatile LONG g_traceSwitch = 0;  // [Debug] tamrel of DebugConfig.ini, 0 off

LONG ReadTraceSwitch() {
    wchar_t path[MAX_PATH + 32] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    wchar_t* slash = wcsrchr(path, L'\\');
    // The backslash stays, so the ini name can be appended directly.
    if (slash) slash[1] = L'\0'; else path[0] = L'\0';
    wcscat(path, L"DebugConfig.ini");
    return static_cast<LONG>(GetPrivateProfileIntW(L"Debug", L"tamrel", 0, path));
}
}  // namespace

void DebugTrace(const wchar_t* format, ...) {
    if (g_traceCalls == 0) g_traceSwitch = ReadTraceSwitch();
    InterlockedIncrement(&g_traceCalls);
    if (g_traceSwitch == 0 || !format) return;

    static const wchar_t kPrefix[] = L"[Tesavo tamrel]";
    wchar_t line[2048];
    const size_t prefixLen = wcslen(kPrefix);
    wmemcpy(line, kPrefix, prefixLen);
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(line + prefixLen, _countof(line) - prefixLen - 3, format, args);
    va_end(args);
    // A negative result means the text was cut. The end is then 2045, which leaves the last three
    // elements for CR, LF and the terminator.
    size_t end = n < 0 ? _countof(line) - 3 : prefixLen + static_cast<size_t>(n);
    line[end++] = L'\r';
    line[end++] = L'\n';
    line[end] = L'\0';
    for (size_t i = 0; i < end; ++i) {
        if (line[i] == L'\r' || line[i] == L'\n') line[i] = L' ';
    }
    OutputDebugStringW(line);
}

// The result points into path and is valid only as long as path is.
const char* SourceFileName(const char* path) noexcept {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}
