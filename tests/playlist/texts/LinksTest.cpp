// Play and show-page links: the query texts and the scrambled id, the key setting, and the
// links of stand-in rows read back from the prefix's real clipboard.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListLinks.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using host_standins::ChannelNodeValues;

// The stand-in utility DLL's token is the text's bytes in hexadecimal.
std::string FromHex(const std::wstring& hex) {
    std::string out;
    // Each pair of digits becomes one byte: "613d" gives "a=". Comparing i + 1 with the size drops
    // an odd last digit and keeps an empty text from underflowing.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.begin() + i, hex.begin() + i + 2), nullptr, 16));
    }
    return out;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit letters, with '=' where input bytes
// ran out. The single byte 0x01 gives v = 0x010000, letters 0 and 16, so "AQ==". An 11-byte id
// block becomes 16 characters ending in one '='.
std::string StandardBase64(const std::vector<BYTE>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// An episode is addressed through its collection: a is the collection's id 500 and d the episode's
// own 501, while the collection itself has d=0. A film has no d at all, and a cloud item adds its
// name and token.
TEST(PlayListLinks, QueryTextsByChannelShape) {
    ChannelLinkFacts episode;
    episode.id = 501;
    episode.catalogId = 7;
    episode.collectionId = 500;
    ChannelLinkFacts collection;
    collection.id = 500;
    collection.catalogId = 7;
    collection.isCollection = true;
    ChannelLinkFacts film;
    film.id = 9;
    film.catalogId = 3;
    ChannelLinkFacts cloud = film;
    cloud.cloudItem = true;
    // Quotes, a bar, a line break and a non-ASCII character: the expected query holds the name's
    // UTF-8 bytes with no escaping.
    cloud.name = L"云 \"a\" ');|\nb";
    // The cases point at the facts instead of copying them, so cloud must not be changed until the
    // loop below has run.
    struct Case { const ChannelLinkFacts* facts; const char* token; std::string query; };
    const Case cases[] = {
        {&episode, "", "a=500&b=7&c=1&d=501"},
        {&collection, "", "a=500&b=7&c=1&d=0"},  // the same a and b as its episode
        {&film, "", "a=9&b=3&c=0"},
        {&cloud, "TOKEN", "a=9&b=3&c=0&f=" + Utf8Of(cloud.name) + "&i=TOKEN"},
        {&cloud, "", ""},  // no token, no link
    };
    for (const Case& c : cases) EXPECT_EQ(c.query, ChannelPlayQuery(*c.facts, c.token)) << c.query;
    EXPECT_FALSE(NeedsCloudToken(film));
    EXPECT_TRUE(NeedsCloudToken(cloud));
    // Fields that were not filled in are written as 0 rather than left out.
    EXPECT_EQ("n=1&o=0&p=0&q=0", CloudItemText(cloud));
    cloud.cloudText = L"t\u00e9";
    cloud.cloudFolderId = L"12";
    cloud.cloudFileId = L"f|3";
    EXPECT_EQ("n=1&o=t\xc3\xa9&p=12&q=f|3", CloudItemText(cloud));
}

TEST(PlayListLinks, ScrambledBlockChainsOverTheKey) {
    const std::string key = kDefaultScrambleKey;
    // With all values zero each byte is just the one before it plus a key character, so the result
    // shows the chain by itself. Byte 0 takes no key; byte 1 uses key[1], and key[0] first comes
    // in at byte 6.
    const std::vector<BYTE> zero = ScrambleIdBlock(0, 0, 0, 0, key);
    ASSERT_EQ(11u, zero.size());
    EXPECT_EQ(0, zero[0]);
    for (size_t i = 1; i < zero.size(); ++i) {
        EXPECT_EQ(static_cast<BYTE>(zero[i - 1] + key[i % 6]), zero[i]) << i;
    }
    // 0xffff is the largest third value that fits in two bytes. The next one, 0x10000, takes four
    // and makes the block two bytes longer.
    EXPECT_EQ(11u, ScrambleIdBlock(1, 2, 0xffff, 4, key).size());
    EXPECT_EQ(13u, ScrambleIdBlock(1, 2, 0x10000, 4, key).size()) << "five hex digits take 4 bytes";
    // Byte by byte against the rule: a, b least significant first, then the chain.
    const std::vector<BYTE> plain = {0x34, 0x12, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0x09};
    std::vector<BYTE> expected = plain;
    for (size_t i = 1; i < expected.size(); ++i) {
        // Each plain byte is mixed with the scrambled byte before it, not the plain one. For i = 1
        // that is 0x12 ^ 0x34 = 0x26, plus key[1], cut to one byte.
        expected[i] = static_cast<BYTE>((plain[i] ^ expected[i - 1]) + key[i % 6]);
    }
    EXPECT_EQ(expected, ScrambleIdBlock(0x1234, 2, 5, 9, key));
}

// The letter i introduces the replacements, so a real i must be replaced too: "+" gives "ib", and
// a literal "ib" gives "iab", which keeps the two apart. The padding '=' is dropped.
TEST(PlayListLinks, IdTextSubstitutions) {
    struct Case { const char* base64; const char* text; };
    const Case cases[] = {
        {"AB==", "AB"}, {"i", "ia"}, {"+", "ib"}, {"/", "ic"}, {"ib", "iab"}, {"a+i/b=", "aibiaicb"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, ShowPageIdText(c.base64)) << c.base64;
}

// Adds a "Today" group to put rows under, and keeps the two link settings out of the way. They
// live in the registry and outlast the process, so they are deleted both before and after each
// test; otherwise one test's key would change the ids the next one expects.
class PlayListLinkRows : public PlayListFixture {
protected:
    void SetUp() override {
        // The base goes first because AddKindRow needs the window's row control. A fatal failure
        // in there returns only from the base method, so the lines below still run.
        PlayListFixture::SetUp();
        m_group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
        SetSetting(kScrambleKeyValue, nullptr);
        SetSetting(kShowPageBaseValue, nullptr);
    }
    void TearDown() override {
        SetSetting(kScrambleKeyValue, nullptr);
        SetSetting(kShowPageBaseValue, nullptr);
        PlayListFixture::TearDown();
    }
    // Writes (or with null, deletes) a text setting of the links.
    static void SetSetting(const wchar_t* name, const wchar_t* value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tesavo\\PlayList", 0, nullptr, 0,
                                                 KEY_SET_VALUE, nullptr, &key, nullptr));
        if (value) {
            // The size is in bytes and includes the terminator: "abc#ef" is (6 + 1) * 2 = 14.
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        } else {
            // Deleting a value that does not exist fails harmlessly, so the result is not looked
            // at.
            RegDeleteValueW(key, name);
        }
        RegCloseKey(key);
    }
    HRPTITEM AddChannel(const ChannelNodeValues& v) {
        // m_nodes keeps a reference to each node until the fixture object is destroyed, which is
        // after TearDown has let go of the window.
        m_nodes.push_back(host_standins::NewChannelNode(v));
        return m_wnd->InsertChannelRow(&Ctrl(), m_nodes.back(), m_group, RPTI_LAST, 0);
    }
    static void PutSentinel() { ASSERT_TRUE(PutClipboardText(nullptr, L"sentinel")); }
    // The clipboard's Unicode text and whether it holds ANSI text too.
    static std::wstring ReadClipboard(bool* ansi = nullptr) {
        std::wstring text;
        // A text of its own, so a clipboard that could not be opened is not mistaken for an empty
        // one.
        if (!OpenClipboard(nullptr)) return L"<not opened>";
        // Windows converts between the two text formats on request, so this is also true when only
        // Unicode text was put there.
        if (ansi) *ansi = GetClipboardData(CF_TEXT) != nullptr;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (data) {
            // The clipboard owns the memory: the text is copied while it is locked, before the
            // clipboard is closed, and the handle is not freed.
            const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
            if (chars) text = chars;
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }

    HRPTITEM m_group = nullptr;
    std::vector<CComPtr<host_standins::CChannelNodeStandin>> m_nodes;
};

TEST_F(PlayListLinkRows, LinksReadBackFromTheClipboardAsUnicode) {
    const std::wstring title = L"山海情 \"第1集\" ');|\r\n\u00e9";
    ChannelNodeValues v;
    v.id = 9;
    v.catalogId = 3;
    v.name = title;
    v.cloudItem = true;
    v.cloudText = L"说明";
    HRPTITEM cloud = AddChannel(v);
    // The values start afresh for each row; otherwise the cloud fields set above would carry over.
    v = ChannelNodeValues{};
    v.kind = NODE_VCHANNEL;
    v.id = 10;
    v.name = title;
    v.linkText = L"vyro://直播/\u00e9?t='a');|";
    HRPTITEM virtualRow = AddChannel(v);
    v = ChannelNodeValues{};
    v.id = 501;
    v.catalogId = 7;
    v.collectionId = 500;
    v.name = title;
    HRPTITEM episode = AddChannel(v);
    ASSERT_TRUE(cloud && virtualRow && episode);

    struct Case { HRPTITEM row; bool showPage; std::wstring link; };
    const std::string key = kDefaultScrambleKey;
    // The show page id is made from the episode's own id 501 with the other three values zero; its
    // collection and catalogue ids do not go in.
    const std::string id = ShowPageIdText(StandardBase64(ScrambleIdBlock(501, 0, 0, 0, key)));
    const Case cases[] = {
        {virtualRow, false, L"vyro://直播/\u00e9?t='a');|"},  // a virtual channel's link as it is
        {virtualRow, true, L"vyro://直播/\u00e9?t='a');|"},
        {episode, true, std::wstring(kDefaultShowPageBase) + L"show/" + std::wstring(id.begin(), id.end()) + L".html"},
    };
    for (const Case& c : cases) {
        // The two virtual channel cases expect the same link, so without the sentinel the second
        // would pass on what the first left behind.
        PutSentinel();
        const int copied = c.showPage ? m_wnd->CopyShowPageLink(&Ctrl(), c.row) : m_wnd->CopyPlayLink(&Ctrl(), c.row);
        EXPECT_EQ(1, copied);
        bool ansi = false;
        EXPECT_EQ(c.link, ReadClipboard(&ansi));
        EXPECT_TRUE(ansi) << "plain text readers get the link too";
    }

    // The play links carry their query in the token; a cloud item's name goes in as UTF-8.
    PutSentinel();
    ASSERT_EQ(1, m_wnd->CopyPlayLink(&Ctrl(), episode));
    std::wstring link = ReadClipboard();
    ASSERT_EQ(0u, link.find(L"vyro://"));
    EXPECT_EQ("a=500&b=7&c=1&d=501", FromHex(link.substr(7)));
    PutSentinel();
    ASSERT_EQ(1, m_wnd->CopyPlayLink(&Ctrl(), cloud));
    link = ReadClipboard();
    ASSERT_EQ(0u, link.find(L"vyro://"));
    const std::string query = FromHex(link.substr(7));
    const std::string inner = "n=1&o=" + Utf8Of(L"说明") + "&p=0&q=0";
    std::string innerHex;
    // The unsigned type matters for bytes from 0x80 up: as a signed char 0xe8 would print as
    // "ffffffe8" and be cut to "ff".
    for (unsigned char ch : inner) {
        char two[3];
        snprintf(two, sizeof(two), "%02x", ch);
        innerHex += two;
    }
    // The inner text is encoded twice, once as the item's own token and again with the whole
    // query. FromHex undid only the outer layer, so i is still compared in hexadecimal.
    EXPECT_EQ("a=9&b=3&c=0&f=" + Utf8Of(title) + "&i=" + innerHex, query);
}

// Covers a local file, a group row and no row at all. Each copy returns 0 and leaves the clipboard
// alone, and for the file the two link makers return an empty text.
TEST_F(PlayListLinkRows, LocalRowsAndRowsWithoutLinksCopyNothing) {
    host_standins::LocalFileValues f;
    f.id = 20;
    f.name = L"file";
    f.path = L"C:\\Users\\me\\私人\\a.mp4";
    HRPTITEM file = m_wnd->InsertLocalFileRow(&Ctrl(), host_standins::NewLocalFileNode(f), m_group, RPTI_LAST, 0);
    ASSERT_TRUE(file);
    // The cast gives the null the same type as the rows, without which the list's element type
    // could not be deduced.
    for (HRPTITEM row : {file, m_group, static_cast<HRPTITEM>(nullptr)}) {
        PutSentinel();
        EXPECT_EQ(0, m_wnd->CopyPlayLink(&Ctrl(), row));
        EXPECT_EQ(0, m_wnd->CopyShowPageLink(&Ctrl(), row));
        EXPECT_EQ(L"sentinel", ReadClipboard()) << "the clipboard is not touched";
    }
    EXPECT_EQ(L"", m_wnd->MakeRowPlayLink(&Ctrl(), file));
    EXPECT_EQ(L"", m_wnd->MakeShowPageLink(&Ctrl(), file));
}

TEST_F(PlayListLinkRows, ScrambleKeyAndAddressAreSettings) {
    // Computes the expected id from a key given directly, without the setting, so it can be
    // compared with what the window's function makes of the setting.
    const auto idOf = [](const std::string& key) {
        const std::string text = ShowPageIdText(StandardBase64(ScrambleIdBlock(77, 0, 0, 0, key)));
        return std::wstring(text.begin(), text.end());
    };
    EXPECT_EQ(idOf(kDefaultScrambleKey), CPlayListWnd::ScrambleShowPageId(77, 0, 0, 0));
    // The setting is read at the time of the call: the new key takes effect without making a new
    // window.
    SetSetting(kScrambleKeyValue, L"abc#ef");
    EXPECT_EQ(idOf("abc#ef"), CPlayListWnd::ScrambleShowPageId(77, 0, 0, 0));
    // Shows that the two keys give different ids, without which the comparisons here would prove
    // nothing.
    EXPECT_NE(idOf(kDefaultScrambleKey), idOf("abc#ef"));
    // Five characters, seven characters, six with a space, and six with one outside ASCII: a
    // usable key has exactly six characters and none of these.
    for (const wchar_t* bad : {L"short", L"seven77", L"ab cde", L"\u5c71bcdef"}) {
        SetSetting(kScrambleKeyValue, bad);
        EXPECT_EQ(idOf(kDefaultScrambleKey), CPlayListWnd::ScrambleShowPageId(77, 0, 0, 0)) << "unusable key falls back";
    }
    ChannelNodeValues v;
    v.id = 77;
    HRPTITEM row = AddChannel(v);
    SetSetting(kShowPageBaseValue, L"https://pages.example");
    // The missing slash after the base is added. The key setting still holds the last unusable one
    // from the loop, hence the default key's id.
    EXPECT_EQ(L"https://pages.example/show/" + idOf(kDefaultScrambleKey) + L".html", m_wnd->MakeShowPageLink(&Ctrl(), row));
    // An address with the file scheme is not accepted, so the link goes back to the default base.
    SetSetting(kShowPageBaseValue, L"file:///C:/x/");
    EXPECT_EQ(std::wstring(kDefaultShowPageBase) + L"show/" + idOf(kDefaultScrambleKey) + L".html",
              m_wnd->MakeShowPageLink(&Ctrl(), row));
}

}  // namespace
}  // namespace playlist_tests
