// Columns through the header: ids in the header items' data, texts, widths and limits, the
// header's clicks, divider drags and double clicks, and the window-level bad input.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"
#include "tests/support/PrintChecks.h"
#include "ReportCtrl_download/CoolSB.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ScreenPicture.h"

namespace report_window_test {
namespace {

LRESULT CALLBACK AnswersGetControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    return msg == RPTM_GETCONTROL ? 0x12345678 : DefSubclassProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CountsPosChanging(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count) {
    if (msg == WM_WINDOWPOSCHANGING) ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

HWND Header(CReportCtrl3& control) { return control.GetHeaderCtrl()->m_hWnd; }

std::wstring HeaderText(HWND header, int item) {
    wchar_t text[64] = {};
    HDITEMW hdi{};
    hdi.mask = HDI_TEXT;
    hdi.pszText = text;
    hdi.cchTextMax = 64;
    SendMessageW(header, HDM_GETITEMW, item, reinterpret_cast<LPARAM>(&hdi));
    return text;
}

LPARAM HeaderData(HWND header, int item) {
    HDITEMW hdi{};
    hdi.mask = HDI_LPARAM;
    SendMessageW(header, HDM_GETITEMW, item, reinterpret_cast<LPARAM>(&hdi));
    return hdi.lParam;
}

int HeaderWidth(HWND header, int item) {
    HDITEMW hdi{};
    hdi.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, item, reinterpret_cast<LPARAM>(&hdi));
    return hdi.cxy;
}

TEST_F(ReportWindowTest, SetColumnRenamesTheHeaderItemOfThatColumnWhereverItIsShown) {
    MakeControl();
    ASSERT_TRUE(m_control->DeleteColumn(0));
    ASSERT_EQ(2, m_control->ShowColumn(0, 0));  // header items now hold columns 1, 2, 0
    RPTCOLUMN column;
    ASSERT_TRUE(m_control->Model().GetColumn(&column, 0));
    column.text = L"Renamed";
    ASSERT_TRUE(m_control->SetColumn(0, &column));
    EXPECT_EQ(L"Renamed", HeaderText(Header(*m_control), 2));
    EXPECT_EQ(L"Column 1", HeaderText(Header(*m_control), 0));
    EXPECT_EQ(0, m_control->Model().GetColumnAtHeaderPos(0));
    EXPECT_EQ(-1, m_control->ShowColumn(0, 1));  // shown already
    EXPECT_FALSE(m_control->SetColumn(7, &column));
    EXPECT_EQ(-1, m_control->ShowColumn(7, 0));
}

TEST_F(ReportWindowTest, InsertingAColumnInFrontRaisesTheIdsTheHeaderHolds) {
    MakeControl();
    AddRows(2);
    RPTCOLUMN column;
    column.flags = RPTCF_TEXT;
    column.text = L"New";
    ASSERT_EQ(0, m_control->InsertColumn(0, &column));
    HWND header = Header(*m_control);
    EXPECT_EQ((std::vector<LPARAM>{1, 2, 3}), (std::vector<LPARAM>{HeaderData(header, 0), HeaderData(header, 1), HeaderData(header, 2)}));
    EXPECT_EQ(L"r0", m_control->Model().GetItemText(0, 1));
    EXPECT_EQ(L"", m_control->Model().GetItemText(0, 0));
}

TEST_F(ReportWindowTest, WidthsKeepTheirLimitsInTheModelAndInTheHeader) {
    MakeControl();
    RPTCOLUMN column;
    ASSERT_TRUE(m_control->Model().GetColumn(&column, 1));
    column.minWidth = 50;
    column.maxWidth = 120;
    ASSERT_TRUE(m_control->SetColumn(1, &column));
    struct Case {
        int width, expected;
    };
    for (const Case& c : {Case{10, 50}, Case{80, 80}, Case{500, 120}, Case{-1, 120}}) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(m_control->SetColumnWidth(1, c.width));
        EXPECT_EQ(c.expected, HeaderWidth(Header(*m_control), 1));
        EXPECT_EQ(2 * kColumnWidth + c.expected, m_control->Model().GetTotalColumnWidth());
    }
}

TEST_F(ReportWindowTest, AHeaderClickSortsClickableColumnsAndFlipsTheOrderOnTheSameColumn) {
    MakeControl();
    HWND header = Header(*m_control);
    for (const wchar_t* text : {L"b", L"c", L"a"}) AddRow(RPTI_ROOT, text, 0);
    auto click = [&](int x) {
        SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(x, 10));
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
        SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
    };
    auto column0 = [&] {
        std::wstring out;
        for (int p = 0; p < 3; ++p) out += m_control->Model().GetItemText(m_control->Model().PositionToIndex(p), 0);
        return out;
    };
    click(50);  // a first click sorts with the ascending flag 0
    EXPECT_EQ(L"cba", column0());
    click(50);
    EXPECT_EQ(L"abc", column0());
    EXPECT_EQ(2, m_owner->Count(RPTN_COLUMNCLICK));
    RPTCOLUMN plain;
    m_control->Model().GetColumn(&plain, 0);
    plain.flags &= ~RPTCF_CLICKABLE;
    m_control->SetColumn(0, &plain);
    click(50);
    EXPECT_EQ(L"abc", column0());
    EXPECT_EQ(3, m_owner->Count(RPTN_COLUMNCLICK));
}

TEST_F(ReportWindowTest, DraggingADividerResizesTheColumnAndADividerDoubleClickFitsItsCells) {
    MakeControl();
    AddRows(3);
    HWND header = Header(*m_control);
    SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(kColumnWidth, 10));
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kColumnWidth, 10));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 10));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
    RPTCOLUMN column;
    m_control->Model().GetColumn(&column, 0);
    EXPECT_EQ(150, column.width);
    EXPECT_EQ(150 + 2 * kColumnWidth, m_control->Model().GetTotalColumnWidth());
    EXPECT_GE(m_owner->Count(RPTN_COLUMNRESIZED), 1);

    // The control's own header consumes double clicks; a header that reports them is answered.
    auto dividerDoubleClick = [&] {
        NMHEADERW note{};
        note.hdr.hwndFrom = header;
        note.hdr.code = HDN_DIVIDERDBLCLICKW;
        note.iItem = 0;
        SendMessageW(*m_control, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    };
    dividerDoubleClick();
    m_control->Model().GetColumn(&column, 0);
    EXPECT_GT(column.width, 5);
    EXPECT_LT(column.width, 60);  // "r0", "r1", "r2"
    EXPECT_EQ(1, m_owner->Count(RPTN_DIVIDERDBLCLICK));

    column.flags |= RPTCF_FIXEDWIDTH;
    column.width = 100;
    m_control->SetColumn(0, &column);
    dividerDoubleClick();
    m_control->Model().GetColumn(&column, 0);
    EXPECT_EQ(100, column.width);
}

TEST_F(ReportWindowTest, OnlyReportControlWindowsGiveAControl) {
    MakeControl();
    EXPECT_EQ(m_control.get(), GetReportCtrlFromWindow(*m_control));
    EXPECT_EQ(nullptr, GetReportCtrlFromWindow(nullptr));
    EXPECT_EQ(nullptr, GetReportCtrlFromWindow(m_owner->hwnd()));
    // A foreign window that answers the message number with a pointer of its own.
    HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_owner->hwnd(), nullptr, nullptr, nullptr);
    SetWindowSubclass(foreign, AnswersGetControl, 1, 0);
    EXPECT_EQ(0x12345678, SendMessageW(foreign, RPTM_GETCONTROL, 0, 0));
    EXPECT_EQ(nullptr, GetReportCtrlFromWindow(foreign));
    DestroyWindow(foreign);
}

TEST_F(ReportWindowTest, WithoutAHorizontalBarRepeatedMovesNeitherRecurseNorBringItBack) {
    MakeControl();
    AddRows(3);
    m_control->SetColumnWidth(0, 400);
    ASSERT_TRUE(m_control->Model().SetProperty(RPTP_HSCROLL, 0));
    int changing = 0;
    SetWindowSubclass(*m_control, CountsPosChanging, 1, reinterpret_cast<DWORD_PTR>(&changing));
    for (int i = 0; i < 100; ++i) SetWindowPos(*m_control, nullptr, 0, 0, 300 - (i % 7), 200, SWP_NOZORDER);
    RemoveWindowSubclass(*m_control, CountsPosChanging, 1);
    // A few changes per move, not a change inside every change.
    EXPECT_LE(changing, 600);
    EXPECT_FALSE(GetWindowLongW(*m_control, GWL_STYLE) & WS_HSCROLL);
    EXPECT_TRUE(IsWindow(*m_control));
}

// Columns that outgrow the rows area of a list that allows no horizontal bar: the bar is not
// shown (and hidden again), so only the vertical bar's coming changes the frame; the bar's
// record still follows the columns.
TEST_F(ReportWindowTest, AListWithoutAHorizontalBarChangesItsFrameOnlyForTheVerticalOne) {
    MakeControl();
    ASSERT_TRUE(m_control->Model().SetProperty(RPTP_HSCROLL, 0));
    testing_support::MessageRecorder frames(*m_control, {WM_NCCALCSIZE});
    m_control->SetColumnWidth(0, 400);
    EXPECT_EQ(0u, frames.records().size()) << "a wider column";
    m_control->Model().BeginUpdate();
    AddRows(40);
    m_control->Model().EndUpdate(FALSE);
    EXPECT_EQ(1u, frames.records().size()) << "the vertical bar came";
    EXPECT_FALSE(GetWindowLongW(*m_control, GWL_STYLE) & WS_HSCROLL);
    RECT client;
    GetClientRect(*m_control, &client);
    SCROLLINFO info{sizeof(info), SIF_ALL};
    ASSERT_TRUE(CoolSB_GetScrollInfo(*m_control, SB_HORZ, &info));
    EXPECT_EQ(m_control->Model().GetTotalColumnWidth() - 1, info.nMax);
    EXPECT_EQ(static_cast<UINT>(client.right), info.nPage);
}

// What the header shows on the display after the control lays it out again while it is shown:
// its titles and lines where its own paint puts them now, not where an earlier paint left them.
TEST_F(ReportWindowTest, TheDisplayShowsTheHeaderAsItIsLaidOutNow) {
    struct Case {
        const char* name;
        void (*change)(CReportCtrl3& control);
    };
    const Case cases[] = {
        {"a taller header", [](CReportCtrl3& c) { c.Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight + 12); }},
        {"a shorter header", [](CReportCtrl3& c) { c.Model().SetProperty(RPTP_HEADERHEIGHT, kHeaderHeight - 6); }},
        {"columns resized while updates are held", [](CReportCtrl3& c) {
             c.Model().BeginUpdate();
             c.SetColumnWidth(0, kColumnWidth + 40);
             c.SetColumnWidth(1, kColumnWidth - 30);
             c.Model().EndUpdate(FALSE);
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        MakeControl();
        AddRows(3);
        testing_support::Picture shown;
        ASSERT_EQ(S_OK, testing_support::ReadWindowFromScreen(*m_control, &shown));
        each.change(*m_control);
        testing_support::ExpectScreenShowsWindow(Header(*m_control), "header-laid-out-again");
        m_control.reset();
    }
}

// The header spans the client area's width and starts left of it by the horizontal scroll
// position, whatever changed the one or the other.
TEST_F(ReportWindowTest, TheHeaderFollowsTheClientWidthAndTheHorizontalScroll) {
    struct Case {
        const char* name;
        int rows;  // added after the first three, before the change
        void (*change)(CReportCtrl3& control);
    };
    const Case cases[] = {
        {"scrolled sideways", 0, [](CReportCtrl3& c) { c.Model().SetScrollPos(SB_HORZ, 70); }},
        {"scrolled sideways and back", 0, [](CReportCtrl3& c) {
             c.Model().SetScrollPos(SB_HORZ, 70);
             c.Model().SetScrollPos(SB_HORZ, 20);
         }},
        {"rows that bring the vertical bar", 40, [](CReportCtrl3&) {}},
        {"the vertical bar taken away again", 40, [](CReportCtrl3& c) { c.Model().DeleteAllItems(); }},
        {"the control made narrower", 0, [](CReportCtrl3& c) {
             SetWindowPos(c, nullptr, 0, 0, 220, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        MakeControl();
        AddRows(3);
        for (int id = 0; id < 3; ++id) m_control->SetColumnWidth(id, 150);
        AddRows(each.rows);
        each.change(*m_control);
        RECT client, header;
        GetClientRect(*m_control, &client);
        ASSERT_TRUE(GetWindowRect(Header(*m_control), &header));
        MapWindowPoints(nullptr, *m_control, reinterpret_cast<POINT*>(&header), 2);
        const int offset = m_control->Model().GetScrollPixelPos(SB_HORZ);
        EXPECT_EQ(-offset, header.left);
        EXPECT_EQ(client.right, header.right);
        EXPECT_TRUE(IsWindowVisible(Header(*m_control)));
        m_control.reset();
    }
}

LRESULT CALLBACK RecordsSizes(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR heights) {
    if (msg == WM_SIZE) reinterpret_cast<std::vector<int>*>(heights)->push_back(HIWORD(lParam));
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// With a flexible column filling the width, the vertical bar coming and going narrows and
// widens the columns with the client area: the horizontal bar never shows on the way, which
// would cost a change of the frame and a layout each time, and flicker.
TEST_F(ReportWindowTest, TheVerticalBarComingAndGoingNeverBringsTheHorizontalOne) {
    MakeControl();
    ASSERT_TRUE(m_control->Model().SetProperty(kHeaderFlexProperty, 2));
    m_control->RefitHeader();
    RECT client;
    GetClientRect(*m_control, &client);
    ASSERT_EQ(client.right, m_control->Model().GetTotalColumnWidth());
    std::vector<int> heights;
    SetWindowSubclass(*m_control, RecordsSizes, 1, reinterpret_cast<DWORD_PTR>(&heights));
    AddRows(40);
    ASSERT_TRUE(GetWindowLongW(*m_control, GWL_STYLE) & WS_VSCROLL);
    m_control->Model().DeleteAllItems();
    RemoveWindowSubclass(*m_control, RecordsSizes, 1);
    EXPECT_FALSE(GetWindowLongW(*m_control, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(2u, heights.size());
    for (int height : heights) EXPECT_EQ(client.bottom, height);
    GetClientRect(*m_control, &client);
    EXPECT_EQ(client.right, m_control->Model().GetTotalColumnWidth());
}

// A header item may show the row count; rows added or deleted one by one, without an update,
// must show on it as they come.
TEST_F(ReportWindowTest, AHeaderItemShowingTheRowCountFollowsRowsAddedAndDeletedOneByOne) {
    MakeControl();
    ASSERT_TRUE(m_control->Model().SetProperty(RPTP_HEADERPROP + 3, 0));  // the header's count item: the first
    AddRows(2);
    testing_support::ExpectScreenShowsWindow(Header(*m_control), "header-count-two");
    AddRow(RPTI_ROOT, L"third", 3);
    testing_support::ExpectScreenShowsWindow(Header(*m_control), "header-count-three");
    ASSERT_TRUE(m_control->Model().DeleteItem(m_control->Model().GetItemHandle(0), FALSE));
    ASSERT_TRUE(m_control->Model().DeleteItem(m_control->Model().GetItemHandle(0), FALSE));
    testing_support::ExpectScreenShowsWindow(Header(*m_control), "header-count-one");
}

TEST_F(ReportWindowTest, KillingTheFocusTowardsAChildKeepsIt) {
    MakeControl();
    SendMessageW(*m_control, WM_SETFOCUS, 0, 0);
    SendMessageW(*m_control, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Header(*m_control)), 0);
    EXPECT_TRUE(m_control->Model().HasFocus());
    SendMessageW(*m_control, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_owner->hwnd()), 0);
    EXPECT_FALSE(m_control->Model().HasFocus());
}

}  // namespace
}  // namespace report_window_test
