#pragma once
// Where the batch download dialog saves each checked episode: the save folder, the
// collection's own folder when the dialog builds one, and the episode's name with ".MP4".
// A collection folder is shortened when the longest episode name under it would pass the
// path limit, and every target is checked before it is used: names from catalogue data that
// would lead outside the save folder, targets whose working files would pass the path limit
// and two episodes on one file are refused or told apart here, so the dialog never hands a
// bad path to the manager.
//
// Names normally reach the dialog made legal by the host's file-name service; without it
// they come as the catalogue has them. A character no file name may hold ('*', '?', '<',
// '>', '|', '"', a control character) then becomes '_', as the service would make it, and
// invisible format characters (bidirectional controls that show "gpj.<RLO>exe.MP4" as
// "...exe.jpg", zero-width marks) are dropped, so the file is named as the person reads it;
// a collection folder loses trailing blanks and dots, which the file system would drop when
// it makes the folder. Each such change is logged. Separators, drive colons, "." and ".."
// and device names still refuse the row: they would put the file somewhere else.
#include <windows.h>
#include <map>
#include <set>
#include <string>
#include <wchar.h>

#include "download/PathUtil.h"

constexpr size_t kBatchPathLimit = 259;  // characters of a path, without its terminator
constexpr wchar_t kBatchTargetExtension[] = L".MP4";
// The longest target a row may get: its ".kyd.cfg" working file must fit kBatchPathLimit.
constexpr size_t kBatchTargetLimit = kMaxTargetPathLength;
// The downloader's working file beside a target: the limit applies to it when folders are
// shortened.
constexpr wchar_t kBatchWorkFileSuffix[] = L".mp4.kyd.cfg";

// Orders paths as the file system compares them: without case.
struct BatchNoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const noexcept { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// One checked row, as the planner reads it.
struct BatchRowNames {
    long hjId = 0;               // collection id; above 0 for an episode of a collection
    std::wstring folderName;     // the task's hjFolderName
    std::wstring name;           // the task's origName
};

// Where a row goes, or why it cannot go anywhere.
struct BatchTarget {
    HRESULT result = E_FAIL;     // S_OK, or the reason the row is refused
    const wchar_t* why = L"";    // the reason as text for the log, empty for S_OK
    std::wstring target;         // full path with ".MP4"; empty when refused
    std::wstring folderUsed;     // the collection folder component used (shortened or not), empty none
    bool renamed = false;        // a name lost or had replaced characters it could not keep
};

class CBatchPathPlanner {
public:
    // longest: for each collection folder name as BatchCollectionFolderName makes it, the
    // longest episode file name added under it (borrowed, must outlive the planner).
    CBatchPathPlanner(const std::wstring& saveFolder, bool autoFolder,
                      const std::map<std::wstring, std::wstring>* longest);

    // The target of the next row; rows are planned from the top of the list down, so the first
    // of two episodes with one name keeps it and a later one is told apart by " (2)".
    BatchTarget Plan(const BatchRowNames& row);

private:
    // The folder component for a collection folder name as made: shortened when the longest
    // episode under it would not fit.
    std::wstring FolderFor(const std::wstring& folderName);
    std::wstring ShortenedFolder(const std::wstring& folder);

    std::wstring m_base;          // the save folder with one trailing backslash; empty: unusable
    bool m_autoFolder;            // episodes of a collection go into its own folder
    const std::map<std::wstring, std::wstring>* m_longest;  // borrowed
    std::map<std::wstring, std::wstring, BatchNoCaseLess> m_shortened;  // collection folder to its short form
    std::set<std::wstring, BatchNoCaseLess> m_foldersUsed;  // folder components given out so far
    std::set<std::wstring, BatchNoCaseLess> m_targetsUsed;  // targets given out so far
};

// A name that can stand as one path component of its own: not empty, not "." or "..", no
// separators, drive colons or control characters.
bool IsPlainPathComponent(const std::wstring& name) noexcept;

// The episode's file name (without ".MP4") the planner saves a row under, or false when the
// name refuses the row; *changed tells whether characters were replaced or dropped.
bool BatchEpisodeFileName(const std::wstring& name, std::wstring* file, bool* changed);
// The same for a collection folder name, which also loses trailing blanks and dots.
bool BatchCollectionFolderName(const std::wstring& name, std::wstring* folder, bool* changed);

// The full, canonical form of path (GetFullPathNameW); empty when it has none.
std::wstring FullPathOf(const std::wstring& path);
