/*
 * Starts a program as its debugger and turns the child's debug events into a list of text lines
 * and an exit code. One loop waits for an event, handles it and lets the child go on, until the
 * child exits or the time is up. Each output string is copied out of the child's memory while the
 * child is stopped, and the library's own lines can then be picked from the result.
 */
#include "tests/support/DebugOutput.h"

namespace testing_support {
namespace {

std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t chars = info.nDebugStringLength;
    if (info.fUnicode) {
        std::wstring text(chars, L'\0');
        SIZE_T read = 0;
        ReadProcessMemory(process, info.lpDebugStringData, &text[0], chars * sizeof(wchar_t), &read);
        // The count read is in bytes: 24 bytes make 12 characters. Nothing read leaves an empty
        // line.
        text.resize(read / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }
    std::string narrow(chars, '\0');
    SIZE_T read = 0;
    ReadProcessMemory(process, info.lpDebugStringData, &narrow[0], chars, &read);
    narrow.resize(read);
    while (!narrow.empty() && narrow.back() == '\0') narrow.pop_back();
    std::wstring text(narrow.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &text[0],
                                      static_cast<int>(text.size()));
    // An empty input makes the conversion return 0, which gives an empty line too.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

}  // namespace

DebuggedRun RunUnderDebugger(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                             DWORD timeoutMs) {
    DebuggedRun run;
    // CreateProcessW may write into its command line, so it gets a modifiable string of its own.
    std::wstring command = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        folder.c_str(), &si, &pi))
        return run;
    const DWORD start = GetTickCount();
    for (;;) {
        DEBUG_EVENT event = {};
        // The limit covers the whole run, not each event: with 5000 allowed and 1200 gone, the
        // next wait is at most 3800. The unsigned difference stays right when the tick count
        // wraps.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs || !WaitForDebugEvent(&event, timeoutMs - elapsed)) {
            TerminateProcess(pi.hProcess, 1);
            break;
        }
        DWORD status = DBG_CONTINUE;
        bool ended = false;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT:
            run.lines.push_back(ReadDebugString(pi.hProcess, event.u.DebugString));
            break;
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger owns the file handle that comes with this event and with each DLL load;
            // unclosed, they would pile up and keep the files open.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // Breakpoints are the loader's; any other exception belongs to the child.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            run.exitCode = event.u.ExitProcess.dwExitCode;
            run.finished = true;
            ended = true;
            break;
        }
        // The child stays stopped until this call, so the exit event is continued too before the
        // loop ends.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (ended) break;
    }
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

std::vector<std::wstring> LibraryTraceLines(const DebuggedRun& run) {
    std::vector<std::wstring> out;
    for (const std::wstring& line : run.lines) {
        // The prefix is 15 characters long; a shorter line compares unequal and is left out.
        if (line.compare(0, 15, L"[Tesavo tamrel]") == 0) out.push_back(line);
    }
    return out;
}

}  // namespace testing_support
