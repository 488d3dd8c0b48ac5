/*
 * Feeds a run from a local file: Open places the file pointer at the resume offset and each Read
 * continues where the last one ended, so Open must succeed first.
 */
#include "standins/kyvoddownload/KyVodFileSource.h"

#include "host/IKyVodDownloader.h"

long KyVodFileSource::Open(LONGLONG offset, LONGLONG* start, LONGLONG* total, std::wstring* reason) {
    m_file.reset(CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        DWORD error = GetLastError();
        // A missing file or malformed name is told apart from other failures, such as a sharing
        // violation, which count as a broken transfer.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
            *reason = L"source not found";
            return kKyVodResultSourceMissing;
        }
        *reason = L"source cannot be opened, error " + std::to_wstring(error);
        return kKyVodResultTransferBroken;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(m_file.get(), &size)) {
        *reason = L"source size unknown";
        return kKyVodResultTransferBroken;
    }
    *total = size.QuadPart;
    *start = (offset >= 0 && offset <= size.QuadPart) ? offset : 0;
    LARGE_INTEGER pos = {};
    pos.QuadPart = *start;
    if (!SetFilePointerEx(m_file.get(), pos, nullptr, FILE_BEGIN)) {
        *reason = L"source cannot seek";
        return kKyVodResultTransferBroken;
    }
    return kKyVodResultOk;
}

long KyVodFileSource::Read(void* buffer, DWORD size, DWORD* read, std::wstring* reason) {
    *read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, which is the caller's signal that
    // the data is over.
    if (!ReadFile(m_file.get(), buffer, size, read, nullptr)) {
        *reason = L"source read failed, error " + std::to_wstring(GetLastError());
        return kKyVodResultTransferBroken;
    }
    return kKyVodResultOk;
}
