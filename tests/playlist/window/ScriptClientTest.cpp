// A script outside the host makes the playlist host and a panel by name and drives the host
// through IDispatch, as a page script of the host does: regsvr32 registers the type library,
// the class keys an installer would write name the library, and cscript runs the script.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tamrel.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::TempDir;

constexpr wchar_t kHostProgId[] = L"TamrelTest.PlayListHost";
constexpr wchar_t kPanelProgId[] = L"TamrelTest.RecentPlayList";

std::wstring GuidText(REFGUID guid) {
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

bool SetKeyText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The keys of one class by ProgID, removed at scope end. Wine reads classes from the machine's
// part only; this program's prefix is its own.
class ClassKeys {
public:
    ClassKeys(const wchar_t* progId, REFCLSID clsid, const std::wstring& dll)
        : m_progId(std::wstring(L"Software\\Classes\\") + progId),
          m_clsid(L"Software\\Classes\\CLSID\\" + GuidText(clsid)) {
        m_ok = SetKeyText(m_progId + L"\\CLSID", nullptr, GuidText(clsid)) &&
               SetKeyText(m_clsid + L"\\InprocServer32", nullptr, dll) &&
               SetKeyText(m_clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    }
    ~ClassKeys() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_progId.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_clsid.c_str());
    }
    bool ok() const { return m_ok; }

private:
    std::wstring m_progId, m_clsid;
    bool m_ok = false;
};

// Runs the command line; its exit code and what it wrote to its output.
bool RunProcess(const std::wstring& commandLine, DWORD* exitCode, std::string* output) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read) output->append(buffer, read);
    CloseHandle(readEnd);
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

// What the script reports, one "name=value" line per step.
constexpr char kScript[] = R"(function step(name, run) {
  try { WScript.Echo(name + "=" + run()); }
  catch (e) { WScript.Echo(name + "=error " + (e.number >>> 0).toString(16)); }
}
var host = new ActiveXObject("TamrelTest.PlayListHost");
step("dlna", function () { return host.IsDLNAEnabled(); });
step("root", function () { return host.CloudvodRootName.charCodeAt(0) + "," + host.CloudvodRootName.length; });
step("next without a panel", function () { host.PlayNextChannel(1, ""); return "played"; });
var panel = new ActiveXObject("TamrelTest.RecentPlayList");
step("loop", function () { host.PutLoopMode(0, 3); return host.GetLoopMode(0); });
step("rows", function () { return host.GetItemCounts(); });
step("filter", function () { host.FilterList(1); return "done"; });
panel = null;
CollectGarbage();
WScript.Echo("end");
)";

TEST(PlayListScriptClient, AScriptMakesBothComponentsByNameAndCallsTheHost) {
    const std::wstring bin = testing_support::ExeDir();
    const std::wstring dll = bin + L"\\tamrel.dll";
    DWORD code = 1;
    std::string output;
    ASSERT_TRUE(RunProcess(L"regsvr32.exe /s \"" + dll + L"\"", &code, &output)) << output;
    ASSERT_EQ(0u, code) << "regsvr32: " << output;
    ClassKeys host(kHostProgId, CLSID_PlayListHost, dll);
    ClassKeys panel(kPanelProgId, CLSID_RecentPlayList, dll);
    ASSERT_TRUE(host.ok() && panel.ok());
    TempDir folder;
    const std::wstring script = folder.File(L"playlist.js");
    ASSERT_TRUE(testing_support::WriteFileBytes(script, kScript));
    output.clear();
    ASSERT_TRUE(RunProcess(L"cscript.exe //nologo \"" + script + L"\"", &code, &output));
    EXPECT_EQ(0u, code) << output;
    // Every step in order, and the script ran to its end.
    const char* const expected[] = {
        "dlna=1",
        "root=26469,7",                     // the cloud root's display name, through the type library
        "next without a panel=error 80004005",  // the one method that reports a missing panel
        "loop=3",                           // reached the panel the script made
        "rows=0",                           // the panel has no window: no rows
        "filter=done",
        "end",
    };
    size_t at = 0;
    for (const char* line : expected) {
        SCOPED_TRACE(line);
        const size_t found = output.find(line, at);
        EXPECT_NE(std::string::npos, found) << "script output:\n" << output;
        if (found != std::string::npos) at = found + strlen(line);
    }
    RunProcess(L"regsvr32.exe /u /s \"" + dll + L"\"", &code, &output);
}

}  // namespace
