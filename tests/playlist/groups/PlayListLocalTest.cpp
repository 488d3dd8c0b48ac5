// The local side's settings and files: the DLNA switch's setting, the two download folders
// (also from registry text without a terminator and settings that name missing folders) and
// the QR picture's temporary file.
#include <windows.h>
#include <shlwapi.h>
#include <string>

#include <gtest/gtest.h>

#include "playlist/PlayListLocal.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"

namespace {

using testing_support::TempDir;
using testing_support::TempRegKey;
using testing_support::TraceLines;

// A settings profile over a private key (HKCU\Software\TamrelTests\...).
struct PrivateProfile {
    // Declared before profile, so it is destroyed after it and the profile does not outlive its
    // key.
    TempRegKey key;
    CProfile profile;
    // SetRegistryKey takes the path below Software with a closing backslash, so
    // Software\TamrelTests\x is passed as TamrelTests\x\. SetString uses the full subkey, and both
    // reach the same place.
    PrivateProfile() { profile.SetRegistryKey((key.subkey().substr(wcslen(L"Software\\")) + L"\\").c_str()); }
    void SetString(const wchar_t* section, const wchar_t* name, const std::wstring& value) {
        std::wstring subkey = key.subkey() + L"\\" + section;
        RegSetKeyValueW(HKEY_CURRENT_USER, subkey.c_str(), name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// Only a stored 1 means off; a missing value, 0 and 2 all read as on. The flag written is the
// reverse of the state asked for, which is why each case is switched both ways and read again.
TEST(PlayListLocal, DlnaIsOnUnlessTheSettingIsOneAndTheSwitchWritesIt) {
    const struct {
        int stored;  // -1: no value
        bool on;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PrivateProfile p;
        if (c.stored >= 0) {
            ASSERT_TRUE(p.profile.WriteProfileInt(kDlnaSection, kDlnaDisabledValue, c.stored));
        }
        EXPECT_EQ(c.on, IsDlnaEnabledSetting(p.profile));
        // Switching to the other state and back is seen by the next reading each time.
        ASSERT_TRUE(WriteDlnaSetting(p.profile, !c.on));
        EXPECT_EQ(!c.on, IsDlnaEnabledSetting(p.profile));
        ASSERT_TRUE(WriteDlnaSetting(p.profile, c.on));
        EXPECT_EQ(c.on, IsDlnaEnabledSetting(p.profile));
    }
}

// The stored folder comes back without its closing backslash, and a folder that does not exist
// gives empty text, the same answer as an empty setting.
TEST(PlayListLocal, OwnDownloadFolderOnlyWhenItExists) {
    TempDir dir;
    const struct {
        std::wstring stored;
        std::wstring expected;
    } cases[] = {
        {dir.path() + L"\\", dir.path()},
        {dir.path(), dir.path()},
        {dir.path() + L"\\missing\\", L""},
        {L"", L""},
        {L"C:\\", L"C:\\"},  // a root keeps its backslash: "C:" would name the drive's current folder
    };
    for (const auto& c : cases) {
        // A new profile for each case keeps the previous case's value from being read.
        PrivateProfile p;
        p.SetString(kDownloadSection, kDownloadPathValue, c.stored);
        EXPECT_EQ(c.expected, ReadKyDownloadPath(p.profile)) << c.stored;
    }
}

// The other client as installed: its uninstall key under a private key, its folders in dir.
struct OtherClient {
    TempRegKey key;
    TempDir dir;
    OtherClientLocations where;
    // Only names the places. Neither the uninstall key nor a settings file is written until a test
    // calls the setters, which is what the case without a key relies on.
    OtherClient() {
        where.root = HKEY_CURRENT_USER;
        where.uninstallKey = key.subkey() + L"\\thunder_is1";
        where.fallbackConfig = dir.File(L"public\\Profiles\\config.ini");
    }
    // Takes raw bytes, a size and a type so that a test can leave out the terminator, store an odd
    // byte count or use another registry type. SetInstall is the ordinary form, with the
    // terminator counted.
    void SetInstallBytes(const void* bytes, DWORD size, DWORD type = REG_SZ) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, where.uninstallKey.c_str(), L"InstallLocation", type,
                                                 bytes, size));
    }
    void SetInstall(const std::wstring& folder) {
        SetInstallBytes(folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    void WriteConfig(const std::wstring& file, const std::wstring& defaultPath) {
        // Writing the settings does not create folders, so each parent below dir is made first,
        // outermost first. The search starts past the backslash after dir: for
        // public\Profiles\config.ini it makes public, then public\Profiles. A folder that already
        // exists just makes the call fail, which is harmless here.
        for (size_t slash = file.find(L'\\', dir.path().size() + 1); slash != std::wstring::npos;
             slash = file.find(L'\\', slash + 1)) {
            CreateDirectoryW(file.substr(0, slash).c_str(), nullptr);
        }
        ASSERT_TRUE(WritePrivateProfileStringW(L"TaskDefaultSettings", L"DefaultPath", defaultPath.c_str(), file.c_str()));
        // With all three texts null, Windows flushes its cached copy of the file, so the reader
        // gets the settings just written.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    }
};

// A missing key or install location gives empty text silently. A missing settings file, a missing
// folder or an overlong location gives empty text as well, but leaves a log line.
TEST(PlayListLocal, OtherClientFolderFromItsInstallOrTheFallbackSettings) {
    enum Setup { kNoKey, kNoValue, kInstallConfig, kFallbackOnly, kBoth, kNoConfig, kMissingFolder, kLongValue };
    const struct {
        const char* name;
        Setup setup;
        bool expectDownloads;  // the answer is the downloads folder (else empty)
        bool logged;
    } cases[] = {
        {"no uninstall key", kNoKey, false, false},
        {"no install location", kNoValue, false, false},
        {"install folder's settings", kInstallConfig, true, false},
        {"fallback settings", kFallbackOnly, true, false},
        {"install folder's settings win", kBoth, true, false},
        {"no settings file", kNoConfig, false, true},
        {"settings name a missing folder", kMissingFolder, false, true},
        {"install location too long", kLongValue, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OtherClient client;
        std::wstring install = client.dir.File(L"install");
        std::wstring downloads = client.dir.File(L"downloads");
        CreateDirectoryW(install.c_str(), nullptr);
        CreateDirectoryW(downloads.c_str(), nullptr);
        std::wstring installConfig = install + L"\\Profiles\\config.ini";
        switch (c.setup) {
        case kNoKey: break;
        // The key exists here but holds a different value. The 4 bytes are one character and its
        // terminator.
        case kNoValue: RegSetKeyValueW(HKEY_CURRENT_USER, client.where.uninstallKey.c_str(), L"Other", REG_SZ, L"x", 4); break;
        case kInstallConfig: client.SetInstall(install); client.WriteConfig(installConfig, downloads + L"\\"); break;
        case kFallbackOnly: client.SetInstall(install); client.WriteConfig(client.where.fallbackConfig, downloads); break;
        // The fallback names install, which also exists, so reading the wrong file would give a
        // valid but different folder and fail the comparison.
        case kBoth:
            client.SetInstall(install);
            client.WriteConfig(installConfig, downloads);
            client.WriteConfig(client.where.fallbackConfig, install);
            break;
        case kNoConfig: client.SetInstall(install); break;
        case kMissingFolder: client.SetInstall(install); client.WriteConfig(installConfig, downloads + L"\\gone\\"); break;
        case kLongValue:
            // 300 characters and the terminator take 602 bytes. The fallback settings are usable
            // here, yet the answer must be empty: a location that is too long does not lead on to
            // them.
            client.SetInstall(std::wstring(300, L'a'));
            client.WriteConfig(client.where.fallbackConfig, downloads);
            break;
        }
        // Created after the setup, just before the call whose log lines are checked.
        TraceLines log;
        EXPECT_EQ(c.expectDownloads ? downloads : L"", ReadOtherClientDownloadPath(client.where));
        EXPECT_EQ(c.logged, log.Has({L"PlayList::"}));
    }
}

TEST(PlayListLocal, RegistryTextWithoutTerminatorReadsAsStored) {
    OtherClient client;
    std::wstring install = client.dir.File(L"inst");
    CreateDirectoryW(install.c_str(), nullptr);
    // Stored without its terminating zero, and once with an odd byte count.
    client.SetInstallBytes(install.c_str(), static_cast<DWORD>(install.size() * sizeof(wchar_t)));
    std::wstring text;
    ASSERT_TRUE(ReadRegistryText(HKEY_CURRENT_USER, client.where.uninstallKey.c_str(), L"InstallLocation", 520, &text));
    EXPECT_EQ(install, text);
    // The extra byte is the first half of the string's own terminator, so the write stays inside
    // its buffer. The reader must drop this half character.
    client.SetInstallBytes(install.c_str(), static_cast<DWORD>(install.size() * sizeof(wchar_t) + 1));
    ASSERT_TRUE(ReadRegistryText(HKEY_CURRENT_USER, client.where.uninstallKey.c_str(), L"InstallLocation", 520, &text));
    EXPECT_EQ(install, text);
    // Exactly the largest text that fits, with no room for a terminator.
    std::wstring full(260, L'b');
    // 260 characters of two bytes each make 520 bytes, the same as the limit passed to the reader,
    // so the limit counts bytes and is inclusive.
    client.SetInstallBytes(full.c_str(), 520);
    ASSERT_TRUE(ReadRegistryText(HKEY_CURRENT_USER, client.where.uninstallKey.c_str(), L"InstallLocation", 520, &text));
    EXPECT_EQ(full, text);
    DWORD number = 7;
    client.SetInstallBytes(&number, sizeof(number), REG_DWORD);
    // text still holds the 260 characters from the previous read, so the check for empty text
    // shows that a failed read clears its output.
    EXPECT_FALSE(ReadRegistryText(HKEY_CURRENT_USER, client.where.uninstallKey.c_str(), L"InstallLocation", 520, &text));
    EXPECT_EQ(L"", text);
}

}  // namespace
