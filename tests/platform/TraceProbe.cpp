// Child process for the debug-log tests: runs the commands on its command line in order.
//   trace TEXT    DebugTrace(L"%s", TEXT) with "\r" and "\n" in TEXT written as \r and \n
//   unformatted   DebugTrace with an argument that faults if the text is ever formatted
//   ini VALUE     rewrites [Debug] tamrel of the DebugConfig.ini beside this program
#include <windows.h>
#include <shlwapi.h>
#include <cwchar>
#include <string>

#include "platform/DebugTrace.h"

namespace {

std::wstring Unescape(const wchar_t* s) {
    std::wstring out;
    for (; *s; ++s) {
        if (s[0] == L'\\' && s[1] == L'r') { out += L'\r'; ++s; }
        else if (s[0] == L'\\' && s[1] == L'n') { out += L'\n'; ++s; }
        else out += *s;
    }
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring command = argv[i];
        if (command == L"trace" && i + 1 < argc) {
            DebugTrace(L"%s", Unescape(argv[++i]).c_str());
        } else if (command == L"unformatted") {
            DebugTrace(L"%s", reinterpret_cast<const wchar_t*>(static_cast<INT_PTR>(1)));
        } else if (command == L"ini" && i + 1 < argc) {
            wchar_t ini[MAX_PATH];
            GetModuleFileNameW(nullptr, ini, MAX_PATH);
            PathRemoveFileSpecW(ini);
            PathAppendW(ini, L"DebugConfig.ini");
            WritePrivateProfileStringW(L"Debug", L"tamrel", argv[++i], ini);
        } else {
            return 2;
        }
    }
    return 0;
}
