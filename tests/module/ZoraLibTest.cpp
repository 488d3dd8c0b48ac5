// The utility DLL stand-in, through its exports as the library reaches them.
#include <windows.h>
#include <shlwapi.h>
#include <algorithm>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "module/HostLog.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "standins/host/MainWindowStandin.h"
#include "standins/zoralib/ZoraStandin.h"
#include "tests/support/OwnDesktop.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::TempDir;

TEST(ZoraLib, ExportsByNameAndOrdinal) {
    // GetModuleHandleW finds a module that is already loaded and does not load it, so the DLL has
    // to be in the process before this test runs.
    HMODULE dll = GetModuleHandleW(kZoraLibDll);
    ASSERT_NE(nullptr, dll);
    for (const char* name : {"VyroLogOutW", "Ky_GetAllUserAppData", "Ky_GetZoralibPath", "Ky_GetUsableFolder",
                             "Ky_GetMaxUsableDisk", "Ky_ElapsedTickSince", "CreateReportRecord", "Ky_GetDiskId",
                             "Ky_GetComManager", "Ky_QrcodeToHBmp", "Ky_GetFullScreenWindow", "sqlite3_open",
                             "sqlite3_vmprintf", "sqlite3_next_stmt"}) {
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(dll, name))) << name;
    }
    // Callers may import this function by number, so the ordinal has to lead to the same address
    // as the name.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(dll, "CreateReportRecord")),
              reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(kCreateReportRecordOrdinal))));
}

TEST(ZoraLib, ElapsedTicksAcrossAWrap) {
    struct Case { DWORD now, since, elapsed; };
    // The difference is taken modulo 2^32: from 0xFFFFFFF0 to 0x10 there are 16 ticks up to the
    // wrap and 16 after it, which gives 0x20.
    const Case cases[] = {{1000, 400, 600}, {0x10, 0xFFFFFFF0u, 0x20}, {0, 0xFFFFFFFFu, 1}, {5, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " since " << c.since);
        ZoraStandinSetTickCount(TRUE, c.now);
        EXPECT_EQ(c.elapsed, zoralib::ElapsedTickSince(c.since));
    }
    // Switches back to the real clock. The check after it needs a real tick count, and its limit
    // of a minute leaves room for a slow machine.
    ZoraStandinSetTickCount(FALSE, 0);
    const DWORD before = GetTickCount();
    EXPECT_LT(zoralib::ElapsedTickSince(before), 60000u);
}

TEST(ZoraLib, FoldersAndDisks) {
    TempDir appData, diskA, diskB;
    ZoraStandinSetAllUserAppData(appData.path().c_str());
    wchar_t folder[MAX_PATH] = {};
    EXPECT_TRUE(zoralib::GetAllUserAppData(folder));
    EXPECT_EQ(appData.path(), folder);
    // Takes the override back, so that later calls are not sent to this test's temporary folder.
    ZoraStandinSetAllUserAppData(nullptr);

    BSTR own = zoralib::GetZoralibPath();
    ASSERT_NE(nullptr, own);
    // Compared without regard to letter case, because the same Windows path may be spelled either
    // way.
    EXPECT_EQ(0, lstrcmpiW(testing_support::ExeDir().c_str(), own));
    SysFreeString(own);

    // The path has to exist and be a directory: a missing name and a plain file are both refused.
    EXPECT_TRUE(zoralib::GetUsableFolder(diskA.path().c_str()));
    EXPECT_FALSE(zoralib::GetUsableFolder(diskA.File(L"missing").c_str()));
    ASSERT_TRUE(testing_support::WriteFileBytes(diskA.File(L"file.txt"), "x"));
    EXPECT_FALSE(zoralib::GetUsableFolder(diskA.File(L"file.txt").c_str()));

    // The first root does not exist, so the folder lands on the second.
    const std::wstring roots = diskB.File(L"gone") + L";" + diskA.path();
    // The roots are separated by semicolons and tried in their order.
    ZoraStandinSetDiskRoots(roots.c_str());
    BSTR path = nullptr;
    EXPECT_FALSE(zoralib::GetMaxUsableDisk(L"KyDownload", &path, 0, 1));  // not there and not to be made
    EXPECT_EQ(nullptr, path);
    ASSERT_TRUE(zoralib::GetMaxUsableDisk(L"KyDownload", &path, 1, 1));
    // The returned path ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(diskA.File(L"KyDownload\\"), std::wstring(path, SysStringLen(path)));
    SysFreeString(path);
    EXPECT_TRUE(PathIsDirectoryW(diskA.File(L"KyDownload").c_str()));
    // A name that climbs out of the root with ".." is refused even when the folder may be made.
    EXPECT_FALSE(zoralib::GetMaxUsableDisk(L"..\\escape", &path, 1, 1));
    ZoraStandinSetDiskRoots(nullptr);

    wchar_t id[260] = {}, again[260] = {};
    ASSERT_TRUE(zoralib::GetDiskId(id, 260));
    ASSERT_TRUE(zoralib::GetDiskId(again, 260));
    EXPECT_EQ(8u, wcslen(id));
    EXPECT_STREQ(id, again);
    // The id has 8 characters and needs room for 9 with its terminator, so a size of 4 makes the
    // call fail.
    EXPECT_FALSE(zoralib::GetDiskId(id, 4));  // does not fit
}

TEST(ZoraLib, ReportRecordSerialisesWhatWasSet) {
    CComPtr<IReportRecord> record;
    // Attach takes over the reference that CreateReportRecord hands out; a plain assignment would
    // add a second one that nobody releases.
    record.Attach(zoralib::CreateReportRecord(4));
    ASSERT_TRUE(record);
    EXPECT_EQ(S_OK, record->SetName("clientapp"));
    EXPECT_EQ(S_OK, record->SetValue(L"Action", L"0"));
    EXPECT_EQ(S_OK, record->SetValue(L"F", L"第1集 a&b=c"));
    EXPECT_EQ(S_OK, record->SetValue(L"L", L"18446744073709551615"));
    CComBSTR text;
    ASSERT_EQ(S_OK, record->Serialize(&text));
    // Values are written as percent-encoded UTF-8, so 第 becomes %E7%AC%AC. The "&" and "=" inside
    // a value are encoded too, and only the separators of the record remain bare. The fields keep
    // the order in which they were set.
    EXPECT_STREQ(L"clientapp?Action=0&F=%E7%AC%AC1%E9%9B%86%20a%26b%3Dc&L=18446744073709551615", text);
    EXPECT_EQ(E_INVALIDARG, record->SetValue(nullptr, L"x"));
}

class ComManager : public HostFixture {};

TEST_F(ComManager, PostsReportsFromAWorkerThreadAndFindsServices) {
    // Empties the list first, so that the count of 1 and the index 0 below refer to this test's
    // report.
    ZoraStandinClearPostedReports();
    // Starts as a failure, so the test also fails when the worker does not get a manager at all.
    HRESULT posted = E_FAIL;
    long answer = 0;
    std::thread worker([&] {
        // COM is set up per thread, so the worker needs its own call whatever the test's thread
        // has done.
        CoInitialize(nullptr);
        CComPtr<IDispatch> manager;
        if (SUCCEEDED(zoralib::GetComManager(&manager)) && manager) {
            // Call order: "", "1", the report, 0; IDispatch takes them last first.
            VARIANT args[4];
            for (VARIANT& v : args) VariantInit(&v);
            args[0].vt = VT_I4;
            args[0].lVal = 0;
            args[1].vt = VT_BSTR;
            args[1].bstrVal = SysAllocString(L"clientapp?Action=0");
            args[2].vt = VT_BSTR;
            args[2].bstrVal = SysAllocString(L"1");
            args[3].vt = VT_BSTR;
            args[3].bstrVal = SysAllocString(L"");
            DISPPARAMS params = {args, nullptr, 4, 0};
            VARIANT result;
            VariantInit(&result);
            posted = manager->Invoke(kDispidComManagerPostReport, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                     &params, &result, nullptr, nullptr);
            // A result of another type becomes -1, so it cannot pass for the expected answer 1.
            answer = result.vt == VT_I4 ? result.lVal : -1;
            // The caller owns the arguments of Invoke; clearing them frees the three strings.
            for (VARIANT& v : args) VariantClear(&v);
        }
        CoUninitialize();
    });
    // posted and answer are shared without a lock and may be read only after the worker has ended.
    worker.join();
    EXPECT_EQ(S_OK, posted);
    EXPECT_EQ(1, answer);
    ASSERT_EQ(1, ZoraStandinPostedReportCount());
    BSTR report = ZoraStandinPostedReport(0);
    EXPECT_STREQ(L"clientapp?Action=0", report);
    SysFreeString(report);
    EXPECT_EQ(nullptr, ZoraStandinPostedReport(1));

    // Puts the main window in place before the lookup, which has to return this same object for
    // its service path.
    auto window = host_standins::InstallMainWindow();
    CComPtr<IDispatch> manager;
    ASSERT_EQ(S_OK, zoralib::GetComManager(&manager));
    CComPtr<IHostComManager> lookup;
    ASSERT_EQ(S_OK, manager->QueryInterface(__uuidof(IHostComManager), reinterpret_cast<void**>(&lookup)));
    CComBSTR path(L"ui/mainwindow;1");
    CComPtr<IDispatch> found;
    ASSERT_EQ(S_OK, lookup->GetService(path, IID_IDispatch, reinterpret_cast<void**>(&found)));
    EXPECT_EQ(static_cast<IDispatch*>(window.p), found.p);
    CComBSTR missing(L"nothing;1");
    CComPtr<IDispatch> none;
    EXPECT_TRUE(FAILED(lookup->GetService(missing, IID_IDispatch, reinterpret_cast<void**>(&none))));
    EXPECT_FALSE(none);
}

TEST(ZoraLib, QrcodeBitmap) {
    HBITMAP bitmap = nullptr;
    ASSERT_TRUE(zoralib::QrcodeToHBmp(L"http://192.168.1.20:8200/MediaItems/12.mp4", &bitmap));
    BITMAP info = {};
    ASSERT_NE(0, GetObjectW(bitmap, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, info.bmHeight);
    // A module of the code is drawn as a square of 4 by 4 pixels, so the width is a multiple of 4.
    EXPECT_EQ(0, info.bmWidth % 4);
    // The smallest QR code has 21 modules a side, and the quiet zone adds 4 on either side: 29
    // modules of 4 pixels are 116.
    EXPECT_GE(info.bmWidth, (21 + 8) * 4);
    // Quiet zone white, the finder pattern's corner black.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 1, 1));
    // Pixel 17 lies in the first module behind the quiet zone, which covers pixels 0 to 15.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 4 * 4 + 1, 4 * 4 + 1));
    // The bitmap has to be out of the device context before it is deleted, as GDI does not delete
    // a selected one.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);

    // A value other than null, so the check below proves that a failed call clears the output.
    bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_FALSE(zoralib::QrcodeToHBmp(L"", &bitmap));
    EXPECT_EQ(nullptr, bitmap);
    // 8000 letters are more than the largest QR code can hold.
    const std::wstring tooLong(8000, L'x');
    EXPECT_FALSE(zoralib::QrcodeToHBmp(tooLong.c_str(), &bitmap));
}

TEST(ZoraLib, FullScreenWindow) {
    // Another test program's full-screen window on the shared desktop would be found too.
    testing_support::OwnDesktop desktop;
    ASSERT_TRUE(desktop.Made());
    // The body runs on a thread of that other desktop. A failed ASSERT inside it leaves the lambda
    // only, not the test.
    EXPECT_TRUE(desktop.Run([] {
        EXPECT_FALSE(zoralib::GetFullScreenWindow());
        HWND window = CreateWindowExW(0, L"STATIC", L"full", WS_POPUP | WS_VISIBLE, 0, 0,
                                      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(zoralib::GetFullScreenWindow());
        // A window that covers the screen but is hidden must not count.
        ShowWindow(window, SW_HIDE);
        EXPECT_FALSE(zoralib::GetFullScreenWindow());
        DestroyWindow(window);
    })) << "no thread on the test's own desktop";
}

TEST(HostLog, LinesAPersonCanRead) {
    TempDir appData;
    ZoraStandinSetAllUserAppData(appData.path().c_str());
    // Has to stay directly above the log call: the expected text contains that call's line number,
    // and a line put between the two would make it wrong.
    const int line = __LINE__ + 1;
    VYRO_LOG(2, L"[DownloadMgr]count=%d name=%s\r\nnext", 5, L"第1集");
    wchar_t file[MAX_PATH] = {};
    // The file name is asked for while the folder override is still in force.
    ASSERT_TRUE(ZoraStandinGetLogFile(file));
    ZoraStandinSetAllUserAppData(nullptr);
    EXPECT_EQ(0, wcsncmp(file, appData.path().c_str(), appData.path().size()));
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadFileBytes(file, &bytes));
    // The line break inside the message comes out as two spaces, one for \r and one for \n, so one
    // call stays one line. The text is written as UTF-8.
    const std::string expected = "[tamrel] L2 ZoraLibTest.cpp:" + std::to_string(line) +
                                 " [DownloadMgr]count=5 name=\xE7\xAC\xAC" "1\xE9\x9B\x86  next\r\n";
    // Guards the subtraction in the next check, and requires that something stands in front of the
    // expected part.
    ASSERT_GT(bytes.size(), expected.size());
    // Compares the end of the file only, so the start of the line is free to vary.
    EXPECT_EQ(expected, bytes.substr(bytes.size() - expected.size()));
    EXPECT_EQ(1u, static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
}

}  // namespace
