#pragma once
// The links a playlist row copies to the clipboard: the "vyro://" play link the client opens
// itself, and the address of the programme's page on the video web site with its scrambled id.
// The builders here take plain values; the window (PlayListLinks.cpp) reads them from the row's
// node. Local files get no link: their path means nothing to anyone else.
#include <windows.h>
#include <string>
#include <vector>

class CProfile;

// The settings of the show-page address (below the application key).
constexpr wchar_t kLinkSettingsSection[] = L"PlayList";
constexpr wchar_t kScrambleKeyValue[] = L"ShowPageKey";
constexpr wchar_t kShowPageBaseValue[] = L"ShowPageBase";
// Six printable characters mixed into the show-page id. The id is only obfuscated, so the key
// is no secret; the setting exists so that the site can change it without a new client.
constexpr char kDefaultScrambleKey[] = "Vq7#Lm";
constexpr wchar_t kDefaultShowPageBase[] = L"https://www.vyro.tv/";
constexpr size_t kScrambleKeyLength = 6;

struct ShowPageSettings {
    std::string key = kDefaultScrambleKey;      // always kScrambleKeyLength printable characters
    std::wstring base = kDefaultShowPageBase;   // scheme and host, ending in "/"
};
// The settings, each falling back to its default (with a log line) when it is missing or
// unusable: a key that is not six printable ASCII characters, a base that is not http(s).
ShowPageSettings ReadShowPageSettings(const CProfile& profile);
bool IsUsableScrambleKey(const std::wstring& key);

// What a channel row's play link is made of.
struct ChannelLinkFacts {
    long id = 0;
    long catalogId = 0;
    long collectionId = 0;
    bool isCollection = false;
    bool cloudItem = false;
    std::wstring name;
    std::wstring cloudText;      // the three cloud texts; empty ones are sent as "0"
    std::wstring cloudFolderId;
    std::wstring cloudFileId;
};
// The text a cloud item's token is made of (UTF-8).
std::string CloudItemText(const ChannelLinkFacts& facts);
// The play query of a channel (UTF-8); cloudToken is the token of CloudItemText for a cloud
// item that is not part of a collection.
std::string ChannelPlayQuery(const ChannelLinkFacts& facts, const std::string& cloudToken);
// Whether the query needs the cloud item's token first.
bool NeedsCloudToken(const ChannelLinkFacts& facts) noexcept;

// The show-page id's byte block, scrambled with key: a and b as 4 bytes each, c as 2 bytes
// (when its hexadecimal text is shorter than 5 characters) or 4, d as 1, least significant
// byte first; each byte after the first mixed with the scrambled one before it.
std::vector<BYTE> ScrambleIdBlock(long a, long b, long c, BYTE d, const std::string& key);
// The Base64 text made safe for the page address: no "=", and "i", "+", "/" written as "ia",
// "ib", "ic" ("i" first, so the other two can be read back).
std::string ShowPageIdText(const std::string& base64);

std::string Utf8Of(const std::wstring& text);
std::wstring WideOfUtf8(const std::string& text);

// Puts text on the clipboard as Unicode and as ANSI text; false (and nothing changed) when
// the clipboard cannot be opened for owner or the text is empty.
bool PutClipboardText(HWND owner, const std::wstring& text);
