// The playlist's reverse and watched marks: the two files round-trip whatever their size, the
// sections follow the user, and bad files or paths lose nothing and say so.
#include <windows.h>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListMarks.h"
#include "standins/zoralib/ZoraStandin.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"

namespace {

using testing_support::TempDir;
using testing_support::TraceLines;

// A profile file as a person or an older build left it: UTF-16 with its byte-order mark.
void WriteProfileFile(const std::wstring& path, const std::wstring& text) {
    // The helper writes the bytes itself, not through the profile API, so a test can hold text
    // that saving would not produce, such as duplicate keys or half tokens. Its ASSERT ends only
    // this helper, not the test that called it.
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes));
}

std::wstring ReadValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
    return ReadWholeProfileString(path.c_str(), section, key, L"<none>");
}

// n ids of seven digits: values far longer than the profile API's usual buffers.
std::vector<long> ManyIds(size_t n, long first) {
    // A step of 7 keeps the ids distinct and ascending: ManyIds(3, 1000000) gives 1000000,
    // 1000007, 1000014. The largest list here, 30000 from 1000000, ends at 1209993, still seven
    // digits.
    std::vector<long> ids;
    for (size_t i = 0; i < n; ++i) ids.push_back(first + static_cast<long>(i) * 7);
    return ids;
}

std::wstring JoinTokens(const std::vector<long>& ids, const wchar_t* separator) {
    std::wstring text;
    for (long id : ids) text += (text.empty() ? L"" : separator) + std::to_wstring(id);
    return text;
}

// Input for one round trip. The reverse ids and the keys belong to the user's own section,
// reverseCommon and ids to the common one.
struct MarkSet {
    std::wstring user;
    std::vector<long> reverse;
    std::vector<long> reverseCommon;
    std::vector<std::wstring> keys;  // duplicates allowed, as files hold them
    std::vector<long> ids;
};

void Fill(CPlayListMarks& marks, const MarkSet& set) {
    marks.SetUserName(set.user);
    for (long id : set.reverse) marks.SetReversed(id, false, true);
    for (long id : set.reverseCommon) marks.SetReversed(id, true, true);
    for (const std::wstring& key : set.keys) marks.AddWatchedKey(key);
    for (long id : set.ids) marks.AddWatchedId(id);
}

TEST(PlayListMarks, SetsRoundTripThroughBothFilesWhateverTheirSize) {
    std::vector<std::wstring> manyKeys;
    // Keys take the two-part form, id, underscore, second number: the first is 1000000_27.
    for (long id : ManyIds(12000, 1000000)) manyKeys.push_back(std::to_wstring(id) + L"_" + std::to_wstring(id % 97));
    const MarkSet cases[] = {
        {L"", {}, {}, {}, {}},
        {L"alice", {12, 34, 56}, {7}, {L"101", L"101_3"}, {9, 4}},
        {L"张三", {-5, 2147483647}, {}, {L"88"}, {}},
        // Tens of thousands of marks, values of hundreds of kilobytes.
        {L"bob", ManyIds(30000, 1000000), ManyIds(5000, 2000000), manyKeys, ManyIds(20000, 3000000)},
    };
    for (const MarkSet& c : cases) {
        SCOPED_TRACE(testing::Message() << "reverse ids " << c.reverse.size());
        // A new folder for each case, so no section saved by an earlier case can be read by a
        // later one.
        TempDir dir;
        CPlayListMarks saved;
        Fill(saved, c);
        ASSERT_TRUE(saved.SaveReverse(dir.File(kReverseMarksFile)));
        ASSERT_TRUE(saved.SaveWatched(dir.File(kWatchedMarksFile)));

        // A second object does the loading, so what it holds can only come from the files. The
        // user name has to be set first, since it decides which section is read.
        CPlayListMarks loaded;
        loaded.SetUserName(c.user);
        loaded.LoadReverse(dir.File(kReverseMarksFile));
        loaded.LoadWatched(dir.File(kWatchedMarksFile));
        EXPECT_EQ(std::set<long>(c.reverse.begin(), c.reverse.end()), loaded.ReverseIds(false));
        EXPECT_EQ(std::set<long>(c.reverseCommon.begin(), c.reverseCommon.end()), loaded.ReverseIds(true));
        // Compared with what the saved object holds, not with the case's list, because
        // AddWatchedKey leaves out a key that is there already. The ids below are compared as a
        // vector, so their order (9 before 4) has to survive too.
        EXPECT_EQ(saved.WatchedKeys(), loaded.WatchedKeys());
        EXPECT_EQ(c.ids, loaded.WatchedIds());
    }
}

TEST(PlayListMarks, LoadsWhatFilesHoldAndDropsWhatIsNoId) {
    const std::vector<long> longList = ManyIds(3000, 1000000);  // 24,000 characters
    // A token counts only if all of it is a number that fits a long. Of the eight tokens in the
    // non-numeric case, 12, -3, +4 and 34 stay, while abc, 7x, the lone minus and 99999999999 go.
    // The half token 12x is dropped whole and not read as 12.
    struct Case {
        const wchar_t* name;
        std::wstring reverseValue;
        std::set<long> expected;
        bool logged;  // a line tells of dropped tokens
    } cases[] = {
        {L"blanks and semicolons", L" 12;34 56", {12, 34, 56}, false},
        {L"empty", L"", {}, false},
        {L"non-numeric tokens", L"12 abc 7x -3 +4 - 99999999999 34", {12, -3, 4, 34}, true},
        {L"a line longer than any read buffer", JoinTokens(longList, L" "), std::set<long>(longList.begin(), longList.end()),
         false},
        {L"long line ending in a half token", JoinTokens(longList, L";") + L" 12x", std::set<long>(longList.begin(), longList.end()),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::wstring path = dir.File(kReverseMarksFile);
        // No user name is set below, so the section read is the one named by a question mark. The
        // common value of 5 shows that odd tokens in one section leave the other alone.
        WriteProfileFile(path, L"[?]\r\nreverse=" + c.reverseValue + L"\r\n[common]\r\nreverse= 5\r\n");
        TraceLines log;
        CPlayListMarks marks;
        marks.SetReversed(777, false, true);  // loading replaces what was there
        marks.LoadReverse(path);
        EXPECT_EQ(c.expected, marks.ReverseIds(false));
        EXPECT_EQ(std::set<long>{5}, marks.ReverseIds(true));
        // Checked both ways: dropped tokens must be logged, and blanks, semicolons or an empty
        // value must not be.
        EXPECT_EQ(c.logged, log.Has({L"PlayList::marks", L"no ids"}));
    }
}

TEST(PlayListMarks, WatchedKeysKeepDuplicatesAndRemoveOneAtATime) {
    TempDir dir;
    std::wstring path = dir.File(kWatchedMarksFile);
    WriteProfileFile(path, L"[carol]\r\nWatched= 5 5_2 5 7\r\n[common]\r\nWatched= 3 3 9\r\n");
    CPlayListMarks marks;
    marks.SetUserName(L"carol");
    marks.LoadWatched(path);
    // Loading keeps both copies of 5 and their order; only adding checks for a key that is there
    // already.
    EXPECT_EQ((std::vector<std::wstring>{L"5", L"5_2", L"5", L"7"}), marks.WatchedKeys());
    EXPECT_EQ((std::vector<long>{3, 3, 9}), marks.WatchedIds());

    marks.AddWatchedKey(L"5");  // there already: nothing added
    marks.RemoveWatchedKey(L"5");
    EXPECT_TRUE(marks.IsWatchedKey(L"5"));
    EXPECT_FALSE(marks.IsWatchedKey(L"5_"));  // exact text only
    // Two copies were loaded and the add made no third, so this second removal has to leave none.
    // Had the add gone in, the key would still read as watched here.
    marks.RemoveWatchedKey(L"5");
    EXPECT_FALSE(marks.IsWatchedKey(L"5"));
    marks.RemoveWatchedId(3);
    EXPECT_TRUE(marks.IsWatchedId(3));
    ASSERT_TRUE(marks.SaveWatched(path));
    EXPECT_EQ(L"5_2 7", ReadValue(path, L"carol", L"Watched"));
    EXPECT_EQ(L"3 9", ReadValue(path, L"common", L"Watched"));
}

TEST(PlayListMarks, UserNamesThatWouldBreakASectionKeepTheirOwnMarks) {
    // Each name has something an INI section line could stumble over: a closing bracket, an equals
    // sign, a line break. The names with %5D guard against collisions: a]b with its bracket
    // percent-escaped would read a%5Db, which is another user in this list.
    const wchar_t* users[] = {L"a]b", L"x=y", L"[z]", L"semi;colon", L"line\r\nbreak", L"pct%5D", L"a%5Db", L"plain"};
    TempDir dir;
    std::wstring path = dir.File(kReverseMarksFile);
    // All users save into the one file before any is read back, so two names that shared a section
    // would overwrite each other's id. User i holds 100 + i, which makes plain, the last at index
    // 7, the owner of 107.
    for (size_t i = 0; i < std::size(users); ++i) {
        CPlayListMarks marks;
        marks.SetUserName(users[i]);
        marks.SetReversed(static_cast<long>(100 + i), false, true);
        ASSERT_TRUE(marks.SaveReverse(path));
    }
    for (size_t i = 0; i < std::size(users); ++i) {
        SCOPED_TRACE(testing::Message() << "user " << i);
        CPlayListMarks marks;
        marks.SetUserName(users[i]);
        marks.LoadReverse(path);
        EXPECT_EQ(std::set<long>{static_cast<long>(100 + i)}, marks.ReverseIds(false));
    }
    // A name the format holds as it is keeps its section, so files written before still read.
    EXPECT_EQ(L"107", ReadValue(path, L"plain", L"reverse"));
    EXPECT_EQ(L"?", CPlayListMarks::SectionFor(L""));
}

TEST(PlayListMarks, MarksFollowTheUserAcrossLoginAndLogout) {
    TempDir dir;
    std::wstring reverse = dir.File(kReverseMarksFile);
    std::wstring watched = dir.File(kWatchedMarksFile);
    WriteProfileFile(watched, L"[dave]\r\nWatched= 40\r\n");

    CPlayListMarks marks;  // nobody logged in
    marks.LoadReverse(reverse);
    marks.LoadWatched(watched);
    marks.AddWatchedKey(L"1");
    // A switch saves the leaving user's marks before it loads the next one's: key 1 goes to the
    // section for nobody, then dave's 40 replaces it in memory.
    marks.SwitchUser(L"dave", reverse, watched);  // login
    EXPECT_EQ(std::vector<std::wstring>{L"40"}, marks.WatchedKeys());
    marks.AddWatchedKey(L"41");
    marks.SetReversed(8, false, true);
    // Logging out writes 40 41 and the reverse id 8 under dave and brings back key 1. The 8 must
    // not follow into the marks of nobody.
    marks.SwitchUser(L"", reverse, watched);  // logout
    EXPECT_EQ(std::vector<std::wstring>{L"1"}, marks.WatchedKeys());
    EXPECT_TRUE(marks.ReverseIds(false).empty());

    EXPECT_EQ(L"1", ReadValue(watched, L"?", L"Watched"));
    EXPECT_EQ(L"40 41", ReadValue(watched, L"dave", L"Watched"));
    EXPECT_EQ(L"8", ReadValue(reverse, L"dave", L"reverse"));
}

TEST(PlayListMarks, WithoutADataFolderNothingIsWrittenAnywhere) {
    TempDir dir;
    // FilePath is asked in three situations: the data root does not exist, the root exists without
    // the product's subfolders, and everything exists. Only the last gives a path; the others give
    // an empty one, and nothing is created on the way.
    ZoraStandinSetAllUserAppData((dir.path() + L"\\missing").c_str());
    std::wstring path = CPlayListMarks::FilePath(kReverseMarksFile);
    ZoraStandinSetAllUserAppData(dir.path().c_str());
    std::wstring folder = dir.path() + L"\\Tesavo\\Vyro";
    std::wstring missingFolderPath = CPlayListMarks::FilePath(kReverseMarksFile);
    // CreateDirectoryW makes one level at a time, so the parent folder has to come first.
    CreateDirectoryW((dir.path() + L"\\Tesavo").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring presentPath = CPlayListMarks::FilePath(kWatchedMarksFile);
    ZoraStandinSetAllUserAppData(nullptr);
    EXPECT_EQ(L"", path);
    EXPECT_EQ(L"", missingFolderPath);
    EXPECT_EQ(folder + L"\\" + kWatchedMarksFile, presentPath);

    CPlayListMarks marks;
    marks.SetUserName(L"nowhere-user");
    marks.SetReversed(31, false, true);
    marks.AddWatchedKey(L"32");
    TraceLines log;
    // An empty path has to make both saves fail visibly, with a false result and a log line naming
    // the kind of marks.
    EXPECT_FALSE(marks.SaveReverse(L""));
    EXPECT_FALSE(marks.SaveWatched(L""));
    EXPECT_TRUE(log.Has({L"PlayList::marks", L"no data folder", L"reverse"}));
    EXPECT_TRUE(log.Has({L"PlayList::marks", L"no data folder", L"watched"}));
    // What an empty path names to the profile API (an INI of the Windows folder) got nothing.
    EXPECT_EQ(L"<none>", ReadValue(L"", L"nowhere-user", L"reverse"));
    EXPECT_EQ(L"<none>", ReadValue(L"", L"nowhere-user", L"Watched"));
    // Loading from an empty path still replaces what is held, so the 31 set above is gone.
    marks.LoadReverse(L"");
    EXPECT_TRUE(marks.ReverseIds(false).empty());
}

TEST(PlayListMarks, NewFilesAreUtf16SoNamesInAnyScriptSurvive) {
    TempDir dir;
    std::wstring path = dir.File(kWatchedMarksFile);
    CPlayListMarks marks;
    // The profile API writes a file it creates itself in the ANSI code page, where a name like
    // this can be lost. The file must therefore start as UTF-16 before the first value goes in.
    marks.SetUserName(L"王小明");
    marks.AddWatchedKey(L"6");
    ASSERT_TRUE(marks.SaveWatched(path));
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadFileBytes(path, &bytes));
    // Guards the reads below: with fewer than two bytes, the size minus the mark would wrap
    // around.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, text.find(L"[王小明]")) << "file text: " << text.size() << " characters";
}

}  // namespace
