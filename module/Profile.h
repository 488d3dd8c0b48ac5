#pragma once
// Named settings in sections under HKEY_CURRENT_USER\software\<application key>, read as
// integers or strings with a default and written as integers. No key stays open between
// calls; reading a section creates its key.
#include <windows.h>
#include <string>

class CProfile {
public:
    CProfile() noexcept = default;
    virtual ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The application key below "software", for example "Tesavo\".
    void SetRegistryKey(const wchar_t* name);
    // The application key opened for reading and writing, or null; the caller closes it.
    HKEY GetAppKey() const noexcept;
    // The section key below the application key, created when missing; the caller closes it.
    HKEY GetSectionKey(const wchar_t* section) const noexcept;

    // A REG_DWORD value; default for a missing value, a value of another type or size, or a
    // section that cannot be opened.
    int GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const noexcept;
    // A REG_SZ or REG_EXPAND_SZ value (not expanded), whole; default otherwise.
    std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const;
    bool WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const noexcept;

private:
    wchar_t* m_appKey = nullptr;   // owned copy of the application key name, null until set
    wchar_t* m_iniPath = nullptr;  // owned INI file path; this library never sets it
};
