// State and geometry of the custom-drawn scroll bars.
#include <gtest/gtest.h>

#include <climits>

#include "ReportCtrl_download/CoolSB.h"
#include "tests/ReportCtrl_download/model/ReportFixture.h"

using report_test::SameRect;

namespace {

// Pins down the scroll bar geometry as plain arithmetic, then checks the same rules on a real
// window. The geometry tests walk tables of cases through functions that take a SCROLLINFO and
// pixel sizes, so they need no window. The window tests hang a child under a top-level parent,
// install the bars with CoolSB_Init and compare the bars' state with what Windows reports: style
// bits, client size and window procedure. Init has to come first there, because the setters refuse
// a window that has no bars. Info builds the SCROLLINFO that the tables share.
SCROLLINFO Info(int nMin, int nMax, UINT nPage, int nPos) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMin = nMin;
    info.nMax = nMax;
    info.nPage = nPage;
    info.nPos = nPos;
    return info;
}

TEST(CoolSBGeometry, ClampingKeepsThePageAndPositionInsideTheRange) {
    struct Case {
        const char* what;
        int nMin, nMax;
        UINT page;
        int pos;
        UINT keptPage;
        int keptPos;
    };
    // The last position is nMax less the page, plus one: 99 - 10 + 1 = 90. A page is cut to the
    // number of values first, so 200 over 0 to 99 becomes 100 and leaves 0 as the only position.
    // In the widest range there are 2^32 values, one more than a UINT holds; the page of
    // 0xFFFFFFFF fits, and the last position is INT_MAX - 4294967294 = -2147483647.
    const Case cases[] = {
        {"position past the last page", 0, 99, 10, 95, 10, 90},
        {"a page of 0 lets the position reach nMax", 0, 99, 0, 150, 0, 99},
        {"below the minimum", 0, 99, 0, -5, 0, 0},
        {"page larger than the range", 0, 99, 200, 50, 100, 0},
        {"nMax below nMin", 10, 5, 3, 7, 0, 10},
        {"empty range", 0, 0, 0, 5, 0, 0},
        {"the widest range does not wrap", INT_MIN, INT_MAX, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, -2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UINT page = CoolSB_ClampPage(c.nMin, c.nMax, c.page);
        EXPECT_EQ(c.keptPage, page);
        // The position is clamped against the page already cut down, not the one asked for. With
        // c.page, the case of 200 over 100 values would put the last position below nMin.
        EXPECT_EQ(c.keptPos, CoolSB_ClampPos(c.nMin, c.nMax, page, c.pos));
    }
}

TEST(CoolSBGeometry, TheThumbFollowsPageAndPosition) {
    struct Case {
        const char* what;
        SCROLLINFO info;
        int length, offset;
    };
    // The track is 198 - 2 * 9 = 180 pixels. A page of 100 out of 1000 values gives a thumb of 18,
    // which leaves 162 pixels of travel for positions 0 to 900, so 450 lands at 450 * 162 / 900 =
    // 81. With page 0 the thumb is 9 long and travels 171 for positions 0 to 999: 500 * 171 / 999
    // = 85.6, rounded to 86. A page of 1 in 10000 would be far below a pixel, so the minimum of 6
    // holds.
    const Case cases[] = {
        {"middle", Info(0, 999, 100, 450), 18, 81},
        {"start", Info(0, 999, 100, 0), 18, 0},
        {"end", Info(0, 999, 100, 900), 18, 162},
        {"page 0: an arrow long", Info(0, 999, 0, 500), 9, 86},
        {"a tiny page takes the minimum", Info(0, 9999, 1, 0), 6, 0},
        {"the thumb fills the track", Info(0, 99, 100, 0), 180, 0},
        {"nMax below nMin", Info(10, 5, 3, 7), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoolSBThumb thumb = CoolSB_Thumb(c.info, 198, 9, 6);
        EXPECT_EQ(c.length, thumb.length);
        EXPECT_EQ(c.offset, thumb.offset);
    }
}

TEST(CoolSBGeometry, PartsUnderAPointAlongTheBar) {
    struct Case {
        const char* what;
        SCROLLINFO info;
        int length;  // of the bar, arrows 9
        int x, y;
        int part;
    };
    const SCROLLINFO middle = Info(0, 999, 100, 450);  // thumb at 90 to 108
    // Each part owns its first pixel and not its end: the thumb covers 90 to 107, and 108 is
    // already the page area after it. A bar of 16 pixels is too short for two arrows of 9, so each
    // gets half, 0 to 7 and 8 to 15. At 17 the halves are still 8 pixels, and pixel 8 belongs to
    // neither. A thumb that fills the track has no page areas and is itself no target.
    const Case cases[] = {
        {"first arrow", middle, 198, 0, 5, kCoolSBArrowFirst},
        {"end of the first arrow", middle, 198, 8, 5, kCoolSBArrowFirst},
        {"page before", middle, 198, 9, 5, kCoolSBPageBefore},
        {"just before the thumb", middle, 198, 89, 5, kCoolSBPageBefore},
        {"thumb", middle, 198, 90, 5, kCoolSBThumb},
        {"end of the thumb", middle, 198, 107, 5, kCoolSBThumb},
        {"page after", middle, 198, 108, 5, kCoolSBPageAfter},
        {"last arrow", middle, 198, 189, 5, kCoolSBArrowLast},
        {"past the bar", middle, 198, 198, 5, kCoolSBNone},
        {"across the bar", middle, 198, 50, 10, kCoolSBNone},
        {"short bar: first half", middle, 16, 7, 5, kCoolSBArrowFirst},
        {"short bar: second half", middle, 16, 8, 5, kCoolSBArrowLast},
        {"odd short bar: the pixel between", middle, 17, 8, 5, kCoolSBNone},
        {"a thumb that fills the track", Info(0, 99, 100, 0), 198, 100, 5, kCoolSBNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT bar{0, 0, c.length, 10};
        EXPECT_EQ(c.part, CoolSB_PartFromPoint(c.info, bar, 9, 6, c.x, c.y));
    }
}

TEST(CoolSBGeometry, DraggingTheThumbGivesThePositionItsStartStandsFor) {
    struct Case {
        const char* what;
        SCROLLINFO info;
        int thumb;
        int x, offset;
        int start, position;
    };
    // The offset is where the mouse holds the thumb, so the thumb starts at x - offset: 95 - 5 =
    // 90. That start is held between 9, the end of the first arrow, and 9 + 180 - 18 = 171. The
    // position is the start's share of the travel: 81 * 900 / 162 = 450, with nMin added on top. A
    // thumb of 180 has no travel and must give nMin without dividing by 0. With no range the
    // result is the distance into the track, 40 - 9 = 31.
    const Case cases[] = {
        {"81 pixels into the track", Info(0, 999, 100, 0), 18, 95, 5, 90, 450},
        {"far before the bar", Info(0, 999, 100, 0), 18, -500, 5, 9, 0},
        {"far after the bar", Info(0, 999, 100, 0), 18, 5000, 5, 171, 900},
        {"with a minimum", Info(100, 1099, 100, 0), 18, 95, 5, 90, 550},
        {"a thumb that fills the track", Info(0, 99, 100, 0), 180, 60, 3, 9, 0},
        {"no range", Info(0, 0, 0, 0), 18, 40, 0, 40, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoolSBDrag drag = CoolSB_DragStep(c.info, 9, 180, c.thumb, c.x, c.offset);
        EXPECT_EQ(c.start, drag.thumbStart);
        EXPECT_EQ(c.position, drag.position);
    }
}

// A child window with custom scroll bars inside a top-level parent.
class CoolSBWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 500, 500, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(nullptr, parent);
        child = Create(WS_VSCROLL);
    }
    void TearDown() override { DestroyWindow(parent); }
    // The window has no border, so its client area is the full 300 by 200 less the bars, which
    // lets the tests state client sizes as plain numbers. SS_NOTIFY matters for hit testing:
    // without it a static control answers HTTRANSPARENT instead of HTCLIENT.
    HWND Create(DWORD scrollStyle) {
        return CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY | scrollStyle, 0, 0, 300, 200,
                               parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }
    HWND parent = nullptr;
    HWND child = nullptr;
};

TEST_F(CoolSBWindowTest, InstallingTakesTheBarsThicknessOffTheClientArea) {
    ASSERT_TRUE(CoolSB_Init(child));
    ASSERT_TRUE(CoolSB_SetSize(child, SB_VERT, 9, 10));
    RECT client;
    GetClientRect(child, &client);
    // 300 less the thickness of 10. The arrow length of 9 has no part in it, since it runs along
    // the bar.
    EXPECT_EQ(290, client.right);
    EXPECT_EQ(200, client.bottom);
    CoolSBWindow* state = CoolSB_GetWindowState(child);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(9, CoolSB_ArrowLength(state->vert));
    EXPECT_TRUE(state->vert.visible);
    EXPECT_FALSE(state->horz.visible);
    EXPECT_EQ(6, state->vert.minThumbSize);
    EXPECT_NE(nullptr, state->tooltip);

    RECT window;
    GetWindowRect(child, &window);
    const RECT bar = CoolSB_BarRect(*state, SB_VERT, window);
    EXPECT_TRUE(SameRect(bar, RECT{window.right - 10, window.top, window.right, window.bottom}));
    // WM_NCHITTEST carries screen coordinates, so both points are built from the window rectangle
    // and not from the client area.
    const POINT onBar{window.right - 5, window.top + 50};
    const POINT onClient{window.left + 5, window.top + 50};
    EXPECT_EQ(HTVSCROLL, SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)));
    EXPECT_EQ(HTCLIENT, SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(onClient.x, onClient.y)));
    EXPECT_EQ(kCoolSBArrowFirst, CoolSB_PartAt(child, SB_VERT, POINT{window.right - 5, window.top + 2}));
    EXPECT_EQ(kCoolSBArrowLast, CoolSB_PartAt(child, SB_VERT, POINT{window.right - 5, window.bottom - 2}));

    // Both bars, the vertical one on the left.
    ASSERT_TRUE(CoolSB_ShowScrollBar(child, SB_HORZ, TRUE));
    ASSERT_TRUE(CoolSB_SetSize(child, SB_HORZ, 9, 12));
    SetWindowLongW(child, GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR);
    // Changing the extended style does not move the client area by itself. SWP_FRAMECHANGED makes
    // Windows send WM_NCCALCSIZE again, and only then do the sizes below reflect the bar on the
    // left.
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(child, &client);
    EXPECT_EQ(290, client.right);
    EXPECT_EQ(188, client.bottom);
    // GetClientRect starts at 0,0 wherever the client area lies, so its origin is mapped to the
    // screen to show that the left bar pushed it 10 pixels to the right.
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    EXPECT_EQ(window.left + 10, origin.x);
    EXPECT_TRUE(state->leftScrollbar);
    // The two bars leave their common corner free: the horizontal one starts 10 pixels in, beside
    // the vertical bar, and the vertical one ends 12 pixels above the bottom.
    EXPECT_TRUE(SameRect(CoolSB_BarRect(*state, SB_HORZ, window),
                         RECT{window.left + 10, window.bottom - 12, window.right, window.bottom}));
    EXPECT_TRUE(SameRect(CoolSB_BarRect(*state, SB_VERT, window),
                         RECT{window.left, window.top, window.left + 10, window.bottom - 12}));
}

TEST_F(CoolSBWindowTest, SetScrollInfoKeepsAClampedStateAndShowsTheBarOnlyWhenItCanScroll) {
    ASSERT_TRUE(CoolSB_Init(child));
    struct Case {
        const char* what;
        SCROLLINFO info;
        int position;
        UINT page;
        bool shown;
    };
    SCROLLINFO keepNoScroll = Info(0, 0, 0, 0);
    keepNoScroll.fMask |= SIF_DISABLENOSCROLL;
    // The cases run on one window, so each starts from the visibility the last one left. The kept
    // bar follows a hidden one, so SIF_DISABLENOSCROLL has to bring the bar back and not merely
    // leave it alone. A page of 20 over ten values is stored as 10, which covers the range and
    // hides the bar, while an nMax below nMin is stored as given.
    const Case cases[] = {
        {"past the last page", Info(0, 99, 10, 95), 90, 10, true},
        {"page 0", Info(0, 99, 0, 150), 99, 0, true},
        {"nothing to scroll", Info(0, 0, 0, 0), 0, 0, false},
        {"nothing to scroll, kept", keepNoScroll, 0, 0, true},
        {"nMax below nMin", Info(10, 5, 3, 7), 10, 0, false},
        {"page covers the range", Info(0, 9, 20, 3), 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.position, CoolSB_SetScrollInfo(child, SB_VERT, &c.info, TRUE));
        SCROLLINFO read{};
        read.cbSize = sizeof(read);
        read.fMask = SIF_ALL;
        ASSERT_TRUE(CoolSB_GetScrollInfo(child, SB_VERT, &read));
        EXPECT_EQ(c.position, read.nPos);
        EXPECT_EQ(c.page, read.nPage);
        EXPECT_EQ(c.info.nMax, read.nMax);
        EXPECT_EQ(c.shown, (GetWindowLongW(child, GWL_STYLE) & WS_VSCROLL) != 0);
        EXPECT_EQ(c.shown, CoolSB_GetWindowState(child)->vert.visible != FALSE);
    }
    SCROLLINFO none{};
    none.cbSize = sizeof(none);
    EXPECT_FALSE(CoolSB_GetScrollInfo(child, SB_VERT, &none));    // asks for nothing
    none.fMask = SIF_POS;
    EXPECT_FALSE(CoolSB_GetScrollInfo(child, SB_CTL, &none));
    EXPECT_EQ(0, CoolSB_SetScrollInfo(child, SB_VERT, nullptr, TRUE));
}

// What the window's own procedure does while a bar is shown: its handlers run inside the
// frame change, as a list's do that keeps its horizontal bar away.
enum class DuringFrameChange { Nothing, HidesTheBar, DestroysTheWindow };
DuringFrameChange g_duringFrameChange = DuringFrameChange::Nothing;
WNDPROC g_staticProc = nullptr;

// Takes the pending action out of the global before carrying it out, because hiding the bar
// changes the frame again and can bring the same message back in here. After DestroyWindow the
// handle is dead, so the message must not be passed on to the static control's procedure.
LRESULT CALLBACK HandlersProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WINDOWPOSCHANGING) {
        const DuringFrameChange what = g_duringFrameChange;
        g_duringFrameChange = DuringFrameChange::Nothing;
        if (what == DuringFrameChange::HidesTheBar) CoolSB_ShowScrollBar(hwnd, SB_HORZ, FALSE);
        if (what == DuringFrameChange::DestroysTheWindow) {
            DestroyWindow(hwnd);
            return 0;
        }
    }
    return CallWindowProcW(g_staticProc, hwnd, msg, wParam, lParam);
}

TEST_F(CoolSBWindowTest, ABarShownKeepsTheStyleBitOnlyIfTheWindowsHandlersLeaveItShown) {
    g_staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HandlersProc)));
    // Installed after HandlersProc, so the bars' procedure sits on top and HandlersProc plays the
    // part of the window's own procedure.
    ASSERT_TRUE(CoolSB_Init(child));
    ASSERT_TRUE(CoolSB_SetSize(child, SB_BOTH, 9, 10));
    struct Case {
        const char* what;
        DuringFrameChange during;
        bool shown;
    };
    const Case cases[] = {
        {"shown", DuringFrameChange::Nothing, true},
        {"hidden again by a handler", DuringFrameChange::HidesTheBar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the bar hidden while no action is pending. Arming the action
        // before this call would spend it on the hiding instead of the showing.
        ASSERT_TRUE(CoolSB_ShowScrollBar(child, SB_HORZ, FALSE));
        g_duringFrameChange = c.during;
        ASSERT_TRUE(CoolSB_ShowScrollBar(child, SB_HORZ, TRUE));
        EXPECT_EQ(c.shown, (GetWindowLongW(child, GWL_STYLE) & WS_HSCROLL) != 0);
        EXPECT_EQ(c.shown, CoolSB_GetWindowState(child)->horz.visible != FALSE);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_EQ(c.shown ? 190 : 200, client.bottom) << "the bar's own thickness, no room for a system bar";
        EXPECT_EQ(290, client.right) << "the vertical bar stays";
        EXPECT_NE(0, GetWindowLongW(child, GWL_STYLE) & WS_VSCROLL);
    }
    // A window its handler destroys goes with its bars; the call that showed the bar returns.
    ASSERT_TRUE(CoolSB_ShowScrollBar(child, SB_HORZ, FALSE));
    g_duringFrameChange = DuringFrameChange::DestroysTheWindow;
    EXPECT_TRUE(CoolSB_ShowScrollBar(child, SB_HORZ, TRUE));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(nullptr, CoolSB_GetWindowState(child));
    // The handler clears this when it fires; setting it here too keeps a leftover action from
    // reaching a later test if the message never came.
    g_duringFrameChange = DuringFrameChange::Nothing;
}

TEST_F(CoolSBWindowTest, SettingsAreCheckedAndTheBarsInstallOnce) {
    const LONG_PTR original = GetWindowLongPtrW(child, GWLP_WNDPROC);
    EXPECT_FALSE(CoolSB_SetStyle(child, SB_BOTH, 2));
    EXPECT_FALSE(CoolSB_SetMinThumbSize(child, SB_BOTH, 4));
    EXPECT_EQ(E_FAIL, CoolSB_Uninit(child));
    ASSERT_TRUE(CoolSB_Init(child));
    EXPECT_FALSE(CoolSB_Init(child));
    EXPECT_TRUE(CoolSB_IsEnabled(child));
    EXPECT_NE(original, GetWindowLongPtrW(child, GWLP_WNDPROC));

    struct Size {
        int arrow, thickness;
        BOOL accepted;
    };
    // A refused pair must leave both values as they were, even when only one of them is out of
    // range. A negative arrow length is accepted and stored as it is, while a negative thickness
    // is not.
    const Size sizes[] = {{0, 10, FALSE}, {9, 0, FALSE}, {300, 10, FALSE}, {9, -9, FALSE}, {-8, 256, TRUE}, {9, 10, TRUE}};
    CoolSBWindow* state = CoolSB_GetWindowState(child);
    for (const Size& s : sizes) {
        // A copy, not a reference: it has to keep the values from before the call for the
        // comparison below.
        const CoolSBBar before = state->vert;
        EXPECT_EQ(s.accepted, CoolSB_SetSize(child, SB_VERT, s.arrow, s.thickness)) << s.arrow << "," << s.thickness;
        EXPECT_EQ(s.accepted ? s.arrow : before.arrowLength, state->vert.arrowLength);
        EXPECT_EQ(s.accepted ? s.thickness : before.thickness, state->vert.thickness);
    }
    ASSERT_TRUE(CoolSB_SetStyle(child, SB_BOTH, 2));
    EXPECT_EQ(2, state->horz.style);
    EXPECT_EQ(2, state->vert.style);
    ASSERT_TRUE(CoolSB_SetMinThumbSize(child, SB_HORZ, 11));
    EXPECT_EQ(11, state->horz.minThumbSize);
    EXPECT_EQ(6, state->vert.minThumbSize);
    EXPECT_FALSE(CoolSB_IsThumbTracking(child));

    EXPECT_EQ(state, CoolSB_GetWindowState(child));
    EXPECT_EQ(S_OK, CoolSB_Uninit(child));
    // Uninit hands back the very procedure that was in place before Init, and a second Uninit
    // finds nothing to remove and fails.
    EXPECT_EQ(original, GetWindowLongPtrW(child, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CoolSB_GetWindowState(child));
    EXPECT_FALSE(CoolSB_IsEnabled(child));
    EXPECT_EQ(E_FAIL, CoolSB_Uninit(child));
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(300 - GetSystemMetrics(SM_CXVSCROLL), client.right);  // the system's bar again
}

TEST_F(CoolSBWindowTest, DestroyingTheWindowTakesTheBarsWithIt) {
    HWND other = Create(WS_HSCROLL);
    ASSERT_TRUE(CoolSB_Init(other));
    // The bars' tooltip belongs to the top-level window, which outlives the child.
    HWND tooltip = CoolSB_GetWindowState(other)->tooltip;
    ASSERT_TRUE(IsWindow(tooltip));
    EXPECT_EQ(GetAncestor(other, GA_ROOT), GetWindow(tooltip, GW_OWNER));
    // Windows destroys owned windows along with their owner, but the owner here is the parent,
    // which lives on. The tooltip therefore goes away only if the bars destroy it themselves. Its
    // handle was read beforehand because the state can't be asked for it afterwards.
    ASSERT_TRUE(DestroyWindow(other));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(CoolSB_IsEnabled(other));
    EXPECT_FALSE(IsWindow(tooltip)) << "the bars' tooltip outlived their window";

    // Removed from a window that stays, the bars take their tooltip along.
    HWND kept = Create(WS_VSCROLL);
    ASSERT_TRUE(CoolSB_Init(kept));
    tooltip = CoolSB_GetWindowState(kept)->tooltip;
    ASSERT_TRUE(IsWindow(tooltip));
    EXPECT_EQ(S_OK, CoolSB_Uninit(kept));
    EXPECT_FALSE(IsWindow(tooltip));
    DestroyWindow(kept);
}

}  // namespace
