#pragma once
// The playlist's marks per user, kept apart from the host's records: the programmes whose
// episodes play in reverse order, and the programmes, catalogues, episodes and local files the
// user marked as watched. The window owns one; they live in memory while it stands and in two
// private-profile files of the data folder between runs ("playlist_reverse.ini",
// "playlist_markwatched.ini"), one section per user and a section "common" for everybody.
//
// Rows ask for their marks while they paint, so every membership test is a hash lookup; the
// lists keep the files' order and their duplicates all the same, so a save writes back what a
// load read.
#include <windows.h>
#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

constexpr wchar_t kReverseMarksFile[] = L"playlist_reverse.ini";
constexpr wchar_t kWatchedMarksFile[] = L"playlist_markwatched.ini";
// The section every user shares, and the one of nobody logged in.
constexpr wchar_t kCommonMarksSection[] = L"common";
constexpr wchar_t kAnonymousMarksSection[] = L"?";

// A list in insertion order that may hold a value more than once, with a count per value.
template <class T>
class CCountedList {
public:
    bool Contains(const T& value) const { return m_counts.find(value) != m_counts.end(); }
    // Appends the value, also when it is there already.
    void Append(const T& value) {
        m_items.push_back(value);
        ++m_counts[value];
    }
    // Appends the value unless it is there; true when it was added.
    bool AppendUnique(const T& value) {
        if (Contains(value)) return false;
        Append(value);
        return true;
    }
    // Removes the first equal entry; true when there was one.
    bool RemoveFirst(const T& value);
    void Clear() noexcept {
        m_items.clear();
        m_counts.clear();
    }
    const std::vector<T>& Items() const noexcept { return m_items; }

private:
    std::vector<T> m_items;                // in insertion order, duplicates kept
    std::unordered_map<T, size_t> m_counts;  // entries of m_items per value, never 0
};

template <class T>
bool CCountedList<T>::RemoveFirst(const T& value) {
    auto count = m_counts.find(value);
    if (count == m_counts.end()) return false;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it == value) {
            m_items.erase(it);
            break;
        }
    }
    if (--count->second == 0) m_counts.erase(count);
    return true;
}

class CPlayListMarks {
public:
    // The current user, empty when nobody is logged in; the files' section follows it.
    void SetUserName(const std::wstring& name) { m_strUserName = name; }
    const std::wstring& GetUserName() const noexcept { return m_strUserName; }
    // The section of a user in both files: "?" for nobody, the name itself when the profile
    // format can hold it, otherwise the name with '%' and every character that would end or
    // split the section line ('[', ']', '=', ';', control characters) written as %XX. A name
    // that holds a '%' before two hex digits is escaped too, so that no escaped name is also
    // somebody's plain one.
    static std::wstring SectionFor(const std::wstring& userName);

    // Reverse marks by row key (node id), of the user or of everybody.
    bool IsReversed(long id, bool common) const { return Reverse(common).count(id) != 0; }
    void SetReversed(long id, bool common, bool on);
    const std::set<long>& ReverseIds(bool common) const noexcept { return Reverse(common); }

    // Watched keys of the user ("%d" of a channel, "%d_%d" of a catalogue; exact text).
    bool IsWatchedKey(const std::wstring& key) const { return m_vecWatchedKeys.Contains(key); }
    void AddWatchedKey(const std::wstring& key) { m_vecWatchedKeys.AppendUnique(key); }
    void RemoveWatchedKey(const std::wstring& key) { m_vecWatchedKeys.RemoveFirst(key); }
    const std::vector<std::wstring>& WatchedKeys() const noexcept { return m_vecWatchedKeys.Items(); }
    // Watched local file ids, common to every user.
    bool IsWatchedId(long id) const { return m_vecWatchedIds.Contains(id); }
    void AddWatchedId(long id) { m_vecWatchedIds.AppendUnique(id); }
    void RemoveWatchedId(long id) { m_vecWatchedIds.RemoveFirst(id); }
    const std::vector<long>& WatchedIds() const noexcept { return m_vecWatchedIds.Items(); }

    // The file in the data folder, empty when the data folder does not exist.
    static std::wstring FilePath(const wchar_t* fileName);

    // Replace the marks of one file by what it holds for the current user and for everybody;
    // a missing file or path leaves them empty. Tokens of an id list that are not numbers are
    // dropped with a log line.
    void LoadReverse(const std::wstring& path);
    void LoadWatched(const std::wstring& path);
    // Write the marks of one file under the current user's section and "common". False, with
    // a log line, for an empty path (no data folder: the profile API would write into the
    // Windows folder's INI) or when the profile API fails.
    bool SaveReverse(const std::wstring& path) const;
    bool SaveWatched(const std::wstring& path) const;

    // Another user logs in or out: the marks so far are saved under the old user's section
    // (watched first, then reverse), then both files are read again for the new user.
    void SwitchUser(const std::wstring& name, const std::wstring& reversePath, const std::wstring& watchedPath);

private:
    std::set<long>& Reverse(bool common) noexcept { return common ? m_setReverseCommon : m_setReverse; }
    const std::set<long>& Reverse(bool common) const noexcept { return common ? m_setReverseCommon : m_setReverse; }

    std::wstring m_strUserName;                  // empty: nobody logged in (section "?")
    std::set<long> m_setReverse;                 // the user's reversed programmes, by node id
    std::set<long> m_setReverseCommon;           // everybody's reversed rows (local folders)
    CCountedList<std::wstring> m_vecWatchedKeys; // the user's watched keys, file order
    CCountedList<long> m_vecWatchedIds;          // everybody's watched local file ids, file order
};

// --- The file format, for the class and its tests ---------------------------------------------

// A profile value, whole however long (the profile API cuts at its buffer's size; this one
// grows); the default text for a missing value.
std::wstring ReadWholeProfileString(const wchar_t* path, const wchar_t* section, const wchar_t* key,
                                    const wchar_t* defaultValue = L"");
// The tokens of a mark value, split at blanks and semicolons; empty tokens skipped.
std::vector<std::wstring> SplitMarkTokens(const std::wstring& value);
// A token as a 32-bit id: an optional sign and decimal digits only, in range. False otherwise.
bool ParseMarkId(const std::wstring& token, long* id) noexcept;
