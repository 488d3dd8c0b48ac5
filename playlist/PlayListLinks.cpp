// Play and show-page links: the builders, the clipboard, and the window's commands that copy a
// row's link.
#include "playlist/PlayListLinks.h"

#include <cstdio>
#include <cstring>

#include "module/HostLog.h"
#include "module/Profile.h"
#include "module/ZoraLibImports.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListWnd.h"

namespace {

// Builds two sorts of link for a playlist row and puts them on the clipboard. For a play link the
// channel's facts are read, written as a query, turned into a token and set behind the scheme. For
// a show page the id is packed into bytes, scrambled with the key from the settings, encoded as
// Base64 and respelled for use in an address. The builders report failure as an empty string,
// which each later step passes on, and the two copy commands turn that into 0.
constexpr wchar_t kSettingsKey[] = L"Tesavo\\";
constexpr wchar_t kPlayLinkScheme[] = L"vyro://";

// A cloud text as the link carries it: "0" for an empty one.
std::string CloudValue(const std::wstring& text) { return text.empty() ? std::string("0") : Utf8Of(text); }

// The text has to be longer than the prefix, so a bare scheme with nothing behind it is refused.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t size = std::wcslen(prefix);
    return text.size() > size && _wcsnicmp(text.c_str(), prefix, size) == 0;
}

// One reader for the channel's text getters, chosen by member pointer. A failed call and a null
// text both come back as an empty string.
std::wstring ReadText(HRESULT (STDMETHODCALLTYPE IChannelInfo::*get)(BSTR*), IChannelInfo* channel) {
    CComBSTR text;
    if (FAILED((channel->*get)(&text)) || !text) return std::wstring();
    return std::wstring(text, text.Length());
}

}  // namespace

// --- Settings -----------------------------------------------------------------------------------

bool IsUsableScrambleKey(const std::wstring& key) {
    // Accepts exactly kScrambleKeyLength characters from 0x21 to 0x7e, which is printable ASCII
    // without the space. Each one therefore fits a single byte, and the narrowing copy in
    // ReadShowPageSettings loses nothing.
    if (key.size() != kScrambleKeyLength) return false;
    for (wchar_t c : key) {
        if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
}

// Key and address are judged separately, so one bad setting does not discard the other. A missing
// setting keeps its default silently; an unusable one is logged as well.
ShowPageSettings ReadShowPageSettings(const CProfile& profile) {
    ShowPageSettings settings;
    const std::wstring key = profile.GetProfileString(kLinkSettingsSection, kScrambleKeyValue, L"");
    if (IsUsableScrambleKey(key)) {
        settings.key.assign(key.begin(), key.end());
    } else if (!key.empty()) {
        VYRO_LOG(2, L"PlayList::the show-page key setting is not 6 printable characters; the default is used");
    }
    std::wstring base = profile.GetProfileString(kLinkSettingsSection, kShowPageBaseValue, L"");
    if (StartsWithNoCase(base, L"http://") || StartsWithNoCase(base, L"https://")) {
        // MakeShowPageLink appends "show/" directly, so the base has to end in a slash.
        if (base.back() != L'/') base += L'/';
        settings.base = base;
    } else if (!base.empty()) {
        VYRO_LOG(2, L"PlayList::the show-page address setting is not a web address; the default is used");
    }
    return settings;
}

// --- Builders -----------------------------------------------------------------------------------

std::string Utf8Of(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // and the string gets exactly the converted bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring WideOfUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

// An empty field is written as "0" and not left out. With no text, folder "12" and file "34" the
// result is "n=1&o=0&p=12&q=34".
std::string CloudItemText(const ChannelLinkFacts& facts) {
    return "n=1&o=" + CloudValue(facts.cloudText) + "&p=" + CloudValue(facts.cloudFolderId) + "&q=" +
           CloudValue(facts.cloudFileId);
}

// Has to agree with the order of cases in ChannelPlayQuery: a collection or one of its episodes
// takes the first form there, which carries no token even for a cloud item.
bool NeedsCloudToken(const ChannelLinkFacts& facts) noexcept {
    return !facts.isCollection && facts.collectionId < 1 && facts.cloudItem;
}

// Three forms, tested in this order. With catalogue 3, collection 50 gives "a=50&b=3&c=1&d=0", its
// episode 7 gives "a=50&b=3&c=1&d=7", and a lone channel 7 gives "a=7&b=3&c=0". A cloud item adds
// its name and token, and gives an empty query if the token is missing.
std::string ChannelPlayQuery(const ChannelLinkFacts& facts, const std::string& cloudToken) {
    // Holds only numbers and short labels. The name has no fixed limit and is appended as a string
    // outside this buffer.
    char text[160];
    if (facts.isCollection || facts.collectionId >= 1) {
        const long collection = facts.isCollection ? facts.id : facts.collectionId;
        const long episode = facts.isCollection ? 0 : facts.id;
        std::snprintf(text, sizeof(text), "a=%ld&b=%ld&c=%d&d=%ld", collection, facts.catalogId, 1, episode);
        return text;
    }
    if (facts.cloudItem) {
        if (cloudToken.empty()) return std::string();
        std::snprintf(text, sizeof(text), "a=%ld&b=%ld&c=%d&f=", facts.id, facts.catalogId, 0);
        return text + Utf8Of(facts.name) + "&i=" + cloudToken;
    }
    std::snprintf(text, sizeof(text), "a=%ld&b=%ld&c=%d", facts.id, facts.catalogId, 0);
    return text;
}

std::vector<BYTE> ScrambleIdBlock(long a, long b, long c, BYTE d, const std::string& key) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%lx", static_cast<unsigned long>(c));
    // Up to four hex digits fit two bytes: 0xffff takes 2 and 0x10000 takes 4. The block is
    // therefore 11 or 13 bytes long.
    const size_t cBytes = std::strlen(hex) < 5 ? 2 : 4;
    std::vector<BYTE> block;
    block.reserve(13);
    const auto put = [&block](unsigned long value, size_t bytes) {
        // Lowest byte first, whatever the byte order of the machine.
        for (size_t i = 0; i < bytes; ++i) block.push_back(static_cast<BYTE>((value >> (8 * i)) & 0xff));
    };
    put(static_cast<unsigned long>(a), 4);
    put(static_cast<unsigned long>(b), 4);
    put(static_cast<unsigned long>(c), cBytes);
    block.push_back(d);
    if (key.size() != kScrambleKeyLength) return block;  // callers pass a checked key
    // Each byte is mixed with the already scrambled one before it, so the loop has to run
    // forwards. Byte 0 stays as it is. With a = 1 and a key starting "abc", byte 1 becomes (0x00 ^
    // 0x01) + 0x62 = 0x63 and byte 2 becomes (0x00 ^ 0x63) + 0x63 = 0xc6. Sums wrap at 256.
    for (size_t i = 1; i < block.size(); ++i) {
        block[i] = static_cast<BYTE>((block[i] ^ block[i - 1]) + static_cast<BYTE>(key[i % kScrambleKeyLength]));
    }
    return block;
}

// The letter i serves as the escape sign, so a plain i has to be written as a pair too or it could
// not be told from the others. "ai+/=" becomes "aiaibic".
std::string ShowPageIdText(const std::string& base64) {
    std::string out;
    out.reserve(base64.size() * 2);
    for (char c : base64) {
        switch (c) {
        case '=': break;
        case 'i': out += "ia"; break;
        case '+': out += "ib"; break;
        case '/': out += "ic"; break;
        default: out += c;
        }
    }
    return out;
}

// --- Clipboard ----------------------------------------------------------------------------------

namespace {

// Movable memory holding size bytes of data, for the clipboard to take; null on failure.
HGLOBAL CopyToGlobal(const void* data, size_t size) noexcept {
    // The clipboard requires movable memory, so the flag is not optional here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!memory) return nullptr;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(memory);
    return memory;
}

// Hands memory to the clipboard, which keeps it; frees it when the clipboard refuses.
bool SetClipboardMemory(UINT format, HGLOBAL memory) noexcept {
    if (!memory) return false;
    // After success the system owns the memory, and freeing it here would break the clipboard's
    // copy.
    if (SetClipboardData(format, memory)) return true;
    GlobalFree(memory);
    return false;
}

}  // namespace

bool PutClipboardText(HWND owner, const std::wstring& text) {
    if (text.empty()) return false;
    // Both forms are made before the clipboard is opened, so a failure leaves it untouched.
    const int ansiSize = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(ansiSize > 0 ? static_cast<size_t>(ansiSize) : 1, '\0');
    if (ansiSize > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], ansiSize, nullptr, nullptr);
    if (!OpenClipboard(owner)) {
        VYRO_LOG(2, L"PlayList::the clipboard cannot be opened");
        return false;
    }
    // Emptying also makes owner the clipboard's owner, and has to come before data is set.
    EmptyClipboard();
    const bool wide = SetClipboardMemory(CF_UNICODETEXT, CopyToGlobal(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
    const bool narrow = SetClipboardMemory(CF_TEXT, CopyToGlobal(ansi.c_str(), ansi.size()));
    CloseClipboard();
    // One accepted form is enough to count as copied.
    return wide || narrow;
}

// --- The window's commands ------------------------------------------------------------------

namespace {

// A getter that fails leaves 0, false or an empty text, so the builders do not see half-read
// values. The cloud fields are read only for a cloud item.
ChannelLinkFacts ReadLinkFacts(IChannelInfo* channel) {
    ChannelLinkFacts facts;
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (FAILED(channel->GetId(&facts.id))) facts.id = 0;
    if (FAILED(channel->GetCatalogId(&facts.catalogId))) facts.catalogId = 0;
    if (FAILED(channel->GetCollectionId(&facts.collectionId))) facts.collectionId = 0;
    facts.isCollection = SUCCEEDED(channel->GetIsCollection(&flag)) && IsHostTrue(flag);
    flag = VARIANT_FALSE;
    facts.cloudItem = SUCCEEDED(channel->GetIsCloudItem(&flag)) && IsHostTrue(flag);
    facts.name = ReadText(&IChannelInfo::GetName, channel);
    if (facts.cloudItem) {
        facts.cloudText = ReadText(&IChannelInfo::GetCloudText, channel);
        facts.cloudFolderId = ReadText(&IChannelInfo::GetCloudFolderId, channel);
        facts.cloudFileId = ReadText(&IChannelInfo::GetCloudFileId, channel);
    }
    return facts;
}

std::wstring PlayLinkOfQuery(const std::string& query) {
    std::string token;
    if (query.empty() || !zoralib::UrlToken(query.c_str(), &token)) return std::wstring();
    return kPlayLinkScheme + WideOfUtf8(token);
}

}  // namespace

std::wstring CPlayListWnd::MakeRowPlayLink(CReportCtrl3* ctrl, HRPTITEM row) {
    const long kind = GetNodeType(ctrl, row);
    if (kind == NODE_LOCALFILE) {
        VYRO_LOG(2, L"PlayList::a local file has no play link");
        return std::wstring();
    }
    if (kind != NODE_CHANNEL && kind != NODE_RECOMMENDED && kind != NODE_VCHANNEL) return std::wstring();
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) return std::wstring();
    // A node of this kind brings its own link text, which is used unchanged.
    if (kind == NODE_VCHANNEL) return ReadText(&IChannelInfo::GetLinkText, channel);
    const ChannelLinkFacts facts = ReadLinkFacts(channel);
    std::string cloudToken;
    // Without the token the link would not name the cloud item, so no link is made.
    if (NeedsCloudToken(facts) && !zoralib::UrlToken(CloudItemText(facts).c_str(), &cloudToken)) {
        VYRO_LOG(2, L"PlayList::no token for the cloud item %ld", facts.id);
        return std::wstring();
    }
    return PlayLinkOfQuery(ChannelPlayQuery(facts, cloudToken));
}

std::wstring CPlayListWnd::ScrambleShowPageId(long a, long b, long c, BYTE d) {
    CProfile profile;
    profile.SetRegistryKey(kSettingsKey);
    const std::vector<BYTE> block = ScrambleIdBlock(a, b, c, d, ReadShowPageSettings(profile).key);
    std::string base64;
    if (!zoralib::Base64Encode(block.data(), static_cast<int>(block.size()), &base64)) return std::wstring();
    const std::string id = ShowPageIdText(base64);
    // Base64 text is plain ASCII, so widening it character by character is exact.
    return std::wstring(id.begin(), id.end());
}

std::wstring CPlayListWnd::MakeShowPageLink(CReportCtrl3* ctrl, HRPTITEM row) {
    const long kind = GetNodeType(ctrl, row);
    if (kind == NODE_LOCALFILE) {
        VYRO_LOG(2, L"PlayList::a local file has no show page");
        return std::wstring();
    }
    if (kind != NODE_CHANNEL && kind != NODE_RECOMMENDED && kind != NODE_VCHANNEL) return std::wstring();
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) return std::wstring();
    if (kind == NODE_VCHANNEL) return ReadText(&IChannelInfo::GetLinkText, channel);
    long id = 0;
    if (FAILED(channel->GetId(&id))) return std::wstring();
    // With the other values 0 the block has 11 bytes, whose Base64 form is 16 characters with one
    // "=" at the end; 15 remain before i, + and / are respelled.
    const std::wstring idText = ScrambleShowPageId(id, 0, 0, 0);
    if (idText.empty()) return std::wstring();
    CProfile profile;
    profile.SetRegistryKey(kSettingsKey);
    return ReadShowPageSettings(profile).base + L"show/" + idText + L".html";
}

// Returns 1 only if a link was built and the clipboard took it. The builders may throw when memory
// runs out, which has to end here because the command is noexcept.
int CPlayListWnd::CopyPlayLink(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    try {
        const std::wstring link = MakeRowPlayLink(ctrl, row);
        return !link.empty() && PutClipboardText(m_hWnd, link) ? 1 : 0;
    } catch (...) {
        VYRO_LOG(4, L"PlayList::play link: out of memory");
        return 0;
    }
}

int CPlayListWnd::CopyShowPageLink(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    try {
        const std::wstring link = MakeShowPageLink(ctrl, row);
        return !link.empty() && PutClipboardText(m_hWnd, link) ? 1 : 0;
    } catch (...) {
        VYRO_LOG(4, L"PlayList::show-page link: out of memory");
        return 0;
    }
}
