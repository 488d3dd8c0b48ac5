// What a row says about itself: group ids, kinds, levels, the ancestors the features climb
// to, the state bits, and the scrolling that keeps an expanded row's children in view.
#include <vector>

#include <gtest/gtest.h>

#include "playlist/PlayListTypes.h"
#include "tests/playlist/support/PlayListFixture.h"

namespace playlist_tests {
namespace {

// Both constants lie between 0x7fffffdc and 0x7ffffffc, the lowest and highest plain numbers that
// the next test expects to be group ids.
constexpr long kSomeGroup = 0x7ffffffb;  // a date group
constexpr long kOtherGroup = 0x7fffffee;

// The table probes the edges: 0x7fffffdc is a group and 0x7fffffdb, one less, is not. Node kinds
// and the other special row kinds must stay outside the range, or code that climbs to a group
// would stop at an ordinary row.
TEST(PlayListRowKinds, GroupIdsAreTheRangeBelowThePlaceholder) {
    const struct {
        long value;
        bool group;
    } cases[] = {
        {0x7fffffdc, true},  {0x7ffffffc, true},  {ROW_EPGDAY, true}, {ROW_FOLDERHEADER, true},
        {0x7fffffdb, false}, {ROW_EPGPLACEHOLDER, false}, {ROW_LOCALFOLDER, false}, {ROW_FETCHFAILED, false},
        {ROW_LIVELOADING, false}, {NODE_CHANNEL, false}, {0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.group, IsGroupRowId(c.value));
    }
}

// The mapping is not one to one. Statuses 0 and 3 share the uploading bit, while 1, 7 and values
// outside the known ones, such as -1 and 9, give no bit at all.
TEST(PlayListRowKinds, EachCloudStatusHasItsOneBit) {
    const struct {
        long status;
        UINT bit;
    } cases[] = {
        {0, ROWSTATE_CLOUD_UPLOADING}, {3, ROWSTATE_CLOUD_UPLOADING}, {4, ROWSTATE_CLOUD_PAUSED},
        {5, ROWSTATE_CLOUD_UPLOADFAILED}, {8, ROWSTATE_CLOUD_STATUS8}, {2, ROWSTATE_CLOUD_IMPORTFAILED},
        {6, ROWSTATE_CLOUD_STATUS6}, {1, 0}, {7, 0}, {-1, 0}, {9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(c.bit, CloudStatusStateBit(c.status));
    }
}

using PlayListRowModel = PlayListFixture;

TEST_F(PlayListRowModel, KindOfNodeLessRowsIsTheirKindValue) {
    CReportCtrl3* ctrl = &Ctrl();
    HRPTITEM group = AddKindRow(RPTI_ROOT, kSomeGroup, L"Today");
    HRPTITEM placeholder = AddKindRow(group, ROW_EPGPLACEHOLDER, L"");
    EXPECT_EQ(kSomeGroup, CPlayListUtils::GetNodeType(ctrl, group));
    EXPECT_EQ(ROW_EPGPLACEHOLDER, CPlayListUtils::GetNodeType(ctrl, placeholder));
    // A null control or a null row gives 0, so a caller can compare the kind without checking its
    // arguments first.
    EXPECT_EQ(0, CPlayListUtils::GetNodeType(nullptr, group));
    EXPECT_EQ(0, CPlayListUtils::GetNodeType(ctrl, nullptr));
    EXPECT_EQ(nullptr, CPlayListUtils::GetRowNode(ctrl, group));
}

// GetTopLevelItem climbs until the parent is a group or the root. From Episode it passes Catalogue
// and stops at Programme, because Today is a group. Deep answers itself, since its parent Inner is
// a group, while GetRootAncestor ignores the inner group and goes on to Earlier. A row directly
// under the root is its own top item and has no root ancestor, so that column is null.
TEST_F(PlayListRowModel, TopLevelItemStopsBelowGroupsAndTheRoot) {
    CReportCtrl3* ctrl = &Ctrl();
    // Today{Programme{Catalogue{Episode}}}, Plain{Child}, Earlier{Inner{Deep}} with Inner a group too.
    HRPTITEM today = AddKindRow(RPTI_ROOT, kSomeGroup, L"Today");
    HRPTITEM programme = AddKindRow(today, 1, L"Programme");
    HRPTITEM catalogue = AddKindRow(programme, 1, L"Catalogue");
    HRPTITEM episode = AddKindRow(catalogue, 2, L"Episode");
    HRPTITEM plain = AddKindRow(RPTI_ROOT, 1, L"Plain");
    HRPTITEM child = AddKindRow(plain, 2, L"Child");
    HRPTITEM earlier = AddKindRow(RPTI_ROOT, kSomeGroup, L"Earlier");
    HRPTITEM inner = AddKindRow(earlier, kOtherGroup, L"Inner");
    HRPTITEM deep = AddKindRow(inner, 2, L"Deep");
    const struct {
        HRPTITEM row, top, root;
    } cases[] = {
        {episode, programme, today}, {catalogue, programme, today}, {programme, programme, today},
        {today, today, nullptr},     {child, plain, plain},         {plain, plain, nullptr},
        {deep, deep, earlier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Title(c.row));
        EXPECT_EQ(c.top, CPlayListUtils::GetTopLevelItem(ctrl, c.row));
        EXPECT_EQ(c.root, CPlayListUtils::GetRootAncestor(ctrl, c.row));
    }
    EXPECT_EQ(nullptr, CPlayListUtils::GetTopLevelItem(nullptr, episode));
    EXPECT_EQ(nullptr, CPlayListUtils::GetTopLevelItem(ctrl, nullptr));
}

TEST_F(PlayListRowModel, LevelOfARowThatWentIsZero) {
    CReportCtrl3* ctrl = &Ctrl();
    HRPTITEM group = AddKindRow(RPTI_ROOT, kSomeGroup, L"Today");
    HRPTITEM row = AddKindRow(group, 2, L"Row");
    EXPECT_EQ(1, CPlayListUtils::GetItemLevel(ctrl, row));
    // From here on `row` is a stale handle. The helpers must notice that it no longer names a row:
    // the level becomes 0 and the state change reports failure.
    ASSERT_TRUE(Model().DeleteItem(row, FALSE));
    EXPECT_EQ(0, CPlayListUtils::GetItemLevel(ctrl, row));
    EXPECT_FALSE(CPlayListUtils::SetRowStateBits(ctrl, row, ROWSTATE_PLAYING, false));
}

TEST_F(PlayListRowModel, StateBitsAreSetAndClearedAlone) {
    CReportCtrl3* ctrl = &Ctrl();
    HRPTITEM row = AddKindRow(RPTI_ROOT, kSomeGroup, L"Row");
    // The last argument chooses the direction: false sets the given bits, true clears them.
    ASSERT_TRUE(CPlayListUtils::SetRowStateBits(ctrl, row, ROWSTATE_PLAYING | ROWSTATE_FAVORITE, false));
    ASSERT_TRUE(CPlayListUtils::SetRowStateBits(ctrl, row, ROWSTATE_PLAYING, true));
    // Compares the whole state apart from the control's own bits, so a stray bit fails the test as
    // surely as a lost one. The owner-draw style was there from the insertion.
    EXPECT_EQ(RPTIS_OWNERDRAW | ROWSTATE_FAVORITE, State(row) & ~RPTIS_CONTROLBITS);
}

TEST_F(PlayListRowModel, ACloudRowCarriesOneCloudBit) {
    CReportCtrl3* ctrl = &Ctrl();
    HRPTITEM row = AddKindRow(RPTI_ROOT, 2, L"Upload");
    ASSERT_TRUE(CPlayListUtils::SetRowStateBits(ctrl, row, ROWSTATE_FAVORITE, false));
    ASSERT_TRUE(CPlayListUtils::SetCloudStatus(ctrl, row, 0));
    EXPECT_EQ(ROWSTATE_CLOUD_UPLOADING, State(row) & ROWSTATE_CLOUD_ALL);
    // Going from 0 to 4 has to drop the uploading bit as well as set the paused one. Testing
    // equality under the full cloud mask catches a leftover bit.
    ASSERT_TRUE(CPlayListUtils::SetCloudStatus(ctrl, row, 4));
    EXPECT_EQ(ROWSTATE_CLOUD_PAUSED, State(row) & ROWSTATE_CLOUD_ALL);
    // Status 1 has no bit, so setting it clears the cloud bits and still reports success. The
    // favourite bit, outside the mask, has to survive.
    ASSERT_TRUE(CPlayListUtils::SetCloudStatus(ctrl, row, 1));
    EXPECT_EQ(0u, State(row) & ROWSTATE_CLOUD_ALL);
    EXPECT_TRUE(State(row) & ROWSTATE_FAVORITE);
}

// A programme with many episodes expanded at the bottom of the view scrolls up just enough
// to show minVisible rows of its subtree, the programme among them.
TEST_F(PlayListRowModel, ExpandedSubtreeScrollsIntoView) {
    CReportCtrl3* ctrl = &Ctrl();
    constexpr int kFillers = 200;
    for (int i = 0; i < kFillers; ++i) AddKindRow(RPTI_ROOT, 2, L"Filler");
    HRPTITEM programme = AddKindRow(RPTI_ROOT, 1, L"Programme");
    for (int i = 0; i < 8; ++i) AddKindRow(programme, 2, L"Episode");
    ASSERT_TRUE(Model().Expand(programme, 1, FALSE));
    const int perPage = Model().GetCountPerPage(true);
    ASSERT_GT(perPage, 3);
    // The programme is the last whole row of the view.
    const int top = kFillers - (perPage - 1);
    // With 20 rows per page, top is 200 - 19 = 181. The view then shows rows 181 to 200, with the
    // programme at index 200 last and its episodes from 201 on below the edge.
    Model().SetScrollPos(SB_VERT, top);
    // The later positions are measured from `top`, so the control must have accepted it unclamped.
    ASSERT_EQ(top, Model().GetScrollPos(SB_VERT));
    ASSERT_TRUE(Model().IsItemVisible(Model().GetItemIndex(programme), TRUE));

    // Five rows are wanted and one is in view, so the list moves by four. With 20 rows per page it
    // goes from 181 to 185 and shows the programme and its first four episodes.
    EXPECT_EQ(1, CPlayListUtils::ScrollSubtreeIntoView(ctrl, programme, 5));
    EXPECT_EQ(top + 4, Model().GetScrollPos(SB_VERT));
    // Once in view, nothing moves.
    EXPECT_EQ(0, CPlayListUtils::ScrollSubtreeIntoView(ctrl, programme, 5));
    EXPECT_EQ(top + 4, Model().GetScrollPos(SB_VERT));
    // Asking for no rows is answered with 0 and leaves the list alone.
    EXPECT_EQ(0, CPlayListUtils::ScrollSubtreeIntoView(ctrl, programme, 0));
    // A subtree smaller than minVisible shows whole: the row and all its children.
    HRPTITEM small = AddKindRow(RPTI_ROOT, 1, L"Small");
    AddKindRow(small, 2, L"One");
    AddKindRow(small, 2, L"Two");
    ASSERT_TRUE(Model().Expand(small, 1, FALSE));
    // Puts the new row on the last line of the view. The scroll position is taken from the row's
    // index through IndexToPosition, as the rows above it now include the expanded episodes.
    Model().SetScrollPos(SB_VERT, Model().IndexToPosition(Model().GetItemIndex(small)) - (perPage - 1));
    const int before = Model().GetScrollPos(SB_VERT);
    // The subtree has three rows, fewer than the five asked for, so the move is capped at 3 - 1 =
    // 2 instead of 4.
    EXPECT_EQ(1, CPlayListUtils::ScrollSubtreeIntoView(ctrl, small, 5));
    EXPECT_EQ(before + 2, Model().GetScrollPos(SB_VERT));
}

TEST_F(PlayListRowModel, HotItemKeepsItsDistanceFromTheTop) {
    CReportCtrl3* ctrl = &Ctrl();
    std::vector<HRPTITEM> rows;
    for (int i = 0; i < 200; ++i) rows.push_back(AddKindRow(RPTI_ROOT, 2, L"Row"));
    PlayListHotItem record;
    record.row = rows[60];
    record.position = 4;  // it was the fifth row shown ...
    record.top = 1;       // ... with the second row at the top: three rows below the top
    EXPECT_EQ(1, CPlayListUtils::KeepHotItemInView(ctrl, rows[60], record));
    // The distance is position minus top, 4 - 1 = 3, so row 60 stays three rows down when row 57
    // is at the top.
    EXPECT_EQ(60 - 3, Model().GetScrollPos(SB_VERT));
    EXPECT_EQ(0, CPlayListUtils::KeepHotItemInView(ctrl, rows[59], record));  // not the record's row
    // The distance becomes 0 here, and the helper then answers 0 without scrolling.
    record.top = record.position;
    EXPECT_EQ(0, CPlayListUtils::KeepHotItemInView(ctrl, rows[60], record));
}

}  // namespace
}  // namespace playlist_tests
