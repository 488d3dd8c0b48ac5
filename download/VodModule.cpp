#include "download/VodModule.h"

#include <oleauto.h>
#include <shlwapi.h>

#include "module/DebugTrace.h"

namespace {

// Ky_GetZoralibPath takes no arguments, so its calling convention does not matter here.
using GetZoralibPathFn = BSTR (*)();

}  // namespace

HMODULE VodModuleLoad() noexcept {
    HMODULE zoralib = GetModuleHandleW(L"zoralib.dll");
    if (!zoralib) {
        DebugTrace(L"[DownloadMgr]zoralib.dll is not loaded, no downloader module");
        return nullptr;
    }
    FARPROC proc = GetProcAddress(zoralib, "Ky_GetZoralibPath");
    if (!proc) proc = GetProcAddress(zoralib, "Ky_GetZoralibPath@0");  // exported with its stdcall decoration
    if (!proc) return nullptr;
    auto getPath = reinterpret_cast<GetZoralibPathFn>(reinterpret_cast<void*>(proc));
    BSTR folder = getPath();
    wchar_t path[MAX_PATH] = {};
    bool ok = folder && SysStringLen(folder) < MAX_PATH;
    if (ok) {
        wcsncpy(path, folder, MAX_PATH - 1);
        ok = PathAppendW(path, L"KyVodDownload.dll") != FALSE;
    }
    SysFreeString(folder);
    if (!ok) return nullptr;
    HMODULE module = LoadLibraryW(path);
    if (!module) DebugTrace(L"[DownloadMgr]cannot load %s", path);
    return module;
}
