// Row searches by what the rows' nodes say: which rows each search visits, what matches, and
// that every search answers a row handle.
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

// Every search names its result the same way, so no caller mixes a row index with a handle.
static_assert(std::is_same<decltype(std::declval<CPlayListWnd&>().FindRowById(1, false)), HRPTITEM>::value,
              "FindRowById answers a row handle like the other searches");
// decltype never evaluates the call and declval needs no real window, so this is settled at
// compile time. A search changed to return an index would stop the build.
static_assert(std::is_same<decltype(std::declval<CPlayListWnd&>().FindChannelItem(nullptr, 1, false, false, false)),
                           HRPTITEM>::value,
              "FindChannelItem answers a row handle");

// Adds rows through the window's own insertion methods, so the searches read real row data. The
// nodes differ only in the values a search compares: kind, id, sub id, path and the flags.
class PlayListSearch : public PlayListFixture {
protected:
    // `subId` with `subIdFlag` gives a node a second identity besides `id`. Several searches below
    // differ only in which of the two they compare.
    HRPTITEM AddChannel(HRPTITEM parent, long id, const wchar_t* name, long kind = NODE_CHANNEL, long subId = 0,
                        bool subIdFlag = false) {
        ChannelNodeValues values;
        values.kind = kind;
        values.id = id;
        values.name = name;
        values.subId = subId;
        values.subIdFlag = subIdFlag;
        CComPtr<CChannelNodeStandin> node = NewChannelNode(values);
        // An extra reference that keeps the node alive until the fixture goes, even if its row is
        // deleted earlier.
        m_channels.push_back(node);
        HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), node, parent, RPTI_LAST, 0);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_NE(nullptr, row) << "row for " << id;
        return row;
    }
    // Unlike AddChannel, no reference is kept here, so after the statement the node lives only
    // through what the insertion holds.
    HRPTITEM AddFile(HRPTITEM parent, long id, const wchar_t* name, bool folder = false, const wchar_t* path = L"") {
        LocalFileValues values;
        values.id = id;
        values.name = name;
        values.folder = folder;
        values.path = path;
        HRPTITEM row = m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(values), parent, RPTI_LAST, 0);
        EXPECT_NE(nullptr, row) << "row for " << id;
        return row;
    }
    std::vector<CComPtr<CChannelNodeStandin>> m_channels;
};

// Today{1, 2{4}}, 3 at the top, a local file 1 in a folder group.
TEST_F(PlayListSearch, RowByIdLooksOnlyAtChildrenOfTopLevelRows) {
    HRPTITEM today = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    HRPTITEM one = AddChannel(today, 1, L"one");
    HRPTITEM two = AddChannel(today, 2, L"two");
    AddChannel(two, 4, L"four");
    AddChannel(RPTI_ROOT, 3, L"three");
    HRPTITEM tv = AddChannel(today, 9, L"tv", NODE_TVCHANNEL);
    HRPTITEM virtualChannel = AddChannel(today, 7, L"virtual", NODE_VCHANNEL);
    AddChannel(today, 5, L"recommended", NODE_RECOMMENDED);
    HRPTITEM local = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
    HRPTITEM file = AddFile(local, 1, L"file");
    const struct {
        long id;
        bool local;
        HRPTITEM row;
    } cases[] = {
        {1, false, one}, {2, false, two}, {4, false, nullptr}, {3, false, nullptr}, {9, false, tv},
        {7, false, virtualChannel}, {5, false, nullptr}, {0, false, nullptr}, {-1, false, nullptr},
        {1, true, file}, {2, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.local ? " local" : ""));
        EXPECT_EQ(c.row, m_wnd->FindRowById(c.id, c.local));
    }
}

// Without recursion the direct children are compared whether or not they have children, so 10
// finds the programme. With recursion a row with children is only searched, so 10 gives null and
// 11 finds the episode. Files follow the same rule: 32 is reached through two folders only when
// recursing.
TEST_F(PlayListSearch, ChannelItemComparesOnlyRowsWithoutChildrenWhenRecursing) {
    HRPTITEM programme = AddChannel(RPTI_ROOT, 10, L"programme");
    HRPTITEM episode = AddChannel(programme, 11, L"e11");
    // Carries two numbers, 20 as id and 99 as sub id. Searching by sub id finds 99 and not 20, and
    // a plain search finds 20.
    HRPTITEM sub = AddChannel(RPTI_ROOT, 20, L"sub", NODE_VCHANNEL, 99, true);
    HRPTITEM folder = AddFile(RPTI_ROOT, 30, L"folder", true);
    HRPTITEM inner = AddFile(folder, 31, L"inner", true);
    HRPTITEM deep = AddFile(inner, 32, L"deep");
    const struct {
        long id;
        bool recurse, bySub, local;
        HRPTITEM row;
    } cases[] = {
        {10, false, false, false, programme}, {10, true, false, false, nullptr}, {11, true, false, false, episode},
        {11, false, false, false, nullptr},   {99, false, true, false, sub},     {20, false, true, false, nullptr},
        {20, false, false, false, sub},       {32, true, false, true, deep},     {32, false, false, true, nullptr},
        {30, false, false, true, folder},     {0, true, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " recurse " << c.recurse << " by sub " << c.bySub << " local "
                                        << c.local);
        EXPECT_EQ(c.row, m_wnd->FindChannelItem(RPTI_ROOT, c.id, c.recurse, c.bySub, c.local));
    }
}

TEST_F(PlayListSearch, ChildByIdsSkipsChannelsAddressedBySubId) {
    HRPTITEM programme = AddChannel(RPTI_ROOT, 10, L"programme");
    // Shares id 11 with the next row and comes first, so a search that ignored sub ids would
    // return this row instead of the plain one.
    AddChannel(programme, 11, L"by sub id", NODE_CHANNEL, 5, true);
    HRPTITEM plain = AddChannel(programme, 11, L"plain");
    // The flag alone does not hide a row. With sub id 0 the channel is still found by its id, 12.
    HRPTITEM flagOnly = AddChannel(programme, 12, L"flag, sub id 0", NODE_CHANNEL, 0, true);
    HRPTITEM lone = AddChannel(RPTI_ROOT, 13, L"lone");
    EXPECT_EQ(plain, m_wnd->FindChildByIds(programme, 11, false));
    EXPECT_EQ(flagOnly, m_wnd->FindChildByIds(programme, 12, false));
    // The last argument extends the search one level down. The root's own children do not include
    // 11, which is why the same call with false gives null.
    EXPECT_EQ(plain, m_wnd->FindChildByIds(RPTI_ROOT, 11, true)) << "one level below the root's children";
    EXPECT_EQ(nullptr, m_wnd->FindChildByIds(RPTI_ROOT, 11, false));
    EXPECT_EQ(lone, m_wnd->FindChildByIds(lone, 13, false)) << "a childless parent is compared itself";
    // Id 0 is refused, even with the deeper search switched on.
    EXPECT_EQ(nullptr, m_wnd->FindChildByIds(programme, 0, true));
}

TEST_F(PlayListSearch, LocalItemByIdSearchesLevelOneRowsAndMatchesVirtualChannelsBySubId) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupUnWatch, L"To watch");
    HRPTITEM programme = AddChannel(RPTI_ROOT, 40, L"programme");
    // Built by hand because AddChannel has no parameter for isCollection, which this nested row
    // needs.
    ChannelNodeValues values;
    values.id = 41;
    values.name = L"nested programme";
    values.isCollection = true;
    CComPtr<CChannelNodeStandin> nested = NewChannelNode(values);
    HRPTITEM parent = m_wnd->InsertChannelRow(&Ctrl(), nested, programme, RPTI_LAST, 0);
    // The search goes into rows of this level, so a wrong level here would make the checks below
    // fail for another reason.
    ASSERT_EQ(1, Level(parent));
    HRPTITEM inside = AddChannel(parent, 42, L"inside");
    HRPTITEM virtualChannel = AddChannel(group, 43, L"virtual", NODE_VCHANNEL, 77, true);
    HRPTITEM folder = AddFile(group, 50, L"folder", true);
    HRPTITEM file = AddFile(folder, 51, L"file");
    EXPECT_EQ(inside, m_wnd->FindLocalItemById(programme, 42, false));
    EXPECT_EQ(nullptr, m_wnd->FindLocalItemById(programme, 41, false)) << "level-1 rows are searched, not compared";
    // A virtual channel is known to this search by its sub id, 77. Its own id, 43, finds nothing,
    // the reverse of the plain search in FindChannelItem.
    EXPECT_EQ(virtualChannel, m_wnd->FindLocalItemById(group, 77, false));
    EXPECT_EQ(nullptr, m_wnd->FindLocalItemById(group, 43, false));
    // The folder is entered although it is a file node and not a programme, so the local search
    // reaches files one folder down.
    EXPECT_EQ(file, m_wnd->FindLocalItemById(group, 51, true));
    EXPECT_EQ(nullptr, m_wnd->FindLocalItemById(group, 0, true));
}

// Here a folder can be the answer itself, with or without children, where the recursive
// FindChannelItem only enters it. Callers that look for a folder by id depend on that difference.
TEST_F(PlayListSearch, LocalFileByIdComparesFoldersAndSearchesIntoThem) {
    HRPTITEM folder = AddFile(RPTI_ROOT, 60, L"folder", true);
    HRPTITEM inner = AddFile(folder, 61, L"inner", true);
    HRPTITEM file = AddFile(inner, 62, L"file");
    EXPECT_EQ(folder, m_wnd->FindLocalFileById(RPTI_ROOT, 60, false));
    EXPECT_EQ(inner, m_wnd->FindLocalFileById(folder, 61, false));
    // The file lies two folders down. Without recursion only the direct children are compared, so
    // the next call needs true to reach it.
    EXPECT_EQ(nullptr, m_wnd->FindLocalFileById(RPTI_ROOT, 62, false));
    EXPECT_EQ(file, m_wnd->FindLocalFileById(RPTI_ROOT, 62, true));
    EXPECT_EQ(file, m_wnd->FindLocalFileById(file, 62, false)) << "a childless parent is compared itself";
}

TEST_F(PlayListSearch, PlayableItemByPathFindsFilesAndCloudItemsOnly) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, PlayGroupLocal, L"Local");
    HRPTITEM folder = AddFile(group, 70, L"folder", true, L"C:\\videos");
    HRPTITEM file = AddFile(folder, 71, L"file", false, L"C:\\videos\\a.mp4");
    ChannelNodeValues values;
    values.id = 72;
    values.name = L"cloud";
    values.cloudItem = true;
    values.localPath = L"C:\\cloud\\b.mp4";
    CComPtr<CChannelNodeStandin> cloud = NewChannelNode(values);
    HRPTITEM cloudRow = m_wnd->InsertChannelRow(&Ctrl(), cloud, group, RPTI_LAST, 0);
    // The same values are reused, so cloudItem is still true and a path is set. What excludes the
    // second node is therefore its kind.
    values.id = 73;
    values.kind = NODE_VCHANNEL;
    values.name = L"virtual";
    values.localPath = L"C:\\cloud\\c.mp4";
    CComPtr<CChannelNodeStandin> virtualChannel = NewChannelNode(values);
    m_wnd->InsertChannelRow(&Ctrl(), virtualChannel, group, RPTI_LAST, 0);
    // The CComBSTR objects own their strings and free them when the test ends, so no path needs
    // freeing by hand.
    CComBSTR a(L"C:\\videos\\a.mp4"), b(L"C:\\cloud\\b.mp4"), c(L"C:\\cloud\\c.mp4"), folderPath(L"C:\\videos"),
        empty(L"");
    EXPECT_EQ(file, m_wnd->FindPlayableItemByPath(RPTI_ROOT, a));
    EXPECT_EQ(cloudRow, m_wnd->FindPlayableItemByPath(RPTI_ROOT, b));
    EXPECT_EQ(nullptr, m_wnd->FindPlayableItemByPath(RPTI_ROOT, c)) << "a virtual channel is never matched by path";
    EXPECT_EQ(nullptr, m_wnd->FindPlayableItemByPath(RPTI_ROOT, folderPath)) << "a folder with files is searched, not matched";
    // An empty path and a null one both give no row, so an item without a stored path cannot be
    // hit by a caller that has none either.
    EXPECT_EQ(nullptr, m_wnd->FindPlayableItemByPath(RPTI_ROOT, empty));
    EXPECT_EQ(nullptr, m_wnd->FindPlayableItemByPath(RPTI_ROOT, nullptr));
}

TEST_F(PlayListSearch, PlayingRowIsTheDeepestMarkedRow) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    ChannelNodeValues values;
    values.id = 80;
    values.name = L"programme";
    values.isCollection = true;
    CComPtr<CChannelNodeStandin> node = NewChannelNode(values);
    HRPTITEM programme = m_wnd->InsertChannelRow(&Ctrl(), node, group, RPTI_LAST, 0);
    AddChannel(programme, 81, L"e81");
    HRPTITEM episode = AddChannel(programme, 82, L"e82");
    // Marks the episode and, as the next check shows, its ancestors. FindPlayingRow must then
    // answer the deepest marked row, not the group it meets first.
    ASSERT_TRUE(m_wnd->SetPlayingFlag(&Ctrl(), episode, true, false));
    EXPECT_TRUE(State(group) & ROWSTATE_PLAYING) << "the mark climbs to every ancestor";
    EXPECT_EQ(episode, m_wnd->FindPlayingRow(RPTI_ROOT, false));
    EXPECT_EQ(nullptr, m_wnd->FindPlayingRow(RPTI_ROOT, true));
    // Answers the row that was playing and takes the mark off its ancestors too. A mark left on
    // the group would make it look as if something below still played.
    EXPECT_EQ(episode, m_wnd->ClearPlayingFlag(&Ctrl(), RPTI_ROOT, false));
    EXPECT_FALSE(State(group) & ROWSTATE_PLAYING);
    // Sets the marks by hand on the programme and the group but on neither episode, a state
    // SetPlayingFlag did not produce above. The search then settles for the programme.
    CPlayListUtils::SetRowStateBits(&Ctrl(), programme, ROWSTATE_PLAYING, false);
    CPlayListUtils::SetRowStateBits(&Ctrl(), group, ROWSTATE_PLAYING, false);
    EXPECT_EQ(programme, m_wnd->FindPlayingRow(RPTI_ROOT, false)) << "a level-1 row with nothing marked below";
}

TEST_F(PlayListSearch, MovingThePlayingMarkWithoutAProgrammeOnlyClearsIt) {
    HRPTITEM group = AddKindRow(RPTI_ROOT, WatchGroupToday, L"Today");
    ChannelNodeValues values;
    values.id = 90;
    values.name = L"programme";
    values.isCollection = true;
    CComPtr<CChannelNodeStandin> node = NewChannelNode(values);
    HRPTITEM programme = m_wnd->InsertChannelRow(&Ctrl(), node, group, RPTI_LAST, 0);
    HRPTITEM episode = AddChannel(programme, 91, L"e91");
    HRPTITEM other = AddChannel(programme, 92, L"e92");
    // The episode id comes before the programme id. Nothing is playing yet, so this first call
    // only sets marks.
    ASSERT_EQ(episode, m_wnd->MovePlayingFlag(&Ctrl(), RPTI_ROOT, 91, 90));
    EXPECT_TRUE(State(episode) & ROWSTATE_PLAYING);
    EXPECT_TRUE(State(episode) & ROWSTATE_LASTWATCHED);
    // Both marks leave episode 91 and land on 92. If the last-watched bit stayed behind, one
    // programme would show two last-watched episodes.
    EXPECT_EQ(other, m_wnd->MovePlayingFlag(&Ctrl(), RPTI_ROOT, 92, 90));
    EXPECT_FALSE(State(episode) & ROWSTATE_PLAYING);
    EXPECT_FALSE(State(episode) & ROWSTATE_LASTWATCHED) << "the last-watched mark moved along";
    EXPECT_TRUE(State(other) & ROWSTATE_LASTWATCHED);
    // Episode 91 still has a row, so the null answer is due to the programme id -1. The old mark
    // on 92 is removed all the same, as the next check confirms.
    EXPECT_EQ(nullptr, m_wnd->MovePlayingFlag(&Ctrl(), RPTI_ROOT, 91, -1));
    EXPECT_EQ(nullptr, m_wnd->FindPlayingRow(RPTI_ROOT, false));
}

TEST_F(PlayListSearch, OrderAndCatalogueSearchesAndTheLastDescendant) {
    HRPTITEM programme = AddChannel(RPTI_ROOT, 100, L"programme");
    CatalogNodeValues values;
    values.id = 2;
    values.name = L"part 2";
    CComPtr<CCatalogNodeStandin> part = NewCatalogNode(values, {});
    HRPTITEM catalogue = m_wnd->InsertCatalogRow(&Ctrl(), part, programme, RPTI_LAST, true);
    ChannelNodeValues episode;
    episode.id = 101;
    episode.name = L"seven";
    episode.orderNumber = 7;
    CComPtr<CChannelNodeStandin> seven = NewChannelNode(episode);
    HRPTITEM sevenRow = m_wnd->InsertChannelRow(&Ctrl(), seven, catalogue, RPTI_LAST, 0);
    // The row's number is the left operand: 7 is greater than 5, so the row matches. The search
    // also goes into the catalogue, since the episode is not a direct child of the programme.
    EXPECT_EQ(sevenRow, m_wnd->FindChannelRowByOrder(programme, 5, CPlayListWnd::IsGreater));
    // Strict comparison: 7 is not less than 7, so an equal order number finds nothing.
    EXPECT_EQ(nullptr, m_wnd->FindChannelRowByOrder(programme, 7, CPlayListWnd::IsLess));
    // Compares catalogue ids with the same comparison functions. Id 2 equals 2, while the strict
    // greater-than below leaves no match.
    EXPECT_EQ(catalogue, m_wnd->FindCatalogRowBy(programme, 2, CPlayListWnd::IsEqual));
    EXPECT_EQ(nullptr, m_wnd->FindCatalogRowBy(programme, 2, CPlayListWnd::IsGreater));
    // Follows the last child at each level: programme, then catalogue, then episode.
    EXPECT_EQ(sevenRow, m_wnd->FindLastDescendant(RPTI_ROOT));
    // A row without children has no descendant and is not returned in its own place.
    EXPECT_EQ(nullptr, m_wnd->FindLastDescendant(sevenRow));
}

}  // namespace
}  // namespace playlist_tests
