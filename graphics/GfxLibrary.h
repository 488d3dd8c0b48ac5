#pragma once
// Finding, loading and freeing the drawing library. It is loaded on the first drawing
// operation (never under the loader lock) and freed when the module terminates.
#include <windows.h>

constexpr wchar_t kGfxLibraryName[] = L"libvanto.dll";
constexpr wchar_t kGfxLibraryAltName[] = L"kycef.dll";

// The drawing library this module draws with: loaded on first call, null when none loads.
HMODULE GetGfxLibrary() noexcept;
// Frees the library and forgets every bound entry point. Runs at module termination.
void FreeGfxLibrary() noexcept;
// Makes module the drawing library (null: none) without probing, for hosts of this code
// that load the library themselves; a library bound before is freed.
void SetGfxLibrary(HMODULE module) noexcept;

// The probe: this module's folder, its parent and the host executable's version folder, each
// with "libvanto.dll" then "kycef.dll"; the first file that loads wins. Null when none does.
HMODULE LoadGfxLibrary() noexcept;
HMODULE LoadGfxLibraryFrom(const wchar_t* moduleFolder, const wchar_t* exeFolder) noexcept;

// Folders, each written into a buffer of MAX_PATH characters; FALSE leaves it empty.
BOOL GetModuleFolder(wchar_t* folder) noexcept;
BOOL GetModuleParentFolder(wchar_t* folder) noexcept;
BOOL GetExeFolder(wchar_t* folder) noexcept;
// exeFolder joined with the version named by its "version.dat" (when that folder holds
// "zoralib.dll") or else with its highest version-named subfolder; exeFolder itself when
// there is neither.
BOOL GetInstallVersionFolder(const wchar_t* exeFolder, wchar_t* folder) noexcept;

// Dotted versions, up to four numeric components, missing ones 0.
BOOL VersionLess(const wchar_t* a, const wchar_t* b) noexcept;
// TRUE when a is not lower than b; true for equal versions, so not an ordering to sort by.
BOOL CompareVersionDesc(const wchar_t* a, const wchar_t* b) noexcept;
// A folder name made only of digits and dots (and not empty).
bool IsVersionName(const wchar_t* name) noexcept;
