/*
 * Reads what the local side of the playlist needs from the settings profile, the registry and a
 * settings file, and keeps nothing between calls. The DLNA functions turn a stored "disabled"
 * number into an "on" flag and back. Both download path readers end in ExistingFolder, so a caller
 * gets either a folder that existed at that moment or an empty string. For the other client,
 * ReadRegistryText finds the install folder first, and a settings file below it, or else the
 * fallback file, then names the download folder.
 */
#include "playlist/PlayListLocal.h"

#include <shlwapi.h>
#include <vector>

#include "platform/DebugTrace.h"
#include "playlist/PlayListMarks.h"

namespace {

constexpr wchar_t kInstallLocationValue[] = L"InstallLocation";
constexpr DWORD kInstallLocationMaxBytes = 520;
constexpr wchar_t kOtherClientConfig[] = L"Profiles\\config.ini";
constexpr wchar_t kOtherClientSection[] = L"TaskDefaultSettings";
constexpr wchar_t kOtherClientPathKey[] = L"DefaultPath";

// The folder without a trailing backslash when it exists; empty otherwise.
std::wstring ExistingFolder(std::wstring folder) {
    if (folder.empty() || !PathIsDirectoryW(folder.c_str())) return {};
    // "D:\Films\" becomes "D:\Films", but "D:\" stays whole, because "D:" alone means the current
    // directory of that drive.
    if (folder.size() > 1 && folder.back() == L'\\' && !PathIsRootW(folder.c_str())) folder.pop_back();
    return folder;
}

}  // namespace

bool IsDlnaEnabledSetting(const CProfile& profile) noexcept {
    // Any number other than 1, the default 0 included, counts as on.
    return profile.GetProfileInt(kDlnaSection, kDlnaDisabledValue, 0) != 1;
}

bool WriteDlnaSetting(const CProfile& profile, bool on) noexcept {
    return profile.WriteProfileInt(kDlnaSection, kDlnaDisabledValue, on ? 0 : 1);
}

std::wstring ReadKyDownloadPath(const CProfile& profile) {
    return ExistingFolder(profile.GetProfileString(kDownloadSection, kDownloadPathValue, L""));
}

bool ReadRegistryText(HKEY root, const wchar_t* subkey, const wchar_t* value, DWORD maxBytes, std::wstring* text) {
    text->clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    // Room for the text, a terminator the system may add, and one character of zeros that
    // nothing writes: a writer that stored no terminator (or an odd byte count) still leaves
    // a terminated text.
    const DWORD room = maxBytes + sizeof(wchar_t);
    // For a limit of 520 bytes, room is 522 and the buffer holds 263 characters, or 526 bytes.
    std::vector<wchar_t> buffer(room / sizeof(wchar_t) + 2, L'\0');
    DWORD type = 0;
    DWORD size = room;
    LONG status = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // The count stops at the first zero or at the size reported, so a value stored without a
    // terminator is measured correctly too.
    size_t length = status == ERROR_SUCCESS ? wcsnlen(buffer.data(), size / sizeof(wchar_t)) : 0;
    // An unterminated text of 522 bytes fits the room without ERROR_MORE_DATA, so its length is
    // compared with the limit as well.
    if (status == ERROR_MORE_DATA || length * sizeof(wchar_t) > maxBytes) {
        DebugTrace(L"PlayList::registry value %ls is longer than %lu bytes", value, maxBytes);
        return false;
    }
    if (status != ERROR_SUCCESS) return false;
    text->assign(buffer.data(), length);
    return true;
}

std::wstring ReadOtherClientDownloadPath(const OtherClientLocations& where) {
    std::wstring install;
    if (!ReadRegistryText(where.root, where.uninstallKey.c_str(), kInstallLocationValue, kInstallLocationMaxBytes, &install) ||
        install.empty()) {
        return {};
    }
    wchar_t joined[MAX_PATH] = {};
    std::wstring config;
    if (install.size() < MAX_PATH && PathCombineW(joined, install.c_str(), kOtherClientConfig)) config = joined;
    if (config.empty() || !PathFileExistsW(config.c_str())) config = where.fallbackConfig;
    if (!PathFileExistsW(config.c_str())) {
        DebugTrace(L"PlayList::the other client's settings are not in \"%ls\" nor in \"%ls\"", joined, config.c_str());
        return {};
    }
    std::wstring named = ReadWholeProfileString(config.c_str(), kOtherClientSection, kOtherClientPathKey);
    std::wstring folder = ExistingFolder(named);
    if (folder.empty()) {
        DebugTrace(L"PlayList::the other client's download folder \"%ls\" (from \"%ls\") does not exist", named.c_str(),
                   config.c_str());
    }
    return folder;
}

