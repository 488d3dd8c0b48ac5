#include "downloadui/TaskFileMove.h"

#include "platform/DebugTrace.h"
#include "platform/UniqueHandle.h"

namespace {

bool FileIdentity(const wchar_t* path, BY_HANDLE_FILE_INFORMATION* info) noexcept {
    platform::UniqueFile file(CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && GetFileInformationByHandle(file.get(), info);
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) noexcept {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

bool IsSameFile(const wchar_t* path1, const wchar_t* path2) noexcept {
    if (!path1 || !path2) return false;
    BY_HANDLE_FILE_INFORMATION a = {}, b = {};
    if (!FileIdentity(path1, &a) || !FileIdentity(path2, &b)) return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

TaskFileMoveResult MoveTaskFile(const std::wstring& from, const std::wstring& to) noexcept {
    if (from == to) return TaskFileMoveResult::SameFile;
    if (IsSameFile(from.c_str(), to.c_str())) {
        if (!EqualIgnoringCase(from, to)) {
            DebugTrace(L"[DownloadHost]move file: %s is another name of %s, nothing moved", to.c_str(), from.c_str());
            return TaskFileMoveResult::SameFile;
        }
        // Only the case differs: a rename in place changes it without a copy.
        return MoveFileExW(from.c_str(), to.c_str(), 0) ? TaskFileMoveResult::Moved : TaskFileMoveResult::CopyFailed;
    }
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return TaskFileMoveResult::CopyFailed;
    if (!DeleteFileW(from.c_str())) {
        DeleteFileW(to.c_str());
        return TaskFileMoveResult::SourceInUse;
    }
    return TaskFileMoveResult::Moved;
}
