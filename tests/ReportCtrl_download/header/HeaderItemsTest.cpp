// The header's records beside the system header's items, its properties, the width limits
// of its items, the flex column and fitting the columns, on real windows.
#include <windows.h>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/GdiScope.h"
#include "tests/ReportCtrl_download/header/HeaderFixture.h"

namespace header_test {
namespace {

// The header keeps a record of its own for each system item, and the two lists must stay in step.
// The helpers read both sides: Widths asks the system header, while TagOf and Maxima ask the
// records.
class HeaderItems : public HeaderFixture {
protected:
    // Tags each record with its minimum width, to follow the records as items come and go.
    void Tag(int index, int tag) { ASSERT_TRUE(Header().SetItemWidthLimits(index, tag, 0)); }
    int TagOf(int index) {
        FlatHeaderItemInfo info;
        // A new record has a minimum of 0, so -1 can only mean that there is no record at this
        // index.
        return Header().GetItemEx(index, &info) ? info.minWidth : -1;
    }
    std::vector<int> Widths() {
        std::vector<int> widths;
        for (int i = 0; i < Header().GetItemCount(); ++i) widths.push_back(Width(i));
        return widths;
    }
    std::vector<int> Maxima() {
        std::vector<int> maxima;
        FlatHeaderItemInfo info;
        // Runs until a record is missing rather than up to the item count, so a record left over
        // would make the result longer and fail the comparison.
        for (int i = 0; Header().GetItemEx(i, &info); ++i) maxima.push_back(info.maxWidth);
        return maxima;
    }
    void SetLimits(int index, UINT flags, int minWidth, int maxWidth) {
        FlatHeaderItemInfo info;
        info.flags = flags;
        info.minWidth = minWidth;
        info.maxWidth = maxWidth;
        // Setting a record also applies its limits at once, which is why tests can read the new
        // width on the next line.
        ASSERT_TRUE(Header().SetItemEx(index, info));
    }
    // HDM_LAYOUT over a rectangle `width` wide, as the report control lays out its header.
    void Layout(int width) {
        RECT area = {0, 0, width, kHeaderHeight};
        WINDOWPOS pos = {};
        // HDM_LAYOUT writes the header's placement through both pointers, so they need storage of
        // their own. The placement is dropped; what counts is the column widths that the call
        // adjusts on the way.
        HDLAYOUT layout = {&area, &pos};
        Header().Layout(&layout);
    }
    int InsertAt(int index, const wchar_t* title) {
        HDITEMW item = {};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
        item.cxy = 50;
        item.pszText = const_cast<wchar_t*>(title);
        item.fmt = HDF_LEFT | HDF_STRING;
        // Returns the index the item really got, which differs from the one asked for when that
        // lies past the end.
        return Header().InsertItem(index, &item);
    }
    // Margins, the title measured as the header measures it, and the sort-mark room.
    int ContentWidth(const wchar_t* title, bool sortRoom) {
        platform::WindowDc dc(Header());
        // The text has to be measured in the header's own font, or the widths would differ.
        // Declared after the device context, the selection is undone before the context is
        // released.
        platform::SelectScope font(dc.dc(), Header().CWindow::GetFont());
        SIZE extent = {};
        GetTextExtentPoint32W(dc.dc(), title, lstrlenW(title), &extent);
        // With the default margin of 4 a title takes its text plus 8; the sort mark adds its 8 and
        // another margin, 20 beyond the text in all.
        return 4 + extent.cx + 4 + (sortRoom ? 8 + 4 : 0);
    }
};

TEST_F(HeaderItems, RecordsFollowTheItemsAndAStrayIndexCutsNone) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
    for (int i = 0; i < 3; ++i) Tag(i, 10 + i);
    // Index 10 is past the three items. The new record must go to the end as well, where it has
    // the untouched minimum 0.
    EXPECT_EQ(3, InsertAt(10, L"d")) << "past the end: appended";
    EXPECT_EQ(0, TagOf(3));
    EXPECT_EQ(1, InsertAt(1, L"e"));
    // The new record at index 1 pushes 11 and 12 one place on, so each tag stays with the item it
    // was given to.
    EXPECT_EQ((std::vector<int>{10, 0, 11, 12, 0}), (std::vector<int>{TagOf(0), TagOf(1), TagOf(2), TagOf(3), TagOf(4)}));
    EXPECT_FALSE(Header().DeleteItem(7));
    EXPECT_EQ(5, Header().GetItemCount());
    EXPECT_EQ((std::vector<int>{10, 0, 11, 12, 0}), (std::vector<int>{TagOf(0), TagOf(1), TagOf(2), TagOf(3), TagOf(4)}))
        << "an index past the items removes no record";
    EXPECT_TRUE(Header().DeleteItem(0));
    // Deleting item 0 takes tag 10 away and moves the rest down; the -1 shows that the fifth
    // record is gone.
    EXPECT_EQ((std::vector<int>{0, 11, 12, 0, -1}), (std::vector<int>{TagOf(0), TagOf(1), TagOf(2), TagOf(3), TagOf(4)}));
    // An item the system header refuses leaves no record behind.
    EXPECT_EQ(-1, SendMessageW(Header(), HDM_INSERTITEMW, 0, 0));
    EXPECT_EQ(4, Header().GetItemCount());
    EXPECT_EQ(-1, TagOf(4));
    EXPECT_FALSE(Header().SetItemWidthLimits(4, 1, 2));
    // A window made again for the object starts with records for its own items only.
    ASSERT_TRUE(Header().DestroyWindow());
    MakeHeader(Header(), {{L"f", 100}});
    EXPECT_EQ(0, TagOf(0));
    EXPECT_EQ(-1, TagOf(1));
    EXPECT_EQ(0, SendMessageW(Header(), HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ImageList_Create(16, 16, 0, 1, 0))));
    EXPECT_EQ(0, SendMessageW(Header(), HDM_GETIMAGELIST, 0, 0)) << "image lists are refused";
}

TEST_F(HeaderItems, PropertiesAnswerAndRepaint) {
    // Before its window exists a header takes its settings and repaints nothing else.
    ValidateRect(Parent(), nullptr);
    EXPECT_TRUE(Header().SetProperty(13, 1));
    Header().SetSortColumn(0, TRUE);
    Header().SetSkinPath(SkinFolder().c_str());
    Header().SetFont(L"DejaVu Sans", 14.0f, 0);
    // InvalidateRect with a null window repaints every window on the desktop. A setter that called
    // it before the header exists would show up here, in the parent's update region.
    EXPECT_FALSE(GetUpdateRect(Parent(), nullptr, FALSE));
    MakeHeader(Header(), {{L"a", 100}});
    // Properties 0 and 16 lie just outside the handled ids. Property 7 is left out of the table;
    // it turns on fit mode, which changes widths and has a test of its own.
    struct Case {
        int id;
        BOOL answer;
    } cases[] = {{0, FALSE}, {1, TRUE}, {2, TRUE}, {3, TRUE}, {4, TRUE}, {5, TRUE}, {6, TRUE}, {8, TRUE}, {9, TRUE},
                 {10, TRUE}, {11, TRUE}, {12, TRUE}, {13, TRUE}, {14, TRUE}, {15, TRUE}, {16, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "property " << c.id);
        // Clears the update region left by the round before, so that any region found afterwards
        // comes from this property alone.
        ValidateRect(Header(), nullptr);
        EXPECT_EQ(c.answer, Header().SetProperty(c.id, c.id == 1 ? 4 : 0));
        EXPECT_EQ(c.answer, GetUpdateRect(Header(), nullptr, FALSE)) << "repaints exactly when handled";
    }
}

TEST_F(HeaderItems, ItemLimitsAndContentWidths) {
    // Longer than the header's title buffer, to show where the text is cut when the width follows
    // the content.
    const std::wstring longTitle(100, L'W');
    MakeHeader(Header(), {{L"Title", 100}, {longTitle.c_str(), 100}});
    struct Case {
        const char* name;
        UINT flags;
        int minWidth, maxWidth;
        int want;
    } cases[] = {
        {"raised to the minimum", 0, 120, 0, 120},
        {"lowered to the maximum", 0, 0, 80, 80},
        {"a fixed width takes no limits", kFlatItemFixedWidth, 120, 0, 100},
        {"the content", kFlatItemFitContent, 0, 0, ContentWidth(L"Title", false)},
        {"the content with room for the sort mark", kFlatItemFitContent | kFlatItemSortRoom, 0, 0,
         ContentWidth(L"Title", true)},
        {"the content, then the limits", kFlatItemFitContent, 200, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from 100, since the limits of the one before have already changed
        // the width.
        SetWidth(0, 100);
        SetLimits(0, c.flags, c.minWidth, c.maxWidth);
        EXPECT_EQ(c.want, Width(0));
    }
    SetWidth(0, 100);
    // The limits 10 and 20 would force a narrower column if they applied; the item keeps 100 and
    // reports that number for both limits.
    SetLimits(0, kFlatItemFixedWidth, 10, 20);
    FlatHeaderItemInfo info;
    ASSERT_TRUE(Header().GetItemEx(0, &info));
    EXPECT_EQ(100, info.minWidth) << "a fixed item reports its width as its limits";
    EXPECT_EQ(100, info.maxWidth);
    EXPECT_FALSE(Header().SetItemEx(2, info));
    EXPECT_FALSE(Header().GetItemEx(2, &info));
    // The header reads titles cut to 79 characters.
    SetLimits(1, kFlatItemFitContent, 0, 0);
    // kTitleChars counts the terminating null, so 80 places hold 79 characters. The column is as
    // wide as those, not as all 100.
    EXPECT_EQ(ContentWidth(longTitle.substr(0, CFlatHeaderCtrl3::kTitleChars - 1).c_str(), false), Width(1));
    Header().SetProperty(1, 10);
    // The low word is the width of the sort mark, here 20 in place of 8. The high word, 99, does
    // not enter the column's width.
    Header().SetProperty(2, MAKELONG(20, 99));
    SetLimits(0, kFlatItemFitContent | kFlatItemSortRoom, 0, 0);
    // Takes the two default margins of 4 off again, which leaves the bare text width for use with
    // the new margin.
    const int text = ContentWidth(L"Title", false) - 2 * 4;
    EXPECT_EQ(10 + text + 10 + 20 + 10, Width(0)) << "margin and sort-mark room";
}

TEST_F(HeaderItems, TheFlexColumnTakesTheFreeWidthButNotBelowItsMinimum) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
    // The flex column gets what the others leave: 500 - 100 - 100 = 300 for the item at position
    // 0.
    Layout(500);
    EXPECT_EQ((std::vector<int>{300, 100, 100}), Widths()) << "flex position 0 by default";
    Header().SetProperty(9, 2);
    Layout(500);
    EXPECT_EQ((std::vector<int>{300, 100, 100}), Widths()) << "the third already fills the rest";
    Layout(600);
    // Only the third column changes, to 600 - 300 - 100 = 200. The first keeps the 300 it got
    // while it was the flex column.
    EXPECT_EQ((std::vector<int>{300, 100, 200}), Widths());
    SetLimits(2, 0, 30, 0);
    Layout(250);
    // The rest would be 250 - 400 = -150, so the minimum of 30 holds and the columns together run
    // past the header.
    EXPECT_EQ((std::vector<int>{300, 100, 30}), Widths()) << "the others are wider than the header";
    // Shown in the order 2, 0, 1, item 0 stands at position 1. It is given 500 - 30 - 100 = 370,
    // while an item index of 1 would have widened item 1.
    const int order[] = {2, 0, 1};
    ASSERT_TRUE(Header().SetOrderArray(3, order));
    Header().SetProperty(9, 1);
    Layout(500);
    EXPECT_EQ((std::vector<int>{370, 100, 30}), Widths()) << "the flex position is a display position";
    Header().SetProperty(3, 1);
    Layout(500);
    EXPECT_EQ(370 + 2 * GetSystemMetrics(SM_CXBORDER), Width(0)) << "widened by two borders";
}

TEST_F(HeaderItems, WidthsOutOfRangeAreBoundedOnTheWayIn) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}});
    struct Case {
        const char* name;
        int width, want;
    } cases[] = {
        {"the largest int", 0x7FFFFFFF, kUnboundedWidth},
        {"negative", -40, 0},
        {"the smallest int", INT_MIN, 0},
        {"within range", 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDITEMW item = {};
        item.mask = HDI_WIDTH;
        item.cxy = c.width;
        // Sent as a raw message and not through the wrapper, so the bound has to be applied where
        // the window receives it, whoever the caller is.
        ASSERT_TRUE(SendMessageW(Header(), HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(c.want, Width(1));
        // The bounded width goes to the system header in a record other than the caller's, which
        // still holds the value the caller put in.
        EXPECT_EQ(c.width, item.cxy) << "the caller's record is left as it was";
        HDITEMW inserted = {};
        inserted.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
        inserted.cxy = c.width;
        inserted.pszText = const_cast<wchar_t*>(L"new");
        inserted.fmt = HDF_STRING;
        // Inserting at 0 moves the item under test to index 1 + 1; the deletion at the end of the
        // round puts it back for the next case.
        const int at = static_cast<int>(SendMessageW(Header(), HDM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&inserted)));
        ASSERT_EQ(0, at);
        EXPECT_EQ(c.want, Width(0)) << "an inserted item";
        wchar_t title[16] = {};
        HDITEMW read = {};
        read.mask = HDI_TEXT;
        read.pszText = title;
        read.cchTextMax = 16;
        Header().GetItem(0, &read);
        // A changed width must not cost the record its other fields, so the title is read back
        // from the system header.
        EXPECT_STREQ(L"new", title) << "the other fields go through";
        ASSERT_TRUE(Header().DeleteItem(0));
    }
}

TEST_F(HeaderItems, FitModeFollowsTheHeaderWidth) {
    // One layout and what must hold after it: the widths the system header has, and the maxima
    // kept in the records.
    struct Step {
        int width;  // of the layout rectangle
        std::vector<int> widths, maxima;
    };
    // Maxima are shares in proportion to the minimums, rounded down: at 250, minimums 50, 100 and
    // 50 give 62, 125 and 62. Widths always fill the layout: there the flex column takes 50, and
    // 85 and 115 make up the other 200. Item 0, with 84 to spare above its minimum, gives up 49,
    // and item 1, with 33, gives up 18.
    struct Case {
        const char* name;
        std::vector<int> minimums;
        int flexPos;
        std::vector<Step> steps;  // after fit mode fitted 100, 100, 100 to the parent (400)
    } cases[] = {
        {"minimums 50, 100, 50; the flex column last",
         {50, 100, 50},
         2,
         {{300, {134, 133, 133}, {0, 0, 0}},        // the first layout only records the width
          {400, {134, 133, 133}, {100, 200, 100}},  // grown: widths kept, shares as maxima
          {500, {134, 133, 233}, {125, 250, 125}},  // the flex column takes the rest
          {250, {85, 115, 50}, {62, 125, 62}},      // shrunk: the flex column to its minimum, the others share the rest
          {500, {134, 133, 233}, {125, 250, 125}}}},  // grown again: the widths come back
        {"no minimums: equal shares",
         {0, 0, 0},
         0,
         {{300, {134, 133, 133}, {0, 0, 0}},
          {450, {184, 133, 133}, {150, 150, 150}},
          {150, {0, 75, 75}, {50, 50, 50}},
          {450, {184, 133, 133}, {150, 150, 150}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same header object serves both cases. Making its window anew drops the records and
        // widths of the case before.
        if (Header().IsWindow()) Header().DestroyWindow();
        MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}});
        for (int i = 0; i < 3; ++i) SetLimits(i, 0, c.minimums[static_cast<size_t>(i)], 0);
        Header().SetProperty(9, static_cast<DWORD>(c.flexPos));
        // Fit mode comes last because turning it on fits the columns at once, and by then the
        // minimums and the flex position must be in place.
        Header().SetProperty(7, 1);
        // 400 divided by three leaves 1 over, which goes to the first column.
        EXPECT_EQ((std::vector<int>{134, 133, 133}), Widths()) << "turning fit mode on fits to the parent";
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "layout " << step.width);
            // The steps build on each other: growing again has to bring back widths that the
            // narrower layout before it had reduced.
            Layout(step.width);
            EXPECT_EQ(step.widths, Widths());
            EXPECT_EQ(step.maxima, Maxima());
        }
    }
}

TEST_F(HeaderItems, FittingToTheParent) {
    SetWindowPos(Parent(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}});
    std::vector<bool> fittingAtChange;
    NotifyLog log(Parent());
    // The hook runs inside the fit, while each change is being reported, which is the only time
    // IsFitting can be seen true. The vector it fills is declared before the log and so outlives
    // it.
    log.onNotify = [&](const NMHDR* n) {
        if (n->code == HDN_ITEMCHANGEDW) fittingAtChange.push_back(Header().IsFitting() != FALSE);
    };
    Header().FitColumns();
    EXPECT_EQ((std::vector<int>{150, 150}), Widths());
    // One entry for each column, so the flag is up from the first change to the last.
    EXPECT_EQ((std::vector<bool>{true, true}), fittingAtChange) << "the report control keeps its scroll position meanwhile";
    EXPECT_FALSE(Header().IsFitting());
    SetLimits(0, 0, 0, 120);
    Header().FitColumns();
    // Item 0 stops at its maximum of 120, and the 30 it cannot take of its even share goes to item
    // 1: 150 + 30 = 180.
    EXPECT_EQ((std::vector<int>{120, 180}), Widths());
    SetWindowPos(Parent(), nullptr, 0, 0, 0, 200, SWP_NOMOVE | SWP_NOZORDER);
    // With 40 the columns no longer fill any earlier width, so a fit that ran after all would be
    // seen.
    SetWidth(1, 40);
    Header().FitColumns();
    EXPECT_EQ((std::vector<int>{120, 40}), Widths()) << "a parent without width fits nothing";
}

TEST_F(HeaderItems, FittingAfterAResizeChangesNoColumnLeftOfIt) {
    MakeHeader(Header(), {{L"a", 100}, {L"b", 100}, {L"c", 100}}, 400);
    // Puts item 2 leftmost although its index is the highest. Code that took "left of" to mean a
    // lower index would change the wrong column.
    const int order[] = {2, 0, 1};
    ASSERT_TRUE(Header().SetOrderArray(3, order));
    SetLimits(1, 0, 0, 50);
    Header().SetProperty(7, 1);
    // The widths add up to 400 with item 1 held at its maximum of 50. On screen item 2 covers 0 to
    // 190, item 0 runs to 350 and item 1 to 400.
    ASSERT_EQ((std::vector<int>{160, 50, 190}), Widths()) << "fitted to the parent (400) in display order 2, 0, 1";
    // Item 0 dragged narrower; item 1 alone follows it, over its maximum, to fill the width.
    const POINT divider = OnDivider(0);
    Press(divider);
    // No move is sent, so the release alone sets the width: 160 - 33 = 127. Item 1 takes the rest,
    // 400 - 190 - 127 = 83, although its maximum is 50.
    Release(POINT{divider.x - 33, divider.y});
    EXPECT_EQ((std::vector<int>{127, 83, 190}), Widths()) << "item 2 (highest index, left of the resized one) kept";
    // Dragged past what the last column needs at its minimum: the resized one stops there.
    SetLimits(1, 0, 60, 0);
    // The edge has moved from 350 to 317, so the divider is looked up again and the press lands at
    // 315.
    Press(OnDivider(0));
    // From 315 to 395 the drag asks for 127 + 80 = 207, which would leave item 1 only 3. With its
    // minimum of 60 kept, item 0 ends at 150.
    Release(POINT{395, divider.y});
    EXPECT_EQ((std::vector<int>{400 - 190 - 60, 60, 190}), Widths());
}

}  // namespace
}  // namespace header_test
