#pragma once
#include <windows.h>

#include "module/ZoraLibImports.h"

// One trace line to the debugger output, printf-style over wide strings. Off unless
// "DebugConfig.ini" beside the host executable sets [Debug] tamrel to non-zero (read once).
void DebugTrace(const wchar_t* format, ...);

// The module name the library gives the host logger.
constexpr wchar_t kHostLogModule[] = L"tamrel";

// The file name part of a source path, as the host logger expects it.
const char* SourceFileName(const char* path) noexcept;

// One line to the host logger (VyroLogOutW of the utility DLL); levels 1, 2 or 4.
template <class... Args>
void VyroLogOut(int level, const char* sourcePath, int line, const wchar_t* format, Args... args) noexcept {
    if (VyroLogOutWFunc log = zoralib::VyroLogOutWProc()) {
        log(kHostLogModule, level, SourceFileName(sourcePath), line, format, args...);
    }
}

#define VYRO_LOG(level, ...) VyroLogOut((level), __FILE__, __LINE__, __VA_ARGS__)
