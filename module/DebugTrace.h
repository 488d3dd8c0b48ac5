#pragma once
#include <windows.h>

// One trace line to the debugger output, printf-style over wide strings. Off unless
// "DebugConfig.ini" beside the host executable sets [Debug] tamrel to non-zero (read once).
void DebugTrace(const wchar_t* format, ...);
