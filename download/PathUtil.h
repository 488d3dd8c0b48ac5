#pragma once
// Folder and text helpers of the task store: creating folder chains and converting between
// the library's wide strings and SQLite's UTF-8.
#include <windows.h>
#include <string>

// Until a download completes the downloader writes "<target>.kyd" and "<target>.kyd.cfg"
// beside its target: a target path is usable only when those fit the path limit too.
constexpr wchar_t kDownloadWorkFileSuffix[] = L".kyd.cfg";  // the longer of the two endings
constexpr size_t kMaxTargetPathLength = MAX_PATH - 1 - (sizeof(kDownloadWorkFileSuffix) / sizeof(wchar_t) - 1);

// Creates folder and every missing parent; true when the folder exists afterwards.
bool PathCreateFolders(const std::wstring& folder) noexcept;
// path without its last component ("C:\a\b.db" gives "C:\a"); empty when it has none.
std::wstring PathParentFolder(const std::wstring& path);
// The folder of the process's main module (the host executable), without a trailing backslash.
std::wstring PathHostExeFolder();

std::string Utf8FromWide(const wchar_t* text, size_t length);
std::wstring WideFromUtf8(const std::string& text);
