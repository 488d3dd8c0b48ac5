#pragma once
// A child process run under the test as its debugger, so every line it sends to the debugger
// output is seen.
#include <windows.h>
#include <string>
#include <vector>

namespace testing_support {

struct DebuggedRun {
    bool finished = false;            // the child ended within the time allowed
    DWORD exitCode = 0;
    std::vector<std::wstring> lines;  // debugger output in order
};

// Runs "exe" args in folder; a child still running after timeoutMs is killed.
DebuggedRun RunUnderDebugger(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                             DWORD timeoutMs);
// The lines of the library's own log ("[Tesavo tamrel]..."); Wine may add lines of its own.
std::vector<std::wstring> LibraryTraceLines(const DebuggedRun& run);

}  // namespace testing_support
