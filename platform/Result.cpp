/*
 * Formats failed checks and unexpected conditions as single debug-log lines; the macros of
 * Result.h supply the file, line and expression text.
 */
#include "platform/Result.h"

#include "platform/DebugTrace.h"

namespace platform {

void TraceFailure(const char* file, int line, const char* expr, HRESULT hr) noexcept {
    DebugTrace(L"[fail] %hs(%d): %hs hr=0x%08lX", SourceFileName(file), line, expr, static_cast<unsigned long>(hr));
}

void ReportIf(bool cond, const char* file, int line, const char* expr) noexcept {
    if (cond) DebugTrace(L"[report] %hs(%d): %hs", SourceFileName(file), line, expr);
}

}  // namespace platform
