/*
 * Splits and compares saved paths purely as text, without asking the file system.
 */
#include "downloadui/DownloadPaths.h"

#include <algorithm>

std::wstring FolderOfPath(const wchar_t* path, size_t maxChars) {
    std::wstring folder;
    // Stops at the terminator or at maxChars, so a full buffer without a terminator is not
    // overrun; a null path gives an empty folder.
    for (size_t n = 0; path && n < maxChars && path[n]; ++n) folder += path[n];
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    // "D:\a.mp4" has its last slash at 2 and gives "D:\"; "D:\Video\a.mp4" has it at 8 and gives
    // "D:\Video".
    const bool root = slash == 2 && folder[1] == L':';
    folder.erase(root ? slash + 1 : slash);
    return folder;
}

std::wstring FileNameOfPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int DownloadFolderDepth(const std::wstring& savePath, std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (!folder.empty()) {
        // "D:\Video" must not match "D:\Videos\a.mp4": the folder ends where a separator follows.
        if (savePath.size() <= folder.size() || savePath[folder.size()] != L'\\') return -1;
        if (CompareStringOrdinal(savePath.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                 static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
            return -1;
    }
    // With "D:\Video\Sub\a.mp4" and "D:\Video\" the folder is trimmed to 8 characters, and two
    // backslashes follow.
    return static_cast<int>(std::count(savePath.begin() + static_cast<std::ptrdiff_t>(folder.size()), savePath.end(), L'\\'));
}
