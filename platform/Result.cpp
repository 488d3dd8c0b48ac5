#include "platform/Result.h"

#include "module/DebugTrace.h"

namespace platform {

namespace {
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    return base;
}
}  // namespace

void TraceFailure(const char* file, int line, const char* expr, HRESULT hr) noexcept {
    DebugTrace(L"[fail] %hs(%d): %hs hr=0x%08lX", BaseName(file), line, expr, static_cast<unsigned long>(hr));
}

void ReportIf(bool cond, const char* file, int line, const char* expr) noexcept {
    if (cond) DebugTrace(L"[report] %hs(%d): %hs", BaseName(file), line, expr);
}

}  // namespace platform
