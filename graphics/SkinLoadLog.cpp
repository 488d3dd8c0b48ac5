#include "graphics/SkinLoadLog.h"

#include <cstdarg>
#include <cwchar>
#include <new>
#include <set>
#include <string>

#include "platform/DebugTrace.h"

namespace {

// The lines a thread's open SkinLoadLog has written, and the repeats it dropped.
struct SkinLines {
    std::set<std::wstring> written;
    int repeats = 0;
};
thread_local SkinLines* t_skinLines = nullptr;  // owned by the outermost SkinLoadLog, null when none is open

}  // namespace

SkinLoadLog::SkinLoadLog() noexcept : m_outermost(t_skinLines == nullptr) {
    if (m_outermost) t_skinLines = new (std::nothrow) SkinLines();  // without memory: every line is written
}

SkinLoadLog::~SkinLoadLog() {
    if (!m_outermost || !t_skinLines) return;
    SkinLines* lines = t_skinLines;
    t_skinLines = nullptr;
    if (lines->repeats > 0) DebugTrace(L"skin: %d repeated lines not written again", lines->repeats);
    delete lines;
}

void SkinTrace(const wchar_t* format, ...) noexcept {
    wchar_t line[512];
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(line, _countof(line) - 1, format, args);
    va_end(args);
    line[n < 0 ? _countof(line) - 1 : n] = L'\0';
    if (SkinLines* lines = t_skinLines) {
        try {
            if (!lines->written.insert(line).second) {
                ++lines->repeats;
                return;
            }
        } catch (const std::bad_alloc&) {
        }
    }
    DebugTrace(L"%ls", line);
}
