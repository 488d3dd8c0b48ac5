#pragma once
// One character lower-cased for comparisons that ignore case: ASCII inline, every other
// character through the C runtime's towlower, which is what _wcsicmp folds with too.
#include <cwctype>

inline wchar_t FoldCase(wchar_t c) noexcept {
    if (c < 128) return static_cast<unsigned>(c - L'A') < 26u ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    return static_cast<wchar_t>(towlower(c));
}
