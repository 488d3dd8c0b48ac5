#include "graphics/GfxLibrary.h"

#include <shlwapi.h>
#include <cwchar>

#include "graphics/GfxOps.h"
#include "module/Module.h"
#include "platform/DebugTrace.h"

HMODULE g_hGfxLib = nullptr;  // the bound drawing library, owned; null when none loaded

namespace {

INIT_ONCE g_probeOnce = INIT_ONCE_STATIC_INIT;  // the probe runs once per process

void WINAPI FreeGfxLibraryAtTerm(DWORD_PTR) { FreeGfxLibrary(); }

BOOL CALLBACK ProbeOnce(PINIT_ONCE, PVOID, PVOID*) {
    g_hGfxLib = LoadGfxLibrary();
    // The module's termination frees it; a host of this code without an initialised module
    // keeps it until the process ends.
    if (g_hGfxLib && _Module.IsInitialized()) _Module.AddTermFunc(FreeGfxLibraryAtTerm, 0);
    return TRUE;
}

bool JoinPath(wchar_t* out, const wchar_t* folder, const wchar_t* name) {
    if (!folder || !*folder) return false;
    if (wcslen(folder) >= MAX_PATH) return false;
    wcscpy_s(out, MAX_PATH, folder);
    return PathAppendW(out, name) != FALSE;
}

bool FileExists(const wchar_t* folder, const wchar_t* name) {
    wchar_t path[MAX_PATH];
    return JoinPath(path, folder, name) && PathFileExistsW(path);
}

// The version named by exeFolder's "version.dat", empty unless it is a version name whose
// folder holds the host's utility DLL.
void ReadCurrentVersion(const wchar_t* exeFolder, wchar_t* version) {
    version[0] = L'\0';
    wchar_t dat[MAX_PATH];
    if (!JoinPath(dat, exeFolder, L"version.dat") || !PathFileExistsW(dat)) return;
    GetPrivateProfileStringW(L"version", L"current", L"", version, MAX_PATH, dat);
    if (!version[0]) return;
    if (!IsVersionName(version)) {
        // The value becomes part of a path a DLL is loaded from: nothing but a version passes.
        DebugTrace(L"version.dat names \"%ls\", which is not a version; ignored", version);
        version[0] = L'\0';
        return;
    }
    wchar_t folder[MAX_PATH];
    if (!JoinPath(folder, exeFolder, version) || !FileExists(folder, L"zoralib.dll")) version[0] = L'\0';
}

// The highest version-named subfolder of exeFolder, empty when there is none.
void FindHighestVersionFolder(const wchar_t* exeFolder, wchar_t* version) {
    version[0] = L'\0';
    wchar_t pattern[MAX_PATH];
    if (!JoinPath(pattern, exeFolder, L"*.*")) return;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsVersionName(fd.cFileName)) continue;
        // The maximum by VersionLess; among equal versions the first found stays.
        if (!version[0] || VersionLess(version, fd.cFileName)) wcscpy_s(version, MAX_PATH, fd.cFileName);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

HMODULE TryLoad(const wchar_t* folder, const wchar_t* name) {
    wchar_t path[MAX_PATH];
    if (!JoinPath(path, folder, name) || !PathFileExistsW(path)) return nullptr;
    HMODULE m = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m) DebugTrace(L"drawing library loaded from %ls", path);
    return m;
}

}  // namespace

HMODULE GetGfxLibrary() noexcept {
    InitOnceExecuteOnce(&g_probeOnce, ProbeOnce, nullptr, nullptr);
    return g_hGfxLib;
}

void FreeGfxLibrary() noexcept {
    // Settle the probe first, so a later call cannot load the library again.
    InitOnceExecuteOnce(&g_probeOnce, ProbeOnce, nullptr, nullptr);
    ResetGfxOps();
    HMODULE m = g_hGfxLib;
    g_hGfxLib = nullptr;
    if (m) FreeLibrary(m);
}

void SetGfxLibrary(HMODULE module) noexcept {
    FreeGfxLibrary();
    g_hGfxLib = module;
}

HMODULE LoadGfxLibrary() noexcept {
    wchar_t moduleFolder[MAX_PATH], exeFolder[MAX_PATH];
    if (!GetModuleFolder(moduleFolder)) moduleFolder[0] = L'\0';
    if (!GetExeFolder(exeFolder)) exeFolder[0] = L'\0';
    return LoadGfxLibraryFrom(moduleFolder, exeFolder);
}

HMODULE LoadGfxLibraryFrom(const wchar_t* moduleFolder, const wchar_t* exeFolder) noexcept {
    wchar_t versionFolder[MAX_PATH] = {}, parentFolder[MAX_PATH] = {};
    if (exeFolder && *exeFolder) GetInstallVersionFolder(exeFolder, versionFolder);
    if (moduleFolder && wcslen(moduleFolder) < MAX_PATH) {
        wcscpy_s(parentFolder, moduleFolder);
        if (!PathRemoveFileSpecW(parentFolder)) parentFolder[0] = L'\0';
    }
    const wchar_t* folders[] = {moduleFolder, parentFolder, versionFolder};
    for (const wchar_t* folder : folders) {
        if (HMODULE m = TryLoad(folder, kGfxLibraryName)) return m;
        if (HMODULE m = TryLoad(folder, kGfxLibraryAltName)) return m;
    }
    return nullptr;
}

BOOL GetModuleFolder(wchar_t* folder) noexcept {
    if (!folder) return FALSE;
    folder[0] = L'\0';
    HMODULE self = nullptr;
    // The module that holds this code: the DLL in the host, the program in a test.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&GetModuleFolder), &self)) {
        return FALSE;
    }
    DWORD n = GetModuleFileNameW(self, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        folder[0] = L'\0';
        return FALSE;
    }
    PathRemoveFileSpecW(folder);
    return TRUE;
}

BOOL GetModuleParentFolder(wchar_t* folder) noexcept {
    if (!GetModuleFolder(folder)) return FALSE;
    PathRemoveFileSpecW(folder);
    return TRUE;
}

BOOL GetExeFolder(wchar_t* folder) noexcept {
    if (!folder) return FALSE;
    DWORD n = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        folder[0] = L'\0';
        return FALSE;
    }
    PathRemoveFileSpecW(folder);
    return TRUE;
}

BOOL GetInstallVersionFolder(const wchar_t* exeFolder, wchar_t* folder) noexcept {
    if (!folder) return FALSE;
    folder[0] = L'\0';
    if (!exeFolder || !*exeFolder || wcslen(exeFolder) >= MAX_PATH) return FALSE;
    wchar_t version[MAX_PATH];
    ReadCurrentVersion(exeFolder, version);
    if (!version[0]) FindHighestVersionFolder(exeFolder, version);
    wcscpy_s(folder, MAX_PATH, exeFolder);
    if (version[0] && !PathAppendW(folder, version)) {
        wcscpy_s(folder, MAX_PATH, exeFolder);
    }
    return TRUE;
}

BOOL VersionLess(const wchar_t* a, const wchar_t* b) noexcept {
    const wchar_t* p[2] = {a ? a : L"", b ? b : L""};
    unsigned long parts[2][4] = {};
    for (int s = 0; s < 2; ++s) {
        const wchar_t* at = p[s];
        for (int i = 0; i < 4 && *at; ++i) {
            wchar_t* end = nullptr;
            parts[s][i] = wcstoul(at, &end, 10);
            at = end;
            if (*at) ++at;  // one separator, whatever it is
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (parts[0][i] != parts[1][i]) return parts[0][i] < parts[1][i];
    }
    return FALSE;
}

BOOL CompareVersionDesc(const wchar_t* a, const wchar_t* b) noexcept { return !VersionLess(a, b); }

bool IsVersionName(const wchar_t* name) noexcept {
    if (!name || !*name) return false;
    bool digit = false;
    for (const wchar_t* c = name; *c; ++c) {
        if (*c >= L'0' && *c <= L'9') {
            digit = true;
        } else if (*c != L'.' || c[1] == L'.') {
            return false;  // only digits and single dots: "." and ".." never pass
        }
    }
    return digit;
}
