// The debug log, seen from a debugger: a child process runs DebugTrace beside its own
// DebugConfig.ini, and every debugger output line it sends is collected.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DebugOutput.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::TempDir;

// Copies the probe into dir (with DebugConfig.ini when ini is not null) and runs it with
// args under this process as its debugger.
testing_support::DebuggedRun RunProbe(const TempDir& dir, const wchar_t* ini, const std::wstring& args) {
    const std::wstring exe = dir.File(L"trace-probe.exe");
    EXPECT_TRUE(CopyFileW((testing_support::ExeDir() + L"\\trace-probe.exe").c_str(), exe.c_str(), FALSE));
    if (ini) {
        EXPECT_TRUE(testing_support::WriteFileBytes(dir.File(L"DebugConfig.ini"), std::string(ini, ini + wcslen(ini))));
    }
    testing_support::DebuggedRun run = testing_support::RunUnderDebugger(exe, args, dir.path(), 30000);
    EXPECT_TRUE(run.finished) << "the probe did not finish";
    return run;
}

TEST(DebugTrace, SwitchDecidesWhetherLinesAreSent) {
    struct Case {
        const char* name;
        const wchar_t* ini;
        const wchar_t* args;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"no settings file", nullptr, L"trace a", {}},
        {"switch 0", L"[Debug]\r\ntamrel=0\r\n", L"trace a", {}},
        {"switch 1, line breaks become blanks", L"[Debug]\r\ntamrel=1\r\n", L"trace a\\r\\nb trace c",
         {L"[Tesavo tamrel]a  b  ", L"[Tesavo tamrel]c  "}},
        {"switch off: nothing is formatted", L"[Debug]\r\ntamrel=0\r\n", L"unformatted trace a", {}},
        {"read once: turned on later", L"[Debug]\r\ntamrel=0\r\n", L"trace a ini 1 trace b", {}},
        {"read once: turned off later", L"[Debug]\r\ntamrel=1\r\n", L"trace a ini 0 trace b",
         {L"[Tesavo tamrel]a  ", L"[Tesavo tamrel]b  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const testing_support::DebuggedRun run = RunProbe(dir, c.ini, c.args);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(c.expected, testing_support::LibraryTraceLines(run));
    }
}

}  // namespace
