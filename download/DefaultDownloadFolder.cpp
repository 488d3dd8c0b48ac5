/*
 * Tries folders in falling order of preference: the stored one, a newly chosen one, then a
 * constant. The registry key is opened but not created, so while it is absent a chosen folder is
 * not stored and the next call chooses again. Each return closes the key first if it was opened.
 */
#include "download/DefaultDownloadFolder.h"

#include <windows.h>
#include <shlwapi.h>

#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"

namespace {
constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";
constexpr wchar_t kDefaultPathValue[] = L"DefaultPath";
constexpr wchar_t kFolderName[] = L"KyDownload";
constexpr wchar_t kLastResort[] = L"C:\\KyDownload\\";
}  // namespace

std::wstring GetDefaultDownloadFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) key = nullptr;
    if (key) {
        wchar_t path[MAX_PATH + 1] = {};
        DWORD type = 0, size = MAX_PATH * sizeof(wchar_t);
        if (RegQueryValueExW(key, kDefaultPathValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
                ERROR_SUCCESS && type == REG_SZ && path[0]) {
            // Registry strings may arrive without a terminator. Cutting at index 259 ends the
            // text, and the 261-element array still has room for the backslash.
            path[MAX_PATH - 1] = 0;
            PathAddBackslashW(path);
            if (zoralib::GetUsableFolder(path)) {
                RegCloseKey(key);
                return path;
            }
        }
    }
    CComBSTR found;
    if (zoralib::GetMaxUsableDisk(kFolderName, &found, 1, 1) && found.Length()) {
        if (key)
            RegSetValueExW(key, kDefaultPathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(found.m_str),
                           (found.Length() + 1) * sizeof(wchar_t));
        if (key) RegCloseKey(key);
        return std::wstring(found, found.Length());
    }
    if (key) RegCloseKey(key);
    return kLastResort;
}
