// Rows made from the host's nodes: which nodes become rows, at which level and with which
// state, in which order collections land, and what bad nodes and collections leave.
#include <windows.h>
#include <cwctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListGroups.h"
#include "standins/host/ChannelNodeStandin.h"
#include "standins/host/NodeCollectionStandin.h"
#include "standins/host/PlayListNodes.h"
#include "tests/playlist/support/PlayListFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TraceLines.h"

namespace playlist_tests {
namespace {

using namespace host_standins;

CComPtr<IDispatch> Channel(long id, const wchar_t* name, bool programme = false) {
    ChannelNodeValues values;
    values.id = id;
    values.name = name;
    values.isCollection = programme;
    return CComPtr<IDispatch>(NewChannelNode(values));
}

using PlayListInsert = PlayListFixture;

// The style level of a channel row: programmes are parents except in the favourites list
// and directly under the "to watch" and "recommended" groups.
TEST_F(PlayListInsert, ChannelLevelFollowsListParentAndProgrammeFlag) {
    // Level 1 is a parent row and level 2 a plain one. The same programme gets 1 under
    // WatchGroupToday but 2 under WatchGroupUnWatch, while a channel that is no programme gets 2
    // in both cases where it appears.
    const struct {
        long listType;
        long parentKind;  // 0: the root
        bool programme;
        int level;
    } cases[] = {
        {LISTTYPE_RECENT, 0, true, 1},
        {LISTTYPE_RECENT, 0, false, 2},
        {LISTTYPE_RECENT, WatchGroupToday, true, 1},
        {LISTTYPE_RECENT, WatchGroupUnWatch, true, 2},
        {LISTTYPE_RECENT, WatchGroupRecommend, true, 2},
        {LISTTYPE_RECENT, WatchGroupUnWatch, false, 2},
        {LISTTYPE_FAVORITES, 0, true, 2},
        {LISTTYPE_FAVORITES, FavGroupToday, true, 2},
        {LISTTYPE_LOCALFILES, PlayGroupTV, true, 1},
    };
    for (const auto& c : cases) {
        // The trace names the failing case, since all cases share the same assertion lines. The
        // parent kind is printed in hex.
        SCOPED_TRACE(testing::Message() << "list " << c.listType << " parent " << std::hex << c.parentKind
                                        << " programme " << c.programme);
        m_wnd->FilterList(c.listType, true);
        // The switch of list comes first and the clearing second, so neither rows of the previous
        // case nor rows of the new list remain.
        Model().DeleteAllItems();
        HRPTITEM parent = c.parentKind ? AddKindRow(RPTI_ROOT, c.parentKind, L"Group") : RPTI_ROOT;
        CComQIPtr<IChannelInfo> channel(Channel(5, L"Five", c.programme));
        HRPTITEM row = m_wnd->InsertChannelRow(&Ctrl(), channel, parent, RPTI_LAST, 0);
        // Level and Key below read from the row, so a null row has to end the test here.
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.level, Level(row));
        EXPECT_EQ(5u, Key(row)) << "the channel id is the row's key";
    }
}

// Three sources feed the state: the pinned flag comes from the node, the reversed flag from the
// window's marks by channel id, and the last-watched flag from the caller's argument.
TEST_F(PlayListInsert, RowStateComesFromTheNodeAndTheMarks) {
    ChannelNodeValues values;
    values.id = 12;
    values.name = L"Pinned";
    values.pinned = true;
    CComPtr<CChannelNodeStandin> pinned = NewChannelNode(values);
    // The values object is reused, so pinned must be cleared below, or the second row would carry
    // that flag as well.
    values.id = 13;
    values.name = L"Reversed";
    values.pinned = false;
    CComPtr<CChannelNodeStandin> reversed = NewChannelNode(values);
    m_wnd->Marks().SetReversed(13, false, true);

    HRPTITEM a = m_wnd->InsertChannelRow(&Ctrl(), pinned, RPTI_ROOT, RPTI_LAST, ROWSTATE_LASTWATCHED);
    HRPTITEM b = m_wnd->InsertChannelRow(&Ctrl(), reversed, RPTI_ROOT, RPTI_LAST, 0);
    // The bits the control keeps for itself are masked out. The rest is compared for equality, so
    // a flag that should not be there fails the test too.
    const UINT mine = ~RPTIS_CONTROLBITS;
    EXPECT_EQ(RPTIS_OWNERDRAW | ROWSTATE_PINNED | ROWSTATE_LASTWATCHED, State(a) & mine);
    EXPECT_EQ(RPTIS_OWNERDRAW | ROWSTATE_REVERSED, State(b) & mine);
}

TEST_F(PlayListInsert, NodesWithoutAnIdOrListGiveNoRow) {
    CComQIPtr<IChannelInfo> noId(Channel(0, L"No id"));
    EXPECT_EQ(nullptr, m_wnd->InsertChannelRow(&Ctrl(), noId, RPTI_ROOT, RPTI_LAST, 0));

    // This catalogue has an episode and the last argument is true, so the id 0 alone is what
    // denies it a row.
    CatalogNodeValues catalogue;
    catalogue.id = 0;
    catalogue.name = L"Zero";
    CComPtr<CCatalogNodeStandin> zero = NewCatalogNode(catalogue, {Channel(1, L"One")});
    EXPECT_EQ(nullptr, m_wnd->InsertCatalogRow(&Ctrl(), zero, RPTI_ROOT, RPTI_LAST, true));
    catalogue.id = 3;
    catalogue.name = L"Empty";
    CComPtr<CCatalogNodeStandin> empty;
    // Attach takes over the reference the new object starts with. A plain assignment would add a
    // second one that nothing releases.
    empty.Attach(new CCatalogNodeStandin(catalogue));  // no child list at all
    // The last argument decides about a catalogue without a child list: false gives no row, and
    // true, in the next call, keeps an empty one.
    EXPECT_EQ(nullptr, m_wnd->InsertCatalogRow(&Ctrl(), empty, RPTI_ROOT, RPTI_LAST, false));
    HRPTITEM kept = m_wnd->InsertCatalogRow(&Ctrl(), empty, RPTI_ROOT, RPTI_LAST, true);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(1, Level(kept));
    EXPECT_EQ(L"Empty", Tree());

    LocalFileValues file;
    file.id = 0;
    file.name = L"No id";
    EXPECT_EQ(nullptr, m_wnd->InsertLocalFileRow(&Ctrl(), NewLocalFileNode(file), RPTI_ROOT, RPTI_LAST, 0));
    // The tree still holds just the one kept row, so the refused nodes left nothing behind.
    EXPECT_EQ(L"Empty", Tree());
}

TEST_F(PlayListInsert, CatalogueRowsCarryTheirEpisodes) {
    CatalogNodeValues values;
    values.id = 2;
    values.name = L"1-3";
    CComPtr<CCatalogNodeStandin> catalogue = NewCatalogNode(values, {Channel(11, L"e1"), Channel(12, L"e2"), Channel(13, L"e3")});
    CComPtr<IDispatch> programme = Channel(10, L"Show", true);
    // A single node returns its row, which then serves as the parent for the collection.
    HRPTITEM row = m_wnd->InsertNodes(programme, RPTI_ROOT, RPTI_LAST);
    ASSERT_NE(nullptr, row);
    // A collection returns null even though its rows are inserted, so null here does not mean
    // failure. Rows have to be found by path afterwards.
    EXPECT_EQ(nullptr, m_wnd->InsertNodes(MakeNodeCollection({CComPtr<IDispatch>(catalogue)}), row, RPTI_LAST));
    EXPECT_EQ(L"Show{1-3{e1,e2,e3}}", Tree());
    // The catalogue is a parent row at level 1 and its episodes are plain rows at level 2,
    // although the catalogue itself sits below a programme.
    EXPECT_EQ(1, Level(RowAt(L"Show/1-3")));
    EXPECT_EQ(2, Level(RowAt(L"Show/1-3/e2")));
}

TEST_F(PlayListInsert, CollectionsKeepTheirOrderAtTheEndAndReverseAtTheStart) {
    std::vector<CComPtr<IDispatch>> nodes = {Channel(1, L"a"), Channel(2, L"b"), Channel(3, L"c")};
    m_wnd->InsertNodes(MakeNodeCollection(nodes), RPTI_ROOT, RPTI_LAST);
    EXPECT_EQ(L"a,b,c", Tree());
    Model().DeleteAllItems();
    // Each node is put in front of the one before it, so the tree grows as "a", then "b,a", then
    // "c,b,a". A caller that wants the collection's order has to insert with RPTI_LAST.
    m_wnd->InsertNodes(MakeNodeCollection(nodes), RPTI_ROOT, RPTI_FIRST);
    EXPECT_EQ(L"c,b,a", Tree());
}

// A programme the user reversed shows its episodes the other way round once they are in;
// a list that holds more than episodes keeps its order.
TEST_F(PlayListInsert, AReversedProgrammeGetsItsEpisodesReversed) {
    ChannelNodeValues values;
    values.id = 30;
    values.name = L"Show";
    values.isCollection = true;
    CComPtr<CChannelNodeStandin> show = NewChannelNode(values);
    // The mark is stored under the programme's id 30. It is set before the episodes arrive,
    // because their insertion is what applies it.
    m_wnd->Marks().SetReversed(30, false, true);
    HRPTITEM row = m_wnd->InsertNodes(static_cast<IChannelInfo*>(show.p), RPTI_ROOT, RPTI_LAST);
    ASSERT_NE(nullptr, row);
    // The collection is given the programme as its owner, which links the episodes to the mark.
    // The parent row is passed separately.
    m_wnd->InsertNodes(MakeNodeCollection({Channel(31, L"e1"), Channel(32, L"e2"), Channel(33, L"e3")}, show), row,
                       RPTI_LAST);
    EXPECT_EQ(L"Show{e3,e2,e1}", Tree());
    CatalogNodeValues catalogue;
    catalogue.id = 4;
    catalogue.name = L"part";
    // With TRUE the children go and the row itself stays, which is why it can be used as the
    // parent again just below.
    Model().DeleteItem(row, TRUE);
    // The mark is still set, but the catalogue among the nodes stops the reversal. Reversed, the
    // result would read "part,e1" instead of "e1,part".
    m_wnd->InsertNodes(MakeNodeCollection({Channel(31, L"e1"), CComPtr<IDispatch>(NewCatalogNode(catalogue, {Channel(34, L"e4")}))},
                                          show),
                       row, RPTI_LAST);
    EXPECT_EQ(L"Show{e1,part{e4}}", Tree());
}

TEST_F(PlayListInsert, ASingleSubIdEpisodeGetsNoRow) {
    ChannelNodeValues owner;
    owner.id = 40;
    owner.subIdFlag = true;
    owner.isCollection = false;
    CComPtr<CChannelNodeStandin> single = NewChannelNode(owner);
    // The row is withheld when three things meet: the owner has subIdFlag, the owner is no
    // programme, and the collection holds one episode.
    m_wnd->InsertNodes(MakeNodeCollection({Channel(41, L"only")}, single), RPTI_ROOT, RPTI_LAST);
    EXPECT_EQ(L"", Tree());
    // A programme owner, or a second episode, lets the rows come.
    single->values().isCollection = true;
    // Only the owner's isCollection flag has changed since the call above, so that flag alone
    // makes the difference.
    m_wnd->InsertNodes(MakeNodeCollection({Channel(41, L"only")}, single), RPTI_ROOT, RPTI_LAST);
    EXPECT_EQ(L"only", Tree());
}

TEST_F(PlayListInsert, TheLastWatchedRowIsMarkedAndHandedOut) {
    const long lastWatched = 22;
    HRPTITEM out = nullptr;
    // Two nodes share the id 22. The first one sets the out pointer and the later one must not
    // replace it, so the result is "b" and not "b again".
    m_wnd->InsertNodes(MakeNodeCollection({Channel(21, L"a"), Channel(22, L"b"), Channel(22, L"b again")}), RPTI_ROOT,
                       RPTI_LAST, &lastWatched, &out);
    ASSERT_EQ(RowAt(L"b"), out) << "the first row of the id";
    EXPECT_TRUE(State(RowAt(L"b")) & ROWSTATE_LASTWATCHED);
    EXPECT_FALSE(State(RowAt(L"a")) & ROWSTATE_LASTWATCHED);
}

// These tests need real paths, because the missing mark and the DLNA sharing depend on whether the
// file exists on disk. The temporary folder is a member, so it is ready before SetUp runs.
class PlayListInsertFiles : public PlayListFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, as the tests use its window and model. A fatal failure
        // further down in SetUp keeps the test body from running.
        PlayListFixture::SetUp();
        m_folder = m_temp.path();
        m_present = m_temp.File(L"present.mp4");
        ASSERT_TRUE(testing_support::WriteFileBytes(m_present, "video"));
    }
    CComPtr<CLocalFileNodeStandin> File(long id, const std::wstring& name, const std::wstring& path, bool folder = false) {
        LocalFileValues values;
        values.id = id;
        values.name = name;
        values.path = path;
        values.folder = folder;
        return NewLocalFileNode(values);
    }
    testing_support::TempDir m_temp;
    std::wstring m_folder, m_present;
};

TEST_F(PlayListInsertFiles, AMissingFileIsMarkedAndAMissingFolderIsNot) {
    m_wnd->InsertLocalFileRow(&Ctrl(), File(1, L"present", m_present), RPTI_ROOT, RPTI_LAST, 0);
    // No file is created under this name, so the row is made all the same but carries the missing
    // mark.
    m_wnd->InsertLocalFileRow(&Ctrl(), File(2, L"gone", m_folder + L"\\gone.mp4"), RPTI_ROOT, RPTI_LAST, 0);
    m_wnd->InsertLocalFileRow(&Ctrl(), File(3, L"gone folder", m_folder + L"\\nothing", true), RPTI_ROOT, RPTI_LAST, 0);
    EXPECT_FALSE(State(RowAt(L"present")) & ROWSTATE_FILEMISSING);
    EXPECT_TRUE(State(RowAt(L"gone")) & ROWSTATE_FILEMISSING);
    // The folder's path does not exist either, yet its row stays unmarked: the missing mark
    // applies to files only.
    EXPECT_FALSE(State(RowAt(L"gone folder")) & ROWSTATE_FILEMISSING);
    EXPECT_EQ(2, Level(RowAt(L"present")));
    EXPECT_EQ(1, Level(RowAt(L"gone folder")));
}

// Every rebuild of a list inserts the same files again; the DLNA service hears of each path
// once, and again only after the file was taken back.
TEST_F(PlayListInsertFiles, AFileIsSharedWithDlnaOncePerPath) {
    ASSERT_TRUE(m_dlna);
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        Model().DeleteAllItems();
        // Each round makes a new node and a new row for the same path, so what prevents a second
        // share must be remembered outside both.
        m_wnd->InsertLocalFileRow(&Ctrl(), File(1, L"present", m_present), RPTI_ROOT, RPTI_LAST, 0);
    }
    // The same file under another letter case is the same file.
    std::wstring upper = m_present;
    // Windows finds the file under the upper-case name too, so it is not skipped as missing. The
    // count stays 1 because the path is recognised without regard to case.
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    m_wnd->InsertLocalFileRow(&Ctrl(), File(1, L"present", upper), RPTI_ROOT, RPTI_LAST, 0);
    EXPECT_EQ(1, m_dlna->shares());
    // A missing file is not shared at all.
    m_wnd->InsertLocalFileRow(&Ctrl(), File(2, L"gone", m_folder + L"\\gone.mp4"), RPTI_ROOT, RPTI_LAST, 0);
    EXPECT_EQ(1, m_dlna->shares());
    // Once the shares are forgotten, the next insertion of the same path is reported again, which
    // takes the cumulative count from 1 to 2.
    m_wnd->ForgetDlnaShares();
    m_wnd->InsertLocalFileRow(&Ctrl(), File(1, L"present", m_present), RPTI_ROOT, RPTI_LAST, 0);
    EXPECT_EQ(2, m_dlna->shares());
}

// Bad nodes and collections: a clear log line, no crash, and the good rows stay, once each.
TEST_F(PlayListInsert, BadNodesAndCollectionsLeaveTheGoodRows) {
    // The trace has to exist before the insertion, so that the lines logged during it can be
    // checked below.
    testing_support::TraceLines trace;
    ChannelNodeValues failing;
    failing.id = 50;
    failing.name = L"fails";
    failing.failEverySlot = true;
    // A node that says it is a channel but is none.
    CComPtr<IPlayListNode> notAChannel = MakePlainNode(NODE_CHANNEL, 51);
    CComPtr<CNodeCollectionStandin> collection = NewNodeCollection(
        {Channel(1, L"a"), CComPtr<IDispatch>(NewChannelNode(failing)), CComPtr<IDispatch>(notAChannel), Channel(2, L"b")});
    // The collection holds four nodes but claims six, so reading beyond the fourth yields nothing.
    // The logged "4 of 6" counts the nodes obtained, including the two bad ones, and not the two
    // rows made.
    collection->SetClaimedCount(6);
    EXPECT_EQ(nullptr, m_wnd->InsertNodes(static_cast<ILocalFileList*>(collection.p), RPTI_ROOT, RPTI_LAST));
    EXPECT_EQ(L"a,b", Tree());
    EXPECT_TRUE(trace.Has({L"PlayList::InsertNodes", L"4 of 6"}));
    // This line belongs to node 51, which reports the channel kind but offers no channel. The
    // failing node 50 cannot even report a kind, which gives the next message.
    EXPECT_TRUE(trace.Has({L"PlayList::InsertNodes", L"no channel"}));
    EXPECT_TRUE(trace.Has({L"PlayList::InsertNodes", L"without a kind"}));
    // A null source returns null and leaves the rows already present untouched.
    EXPECT_EQ(nullptr, m_wnd->InsertNodes(nullptr, RPTI_ROOT, RPTI_LAST));
    EXPECT_EQ(L"a,b", Tree());
}

}  // namespace
}  // namespace playlist_tests
