/*
 * Builds the downloader DLL's path from the folder zoralib gives and loads it.
 */
#include "download/VodModule.h"

#include <oleauto.h>
#include <shlwapi.h>

#include "module/ZoraLibImports.h"
#include "platform/DebugTrace.h"

HMODULE VodModuleLoad() noexcept {
    BSTR folder = zoralib::GetZoralibPath();
    if (!folder) {
        DebugTrace(L"[DownloadMgr]zoralib.dll gives no folder, no downloader module");
        return nullptr;
    }
    wchar_t path[MAX_PATH] = {};
    // A longer folder is refused, not cut short.
    bool ok = folder && SysStringLen(folder) < MAX_PATH;
    if (ok) {
        // The array starts zeroed and its last element is left alone, so the path stays
        // terminated.
        wcsncpy(path, folder, MAX_PATH - 1);
        ok = PathAppendW(path, L"KyVodDownload.dll") != FALSE;
    }
    SysFreeString(folder);
    if (!ok) return nullptr;
    HMODULE module = LoadLibraryW(path);
    if (!module) DebugTrace(L"[DownloadMgr]cannot load %s", path);
    return module;
}
