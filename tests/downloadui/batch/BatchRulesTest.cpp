// The batch dialog's rules that need no window: which definition a row gets, and where each
// checked episode is saved.
#include <windows.h>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "downloadui/BatchDefinitions.h"
#include "downloadui/BatchSavePaths.h"

namespace {

// One row of the choice table. definitions is a bit mask in which bit i stands for the definition
// with index i, so 1 | 4 | 16 offers indexes 0, 2 and 4. Negative values are not masks but marks
// for rows that have no bits.
struct DefinitionCase {
    const char* why;
    // An index like the one below, or -1 when the user has no preference.
    int preferred;
    long definitions;
    const wchar_t* name;
    // What the name turns back into under the same mask; -1 when the mask does not offer that
    // name.
    int index;
};

// The search goes down from the preference first and only then up. With preference 2 over 1 | 8,
// bit 0 is found below, so index 0 wins although index 3 is nearer. With 8 alone nothing lies at
// or below 2, and index 3 is taken.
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
        // The name goes back through the mask it was chosen from, so the two functions must agree.
        // A name alone does not decide the index: 高清 is 1 under 2 | 4, but -1 under 0, where it is
        // only the default.
        EXPECT_EQ(c.index, DefinitionIndexFromName(name, c.definitions));
    }
}

// With customDown 0 there is no preference, whatever the second setting holds. With customDown 1
// the second setting counts the other way round from the index: 0 gives 3, 1 gives 2 and 3 gives
// 0.
TEST(BatchDefinitions, TheSettingsGiveThePreferenceAndTheBitsGiveTheCombo) {
    const struct {
        int customDown, definitionDownEx, preferred;
    } settings[] = {{0, 0, -1}, {0, 3, -1}, {1, 0, 3}, {1, 3, 0}, {1, 1, 2}};
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s.customDown << "/" << s.definitionDownEx);
        EXPECT_EQ(s.preferred, PreferredDefinitionFromSettings(s.customDown, s.definitionDownEx));
    }
    // Bits that exist are handed on as they are. Without bits the second argument picks the mark:
    // 2 gives -1 and 1 gives -2, the two values for which ChooseDefinitionName is expected to
    // answer 超清 and 高清 above.
    EXPECT_EQ(6, RowDefinitions(6, 0));
    EXPECT_EQ(-1, RowDefinitions(0, 2));
    EXPECT_EQ(-2, RowDefinitions(0, 1));
    EXPECT_TRUE(HasSingleDefinition(2)) << "only 高清";
    EXPECT_TRUE(HasSingleDefinition(2 | 16)) << "原画 does not count";
    EXPECT_FALSE(HasSingleDefinition(1 | 8));
    // -1 has to be recognised as a mark before bits are counted: as a number it has every bit set
    // and would look like a row offering everything.
    EXPECT_TRUE(HasSingleDefinition(-1));
}

// --- Save paths ------------------------------------------------------------------------------

struct PathCase {
    const char* why;
    std::wstring folderName;
    std::wstring name;
    bool refused;
};

// Plans are pure string work on a root path, so the folders named here need not exist. The
// planners get a pointer to m_longest, which therefore has to outlive them.
class BatchPaths : public ::testing::Test {
protected:
    // Pads the root with f's to exactly length characters: 230 gives the 9 characters of
    // "C:\batch\" and 221 f's. A length of 9 or less gives just the root with its trailing
    // backslash.
    std::wstring Folder(size_t length) const {
        std::wstring folder = m_root;
        folder += L'\\';
        while (folder.size() < length) folder += L'f';
        return folder;
    }
    std::wstring m_root = L"C:\\batch";
    // Maps a collection's folder name to its longest episode name, without the extension. It
    // starts empty in each test.
    std::map<std::wstring, std::wstring> m_longest;
};

// Names that could lead out of the save folder are refused as a whole, not repaired, unlike the
// merely illegal characters further down. The episode and the collection are tried separately
// because both become parts of the path.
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
        // A new planner for each case: a planner remembers the targets it gave out, and a name met
        // twice would get a number.
        CBatchPathPlanner planner(m_root, true, &m_longest);
        BatchRowNames row;
        row.hjId = 5;
        row.folderName = c.folderName;
        row.name = c.name;
        const BatchTarget target = planner.Plan(row);
        EXPECT_EQ(c.refused, FAILED(target.result)) << target.why;
        if (c.refused) {
            // A refusal must leave no path behind that a caller could still use by mistake.
            EXPECT_TRUE(target.target.empty());
        } else {
            EXPECT_EQ(m_root + L"\\" + c.folderName + L"\\" + c.name + L".MP4", target.target);
        }
    }
}

// The suffix ".kyd.cfg" has 8 characters, so 251 + 8 = 259 is the last total that fits, and 252 is
// the first one refused.
TEST_F(BatchPaths, TargetsPastThePathLimitAreRefusedNotCut) {
    // The downloader's "<target>.kyd.cfg" must fit 259 characters too: targets stop at 251.
    const struct {
        size_t total;
        bool refused;
    } cases[] = {{250, false}, {251, false}, {252, true}, {259, true}, {260, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        CBatchPathPlanner planner(m_root, false, &m_longest);
        BatchRowNames row;
        // Takes the root, one backslash and ".MP4" off the total: for 251 that is 251 - 8 - 1 - 4
        // = 238 n's. The automatic folder is off, so no collection name adds to the length.
        row.name = std::wstring(c.total - m_root.size() - 1 - 4, L'n');
        const BatchTarget target = planner.Plan(row);
        EXPECT_EQ(c.refused, FAILED(target.result));
        if (!c.refused) {
            // An accepted target has its full length, which shows that nothing was cut to make it
            // fit.
            EXPECT_EQ(c.total, target.target.size());
        }
    }
}

// A folder is shortened because of its longest episode, even when the row at hand would fit: "Ep"
// in "abcde" needs only 230 + 1 + 5 + 1 + 2 + 12 = 251. Otherwise episodes of one collection could
// end up in different folders.
TEST_F(BatchPaths, LongCollectionFoldersAreShortenedApartFromEachOther) {
    // 230 + 1 + 5 + 1 + 25 + 12 = 274 characters for the working file of the longest episode.
    const std::wstring save = Folder(230);
    m_longest[L"abcde"] = std::wstring(25, L'e');
    m_longest[L"abcxy"] = std::wstring(25, L'e');
    // The longest working file here takes 230 + 1 + 5 + 1 + 1 + 12 = 250 characters, so this
    // folder keeps its name.
    m_longest[L"short"] = L"e";
    // One planner serves all the rows, and their order matters. "abcxy" gets ~2 because "abcde"
    // already holds ~1, the third row must find ~1 again, and the last one repeats the first and
    // so becomes "Ep (2)".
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
        ASSERT_EQ(S_OK, target.result) << target.why;
        EXPECT_EQ(save + L"\\" + r.expected, target.target);
    }
}

TEST_F(BatchPaths, WithoutTheAutomaticFolderEpisodesGoToTheSaveFolderItself) {
    // The save folder may come with or without its trailing backslash; either way exactly one
    // separates it from the file name.
    for (const std::wstring& save : {m_root, m_root + L"\\"}) {
        CBatchPathPlanner planner(save, false, &m_longest);
        BatchRowNames row;
        row.hjId = 9;
        row.folderName = L"Series";
        row.name = L"Ep";
        EXPECT_EQ(m_root + L"\\Ep.MP4", planner.Plan(row).target);
        row.hjId = 0;
        EXPECT_EQ(m_root + L"\\Ep (2).MP4", planner.Plan(row).target) << "the same name twice";
    }
    // Construction accepts the empty folder; the failure shows up in the result of Plan.
    CBatchPathPlanner unusable(L"", true, &m_longest);
    BatchRowNames row;
    row.name = L"Ep";
    EXPECT_TRUE(FAILED(unusable.Plan(row).result)) << "no save folder";
}

struct NameCase {
    const char* why;
    std::wstring folderName;
    std::wstring name;
    std::wstring expected;  // relative to the save folder; empty: refused
};

// Cleaning has two forms: a forbidden or control character and a lone surrogate become one
// underscore each, while invisible format characters vanish. Refusal is left for names with
// nothing usable after that, and for device names.
TEST_F(BatchPaths, NamesTheFileSystemCannotMakeAreMadeLegalOrRefused) {
    const std::wstring rlo(1, wchar_t(0x202E));
    // In the first case * becomes _, ?< become __, >|" become ___ and the last quote _, giving "Ep
    // _1__a___b_". "C\x200BON" turns into CON only once the zero-width character is gone, so the
    // device check has to follow the cleaning. A collection loses its trailing dots and blanks.
    // Some literals are split because a hex escape would swallow a following digit.
    const NameCase cases[] = {
        {"characters no file name may hold", L"Series", L"Ep *1?<a>|\"b\"", L"Series\\Ep _1__a___b_.MP4"},
        {"control characters", L"Series", L"Ep\t1\x7F", L"Series\\Ep_1_.MP4"},
        {"a right-to-left override shows another extension", L"Series", L"gpj." + rlo + L"exe",
         L"Series\\gpj.exe.MP4"},
        {"zero-width and other format characters", L"Series", std::wstring(L"E\x200Bp\xFEFF") + L"\x2066" + L"1",
         L"Series\\Ep1.MP4"},
        {"a tag character beyond the first plane", L"Series", L"Ep\xDB40\xDC41", L"Series\\Ep.MP4"},
        {"a lone surrogate", L"Series", L"Ep\xD800", L"Series\\Ep_.MP4"},
        {"a collection ending in a blank", L"Series ", L"Ep", L"Series\\Ep.MP4"},
        {"a collection ending in dots and blanks", L"Series. .", L"Ep", L"Series\\Ep.MP4"},
        {"a collection with forbidden characters", L"Who? \"Me\"", L"Ep", L"Who_ _Me_\\Ep.MP4"},
        {"an episode of format characters alone", L"Series", rlo + L"\x200B", L""},
        {"a collection of blanks and dots alone", L" . ", L"Ep", L""},
        {"a device name after cleaning", L"Series", L"C\x200BON", L""},
        {"a collection named like a device", L"nul", L"Ep", L""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        CBatchPathPlanner planner(m_root, true, &m_longest);
        BatchRowNames row;
        row.hjId = 5;
        row.folderName = c.folderName;
        row.name = c.name;
        const BatchTarget target = planner.Plan(row);
        if (c.expected.empty()) {
            EXPECT_TRUE(FAILED(target.result)) << target.target.size();
            EXPECT_TRUE(target.target.empty());
            continue;
        }
        ASSERT_EQ(S_OK, target.result) << target.why;
        EXPECT_EQ(m_root + L"\\" + c.expected, target.target);
        // Every accepted case in this table differs from the name given, so the flag must be set
        // each time; the names below check the opposite.
        EXPECT_TRUE(target.renamed) << "the change was not told";
    }
    // Names the file system takes as they are stay so, even a trailing dot before ".MP4".
    for (const wchar_t* name : {L"Ep (1) - a.b", L"Ep.", L"第1集 [高清]"}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(wcslen(name)));
        CBatchPathPlanner planner(m_root, true, &m_longest);
        BatchRowNames plain;
        plain.hjId = 5;
        plain.folderName = L"Series";
        plain.name = name;
        const BatchTarget target = planner.Plan(plain);
        EXPECT_EQ(m_root + L"\\Series\\" + name + L".MP4", target.target);
        EXPECT_FALSE(target.renamed);
    }
}

// The map's key has to be the cleaned name "Show". Under the raw "Show. " the planner would not
// find the long episode and would leave the folder unshortened.
TEST_F(BatchPaths, TheLongestNameIsLookedUpUnderTheFolderAsItIsMade) {
    // 230 + 1 + 6 + 1 + 15 + 12 = 265: the longest episode of "Show." does not fit unshortened.
    const std::wstring save = Folder(230);
    std::wstring folder, file;
    bool changed = false;
    ASSERT_TRUE(BatchCollectionFolderName(L"Show. ", &folder, &changed));
    EXPECT_EQ(L"Show", folder);
    EXPECT_TRUE(changed);
    ASSERT_TRUE(BatchEpisodeFileName(std::wstring(15, L'e'), &file, &changed));
    // changed still holds true from the folder call, so this also proves that the function resets
    // the flag for a name it leaves alone.
    EXPECT_FALSE(changed);
    m_longest[folder] = file;
    CBatchPathPlanner planner(save, true, &m_longest);
    BatchRowNames row;
    row.hjId = 9;
    row.folderName = L"Show. ";
    row.name = L"Ep";
    const BatchTarget target = planner.Plan(row);
    ASSERT_EQ(S_OK, target.result) << target.why;
    EXPECT_EQ(save + L"\\Sho~1\\Ep.MP4", target.target);
    EXPECT_FALSE(BatchEpisodeFileName(L"..", &file, &changed)) << "a refused name counts for nothing";
}

}  // namespace
