// The item tree of the report model: indices against positions, insertion places, deletion,
// expansion, handles and suspended updates.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ReportCtrl_download/model/ReportFixture.h"
#include "tests/support/TraceLines.h"

using namespace report_test;

namespace {

class ReportTree : public ::testing::Test {
protected:
    void SetUp() override {
        // With the model set, the sink notes the selected count whenever an RPTN_SELCOUNT arrives;
        // the subtree deletion test relies on it.
        sink.model = &model;
        SetUpModel(model);
    }
    RecordingSink sink;
    CReportModel model{&sink};
};

TEST_F(ReportTree, ItemIndicesStayWhileDisplayPositionsFollowTheTree) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 10);
    AddRow(model, RPTI_ROOT, L"b", 11);
    AddRow(model, RPTI_ROOT, L"c", 12);
    const HRPTITEM child = AddRow(model, a, L"a1", 13);
    ASSERT_NE(nullptr, child);
    // Items are numbered as they are inserted, so the child gets index 3 although it belongs
    // before b in the display.
    EXPECT_EQ(3, model.GetItemIndex(child));
    EXPECT_EQ(4, model.GetItemCount());

    struct Step {
        const char* what;
        std::vector<int> positionOfRow;  // IndexToPosition of rows 0..3
    };
    // -2 is the answer for a row that exists under a collapsed item. Once a is open, a1 takes
    // position 1 and pushes b and c to 2 and 3.
    const Step before{"collapsed", {0, 1, 2, -2}};
    const Step after{"expanded", {0, 2, 3, 1}};
    for (const Step* step : {&before, &after}) {
        SCOPED_TRACE(step->what);
        if (step == &after) {
            ASSERT_TRUE(model.Expand(a, 1, TRUE));
        }
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(step->positionOfRow[row], model.IndexToPosition(row)) << row;
        }
        for (int row = 0; row < 4; ++row) {
            // A hidden row has no position to map back from.
            if (step->positionOfRow[row] >= 0) {
                EXPECT_EQ(row, model.PositionToIndex(step->positionOfRow[row]));
            }
        }
    }
    // Both bits are taken from the state, so the check also fails if the collapsed bit were left
    // on beside the expanded one.
    EXPECT_EQ(RPTIS_EXPANDED, [&] {
        RPTITEM item;
        item.row = 0;
        model.GetItem(&item);
        return item.state & (RPTIS_EXPANDED | RPTIS_COLLAPSED);
    }());
    EXPECT_EQ(2, model.GetItemLevel(3));
}

TEST_F(ReportTree, InsertPlacesFirstLastAfterAndSorted) {
    const HRPTITEM b = AddRow(model, RPTI_ROOT, L"b", 1);
    AddRow(model, RPTI_ROOT, L"d", 2, RPTI_LAST);
    AddRow(model, RPTI_ROOT, L"a", 3, RPTI_FIRST);
    AddRow(model, RPTI_ROOT, L"c", 4, b);
    // The list grows as b, then b d, then a b d, then a b c d, which reads 3, 1, 4, 2 in
    // parameters.
    EXPECT_EQ((std::vector<LPARAM>{3, 1, 4, 2}), ShownParams(model));

    CReportModel sorted;
    SetUpModel(sorted);
    // The built-in order; among equal texts the row linked last comes first.
    const wchar_t* texts[] = {L"m", L"c", L"x", L"c", L"a"};
    for (int i = 0; i < 5; ++i) AddRow(sorted, RPTI_ROOT, texts[i], i, RPTI_SORT);
    // The second c (3) goes in front of the first (1), so the order a, c, c, m, x reads 4, 3, 1,
    // 0, 2.
    EXPECT_EQ((std::vector<LPARAM>{4, 3, 1, 0, 2}), ShownParams(sorted));
}

TEST_F(ReportTree, InsertionAtAPlaceOutsideTheParentIsRefused) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    const HRPTITEM b = AddRow(model, RPTI_ROOT, L"b", 2);
    const HRPTITEM child = AddRow(model, a, L"a1", 3);
    EXPECT_EQ(nullptr, AddRow(model, b, L"x", 4, child));  // child is not under b
    // A null place is not taken to mean first or last.
    EXPECT_EQ(nullptr, AddRow(model, RPTI_ROOT, L"x", 4, nullptr));
    EXPECT_EQ(3, model.GetItemCount());

    CReportModel plain;
    SetUpModel(plain);
    // Replaces the style only after SetUpModel has added the columns, so the refusal comes from
    // the style and not from a model without columns.
    plain.SetStyle(RPTS_TREE);  // tree paths without insertion
    EXPECT_EQ(nullptr, AddRow(plain, RPTI_ROOT, L"x", 1));
    EXPECT_EQ(0, plain.GetItemCount());
}

TEST_F(ReportTree, DeletingAnItemLowersLargerIndicesAndTellsTheOwnerOnce) {
    for (int i = 0; i < 4; ++i) AddRow(model, RPTI_ROOT, L"r", 100 + i);
    sink.Clear();
    ASSERT_TRUE(model.DeleteItem(model.GetItemHandle(1), FALSE));
    EXPECT_EQ(3, model.GetItemCount());
    EXPECT_EQ((std::vector<LPARAM>{100, 102, 103}), ShownParams(model));
    // The row that had index 3 has index 2 now, and its handle must lead to the new number.
    EXPECT_EQ(2, model.GetItemIndex(model.GetItemHandle(2)));
    ASSERT_EQ(1u, sink.Of(RPTN_DELETEITEM).size());
    EXPECT_EQ(101, sink.Of(RPTN_DELETEITEM)[0].lParam);
    // Nothing was selected, yet one count report goes out with the deletion.
    EXPECT_EQ(1u, sink.selCounts.size());
}

TEST_F(ReportTree, DeletingASubtreeTellsTheOwnerOfEveryRowChildrenFirst) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    const HRPTITEM a1 = AddRow(model, a, L"a1", 2);
    AddRow(model, RPTI_ROOT, L"b", 3);
    AddRow(model, a1, L"a1x", 4);
    AddRow(model, a, L"a2", 5);
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);
    sink.Clear();

    struct Case {
        const char* what;
        BOOL childrenOnly;
        std::vector<LPARAM> deleted;
        std::vector<LPARAM> left;
    };
    // The second case deletes what the first left of a. Children are reported before their parent:
    // a1x (4) comes first, then a1 (2), then a2 (5), and a (1) itself only in the second case.
    const Case cases[] = {{"children only", TRUE, {4, 2, 5}, {1, 3}}, {"whole item", FALSE, {1}, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the checks after the loop see only what the last deletion
        // sent.
        sink.Clear();
        ASSERT_TRUE(model.DeleteItem(a, c.childrenOnly));
        std::vector<LPARAM> deleted;
        for (const Note& note : sink.Of(RPTN_DELETEITEM)) deleted.push_back(note.lParam);
        EXPECT_EQ(c.deleted, deleted);
        EXPECT_EQ(c.left, ShownParams(model));
        // Rows behind a deleted one are renumbered, so going from index to handle and back must
        // agree for all that are left.
        for (int row = 0; row < model.GetItemCount(); ++row) {
            EXPECT_EQ(row, model.GetItemIndex(model.GetItemHandle(row)));
        }
    }
    // Row a is still selected after losing its children, so deleting it takes the selection from
    // class 1 to 0. The model's count is already 0 when the owner hears of it.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}}), sink.selCounts);
    EXPECT_EQ((std::vector<int>{0}), sink.selectedAtSelCount);
}

TEST_F(ReportTree, DeleteAllItemsTellsTheOwnerOfEveryRowAndEmptiesTheModel) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, a, L"a1", 2);
    AddRow(model, RPTI_ROOT, L"b", 3);
    model.SelectAll();
    sink.Clear();
    ASSERT_TRUE(model.DeleteAllItems());
    std::vector<LPARAM> deleted;
    for (const Note& note : sink.Of(RPTN_DELETEITEM)) deleted.push_back(note.lParam);
    // a1 (2) is reported before its parent a (1), and b (3) follows.
    EXPECT_EQ((std::vector<LPARAM>{2, 1, 3}), deleted);
    EXPECT_EQ(0, model.GetItemCount());
    EXPECT_EQ(0, model.GetShownCount());
    EXPECT_EQ(0, model.GetSelectedCount());
    EXPECT_EQ(0, model.GetTotalRowsHeight());
    EXPECT_EQ(RPT_NOROW, model.IndexToPosition(0));
    EXPECT_EQ(RPT_NOROW, model.GetItemIndex(a));  // the handle is gone
    EXPECT_EQ(nullptr, model.GetNextItem(RPTI_ROOT, RPTGN_CHILD));
    // An emptied model has to stay usable and accept rows again.
    EXPECT_NE(nullptr, AddRow(model, RPTI_ROOT, L"again", 4));
}

TEST_F(ReportTree, ExpandNotifiesOnlyForExpansionAndTheOwnerCanRefuseIt) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, a, L"a1", 2);
    sink.Clear();
    // Code 2 toggles: the first call expands and sends both notifications, the second collapses
    // and sends none. Code 1 only expands and code 0 only collapses.
    EXPECT_TRUE(model.Expand(a, 2, TRUE));
    EXPECT_TRUE(model.Expand(a, 2, TRUE));
    EXPECT_EQ((std::vector<UINT>{RPTN_ITEMEXPANDING, RPTN_ITEMEXPANDED}), sink.Codes());
    // FALSE here means that nothing changed, since the second toggle had already closed the item.
    EXPECT_FALSE(model.Expand(a, 0, TRUE));  // already collapsed
    EXPECT_FALSE(model.Expand(a, 3, TRUE));

    // An answer of 1 to RPTN_ITEMEXPANDING refuses the expansion, so the item stays collapsed and
    // its child hidden.
    sink.expandingAnswer = 1;
    EXPECT_FALSE(model.Expand(a, 1, TRUE));
    EXPECT_FALSE(model.IsItemExpanded(0));
    EXPECT_EQ(1, model.GetShownCount());
}

TEST_F(ReportTree, CollapsingMovesTheFocusUpAndDropsHiddenRowsFromTheSelection) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, a, L"a1", 2);
    AddRow(model, a, L"a2", 3);
    AddRow(model, RPTI_ROOT, L"b", 4);
    model.Expand(a, 1, FALSE);
    model.SetSelection(1, 2, TRUE, FALSE, FALSE, FALSE);  // a1 and a2, focus on a1
    ASSERT_EQ(1, model.GetFocusedPosition());
    ASSERT_TRUE(model.Expand(a, 0, FALSE));
    // a1 is no longer shown, so the focus goes to its parent. The parent is not selected in
    // exchange: the count drops to 0.
    EXPECT_EQ(0, model.GetFocusedPosition());
    EXPECT_EQ(0, model.GetSelectedCount());
    // Asking for the focused item needs no starting item, hence the null handle.
    EXPECT_EQ(a, model.GetNextItem(nullptr, RPTGN_FOCUSED));
}

TEST_F(ReportTree, StaleForeignAndMadeUpHandlesAreRefused) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    const HRPTITEM gone = AddRow(model, RPTI_ROOT, L"gone", 2);
    AddRow(model, a, L"a1", 3);
    ASSERT_TRUE(model.DeleteItem(gone, FALSE));
    // Even if the slot is used again, the old handle must be refused and must not lead to this
    // row.
    const HRPTITEM reused = AddRow(model, RPTI_ROOT, L"new", 4);  // may take the freed slot
    ASSERT_NE(nullptr, reused);

    CReportModel other;
    SetUpModel(other);
    const HRPTITEM foreign = AddRow(other, RPTI_ROOT, L"x", 5);
    // The list holds a deleted item, an item of another model, two made-up numbers and the address
    // of a live object that is not an item.
    const HRPTITEM made[] = {gone, foreign, reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0x12345678)),
                             reinterpret_cast<HRPTITEM>(&model), reinterpret_cast<HRPTITEM>(static_cast<UINT_PTR>(0xFFFF0004))};
    for (HRPTITEM handle : made) {
        SCOPED_TRACE(reinterpret_cast<UINT_PTR>(handle));
        // Made anew for each handle, so that a line logged for an earlier one does not satisfy the
        // check.
        testing_support::TraceLines trace;
        EXPECT_EQ(RPT_NOROW, model.GetItemIndex(handle));
        EXPECT_TRUE(trace.Has({L"refused item handle"}));
        EXPECT_FALSE(model.DeleteItem(handle, FALSE));
        EXPECT_FALSE(model.Expand(handle, 1, TRUE));
        EXPECT_EQ(nullptr, AddRow(model, handle, L"under", 9));
        EXPECT_EQ(nullptr, model.GetNextItem(handle, RPTGN_NEXT));
        EXPECT_FALSE(model.ItemHasChildren(handle));
        // No result is checked for this call; reading the flags back as 0 shows that nothing was
        // stored under the handle.
        model.SetItemFlags(handle, 4);
        EXPECT_EQ(0u, model.GetItemFlags(handle));
    }
    // The refused calls left the tree as it was: a, its child and the new row. The child is under
    // a collapsed item, so only 1 and 4 are shown.
    EXPECT_EQ(3, model.GetItemCount());
    EXPECT_EQ((std::vector<LPARAM>{1, 4}), ShownParams(model));
    EXPECT_EQ(0, model.GetItemIndex(a));
}

TEST_F(ReportTree, NavigationAndQueriesFollowTheTree) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    const HRPTITEM b = AddRow(model, RPTI_ROOT, L"b", 2);
    const HRPTITEM a1 = AddRow(model, a, L"a1", 3);
    const HRPTITEM a1x = AddRow(model, a1, L"a1x", 4);
    RPTITEM keyed;
    keyed.mask = RPTIF_KEY;
    // The key is set by row index. a1x was inserted fourth, so this is row 3, which FindIndexByKey
    // returns at the end.
    keyed.row = model.GetItemIndex(a1x);
    keyed.subitem = 0;
    keyed.key = 77;
    model.SetItem(&keyed);

    struct Case {
        const char* what;
        HRPTITEM from;
        int code;
        HRPTITEM expected;
    };
    const Case cases[] = {
        {"top level of a grandchild", a1x, RPTGN_TOPLEVEL, a}, {"next", a, RPTGN_NEXT, b},
        {"previous of the first", a, RPTGN_PREVIOUS, nullptr}, {"previous", b, RPTGN_PREVIOUS, a},
        {"parent of a top-level item", a, RPTGN_PARENT, nullptr}, {"parent", a1x, RPTGN_PARENT, a1},
        {"child", a, RPTGN_CHILD, a1}, {"child of the root", RPTI_ROOT, RPTGN_CHILD, a},
        {"top level of the root", RPTI_ROOT, RPTGN_TOPLEVEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, model.GetNextItem(c.from, c.code));
    }
    // For a1x the answer is a1, the child of the top-level item on the path up. A top-level item
    // is its own answer.
    EXPECT_EQ(a1, model.GetSecondLevelAncestor(a1x));
    EXPECT_EQ(a, model.GetSecondLevelAncestor(a));
    EXPECT_TRUE(model.IsItemAncestor(a, a1x));
    EXPECT_FALSE(model.IsItemAncestor(b, a1x));
    EXPECT_EQ(2, model.GetChildCount(RPTI_ROOT, FALSE));
    // FALSE counts the direct children a and b; TRUE goes down the tree and adds a1 and a1x.
    EXPECT_EQ(4, model.GetChildCount(RPTI_ROOT, TRUE));
    EXPECT_EQ(2, model.GetVisibleChildCount(RPTI_ROOT, TRUE));  // a is collapsed
    // A row under a collapsed item is not found until it is shown.
    EXPECT_EQ(nullptr, model.FindItemByKey(77));
    // Both ancestors have to be open before a1x is shown; opening a alone would reveal only a1.
    model.Expand(a, 1, FALSE);
    model.Expand(a1, 1, FALSE);
    EXPECT_EQ(a1x, model.FindItemByKey(77));
    EXPECT_EQ(3, model.FindIndexByKey(77));
    EXPECT_EQ(4, model.GetVisibleChildCount(RPTI_ROOT, TRUE));
}

TEST_F(ReportTree, NestedUpdatesRebuildOnceWhenTheOutermostEnds) {
    AddRow(model, RPTI_ROOT, L"a", 1);
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);
    sink.Clear();
    // Only the outermost pair switches drawing: it goes off once here and on again at the last
    // EndUpdate, however many pairs lie between.
    model.BeginUpdate();
    model.BeginUpdate();
    for (int i = 0; i < 29; ++i) AddRow(model, RPTI_ROOT, L"x", 10 + i);
    model.EndUpdate(FALSE);
    // Still inside the outer pair: nothing resolves and drawing stays off.
    EXPECT_FALSE(model.IsRedrawOn());
    // Row a was at position 0 before the update began. Until the update ends, positions lead to no
    // row and the shown count is 0.
    EXPECT_EQ(RPT_NOROW, model.PositionToIndex(0));
    EXPECT_EQ(0, model.GetShownCount());
    // A scroll request during the update has no effect, so the pixel position stays 0.
    model.SetScrollPos(SB_VERT, 3);
    EXPECT_EQ(0, model.GetScrollPixelPos(SB_VERT));
    EXPECT_EQ((std::vector<bool>{false}), sink.redraws);
    model.EndUpdate(FALSE);
    EXPECT_TRUE(model.IsRedrawOn());
    EXPECT_EQ((std::vector<bool>{false, true}), sink.redraws);
    // One row from before the update and 29 new ones. The focus was set before the update and must
    // be back on the first row.
    EXPECT_EQ(30, model.GetShownCount());
    EXPECT_EQ(0, model.GetFocusedPosition());
    // The same request as inside the update now takes effect: position 3 reads back as 30 pixels.
    model.SetScrollPos(SB_VERT, 3);
    EXPECT_EQ(30, model.GetScrollPixelPos(SB_VERT));
    testing_support::TraceLines trace;
    EXPECT_TRUE(model.EndUpdate(FALSE));  // unbalanced: logged, nothing changes
    EXPECT_EQ((std::vector<bool>{false, true}), sink.redraws);
    EXPECT_TRUE(trace.Has({L"EndUpdate without BeginUpdate"}));
}

TEST_F(ReportTree, RowsInsertedInsideAnUpdateRepaintTheHeaderOnceAtItsEnd) {
    AddRow(model, RPTI_ROOT, L"a", 1);
    // Outside an update a single insertion repaints the header at once.
    EXPECT_EQ(1, sink.headerInvalidations);
    sink.Clear();
    model.BeginUpdate();
    for (int i = 0; i < 5; ++i) AddRow(model, RPTI_ROOT, L"x", 10 + i);
    // The five insertions only note that a repaint is owed, and EndUpdate pays it once for all of
    // them.
    EXPECT_EQ(0, sink.headerInvalidations);
    model.EndUpdate(FALSE);
    EXPECT_EQ(1, sink.headerInvalidations);
    model.BeginUpdate();
    model.EndUpdate(FALSE);  // nothing inserted: nothing owed
    EXPECT_EQ(1, sink.headerInvalidations);
}

// Rows inserted one by one with drawing on are placed among the shown rows without a rebuild:
// after every insertion the order, the positions and the pixel sums must be those a rebuild of
// the whole tree gives.
TEST_F(ReportTree, InsertsWithoutAnUpdatePlaceRowsAsARebuildWould) {
    ASSERT_TRUE(model.SetProperty(RPTP_ITEMHEIGHT, 20));
    std::vector<HRPTITEM> items;
    LPARAM param = 0;
    // Each step: parent (index into items, -1 the root), place (RPTI_FIRST, RPTI_LAST or the
    // index of a sibling to follow), expand the parent first.
    struct Step {
        int parent;
        int after;  // -1 first, -2 last, else an index into items
        bool expandParent;
    };
    const Step steps[] = {
        {-1, -2, false}, {-1, -2, false}, {-1, -1, false},  // c a b at the top
        {0, -2, true},   {0, -2, false},  {0, -1, false},   // children of a, expanded
        {1, -2, false},  {1, -2, false},                    // children of b, collapsed
        {3, -2, true},   {-1, 0, false},                    // a grandchild; after a at the top
        {0, 4, false},   {-1, -2, false},                   // after a's second child; at the end
        {1, -1, true},   {8, -2, false},  {9, -1, false},   // b expanded; under the grandchild
        {-1, 2, false},  {-1, -1, false},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        // Steps name items by their place in the insertion order, so a step can refer only to
        // items added before it.
        const HRPTITEM parent = step.parent < 0 ? RPTI_ROOT : items[static_cast<size_t>(step.parent)];
        if (step.expandParent) model.Expand(parent, 1, FALSE);
        const HRPTITEM after = step.after == -1 ? RPTI_FIRST
                               : step.after == -2 ? RPTI_LAST
                                                  : items[static_cast<size_t>(step.after)];
        const HRPTITEM item = AddRow(model, parent, L"r", param++, after);
        ASSERT_NE(nullptr, item);
        items.push_back(item);
        // Rows of different heights, so that the sums tell one row from another.
        model.SetItemExtraHeight(model.GetItemIndex(item), static_cast<int>(i % 4) * 3);

        // The state left by the single insertion is read first. The empty update at the end of the
        // loop then rebuilds the display, and both results must agree.
        const std::vector<LPARAM> shown = ShownParams(model);
        const int total = model.GetTotalRowsHeight();
        int top = 0;
        for (int position = 0; position < model.GetShownCount(); ++position) {
            const int row = model.PositionToIndex(position);
            EXPECT_EQ(position, model.IndexToPosition(row));
            int hidden = -1;
            // One pixel below the row's top must hit this row with one pixel of it hidden above.
            // If an insertion had put a height in the wrong place, the sums would shift and the
            // answer would differ.
            EXPECT_EQ(position, model.PositionFromPixel(top + 1, &hidden));
            EXPECT_EQ(1, hidden);
            top += model.GetFullRowHeight(row);
        }
        // The running sum of the full row heights must end at the total the model keeps.
        EXPECT_EQ(top, total);
        model.BeginUpdate();
        model.EndUpdate(FALSE);  // a rebuild from the tree
        EXPECT_EQ(ShownParams(model), shown);
        EXPECT_EQ(model.GetTotalRowsHeight(), total);
    }
}

// Deleting leaves the other rows shown as before without walking the tree: after each deletion
// the order, the positions, the pixel sums and the selection must be those a rebuild gives.
TEST_F(ReportTree, DeletionsLeaveTheShownRowsAsARebuildWould) {
    struct Case {
        const char* what;
        int item;           // index into the tree below
        bool childrenOnly;
    };
    // 0 a (expanded: 1 a1 (expanded: 2 a1x), 3 a2), 4 b (collapsed: 5 b1), 6 c, 7 d (expanded: 8 d1)
    const Case cases[] = {
        {"a leaf in the middle", 3, false},
        {"an expanded subtree", 1, false},
        {"a collapsed subtree", 4, false},
        {"the children of an expanded item", 0, true},
        {"the first row", 0, false},
        {"the last row", 8, false},
        {"a top-level row between others", 6, false},
    };
    ASSERT_TRUE(model.SetProperty(RPTP_ITEMHEIGHT, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.DeleteAllItems();
        std::vector<HRPTITEM> items;
        // The parent of each item, -1 for the root. A parent has a smaller number than its
        // children, so its handle is already in items when they are added.
        const int parents[] = {-1, 0, 1, 0, -1, 4, -1, -1, 7};
        for (int i = 0; i < 9; ++i) {
            const HRPTITEM parent = parents[i] < 0 ? RPTI_ROOT : items[static_cast<size_t>(parents[i])];
            // The model is empty at the start of a case, so the number here, the lParam and the
            // item index agree until the deletion.
            items.push_back(AddRow(model, parent, L"r", i));
            // Extra heights of 0, 2, 4 and so on up to 16 make the rows differ, so a sum that
            // loses the wrong row shows.
            model.SetItemExtraHeight(model.GetItemIndex(items.back()), i * 2);
        }
        // Item 4 stays collapsed, so item 5 is not shown and deleting item 4 takes one shown row
        // away, not two.
        for (int expanded : {0, 1, 7}) model.Expand(items[static_cast<size_t>(expanded)], 1, FALSE);
        for (int selected : {2, 3, 6, 8}) model.SelectItem(items[static_cast<size_t>(selected)], TRUE);
        ASSERT_TRUE(model.DeleteItem(items[static_cast<size_t>(c.item)], c.childrenOnly));
        // The selected rows that stay, in the order they were selected.
        auto deleted = [&](int i) {
            // The item itself goes unless only its children are deleted. Other items go if it is
            // among their ancestors: when item 0 is deleted, item 2 climbs to 1 and then to 0 and
            // counts as deleted.
            if (i == c.item) return !c.childrenOnly;
            for (int p = parents[i]; p >= 0; p = parents[p]) {
                if (p == c.item) return true;
            }
            return false;
        };
        std::vector<LPARAM> staying, selectedParams;
        for (int i : {2, 3, 6, 8}) {
            // For example, deleting item 1 takes item 2 with it and leaves 3, 6, 8; deleting the
            // children of item 0 leaves 6, 8.
            if (!deleted(i)) staying.push_back(i);
        }
        // The deletion has lowered row indices, so the selection is compared by lParam, which
        // stays with the item.
        for (int row : model.GetSelectionList()) selectedParams.push_back(model.GetItemData(row));
        EXPECT_EQ(staying, selectedParams);

        const std::vector<LPARAM> shown = ShownParams(model);
        // Taken as row indices before the rebuild, which may neither renumber the rows nor reorder
        // the selection.
        const std::vector<int> selection = model.GetSelectionList();
        const int total = model.GetTotalRowsHeight();
        int top = 0;
        for (int position = 0; position < model.GetShownCount(); ++position) {
            const int row = model.PositionToIndex(position);
            EXPECT_EQ(position, model.IndexToPosition(row));
            int hidden = -1;
            EXPECT_EQ(position, model.PositionFromPixel(top + 1, &hidden));
            EXPECT_EQ(1, hidden);
            top += model.GetFullRowHeight(row);
        }
        EXPECT_EQ(top, total);
        for (int row = 0; row < model.GetItemCount(); ++row) {
            EXPECT_EQ(row, model.GetItemIndex(model.GetItemHandle(row)));  // handles follow their rows
        }
        model.BeginUpdate();
        model.EndUpdate(FALSE);  // a rebuild from the tree
        EXPECT_EQ(ShownParams(model), shown);
        EXPECT_EQ(model.GetTotalRowsHeight(), total);
        EXPECT_EQ(model.GetSelectionList(), selection);
    }
}

TEST_F(ReportTree, EndUpdateCanExpandTheTopLevel) {
    model.BeginUpdate();
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, a, L"a1", 2);
    AddRow(model, RPTI_ROOT, L"b", 3);
    // TRUE opens the top-level items, so a1 (2) is shown. With a collapsed the list would read 1,
    // 3.
    model.EndUpdate(TRUE);
    EXPECT_EQ((std::vector<LPARAM>{1, 2, 3}), ShownParams(model));
}

TEST_F(ReportTree, TotalHeightFollowsEveryRowHeightChange) {
    ASSERT_TRUE(model.SetProperty(RPTP_ITEMHEIGHT, 20));
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, RPTI_ROOT, L"b", 2);
    AddRow(model, a, L"hidden", 3);
    // Two shown rows of 20 each; the child under collapsed a does not count.
    ASSERT_EQ(40, model.GetTotalRowsHeight());

    struct Step {
        const char* what;
        int row;
        UINT mask;
        int value;
        bool extraArea;
        int total;
    };
    // The total starts at 40. The row height of 15 counts only once the extra area is on, giving
    // 55. An extra height of 7 makes 62, and lowering it to 2 replaces the 7 and gives 57. Row 2
    // is hidden, so its 30 leaves the total alone for now.
    const Step steps[] = {
        {"variable height without the extra area", 1, RPTIF_ROWHEIGHT, 15, false, 40},
        {"the extra area counts it", 1, RPTIF_ROWHEIGHT, 15, true, 55},
        {"extra height", 0, RPTIF_EXTRAHEIGHT, 7, true, 62},
        {"extra height shrinks", 0, RPTIF_EXTRAHEIGHT, 2, true, 57},
        {"a hidden row changes nothing shown", 2, RPTIF_EXTRAHEIGHT, 30, true, 57},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        model.SetProperty(RPTP_ROWEXTRAAREA, s.extraArea);
        RPTITEM item;
        item.mask = s.mask;
        item.row = s.row;
        item.subitem = 0;
        // Both height fields get the value, and the mask decides which of them SetItem uses.
        item.rowHeight = s.value;
        item.extraHeight = s.value;
        ASSERT_TRUE(model.SetItem(&item));
        EXPECT_EQ(s.total, model.GetTotalRowsHeight());
    }
    ASSERT_TRUE(model.SetItemExtraHeight(1, 10));
    // The extra height of row 1 adds 10 to the 57 from the last step.
    EXPECT_EQ(67, model.GetTotalRowsHeight());
    model.Expand(a, 1, FALSE);
    // The child comes in with 20 plus the extra 30 it was given while hidden, so that value must
    // have been kept.
    EXPECT_EQ(67 + 50, model.GetTotalRowsHeight());
    ASSERT_TRUE(model.SetProperty(RPTP_ITEMSPACE, 1));
    // One pixel of space for each of the three rows shown now.
    EXPECT_EQ(67 + 50 + 3, model.GetTotalRowsHeight());
}

TEST_F(ReportTree, TheAnchorStaysOnItsRowWhenRowsAreDeleted) {
    // Positions and indices differ: a (0) at 0, a1 (2) at 1, b (1) at 2.
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    AddRow(model, RPTI_ROOT, L"b", 2);
    const HRPTITEM a1 = AddRow(model, a, L"a1", 3);
    model.Expand(a, 1, FALSE);
    // The anchor is a position, here 2, while the item deleted next has index 2. Taking one for
    // the other would lose the anchor together with a1.
    model.SetSelectionAnchor(2);  // on b, item index 1
    ASSERT_TRUE(model.DeleteItem(a1, FALSE));
    // Removing a1 above it moves b from position 2 to 1, and the anchor goes along.
    EXPECT_EQ(1, model.GetSelectionAnchor());
    EXPECT_EQ(1, model.PositionToIndex(model.GetSelectionAnchor()));
    EXPECT_EQ(2, model.GetItemData(model.PositionToIndex(model.GetSelectionAnchor())));
    ASSERT_TRUE(model.DeleteItem(model.GetItemHandle(1), FALSE));
    // When the anchor's own row is deleted the anchor is cleared and does not pass to a neighbour.
    EXPECT_EQ(RPT_NOROW, model.GetSelectionAnchor());
}

TEST_F(ReportTree, TheFocusMovesToTheNextSiblingOrParentOfADeletedItem) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 1);
    const HRPTITEM a1 = AddRow(model, a, L"a1", 2);
    const HRPTITEM a2 = AddRow(model, a, L"a2", 3);
    model.Expand(a, 1, FALSE);
    struct Step {
        const char* what;
        HRPTITEM focus;
        HRPTITEM deleted;
        HRPTITEM expected;
    };
    // The second step works on the tree the first one left. By then a2 has no sibling after it, so
    // the focus climbs to a.
    const Step steps[] = {{"to the next sibling", a1, a1, a2}, {"to the parent", a2, a2, a}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Worked out anew for each step, because deleting a1 has moved a2 up from position 2 to 1.
        const int position = model.IndexToPosition(model.GetItemIndex(s.focus));
        model.SetSelection(position, position, TRUE, FALSE, FALSE, FALSE);
        ASSERT_TRUE(model.DeleteItem(s.deleted, FALSE));
        EXPECT_EQ(s.expected, model.GetNextItem(nullptr, RPTGN_FOCUSED));
    }
}

}  // namespace
