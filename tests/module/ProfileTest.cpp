// Settings profile over the registry.
#include <windows.h>
#include <string>

#include <gtest/gtest.h>

#include "module/Profile.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::TempRegKey;

// A profile whose application key is a private key below HKCU\Software.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring& subkey = m_key.subkey();  // "Software\TamrelTests\..."
        // Cuts the first path component and adds the trailing backslash, so
        // "Software\TamrelTests\X" becomes "TamrelTests\X\". The profile and the raw helpers then
        // reach the same key.
        m_appKey = subkey.substr(subkey.find(L'\\') + 1) + L"\\";
        m_profile.SetRegistryKey(m_appKey.c_str());
    }
    std::wstring SectionPath(const wchar_t* section) const { return m_key.subkey() + L"\\" + section; }
    // Goes past the profile to store any type. The size is in bytes, and string callers decide
    // whether it includes the terminator.
    void WriteRaw(const wchar_t* section, const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    // Opens without creating, so the check cannot bring about the section it looks for.
    bool SectionExists(const wchar_t* section) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    // Declared before the profile and therefore destroyed after it.
    TempRegKey m_key;
    std::wstring m_appKey;  // relative to HKCU\software, with a trailing backslash
    CProfile m_profile;
};

TEST_F(ProfileTest, MissingSectionGivesDefaultsAndIsCreated) {
    EXPECT_FALSE(SectionExists(L"Config\\Other"));
    EXPECT_EQ(7, m_profile.GetProfileInt(L"Config\\Other", L"MinKeyExpireTime", 7));
    // Reading has a side effect: asking for a missing value creates its section.
    EXPECT_TRUE(SectionExists(L"Config\\Other"));
    EXPECT_EQ(L"none", m_profile.GetProfileString(L"Download", L"Path", L"none"));
    // A null default comes back as an empty string.
    EXPECT_EQ(L"", m_profile.GetProfileString(L"Download", L"Path", nullptr));
}

TEST_F(ProfileTest, WrittenIntegersReadBack) {
    EXPECT_TRUE(m_profile.WriteProfileInt(L"Config\\DLNA", L"DisableDMR", 1));
    // A negative number must keep its sign through storage.
    EXPECT_TRUE(m_profile.WriteProfileInt(L"Download", L"UPLIMIT", -5));
    EXPECT_EQ(1, m_profile.GetProfileInt(L"Config\\DLNA", L"DisableDMR", 0));
    EXPECT_EQ(-5, m_profile.GetProfileInt(L"Download", L"UPLIMIT", 0));
    CProfile other;  // a second profile sees the same values: nothing is cached
    other.SetRegistryKey(m_appKey.c_str());
    EXPECT_EQ(1, other.GetProfileInt(L"Config\\DLNA", L"DisableDMR", 0));
}

TEST_F(ProfileTest, ValuesOfAnotherTypeGiveTheDefault) {
    // "1" with its terminator takes 4 bytes, as does the binary value, so both have the size of a
    // DWORD. Only a check of the type can tell them apart, and -9 matches none of the stored data.
    const wchar_t one[] = L"1";
    const wchar_t text[] = L"12345";
    const BYTE bytes[4] = {1, 0, 0, 0};
    const ULONGLONG wide = 1;
    const DWORD dword = 3;
    WriteRaw(L"S", L"TextOne", REG_SZ, one, sizeof(one));
    WriteRaw(L"S", L"Text", REG_SZ, text, sizeof(text));
    WriteRaw(L"S", L"Binary", REG_BINARY, bytes, sizeof(bytes));
    WriteRaw(L"S", L"Qword", REG_QWORD, &wide, sizeof(wide));
    WriteRaw(L"S", L"Dword", REG_DWORD, &dword, sizeof(dword));
    for (const wchar_t* name : {L"TextOne", L"Text", L"Binary", L"Qword"}) {
        SCOPED_TRACE(testing::Message() << name);
        EXPECT_EQ(-9, m_profile.GetProfileInt(L"S", name, -9));
    }
    EXPECT_EQ(3, m_profile.GetProfileInt(L"S", L"Dword", -9));
    // The rule holds the other way too: a number is not converted to text.
    EXPECT_EQ(L"default", m_profile.GetProfileString(L"S", L"Dword", L"default"));
    EXPECT_EQ(L"default", m_profile.GetProfileString(L"S", L"Binary", L"default"));
}

TEST_F(ProfileTest, StringsAreReadWholeAndTerminated) {
    // With the terminator this is 10002 bytes, so a short fixed buffer would cut it.
    const std::wstring longText(5000, L'路');
    WriteRaw(L"Download", L"Long", REG_SZ, longText.c_str(), static_cast<DWORD>((longText.size() + 1) * 2));
    EXPECT_EQ(longText, m_profile.GetProfileString(L"Download", L"Long", L""));

    // Stored by another program without its terminating null.
    const wchar_t unterminated[] = {L'D', L':', L'\\', L'V'};
    // The size is 8 bytes for four characters and no null, so the reader must end the string
    // itself instead of relying on the stored data.
    WriteRaw(L"Download", L"Raw", REG_SZ, unterminated, sizeof(unterminated));
    EXPECT_EQ(L"D:\\V", m_profile.GetProfileString(L"Download", L"Raw", L""));

    const wchar_t empty[] = L"";
    // A value that exists but is empty is returned as empty; the default is only for a missing or
    // wrongly typed value.
    WriteRaw(L"Download", L"Empty", REG_SZ, empty, sizeof(empty));
    EXPECT_EQ(L"", m_profile.GetProfileString(L"Download", L"Empty", L"default"));
}

// Without SetRegistryKey the key is null, reads fall back to the default and writes report
// failure.
TEST(Profile, WithoutApplicationKeyNothingIsReadOrWritten) {
    CProfile profile;
    EXPECT_EQ(nullptr, profile.GetAppKey());
    EXPECT_EQ(4, profile.GetProfileInt(L"S", L"V", 4));
    EXPECT_FALSE(profile.WriteProfileInt(L"S", L"V", 1));
}

}  // namespace
