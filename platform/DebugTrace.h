#pragma once
// The module's debug log: one line per call to the debugger output, printf-style over wide
// strings. Off unless "DebugConfig.ini" beside the host executable sets [Debug] tamrel to
// non-zero (read once). Every layer of the library logs through it, so it depends on nothing.
#include <windows.h>

void DebugTrace(const wchar_t* format, ...);

// The file name part of a source path, as log lines show it.
const char* SourceFileName(const char* path) noexcept;

namespace platform {

// Receives every trace line (prefix included, line breaks turned into blanks), whether or
// not the switch sends it to the debugger. Tests listen to check that something was logged.
using TraceListener = void (*)(void* context, const wchar_t* line);

// Installs the listener (null removes it); lines from other threads reach it too.
void SetTraceListener(TraceListener listener, void* context) noexcept;

}  // namespace platform
