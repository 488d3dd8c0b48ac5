// The side panel's catalogue puts real files where it says, one missing; a TV channel's guide
// finds the programme at a time across its day; the other client's settings read back.
#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>
#include <string>

#include <gtest/gtest.h>

#include "host/IChannelManager.h"
#include "host/ILiveTvFolder.h"
#include "standins/host/ChannelManagerFactoryStandin.h"
#include "standins/host/ChannelManagerStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListCatalogue.h"
#include "standins/host/PlayListNodes.h"
#include "standins/ubex/Ubex.h"

using namespace host_standins;

namespace {

// Sets up side panel data and reads it back through the interfaces or system calls that would
// serve it. The first test installs a catalogue in a temporary folder and compares its file list
// with the disk. The second asks one TV channel's guide for the programme at given times. The
// third writes another client's settings and reads them from the registry and an ini file. The
// process id in the folder name keeps runs at the same time apart.
std::wstring TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"standins-catalogue-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Converts local time to seconds since 1970 in UTC, using the machine's current time zone.
// FILETIME counts 100 ns steps from 1601, so the steps up to 1970 are taken off and the rest
// divided by ten million. In a UTC zone, midnight of 28 March 2026 gives 1774656000.
LONGLONG SecondsOf(const SYSTEMTIME& local) {
    SYSTEMTIME utc;
    TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
    FILETIME ft;
    SystemTimeToFileTime(&utc, &ft);
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32.
    const ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<LONGLONG>((t - 116444736000000000ULL) / 10000000ULL);
}

}  // namespace

TEST(PlayListCatalogue, RealFilesOneMissingAndDatedRecords) {
    ASSERT_EQ(S_OK, UbexStartup());
    ASSERT_EQ(S_OK, RegisterChannelManagerFactory());
    PlayListCatalogueOptions options;
    options.folder = TempFolder();
    PlayListCatalogue c;
    ASSERT_EQ(S_OK, InstallPlayListCatalogue(options, &c));
    int missing = 0;
    for (const std::wstring& path : c.localFiles) {
        const bool there = PathFileExistsW(path.c_str()) != FALSE;
        EXPECT_EQ(path != c.missingFile, there) << std::string(path.begin(), path.end());
        missing += there ? 0 : 1;
    }
    // If the missing file were not in the list at all, the checks in the loop would still pass.
    // This count catches that.
    EXPECT_EQ(1, missing);
    CChannelManagerStandin* manager = InstalledChannelManager();
    CComPtr<IDispatch> node;
    EXPECT_EQ(S_OK, manager->History()->FindNode(NODE_CHANNEL, c.watched.back(), &node));
    // The local folders come as list 16.
    CComPtr<IDispatch> local;
    EXPECT_EQ(S_OK, manager->GetList(kListLocalFiles, 0, 0, &local));
    for (const std::wstring& path : c.localFiles) DeleteFileW(path.c_str());
    local.Release();
    // Nodes are released before the runtime shuts down, not at the end of the scope after it.
    node.Release();
    UbexShutdown();
}

TEST(PlayListCatalogue, AGuideFindsTheProgrammeAtATimeOfItsDay) {
    // The third field is the weekday, so the date is 28 March 2026.
    SYSTEMTIME day = {2026, 3, 0, 28, 0, 0, 0, 0};  // local midnight
    DATE midnight = 0;
    SystemTimeToVariantTime(&day, &midnight);
    TvChannelValues tv;
    tv.id = 60;
    tv.programmes = MakeGuideDay(midnight, {360, 360, 360, 360}, L"slot");  // 00:00, 06:00, 12:00, 18:00
    CComPtr<CTvChannelStandin> channel = NewTvChannel(tv);
    struct Case {
        WORD hour, minute;
        int dayOffset;
        HRESULT hr;
        long index;
    } cases[] = {
        {0, 0, 0, S_OK, 0},    // the day's start: its first programme
        {5, 59, 0, S_OK, 1},   // the next to begin
        {6, 0, 0, S_OK, 1},
        {18, 30, 0, S_OK, 3},  // after the last start: the one on air
        {0, 0, 1, S_FALSE, 0}, // the next day has no list
        {12, 0, -1, S_FALSE, 0},
    };
    for (const Case& c : cases) {
        SYSTEMTIME at = day;
        at.wHour = c.hour;
        at.wMinute = c.minute;
        // A value no row expects, so the 0 in the S_FALSE rows shows that the call wrote it.
        long index = -7;
        // The rows fit one rule: the first programme that starts at or after the time, or the last
        // one when none does. 05:59 gives index 1, which starts at 06:00, and 18:30 has no later
        // start and gives 3.
        const HRESULT hr = channel->GetIndexAt(SecondsOf(at) + c.dayOffset * 86400LL, &index);
        EXPECT_EQ(c.hr, hr) << c.hour << ":" << c.minute << " day " << c.dayOffset;
        EXPECT_EQ(c.index, index) << c.hour << ":" << c.minute << " day " << c.dayOffset;
    }
}

TEST(PlayListCatalogue, TheOtherClientsSettingsReadBack) {
    const std::wstring install = TempFolder() + L"\\Other";
    ASSERT_EQ(S_OK, WriteOtherClient(install, L"D:\\Their Downloads"));
    wchar_t location[MAX_PATH] = {};
    DWORD size = sizeof location;
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE,
                                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\thunder_is1",
                                          L"InstallLocation", RRF_RT_REG_SZ, nullptr, location, &size));
    EXPECT_EQ(install, location);
    wchar_t path[MAX_PATH] = {};
    // The default is empty, so a missing file or key shows up as a failed comparison.
    GetPrivateProfileStringW(L"TaskDefaultSettings", L"DefaultPath", L"", path, MAX_PATH,
                             (install + L"\\Profiles\\config.ini").c_str());
    EXPECT_STREQ(L"D:\\Their Downloads", path);
    EXPECT_EQ(S_OK, RemoveOtherClient());
    // The first read replaced size with the bytes it returned. Without this reset, a value still
    // present could fail for lack of room and look removed.
    size = sizeof location;
    EXPECT_NE(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE,
                                          L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\thunder_is1",
                                          L"InstallLocation", RRF_RT_REG_SZ, nullptr, location, &size));
}
