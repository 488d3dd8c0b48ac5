// The batch dialog's rules that need no window: which definition a row gets, and where each
// checked episode is saved.
#include <windows.h>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "downloadui/BatchDefinitions.h"
#include "downloadui/BatchSavePaths.h"

namespace {

// Checks two sets of rules through tables of inputs and expected results. The first turns settings
// and a row's definition bits into a definition name and its combo index. The second has
// CBatchPathPlanner turn a row's folder and episode names into a full target path, or refuse it. A
// planner remembers what it has handed out, so tests of single rows make a new one per case, while
// the tests of repeated names send several rows through one planner in a fixed order.
struct DefinitionCase {
    const char* why;
    int preferred;
    long definitions;
    const wchar_t* name;
    int index;
};

// Bit i of the mask stands for index i: 1, 2, 4, 8 and 16 are 流畅, 高清, 超清, 蓝光 and 原画. Preference 2
// over 1 + 8 finds bit 2 missing and goes down to bit 0, giving 流畅. The negative values are not
// masks: they yield a name but no index.
TEST(BatchDefinitions, EachRowGetsADefinitionItOffers) {
    const DefinitionCase cases[] = {
        {"no preference: the best offered", -1, 1 | 4 | 16, L"原画", 4},
        {"preference 2 over 1 + 8: the best at or below it", 2, 1 | 8, L"流畅", 0},
        {"preference 2 over 8 alone: the lowest above it", 2, 8, L"蓝光", 3},
        {"preference 2 over 16 alone: nothing found falls back to what is offered", 2, 16, L"原画", 4},
        {"a preference the rules do not know falls back to what is offered", -2, 4, L"超清", 2},
        {"preference 0 over 2 + 4: the lowest above it", 0, 2 | 4, L"高清", 1},
        {"a high-definition channel without bits", 3, -1, L"超清", -1},
        {"any other row without bits", 3, -2, L"高清", -1},
        {"ft 0", -1, 0, L"高清", -1},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.why);
        const wchar_t* name = ChooseDefinitionName(c.preferred, c.definitions);
        EXPECT_STREQ(c.name, name);
        // Looks the chosen name up again against the same bits; -1 means the name has no entry
        // there.
        EXPECT_EQ(c.index, DefinitionIndexFromName(name, c.definitions));
    }
}

TEST(BatchDefinitions, TheSettingsGiveThePreferenceAndTheBitsGiveTheCombo) {
    const struct {
        int customDown, definitionDownEx, preferred;
    } settings[] = {{0, 0, -1}, {0, 3, -1}, {1, 0, 3}, {1, 3, 0}, {1, 1, 2}};
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s.customDown << "/" << s.definitionDownEx);
        EXPECT_EQ(s.preferred, PreferredDefinitionFromSettings(s.customDown, s.definitionDownEx));
    }
    // Bits that are present pass through unchanged. With none, the second argument decides between
    // -1 and -2, the two values for rows without bits in the test above.
    EXPECT_EQ(6, RowDefinitions(6, 0));
    EXPECT_EQ(-1, RowDefinitions(0, 2));
    EXPECT_EQ(-2, RowDefinitions(0, 1));
    EXPECT_TRUE(HasSingleDefinition(2)) << "only 高清";
    EXPECT_TRUE(HasSingleDefinition(2 | 16)) << "原画 does not count";
    EXPECT_FALSE(HasSingleDefinition(1 | 8));
    // As a bit pattern -1 has every bit set, so it must be recognised before bits are counted.
    EXPECT_TRUE(HasSingleDefinition(-1));
}

// --- Save paths ------------------------------------------------------------------------------

struct PathCase {
    const char* why;
    std::wstring folderName;
    std::wstring name;
    bool refused;
};

class BatchPaths : public ::testing::Test {
protected:
    // Pads the root with f up to the wanted length. The root and its backslash already take 9
    // characters, so a smaller length still gives 9.
    std::wstring Folder(size_t length) const {
        std::wstring folder = m_root;
        folder += L'\\';
        while (folder.size() < length) folder += L'f';
        return folder;
    }
    std::wstring m_root = L"C:\\batch";
    // Maps a collection's folder name to the longest episode name in it, from which the planner
    // can tell whether the folder name has to be shortened.
    std::map<std::wstring, std::wstring> m_longest;
};

// A bad name is refused outright, not repaired. C:x would name a file relative to a drive's
// current folder, and CON is reserved by Windows even with an extension.
TEST_F(BatchPaths, NamesFromTheCatalogueStayInsideTheSaveFolder) {
    const PathCase cases[] = {
        {"a plain episode", L"Series", L"Ep 1", false},
        {"an episode called ..", L"Series", L"..", true},
        {"an episode climbing out", L"Series", L"..\\x", true},
        {"a slash inside the name", L"Series", L"a/b", true},
        {"a drive inside the name", L"Series", L"C:x", true},
        {"a collection called ..", L"..", L"Ep", true},
        {"a collection climbing out", L"..\\x", L"Ep", true},
        {"a collection with a slash", L"a/b", L"Ep", true},
        {"a device name", L"Series", L"CON", true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A new planner for each case, so that no name counts as a repeat of an earlier one.
        CBatchPathPlanner planner(m_root, true, &m_longest);
        BatchRowNames row;
        row.hjId = 5;
        row.folderName = c.folderName;
        row.name = c.name;
        const BatchTarget target = planner.Plan(row);
        EXPECT_EQ(c.refused, FAILED(target.result)) << target.why;
        if (c.refused) {
            // A refused row must not carry a path that a caller could use by mistake.
            EXPECT_TRUE(target.target.empty());
        } else {
            EXPECT_EQ(m_root + L"\\" + c.folderName + L"\\" + c.name + L".MP4", target.target);
        }
    }
}

TEST_F(BatchPaths, TargetsPastThePathLimitAreRefusedNotCut) {
    const struct {
        size_t total;
        bool refused;
    } cases[] = {{258, false}, {259, false}, {260, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        CBatchPathPlanner planner(m_root, false, &m_longest);
        BatchRowNames row;
        // Subtracts the root's 8 characters, the backslash and the 4 of ".MP4". For 259 that
        // leaves 246: 8 + 1 + 246 + 4 = 259, the longest path that fits MAX_PATH with its closing
        // null.
        row.name = std::wstring(c.total - m_root.size() - 1 - 4, L'n');
        const BatchTarget target = planner.Plan(row);
        EXPECT_EQ(c.refused, FAILED(target.result));
        if (!c.refused) {
            EXPECT_EQ(c.total, target.target.size());
        }
    }
}

TEST_F(BatchPaths, LongCollectionFoldersAreShortenedApartFromEachOther) {
    // 230 + 1 + 5 + 1 + 25 + 12 = 274 characters for the working file of the longest episode.
    const std::wstring save = Folder(230);
    m_longest[L"abcde"] = std::wstring(25, L'e');
    m_longest[L"abcxy"] = std::wstring(25, L'e');
    // With a one letter episode the sum is 230 + 1 + 5 + 1 + 1 + 12 = 250, within the limit, so
    // this folder keeps its name.
    m_longest[L"short"] = L"e";
    // One planner serves the rows in order. Both long names are cut to "abc", so a number tells
    // them apart: the first seen gets ~1, the next ~2. A later "abcde" row must find ~1 again, and
    // its repeated "Ep" becomes "Ep (2)".
    CBatchPathPlanner planner(save, true, &m_longest);
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* expected;  // relative to the save folder
    } rows[] = {
        {L"abcde", L"Ep", L"abc~1\\Ep.MP4"},
        {L"abcxy", L"Ep", L"abc~2\\Ep.MP4"},
        {L"abcde", L"Ep2", L"abc~1\\Ep2.MP4"},
        {L"short", L"Ep", L"short\\Ep.MP4"},
        {L"abcde", L"Ep", L"abc~1\\Ep (2).MP4"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.expected);
        BatchRowNames row;
        row.hjId = 9;
        row.folderName = r.folder;
        row.name = r.name;
        const BatchTarget target = planner.Plan(row);
        // Stops at the first failure, since the numbers expected later depend on the rows before.
        ASSERT_EQ(S_OK, target.result) << target.why;
        EXPECT_EQ(save + L"\\" + r.expected, target.target);
    }
}

TEST_F(BatchPaths, WithoutTheAutomaticFolderEpisodesGoToTheSaveFolderItself) {
    // The save folder may come with or without a closing backslash; both must give the same path,
    // with a single separator.
    for (const std::wstring& save : {m_root, m_root + L"\\"}) {
        CBatchPathPlanner planner(save, false, &m_longest);
        BatchRowNames row;
        row.hjId = 9;
        row.folderName = L"Series";
        row.name = L"Ep";
        EXPECT_EQ(m_root + L"\\Ep.MP4", planner.Plan(row).target);
        // Only hjId changes here and the name still counts as taken, so repeats are found by the
        // target and not by the id.
        row.hjId = 0;
        EXPECT_EQ(m_root + L"\\Ep (2).MP4", planner.Plan(row).target) << "the same name twice";
    }
    CBatchPathPlanner unusable(L"", true, &m_longest);
    BatchRowNames row;
    row.name = L"Ep";
    EXPECT_TRUE(FAILED(unusable.Plan(row).result)) << "no save folder";
}

}  // namespace
