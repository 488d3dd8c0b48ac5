// Sorting and selection of the report model.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/ReportCtrl_download/model/ReportFixture.h"

using namespace report_test;

namespace {

// Owner callbacks: the context points at a key per item index.
int CALLBACK CompareKeys(int row1, int, int row2, int, LPARAM context) {
    // The vector behind the context must live as long as the callback is in use and needs an entry
    // for each row index.
    const auto& keys = *reinterpret_cast<const std::vector<int>*>(context);
    return keys[row1] < keys[row2] ? -1 : (keys[row1] > keys[row2] ? 1 : 0);
}
// Never answers 0: for equal keys it says 1 whichever row comes first, so swapping the arguments
// contradicts the first answer. Equal rows are expected to keep their order even so.
int CALLBACK CompareKeysOneForEqual(int row1, int, int row2, int, LPARAM context) {
    const auto& keys = *reinterpret_cast<const std::vector<int>*>(context);
    return keys[row1] < keys[row2] ? -1 : 1;
}
int CALLBACK AlwaysOne(int, int, int, int, LPARAM) { return 1; }
int CALLBACK AlwaysMinusOne(int, int, int, int, LPARAM) { return -1; }
// For row indices from 0 up the answer lies between -2 and 2 and follows no order: (0, 1) gives 13
// % 5 - 2 = 1, (1, 0) gives 7 % 5 - 2 = 0, and (0, 0) gives -2.
int CALLBACK Erratic(int row1, int, int row2, int, LPARAM) { return ((row1 * 7 + row2 * 13) % 5) - 2; }

class ReportSort : public ::testing::Test {
protected:
    void SetUp() override { SetUpModel(model); }
    void AddTexts(const std::vector<const wchar_t*>& texts) {
        // The lParam is the place in the list, so the orders expected from ShownParams read as
        // indices into texts.
        for (size_t i = 0; i < texts.size(); ++i) AddRow(model, RPTI_ROOT, texts[i], static_cast<LPARAM>(i));
    }
    // Declared before the model, which is given its address: members are built in this order and
    // destroyed in reverse, so the sink exists for the model's whole life.
    RecordingSink sink;
    CReportModel model{&sink};
};

TEST_F(ReportSort, SortsByTheTextOfAColumnBothWays) {
    AddTexts({L"b", L"a", L"c"});
    ASSERT_TRUE(model.SortItems(0, RPTI_ROOT, TRUE, FALSE));
    // The texts b, a, c carry the parameters 0, 1, 2, so the ascending order a, b, c reads 1, 0,
    // 2.
    EXPECT_EQ((std::vector<LPARAM>{1, 0, 2}), ShownParams(model));
    ASSERT_TRUE(model.SortAllByColumn(0, FALSE));
    EXPECT_EQ((std::vector<LPARAM>{2, 0, 1}), ShownParams(model));
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, true}, {0, false}}), sink.sortMarks);
    ASSERT_TRUE(model.DeleteColumn(1));
    EXPECT_FALSE(model.SortItems(1, RPTI_ROOT, TRUE, FALSE));  // a hidden column
}

TEST_F(ReportSort, EqualRowsKeepTheirOrderOnEverySort) {
    AddTexts({L"x", L"y", L"x", L"y", L"x"});
    // These keys order the rows as the texts do, x as 2 and y as 5, so one expected order serves
    // the built-in comparison and both callbacks.
    const std::vector<int> keys{2, 5, 2, 5, 2};
    struct Case {
        const char* what;
        PFNRPTCOMPARE compare;
    };
    const Case cases[] = {{"built-in", nullptr}, {"callback", CompareKeys}, {"callback with 1 for equal", CompareKeysOneForEqual}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetSortCallback(c.compare, reinterpret_cast<LPARAM>(&keys));
        // The second round starts from the descending order the first one left, so its ascending
        // result cannot simply be the insertion order carried along.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(model.SortItems(0, RPTI_ROOT, TRUE, FALSE));
            EXPECT_EQ((std::vector<LPARAM>{0, 2, 4, 1, 3}), ShownParams(model));
            ASSERT_TRUE(model.SortItems(0, RPTI_ROOT, FALSE, FALSE));
            // Descending swaps the groups but not the rows inside them: 1, 3 and then 0, 2, 4.
            // Reading the ascending result backwards would give 3, 1, 4, 2, 0.
            EXPECT_EQ((std::vector<LPARAM>{1, 3, 0, 2, 4}), ShownParams(model));
        }
    }
    EXPECT_EQ(&CompareKeysOneForEqual, model.GetSortCallback());
    EXPECT_EQ(reinterpret_cast<LPARAM>(&keys), model.GetSortCallbackData());
}

TEST_F(ReportSort, ReversingChildrenTurnsTheirOrderWithoutAskingTheCallback) {
    // Rows 0..2 at the top, 3 and 4 under row 0, 5 and 6 under row 3.
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 0);
    AddRow(model, RPTI_ROOT, L"b", 1);
    AddRow(model, RPTI_ROOT, L"c", 2);
    const HRPTITEM a1 = AddRow(model, a, L"a1", 3);
    AddRow(model, a, L"a2", 4);
    AddRow(model, a1, L"x", 5);
    AddRow(model, a1, L"y", 6);
    model.Expand(a, 1, FALSE);
    model.Expand(a1, 1, FALSE);
    // A callback that answers 1 for every pair carries no order, so the orders expected below have
    // to come from turning the child lists round.
    model.SetSortCallback(AlwaysOne, 0);
    struct Case {
        const char* what;
        HRPTITEM parent;
        BOOL recursive;
        std::vector<LPARAM> shown;
    };
    // The cases build on one another. The display starts as 0, 3, 5, 6, 4, 1, 2. The first case
    // swaps 3 and 4, with 5 and 6 still under 3; the second swaps them back and turns 5 and 6 as
    // well; the third moves whole subtrees at the top.
    const Case cases[] = {
        {"one level", a, FALSE, {0, 4, 3, 5, 6, 1, 2}},
        {"back again, with the grandchildren", a, TRUE, {0, 3, 6, 5, 4, 1, 2}},
        {"the top level alone", RPTI_ROOT, FALSE, {2, 1, 0, 3, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(model.ReverseChildren(c.parent, c.recursive));
        EXPECT_EQ(c.shown, ShownParams(model));
    }
    // A reversal is not a sort by a column, so the header gets no mark.
    EXPECT_TRUE(sink.sortMarks.empty());
    EXPECT_FALSE(model.ReverseChildren(reinterpret_cast<HRPTITEM>(0x12345), FALSE));
}

TEST_F(ReportSort, ComparatorsThatContradictThemselvesStillKeepEveryRowOnce) {
    for (int i = 0; i < 40; ++i) AddRow(model, RPTI_ROOT, L"r", i);
    for (PFNRPTCOMPARE compare : {AlwaysOne, AlwaysMinusOne, Erratic}) {
        model.SetSortCallback(compare, 0);
        for (BOOL ascending : {TRUE, FALSE}) {
            ASSERT_TRUE(model.SortItems(0, RPTI_ROOT, ascending, FALSE));
            std::vector<LPARAM> params = ShownParams(model);
            // Sorting the parameters sets aside the order, which these comparators leave open.
            // What remains must be exactly 0 to 39, so a lost or doubled row shows.
            std::sort(params.begin(), params.end());
            for (int i = 0; i < 40; ++i) ASSERT_EQ(i, params[static_cast<size_t>(i)]);
            // The maps between position and index must still be inverse to each other after the
            // rows have moved.
            for (int position = 0; position < 40; ++position) {
                ASSERT_EQ(position, model.IndexToPosition(model.PositionToIndex(position)));
            }
        }
    }
}

TEST_F(ReportSort, CellsWithoutTextSortByCheckValuesElseByImages) {
    struct Case {
        const char* what;
        int check1, image1, check2, image2;
        int expected;  // sign of CompareItems(first, second)
    };
    // Where a check value is present the images point the other way: 0 against 1 gives -1 although
    // image 9 is above image 1, and 1 against -1 gives 1 although image -1 is below 7. So the
    // check value must have decided.
    const Case cases[] = {
        {"images", -1, 5, -1, 2, 1},
        {"equal images", -1, 3, -1, 3, 0},
        {"checks win over images", 0, 9, 1, 1, -1},
        {"one check value", 1, -1, -1, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model per case makes the two items rows 0 and 1, which CompareItems is asked
        // about below.
        CReportModel m;
        SetUpModel(m);
        for (int i = 0; i < 2; ++i) {
            RPTITEM item;
            item.mask = RPTIF_CHECK | RPTIF_IMAGE;
            item.check = i == 0 ? c.check1 : c.check2;
            item.image = i == 0 ? c.image1 : c.image2;
            m.InsertItem(&item, RPTI_ROOT, RPTI_LAST);
        }
        const int result = m.CompareItems(0, 0, 1, 0);
        // Reduces the result to its sign, since the size of a comparison result carries no
        // meaning.
        EXPECT_EQ(c.expected, (result > 0) - (result < 0));
    }
    // A text beats no text; no text counts as the empty string.
    AddTexts({L"", L"a"});
    RPTITEM none;
    none.mask = RPTIF_TEXT;
    none.row = 0;
    none.subitem = 0;
    none.text = nullptr;
    // Row 0 now has a null text in place of its empty one and must still compare below the "a" of
    // row 1.
    model.SetItem(&none);
    EXPECT_LT(model.CompareItems(0, 0, 1, 0), 0);
}

TEST_F(ReportSort, RecursiveSortOrdersEveryLevelAndSpanRowsSortByTheirSubitem) {
    const HRPTITEM b = AddRow(model, RPTI_ROOT, L"b", 1);
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 2);
    AddRow(model, a, L"z", 3);
    AddRow(model, a, L"y", 4);
    RPTITEM span;
    span.mask = RPTIF_PARAM;
    span.lParam = 5;
    const HRPTITEM spanRow = model.InsertItem(&span, b, RPTI_LAST, 1);
    // The text belongs in subitem 1 and is set by a second call, which needs the row index that
    // exists only after the insertion.
    span.row = model.GetItemIndex(spanRow);
    span.subitem = 1;
    span.mask = RPTIF_TEXT;
    span.text = const_cast<LPWSTR>(L"m");
    model.SetItem(&span);
    AddRow(model, b, L"k", 6);
    model.Expand(a, 1, FALSE);
    model.Expand(b, 1, FALSE);
    // The span row sorts by its subitem 1 ("m"), which follows "k"; its own subitem 0 is empty.
    ASSERT_TRUE(model.SortAllByColumn(0, TRUE));
    // a (2) comes before b (1), y (4) before z (3), and k (6) before the span row's m (5). By its
    // empty subitem 0 the span row would come before k, and the list would end in 1, 5, 6.
    EXPECT_EQ((std::vector<LPARAM>{2, 4, 3, 1, 6, 5}), ShownParams(model));
}

TEST_F(ReportSort, TheFocusStaysOnItsRowThroughASort) {
    AddTexts({L"c", L"a", L"b"});
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);  // "c"
    ASSERT_TRUE(model.SortItems(0, RPTI_ROOT, TRUE, FALSE));
    // The sorted order is a, b, c, so row 0 goes from position 0 to 2. Its item index stays 0;
    // only the position changes, and the focus has to follow.
    EXPECT_EQ(2, model.GetFocusedPosition());
    EXPECT_EQ(0, model.PositionToIndex(model.GetFocusedPosition()));
}

class ReportSelect : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets the sink read the selected count at the moment RPTN_SELCOUNT arrives, which shows
        // whether the model changed its state before telling the owner.
        sink.model = &model;
        SetUpModel(model);
    }
    // Rows inserted first-to-front, so that row i is shown at position count - 1 - i.
    void AddReversed(int count) {
        // With 4 rows, row 0 lands at position 3 and row 3 at position 0, so mixing up index and
        // position shows in the results.
        for (int i = 0; i < count; ++i) AddRow(model, RPTI_ROOT, L"r", i, RPTI_FIRST);
        sink.Clear();
    }
    std::set<int> SelectedPositions() const {
        std::set<int> positions;
        for (int row : SelectedRows(model)) positions.insert(model.IndexToPosition(row));
        return positions;
    }
    RecordingSink sink;
    CReportModel model{&sink};
};

// Selecting everything asks the owner nothing row by row (at a million rows that would be a
// million round trips): it hears one RPTN_SELCOUNT, and a row it would veto is selected too.
TEST_F(ReportSelect, SelectAllSelectsEveryShownRowAndTellsTheOwnerOnce) {
    struct Case {
        const char* what;
        int rows;
        std::set<int> preselected;  // positions
        std::set<int> veto;         // positions
        std::set<int> selected;     // positions afterwards
        std::vector<std::pair<int, int>> selCounts;
    };
    // The pairs are classes, not counts: 0 for nothing selected, 1 for one row, 2 for more. Four
    // rows selected from nothing report {0, 2}. With everything already selected {2, 2} still goes
    // out, while an empty list sends nothing.
    const Case cases[] = {
        {"empty", 0, {}, {}, {}, {}},
        {"one row", 1, {}, {}, {0}, {{0, 1}}},
        {"a veto is not asked for", 4, {}, {2}, {0, 1, 2, 3}, {{0, 2}}},
        {"one already selected", 3, {1}, {}, {0, 1, 2}, {{1, 2}}},
        {"all already selected", 2, {0, 1}, {}, {0, 1}, {{2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.DeleteAllItems();
        AddReversed(c.rows);
        // The fourth argument keeps what is already selected, so the positions add up. The focus
        // ends on the last of them, and SelectAll must leave it there.
        for (int position : c.preselected) model.SetSelection(position, position, TRUE, TRUE, FALSE, FALSE);
        const int focus = model.GetFocusedPosition();
        sink.Clear();
        // The veto set goes by item index: position 2 of 4 rows is row 1.
        for (int position : c.veto) sink.vetoSelChanging.insert(model.PositionToIndex(position));
        model.SelectAll();
        // Clear() leaves the vetoes alone, so they are removed here before the next case.
        sink.vetoSelChanging.clear();
        EXPECT_EQ(c.selected, SelectedPositions());
        EXPECT_TRUE(sink.Of(RPTN_SELCHANGING).empty());
        EXPECT_TRUE(sink.Of(RPTN_SELCHANGED).empty());
        EXPECT_EQ(c.selCounts, sink.selCounts);
        // The owner asking for the selection when told sees the new one.
        if (!c.selCounts.empty()) {
            EXPECT_EQ((std::vector<int>{c.rows}), sink.selectedAtSelCount);
        }
        EXPECT_EQ(focus, model.GetFocusedPosition());
        // The selection list follows the display order.
        std::vector<int> inOrder;
        for (int position = 0; position < c.rows; ++position) inOrder.push_back(model.PositionToIndex(position));
        // With position 1 of 3 selected beforehand the list is still 2, 1, 0; the earlier row 1
        // does not stay at its head.
        EXPECT_EQ(inOrder, model.GetSelectionList());
    }
}

TEST_F(ReportSelect, SelectAllTakesShownRowsOnlyAndOneInSingleSelection) {
    const HRPTITEM a = AddRow(model, RPTI_ROOT, L"a", 0);
    AddRow(model, a, L"a1", 1);  // under a collapsed item
    AddRow(model, RPTI_ROOT, L"b", 2);
    model.SelectAll();
    EXPECT_EQ((std::vector<int>{0, 2}), model.GetSelectionList());

    model.ModifyStyle(0, RPTS_SINGLESEL);
    // Clearing first makes the next report go from none to one, class 0 to 1.
    model.ClearSelection(FALSE);
    sink.Clear();
    model.SelectAll();
    EXPECT_EQ((std::vector<int>{0}), model.GetSelectionList());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}}), sink.selCounts);
}

TEST_F(ReportSelect, ShiftAndCtrlClicksBuildRangesFromTheAnchor) {
    AddReversed(10);
    enum Keys { kPlain, kShift, kCtrl, kBoth };
    struct Step {
        const char* what;
        int position;
        Keys keys;
        std::set<int> selected;
        int anchor;
    };
    // Each step starts from the state the one before left. With the anchor at 2, shift at 5 gives
    // 2 to 5, and shift at 0 gives 0 to 2 in its place. Ctrl at 7 moves the anchor there, so ctrl
    // and shift at 9 add 7 to 9.
    const Step steps[] = {
        {"click", 2, kPlain, {2}, 2},
        {"shift extends", 5, kShift, {2, 3, 4, 5}, 2},
        {"shift again replaces the range", 0, kShift, {0, 1, 2}, 2},
        {"ctrl adds one", 7, kCtrl, {0, 1, 2, 7}, 7},
        {"ctrl and shift add a range", 9, kBoth, {0, 1, 2, 7, 8, 9}, 9},
        {"shift from the new anchor", 8, kShift, {8, 9}, 9},
        {"ctrl toggles", 8, kCtrl, {9}, 8},
        {"plain click", 3, kPlain, {3}, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int p = s.position;
        switch (s.keys) {
        // The clicked position goes first and becomes the focus; the anchor goes second and may be
        // the larger or the smaller number. The anchor is not moved, so the next shift click
        // measures from the same row.
        case kShift: model.SetSelection(p, model.GetSelectionAnchor(), TRUE, FALSE, FALSE, TRUE); break;
        // Keep and toggle together turn over this row alone. The anchor moves even when the click
        // deselects, as at position 8.
        case kCtrl: model.SetSelection(p, p, TRUE, TRUE, TRUE, TRUE); model.SetSelectionAnchor(p); break;
        case kBoth: model.SetSelection(p, model.GetSelectionAnchor(), TRUE, TRUE, FALSE, TRUE); model.SetSelectionAnchor(p); break;
        case kPlain: model.SetSelection(p, p, TRUE, FALSE, FALSE, TRUE); model.SetSelectionAnchor(p); break;
        }
        EXPECT_EQ(s.selected, SelectedPositions());
        EXPECT_EQ(s.anchor, model.GetSelectionAnchor());
        EXPECT_EQ(p, model.GetFocusedPosition());
    }
}

TEST_F(ReportSelect, SelectionCountClassesReportBeforeAndAfter) {
    AddReversed(4);
    struct Step {
        const char* what;
        int first, last;
        BOOL keep, toggle;
        std::pair<int, int> classes;
    };
    // The steps run on from each other with one row, four rows, one row and none selected. The
    // last one needs keep and toggle, since plainly selecting position 2 again would leave it
    // selected.
    const Step steps[] = {
        {"one", 1, 1, FALSE, FALSE, {0, 1}},
        {"more", 0, 3, FALSE, FALSE, {1, 2}},
        {"back to one", 2, 2, FALSE, FALSE, {2, 1}},
        {"toggled off", 2, 2, TRUE, TRUE, {1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        sink.Clear();
        model.SetSelection(s.first, s.last, TRUE, s.keep, s.toggle, TRUE);
        ASSERT_EQ(1u, sink.selCounts.size());
        EXPECT_EQ(s.classes, sink.selCounts[0]);
    }
}

TEST_F(ReportSelect, AnOwnerVetoKeepsARowOutsideTheRangeSelected) {
    AddReversed(5);
    model.SetSelection(0, 4, TRUE, FALSE, FALSE, FALSE);
    // Set after the first selection, so the veto only stands against losing the row. Position 4 is
    // row 0 here. The new range drops positions 0 and 3, but 4 refuses the change and stays.
    sink.vetoSelChanging.insert(model.PositionToIndex(4));
    model.SetSelection(1, 2, TRUE, FALSE, FALSE, TRUE);
    EXPECT_EQ((std::set<int>{1, 2, 4}), SelectedPositions());
}

TEST_F(ReportSelect, SingleSelectionStyleActsOnTheFirstRowOnly) {
    model.SetStyle(kListStyle | RPTS_SINGLESEL);
    AddReversed(6);
    model.SetSelection(0, 0, TRUE, FALSE, FALSE, FALSE);
    // Keep is on, yet position 0 is dropped, and of the range 2 to 5 only the first row is
    // selected.
    model.SetSelection(2, 5, TRUE, TRUE, FALSE, TRUE);
    EXPECT_EQ((std::set<int>{2}), SelectedPositions());
    model.SetSelection(4, 4, TRUE, TRUE, TRUE, TRUE);  // a ctrl click
    EXPECT_EQ((std::set<int>{4}), SelectedPositions());
}

TEST_F(ReportSelect, ClearSelectionReportsTheSelectionAfterClearingIt) {
    AddReversed(3);
    model.SetSelection(0, 1, TRUE, FALSE, FALSE, FALSE);
    sink.Clear();
    model.ClearSelection(TRUE);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}}), sink.selCounts);
    // A count of 0 shows that the selection was already gone when the owner was told.
    EXPECT_EQ((std::vector<int>{0}), sink.selectedAtSelCount);
    sink.Clear();
    model.ClearSelection(TRUE);
    EXPECT_TRUE(sink.selCounts.empty());
}

TEST_F(ReportSelect, TheNotifyMaskSilencesMaskedCodesButNotCountsOrHitTests) {
    struct Case {
        const char* what;
        DWORD mask;
        size_t changing, changed;
    };
    // Bit 3 is RPTN_SELCHANGING, so the second mask lets that code through and holds back
    // RPTN_SELCHANGED, which is bit 4.
    const Case cases[] = {{"nothing", 0, 0, 0}, {"SELCHANGING only", 1u << 3, 1, 0}, {"all", 0xFFFFFFFF, 1, 1}};
    AddReversed(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unselects the row from the case before, so that selecting it is a real change again.
        model.ClearSelection(FALSE);
        ASSERT_TRUE(model.SetProperty(RPTP_NOTIFYMASK, static_cast<LONG_PTR>(c.mask)));
        sink.Clear();
        model.SetSelection(0, 0, TRUE, FALSE, FALSE, TRUE);
        RPTHITTESTINFO hit;
        hit.pt = POINT{10, 35};
        model.HitTest(&hit);
        EXPECT_EQ(c.changing, sink.Of(RPTN_SELCHANGING).size());
        EXPECT_EQ(c.changed, sink.Of(RPTN_SELCHANGED).size());
        EXPECT_EQ(1u, sink.selCounts.size());
        EXPECT_EQ(1, sink.hitTests);
    }
    struct Bit {
        UINT code;
        int bit;
    };
    const Bit bits[] = {{RPTN_DRAWEXTRA, 0}, {RPTN_CLICK, 1}, {RPTN_SELCHANGED, 4}, {NM_CUSTOMDRAW, 12},
                        {RPTN_DIVIDERDBLCLICK, 12}, {RPTN_POSTPAINT, 29}};
    for (const Bit& b : bits) {
        // A mask with just this bit allows the code and one with all the other bits refuses it, so
        // this bit alone decides. NM_CUSTOMDRAW and RPTN_DIVIDERDBLCLICK share bit 12 and cannot
        // be masked apart.
        EXPECT_TRUE(CReportModel::IsNotifyAllowed(1u << b.bit, b.code)) << b.bit;
        EXPECT_FALSE(CReportModel::IsNotifyAllowed(~(1u << b.bit), b.code)) << b.bit;
    }
}

TEST_F(ReportSelect, RowsReadInRowOrderListInSelectionOrder) {
    AddReversed(6);  // row i at position 5 - i
    model.SetSelection(1, 1, TRUE, TRUE, FALSE, FALSE);  // row 4
    model.SetSelection(4, 4, TRUE, TRUE, FALSE, FALSE);  // row 1
    model.SetSelection(3, 3, TRUE, TRUE, FALSE, FALSE);  // row 2
    EXPECT_EQ((std::vector<int>{4, 1, 2}), model.GetSelectionList());
    EXPECT_EQ((std::vector<int>{1, 2, 4}), SelectedRows(model));
    int rows[2] = {-9, -9};
    // The return value is the number selected, 3, although the array has room for 2; the array
    // gets the first two in row order.
    EXPECT_EQ(3, model.GetSelectedItems(rows, 2));
    EXPECT_EQ(1, rows[0]);
    EXPECT_EQ(2, rows[1]);
    // Top-level items in sibling (display) order.
    EXPECT_EQ(model.GetItemHandle(4), model.GetFirstSelectedTopItem());
    // Rows 4, 2 and 1 sit at positions 1, 3 and 4, so this walk differs from both orders above.
    EXPECT_EQ(model.GetItemHandle(2), model.GetNextSelectedTopItem(model.GetItemHandle(4)));
    EXPECT_EQ(model.GetItemHandle(1), model.GetNextSelectedTopItem(model.GetItemHandle(2)));
    EXPECT_EQ(nullptr, model.GetNextSelectedTopItem(model.GetItemHandle(1)));
}

TEST_F(ReportSelect, SetItemStateChangesOwnerBitsAndTheSelectionTogether) {
    AddReversed(3);
    // The item is given by position. The second argument holds the new bits and the third the mask
    // of bits to change.
    model.SetItemState(1, RPTIS_SELECTED | 0x800, RPTIS_SELECTED | 0x800);
    RPTITEM item;
    item.row = model.PositionToIndex(1);
    model.GetItem(&item);
    EXPECT_EQ(RPTIS_SELECTED | 0x800u, item.state);
    EXPECT_EQ((std::vector<int>{item.row}), model.GetSelectionList());
    // Only the selected bit is in the mask, so 0x800 must stay.
    model.SetItemState(1, 0, RPTIS_SELECTED);
    model.GetItem(&item);
    EXPECT_EQ(0x800u, item.state);
    EXPECT_EQ(0, model.GetSelectedCount());
}

TEST_F(ReportSelect, SelectItemAndToggleSendNoSelectionChangeNotifications) {
    AddReversed(3);
    model.SelectItem(model.GetItemHandle(0), FALSE);
    model.ToggleItemSelection(model.GetItemHandle(1), TRUE);
    EXPECT_EQ((std::vector<int>{0, 1}), SelectedRows(model));
    model.ToggleItemSelection(model.GetItemHandle(1), TRUE);
    EXPECT_EQ((std::vector<int>{0}), SelectedRows(model));
    EXPECT_TRUE(sink.Of(RPTN_SELCHANGING).empty());
    // One report for each of the three calls, as the selection goes from none to one row, to two
    // and back to one.
    EXPECT_EQ(3u, sink.selCounts.size());
}

}  // namespace
