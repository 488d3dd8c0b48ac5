// The debug log, seen from a debugger: a child process runs DebugTrace beside its own
// DebugConfig.ini, and every debugger output line it sends is collected.
#include <windows.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using testing_support::TempDir;

// Runs a probe program as a debuggee and compares the log lines it sends with a table of expected
// ones. RunProbe sets up a folder with the probe and its settings, then loops over debug events,
// passing each output string to ReadDebugString and keeping the exit code. The probe stands still
// from the arrival of an event until ContinueDebugEvent, which is why its memory is read before
// that call. TraceLines then filters the collected lines by prefix for the comparison.
struct ProbeRun {
    DWORD exitCode = 0;
    std::vector<std::wstring> lines;  // debugger output in order
};

std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t chars = info.nDebugStringLength;
    if (info.fUnicode) {
        std::wstring text(chars, L'\0');
        SIZE_T read = 0;
        ReadProcessMemory(process, info.lpDebugStringData, &text[0], chars * sizeof(wchar_t), &read);
        // Keeps just the bytes that were really read, so a failed read gives an empty line.
        text.resize(read / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }
    // The usual branch: WaitForDebugEvent hands over even OutputDebugStringW text as ANSI.
    std::string narrow(chars, '\0');
    SIZE_T read = 0;
    ReadProcessMemory(process, info.lpDebugStringData, &narrow[0], chars, &read);
    narrow.resize(read);
    while (!narrow.empty() && narrow.back() == '\0') narrow.pop_back();
    std::wstring text(narrow.size(), L'\0');
    // One wide unit per byte is room enough; a double-byte character fills one unit for its two
    // bytes, and the resize cuts the rest. Empty input makes the call return 0.
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &text[0],
                                      static_cast<int>(text.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Copies the probe into dir (with DebugConfig.ini when ini is not null) and runs it with
// args under this process as its debugger.
ProbeRun RunProbe(const TempDir& dir, const wchar_t* ini, const std::wstring& args) {
    ProbeRun run;
    const std::wstring exe = dir.File(L"trace-probe.exe");
    EXPECT_TRUE(CopyFileW((testing_support::ExeDir() + L"\\trace-probe.exe").c_str(), exe.c_str(), FALSE));
    if (ini) {
        // Each wide character is narrowed to one byte, so the settings text must be plain ASCII.
        EXPECT_TRUE(testing_support::WriteFileBytes(dir.File(L"DebugConfig.ini"), std::string(ini, ini + wcslen(ini))));
    }
    // CreateProcessW may write to its command line, hence the mutable string; the quotes keep a
    // path with blanks as one argument.
    std::wstring command = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        dir.path().c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start the probe: " << GetLastError();
        return run;
    }
    bool running = true;
    while (running) {
        DEBUG_EVENT event = {};
        // The 30 seconds apply to each event, not to the whole run.
        if (!WaitForDebugEvent(&event, 30000)) {
            ADD_FAILURE() << "the probe did not finish";
            TerminateProcess(pi.hProcess, 1);
            break;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT:
            run.lines.push_back(ReadDebugString(pi.hProcess, event.u.DebugString));
            break;
        case CREATE_PROCESS_DEBUG_EVENT:
            // The file handles of this event and of a DLL load belong to the debugger, which must
            // close them.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        // Not handled hands the exception back to the probe's own handlers; if none takes it, the
        // probe dies with a nonzero exit code.
        case EXCEPTION_DEBUG_EVENT:
            // Breakpoints are the loader's; any other exception belongs to the probe.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            run.exitCode = event.u.ExitProcess.dwExitCode;
            // A flag and not a direct exit from the loop, because the exit event must still be
            // continued for the process to end.
            running = false;
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// Only the lines of the library's log count; Wine may add lines of its own.
std::vector<std::wstring> TraceLines(const ProbeRun& run) {
    std::vector<std::wstring> out;
    for (const std::wstring& line : run.lines) {
        // 15 is the length of the prefix; a shorter line simply compares unequal.
        if (line.compare(0, 15, L"[Tesavo tamrel]") == 0) out.push_back(line);
    }
    return out;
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
        // The read-once rows expect the first setting to hold for the whole process, so each row
        // gets its own process and folder.
        TempDir dir;
        const ProbeRun run = RunProbe(dir, c.ini, c.args);
        EXPECT_EQ(0u, run.exitCode);
        // Compares whole lists: order, number and the two trailing blanks of a line all count.
        EXPECT_EQ(c.expected, TraceLines(run));
    }
}

}  // namespace
