/*
 * Adds a folder to the Videos library and to the client's own library through the shell's COM
 * objects. StartAddToVideoLibrary copies the path and hands the copy to a worker thread, which
 * runs AddPathToVideosLibrary and then AddPathToOwnLibrary, each with its own COM initialization.
 * The shell calls that create a library or look up a function come in through a ShellLibraryCalls
 * table. A library is committed only after every step before it succeeded.
 */
#include "download/VideoLibrary.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <cstring>
#include <new>

#include "download/ModuleThread.h"
#include "platform/DebugTrace.h"
#include "platform/ComPtr.h"

namespace {
constexpr wchar_t kShell32[] = L"SHELL32.DLL";
const DWORD kLibraryItemFlags = static_cast<DWORD>(KF_FLAG_DEFAULT_PATH) | static_cast<DWORD>(KF_FLAG_NO_ALIAS);  // 0x1400
// Two threads may both find -1 and read the version; they then store the same answer.
volatile LONG g_windows7 = -1;  // -1 not read yet, else 0 or 1

using CreateItemFromParsingNameFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);
using CreateItemInKnownFolderFn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, PCWSTR, REFIID, void**);

HRESULT CreateShellLibrary(IShellLibrary** out) {
    return CoCreateInstance(CLSID_ShellLibrary, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLibrary,
                            reinterpret_cast<void**>(out));
}

FARPROC FindShellFunction(const wchar_t* module, const char* name) {
    HMODULE shell = GetModuleHandleW(module);
    if (!shell) shell = LoadLibraryW(module);  // stays loaded: the library links the shell anyway
    return shell ? GetProcAddress(shell, name) : nullptr;
}

// The shell item of folder added to library. A shell without the item function fails the
// step: the caller must not commit a library that was not changed.
HRESULT AddFolderPathToLibrary(IShellLibrary* library, const wchar_t* folder, const ShellLibraryCalls& calls) {
    auto create = reinterpret_cast<CreateItemFromParsingNameFn>(
        reinterpret_cast<void*>(calls.findShellFunction(kShell32, "SHCreateItemFromParsingName")));
    // Looked up at run time, so a shell without the function gives an error here and not a failed
    // start of the whole module.
    if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    CComPtr<IShellItem> item;
    HRESULT hr = create(folder, nullptr, IID_IShellItem, reinterpret_cast<void**>(&item));
    if (FAILED(hr)) return hr;
    // Success without an item counts as a failure, so AddFolder gets no null.
    if (!item) return E_FAIL;
    return library->AddFolder(item);
}

// The library "Vyro视频" opened for writing.
HRESULT OpenOwnLibrary(const ShellLibraryCalls& calls, IShellLibrary** out) {
    *out = nullptr;
    auto create = reinterpret_cast<CreateItemInKnownFolderFn>(
        reinterpret_cast<void*>(calls.findShellFunction(L"shell32", "SHCreateItemInKnownFolder")));
    if (!create) return E_FAIL;
    wchar_t file[MAX_PATH];
    // The file's full name is needed here, while SaveInKnownFolder in CreateOwnLibrary takes the
    // bare name and adds the extension itself.
    swprintf(file, MAX_PATH, L"%s%s", kOwnLibraryName, L".library-ms");
    CComPtr<IShellItem> item;
    HRESULT hr = create(FOLDERID_UsersLibraries, kLibraryItemFlags, file, IID_IShellItem,
                        reinterpret_cast<void**>(&item));
    if (FAILED(hr)) return hr;
    if (!item) return E_FAIL;
    CComPtr<IShellLibrary> library;
    hr = calls.createLibrary(&library);
    if (FAILED(hr)) return hr;
    if (!library) return E_FAIL;
    // Opened for writing, because the caller commits its change to this same object.
    hr = library->LoadLibraryFromItem(item, STGM_READWRITE);
    if (FAILED(hr)) return hr;
    *out = library.Detach();
    return S_OK;
}

// A new, empty library "Vyro视频"; fails when one is there already, so a library that only
// failed to open is not replaced.
HRESULT CreateOwnLibrary(const ShellLibraryCalls& calls) {
    CComPtr<IShellLibrary> library;
    HRESULT hr = calls.createLibrary(&library);
    if (FAILED(hr)) return hr;
    if (!library) return E_FAIL;
    CComPtr<IShellItem> saved;
    return library->SaveInKnownFolder(FOLDERID_UsersLibraries, kOwnLibraryName, LSF_FAILIFTHERE, &saved);
}

// Owns the folder buffer and deletes it at the end. The second library is tried even when the
// first one failed.
DWORD WINAPI AddToVideoLibraryThreadProc(void* param) {
    wchar_t* folder = static_cast<wchar_t*>(param);
    if (!folder) return 0;
    DebugTrace(L"[DownloadMgr]New Thread to Add Path to Win7 Video library.path=%s", folder);
    AddPathToVideosLibrary(folder, RealShellLibraryCalls());
    AddPathToOwnLibrary(folder, RealShellLibraryCalls());
    delete[] folder;
    return 0;
}
}  // namespace

const ShellLibraryCalls& RealShellLibraryCalls() noexcept {
    static const ShellLibraryCalls calls = {&CreateShellLibrary, &FindShellFunction};
    return calls;
}

bool IsWindows7() noexcept {
    // A stored answer is final. The failure path below leaves -1 in place, so a later call reads
    // the version again.
    if (g_windows7 >= 0) return g_windows7 == 1;
    OSVERSIONINFOEXW version = {};
    // GetVersionExW fails unless the size is set first.
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return false;
    const LONG answer = version.dwMajorVersion == 6 && version.dwMinorVersion == 1 ? 1 : 0;
    InterlockedExchange(&g_windows7, answer);
    return answer == 1;
}

void StartAddToVideoLibrary(const std::wstring& folder) noexcept {
    if (!IsWindows7()) return;
    DebugTrace(L"[DownloadMgr]Add Path to Win7 Video library.path=%s", folder.c_str());
    wchar_t* copy = new (std::nothrow) wchar_t[folder.size() + 1];
    if (!copy) return;
    // The count includes the terminator: a path of 4 characters copies 5 wide characters, 10
    // bytes.
    std::memcpy(copy, folder.c_str(), (folder.size() + 1) * sizeof(wchar_t));
    // A started thread owns the copy from here on; only when none started is it deleted here.
    if (!StartModuleThread(&AddToVideoLibraryThreadProc, copy)) delete[] copy;
}

HRESULT AddPathToVideosLibrary(const wchar_t* folder, const ShellLibraryCalls& calls) noexcept {
    if (!folder) return E_POINTER;
    // S_FALSE (this thread was initialized already) also needs a matching CoUninitialize, while a
    // failure such as RPC_E_CHANGED_MODE must not have one. The SUCCEEDED test at the end covers
    // both.
    const HRESULT init = CoInitialize(nullptr);
    CComPtr<IShellLibrary> library;
    HRESULT hr = calls.createLibrary(&library);
    if (SUCCEEDED(hr) && !library) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = library->LoadLibraryFromKnownFolder(FOLDERID_VideosLibrary, STGM_READWRITE);
    if (SUCCEEDED(hr)) hr = AddFolderPathToLibrary(library, folder, calls);
    if (SUCCEEDED(hr)) hr = library->Commit();
    // Let go before CoUninitialize, since the object must not outlive COM on this thread.
    library.Release();
    if (FAILED(hr)) DebugTrace(L"[DownloadMgr]Videos library not changed, hr=0x%08x", static_cast<unsigned>(hr));
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

HRESULT AddPathToOwnLibrary(const wchar_t* folder, const ShellLibraryCalls& calls) noexcept {
    if (!folder) return E_POINTER;
    const HRESULT init = CoInitialize(nullptr);
    // The result on any other Windows version: nothing done.
    HRESULT hr = S_FALSE;
    if (IsWindows7()) {
        CComPtr<IShellLibrary> library;
        hr = OpenOwnLibrary(calls, &library);
        // An existing library that merely would not open makes this fail too, and the folder is
        // then not added.
        if (FAILED(hr)) hr = CreateOwnLibrary(calls);
        // OpenOwnLibrary nulls its out pointer first, so a library still held from the first open
        // has to be released before the second.
        library.Release();
        // Both ways lead through this open: the one that found the library and the one that just
        // created it, whose own object is already gone.
        if (SUCCEEDED(hr)) hr = OpenOwnLibrary(calls, &library);
        if (SUCCEEDED(hr)) hr = AddFolderPathToLibrary(library, folder, calls);
        if (SUCCEEDED(hr)) hr = library->Commit();
        if (FAILED(hr)) DebugTrace(L"[DownloadMgr]own video library not changed, hr=0x%08x", static_cast<unsigned>(hr));
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}
