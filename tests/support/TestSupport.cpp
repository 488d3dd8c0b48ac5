/*
 * Gives tests private places to write in, small file helpers and a wait that keeps messages
 * flowing. Folder and key names combine the process id with one counter shared by both classes, so
 * objects in one process, and programs running side by side, don't collide. The destructors remove
 * what the constructors made.
 */
#include "tests/support/TestSupport.h"

#include <shlwapi.h>
#include <shellapi.h>

namespace testing_support {

namespace {
void RemoveTree(const std::wstring& path) {
    std::wstring from = path;
    // SHFileOperationW reads a list of paths ended by an empty one, so the path needs a second
    // null after its own.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}

LONG g_counter = 0;
}  // namespace

TempDir::TempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    wchar_t name[MAX_PATH];
    // The tick count also keeps the name apart from a folder left by an earlier process with the
    // same id.
    swprintf(name, MAX_PATH, L"%lstamrel-%lu-%lu-%ld", base, GetCurrentProcessId(), GetTickCount(),
             InterlockedIncrement(&g_counter));
    m_path = name;
    CreateDirectoryW(m_path.c_str(), nullptr);
}

TempDir::~TempDir() { RemoveTree(m_path); }

TempRegKey::TempRegKey() {
    wchar_t name[128];
    swprintf(name, 128, L"Software\\TamrelTests\\%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&g_counter));
    m_subkey = name;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, m_subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
}

TempRegKey::~TempRegKey() { SHDeleteKeyW(HKEY_CURRENT_USER, m_subkey.c_str()); }

bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!cond()) {
        // The condition gets one last look, so success right at the limit still counts.
        if (GetTickCount() - start > timeoutMs) return cond();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The messages just handled may have met the condition; checking here saves a needless
        // wait.
        if (cond()) break;
        // Waits at most 10 ms, so a change made by another thread without a message is still
        // noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    // A partial write counts as a failure.
    return ok && written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
    // Sharing for writing lets a file be read while another handle still has it open for writing.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and succeeds with 0 bytes.
    BOOL ok = bytes->empty() || ReadFile(f, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr);
    CloseHandle(f);
    return ok && read == bytes->size();
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    PathRemoveFileSpecW(path);
    return path;
}

}  // namespace testing_support
