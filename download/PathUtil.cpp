/*
 * Creates folder chains, splits paths, finds the host program's folder and converts between UTF-16
 * and UTF-8. Folder creation starts at the target and recurses into missing parents until it meets
 * an existing folder, then makes each level on the way back. The string functions answer failure
 * with an empty string, so a caller cannot tell a failed conversion from empty input.
 */
#include "download/PathUtil.h"

#include <vector>

namespace {
bool FolderExists(const std::wstring& folder) noexcept {
    DWORD attr = GetFileAttributesW(folder.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace

bool PathCreateFolders(const std::wstring& folder) noexcept {
    // The string work below can throw, and an exception leaving a noexcept function would end the
    // process.
    try {
        if (folder.empty()) return false;
        if (FolderExists(folder)) return true;
        std::wstring parent = PathParentFolder(folder);
        // A drive root or share name is never created here; it either exists or the chain fails.
        if (!parent.empty() && parent != folder && !FolderExists(parent) && !PathCreateFolders(parent)) return false;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
        // Something else may have made the folder since the first check, which counts as success;
        // a plain file of that name does not.
        return GetLastError() == ERROR_ALREADY_EXISTS && FolderExists(folder);
    } catch (...) {
        return false;
    }
}

std::wstring PathParentFolder(const std::wstring& path) {
    size_t end = path.find_last_not_of(L"\\/");
    if (end == std::wstring::npos) return std::wstring();
    // For "C:\a\b\" end is 5, slash 4 and keep 3, which gives "C:\a". "C:\" has no separator
    // before its last other character, so its parent is empty.
    size_t slash = path.find_last_of(L"\\/", end);
    if (slash == std::wstring::npos) return std::wstring();
    size_t keep = path.find_last_not_of(L"\\/", slash);
    if (keep == std::wstring::npos) return path.substr(0, 1);  // a rooted path like "\a"
    // "C:\a" keeps the root's backslash: "C:" alone would name the current folder of drive C.
    if (keep == 1 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, keep + 1);
}

std::wstring PathHostExeFolder() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::wstring();
        // A result as long as the buffer means the path was cut, so the buffer doubles, from 260
        // to 520 and on, until it fits.
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string Utf8FromWide(const wchar_t* text, size_t length) {
    if (!text || length == 0) return std::string();
    // With an explicit length no terminator is needed or counted, so n is exactly the size of the
    // converted text.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}
