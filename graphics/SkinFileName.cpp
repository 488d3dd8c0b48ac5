#include "graphics/SkinFileName.h"

#include "graphics/SkinLoadLog.h"

namespace {

bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

// A part of dots and blanks only, other than ".": the system trims trailing dots and blanks,
// so "..." and ".. " step up as ".." does.
bool StepsUp(const wchar_t* begin, const wchar_t* end) noexcept {
    if (end - begin == 1 && *begin == L'.') return false;
    for (const wchar_t* p = begin; p < end; ++p) {
        if (*p != L'.' && *p != L' ') return false;
    }
    return end - begin >= 2;
}

}  // namespace

bool SkinFileNameIsInside(const wchar_t* name) noexcept {
    if (!name || !name[0]) return false;
    const wchar_t* p = name;
    if (IsSeparator(p[0])) {
        if (IsSeparator(p[1]) || !p[1]) return false;  // a share or device path, or the root alone
        ++p;
    }
    const wchar_t* part = p;
    for (;; ++p) {
        const wchar_t c = *p;
        if (c == L':' || (c != 0 && c < 0x20)) return false;  // drive, stream, control character
        if (c == 0 || IsSeparator(c)) {
            if (StepsUp(part, p)) return false;
            if (c == 0) return true;
            part = p + 1;
        }
    }
}

bool SkinFileNameCheck(const wchar_t* name, const wchar_t* what) noexcept {
    if (SkinFileNameIsInside(name)) return true;
    SkinTrace(L"%ls \"%ls\" is not a file of the skin folder: refused", what ? what : L"skin file",
               name ? name : L"");
    return false;
}
