#include "downloadui/TaskFileMove.h"

#include <cwchar>

#include "platform/DebugTrace.h"
#include "platform/UniqueHandle.h"

namespace {

bool FileIdentity(const wchar_t* path, BY_HANDLE_FILE_INFORMATION* info) noexcept {
    platform::UniqueFile file(CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file && GetFileInformationByHandle(file.get(), info);
}

// A short name for the copy in the destination's folder that no file has yet ("~<hex>.mv"),
// empty when none fits the path limit.
std::wstring PartNameBeside(const std::wstring& to) {
    const size_t slash = to.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : to.substr(0, slash);
    for (unsigned n = GetTickCount(), tries = 0; tries < 64; ++n, ++tries) {
        wchar_t name[16];
        swprintf(name, 16, L"\\~%04x.mv", n & 0xFFFF);
        std::wstring part = folder + name;
        if (part.size() >= MAX_PATH) return std::wstring();
        if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            return part;
    }
    return std::wstring();
}

bool MarkForDeletion(HANDLE file, bool remove) noexcept {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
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
    try {
        // The copy lands beside the destination, so that taking its place is a rename on one
        // volume: a copy cut short (a full disk) never stands where the destination was.
        const std::wstring part = PartNameBeside(to);
        if (part.empty() || !CopyFileW(from.c_str(), part.c_str(), FALSE)) {
            if (!part.empty()) DeleteFileW(part.c_str());
            DebugTrace(L"[DownloadHost]move file: no copy of %s beside %s (%lu)", from.c_str(), to.c_str(), GetLastError());
            return TaskFileMoveResult::CopyFailed;
        }
        // The source is marked for deletion before the destination is replaced: a source
        // another program holds fails here, while nothing has changed yet.
        platform::UniqueFile source(CreateFileW(from.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
        if (!source || !MarkForDeletion(source.get(), true)) {
            DebugTrace(L"[DownloadHost]move file: %s is in use (%lu), nothing moved", from.c_str(), GetLastError());
            DeleteFileW(part.c_str());
            return TaskFileMoveResult::SourceInUse;
        }
        if (!MoveFileExW(part.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            DebugTrace(L"[DownloadHost]move file: %s cannot be replaced (%lu), nothing moved", to.c_str(), GetLastError());
            MarkForDeletion(source.get(), false);
            DeleteFileW(part.c_str());
            return TaskFileMoveResult::CopyFailed;
        }
        return TaskFileMoveResult::Moved;  // the source goes as its handle closes
    } catch (...) {
        return TaskFileMoveResult::CopyFailed;
    }
}
