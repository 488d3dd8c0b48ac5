#include "downloadui/BatchSavePaths.h"

#include <vector>

namespace {

constexpr size_t kShortPrefix = 3;  // characters of a collection folder kept when it is shortened

bool EndsWithSeparator(const std::wstring& path) { return !path.empty() && (path.back() == L'\\' || path.back() == L'/'); }

BatchTarget Refused(HRESULT result, const wchar_t* why) {
    BatchTarget refused;
    refused.result = result;
    refused.why = why;
    return refused;
}

// The folder a full path lies in, without a trailing backslash.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && EndsWithSeparator(path) && path[path.size() - 2] != L':') path.pop_back();
    return path;
}

}  // namespace

bool IsPlainPathComponent(const std::wstring& name) noexcept {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name) {
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':') return false;
    }
    return true;
}

std::wstring FullPathOf(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD written = GetFullPathNameW(path.c_str(), needed + 1, buffer.data(), nullptr);
    if (written == 0 || written > needed) return std::wstring();
    return std::wstring(buffer.data(), written);
}

CBatchPathPlanner::CBatchPathPlanner(const std::wstring& saveFolder, bool autoFolder,
                                     const std::map<std::wstring, std::wstring>* longest)
    : m_autoFolder(autoFolder), m_longest(longest) {
    const std::wstring folder = FullPathOf(WithoutTrailingSeparators(saveFolder));
    if (!folder.empty()) m_base = EndsWithSeparator(folder) ? folder : folder + L'\\';
}

std::wstring CBatchPathPlanner::ShortenedFolder(const std::wstring& folder) {
    auto known = m_shortened.find(folder);
    if (known != m_shortened.end()) return known->second;
    // A literal "~1" is no alias the file system keeps: two collections that begin alike
    // would share one folder, so each gets a number of its own.
    const std::wstring prefix = folder.substr(0, kShortPrefix) + L'~';
    std::wstring candidate;
    for (int n = 1;; ++n) {
        candidate = prefix + std::to_wstring(n);
        if (m_foldersUsed.count(candidate) == 0) break;
    }
    m_shortened.emplace(folder, candidate);
    return candidate;
}

std::wstring CBatchPathPlanner::FolderFor(const BatchRowNames& row) {
    if (!m_autoFolder || row.hjId <= 0 || row.folderName.empty()) return std::wstring();
    if (!m_longest) return row.folderName;
    auto longest = m_longest->find(row.folderName);
    if (longest == m_longest->end()) return row.folderName;
    const size_t test = m_base.size() + row.folderName.size() + 1 + longest->second.size() + wcslen(kBatchWorkFileSuffix);
    return test > kBatchPathLimit ? ShortenedFolder(row.folderName) : row.folderName;
}

BatchTarget CBatchPathPlanner::Plan(const BatchRowNames& row) {
    if (m_base.empty()) return Refused(E_INVALIDARG, L"the save folder is not a usable path");
    if (!IsPlainPathComponent(row.name)) return Refused(E_INVALIDARG, L"the episode name is no plain file name");
    const std::wstring folder = FolderFor(row);
    if (!folder.empty() && !IsPlainPathComponent(folder))
        return Refused(E_INVALIDARG, L"the collection folder name is no plain folder name");
    const std::wstring directory = folder.empty() ? m_base : m_base + folder + L'\\';
    std::wstring target = directory + row.name + kBatchTargetExtension;
    for (int n = 2; m_targetsUsed.count(target) != 0; ++n)
        target = directory + row.name + L" (" + std::to_wstring(n) + L")" + kBatchTargetExtension;
    if (target.size() > kBatchPathLimit) return Refused(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), L"the path is too long");
    // The file system has the last word on what a name means (trailing dots and blanks, device
    // names): the file must still lie in the folder meant for it.
    const std::wstring full = FullPathOf(target);
    const std::wstring expected = WithoutTrailingSeparators(directory);
    if (full.empty() || _wcsicmp(FolderOf(full).c_str(), expected.c_str()) != 0 ||
        _wcsicmp(full.c_str(), target.c_str()) != 0)
        return Refused(E_ACCESSDENIED, L"the path leads outside the save folder");
    m_targetsUsed.insert(target);
    if (!folder.empty()) m_foldersUsed.insert(folder);
    BatchTarget planned;
    planned.result = S_OK;
    planned.target = target;
    planned.folderUsed = folder;
    return planned;
}
