/*
 * Keeps the reverse and the watched marks in memory and moves them to and from profile files. Each
 * kind is split between a section of the current user and a common section. A load clears the old
 * marks, reads the whole value, splits it into tokens and stores what is valid; a save joins the
 * marks again into one line of text. The user name selects the section, so it must be right before
 * a load or a save, and SwitchUser depends on that order.
 */
#include "playlist/PlayListMarks.h"

#include <shlwapi.h>
#include <climits>
#include <cwchar>

#include "module/HostQueries.h"
#include "platform/DebugTrace.h"

namespace {

constexpr wchar_t kReverseKey[] = L"reverse";
constexpr wchar_t kWatchedKey[] = L"Watched";
// The first read's buffer; values grow it by doubling up to the limit below.
constexpr DWORD kFirstReadChars = 4096;
// A value past this (32 MB of text, millions of marks) is not a mark list anyone wrote; what
// lies beyond is dropped with a log line instead of exhausting memory.
constexpr DWORD kMaxReadChars = 1u << 24;
// Both separators are accepted when reading, while saving writes spaces only.
const wchar_t kMarkDelimiters[] = L" ;";

bool NeedsEscape(wchar_t c) noexcept {
    return c == L'[' || c == L']' || c == L'=' || c == L';' || c < 0x20 || c == 0x7F;
}

bool IsHexDigit(wchar_t c) noexcept {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// A name used as it is: nothing that breaks a section line, and nothing that reads as an
// escape, so no escaped name can equal a plain one.
bool IsPlainSectionName(const std::wstring& name) noexcept {
    for (size_t i = 0; i < name.size(); ++i) {
        if (NeedsEscape(name[i])) return false;
        // "50%" is plain, but "a%41" is not, since its end would read as an escape.
        if (name[i] == L'%' && i + 2 < name.size() && IsHexDigit(name[i + 1]) && IsHexDigit(name[i + 2])) return false;
    }
    return true;
}

// The profile API writes a new file in the ANSI code page; a file that starts as UTF-16 stays
// UTF-16, so user names in any script survive.
bool EnsureUnicodeProfile(const std::wstring& path) {
    if (PathFileExistsW(path.c_str())) return true;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the file came into being between the test and this call, CREATE_NEW refuses to touch it,
    // and that counts as success because a file is there.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    static const BYTE kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    BOOL ok = WriteFile(file, kBom, sizeof(kBom), &written, nullptr);
    CloseHandle(file);
    return ok && written == sizeof(kBom);
}

bool WriteValue(const std::wstring& path, const std::wstring& section, const wchar_t* key, const std::wstring& value) {
    if (WritePrivateProfileStringW(section.c_str(), key, value.c_str(), path.c_str())) return true;
    DebugTrace(L"PlayList::marks: writing [%ls] %ls to \"%ls\" failed (%lu)", section.c_str(), key, path.c_str(),
               GetLastError());
    return false;
}

// Ids of a value; tokens that are not ids are dropped and counted for the log.
template <class Store>
void ReadIds(const std::wstring& path, const std::wstring& section, const wchar_t* key, Store store) {
    size_t dropped = 0;
    for (const std::wstring& token : SplitMarkTokens(ReadWholeProfileString(path.c_str(), section.c_str(), key))) {
        long id = 0;
        if (ParseMarkId(token, &id)) {
            store(id);
        } else {
            ++dropped;
        }
    }
    if (dropped) {
        DebugTrace(L"PlayList::marks: %u tokens of [%ls] %ls in \"%ls\" are no ids and were dropped",
                   static_cast<unsigned>(dropped), section.c_str(), key, path.c_str());
    }
}

template <class Range>
std::wstring JoinIds(const Range& ids) {
    std::wstring value;
    wchar_t number[16];
    for (long id : ids) {
        // The ids 5 and 7 become " 5 7", and an empty range becomes an empty value. With 32-bit
        // longs, a space, 11 characters and the terminator need 13 of the 16 places.
        swprintf(number, 16, L" %ld", id);
        value += number;
    }
    return value;
}

}  // namespace

// Returns a profile value of unknown length by asking again with a doubled buffer until the text
// surely fits. From 4096 characters, twelve doublings reach the limit exactly.
std::wstring ReadWholeProfileString(const wchar_t* path, const wchar_t* section, const wchar_t* key,
                                    const wchar_t* defaultValue) {
    std::wstring buffer(kFirstReadChars, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD length = GetPrivateProfileStringW(section, key, defaultValue, &buffer[0], size, path);
        // size - 1 means the value may have been cut at the buffer's end: ask again with more.
        if (length + 1 < size) {
            buffer.resize(length);
            return buffer;
        }
        if (size >= kMaxReadChars) {
            DebugTrace(L"PlayList::marks: [%ls] %ls in \"%ls\" is longer than %lu characters; the rest is dropped",
                       section, key, path, size);
            buffer.resize(length);
            // The last token may be cut in the middle: only whole ones count.
            size_t cut = buffer.find_last_of(kMarkDelimiters);
            // A value cut to "12 345 67" keeps "12 345". Without any delimiter nothing whole is
            // left, and the result is empty.
            buffer.resize(cut == std::wstring::npos ? 0 : cut);
            return buffer;
        }
        buffer.assign(static_cast<size_t>(size) * 2, L'\0');
    }
}

std::vector<std::wstring> SplitMarkTokens(const std::wstring& value) {
    std::vector<std::wstring> tokens;
    // Separators at the ends or in a row yield no empty tokens: " 12;;34 " gives "12" and "34".
    size_t start = value.find_first_not_of(kMarkDelimiters);
    while (start != std::wstring::npos) {
        size_t end = value.find_first_of(kMarkDelimiters, start);
        tokens.push_back(value.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? end : value.find_first_not_of(kMarkDelimiters, end);
    }
    return tokens;
}

bool ParseMarkId(const std::wstring& token, long* id) noexcept {
    size_t i = 0;
    bool negative = false;
    // Takes one optional sign. A sign with nothing after it, like an empty token, is refused by
    // the next line.
    if (i < token.size() && (token[i] == L'-' || token[i] == L'+')) negative = token[i++] == L'-';
    if (i == token.size()) return false;
    long long value = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < L'0' || token[i] > L'9') return false;
        value = value * 10 + (token[i] - L'0');
        // One more than LONG_MAX is let through because LONG_MIN has that magnitude; the range
        // test after the sign refuses it for a positive number. Stopping here also keeps a long
        // row of digits from overflowing value.
        if (value > static_cast<long long>(LONG_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > LONG_MAX || value < LONG_MIN) return false;
    *id = static_cast<long>(value);
    return true;
}

// Turns a user name into a section name that can stand in a profile file. An empty name gets the
// anonymous section, a plain name is kept, and any other has its special characters written as "%"
// and two hexadecimal digits.
std::wstring CPlayListMarks::SectionFor(const std::wstring& userName) {
    if (userName.empty()) return kAnonymousMarksSection;
    if (IsPlainSectionName(userName)) return userName;
    std::wstring section;
    wchar_t escaped[4];
    for (wchar_t c : userName) {
        // Once a name needs escaping, every "%" in it is escaped too: "a;b" becomes "a%3Bb" and
        // "a%41" becomes "a%2541". The characters concerned lie below 0x80, so two digits and the
        // four places of the buffer are enough.
        if (c == L'%' || NeedsEscape(c)) {
            swprintf(escaped, 4, L"%%%02X", static_cast<unsigned>(c));
            section += escaped;
        } else {
            section += c;
        }
    }
    return section;
}

void CPlayListMarks::SetReversed(long id, bool common, bool on) {
    if (on) {
        Reverse(common).insert(id);
    } else {
        Reverse(common).erase(id);
    }
}

std::wstring CPlayListMarks::FilePath(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH] = {};
    // Without a data folder the path is empty, which the loads take as no marks and the saves
    // refuse.
    if (!GetDataFolder(folder) || !PathIsDirectoryW(folder)) return {};
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    return path + fileName;
}

void CPlayListMarks::LoadReverse(const std::wstring& path) {
    // Cleared ahead of the path test, so a missing file leaves no marks of the previous user
    // behind.
    m_setReverse.clear();
    m_setReverseCommon.clear();
    if (path.empty() || !PathFileExistsW(path.c_str())) return;
    ReadIds(path, SectionFor(m_strUserName), kReverseKey, [this](long id) { m_setReverse.insert(id); });
    ReadIds(path, kCommonMarksSection, kReverseKey, [this](long id) { m_setReverseCommon.insert(id); });
}

void CPlayListMarks::LoadWatched(const std::wstring& path) {
    m_vecWatchedKeys.Clear();
    m_vecWatchedIds.Clear();
    if (path.empty() || !PathFileExistsW(path.c_str())) return;
    std::wstring keys = ReadWholeProfileString(path.c_str(), SectionFor(m_strUserName).c_str(), kWatchedKey);
    // Keys are stored as text without ParseMarkId, which would drop a catalogue key such as "57_3"
    // because of its underscore.
    for (const std::wstring& token : SplitMarkTokens(keys)) m_vecWatchedKeys.Append(token);
    ReadIds(path, kCommonMarksSection, kWatchedKey, [this](long id) { m_vecWatchedIds.Append(id); });
}

bool CPlayListMarks::SaveReverse(const std::wstring& path) const {
    if (path.empty()) {
        DebugTrace(L"PlayList::marks: no data folder, the reverse marks are not saved");
        return false;
    }
    // A failure here is only logged; the writes are still tried, and they alone decide the result.
    if (!EnsureUnicodeProfile(path)) DebugTrace(L"PlayList::marks: \"%ls\" cannot be made (%lu)", path.c_str(), GetLastError());
    bool ok = WriteValue(path, SectionFor(m_strUserName), kReverseKey, JoinIds(m_setReverse));
    // The write stands before "&& ok", so the common marks are written even when the user's could
    // not be.
    ok = WriteValue(path, kCommonMarksSection, kReverseKey, JoinIds(m_setReverseCommon)) && ok;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());  // to the disk now
    return ok;
}

bool CPlayListMarks::SaveWatched(const std::wstring& path) const {
    if (path.empty()) {
        DebugTrace(L"PlayList::marks: no data folder, the watched marks are not saved");
        return false;
    }
    if (!EnsureUnicodeProfile(path)) DebugTrace(L"PlayList::marks: \"%ls\" cannot be made (%lu)", path.c_str(), GetLastError());
    std::wstring keys;
    for (const std::wstring& key : m_vecWatchedKeys.Items()) {
        keys += L' ';
        keys += key;
    }
    bool ok = WriteValue(path, SectionFor(m_strUserName), kWatchedKey, keys);
    ok = WriteValue(path, kCommonMarksSection, kWatchedKey, JoinIds(m_vecWatchedIds.Items())) && ok;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    return ok;
}

void CPlayListMarks::SwitchUser(const std::wstring& name, const std::wstring& reversePath, const std::wstring& watchedPath) {
    // Both saves must run before the name changes, or the old user's marks would land in the new
    // user's section. The loads must follow the change, since they read the section of the new
    // name.
    SaveWatched(watchedPath);
    SaveReverse(reversePath);
    m_strUserName = name;
    LoadReverse(reversePath);
    LoadWatched(watchedPath);
}
