#pragma once
// Paths of downloaded files as the download window reads them: the folder and the name of a
// saved file, and how deep below the download folder it lies.
#include <windows.h>
#include <string>

// The folder of a saved file: the path cut to maxChars characters, its last component
// removed (a drive root keeps its backslash); empty when there is no folder part.
std::wstring FolderOfPath(const wchar_t* path, size_t maxChars);
// The last component of a path (the file name).
std::wstring FileNameOfPath(const std::wstring& path);
// The backslashes of savePath after the download folder (trailing backslashes of the folder
// do not count): 1 for a file in the folder itself, 2 one folder below. The folder must be a
// whole leading part of the path, letter case aside; -1 when it is not. An empty folder
// matches every path, whose backslashes are then all counted.
int DownloadFolderDepth(const std::wstring& savePath, std::wstring folder);
