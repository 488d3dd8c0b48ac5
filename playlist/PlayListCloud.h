#pragma once
// The cloud view of the local files list: the user's cloud space as a tree of folders and
// files. What the cloud rows and their callers share: the root folder, and the id texts
// remembered per tree level so that a path the user had open opens again after a listing.
#include <string>

// The root folder of the user's cloud space: its id, and the path its listing is asked by.
constexpr long kCloudRootFolderId = -9999;
extern const wchar_t kCloudRootPath[];
extern const wchar_t kCloudRootIdText[];

// Two texts for each of the tree levels 1 and 2: set 0 holds task id texts, set 1 file id
// texts. Other levels and sets are neither stored nor found.
class CCloudPathMemory {
public:
    static constexpr int kFirstLevel = 1;
    static constexpr int kLastLevel = 2;

    // Remembers the text (null or empty: forgets it); false for a level or set not kept.
    bool Set(int level, const wchar_t* text, int set);
    // The text remembered, null when there is none.
    const wchar_t* Get(int level, int set) const noexcept;
    void Clear() noexcept;

private:
    static bool Kept(int level, int set) noexcept {
        return level >= kFirstLevel && level <= kLastLevel && (set == 0 || set == 1);
    }
    std::wstring m_texts[kLastLevel - kFirstLevel + 1][2];  // [level - 1][set]
};
