#pragma once
// What the local side of the playlist reads from settings, the registry and files: whether
// DLNA sharing is on, the two download folders the local list shows (this client's and the
// other download client's), and the temporary picture of the DLNA service's QR code.
#include <windows.h>
#include <string>

#include "module/Profile.h"

// The settings of the playlist's local side, below the application key "Tesavo\".
constexpr wchar_t kDlnaSection[] = L"Config\\DLNA";
constexpr wchar_t kDlnaDisabledValue[] = L"DisableDMR";
constexpr wchar_t kDownloadSection[] = L"Download";
constexpr wchar_t kDownloadPathValue[] = L"Path";
constexpr wchar_t kSideListSection[] = L"Config\\SideList";
constexpr wchar_t kEnableKyDownloadValue[] = L"EnableKyDownload";
constexpr wchar_t kEnableTDDownloadValue[] = L"EnableTDDownload";

// Sharing is on unless "DisableDMR" is 1.
bool IsDlnaEnabledSetting(const CProfile& profile) noexcept;
// Writes "DisableDMR": 0 for on, 1 for off.
bool WriteDlnaSetting(const CProfile& profile, bool on) noexcept;

// This client's download folder ("Download" "Path") when it exists, without a trailing
// backslash (a drive's root keeps its own); empty otherwise.
std::wstring ReadKyDownloadPath(const CProfile& profile);

// Where the other download client keeps its install folder and its fallback settings file.
struct OtherClientLocations {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\thunder_is1";
    std::wstring fallbackConfig = L"C:\\Users\\Public\\Documents\\Thunder Network\\Thunder\\Profiles\\config.ini";
};
// The other client's default download folder: "DefaultPath" of "TaskDefaultSettings" in its
// install folder's "Profiles\config.ini", or in the fallback file when that one is missing;
// without a trailing backslash. Empty, with a log line, when the install folder is not in the
// registry, no settings file exists, or the folder it names does not exist.
std::wstring ReadOtherClientDownloadPath(const OtherClientLocations& where = OtherClientLocations());

// A string value of the registry, terminated whatever the writer stored, at most maxBytes of
// text; false for a missing key or value, another type, or a longer text.
bool ReadRegistryText(HKEY root, const wchar_t* subkey, const wchar_t* value, DWORD maxBytes, std::wstring* text);

