// Finding the drawing library: probe order, version folders and version comparison.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GfxLibrary.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

namespace {

// One probe case. The test creates the files in an empty temporary root, runs the probe there, and
// compares the path of the module that was loaded with the expected one.
struct Layout {
    const char* name;
    std::vector<std::wstring> libraries;  // real copies of the drawing library, relative to the root
    std::vector<std::wstring> broken;     // files that exist but do not load
    std::vector<std::wstring> plainFiles; // other files (zoralib.dll, a file named like a version)
    std::vector<std::wstring> folders;    // extra empty folders
    const wchar_t* currentVersion;        // "version.dat" value beside the executable, null none
    const wchar_t* expected;              // path loaded, relative to the root; null none
};

// The root holds app\mod (this module's folder, parent app) and exe (the host executable's).
const Layout kLayouts[] = {
    {"both libraries in the module folder", {L"app\\mod\\libvanto.dll", L"app\\mod\\kycef.dll"}, {}, {}, {},
     nullptr, L"app\\mod\\libvanto.dll"},
    {"only the browser library, in the parent folder", {L"app\\kycef.dll"}, {}, {}, {}, nullptr, L"app\\kycef.dll"},
    {"parent folder before the version folder", {L"app\\libvanto.dll", L"exe\\libvanto.dll"}, {}, {}, {}, nullptr,
     L"app\\libvanto.dll"},
    {"a library that does not load is passed over", {L"app\\mod\\kycef.dll"}, {L"app\\mod\\libvanto.dll"}, {}, {},
     nullptr, L"app\\mod\\kycef.dll"},
    {"version.dat names a folder with the utility DLL",
     {L"exe\\2.1.0.7\\libvanto.dll", L"exe\\3.0\\libvanto.dll"}, {}, {L"exe\\2.1.0.7\\zoralib.dll"}, {},
     L"2.1.0.7", L"exe\\2.1.0.7\\libvanto.dll"},
    {"version.dat names a folder without the utility DLL",
     {L"exe\\2.1.0.7\\libvanto.dll", L"exe\\3.0\\libvanto.dll"}, {}, {}, {}, L"2.1.0.7", L"exe\\3.0\\libvanto.dll"},
    {"2.1.10 is above 2.1.9.200", {L"exe\\2.1.9.200\\libvanto.dll", L"exe\\2.1.10\\libvanto.dll"}, {}, {}, {},
     nullptr, L"exe\\2.1.10\\libvanto.dll"},
    {"names that are not versions are passed over", {L"exe\\2.1-beta\\libvanto.dll", L"exe\\libvanto.dll"}, {},
     {L"exe\\4.0"}, {}, nullptr, L"exe\\libvanto.dll"},
    {"version.dat cannot lead out of the executable's folder", {L"evil\\libvanto.dll"}, {},
     {L"evil\\zoralib.dll"}, {}, L"..\\evil", nullptr},
    {"no library anywhere", {}, {}, {L"exe\\zoralib.dll"}, {L"exe\\5.0"}, nullptr, nullptr},
};

void MakeParents(const std::wstring& root, const std::wstring& rel) {
    for (size_t at = rel.find(L'\\'); at != std::wstring::npos; at = rel.find(L'\\', at + 1)) {
        CreateDirectoryW((root + L"\\" + rel.substr(0, at)).c_str(), nullptr);
    }
}

// A null handle would give the path of the running executable, so callers check the handle first.
std::wstring ModulePath(HMODULE m) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(m, path, MAX_PATH);
    return path;
}

// The layouts pin the order: the module's folder, its parent, then a version folder under the
// executable's folder or, without one, that folder itself. In the module folder libvanto.dll goes
// before kycef.dll. The version named in version.dat counts only if its folder also holds
// zoralib.dll; otherwise the highest version wins.
TEST(GfxLibraryProbe, LoadsTheFirstLibraryInProbeOrder) {
    const std::wstring library = testing_support::ExeDir() + L"\\libvanto.dll";
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        TempDir root;
        // The x is never created. It only makes MakeParents create app\mod and exe, which must
        // exist even when a layout puts nothing in them.
        for (const wchar_t* f : {L"app\\mod\\x", L"exe\\x"}) MakeParents(root.path(), f);
        for (const auto& rel : layout.libraries) {
            MakeParents(root.path(), rel);
            ASSERT_TRUE(CopyFileW(library.c_str(), root.File(rel).c_str(), FALSE));
        }
        for (const auto& rel : layout.broken) {
            MakeParents(root.path(), rel);
            // The file exists but is no loadable image, so the probe must go on after a failed
            // load and not stop at the first file it finds.
            ASSERT_TRUE(testing_support::WriteFileBytes(root.File(rel), "MZ not a library"));
        }
        for (const auto& rel : layout.plainFiles) {
            MakeParents(root.path(), rel);
            ASSERT_TRUE(testing_support::WriteFileBytes(root.File(rel), "x"));
        }
        // Makes a single level, which is enough because exe was created above.
        for (const auto& rel : layout.folders) CreateDirectoryW(root.File(rel).c_str(), nullptr);
        if (layout.currentVersion) {
            // The full path matters: the profile functions look for a bare file name in the
            // Windows folder. Layouts without a value get no version.dat at all.
            WritePrivateProfileStringW(L"version", L"current", layout.currentVersion,
                                       root.File(L"exe\\version.dat").c_str());
        }
        HMODULE m = LoadGfxLibraryFrom(root.File(L"app\\mod").c_str(), root.File(L"exe").c_str());
        if (!layout.expected) {
            EXPECT_EQ(nullptr, m);
        } else {
            ASSERT_NE(nullptr, m);
            // The copies are identical, so only the module's path tells which one was loaded. The
            // comparison ignores case, as Windows paths do.
            EXPECT_EQ(0, lstrcmpiW(root.File(layout.expected).c_str(), ModulePath(m).c_str())) << ModulePath(m);
        }
        // Must come before root is destroyed at the end of the pass, because Windows does not
        // delete a DLL that is still loaded.
        if (m) FreeLibrary(m);
    }
}

// Runs the check in a process of its own, since only a fresh process can show that nothing is
// loaded before the first use. The helper reports what it found as its exit code.
TEST(GfxLibraryLifetime, LoadedOnFirstUseAndFreedWhenTheModuleTerminates) {
    const std::wstring exe = testing_support::ExeDir() + L"\\gfx-load-probe.exe";
    // CreateProcessW may write to the command line, so it gets a modifiable string. The quotes
    // keep a path with spaces in one piece.
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << GetLastError();
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    // If the helper is still running after a minute, the code stays STILL_ACTIVE, which is not 0,
    // and the test fails. It is read before TerminateProcess, so the 99 never reaches the
    // comparison.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // 1 loaded before main, 2 not loaded on first use, 3 not freed by the module's
    // termination, 4 loaded again after it, 5 no module.
    EXPECT_EQ(0u, code);
}

// Without a version folder the answer is the executable's folder itself. An empty folder with a
// version name is enough to be chosen, so this function does not look for a library inside.
TEST(GfxLibraryProbe, VersionFolderFallsBackToTheExecutableFolder) {
    TempDir exe;
    wchar_t folder[MAX_PATH];
    ASSERT_TRUE(GetInstallVersionFolder(exe.path().c_str(), folder));
    EXPECT_EQ(exe.path(), folder);
    CreateDirectoryW(exe.File(L"1.2").c_str(), nullptr);
    ASSERT_TRUE(GetInstallVersionFolder(exe.path().c_str(), folder));
    EXPECT_EQ(exe.File(L"1.2"), folder);
}

TEST(GfxLibraryProbe, VersionComparison) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool less;
    } cases[] = {
        {L"2.1.9.200", L"2.1.10", true}, {L"2.1.10", L"2.1.9.200", false}, {L"2.1", L"2.1.0.0", false},
        {L"2.1.0.0", L"2.1", false},     {L"1.9", L"10.0", true},          {L"3", L"2.99.99.99", false},
        {L"1.2.3.4.9", L"1.2.3.4", false}, {L"", L"0.0.0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " < " << c.b);
        EXPECT_EQ(c.less, VersionLess(c.a, c.b) != FALSE);
    }
    // Equal versions answer TRUE both ways: not an ordering to sort with.
    EXPECT_TRUE(CompareVersionDesc(L"2.1", L"2.1.0.0"));
    EXPECT_TRUE(CompareVersionDesc(L"2.1.0.0", L"2.1"));
}

// A version name is made of numbers with single dots between them. Empty parts, letters,
// separators and drive names are refused, so an accepted name joined to a folder stays directly
// below it. The layout with "..\evil" in version.dat depends on this.
TEST(GfxLibraryProbe, VersionNames) {
    struct Case {
        const wchar_t* name;
        bool ok;
    } cases[] = {{L"2.1.0.7", true}, {L"10", true},    {L"2.1-beta", false}, {L".", false},
                 {L"..", false},     {L"", false},     {L"..\\x", false},    {L"1..2", false},
                 {L"1.2\\..", false}, {L"C:\\1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        EXPECT_EQ(c.ok, IsVersionName(c.name));
    }
}

}  // namespace
