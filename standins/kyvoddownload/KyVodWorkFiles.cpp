/*
 * Keeps a partial download on disk so a later run can continue it. ResumeOffset reads the record
 * and decides how much to keep, Open cuts the data file to the offset it is given, Append and
 * SaveProgress then extend data and record, and Complete turns the data into the finished file.
 * Closing deletes nothing, so both files outlast a failed run; the record counts only if its
 * source id matches.
 */
#include "standins/kyvoddownload/KyVodWorkFiles.h"

#include <cstdio>
#include <cwchar>

#include "host/IKyVodDownloader.h"

namespace {

bool ReadSmallFile(const std::wstring& path, std::string* text) {
    platform::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    char buffer[512];
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr)) return false;
    text->assign(buffer, read);
    return true;
}

LONGLONG FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // a file of exactly 4 GiB has high 1 and low 0.
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

long WriteFailure(DWORD error, std::wstring* reason) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        *reason = L"disk full";
        return kKyVodResultDiskFull;
    }
    *reason = L"write failed, error " + std::to_wstring(error);
    return kKyVodResultWriteFailed;
}

}  // namespace

KyVodWorkFiles::KyVodWorkFiles(const std::wstring& savePath, const std::wstring& sourceId)
    : m_savePath(savePath), m_dataPath(savePath + L".kyd"), m_configPath(savePath + L".kyd.cfg"),
      m_sourceId(sourceId) {
    // The separator is kept: "C:\dir\a.bin" gives "C:\dir\". A bare file name leaves the folder
    // empty, which the transfer's free-space check passes on as null.
    size_t slash = savePath.find_last_of(L"\\/");
    m_folder = slash == std::wstring::npos ? std::wstring() : savePath.substr(0, slash + 1);
}

LONGLONG KyVodWorkFiles::ResumeOffset(LONGLONG* savedTotal) const {
    *savedTotal = -1;
    std::string text;
    if (!ReadSmallFile(m_configPath, &text)) return 0;
    long long total = -1, received = -1;
    char source[64] = "";
    if (sscanf(text.c_str(), "total=%lld\nreceived=%lld\nsource=%63s", &total, &received, source) != 3) return 0;
    std::string expected(m_sourceId.begin(), m_sourceId.end());
    if (expected != source || total < 0 || received < 0 || received > total) return 0;
    // With 1000 recorded, 1500 bytes on disk keep 1000 and 700 keep 700; a missing data file keeps
    // nothing.
    LONGLONG onDisk = FileSizeOf(m_dataPath);
    if (onDisk < 0) return 0;
    *savedTotal = total;
    // Data past the recorded count may be half written; data short of it is what there is.
    return onDisk < received ? onDisk : received;
}

long KyVodWorkFiles::Open(LONGLONG offset, std::wstring* reason) {
    // OPEN_ALWAYS leaves the saved bytes in place; the cut below drops those past offset, and the
    // pointer stays there so Append continues from it.
    m_data.reset(CreateFileW(m_dataPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_data) return WriteFailure(GetLastError(), reason);
    LARGE_INTEGER pos = {};
    pos.QuadPart = offset;
    if (!SetFilePointerEx(m_data.get(), pos, nullptr, FILE_BEGIN) || !SetEndOfFile(m_data.get())) {
        return WriteFailure(GetLastError(), reason);
    }
    m_config.reset(CreateFileW(m_configPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_config) return WriteFailure(GetLastError(), reason);
    return kKyVodResultOk;
}

long KyVodWorkFiles::Append(const void* data, DWORD size, std::wstring* reason) {
    DWORD written = 0;
    if (!WriteFile(m_data.get(), data, size, &written, nullptr) || written != size) {
        return WriteFailure(GetLastError(), reason);
    }
    return kKyVodResultOk;
}

void KyVodWorkFiles::SaveProgress(LONGLONG total, LONGLONG received) {
    if (!m_config) return;
    char text[160];
    std::string source(m_sourceId.begin(), m_sourceId.end());
    int n = snprintf(text, sizeof(text), "total=%lld\nreceived=%lld\nsource=%s\n", static_cast<long long>(total),
                     static_cast<long long>(received), source.c_str());
    // A record that does not fit is skipped whole, leaving the previous one in place.
    if (n <= 0 || n >= static_cast<int>(sizeof(text))) return;
    LARGE_INTEGER zero = {};
    DWORD written = 0;
    if (!SetFilePointerEx(m_config.get(), zero, nullptr, FILE_BEGIN)) return;
    // The record is rewritten in place, so a shorter one must cut off the tail of its predecessor.
    if (WriteFile(m_config.get(), text, static_cast<DWORD>(n), &written, nullptr)) SetEndOfFile(m_config.get());
}

long KyVodWorkFiles::Complete(std::wstring* reason) {
    // The move would fail while m_data is open, as it was opened without delete sharing.
    Close();
    if (!MoveFileExW(m_dataPath.c_str(), m_savePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DWORD error = GetLastError();
        *reason = L"cannot move the data to the save path, error " + std::to_wstring(error);
        return kKyVodResultWriteFailed;
    }
    // The record goes only after the move succeeded; if the move fails, both files remain and a
    // later run can resume from them.
    DeleteFileW(m_configPath.c_str());
    return kKyVodResultOk;
}

void KyVodWorkFiles::Close() noexcept {
    m_data.reset();
    m_config.reset();
}
