#pragma once
// The folder offered for downloads when no save path was chosen yet.
#include <string>

// The configured "DefaultPath" when it can still take downloads; otherwise "KyDownload" on
// the disk with the most usable space (then stored as "DefaultPath"); otherwise
// "C:\KyDownload\".
std::wstring GetDefaultDownloadFolder();
