// Geometry of the report model: pixels and positions, hit tests, rows in view, scrolling
// targets, the wheel and the pinned group row.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/ReportCtrl_download/model/ReportFixture.h"
#include "tests/support/TestSupport.h"

using namespace report_test;

namespace {

constexpr int kHeader = 30;  // default header height: the rows area starts here

// Each TEST_F gets a fresh sink and model, so scroll positions, heights and recorded calls do not
// carry over from one test to the next. Tests that need several independent models build their own
// inside the loop.
class ReportGeometry : public ::testing::Test {
protected:
    // The sink gets its pointer back to the model here, once both members exist; the model
    // received the sink's address at construction.
    void SetUp() override { sink.model = &model; }
    // Columns of the given widths, rows `base` pixels high, a rows area `view` pixels high.
    void Build(std::vector<int> widths, int base, int view, int clientWidth = 300) {
        model.SetStyle(kListStyle);
        for (size_t id = 0; id < widths.size(); ++id) {
            RPTCOLUMN column;
            column.width = widths[id];
            model.InsertColumn(static_cast<int>(id), &column);
            // The column id doubles as its display position, so tests can use one number for both.
            model.ShowColumn(static_cast<int>(id), static_cast<int>(id));
        }
        model.SetProperty(RPTP_ITEMHEIGHT, base);
        // Layout takes the whole client height, so the header is added to leave exactly `view`
        // pixels for rows.
        model.Layout(clientWidth, kHeader + view);
    }
    // The item data equals the insertion index; in a flat list that is also the row number.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) AddRow(model, RPTI_ROOT, L"row", i);
    }
    // The full height of a row is base + rowHeight + extraHeight. With a base of 20, (0, 15) gives
    // 35 and (30, 0) gives 50. The ASSERT inside leaves only this helper, so after a failure the
    // calling test goes on.
    void SetHeights(int row, int rowHeight, int extraHeight) {
        RPTITEM item;
        item.mask = RPTIF_ROWHEIGHT | RPTIF_EXTRAHEIGHT;
        item.row = row;
        item.subitem = 0;
        item.rowHeight = rowHeight;
        item.extraHeight = extraHeight;
        ASSERT_TRUE(model.SetItem(&item));
    }
    // Declared before the model because members are built in order and destroyed in reverse: the
    // sink exists for the model's whole lifetime.
    RecordingSink sink;
    CReportModel model{&sink};
};

TEST_F(ReportGeometry, PixelsMapToPositionsAtTheEdgesOfVariableRows) {
    // Rows of full heights 20, 35, 20, 50, 20 start at 0, 20, 55, 75, 125 and end at 145.
    Build({100, 100, 50}, 20, 400);
    model.SetProperty(RPTP_ROWEXTRAAREA, 1);
    AddRows(5);
    SetHeights(1, 0, 15);
    SetHeights(3, 30, 0);
    ASSERT_EQ(145, model.GetTotalRowsHeight());
    struct Case {
        int pixels;
        bool wantHidden;
        int position;
        int hidden;
    };
    // With a hidden pointer the answer is the row holding the pixel plus the pixels of it above
    // that point: 54 - 20 = 34 in row 1. Without one, a row already cut is skipped, so 54 gives
    // row 2, but 144 stays at row 4 because no row follows. The end pixel 145 still answers the
    // last row with 0 hidden; from 146 on the answer is -2. Negative pixels count as 0.
    const Case cases[] = {
        {0, true, 0, 0},   {-5, true, 0, 0},   {1, true, 0, 1},     {1, false, 1, 0},   {20, true, 1, 0},
        {54, true, 1, 34}, {54, false, 2, 0},  {55, true, 2, 0},    {124, true, 3, 49}, {144, true, 4, 19},
        {144, false, 4, 0}, {145, true, 4, 0}, {146, true, -2, 0},  {100000, false, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        // No case expects -7, so a call that leaves the output unwritten fails.
        int hidden = -7;
        EXPECT_EQ(c.position, model.PositionFromPixel(c.pixels, c.wantHidden ? &hidden : nullptr));
        if (c.wantHidden) {
            EXPECT_EQ(c.hidden, hidden);
        }
    }
}

// Widths and heights are cut to a limit when they are stored or summed, whichever way they come
// in: column definition, header, owner or item heights. Without the limit the totals, and the
// pixel lookups built on them, would overflow an int.
TEST_F(ReportGeometry, HugeOrNegativeWidthsAndHeightsStayBoundedAndTheirSumsHold) {
    Build({0x7FFFFFFF, 0x7FFFFFFF, 100}, 20, 400);
    RPTCOLUMN column;
    ASSERT_TRUE(model.GetColumn(&column, 0));
    EXPECT_EQ(kUnboundedWidth, column.width) << "a width from a definition";
    EXPECT_EQ(2 * kUnboundedWidth + 100, model.GetTotalColumnWidth());
    struct WidthCase {
        const char* name;
        int width, want;
    } widths[] = {
        {"the largest int", 0x7FFFFFFF, kUnboundedWidth},
        {"negative through the header", -500, 0},
        {"the smallest int through the header", INT_MIN, 0},
        {"an ordinary width", 250, 250},
    };
    for (const WidthCase& c : widths) {
        SCOPED_TRACE(c.name);
        // This call takes the display position while GetColumn takes the id; both are 2 here
        // because Build shows the columns in id order.
        model.SetShownColumnWidth(2, c.width);
        ASSERT_TRUE(model.GetColumn(&column, 2));
        EXPECT_EQ(c.want, column.width);
        // Columns 0 and 1 stay at the limit, so the total may change only by what column 2
        // contributes. This catches a total that is not updated along with the stored width.
        EXPECT_EQ(2 * kUnboundedWidth + c.want, model.GetTotalColumnWidth());
    }
    ASSERT_TRUE(model.SetColumnWidth(1, 0x7FFFFFFF));
    ASSERT_TRUE(model.GetColumn(&column, 1));
    EXPECT_EQ(kUnboundedWidth, column.width) << "the owner's width";
    // The number of columns follows from the limit: the larger it is, the fewer are added.
    // Unlimited, two widths of 0x7FFFFFFF would already wrap an int to a negative total.
    for (int id = 3; id < 200000 / kUnboundedWidth; ++id) {
        RPTCOLUMN wide;
        wide.width = 0x7FFFFFFF;
        model.InsertColumn(id, &wide);
        model.ShowColumn(id, id);
    }
    EXPECT_GT(model.GetTotalColumnWidth(), 0) << "the sum of many wide columns";

    // Rows whose extra heights add up past an int.
    model.SetProperty(RPTP_ROWEXTRAAREA, 1);
    AddRows(4);
    // The two parts alone add up to 0x80000000, one more than an int holds, so the sum has to be
    // limited without overflowing on the way. Row 1 fits an int but exceeds the limit, row 2 goes
    // below zero and row 3 keeps the plain 20.
    SetHeights(0, 0x40000000, 0x40000000);
    SetHeights(1, 0, 0x40000000);
    SetHeights(2, 0, -0x40000000);
    EXPECT_EQ(kMaxRowHeight, model.GetFullRowHeight(0));
    EXPECT_EQ(kMaxRowHeight, model.GetFullRowHeight(1));
    EXPECT_EQ(0, model.GetFullRowHeight(2)) << "a negative extra height shows no row";
    EXPECT_EQ(2 * kMaxRowHeight + 20, model.GetTotalRowsHeight());
    // Rows 2 and 3 both start at 2 * kMaxRowHeight because row 2 has no height. The lookup must
    // pass over the empty row, and one pixel into row 3 there is no later row to round up to.
    EXPECT_EQ(3, model.PositionFromPixel(2 * kMaxRowHeight + 1, nullptr)) << "the last row";
    RECT row = {};
    ASSERT_TRUE(model.GetItemRect(0, 0, &row, 0));
    EXPECT_EQ(kMaxRowHeight, row.bottom - row.top);
}

// The rows start at 0, 20, 55, 75 and 125 below the header and end at 145; the columns span 0-100,
// 100-200 and 200-250. The client is 300 wide, which leaves a strip right of the columns that
// still belongs to a row.
TEST_F(ReportGeometry, HitTestFindsRowsCellsAndPartsAtTheirEdges) {
    Build({100, 100, 50}, 20, 200);
    model.SetProperty(RPTP_ROWEXTRAAREA, 1);
    model.SetProperty(RPTP_CELLPADDING, 2);
    AddRows(5);
    SetHeights(1, 0, 15);
    SetHeights(3, 30, 0);
    RPTITEM cell;
    cell.mask = RPTIF_IMAGE;
    cell.row = 0;
    cell.subitem = 1;
    cell.image = 3;
    model.SetItem(&cell);
    // The same struct is reused, but the mask now names only the check state, so the image number
    // left in it is not applied to column 2.
    cell.mask = RPTIF_CHECK;
    cell.subitem = 2;
    cell.check = 1;
    model.SetItem(&cell);

    struct Case {
        const char* what;
        int x, y;
        UINT flags;
        int row, subitem;
    };
    const int top = kHeader;
    // Row 3 covers 75 to 125: its base height of 20 ends at 94, and from 95 on the hit is the
    // extra area, which belongs to no column (subitem -1). Row 1 has only extra height, so all its
    // 35 pixels stay part of the cell. With a padding of 2, text ends at 198 in a column that ends
    // at 200. Points outside the rows area answer row -2, and the direction flags combine.
    const Case cases[] = {
        {"first pixel", 2, top, RPTHT_ONTEXT, 0, 0},
        {"left padding of a plain cell", 1, top, RPTHT_NOWHERE, 0, 0},
        {"last pixel of row 0", 50, top + 19, RPTHT_ONTEXT, 0, 0},
        {"first pixel of row 1", 50, top + 20, RPTHT_ONTEXT, 1, 0},
        {"extra height is still the cell", 50, top + 54, RPTHT_ONTEXT, 1, 0},
        {"variable height is the extra area", 50, top + 95, RPTHT_ONEXTRA, 3, -1},
        {"base of the tall row", 50, top + 94, RPTHT_ONTEXT, 3, 0},
        {"last pixel of the last row", 50, top + 144, RPTHT_ONTEXT, 4, 0},
        {"past the end", 50, top + 145, RPTHT_NOWHERE, -2, -1},
        {"padding before an image", 100, top, RPTHT_ONIMAGE, 0, 1},
        {"after the image part", 104, top, RPTHT_ONTEXT, 0, 1},
        {"right padding", 198, top, RPTHT_NOWHERE, 0, 1},
        {"check box", 211, top, RPTHT_ONCHECK, 0, 2},
        {"text after the check box", 212, top, RPTHT_ONTEXT, 0, 2},
        {"right of the columns", 260, top, RPTHT_NOWHERE, 0, -1},
        {"above", 50, top - 1, RPTHT_ABOVE, -2, -1},
        {"below", 50, top + 200, RPTHT_BELOW, -2, -1},
        {"left and above", -1, 5, RPTHT_ABOVE | RPTHT_TOLEFT, -2, -1},
        {"right", 300, top + 5, RPTHT_TORIGHT, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RPTHITTESTINFO hit;
        hit.pt = POINT{c.x, c.y};
        EXPECT_EQ(c.row, model.HitTest(&hit));
        EXPECT_EQ(c.flags, hit.flags);
        EXPECT_EQ(c.subitem, hit.subitem);
        EXPECT_EQ(c.row, hit.row);
        EXPECT_EQ(1, hit.part);
    }
    RPTHITTESTINFO hit;
    hit.pt = POINT{150, top + 30};
    ASSERT_EQ(1, model.HitTest(&hit));
    // The rectangle of a cell hit includes the extra height: 20 to 55 is all of row 1.
    EXPECT_TRUE(SameRect(hit.rect, RECT{100, top + 20, 200, top + 55}));
    hit.pt = POINT{150, top + 100};
    ASSERT_EQ(3, model.HitTest(&hit));
    // The rectangle of an extra area hit runs across all the columns, 0 to 250, and covers only
    // the variable part of the row, 95 to 125.
    EXPECT_TRUE(SameRect(hit.rect, RECT{0, top + 95, 250, top + 125}));
    // The sink hears of each hit test exactly once, misses included; the 2 are the calls after the
    // loop.
    EXPECT_EQ(static_cast<int>(sizeof(cases) / sizeof(cases[0])) + 2, sink.hitTests);
}

TEST_F(ReportGeometry, HitTestsFollowTheScrollPosition) {
    Build({300}, 20, 55);
    AddRows(10);
    model.SetScrollPixelPos(SB_VERT, 30);
    struct Case {
        int y;
        int row;
    };
    // At scroll pixel 30 the view shows pixels 30 to 85. Offset 9 is pixel 39, still row 1
    // (20-40); offset 10 is pixel 40, the start of row 2; offset 54 is pixel 84, in row 4.
    const Case cases[] = {{kHeader, 1}, {kHeader + 9, 1}, {kHeader + 10, 2}, {kHeader + 54, 4}};
    for (const Case& c : cases) {
        RPTHITTESTINFO hit;
        hit.pt = POINT{5, c.y};
        EXPECT_EQ(c.row, model.HitTest(&hit)) << c.y;
        EXPECT_EQ(c.row, hit.position);
    }
    EXPECT_EQ(1, model.RowFromPoint(5, 0));          // above the rows: the first row in view
    EXPECT_EQ(4, model.RowFromPoint(5, 5000));       // below them: the last
    RECT rect;
    ASSERT_TRUE(model.GetCellRect(1, -1, &rect, 0));
    // The rectangle of a partly hidden row is not cut at the header: row 1 starts 10 pixels above
    // the rows area and keeps its full height.
    EXPECT_TRUE(SameRect(rect, RECT{0, kHeader - 10, 300, kHeader + 10}));
    EXPECT_FALSE(model.GetCellRect(0, -1, &rect, 0));  // scrolled out
    EXPECT_FALSE(model.GetCellRect(5, 0, &rect, 0));   // below the view
}

TEST_F(ReportGeometry, RowsInViewCountPartialRowsAsTheEdgesSay) {
    struct Case {
        int view;
        bool excludePartial;
        int count;
        int last;
    };
    // From scroll pixel 30, a view of 55 ends at 85: rows 2 and 3 are whole, 1 and 4 are cut. A
    // view of 50 ends at 80, exactly where row 3 ends, and such a row is not counted as whole,
    // which leaves only row 2. Row 4 starts at 80 and is out of view.
    const Case cases[] = {{55, true, 2, 3}, {55, false, 4, 4}, {50, true, 1, 2}, {50, false, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << (c.excludePartial ? " whole" : " partial"));
        CReportModel m;
        m.SetStyle(kListStyle);
        RPTCOLUMN column;
        m.InsertColumn(0, &column);
        m.ShowColumn(0, 0);
        m.SetProperty(RPTP_ITEMHEIGHT, 20);
        m.Layout(300, kHeader + c.view);
        for (int i = 0; i < 10; ++i) AddRow(m, RPTI_ROOT, L"r", i);
        m.SetScrollPixelPos(SB_VERT, 30);
        int hidden = 0;
        // Pixel 30 is row 1, which starts at 20, with 10 of its pixels hidden.
        EXPECT_EQ(1, m.GetScrollPos(SB_VERT, &hidden));
        EXPECT_EQ(10, hidden);
        int first = -1, last = -1;
        EXPECT_EQ(c.count, m.CountRowsInView(c.excludePartial, &first, &last, false));
        // The first row reported is the one at the top edge, even when partial rows are left out
        // of the count.
        EXPECT_EQ(1, first);
        EXPECT_EQ(c.last, last);
        EXPECT_EQ(c.count, m.GetCountPerPage(c.excludePartial));
    }
}

TEST_F(ReportGeometry, DeletingRowsAtTheBottomClampsTheScrollPosition) {
    struct Case {
        const char* what;
        int deleted;
        int pixels;  // scroll position afterwards
    };
    // 30 rows remain after the first case: 600 - 55 + 1 = 546 is the largest position allowed, one
    // pixel past the SB_BOTTOM target. One row of 20 pixels is shorter than the view, so the
    // position falls back to 0, as it does with no rows.
    const Case cases[] = {{"a third", 20, 546}, {"all but one", 49, 0}, {"all", 50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink s;
        CReportModel m(&s);
        m.SetStyle(kListStyle);
        RPTCOLUMN column;
        m.InsertColumn(0, &column);
        m.ShowColumn(0, 0);
        m.SetProperty(RPTP_ITEMHEIGHT, 20);
        m.Layout(300, kHeader + 55);
        for (int i = 0; i < 50; ++i) AddRow(m, RPTI_ROOT, L"r", i);
        m.SetScrollPixelPos(SB_VERT, m.VScrollTarget(SB_BOTTOM, 0));
        ASSERT_EQ(945, m.GetScrollPixelPos(SB_VERT));
        // Drops what the setup recorded, so the checks below see only what the deletions report.
        s.Clear();
        for (int i = 0; i < c.deleted; ++i) {
            // Rows go from the end while the view stands at the bottom, so the position ends up
            // past the rows unless the model pulls it back.
            ASSERT_TRUE(m.DeleteItem(m.GetItemHandle(m.GetItemCount() - 1), FALSE));
        }

        EXPECT_EQ(c.pixels, m.GetScrollPixelPos(SB_VERT));
        ASSERT_FALSE(s.scrollStates.empty());
        // The window learns the new position in two ways, the scroll bar state and the scroll
        // call. Both must agree with the model, or the scroll bar and the painted rows would drift
        // apart.
        EXPECT_EQ(c.pixels, s.scrollStates.back().position);
        EXPECT_EQ(m.GetTotalRowsHeight(), s.scrollStates.back().maximum);
        ASSERT_FALSE(s.scrolls.empty());
        EXPECT_EQ(c.pixels, s.scrolls.back().position);
        const int first = m.GetScrollPos(SB_VERT);
        EXPECT_GE(first, 0);
        // Equality is allowed for the empty list, where position and count are both 0.
        EXPECT_LE(first, m.GetShownCount());
        if (m.GetShownCount() == 0) continue;
        // Every pixel of the rows area that holds a row answers a real row.
        for (int y = kHeader; y < kHeader + 55 && m.GetScrollPixelPos(SB_VERT) + y - kHeader < m.GetTotalRowsHeight(); ++y) {
            RPTHITTESTINFO hit;
            hit.pt = POINT{5, y};
            // Misses are negative, so any answer from 0 up is a row.
            ASSERT_GE(m.HitTest(&hit), 0) << y;
        }
        RECT rect;
        EXPECT_TRUE(m.GetCellRect(m.GetShownCount() - 1, -1, &rect, 0));
    }
}

TEST_F(ReportGeometry, ScrollTargetsFollowTheScrollCodes) {
    Build({300}, 20, 55);
    AddRows(10);
    struct Case {
        const char* what;
        int from;
        int code;
        int target;
    };
    // Ten rows of 20 make 200 pixels, so the bottom target is 200 - 55 = 145 and targets past it
    // are cut: 140 + 20 and 100 + 55 both give 145. A page is the height of the view: 100 - 55 =
    // 45. Thumb codes return the position passed in, 77. A code that moves nothing answers -1,
    // which callers must tell from a position.
    const Case cases[] = {
        {"line up", 30, SB_LINEUP, 10},       {"line up at the top", 0, SB_LINEUP, 0},
        {"line down", 30, SB_LINEDOWN, 50},   {"line down near the end", 140, SB_LINEDOWN, 145},
        {"page up", 30, SB_PAGEUP, 0},        {"page up", 100, SB_PAGEUP, 45},
        {"page down", 30, SB_PAGEDOWN, 85},   {"page down near the end", 100, SB_PAGEDOWN, 145},
        {"top", 100, SB_TOP, 0},              {"bottom", 0, SB_BOTTOM, 145},
        {"thumb", 0, SB_THUMBTRACK, 77},      {"thumb position", 0, SB_THUMBPOSITION, 77},
        {"end scroll does nothing", 30, SB_ENDSCROLL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetScrollPixelPos(SB_VERT, c.from);
        // Makes sure the starting position was accepted as it is; a clamped one would make the
        // expected target meaningless.
        ASSERT_EQ(c.from, model.GetScrollPixelPos(SB_VERT));
        EXPECT_EQ(c.target, model.VScrollTarget(c.code, 77));
    }
    CReportModel empty;
    empty.Layout(300, kHeader + 55);
    // Without rows the plain sum would be 0 - 55; the target must not go negative.
    EXPECT_EQ(0, empty.VScrollTarget(SB_BOTTOM, 0));
}

TEST_F(ReportGeometry, AWheelTargetIsWhereItsScrollStepsOneByOneWouldEnd) {
    // Rows of varied heights, so a step is not a fixed number of pixels.
    Build({300}, 20, 55);
    model.SetProperty(RPTP_ROWEXTRAAREA, 1);
    AddRows(40);
    // Every third row grows by 5 plus its number: row 0 is 25 high, row 3 is 28, row 39 is 64.
    for (int row = 0; row < 40; row += 3) SetHeights(row, 0, 5 + row);
    struct Case {
        int from;
        int delta;
        UINT lines;
    };
    // The cases cover part of a notch (40 of 120 at 3 lines is one line), several notches, a line
    // setting of 0, page scrolling, and counts far larger than the list at both ends.
    const Case cases[] = {
        {0, -120, 3},    {100, -120, 3},   {100, 120, 3},     {300, 240, 3},      {0, 120, 3},
        {7, -40, 3},     {100, -120, 0},   {100, -360, WHEEL_PAGESCROLL},         {400, 120, WHEEL_PAGESCROLL},
        {0, -120, 25},   {500, 120, 25},   {0, -120, 0x7FFFFFFF}, {500, 120, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", " << c.delta << " x " << c.lines);
        model.SetScrollPixelPos(SB_VERT, c.from);
        // Read back rather than taken from the case, so the later checks hold even if the model
        // adjusts the position.
        const int from = model.GetScrollPixelPos(SB_VERT);
        // What one WM_VSCROLL per step did, capped where the view stops moving.
        const ReportWheelScroll wheel = WheelScrollCommand(c.delta, c.lines);
        // A count of 0x7FFFFFFF would practically never finish; 40 rows run out long before 1000
        // steps, and further steps change nothing.
        for (int step = 0; step < std::min(wheel.count, 1000); ++step) {
            model.SetScrollPixelPos(SB_VERT, model.VScrollTarget(wheel.code, 0));
        }
        const int stepwise = model.GetScrollPixelPos(SB_VERT);
        // The loop above moved the model, so it goes back to the start before the single call
        // computes its target from there.
        model.SetScrollPixelPos(SB_VERT, from);
        EXPECT_EQ(stepwise, model.WheelScrollTarget(c.delta, c.lines));
        EXPECT_EQ(from, model.GetScrollPixelPos(SB_VERT)) << "computing the target scrolls nothing";
    }
    model.SetScrollPixelPos(SB_VERT, 0);
    EXPECT_EQ(model.VScrollTarget(SB_BOTTOM, 0), model.WheelScrollTarget(-120, 0x7FFFFFFF));
}

TEST_F(ReportGeometry, EnsureVisibleScrollsTheRowToTheNearerEdge) {
    Build({300}, 20, 55);
    AddRows(10);
    struct Case {
        const char* what;
        int from;
        int row;
        BOOL partial;
        int pixels;
    };
    // From 30 the view ends at 85. Row 6 ends at 140, so 85 would just fit it, but the view goes
    // on to the start of the next row, 100, and the top row is whole. For row 9 that rule would
    // give 160, which is limited to 200 - 55 + 1 = 146. A row above goes to its own start.
    const Case cases[] = {
        {"partly hidden at the top", 30, 1, FALSE, 20}, {"partly hidden allowed", 30, 1, TRUE, 30},
        {"above", 30, 0, TRUE, 0},                      {"below", 30, 6, TRUE, 100},
        {"already in view", 30, 2, TRUE, 30},           {"the last row", 0, 9, TRUE, 146},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetScrollPixelPos(SB_VERT, c.from);
        EXPECT_TRUE(model.EnsureVisible(c.row, c.partial));
        EXPECT_EQ(c.pixels, model.GetScrollPixelPos(SB_VERT));
    }
    model.SetScrollPixelPos(SB_VERT, 30);
    // The two edges differ: a row cut at the top does not count as visible even when partial rows
    // are accepted, while a row cut at the bottom does unless whole rows are asked for.
    EXPECT_FALSE(model.IsItemVisible(1, FALSE));  // the partly hidden top row
    EXPECT_TRUE(model.IsItemVisible(4, FALSE));   // the partly shown bottom row
    EXPECT_FALSE(model.IsItemVisible(4, TRUE));
}

TEST_F(ReportGeometry, RepaintRequestsCoverOnlyTheRowsInView) {
    Build({300}, 20, 55);
    AddRows(10);
    model.SetScrollPixelPos(SB_VERT, 30);  // rows 1 (partly) to 4 (partly) in view
    struct Case {
        const char* what;
        int first, last;
        std::vector<RECT> rects;
    };
    const int t = kHeader;
    // Row 2 covers pixels 40 to 60, which is 10 to 30 below the header at scroll pixel 30. A range
    // gives one rectangle cut to the rows area, and rows outside the view give none.
    const Case cases[] = {
        {"one row", 2, 2, {{0, t + 10, 300, t + 30}}},
        {"a range cut by the edges", 0, 9, {{0, t, 300, t + 55}}},
        {"rows out of view", 6, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.Clear();
        model.InvalidateRows(c.first, c.last, FALSE);
        ASSERT_EQ(c.rects.size(), sink.invalidated.size());
        for (size_t i = 0; i < c.rects.size(); ++i) EXPECT_TRUE(SameRect(c.rects[i], sink.invalidated[i]));
        EXPECT_EQ(0, sink.wholeInvalidations);
    }
    sink.Clear();
    // A last row of -2 repaints only the first one given: row 3, pixels 60 to 80.
    model.RedrawItems(3, -2);
    ASSERT_EQ(1u, sink.invalidated.size());
    EXPECT_TRUE(SameRect(RECT{0, t + 30, 300, t + 50}, sink.invalidated[0]));
    model.BeginUpdate();
    // Cleared after BeginUpdate so that only the request made inside the update is counted. During
    // an update a request for one row turns into one for the whole window.
    sink.Clear();
    model.InvalidateRows(2, 2, FALSE);
    EXPECT_TRUE(sink.invalidated.empty());
    EXPECT_EQ(1, sink.wholeInvalidations);
    model.EndUpdate(FALSE);
}

// A scroll offers the window a move of its existing pixels, and if it accepts, nothing is
// invalidated. Once rows or heights have changed since the last scroll, the pixels on screen no
// longer match the model, so the move is not offered and the rows area is repainted.
TEST_F(ReportGeometry, ScrollsMoveThePixelsShownUnlessTheRowsChangedSinceTheLastScroll) {
    Build({150, 150, 150}, 20, 100);
    AddRows(20);
    sink.acceptMoves = true;
    const RECT rows = model.GetRowsArea();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool offered;         // the window was asked to move its pixels
        int dx, dy;           // by this much
        bool accept;          // and did
        bool rowsRepainted;   // the whole rows area was invalidated
    };
    // The steps build on each other and cannot be reordered: each starts at the position the one
    // before left. Scrolling from 20 to 40 moves the pixels by -20, and position 1 is pixel 20, so
    // going back moves them by +20. The columns are 450 wide in a client of 300, which leaves room
    // to scroll 50 sideways. Going from 80 to 180 moves by the full view of 100, so no old pixel
    // remains.
    const Step steps[] = {
        {"the first scroll after rows came", [&] { model.SetScrollPixelPos(SB_VERT, 20); }, false, 0, 0, true, true},
        {"a line down", [&] { model.SetScrollPixelPos(SB_VERT, 40); }, true, 0, -20, true, false},
        {"by position, up", [&] { model.SetScrollPos(SB_VERT, 1); }, true, 0, 20, true, false},
        {"to where it is", [&] { model.SetScrollPos(SB_VERT, 1); }, false, 0, 0, true, true},
        {"sideways", [&] { model.SetScrollPos(SB_HORZ, 50); }, true, -50, 0, true, false},
        {"a row inserted, then a scroll", [&] {
             AddRow(model, RPTI_ROOT, L"new", 99, RPTI_FIRST);
             model.SetScrollPixelPos(SB_VERT, 60);
         }, false, 0, 0, true, true},
        {"the window cannot move them", [&] { model.SetScrollPixelPos(SB_VERT, 80); }, true, 0, -20, false, true},
        {"a page: nothing stays", [&] { model.SetScrollPixelPos(SB_VERT, 180); }, true, 0, -100, false, true},
        {"a row above the view made taller, then a scroll", [&] {
             SetHeights(0, 0, 10);
             model.SetScrollPixelPos(SB_VERT, 200);
         }, false, 0, 0, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // This is the answer the sink gives if the model offers a move; a refusal must lead to a
        // repaint.
        sink.acceptMoves = step.accept;
        sink.Clear();
        step.act();
        ASSERT_EQ(step.offered ? 1u : 0u, sink.moves.size());
        if (step.offered) {
            EXPECT_EQ(step.dx, sink.moves[0].first);
            EXPECT_EQ(step.dy, sink.moves[0].second);
        }
        int whole = 0;
        for (const RECT& r : sink.invalidated) whole += SameRect(r, model.GetRowsArea()) ? 1 : 0;
        if (step.rowsRepainted) {
            // At least one, because other areas may be invalidated as well.
            EXPECT_GE(whole, 1);
        } else {
            EXPECT_TRUE(sink.invalidated.empty());
            EXPECT_EQ(0, sink.wholeInvalidations);
        }
    }
    EXPECT_TRUE(SameRect(rows, RECT{0, kHeader, 300, kHeader + 100}));
}

TEST_F(ReportGeometry, ItemRectanglesSplitACellIntoItsParts) {
    Build({100, 100}, 20, 100);
    model.SetProperty(RPTP_CELLPADDING, 2);
    model.SetProperty(RPTP_BOXSIZE, MAKELONG(8, 8));
    AddRows(2);
    RPTITEM cell;
    cell.mask = RPTIF_IMAGE | RPTIF_CHECK;
    cell.row = 0;
    cell.subitem = 1;
    cell.image = 1;
    cell.check = 0;
    model.SetItem(&cell);
    struct Case {
        const char* what;
        int row, subitem, code;
        BOOL ok;
        RECT rect;
    };
    const int t = kHeader;
    // With a padding of 2 and boxes of 8, the parts of the cell at 100-200 follow one another:
    // image at 102 with no width, check box 104 to 112, text 114 to 198. The whole row reaches the
    // client width of 300 although the columns end at 200, while the span text stops at 198.
    // Asking for a part the cell lacks, or for a part of the whole row, fails.
    const Case cases[] = {
        {"cell", 0, 1, 0, TRUE, {100, t, 200, t + 20}},
        {"whole row", 0, -1, 0, TRUE, {0, t, 300, t + 20}},
        {"image part", 0, 1, 1, TRUE, {102, t, 102, t + 20}},
        {"check box", 0, 1, 2, TRUE, {104, t, 112, t + 20}},
        {"text part", 0, 1, 3, TRUE, {114, t, 198, t + 20}},
        {"span text of the row", 0, 1, 4, TRUE, {2, t, 198, t + 20}},
        {"no image", 0, 0, 1, FALSE, {}},
        {"no check box", 1, 1, 2, FALSE, {}},
        {"part of the whole row", 0, -1, 3, FALSE, {}},
        {"a row that is not shown", 5, 0, 0, FALSE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT rect{};
        EXPECT_EQ(c.ok, model.GetItemRect(c.row, c.subitem, &rect, c.code));
        if (c.ok) {
            EXPECT_TRUE(SameRect(rect, c.rect)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
        }
    }
}

TEST_F(ReportGeometry, ThePinnedGroupHeadCoversTheTopOfTheView) {
    Build({300}, 20, 55);
    model.SetProperty(RPTP_PINGROUP, 1);
    // A top-level list with two groups of five items: the groups are the heads.
    const HRPTITEM list = AddRow(model, RPTI_ROOT, L"list", 100);
    const HRPTITEM g1 = AddRow(model, list, L"g1", 200);
    for (int i = 0; i < 5; ++i) AddRow(model, g1, L"i", 201 + i);
    const HRPTITEM g2 = AddRow(model, list, L"g2", 300);
    for (int i = 0; i < 5; ++i) AddRow(model, g2, L"j", 301 + i);
    // The groups have to be open for their items to become rows: list 0, g1 1, its items 2 to 6,
    // g2 7, its items 8 to 12.
    for (HRPTITEM h : {list, g1, g2}) model.Expand(h, 1, FALSE);
    ASSERT_EQ(13, model.GetShownCount());

    struct Case {
        const char* what;
        int pixels;
        bool pinned;
        LPARAM head;
        int offset;
        bool headAboveView;  // the head's own row is scrolled out: its rectangle is the pinned one
    };
    // g1 covers pixels 20 to 40 and g2 starts at 140. A head exactly at the top needs no pinning,
    // so 20 and 140 answer false. At 125 g2 is 15 pixels below the top, and the 20 pixel high
    // pinned row has to move up by 5 to make room.
    const Case cases[] = {
        {"top of the list", 0, false, 0, 0, false},
        {"the head itself at the top", 20, false, 0, 0, false},
        {"the head scrolled partly away", 25, true, 200, 0, false},
        {"inside the group", 50, true, 200, 0, true},
        {"the next head pushes it up", 125, true, 200, -5, true},
        {"the next head at the top", 140, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetScrollPixelPos(SB_VERT, c.pixels);
        int head = -9;
        EXPECT_EQ(c.pinned, model.GetPinnedRow(&head, nullptr));
        if (!c.pinned) continue;
        EXPECT_EQ(c.head, model.GetItemData(head));
        EXPECT_EQ(c.offset, model.GetPinnedRowOffset());
        EXPECT_EQ(model.GetItemHandle(head), model.GetPinnedItem());
        RPTHITTESTINFO hit;
        hit.pt = POINT{5, kHeader + 2};
        // Two pixels below the header lies inside the pinned row even when it is pushed up by 5,
        // so the hit must give the head, not the item scrolled beneath it.
        EXPECT_EQ(head, model.HitTest(&hit));
        RECT rect;
        ASSERT_TRUE(model.GetItemRect(head, -1, &rect, 0));
        // At scroll pixel 25 the head's own row is still partly in view, so its real place counts:
        // 20 - 25 = -5 from the header. Once that row is gone, the rectangle is the pinned one,
        // offset included.
        EXPECT_EQ(c.headAboveView ? kHeader + c.offset : kHeader - 5, rect.top);
    }
    model.SetScrollPixelPos(SB_VERT, 50);  // i1 (pixels 40-60) lies under the pinned head
    RPTHITTESTINFO below;
    below.pt = POINT{5, kHeader + 25};
    // The point is pixel 75, beneath the 20 pixels of the pinned head, so normal lookup applies
    // again and finds row 3 (60-80).
    EXPECT_EQ(202, model.GetItemData(model.HitTest(&below)));
    // i2 (row 3) shows below the pinned head only in part; at pixel 60 the head covers it.
    EXPECT_TRUE(model.IsItemVisible(3, FALSE));
    EXPECT_FALSE(model.IsItemVisible(3, TRUE));
    model.SetScrollPixelPos(SB_VERT, 60);
    EXPECT_FALSE(model.IsItemVisible(3, FALSE));
}

TEST(ReportWheel, NotchesTurnIntoScrollCommands) {
    struct Case {
        int delta;
        UINT lines;
        int code;
        int count;
    };
    // One notch is a delta of 120, and lines are scaled by it: 40 * 3 / 120 = 1. With page
    // scrolling the count is the number of notches, 240 / 120 = 2. The last case must keep its
    // count although 120 * 0x7FFFFFFF does not fit an int.
    const Case cases[] = {
        {120, 3, SB_LINEUP, 3},   {-120, 3, SB_LINEDOWN, 3},  {120, 0, SB_LINEDOWN, 0},
        {-120, 0, SB_LINEDOWN, 0}, {40, 3, SB_LINEUP, 1},     {-40, 3, SB_LINEDOWN, 1},
        {-240, WHEEL_PAGESCROLL, SB_PAGEDOWN, 2}, {120, WHEEL_PAGESCROLL, SB_PAGEUP, 1},
        {-120, 0x7FFFFFFF, SB_LINEDOWN, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " x " << c.lines);
        const ReportWheelScroll wheel = WheelScrollCommand(c.delta, c.lines);
        EXPECT_EQ(c.count, wheel.count);
        // A count of 0 scrolls nothing, so its code is left open.
        if (c.count) {
            EXPECT_EQ(c.code, wheel.code);
        }
    }
}

TEST(ReportWheel, LinesComeFromTheDesktopSettingsAndSurviveBadValues) {
    testing_support::TempRegKey key;
    // Values stored without a terminator: the character after the data is not 0, or Wine's
    // RegSetValueExW would store one.
    const std::wstring digits = std::wstring(127, L'0') + L"7X";
    struct Case {
        const char* what;
        DWORD type;
        std::wstring data;
        DWORD bytes;  // 0: no value at all
        UINT lines;
    };
    // The byte counts decide what is stored: 4 bytes of "12X" are just "12", and 256 bytes of the
    // long string are 127 zeros and a 7, with no terminator. A value that is missing, too long or
    // of another type falls back to 3, while text that is no number gives 0. The stored -1 becomes
    // the unsigned page scrolling value.
    const Case cases[] = {
        {"missing", REG_SZ, L"", 0, 3},
        {"five", REG_SZ, L"5", 4, 5},
        {"no terminator", REG_SZ, L"12X", 4, 12},
        {"a full buffer without a terminator", REG_SZ, digits, 256, 7},
        {"page scrolling", REG_SZ, L"-1", 6, WHEEL_PAGESCROLL},
        {"not a number", REG_SZ, L"many", 10, 0},
        {"too long to read", REG_SZ, std::wstring(200, L'1'), 400, 3},
        {"a number of the wrong type", REG_DWORD, L"", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY desktop = nullptr;
        const std::wstring subkey = key.subkey() + L"\\Desktop";
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &desktop, nullptr));
        // The cases share one key, so the value of the previous case has to go first. The result
        // is ignored because at the start there is nothing to delete.
        RegDeleteValueW(desktop, L"WheelScrollLines");
        if (c.bytes) {
            const DWORD nine = 9;
            const BYTE* data = c.type == REG_DWORD ? reinterpret_cast<const BYTE*>(&nine)
                                                   : reinterpret_cast<const BYTE*>(c.data.data());
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(desktop, L"WheelScrollLines", 0, c.type, data, c.bytes));
        }
        RegCloseKey(desktop);
        EXPECT_EQ(c.lines, ReadWheelScrollLines(HKEY_CURRENT_USER, subkey.c_str()));
    }
}

TEST(ReportSlider, TheRubberBandSpansItsCornersOrNothing) {
    struct Case {
        POINT a, b;
        bool kept;
        RECT rect;
    };
    const Case cases[] = {
        {{40, 10}, {5, 30}, true, {5, 10, 40, 30}},
        {{0, 0}, {0, 0}, false, {}},
        {{-5, -5}, {0, 20}, false, {}},
    };
    for (const Case& c : cases) {
        // Starts out non-empty, so a rejected band must also clear the rectangle rather than leave
        // the old one.
        RECT rect{1, 1, 2, 2};
        EXPECT_EQ(c.kept, NormaliseSliderRect(c.a, c.b, &rect));
        EXPECT_TRUE(SameRect(rect, c.rect));
    }
    CReportModel model;
    model.Layout(300, 200);
    POINT points[] = {{400, 250}, {-10, -10}, {100, 100}};
    // The limits are 3 pixels inside the client edges: 300 - 3 = 297 and 200 - 3 = 197. At the top
    // the header counts too, so the smallest y is 30 + 3 = 33. A point already inside is
    // unchanged.
    const POINT expected[] = {{297, 197}, {3, 33}, {100, 100}};
    for (int i = 0; i < 3; ++i) {
        model.ClampPointToClient(&points[i]);
        EXPECT_EQ(expected[i].x, points[i].x);
        EXPECT_EQ(expected[i].y, points[i].y);
    }
}

}  // namespace
