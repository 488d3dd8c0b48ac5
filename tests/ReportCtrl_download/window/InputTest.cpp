// Mouse, keyboard, wheel and scroll bar input, and what the parent hears of it.
#include <windows.h>

#include <gtest/gtest.h>

#include "ReportCtrl_download/CoolSB.h"
#include "ReportCtrl_download/CoolSBPaint.h"
#include "tests/ReportCtrl_download/window/ReportWindowFixture.h"

namespace report_window_test {
namespace {

using Rows = std::vector<int>;

// The steps share one control, so each starts from the selection and anchor left by the one
// before. Shift clicks leave the anchor on 1; a Ctrl click moves it to the clicked row, even when
// it takes that row out. With both keys the range from the anchor is added: anchor 6 and a click
// on 7 turn {1, 2} into {1, 2, 6, 7}.
TEST_F(ReportWindowTest, ClicksSelectByTheirKeys) {
    MakeControl();
    AddRows(8);
    struct Step {
        int position;
        UINT keys;
        Rows selected;
        int anchor;
    };
    const Step steps[] = {
        {1, 0, {1}, 1},
        {4, MK_SHIFT, {1, 2, 3, 4}, 1},
        {2, MK_SHIFT, {1, 2}, 1},               // a second Shift range replaces the first
        {6, MK_CONTROL, {1, 2, 6}, 6},
        {6, MK_CONTROL, {1, 2}, 6},             // toggled off again
        {7, MK_CONTROL | MK_SHIFT, {1, 2, 6, 7}, 7},
        {2, 0, {2}, 2},                         // a plain click inside a selection keeps one row
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        Click(WM_LBUTTONDOWN, CellPoint(s.position, 0), s.keys | MK_LBUTTON);
        Click(WM_LBUTTONUP, CellPoint(s.position, 0), s.keys);
        EXPECT_EQ(s.selected, Selected());
        EXPECT_EQ(s.anchor, m_control->Model().GetSelectionAnchor());
    }
}

// Row 1 lies inside the selection, so the right click keeps it; row 3 lies outside and replaces
// it. Four rows fill positions 0 to 3, so position 6 is empty space, where a click gives one
// selection notice and no click notice.
TEST_F(ReportWindowTest, ARightClickKeepsAMultipleSelectionAndAClickBelowTheRowsClearsIt) {
    MakeControl();
    AddRows(4);
    m_control->Model().SetSelection(0, 2, TRUE, FALSE, FALSE, FALSE);
    Click(WM_RBUTTONDOWN, CellPoint(1, 1));
    EXPECT_EQ((Rows{0, 1, 2}), Selected());
    EXPECT_EQ(1, m_owner->Count(RPTN_RCLICK));
    Click(WM_RBUTTONDOWN, CellPoint(3, 1));
    EXPECT_EQ(Rows{3}, Selected());
    m_owner->Clear();
    Click(WM_LBUTTONDOWN, CellPoint(6, 0), MK_LBUTTON);
    Click(WM_LBUTTONUP, CellPoint(6, 0));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(1, m_owner->Count(RPTN_SELCOUNT));
    EXPECT_EQ(0, m_owner->Count(RPTN_CLICK));
}

// Expanding asks the owner first and reports afterwards; collapsing reports without asking.
// Comparing whole lists of codes checks the order as well as the counts. An answer of 1 to the
// question stops the expansion, and the report is then left out too.
TEST_F(ReportWindowTest, ADoubleClickExpandsOrCollapsesWithOneExpandedNotice) {
    MakeControl();
    HRPTITEM parent = AddRow(RPTI_ROOT, L"parent", 1);
    AddRow(parent, L"child", 2);
    AddRow(RPTI_ROOT, L"leaf", 3);
    m_owner->Clear();
    Click(WM_LBUTTONDBLCLK, CellPoint(0, 0));
    EXPECT_TRUE(m_control->Model().IsItemExpanded(0));
    EXPECT_EQ((std::vector<UINT>{RPTN_DBLCLICK, RPTN_ITEMEXPANDING, RPTN_ITEMEXPANDED}), m_owner->Codes());
    m_owner->Clear();
    Click(WM_LBUTTONDBLCLK, CellPoint(0, 0));
    EXPECT_FALSE(m_control->Model().IsItemExpanded(0));
    EXPECT_EQ((std::vector<UINT>{RPTN_DBLCLICK, RPTN_ITEMEXPANDED}), m_owner->Codes());
    m_owner->Clear();
    m_owner->answers[RPTN_ITEMEXPANDING] = 1;  // the owner keeps it collapsed
    Click(WM_LBUTTONDBLCLK, CellPoint(0, 0));
    EXPECT_FALSE(m_control->Model().IsItemExpanded(0));
    EXPECT_EQ(0, m_owner->Count(RPTN_ITEMEXPANDED));
    m_owner->Clear();
    // The parent is still collapsed here, so position 1 is the leaf and not the child.
    Click(WM_LBUTTONDBLCLK, CellPoint(1, 0));  // the leaf: nothing
    EXPECT_EQ((std::vector<UINT>{RPTN_DBLCLICK}), m_owner->Codes());
}

// With RPTP_CLICKONDOWN set, press and release together give a single RPTN_CLICK, and the owner's
// answer of 1 to it must not lead to an expansion notice.
TEST_F(ReportWindowTest, AClickAnsweredOnButtonDownSaysNothingOfAnExpansion) {
    MakeControl();
    AddRows(3);
    m_control->Model().SetProperty(RPTP_CLICKONDOWN, 1);
    m_owner->answers[RPTN_CLICK] = 1;
    Click(WM_LBUTTONDOWN, CellPoint(1, 0), MK_LBUTTON);
    Click(WM_LBUTTONUP, CellPoint(1, 0));
    EXPECT_EQ(1, m_owner->Count(RPTN_CLICK));
    EXPECT_EQ(0, m_owner->Count(RPTN_ITEMEXPANDED));
}

// Each step goes on from the focus, selection and scroll position of the one before. After paging,
// focus 16 with first row 9 and focus 29 with first row 22 both leave seven rows above the focused
// one; VK_UP to 15 stays in view, so nothing scrolls.
TEST_F(ReportWindowTest, KeysMoveTheFocusAndTheSelection) {
    MakeControl();
    AddRows(30);  // 7 whole rows in view (176 pixels of rows)
    struct Step {
        UINT key;
        bool ctrl;
        int focus;
        Rows selected;
        int firstVisible;
    };
    const Step steps[] = {
        {VK_DOWN, false, 0, {0}, 0},           // no focus yet: the first row
        {VK_DOWN, false, 1, {1}, 0},
        {VK_DOWN, true, 2, {1}, 0},            // Ctrl moves the focus only
        {VK_SPACE, true, 2, {1, 2}, 0},
        {VK_NEXT, false, 7, {7}, 0},           // to the last visible row, no scrolling
        {VK_NEXT, false, 16, {16}, 9},         // then a page further
        {VK_UP, false, 15, {15}, 9},
        {VK_END, false, 29, {29}, 22},
        {VK_HOME, false, 0, {0}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        Key(s.key, s.ctrl);
        EXPECT_EQ(s.focus, m_control->Model().GetFocusedPosition());
        EXPECT_EQ(s.selected, Selected());
        EXPECT_EQ(s.firstVisible, m_control->Model().GetScrollPos(SB_VERT));
    }
}

// The notice carries row 1, the focus at the time of the press, and the answer of 1 stops VK_DOWN
// from moving on to row 2.
TEST_F(ReportWindowTest, AnOwnerAnsweringTheKeyKeepsTheFocus) {
    MakeControl();
    AddRows(3);
    m_control->Model().SetSelection(1, 1, TRUE, FALSE, FALSE, FALSE);
    m_owner->answers[RPTN_KEYDOWN] = 1;
    Key(VK_DOWN);
    EXPECT_EQ(1, m_control->Model().GetFocusedPosition());
    ASSERT_EQ(1, m_owner->Count(RPTN_KEYDOWN));
    EXPECT_EQ(1, m_owner->First(RPTN_KEYDOWN)->row);
}

// A notch is 120 units, and the rows moved are the delta times the line setting over 120: -240
// with 3 lines moves 6 rows, from 3 to 9, and 40 moves one, from 6 to 5.
TEST_F(ReportWindowTest, WheelNotchesScrollLinesBothWays) {
    MakeControl();
    AddRows(40);
    m_control->Model().SetWheelScrollLines(3);
    // WM_VSCROLL messages waiting for the control are dispatched before the position is read, so
    // scrolling left to the queue counts too. A negative delta scrolls down.
    auto wheel = [&](int delta) {
        SendMessageW(*m_control, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(50, 50));
        MSG msg;
        while (PeekMessageW(&msg, *m_control, WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) DispatchMessageW(&msg);
    };
    wheel(-120);
    EXPECT_EQ(3, m_control->Model().GetScrollPos(SB_VERT));
    wheel(-240);
    EXPECT_EQ(9, m_control->Model().GetScrollPos(SB_VERT));
    wheel(120);
    EXPECT_EQ(6, m_control->Model().GetScrollPos(SB_VERT));
    wheel(40);  // a third of a notch is one line
    EXPECT_EQ(5, m_control->Model().GetScrollPos(SB_VERT));
    m_control->Model().SetWheelScrollLines(0x7FFFFFFF);  // a line count far past the rows
    wheel(-120);
    // The position is held at 32, the end for 40 rows, however many lines were asked for.
    EXPECT_EQ(40 - 8, m_control->Model().GetScrollPos(SB_VERT));
}

// One message per line would mean 0x7FFFFFFF of them for a single notch, so the whole scroll has
// to happen inside the call, as one move with one RPTN_SCROLL.
TEST_F(ReportWindowTest, AHugeWheelLineCountScrollsOnceWithoutFloodingTheQueue) {
    MakeControl();
    AddRows(5000);
    m_control->Model().SetWheelScrollLines(0x7FFFFFFF);
    m_owner->Clear();
    const DWORD start = GetTickCount();
    SendMessageW(*m_control, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(50, 50));
    MSG msg;
    // The queue is looked at without dispatching, so the position checked next must have been
    // reached without any posted scroll.
    EXPECT_FALSE(PeekMessageW(&msg, *m_control, WM_VSCROLL, WM_VSCROLL, PM_NOREMOVE)) << "nothing left to do later";
    EXPECT_EQ(5000 - 8, m_control->Model().GetScrollPos(SB_VERT)) << "at the end at once";
    EXPECT_EQ(1, m_owner->Count(RPTN_SCROLL));
    EXPECT_LT(GetTickCount() - start, 2000u);
    SendMessageW(*m_control, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 50));
    EXPECT_EQ(0, m_control->Model().GetScrollPos(SB_VERT));
}

// Positions are in pixels and carry over between steps. A line is 20 and a page is the 176 pixel
// view: 20, then 20 + 176 = 196, then 196 - 20 = 176. The bottom is 40 * 20 - 176 = 624, which
// SB_ENDSCROLL leaves alone, and a page up from there gives 448.
TEST_F(ReportWindowTest, ScrollCodesMoveByRowsPagesAndTheThumb) {
    MakeControl();
    AddRows(40);
    struct Step {
        int code;
        int pixels;
    };
    const Step steps[] = {
        {SB_LINEDOWN, 20}, {SB_PAGEDOWN, 196}, {SB_LINEUP, 176}, {SB_BOTTOM, 800 - 176},
        {SB_ENDSCROLL, 800 - 176}, {SB_PAGEUP, 800 - 352}, {SB_TOP, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        SendMessageW(*m_control, WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
        EXPECT_EQ(s.pixels, m_control->Model().GetScrollPixelPos(SB_VERT));
    }
}

// The answer depends on the message passed in lParam: left arrow and space presses claim all keys,
// while Return is left to the dialog. Without a message the answer is arrows alone. What the owner
// answers to RPTN_GETDLGCODE replaces the control's choice.
TEST_F(ReportWindowTest, DialogCodesAskTheOwnerFirst) {
    MakeControl();
    struct Case {
        UINT message;
        WPARAM key;
        LRESULT expected;
    };
    const Case cases[] = {
        {WM_CHAR, 'a', DLGC_WANTARROWS}, {WM_KEYDOWN, VK_LEFT, DLGC_WANTALLKEYS},
        {WM_KEYDOWN, VK_SPACE, DLGC_WANTALLKEYS}, {WM_KEYDOWN, VK_RETURN, DLGC_WANTARROWS},
    };
    for (const Case& c : cases) {
        MSG msg{*m_control, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(c.expected, SendMessageW(*m_control, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&msg)));
    }
    EXPECT_EQ(DLGC_WANTARROWS, SendMessageW(*m_control, WM_GETDLGCODE, 0, 0));
    m_owner->answers[RPTN_GETDLGCODE] = DLGC_WANTCHARS;
    EXPECT_EQ(DLGC_WANTCHARS, SendMessageW(*m_control, WM_GETDLGCODE, 0, 0));
}

// Three moves touch two rows, so there are two notices: the second move changes the column but not
// the row.
TEST_F(ReportWindowTest, HoverTrackingMakesTheRowUnderTheMouseHotAndTellsTheOwnerOncePerRow) {
    MakeControl();
    AddRows(4);
    Click(WM_MOUSEMOVE, CellPoint(1, 0));
    Click(WM_MOUSEMOVE, CellPoint(1, 1));
    Click(WM_MOUSEMOVE, CellPoint(2, 1));
    EXPECT_EQ(2, m_control->Model().GetHotRow());
    EXPECT_EQ(2, m_owner->Count(RPTN_HOVERCHANGED));
    SendMessageW(*m_control, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(RPT_NOROW, m_control->Model().GetHotRow());
    EXPECT_EQ(1, m_owner->Count(RPTN_MOUSELEAVE));
}

}  // namespace
}  // namespace report_window_test

namespace report_window_test {
namespace {

// Screen point of the vertical bar at `along` pixels from its top, in its middle.
POINT BarPoint(CReportCtrl3& control, int along) {
    // The bar is worked out from the window rectangle in screen coordinates, so the result suits
    // SetCursorPos and non-client messages. The state is used without a null check: the control
    // must already have its custom bars.
    RECT window;
    GetWindowRect(control, &window);
    const CoolSBWindow* state = CoolSB_GetWindowState(control);
    const RECT bar = CoolSB_BarRect(*state, SB_VERT, window);
    // A negative `along` counts from the bottom: -3 is three pixels above the lower edge, inside
    // the down arrow.
    return POINT{(bar.left + bar.right) / 2, along >= 0 ? bar.top + along : bar.bottom + along};
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
    // Non-client mouse messages carry screen coordinates, but WM_MOUSEMOVE and WM_LBUTTONUP carry
    // client ones. The point may lie outside the client area; a negative coordinate survives in
    // the 16 bits when read back as signed.
    ScreenToClient(hwnd, &screen);
    return MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y));
}

TEST_F(ReportWindowTest, HoldingTheDownArrowRepeatsAndDraggingTheThumbEndsAtTheLastRow) {
    MakeControl();
    AddRows(40);
    ASSERT_NE(nullptr, CoolSB_GetWindowState(*m_control));
    const POINT arrow = BarPoint(*m_control, -3);
    SetCursorPos(arrow.x, arrow.y);
    // The press scrolls one row within the call. The further rows come through the message loop
    // while the button is held, so the test pumps until four rows, 80 pixels, are reached.
    SendMessageW(*m_control, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(arrow.x, arrow.y));
    EXPECT_EQ(kRowHeight, m_control->Model().GetScrollPixelPos(SB_VERT));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return m_control->Model().GetScrollPixelPos(SB_VERT) >= 4 * kRowHeight; }, 3000));
    // The press was in the frame, but the release goes out as a client message, the form in which
    // a window that has captured the mouse receives it.
    SendMessageW(*m_control, WM_LBUTTONUP, 0, ClientPoint(*m_control, arrow));
    const int stopped = m_control->Model().GetScrollPixelPos(SB_VERT);
    const DWORD start = GetTickCount();
    // This only runs the message loop for about 200 ms, so that a repeat still going after the
    // release would show as a changed position.
    testing_support::PumpUntil([&] { return GetTickCount() - start > 200; }, 1000);
    EXPECT_EQ(stopped, m_control->Model().GetScrollPixelPos(SB_VERT));

    // Read after the repeat has stopped, since the thumb's place follows from the current
    // position.
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(CoolSB_GetScrollInfo(*m_control, SB_VERT, &info));
    const CoolSBWindow* state = CoolSB_GetWindowState(*m_control);
    RECT window;
    GetWindowRect(*m_control, &window);
    const RECT bar = CoolSB_BarRect(*state, SB_VERT, window);
    const int arrowLength = CoolSB_ArrowLength(state->vert);
    const CoolSBThumb thumb = CoolSB_Thumb(info, bar.bottom - bar.top, arrowLength, state->vert.minThumbSize);
    // The thumb offset counts from the end of the top arrow, so the arrow length is added; half
    // the thumb length puts the press in its middle.
    const POINT grip = BarPoint(*m_control, arrowLength + thumb.offset + thumb.length / 2);
    SetCursorPos(grip.x, grip.y);
    SendMessageW(*m_control, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(grip.x, grip.y));
    // This is 50 pixels past the end of the bar, so the drag has to be held at the last position,
    // 800 - 176 = 624.
    const POINT below{grip.x, bar.bottom + 50};
    SetCursorPos(below.x, below.y);
    SendMessageW(*m_control, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(*m_control, below));
    SendMessageW(*m_control, WM_LBUTTONUP, 0, ClientPoint(*m_control, below));
    const RECT& rows = m_control->Model().GetRowsArea();
    EXPECT_EQ(40 * kRowHeight - (rows.bottom - rows.top), m_control->Model().GetScrollPixelPos(SB_VERT));
    EXPECT_EQ(nullptr, GetCapture());
}

// The bar is drawn into a memory DC, and the return value is what counts, not the pixels.
TEST_F(ReportWindowTest, TheBarsAreSkinnedThroughTheOwnersReflection) {
    MakeControl();
    AddRows(40);
    const CoolSBWindow* state = CoolSB_GetWindowState(*m_control);
    ASSERT_NE(nullptr, state);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 300);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_TRUE(CoolSB_DrawBar(*m_control, *state, dc, SB_VERT, -1));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(ReportWindowTest, TheHoverToolShowsAfterTheRestOnARowAndHidesWhenTheMouseLeaves) {
    MakeControl();
    AddRows(4);
    ASSERT_TRUE(m_control->CreateHoverTool());
    CHoverTool3* first = m_control->GetHoverTool();
    // The window handle is kept because the tool object may be gone once a second one is made,
    // while IsWindow can still be asked about a handle.
    HWND firstWindow = *first;
    ASSERT_TRUE(m_control->CreateHoverTool());  // a second one replaces the first
    EXPECT_FALSE(IsWindow(firstWindow));
    CHoverTool3* tool = m_control->GetHoverTool();
    int requests = 0;
    m_owner->handler = [&](NMHDR* header) -> LRESULT {
        if (header->code != HTN_NEEDDATA) return -1;
        ++requests;
        auto* need = reinterpret_cast<NMHOVERTOOL*>(header);
        HoverToolRow row;
        row.title = L"名称";
        row.text = m_control->Model().GetItemText(static_cast<int>(need->item), 0);
        need->tool->AddRow(row);
        return 0;
    };
    const POINT cell = CellPoint(1, 0);
    POINT screen = cell;
    ClientToScreen(*m_control, &screen);
    SetCursorPos(screen.x, screen.y);
    // Taken before the move, so that the measured time covers the whole rest: the tool may not
    // show before 700 ms have passed.
    const DWORD start = GetTickCount();
    Click(WM_MOUSEMOVE, cell);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return IsWindowVisible(*tool) != FALSE; }, 3000));
    EXPECT_GE(GetTickCount() - start, 700u);
    EXPECT_EQ(1, requests);
    EXPECT_EQ(1, tool->GetCurrentItem());
    SendMessageW(*m_control, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !IsWindowVisible(*tool); }, 2000));
}

// The hover tool of a control over rows whose text is the item's; the parent fills it with
// the row's text and counts the requests by row.
class HoverToolOverRows : public ReportWindowTest {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use m_tool without
    // checking it. The fixed three lines per notch give the wheel test its expected rows.
    void SetUp() override {
        ReportWindowTest::SetUp();
        MakeControl();
        AddRows(40);
        m_control->Model().SetWheelScrollLines(3);
        ASSERT_TRUE(m_control->CreateHoverTool());
        m_tool = m_control->GetHoverTool();
        ASSERT_EQ(S_OK, m_control->AddHoverToolRow(L"Name:", L"", 0));
        ASSERT_EQ(S_OK, m_control->AddHoverToolRow(L"Column:", L"", 0));
        // The item in a request is an index, as GetItemText takes it. Its text is recorded, so
        // requests.back() names the row the tool was last filled for.
        m_owner->handler = [this](NMHDR* header) -> LRESULT {
            if (header->code != HTN_NEEDDATA) return -1;
            auto* need = reinterpret_cast<NMHOVERTOOL*>(header);
            requests.push_back(m_control->Model().GetItemText(static_cast<int>(need->item), 0));
            need->tool->SetRowText(0, requests.back().c_str());
            return 0;
        };
    }
    // Rests the mouse on a row (display position) until the tool shows for it. The system's
    // own move message for the new cursor position is taken first, so that what follows in a
    // test is the control's doing alone.
    void RestOn(int position) {
        // The show timer's message is sent straight to the tool, so no test waits out the rest
        // time. It must come after the move, which is what gives the tool its row.
        const POINT cell = CellPoint(position, 0);
        POINT screen = cell;
        ClientToScreen(*m_control, &screen);
        SetCursorPos(screen.x, screen.y);
        PumpPosted();
        Click(WM_MOUSEMOVE, cell);
        SendMessageW(*m_tool, WM_TIMER, kHoverToolShowTimer, 0);
    }
    bool Shown() const { return IsWindowVisible(*m_tool) != FALSE; }
    RECT RowOnScreen(int position) const {
        // Positions and indexes can differ once rows are sorted, so the position is converted
        // first. Mapping two points turns both corners into screen coordinates, which
        // GetWindowRect also gives for the tool.
        RECT r{};
        m_control->Model().GetItemRect(m_control->Model().PositionToIndex(position), -1, &r, 0);
        MapWindowPoints(*m_control, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
public:
    // Handles what the control posted to itself.
    static void PumpPosted() {
        // The null window takes messages for all windows of this thread, the tool's included. The
        // method is public and static so that tests on the plain fixture can call it too.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

protected:
    CHoverTool3* m_tool = nullptr;
    std::vector<std::wstring> requests;  // the text of the row of each HTN_NEEDDATA
};

TEST_F(HoverToolOverRows, TheToolCoversNeitherTheRowUnderTheMouseNorTheNextAndAPressHidesIt) {
    // Both passes begin with a new rest on row 2, so the second also shows that the tool comes
    // back after a press hid it.
    for (const UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(press);
        RestOn(2);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(std::wstring(L"r2"), requests.back());
        RECT tool, rows, overlap;
        GetWindowRect(*m_tool, &tool);
        const RECT hovered = RowOnScreen(2), next = RowOnScreen(3);
        UnionRect(&rows, &hovered, &next);
        EXPECT_FALSE(IntersectRect(&overlap, &tool, &rows))
            << "tool " << tool.top << "-" << tool.bottom << ", rows " << rows.top << "-" << rows.bottom;
        Click(press, CellPoint(3, 0), press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON);
        EXPECT_FALSE(Shown()) << "a press is the list's";
        Click(press == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, CellPoint(3, 0));
        m_control->Model().ClearSelection(FALSE);
    }
}

// The mouse stands still while three rows scroll away: position 1 showed r1 and now shows r4. The
// one hover notice goes straight from 1 to 4, without the rows between. The tool takes item 4
// while hidden and shows after its own timer.
TEST_F(HoverToolOverRows, AfterAWheelScrollTheHotRowAndTheToolAreThoseOfTheRowNowUnderTheMouse) {
    RestOn(1);
    ASSERT_TRUE(Shown());
    ASSERT_EQ(1, m_control->Model().GetHotRow());
    POINT screen = CellPoint(1, 0);
    ClientToScreen(*m_control, &screen);
    m_owner->Clear();
    SetCursorPos(screen.x, screen.y);
    SendMessageW(*m_control, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(3, m_control->Model().GetScrollPos(SB_VERT));
    PumpPosted();
    EXPECT_EQ(4, m_control->Model().GetHotRow()) << "three rows further down are under the mouse now";
    EXPECT_EQ(1, m_owner->Count(RPTN_HOVERCHANGED));
    EXPECT_FALSE(Shown()) << "the tool of the row that scrolled away closes";
    EXPECT_EQ(4, m_tool->GetCurrentItem());
    SendMessageW(*m_tool, WM_TIMER, kHoverToolShowTimer, 0);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(std::wstring(L"r4"), requests.back());
}

TEST_F(HoverToolOverRows, TheToolClosesWhenItsRowIsDeletedAndStaysForChangesElsewhere) {
    RestOn(2);
    ASSERT_TRUE(Shown());
    // A row added below the view moves nothing under the mouse.
    AddRows(1);
    PumpPosted();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(2, m_tool->GetCurrentItem());

    // r3 moves up to index 2, so the hot row has the same number before and after. Comparing
    // numbers alone would miss the change and leave the tool of r2 open.
    ASSERT_TRUE(m_control->Model().DeleteItem(m_control->Model().GetItemHandle(2), FALSE));
    PumpPosted();
    EXPECT_FALSE(Shown()) << "its row is gone";
    // The row that moved up under the mouse has the same index; it waits for its own rest.
    EXPECT_EQ(2, m_control->Model().GetHotRow());
    SendMessageW(*m_tool, WM_TIMER, kHoverToolShowTimer, 0);
    EXPECT_EQ(std::wstring(L"r3"), requests.back());
}

// Changes of the rows made while the mouse rests on the third shown row; each moves another
// row there (rows r0..r39 sorted by their names put r11 third).
enum class RowChange { SortAll, SortDescending, SortTopLevel, SortPositions, InsertAbove, DeleteAbove, ExpandAbove, CollapseAbove };

class HoverToolAfterChange : public HoverToolOverRows, public ::testing::WithParamInterface<RowChange> {
protected:
    // With the mouse on position 2, where r2 stands, inserting gives new, r0, r1, so r1 is hit;
    // deleting r0 brings r3; expanding r0 gives r0, child, r1, so r1. Before the collapse r1
    // stands there, and r2 after it. A failed ASSERT leaves just this method, so the caller checks
    // for itself that the row changed.
    void Change(RowChange change) {
        const HRPTITEM first = m_control->Model().GetItemHandle(m_control->Model().PositionToIndex(0));
        switch (change) {
        case RowChange::SortAll: ASSERT_TRUE(m_control->Model().SortAllByColumn(0, TRUE)); break;
        case RowChange::SortDescending: ASSERT_TRUE(m_control->Model().SortAllByColumn(0, FALSE)); break;
        case RowChange::SortTopLevel: ASSERT_TRUE(m_control->Model().SortItems(0, RPTI_ROOT, TRUE, FALSE)); break;
        case RowChange::SortPositions: m_control->Model().SortPositions(0, 0, 39, TRUE); break;
        case RowChange::InsertAbove: {
            RPTITEM item;
            item.mask = RPTIF_TEXT;
            item.text = const_cast<LPWSTR>(L"new");
            ASSERT_NE(nullptr, m_control->Model().InsertItem(&item, RPTI_ROOT, RPTI_FIRST));
            break;
        }
        case RowChange::DeleteAbove: ASSERT_TRUE(m_control->Model().DeleteItem(first, FALSE)); break;
        case RowChange::ExpandAbove: ASSERT_TRUE(m_control->Model().Expand(first, 1, TRUE)); break;
        case RowChange::CollapseAbove: ASSERT_TRUE(m_control->Model().Expand(first, 0, TRUE)); break;
        }
    }
};

std::string RowChangeName(const ::testing::TestParamInfo<RowChange>& info) {
    // Indexed by the enumerator's value, so the order must match the enum; a new change needs an
    // entry here and in the instantiation.
    static const char* const names[] = {"SortAll",     "SortDescending", "SortTopLevel", "SortPositions",
                                        "InsertAbove", "DeleteAbove",    "ExpandAbove",  "CollapseAbove"};
    return names[static_cast<int>(info.param)];
}

TEST_P(HoverToolAfterChange, TheRowNowUnderTheMouseBecomesHotAndTheToolOfTheOldOneCloses) {
    // r0 gets its child before the mouse rests, so that adding it is not part of the change under
    // test; for a collapse it is opened as well.
    if (GetParam() == RowChange::ExpandAbove || GetParam() == RowChange::CollapseAbove) {
        const HRPTITEM first = m_control->Model().GetItemHandle(0);
        ASSERT_NE(nullptr, AddRow(first, L"child", 100));
        if (GetParam() == RowChange::CollapseAbove) {
            ASSERT_TRUE(m_control->Model().Expand(first, 1, TRUE));
        }
    }
    RestOn(2);
    ASSERT_TRUE(Shown());
    const int before = m_control->Model().GetHotRow();
    const std::wstring named = requests.back();
    m_owner->Clear();
    Change(GetParam());
    PumpPosted();
    const int under = m_control->Model().PositionToIndex(2);
    ASSERT_NE(named, m_control->Model().GetItemText(under, 0)) << "the change moved another row under the mouse";
    EXPECT_EQ(under, m_control->Model().GetHotRow());
    EXPECT_EQ(1, m_owner->Count(RPTN_HOVERCHANGED)) << "hot row " << before << " before, " << under << " now";
    EXPECT_FALSE(Shown()) << "the tool of the row that moved away closes";
    EXPECT_EQ(under, m_tool->GetCurrentItem());
    SendMessageW(*m_tool, WM_TIMER, kHoverToolShowTimer, 0);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(m_control->Model().GetItemText(under, 0), requests.back());
}

// Without a tool: rows moved while drawing is off (by the owner, or for an update) are worked
// out once drawing is on again, and the row then under the mouse becomes hot.
TEST_F(ReportWindowTest, RowsMovedWhileDrawingIsOffMakeTheRowUnderTheMouseHotWhenItIsOn) {
    MakeControl();
    AddRows(10);
    struct Case {
        const char* what;
        void (*off)(CReportModel&);
        void (*on)(CReportModel&);
    };
    const Case cases[] = {
        {"drawing off", [](CReportModel& m) { m.SetRedraw(FALSE); }, [](CReportModel& m) { m.SetRedraw(TRUE); }},
        {"an update", [](CReportModel& m) { m.BeginUpdate(); }, [](CReportModel& m) { m.EndUpdate(FALSE); }},
    };
    const POINT cell = CellPoint(2, 0);
    POINT screen = cell;
    ClientToScreen(*m_control, &screen);
    SetCursorPos(screen.x, screen.y);
    HoverToolOverRows::PumpPosted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row inserted in the first pass stays: positions 0 to 2 go from r0, r1, r2 to new,
        // r0, r1, and in the second pass to new, new, r0.
        Click(WM_MOUSEMOVE, cell);
        HoverToolOverRows::PumpPosted();
        const int before = m_control->Model().GetHotRow();
        ASSERT_EQ(m_control->Model().PositionToIndex(2), before);
        m_owner->Clear();
        c.off(m_control->Model());
        RPTITEM item;
        item.mask = RPTIF_TEXT;
        item.text = const_cast<LPWSTR>(L"new");
        ASSERT_NE(nullptr, m_control->Model().InsertItem(&item, RPTI_ROOT, RPTI_FIRST));
        // Pumped while drawing is still off, so whatever the insertion posted is handled too early
        // to count on; the hot row must still be right once drawing is on, with one notice in all.
        HoverToolOverRows::PumpPosted();
        c.on(m_control->Model());
        HoverToolOverRows::PumpPosted();
        const int under = m_control->Model().PositionToIndex(2);
        ASSERT_NE(m_control->Model().GetItemText(before, 0), m_control->Model().GetItemText(under, 0));
        EXPECT_EQ(under, m_control->Model().GetHotRow());
        EXPECT_EQ(1, m_owner->Count(RPTN_HOVERCHANGED));
    }
}

// Each change runs as a test of its own with a new control, since it would alter the rows for the
// next.
INSTANTIATE_TEST_SUITE_P(Changes, HoverToolAfterChange,
                         ::testing::Values(RowChange::SortAll, RowChange::SortDescending, RowChange::SortTopLevel,
                                           RowChange::SortPositions, RowChange::InsertAbove, RowChange::DeleteAbove,
                                           RowChange::ExpandAbove, RowChange::CollapseAbove),
                         RowChangeName);

}  // namespace
}  // namespace report_window_test
