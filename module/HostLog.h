#pragma once
// The host's logger (VyroLogOutW of the utility DLL): module name, level, source file and
// line before the format.
#include <windows.h>

#include "module/ZoraLibImports.h"
#include "platform/DebugTrace.h"

// The module name the library gives the host logger.
constexpr wchar_t kHostLogModule[] = L"tamrel";

// One line to the host logger; levels 1, 2 or 4.
template <class... Args>
void VyroLogOut(int level, const char* sourcePath, int line, const wchar_t* format, Args... args) noexcept {
    if (VyroLogOutWFunc log = zoralib::VyroLogOutWProc()) {
        log(kHostLogModule, level, SourceFileName(sourcePath), line, format, args...);
    }
}

#define VYRO_LOG(level, ...) VyroLogOut((level), __FILE__, __LINE__, __VA_ARGS__)
