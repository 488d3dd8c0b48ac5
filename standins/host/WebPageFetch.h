#pragma once
// What the web-browser stand-in does with an address: fetch it over WinINet and take the
// page's title from the text.
#include <windows.h>
#include <string>

namespace host_standins {

struct FetchedPage {
    bool loaded = false;  // an answer 200 with a body came back
    std::wstring title;   // the page's <title>, empty when it has none
    std::wstring reason;  // why it did not load, for the log
};

// Whether url is an address the stand-in fetches: http or https with a host.
bool IsFetchableUrl(const wchar_t* url) noexcept;
// Fetches url (at most the first 256 KiB); blocks, so it runs on a worker thread.
FetchedPage FetchPage(const std::wstring& url);
// The text between <title> and </title> of html (UTF-8), spaces folded, or empty.
std::wstring PageTitle(const std::string& html);

}  // namespace host_standins
