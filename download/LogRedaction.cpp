/*
 * Copies text unchanged until a token opens with a scheme, then keeps that scheme, those nested
 * behind it and the host, and writes one mark in place of what remains of the token. The scan then
 * resumes at the character that ended the token, so the wording around an address survives.
 */
#include "download/LogRedaction.h"

#include <cwctype>

namespace {

const wchar_t kMark[] = L"<redacted>";

bool IsSchemeChar(wchar_t c) { return iswalnum(c) || c == L'+' || c == L'-' || c == L'.'; }

bool IsHostChar(wchar_t c) { return iswalnum(c) || c == L'.' || c == L'-' || c == L':' || c == L'[' || c == L']'; }

bool EndsToken(wchar_t c) { return iswspace(c) || c == L'"' || c == L'\'' || c == L'<' || c == L'>'; }

// Length of "scheme://" at text[i], 0 when there is none.
size_t SchemeAt(const std::wstring& text, size_t i) {
    size_t j = i;
    while (j < text.size() && IsSchemeChar(text[j])) ++j;
    if (j == i || !iswalpha(text[i])) return 0;
    return text.compare(j, 3, L"://") == 0 ? j + 3 - i : 0;
}

}  // namespace

std::wstring LogRedactAddresses(const wchar_t* source) {
    if (!source) return std::wstring();
    const std::wstring text(source);
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const bool tokenStart = i == 0 || EndsToken(text[i - 1]) || text[i - 1] == L'=' || text[i - 1] == L'(';
        size_t scheme = tokenStart ? SchemeAt(text, i) : 0;
        if (scheme == 0) {
            out.push_back(text[i++]);
            continue;
        }
        // Nested addresses ("kyvoddownload://http://...") keep each scheme.
        while (scheme != 0) {
            out.append(text, i, scheme);
            i += scheme;
            scheme = SchemeAt(text, i);
        }
        size_t host = i;
        while (host < text.size() && IsHostChar(text[host])) ++host;
        // A drive ("C:") is all that is kept of a local path.
        const bool drive = i + 1 < text.size() && iswalpha(text[i]) && text[i + 1] == L':' &&
                           (i + 2 == text.size() || text[i + 2] == L'\\' || text[i + 2] == L'/');
        if (drive) host = i + 2;
        out.append(text, i, host - i);
        size_t end = host;
        while (end < text.size() && !EndsToken(text[end])) ++end;
        if (end > host) out.append(kMark);
        i = end;
    }
    return out;
}
