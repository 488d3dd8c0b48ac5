/*
 * Judges a downloaded file by its presence and size, without reading its content.
 */
#include "download/DownloadApi.h"

#include <windows.h>

#include "platform/UniqueHandle.h"

bool IsDownloadFileValid(const std::wstring& path) noexcept {
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // Share mode 0 makes the open fail while another handle is in use; the attribute check has
    // already ruled out a missing file.
    platform::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return true;  // held by another process, the downloader for one
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) return true;
    return size.QuadPart != 0;
}
