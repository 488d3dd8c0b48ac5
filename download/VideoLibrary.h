#pragma once
// On Windows 7 the download folder goes into the user's Videos library and into a library of
// the client's own, "Vyro视频", on a short worker thread, once the default save folder is
// settled. Every failure is silent apart from a log line.
#include <windows.h>
#include <shobjidl.h>
#include <string>

// The shell calls the library steps make; tests give their own.
struct ShellLibraryCalls {
    // A new shell library object (CLSID_ShellLibrary).
    HRESULT (*createLibrary)(IShellLibrary** out);
    // A shell function looked up at run time, null when the shell lacks it.
    FARPROC (*findShellFunction)(const wchar_t* module, const char* name);
};
const ShellLibraryCalls& RealShellLibraryCalls() noexcept;

// Exactly Windows 7 (6.1). Read once; a version that cannot be read is asked again next time.
bool IsWindows7() noexcept;
// On Windows 7, adds folder to both libraries on a worker thread of its own.
void StartAddToVideoLibrary(const std::wstring& folder) noexcept;
HRESULT AddPathToVideosLibrary(const wchar_t* folder, const ShellLibraryCalls& calls) noexcept;
// Adds folder to the client's own library, creating the library only when none exists.
HRESULT AddPathToOwnLibrary(const wchar_t* folder, const ShellLibraryCalls& calls) noexcept;

constexpr wchar_t kOwnLibraryName[] = L"Vyro视频";
