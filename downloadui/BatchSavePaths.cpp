#include "downloadui/BatchSavePaths.h"

#include <vector>

#include "platform/DebugTrace.h"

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

// What a name keeps of a character.
enum class NameChar { Keep, Replace, Drop };

// Unicode's format characters (category Cf): invisible, and the bidirectional ones reorder
// what is shown around them.
bool IsFormatCharacter(unsigned c) noexcept {
    static const struct {
        unsigned first, last;
    } kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& r : kRanges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

NameChar ClassifyNameChar(unsigned c) noexcept {
    if (IsFormatCharacter(c)) return NameChar::Drop;
    // Refused by the file system, or controls and line breaks that no name should hold.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return NameChar::Replace;
    switch (c) {
    case L'*': case L'?': case L'<': case L'>': case L'|': case L'"':
        return NameChar::Replace;
    default:
        return NameChar::Keep;
    }
}

// name with what it cannot keep replaced by '_' or dropped; a lone surrogate counts as a
// control character.
std::wstring CleanName(const std::wstring& name, bool* changed) {
    std::wstring clean;
    clean.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        unsigned code = c;
        size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((c - 0xD800u) << 10) + (name[i + 1] - 0xDC00u);
            units = 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            code = 0;
        }
        switch (ClassifyNameChar(code)) {
        case NameChar::Keep:
            clean.append(name, i, units);
            break;
        case NameChar::Replace:
            clean += L'_';
            *changed = true;
            break;
        case NameChar::Drop:
            *changed = true;
            break;
        }
        i += units - 1;
    }
    return clean;
}

// Whether the file system takes component as it is: a device name ("CON", "nul.txt") it
// does not. Worked out on a folder of no meaning: GetFullPathNameW reads no disk.
bool IsTakenLiterally(const std::wstring& component) {
    const std::wstring folder = L"C:\\folder";
    const std::wstring path = folder + L'\\' + component;
    const std::wstring full = FullPathOf(path);
    return !full.empty() && _wcsicmp(full.c_str(), path.c_str()) == 0;
}

void LogRenamed(const std::wstring& name, const std::wstring& made, const wchar_t* what) {
    DebugTrace(L"[DownloadHost]batch %s \"%s\" is saved as \"%s\": characters a file name cannot hold were replaced or dropped",
               what, name.c_str(), made.c_str());
}

}  // namespace

bool BatchEpisodeFileName(const std::wstring& name, std::wstring* file, bool* changed) {
    *changed = false;
    *file = CleanName(name, changed);
    // The name is followed by ".MP4", so trailing blanks and dots stay as they are.
    return IsPlainPathComponent(*file) && IsTakenLiterally(*file + kBatchTargetExtension);
}

bool BatchCollectionFolderName(const std::wstring& name, std::wstring* folder, bool* changed) {
    *changed = false;
    *folder = CleanName(name, changed);
    const size_t kept = folder->find_last_not_of(L" .");
    const size_t length = kept == std::wstring::npos ? 0 : kept + 1;
    if (length != folder->size()) {
        // "." and ".." are refused as they are, not emptied.
        if (*folder != L"." && *folder != L"..") {
            folder->resize(length);
            *changed = true;
        }
    }
    return IsPlainPathComponent(*folder) && IsTakenLiterally(*folder);
}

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

std::wstring CBatchPathPlanner::FolderFor(const std::wstring& folderName) {
    if (!m_longest) return folderName;
    auto longest = m_longest->find(folderName);
    if (longest == m_longest->end()) return folderName;
    const size_t test = m_base.size() + folderName.size() + 1 + longest->second.size() + wcslen(kBatchWorkFileSuffix);
    return test > kBatchPathLimit ? ShortenedFolder(folderName) : folderName;
}

BatchTarget CBatchPathPlanner::Plan(const BatchRowNames& row) {
    if (m_base.empty()) return Refused(E_INVALIDARG, L"the save folder is not a usable path");
    std::wstring file;
    bool renamed = false;
    if (!BatchEpisodeFileName(row.name, &file, &renamed))
        return Refused(E_INVALIDARG, L"the episode name is no plain file name");
    if (renamed) LogRenamed(row.name, file, L"episode");
    std::wstring folder;
    if (m_autoFolder && row.hjId > 0 && !row.folderName.empty()) {
        bool folderRenamed = false;
        std::wstring folderName;
        if (!BatchCollectionFolderName(row.folderName, &folderName, &folderRenamed))
            return Refused(E_INVALIDARG, L"the collection folder name is no plain folder name");
        if (folderRenamed) LogRenamed(row.folderName, folderName, L"collection folder");
        renamed = renamed || folderRenamed;
        folder = FolderFor(folderName);
    }
    const std::wstring directory = folder.empty() ? m_base : m_base + folder + L'\\';
    std::wstring target = directory + file + kBatchTargetExtension;
    for (int n = 2; m_targetsUsed.count(target) != 0; ++n)
        target = directory + file + L" (" + std::to_wstring(n) + L")" + kBatchTargetExtension;
    if (target.size() > kBatchTargetLimit)
        return Refused(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), L"the path is too long");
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
    planned.renamed = renamed;
    return planned;
}
