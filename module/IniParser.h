#pragma once
// A parser for INI text already in memory (skin files come as bytes from the host's skin
// manager). The text is parsed once into a document of sections and keys; lookups ignore
// letter case and match whole names.
#include <windows.h>

class IniIndex;

struct IniKey {
    wchar_t* name;   // owned, trimmed; may be empty
    wchar_t* value;  // owned, trimmed; may be empty
    IniKey* next;    // next key of the section in text order, null at the end
};

struct IniSection {
    wchar_t* name;     // owned, trimmed
    IniSection* next;  // next section in text order (duplicates kept), null at the end
    IniKey* firstKey;  // null when the section has no keys
    IniKey* lastKey;
};

struct IniDocument {
    IniSection* firstSection;  // null for a document without sections
    IniSection* lastSection;
    IniIndex* index;           // owned; made with the first key, kept by ParseIniLine; null
                               // in a document put together without it (then lookups walk)
};

// Encodings of ParseIniText; any other value means the ANSI code page.
constexpr int kIniDetectEncoding = 0;
constexpr int kIniUtf8 = 2;
constexpr int kIniUtf16Le = 3;  // parsed where it lies

// Parses the bytes [begin, end). Null when either pointer is null, the text is UTF-16
// big-endian (refused) or memory runs out. Free the result with FreeIniDocument.
IniDocument* ParseIniText(const char* begin, const char* end, int encoding) noexcept;

// The value of key in the first section that has it, or null.
const wchar_t* FindIniValue(const IniDocument* document, const wchar_t* section, const wchar_t* key) noexcept;

// Copies the value (or defaultValue when the key is missing) into out and terminates it:
// at most count - 1 characters, so a longer value is cut. Returns the characters copied
// without the terminator; 0 for a null document or a count of 0 (out is then untouched).
int GetIniString(const IniDocument* document, const wchar_t* section, const wchar_t* key,
                 const wchar_t* defaultValue, wchar_t* out, int count) noexcept;

void FreeIniDocument(IniDocument* document) noexcept;
void FreeIniSections(IniSection* first) noexcept;
void FreeIniKeys(IniKey* first) noexcept;

// Adds one line [first, end) to the document: a section header, a key (indexed) or nothing.
// False only when memory ran out.
bool ParseIniLine(IniDocument* document, const wchar_t* first, const wchar_t* end) noexcept;

// first advanced past blanks, tabs, carriage returns and line feeds (not beyond end).
const wchar_t* SkipIniBlanks(const wchar_t* first, const wchar_t* end) noexcept;
