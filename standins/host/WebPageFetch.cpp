/*
 * Fetches one page synchronously over WinINet and extracts its title. FetchPage opens a session
 * and a request, insists on status 200, reads a bounded body and hands it to PageTitle; a step
 * that fails returns early with loaded still false and the cause in reason. IsFetchableUrl is a
 * separate check that callers make beforehand, as FetchPage does not repeat it.
 */
#include "standins/host/WebPageFetch.h"

#include <wininet.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace host_standins {
namespace {

constexpr size_t kMaxPageBytes = 256 * 1024;
constexpr DWORD kTimeoutMs = 5000;
constexpr size_t kMaxTitleChars = 200;

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET h) noexcept : m_h(h) {}
    ~InternetHandle() {
        if (m_h) InternetCloseHandle(m_h);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const noexcept { return m_h; }

private:
    HINTERNET m_h;  // owned, null when opening failed
};

std::wstring ErrorText(const wchar_t* what) { return std::wstring(what) + L" failed: error " + std::to_wstring(GetLastError()); }

// Lowers the case of text but not of word, so word must be given in lower case: "<title" finds
// "<TITLE". A start beyond the end of text gives npos.
size_t FindNoCase(const std::string& text, const char* word, size_t from) {
    const size_t n = strlen(word);
    for (size_t i = from; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
        if (k == n) return i;
    }
    return std::string::npos;
}

}  // namespace

bool IsFetchableUrl(const wchar_t* url) noexcept {
    if (!url || !*url) return false;
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    // A nonzero length with a null pointer asks InternetCrackUrlW to report the host part's length
    // without copying it; left at 0, the length would not be filled in.
    parts.dwHostNameLength = 1;
    if (!InternetCrackUrlW(url, 0, 0, &parts)) return false;
    return (parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS) &&
           parts.dwHostNameLength > 0;
}

FetchedPage FetchPage(const std::wstring& url) {
    FetchedPage page;
    // Declared before the request, so the request handle is closed first when the function
    // returns.
    InternetHandle session(InternetOpenW(L"TamrelWebBrowser", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session.get()) {
        page.reason = ErrorText(L"InternetOpen");
        return page;
    }
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
    InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                        INTERNET_FLAG_NO_COOKIES;
    InternetHandle request(InternetOpenUrlW(session.get(), url.c_str(), nullptr, 0, flags, 0));
    if (!request.get()) {
        page.reason = ErrorText(L"InternetOpenUrl");
        return page;
    }
    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
        page.reason = ErrorText(L"HttpQueryInfo");
        return page;
    }
    if (status != HTTP_STATUS_OK) {
        page.reason = L"the server answered " + std::to_wstring(status);
        return page;
    }
    std::string body;
    std::vector<char> buffer(16 * 1024);
    DWORD read = 0;
    while (body.size() < kMaxPageBytes) {
        // A read error in mid-page discards what has arrived so far; the page counts as not
        // loaded.
        if (!InternetReadFile(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
            page.reason = ErrorText(L"InternetReadFile");
            return page;
        }
        if (read == 0) break;
        // Clips the last block to the limit of 262144 bytes: with 262000 already held and 16384
        // read, just 144 are appended.
        body.append(buffer.data(), std::min<size_t>(read, kMaxPageBytes - body.size()));
    }
    if (body.empty()) {
        page.reason = L"the page is empty";
        return page;
    }
    page.loaded = true;
    page.title = PageTitle(body);
    return page;
}

std::wstring PageTitle(const std::string& html) {
    // The tag is searched without its closing bracket, so a title tag with attributes is found
    // too. A missing end tag, for instance one cut off by the size limit, gives an empty title.
    const size_t open = FindNoCase(html, "<title", 0);
    if (open == std::string::npos) return std::wstring();
    const size_t start = html.find('>', open);
    if (start == std::string::npos) return std::wstring();
    const size_t end = FindNoCase(html, "</title", start + 1);
    if (end == std::string::npos) return std::wstring();
    const std::string raw = html.substr(start + 1, end - start - 1);
    std::wstring wide;
    // The first call measures and the second converts. Empty text measures 0 and returns here,
    // before &wide[0] is used.
    const int n = MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, raw.data(), static_cast<int>(raw.size()), &wide[0], n);
    std::wstring title;
    for (wchar_t c : wide) {
        const bool space = c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
        // Skips leading blanks and the repeats within a run, so a line break, "My", three spaces,
        // "Page" and a line break become "My Page"; the loop below drops the one blank left at the
        // end.
        if (space && (title.empty() || title.back() == L' ')) continue;
        title += space ? L' ' : c;
    }
    while (!title.empty() && title.back() == L' ') title.pop_back();
    if (title.size() > kMaxTitleChars) title.resize(kMaxTitleChars);
    return title;
}

}  // namespace host_standins
