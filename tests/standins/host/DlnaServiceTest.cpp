// Sharing a path twice changes nothing but the call count; a share removed and made again
// gets a new address, never the number of another file.
#include <windows.h>
#include <oleauto.h>
#include <string>

#include <gtest/gtest.h>

#include "standins/host/DlnaServiceStandin.h"

using namespace host_standins;

// Shares two temporary files through a DLNA service object made directly, without the service
// manager. It repeats, removes and renews one share, and checks after each step what the other
// share still shows.
TEST(DlnaService, SharesAreIdempotentAndAddressesNeverReused) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring a = std::wstring(folder) + L"dlna-a.mp4", b = std::wstring(folder) + L"dlna-b.mp4";
    for (const std::wstring& path : {a, b}) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // The file was opened with no sharing, so nobody else could open it until this handle is
        // closed.
        CloseHandle(file);
    }
    CComPtr<CDlnaServiceStandin> dlna;
    dlna.Attach(new CDlnaServiceStandin());
    BSTR pa = SysAllocString(a.c_str()), pb = SysAllocString(b.c_str());
    EXPECT_EQ(S_OK, dlna->ShareFile(pa));
    EXPECT_EQ(S_OK, dlna->ShareFile(pa));
    EXPECT_EQ(S_OK, dlna->ShareFile(pb));
    EXPECT_EQ(2, dlna->ShareCalls(a));
    // Three calls but two files: repeating a share adds no entry.
    EXPECT_EQ(2u, dlna->sharedCount());
    const std::wstring first = dlna->AddressOf(a), second = dlna->AddressOf(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(S_OK, dlna->RemoveShare(pa));
    EXPECT_EQ(S_FALSE, dlna->RemoveShare(pa));
    EXPECT_EQ(L"", dlna->AddressOf(a));
    EXPECT_EQ(S_OK, dlna->ShareFile(pa));
    EXPECT_NE(first, dlna->AddressOf(a));
    // Numbers taken from the count of shares would fail here: with a as 1 and b as 2, removing a
    // leaves one share, and the next number would be 2 again.
    EXPECT_NE(second, dlna->AddressOf(a));
    EXPECT_EQ(second, dlna->AddressOf(b));
    SysFreeString(pa);
    SysFreeString(pb);
    DeleteFileW(a.c_str());
    DeleteFileW(b.c_str());
}
