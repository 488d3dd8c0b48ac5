/*
 * Turns INI bytes into a linked document and answers lookups from it. ParseIniText settles the
 * encoding and leads to ParseWide, which cuts the text into lines and passes each to ParseIniLine;
 * that appends sections and keys at the tail of their lists and enters the keys in the index.
 * Memory failure travels back as false, and ParseWide then frees the partial document, so null
 * never stands for merely empty text. Nodes and strings come from malloc or calloc and the index
 * from new, which the Free functions mirror.
 */
#include "module/IniParser.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "module/IniIndex.h"

namespace {

bool IsIniBlank(wchar_t c) noexcept { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// end moved back past trailing blanks (not before first).
const wchar_t* TrimIniBlanksBack(const wchar_t* first, const wchar_t* end) noexcept {
    while (end > first && IsIniBlank(end[-1])) --end;
    return end;
}

// A trimmed heap copy of [first, end), or null when memory runs out.
wchar_t* CopyTrimmed(const wchar_t* first, const wchar_t* end) noexcept {
    first = SkipIniBlanks(first, end);
    end = TrimIniBlanksBack(first, end);
    const size_t n = static_cast<size_t>(end - first);
    // The extra character is for the terminator, so empty text still yields a valid string and
    // null can only mean lack of memory.
    auto* s = static_cast<wchar_t*>(malloc((n + 1) * sizeof(wchar_t)));
    if (!s) return nullptr;
    wmemcpy(s, first, n);
    s[n] = L'\0';
    return s;
}

bool AddSection(IniDocument* document, const wchar_t* first, const wchar_t* end) noexcept {
    // Zeroed memory makes next, firstKey and lastKey null, which the list code relies on.
    auto* section = static_cast<IniSection*>(calloc(1, sizeof(IniSection)));
    if (!section) return false;
    section->name = CopyTrimmed(first, end);
    if (!section->name) {
        free(section);
        return false;
    }
    // Appends at the tail to keep text order. A repeated section name gets a node of its own; it
    // is not merged with the earlier one.
    if (document->lastSection) document->lastSection->next = section;
    else document->firstSection = section;
    document->lastSection = section;
    return true;
}

// Needs a last section, because the key is attached to it; ParseIniLine drops lines that come
// before one.
bool AddKey(IniDocument* document, const wchar_t* first, const wchar_t* equals, const wchar_t* end) noexcept {
    if (!document->index) document->index = new (std::nothrow) IniIndex();
    if (!document->index) return false;
    IniSection* section = document->lastSection;
    auto* key = static_cast<IniKey*>(calloc(1, sizeof(IniKey)));
    if (!key) return false;
    key->name = CopyTrimmed(first, equals);
    // The value starts after the first equals sign, so "a = b=c" gives the name "a" and the value
    // "b=c".
    key->value = CopyTrimmed(equals + 1, end);
    if (!key->name || !key->value) {
        // Works on a half-built key: next is null from calloc, and free accepts a null name or
        // value.
        FreeIniKeys(key);
        return false;
    }
    if (section->lastKey) section->lastKey->next = key;
    else section->firstKey = key;
    section->lastKey = key;
    // The key stays in the document either way; without its entry lookups would miss it.
    return document->index->Add(section, key);
}

// Splits [first, end) at line feeds into a new document; null when memory runs out.
IniDocument* ParseWide(const wchar_t* first, const wchar_t* end) noexcept {
    auto* document = static_cast<IniDocument*>(calloc(1, sizeof(IniDocument)));
    if (!document) return nullptr;
    const wchar_t* line = first;
    for (const wchar_t* p = first;; ++p) {
        // The end counts as a line break, so a last line without a line feed is parsed too. It is
        // tested first because *end must not be read.
        if (p == end || *p == L'\n') {
            if (!ParseIniLine(document, line, p)) {
                FreeIniDocument(document);
                return nullptr;
            }
            if (p == end) break;
            line = p + 1;
        }
    }
    return document;
}

// Multi-byte text up to its first zero byte, converted and parsed.
IniDocument* ParseMultiByte(const char* begin, const char* end, UINT codePage) noexcept {
    const char* stop = static_cast<const char*>(memchr(begin, 0, static_cast<size_t>(end - begin)));
    // The terminator search is bounded by end, so the text need not be zero-terminated.
    const int bytes = static_cast<int>((stop ? stop : end) - begin);
    // Gives an empty document, not null; with both pointers null the loop parses one empty line
    // and stops.
    if (bytes == 0) return ParseWide(nullptr, nullptr);
    const int chars = MultiByteToWideChar(codePage, 0, begin, bytes, nullptr, 0);
    // Text that cannot be converted also counts as empty; only a failed allocation returns null.
    if (chars <= 0) return ParseWide(nullptr, nullptr);
    auto* wide = static_cast<wchar_t*>(malloc(static_cast<size_t>(chars) * sizeof(wchar_t)));
    if (!wide) return nullptr;
    MultiByteToWideChar(codePage, 0, begin, bytes, wide, chars);
    // Names and values are copied while parsing, so the wide buffer can be freed straight
    // afterwards.
    IniDocument* document = ParseWide(wide, wide + chars);
    free(wide);
    return document;
}

bool NameMatches(const wchar_t* name, const wchar_t* wanted) noexcept { return _wcsicmp(name, wanted) == 0; }

}  // namespace

const wchar_t* SkipIniBlanks(const wchar_t* first, const wchar_t* end) noexcept {
    while (first < end && IsIniBlank(*first)) ++first;
    return first;
}

bool ParseIniLine(IniDocument* document, const wchar_t* first, const wchar_t* end) noexcept {
    first = SkipIniBlanks(first, end);
    // Also removes the carriage return of a CR LF ending, since lines are split at the line feed
    // alone.
    end = TrimIniBlanksBack(first, end);
    if (first == end) return true;
    if (*first == L'[') {
        // Without a closing bracket the rest of the line is the name; text after the bracket is
        // ignored, so "[a] x" opens section "a".
        const wchar_t* close = first + 1;
        while (close < end && *close != L']') ++close;
        return AddSection(document, first + 1, close);
    }
    // Lines above the first section and comment lines are dropped.
    if (!document->lastSection || *first == L';') return true;
    const wchar_t* equals = first;
    while (equals < end && *equals != L'=') ++equals;
    // A line without an equals sign is skipped and does not count as an error.
    if (equals == end) return true;
    return AddKey(document, first, equals, end);
}

IniDocument* ParseIniText(const char* begin, const char* end, int encoding) noexcept {
    if (!begin || !end || end < begin) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin);
    const size_t size = static_cast<size_t>(end - begin);
    // A byte-order mark is looked for and skipped only when detecting; text without one keeps the
    // value 0 and is read as ANSI.
    if (encoding == kIniDetectEncoding) {
        if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            begin += 3;
            encoding = kIniUtf8;
        } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            begin += 2;
            encoding = kIniUtf16Le;
        } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            return nullptr;  // big-endian UTF-16 is not read
        }
    }
    if (encoding == kIniUtf16Le) {
        const auto* wide = reinterpret_cast<const wchar_t*>(begin);
        // Seven bytes give three characters. Unlike multi-byte text, this is not cut at a zero
        // character.
        const size_t chars = static_cast<size_t>(end - begin) / sizeof(wchar_t);  // an odd last byte is ignored
        return ParseWide(wide, wide + chars);
    }
    return ParseMultiByte(begin, end, encoding == kIniUtf8 ? CP_UTF8 : CP_ACP);
}

const wchar_t* FindIniValue(const IniDocument* document, const wchar_t* section, const wchar_t* key) noexcept {
    if (!document || !section || !key) return nullptr;
    // Once an index exists its answer is final, which is why a key that could not be indexed makes
    // the parse fail.
    if (document->index) {
        const IniKey* found = document->index->Find(section, key);
        return found ? found->value : nullptr;
    }
    // Goes on to later sections of the same name when an earlier one lacks the key, matching what
    // the index answers.
    for (const IniSection* s = document->firstSection; s; s = s->next) {
        if (!NameMatches(s->name, section)) continue;
        for (const IniKey* k = s->firstKey; k; k = k->next) {
            if (NameMatches(k->name, key)) return k->value;
        }
    }
    return nullptr;
}

int GetIniString(const IniDocument* document, const wchar_t* section, const wchar_t* key,
                 const wchar_t* defaultValue, wchar_t* out, int count) noexcept {
    if (!document || !out || count <= 0) return 0;
    const wchar_t* value = FindIniValue(document, section, key);
    if (!value) value = defaultValue ? defaultValue : L"";
    // With a count of 4, the value "12345" gives n = 3 and out becomes "123" plus the terminator.
    const size_t n = wcsnlen(value, static_cast<size_t>(count - 1));
    wmemcpy(out, value, n);
    out[n] = L'\0';
    return static_cast<int>(n);
}

void FreeIniKeys(IniKey* first) noexcept {
    while (first) {
        // The link must be read before the node holding it is freed.
        IniKey* next = first->next;
        free(first->name);
        free(first->value);
        free(first);
        first = next;
    }
}

void FreeIniSections(IniSection* first) noexcept {
    while (first) {
        IniSection* next = first->next;
        FreeIniKeys(first->firstKey);
        free(first->name);
        free(first);
        first = next;
    }
}

void FreeIniDocument(IniDocument* document) noexcept {
    if (!document) return;
    FreeIniSections(document->firstSection);
    // The index only borrows sections and keys and does not touch them when destroyed, so they may
    // be freed first.
    delete document->index;
    free(document);
}
