/*
 * Appends formatted lines to a daily text file below the application-data folder. WriteHostLog
 * builds the whole line in memory, converts it to UTF-8 and only then takes the write lock to
 * create the folder, append and close. The folder is looked up again for every line, so a changed
 * override applies from the next one.
 */
#include "standins/zoralib/HostLog.h"

#include <shlobj.h>
#include <cwchar>
#include <vector>

#include "standins/zoralib/Folders.h"

namespace zora {
namespace {

constexpr size_t kMaxText = 4096;  // characters of formatted text kept per line
SRWLOCK g_writeLock = SRWLOCK_INIT;  // one writer at a time keeps lines whole

std::string Utf8(const std::wstring& s) {
    if (s.empty()) return {};
    // The first call measures and the second fills. Passing the length keeps a terminator out of
    // the result.
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring LogFolder() {
    const std::wstring root = AllUserAppData();
    return root.empty() ? std::wstring() : root + L"\\Tesavo\\Vyro\\Log";
}

}  // namespace

std::wstring HostLogFile() {
    const std::wstring folder = LogFolder();
    if (folder.empty()) return {};
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[40];
    // Local time names the file: 9 March 2024 gives "\vyro-20240309.log".
    swprintf(name, 40, L"\\vyro-%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
    return folder + name;
}

int WriteHostLog(const wchar_t* module, int level, const char* sourceFile, int line, const wchar_t* format,
                 va_list args) {
    if (!format) return -1;
    std::vector<wchar_t> text(kMaxText + 1, L'\0');
    // Text of exactly kMaxText characters is stored without a terminator and longer text returns a
    // negative count. The extra element leaves room to terminate at index n in both cases.
    int n = _vsnwprintf(text.data(), kMaxText, format, args);
    if (n < 0) n = static_cast<int>(kMaxText);  // cut to the limit
    text[static_cast<size_t>(n)] = L'\0';
    // A line stays one line in the file.
    for (int i = 0; i < n; ++i) {
        // Replaced one for one, so n stays right and "\r\n" becomes two spaces.
        if (text[static_cast<size_t>(i)] == L'\r' || text[static_cast<size_t>(i)] == L'\n') text[static_cast<size_t>(i)] = L' ';
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t head[96];
    swprintf(head, 96, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    std::wstring entry = head;
    entry += module ? module : L"";
    entry += L"] L" + std::to_wstring(level) + L" ";
    std::string narrowFile = sourceFile ? sourceFile : "";
    entry += std::wstring(narrowFile.begin(), narrowFile.end()) + L":" + std::to_wstring(line) + L" ";
    entry += text.data();
    entry += L"\r\n";
    const std::string bytes = Utf8(entry);

    const std::wstring folder = LogFolder();
    if (folder.empty()) return -1;
    AcquireSRWLockExclusive(&g_writeLock);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // With append access alone, writes go to the end of the file, even when another process has it
    // open too.
    HANDLE file = CreateFileW(HostLogFile().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = false;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
        CloseHandle(file);
    }
    ReleaseSRWLockExclusive(&g_writeLock);
    return ok ? n : -1;
}

}  // namespace zora
