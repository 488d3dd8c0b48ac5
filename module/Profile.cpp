/*
 * Keeps integer and text settings in the current user's registry. A read or write goes through
 * GetSectionKey, which goes through GetAppKey, and the handles opened on the way are closed again
 * on return. SetRegistryKey must come first: without a name, reads give their defaults and writes
 * return false.
 */
#include "module/Profile.h"

#include <cwchar>
#include <new>
#include <vector>

#include "platform/UniqueHandle.h"

namespace {

constexpr wchar_t kSoftwareKey[] = L"software";
// Reads ask for write access too, because the same handles are used to create missing subkeys.
constexpr REGSAM kProfileAccess = KEY_READ | KEY_WRITE;

wchar_t* DuplicateString(const wchar_t* s) {
    if (!s) return nullptr;
    const size_t n = wcslen(s) + 1;
    wchar_t* copy = new wchar_t[n];
    wmemcpy(copy, s, n);
    return copy;
}

}  // namespace

CProfile::~CProfile() {
    delete[] m_appKey;
    delete[] m_iniPath;
}

void CProfile::SetRegistryKey(const wchar_t* name) {
    // Copied before the old name is freed: a throwing allocation then leaves the old name in
    // place, and name may even point into it. Null clears the name.
    wchar_t* copy = DuplicateString(name);
    delete[] m_appKey;
    m_appKey = copy;
}

HKEY CProfile::GetAppKey() const noexcept {
    if (!m_appKey) return nullptr;
    platform::UniqueRegKey software;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSoftwareKey, 0, kProfileAccess, software.put()) != ERROR_SUCCESS) {
        return nullptr;
    }
    HKEY app = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(software.get(), m_appKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kProfileAccess, nullptr, &app,
                        &disposition) != ERROR_SUCCESS) {
        return nullptr;
    }
    // The parent handle closes on return; the child handle stays valid without it.
    return app;
}

HKEY CProfile::GetSectionKey(const wchar_t* section) const noexcept {
    if (!section) return nullptr;
    platform::UniqueRegKey app(GetAppKey());
    if (!app) return nullptr;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(app.get(), section, 0, nullptr, REG_OPTION_NON_VOLATILE, kProfileAccess, nullptr, &key,
                        &disposition) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

int CProfile::GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const noexcept {
    platform::UniqueRegKey key(GetSectionKey(section));
    if (!key) return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The buffer holds 4 bytes, so a longer value fails with ERROR_MORE_DATA and a shorter one is
    // caught by the size test; both give the default.
    if (RegQueryValueExW(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::wstring CProfile::GetProfileString(const wchar_t* section, const wchar_t* entry,
                                        const wchar_t* defaultValue) const {
    const std::wstring fallback = defaultValue ? defaultValue : L"";
    platform::UniqueRegKey key(GetSectionKey(section));
    if (!key) return fallback;
    // The value may change between the two reads; a grown value is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.get(), entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return fallback;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return fallback;
        // The extra character leaves room for a terminator: 10 stored bytes give 6 characters, of
        // which the read may fill 5.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        LONG rc = RegQueryValueExW(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
        // The stored data need not end in a null; the text ends at the first null or the data's end.
        size_t chars = read / sizeof(wchar_t);
        buffer[chars] = L'\0';
        return std::wstring(buffer.data());
    }
    // Reached when the value outgrew its buffer in all three rounds.
    return fallback;
}

bool CProfile::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const noexcept {
    platform::UniqueRegKey key(GetSectionKey(section));
    if (!key) return false;
    // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and the cast in GetProfileInt
    // turns it back into -1.
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(key.get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
           ERROR_SUCCESS;
}
