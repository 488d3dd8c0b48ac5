#pragma once
// Collects the debug log's lines while it lives, for tests that check what was logged.
#include <windows.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/DebugTrace.h"

namespace testing_support {

class TraceLines {
public:
    TraceLines() { platform::SetTraceListener(&TraceLines::Add, this); }
    ~TraceLines() { platform::SetTraceListener(nullptr, nullptr); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // Whether some line holds every one of the parts.
    bool Has(std::initializer_list<const wchar_t*> parts) const {
        for (const std::wstring& line : m_lines) {
            bool all = true;
            for (const wchar_t* part : parts) all = all && line.find(part) != std::wstring::npos;
            if (all) return true;
        }
        return false;
    }
    const std::vector<std::wstring>& lines() const { return m_lines; }

private:
    static void Add(void* self, const wchar_t* line) { static_cast<TraceLines*>(self)->m_lines.push_back(line); }
    std::vector<std::wstring> m_lines;
};

}  // namespace testing_support
