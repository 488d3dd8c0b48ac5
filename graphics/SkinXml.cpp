/*
 * Loads skin XML into TinyXML documents and reads typed values from their elements. Both loaders
 * count the nesting of the raw text first and let TinyXML parse only what passes; a document
 * without a root element counts as a failure. The attribute readers treat a null element like a
 * missing attribute. Document failures are logged directly with DebugTrace, while a number out of
 * range goes through SkinTrace, which drops repeats during a skin load.
 */
#include "graphics/SkinXml.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/ParseColor.h"
#include "graphics/SkinLoadLog.h"
#include "platform/DebugTrace.h"

namespace {

// The first occurrence of token at or after p, or end.
const char* Find(const char* p, const char* end, const char* token) {
    const size_t n = strlen(token);
    for (; p + n <= end; ++p) {
        if (memcmp(p, token, n) == 0) return p;
    }
    return end;
}

bool StartsWith(const char* p, const char* end, const char* token) {
    const size_t n = strlen(token);
    return static_cast<size_t>(end - p) >= n && memcmp(p, token, n) == 0;
}

// Past the '>' that ends a tag starting at p, quoted attribute values skipped.
const char* SkipTag(const char* p, const char* end, bool* selfClosing) {
    // Holds the quote character that is open, so the '>' in t="x>y" does not end the tag. An
    // unclosed tag or quote runs to the end of the text and counts as not self-closing.
    char quote = 0;
    const char* q = p + 1;
    for (; q < end; ++q) {
        if (quote) {
            if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
            quote = *q;
        } else if (*q == '>') {
            break;
        }
    }
    *selfClosing = q < end && q[-1] == '/';
    return q < end ? q + 1 : end;
}

}  // namespace

// Depth goes up at an opening tag and down at a closing one, without matching names. With limit 2,
// opening a, b and c in turn returns true at c (depth 3); opening a and b, closing b and opening c
// peaks at 2 and passes. Comments and CDATA are jumped over whole, since tags inside them are only
// text.
bool SkinXmlDeeperThan(const char* text, size_t length, int limit) noexcept {
    const char* p = text;
    const char* end = text + length;
    int depth = 0;
    while (p < end) {
        if (*p != '<') {
            ++p;
        } else if (StartsWith(p, end, "<!--")) {
            p = Find(p + 4, end, "-->");
        } else if (StartsWith(p, end, "<![CDATA[")) {
            p = Find(p + 9, end, "]]>");
        } else {
            bool selfClosing = false;
            const bool closing = p + 1 < end && p[1] == '/';
            const bool other = p + 1 < end && (p[1] == '?' || p[1] == '!');
            p = SkipTag(p, end, &selfClosing);
            if (closing) {
                // Held at zero: stray closing tags would otherwise cancel out later opening tags
                // and hide real depth.
                if (depth > 0) --depth;
            } else if (!other && !selfClosing && ++depth > limit) {
                return true;
            }
        }
    }
    return false;
}

bool SkinXmlParse(TiXmlDocument& doc, const char* text, const wchar_t* source) noexcept {
    if (!text) return false;
    if (SkinXmlDeeperThan(text, strlen(text), kMaxSkinNesting)) {
        DebugTrace(L"skin %ls refused: elements nested more than %d deep", source, kMaxSkinNesting);
        return false;
    }
    try {
        doc.Parse(text, nullptr, TIXML_ENCODING_UTF8);
    } catch (const std::bad_alloc&) {
        DebugTrace(L"skin %ls refused: out of memory", source);
        return false;
    }
    // Text holding only a comment can parse without an error, so the root element is tested as
    // well.
    if (doc.Error() || !doc.RootElement()) {
        DebugTrace(L"skin %ls does not parse: %hs (row %d, column %d)", source, doc.ErrorDesc(), doc.ErrorRow(),
                   doc.ErrorCol());
        return false;
    }
    return true;
}

bool SkinXmlLoadFile(TiXmlDocument& doc, const wchar_t* path) noexcept {
    if (!path) return false;
    FILE* file = _wfopen(path, L"rb");
    if (!file) {
        DebugTrace(L"skin %ls does not open", path);
        return false;
    }
    bool loaded = false;
    try {
        // The file is read twice: here for the depth count, which runs over all bytes read, even
        // past a null one, then from the start by TinyXML. Catching bad_alloc inside lets fclose
        // be reached on that path too.
        std::string text;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0) text.append(chunk, n);
        if (SkinXmlDeeperThan(text.data(), text.size(), kMaxSkinNesting)) {
            DebugTrace(L"skin %ls refused: elements nested more than %d deep", path, kMaxSkinNesting);
        } else if (fseek(file, 0, SEEK_SET) == 0 && doc.LoadFile(file, TIXML_DEFAULT_ENCODING) && doc.RootElement()) {
            loaded = true;
        } else {
            DebugTrace(L"skin %ls does not parse: %hs (row %d, column %d)", path, doc.ErrorDesc(), doc.ErrorRow(),
                       doc.ErrorCol());
        }
    } catch (const std::bad_alloc&) {
        DebugTrace(L"skin %ls refused: out of memory", path);
    }
    fclose(file);
    return loaded;
}

bool SkinElementIs(const TiXmlElement* element, const char* word) noexcept {
    return element && element->Value() && _stricmp(element->Value(), word) == 0;
}

bool SkinAttributeIs(const TiXmlElement* element, const char* name, const char* word) noexcept {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value && _stricmp(value, word) == 0;
}

std::wstring SkinText(const char* utf8) {
    std::wstring out;
    if (!utf8 || !*utf8) return out;
    // Length -1 makes the count include the terminator: "abc" gives 4, and the last resize cuts it
    // to 3. A count of 0 is a failed conversion and gives empty text.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

bool SkinAttributeText(const TiXmlElement* element, const char* name, std::wstring* out) {
    const char* value = element ? element->Attribute(name) : nullptr;
    // An attribute that is present but empty gives true and empty text.
    if (!value) return false;
    *out = SkinText(value);
    return true;
}

int SkinAttributeInt(const TiXmlElement* element, const char* name, int fallback) noexcept {
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value) return fallback;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older ERANGE would be taken for
    // this value's. "12px" reads as 12 and "px" gives fallback; 100000 is kept, 100001 is logged
    // and gives fallback.
    errno = 0;
    const long n = strtol(value, &end, 10);
    if (end == value) return fallback;
    if (errno == ERANGE || n > kMaxSkinCoordinate || n < -kMaxSkinCoordinate) {
        SkinTrace(L"skin attribute %hs=\"%hs\" out of range: ignored", name, value);
        return fallback;
    }
    return static_cast<int>(n);
}

bool SkinAttributeColor(const TiXmlElement* element, const char* name, DWORD* out) noexcept {
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value) return false;
    try {
        // ParseColor fills a local, so a failed parse cannot change out.
        DWORD color = 0;
        if (!ParseColor(SkinText(value).c_str(), &color)) return false;
        *out = color;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
