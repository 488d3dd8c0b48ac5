#pragma once
// What a person pasting would get: the clipboard's Unicode text, empty when it holds none or
// cannot be opened.
#include <windows.h>
#include <string>

namespace host_standins {

inline std::wstring ReadClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace host_standins
