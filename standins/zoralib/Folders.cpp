/*
 * Chooses folders and disks, and lets callers replace both the application-data folder and the
 * list of disk roots. The two settings share one reader/writer lock: setters swap them under it,
 * and readers copy them out and let go before asking the system anything. FindMaxUsableDisk turns
 * the roots into candidates sorted by free space and passes one folder after another to
 * IsUsableFolder, which tests it by really creating a file. Lookups that fail return an empty
 * string.
 */
#include "standins/zoralib/Folders.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <algorithm>
#include <cwchar>
#include <vector>

namespace zora {
namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
std::wstring g_appDataOverride;  // empty: the platform's folder
std::wstring g_diskRoots;        // ';'-separated roots, empty: the system drive

// Holds g_lock for the enclosing scope, as reader or as writer depending on the flag. SRW locks
// are not recursive, so a scope holding one must not call a function here that takes it again.
class SharedLock {
public:
    explicit SharedLock(bool exclusive) : m_exclusive(exclusive) {
        if (m_exclusive) AcquireSRWLockExclusive(&g_lock); else AcquireSRWLockShared(&g_lock);
    }
    ~SharedLock() {
        if (m_exclusive) ReleaseSRWLockExclusive(&g_lock); else ReleaseSRWLockShared(&g_lock);
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    bool m_exclusive;  // writer lock
};

// "D:" becomes "D:\" and "D:/" stays as it is. An empty path stays empty, because a lone backslash
// would mean the root of the current drive.
std::wstring WithBackslash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path;
}

std::wstring SystemDriveRoot() {
    wchar_t windows[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small; three
    // characters are the least that can hold "C:\".
    if (n < 3 || n >= MAX_PATH) return L"C:\\";
    return std::wstring(windows, 3);
}

// The stand-in considers only the system drive unless told otherwise, so that it never
// makes folders outside the Wine prefix on its own.
std::vector<std::wstring> DiskRoots() {
    std::wstring roots;
    {
        SharedLock lock(false);
        roots = g_diskRoots;
    }
    std::vector<std::wstring> out;
    size_t start = 0;
    // For "C:\;;D:" this yields "C:\" and "D:\", skipping the empty piece. The last piece ends at
    // size(), so start becomes size() + 1 and the loop stops.
    while (start <= roots.size() && !roots.empty()) {
        size_t end = roots.find(L';', start);
        if (end == std::wstring::npos) end = roots.size();
        if (end > start) out.push_back(WithBackslash(roots.substr(start, end - start)));
        start = end + 1;
    }
    if (out.empty()) out.push_back(SystemDriveRoot());
    return out;
}

bool FreeBytes(const std::wstring& root, ULONGLONG* free) {
    ULARGE_INTEGER avail = {};
    if (!GetDiskFreeSpaceExW(root.c_str(), &avail, nullptr, nullptr)) return false;
    *free = avail.QuadPart;
    return true;
}

}  // namespace

std::wstring AllUserAppData() {
    {
        SharedLock lock(false);
        if (!g_appDataOverride.empty()) return g_appDataOverride;
    }
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return folder;
}

void SetAllUserAppData(const wchar_t* folder) {
    // Null, an empty string or nothing but slashes clears the override. Trailing slashes go
    // because users of the folder append paths that begin with a backslash.
    std::wstring value = folder ? folder : L"";
    while (!value.empty() && (value.back() == L'\\' || value.back() == L'/')) value.pop_back();
    SharedLock lock(true);
    g_appDataOverride = value;
}

bool IsUsableFolder(const wchar_t* folder) {
    if (!folder || !*folder) return false;
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Downloads need a folder that takes new files and a disk with room.
    // One name per call: two threads checking the same folder must not collide.
    static volatile LONG s_probeCount = 0;
    const std::wstring probe = WithBackslash(folder) + L"zoralib-probe-" + std::to_wstring(GetCurrentThreadId()) +
                               L"-" + std::to_wstring(InterlockedIncrement(&s_probeCount)) + L".tmp";
    // CREATE_NEW fails rather than touch an existing file, and the delete-on-close flag makes
    // CloseHandle remove the probe.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    ULONGLONG free = 0;
    return FreeBytes(WithBackslash(folder), &free) && free > 0;
}

std::wstring FindMaxUsableDisk(const wchar_t* folderName, bool create) {
    if (!folderName || !*folderName || wcspbrk(folderName, L"\\/:*?\"<>|")) return {};
    struct Candidate {
        std::wstring root;   // with a trailing backslash
        ULONGLONG free;      // bytes free for the caller
    };
    std::vector<Candidate> candidates;
    for (const std::wstring& root : DiskRoots()) {
        ULONGLONG free = 0;
        if (FreeBytes(root, &free) && free > 0) candidates.push_back({root, free});
    }
    // Most free space first; equal disks keep their order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.free > b.free; });
    for (const Candidate& c : candidates) {
        const std::wstring folder = c.root + folderName;
        // The result is ignored because the call also fails when the folder already exists; the
        // check below decides.
        if (create) CreateDirectoryW(folder.c_str(), nullptr);
        if (IsUsableFolder(folder.c_str())) return WithBackslash(folder);
    }
    return {};
}

void SetDiskRoots(const wchar_t* roots) {
    SharedLock lock(true);
    g_diskRoots = roots ? roots : L"";
}

std::wstring DiskId() {
    DWORD serial = 0;
    // The serial is padded with zeros, so 0x1A2B gives "00001A2B".
    if (!GetVolumeInformationW(SystemDriveRoot().c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
        return {};
    }
    wchar_t text[16];
    swprintf(text, 16, L"%08X", static_cast<unsigned>(serial));
    return text;
}

}  // namespace zora
