// Mouse tracking of the custom scroll bars on a real window: presses, arrow repeat, the thumb
// drag, hot tracking, the non-client buttons and the tooltip's text request.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ReportCtrl_download/CoolSBTrack.h"
#include "platform/WindowClass.h"
#include "tests/ReportCtrl_download/scrollbar/CoolSBFixture.h"
#include "tests/support/TestSupport.h"

using namespace coolsb_test;
using testing_support::PumpUntil;

namespace {

// A bar 198 pixels long with 9-pixel arrows: a track of 180. With range 0-999 and a page of
// 100 the thumb is 18 pixels long and moves over 162.
constexpr RECT kWindowRect{0, 0, 300, 198};

// Answers the kCoolSBPrePaint stage with CDRF_SKIPDEFAULT and each other stage with 0. The tests
// judge drawing by the offers the parent has recorded, not by pixels, so nothing depends on what
// ends up on the screen.
LRESULT SkipDefault(HWND, WPARAM, const NMCOOLSBCUSTOMDRAW* draw) {
    return draw->dwDrawStage == kCoolSBPrePaint ? CDRF_SKIPDEFAULT : 0;
}

// Puts a window with a vertical bar into a parent that records what it is offered to draw. A test
// sends mouse and timer messages to the window and then reads three records: window.scrolls for
// the scroll messages sent, window.received for the mouse messages that got through to its own
// procedure, and parent.offers for the state each part was drawn in. CoolSB_Tracking takes no
// window, so the press and hot state it returns is shared between windows, and a test must finish
// its press before the next one starts.
class CoolSBTracking : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, window.hwnd());
        window.SetInfo(SB_VERT, 0, 999, 100, 0);
        parent.answer = SkipDefault;
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT in the middle of a press would otherwise leave the
        // mouse captured for the next test.
        if (GetCapture()) ReleaseCapture();
    }
    // The last offer of a part of the vertical bar.
    Offer LastOffer(int part) const {
        const std::vector<Offer> parts = PartOffers(parent.offers, SB_VERT);
        // Searched from the back, because a part is offered again whenever it is redrawn and only
        // the newest offer shows its present state. A part that was never offered gives a filler
        // value, so a missing paint shows up as a failed comparison and not as a read past the
        // end.
        auto it = std::find_if(parts.rbegin(), parts.rend(), [&](const Offer& o) { return o.part == part; });
        return it == parts.rend() ? Offer{0, -2, 0, 0, {}} : *it;
    }
    // Sent directly, so a step of the repeat happens at once and exactly once. Tests that use this
    // do not pump messages, and the real timers, which arrive through the queue, cannot add steps
    // of their own.
    void Timer(UINT_PTR id) { SendMessageW(window.hwnd(), WM_TIMER, id, 0); }
    // KillTimer succeeds only for a timer that exists, which answers the question but also stops
    // the timer. Asking twice gives false the second time, so it belongs at the end of a test.
    bool HasTimer(UINT_PTR id) { return KillTimer(window.hwnd(), id) != FALSE; }  // and ends it

    // Declared before the window, which needs its handle; members are destroyed in reverse, so the
    // window goes before its parent.
    BarParent parent{500, 400};
    ScrolledWindow window{parent.hwnd(), kWindowRect, WS_VSCROLL};
};

TEST_F(CoolSBTracking, HoldingTheDownArrowScrollsAtOnceThenAfterThePauseThenAtTheRepeatRate) {
    const POINT arrow = window.VerticalBarPoint(198 - 4);
    // Read before the press, so the measured pause can only come out longer than the real one,
    // never shorter.
    const DWORD pressed = GetTickCount();
    EXPECT_EQ(0, SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, arrow));
    ASSERT_EQ(1u, window.scrolls.size());
    EXPECT_EQ(VScroll(SB_LINEDOWN), window.scrolls[0]);
    EXPECT_EQ(window.hwnd(), GetCapture());
    EXPECT_EQ(kCoolSBStatePressed, LastOffer(kCoolSBArrowLast).state);

    ASSERT_TRUE(PumpUntil([&] { return window.scrolls.size() >= 6; }, 5000));
    for (const Scroll& s : window.scrolls) EXPECT_EQ(VScroll(SB_LINEDOWN), s);
    // The second comes after the pause of 300 ms; the later ones come faster than that.
    EXPECT_GE(window.scrolls[1].tick - pressed, 280u);
    // The smallest gap is used because a busy machine can delay single repeats but does not make
    // them come early. Counting from index 2 leaves out the gap that holds the pause.
    DWORD fastest = INFINITE;
    for (size_t i = 2; i < window.scrolls.size(); ++i) fastest = std::min(fastest, window.scrolls[i].tick - window.scrolls[i - 1].tick);
    EXPECT_LT(fastest, 150u);
    // Each line goes down ten; a loaded machine may have handled a repeat more by now.
    EXPECT_EQ(static_cast<int>(10 * window.scrolls.size()), window.Info(SB_VERT).nPos);

    const size_t before = window.scrolls.size();
    SendClientMouse(window, WM_LBUTTONUP, arrow);
    // One more repeat may have slipped in before the release, so only growth is asserted, and the
    // end message is looked for at the back.
    ASSERT_LT(before, window.scrolls.size());
    EXPECT_EQ(VScroll(SB_ENDSCROLL), window.scrolls.back());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(HasTimer(kCoolSBTimerRepeat));
    EXPECT_EQ(kCoolSBStateNormal, LastOffer(kCoolSBArrowLast).state);
}

TEST_F(CoolSBTracking, MovingOffThePressedArrowPausesTheRepeatAndMovingBackResumesIt) {
    const POINT arrow = window.VerticalBarPoint(198 - 4), off = OnScreen(150, 100);
    SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, arrow);
    // The pause and the repeat are two timers: the first one's only effect is to hand over to the
    // second. The first repeated scroll therefore comes one repeat interval after the pause has
    // ended.
    Timer(kCoolSBTimerFirstRepeat);
    EXPECT_EQ(1u, window.scrolls.size()) << "the pause ends without a scroll";
    EXPECT_EQ(kCoolSBTimerRepeat, CoolSB_Tracking().repeatTimer);
    Timer(kCoolSBTimerRepeat);
    EXPECT_EQ(2u, window.scrolls.size());

    SendClientMouse(window, WM_MOUSEMOVE, off);
    EXPECT_EQ(kCoolSBStateNormal, LastOffer(kCoolSBArrowLast).state) << "drawn released";
    // The repeat timer keeps running while the mouse is off the arrow; its ticks simply send
    // nothing. That is why moving back needs no new pause, and the next tick scrolls again.
    Timer(kCoolSBTimerRepeat);
    Timer(kCoolSBTimerRepeat);
    EXPECT_EQ(2u, window.scrolls.size()) << "no repeat while the mouse is elsewhere";
    EXPECT_TRUE(window.received.empty()) << "the moves of a press stay with the bar";

    SendClientMouse(window, WM_MOUSEMOVE, arrow);
    EXPECT_EQ(kCoolSBStatePressed, LastOffer(kCoolSBArrowLast).state);
    Timer(kCoolSBTimerRepeat);
    SendClientMouse(window, WM_LBUTTONUP, arrow);
    const std::vector<Scroll> expected{VScroll(SB_LINEDOWN), VScroll(SB_LINEDOWN), VScroll(SB_LINEDOWN),
                                       VScroll(SB_ENDSCROLL)};
    EXPECT_EQ(expected, window.scrolls);
}

TEST_F(CoolSBTracking, HoldingAPageAreaStopsOnceTheThumbHasMovedUnderTheMouse) {
    // 100 pixels into the track, below the thumb: each page moves the thumb 18 pixels; the
    // fifth page brings it under the mouse.
    const POINT page = window.VerticalBarPoint(9 + 100);
    SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, page);
    Timer(kCoolSBTimerFirstRepeat);
    // The press sends the first page and four ticks send the rest. At position 400 the thumb
    // covers 81 to 98 along the bar and the mouse at 109 is still below it; at 500 it covers 99 to
    // 116 and the mouse is on it. The remaining four ticks must send nothing, or the thumb would
    // run past the mouse.
    for (int i = 0; i < 8; ++i) Timer(kCoolSBTimerRepeat);
    EXPECT_EQ(5u, window.scrolls.size());
    for (const Scroll& s : window.scrolls) EXPECT_EQ(VScroll(SB_PAGEDOWN), s);
    EXPECT_EQ(500, window.Info(SB_VERT).nPos);
    EXPECT_EQ(kCoolSBStateNormal, LastOffer(kCoolSBPageAfter).state);
    SendClientMouse(window, WM_LBUTTONUP, page);
    EXPECT_EQ(VScroll(SB_ENDSCROLL), window.scrolls.back());
}

TEST_F(CoolSBTracking, DraggingTheThumbFollowsTheMouseAlongTheBarAndEndsAtItsPosition) {
    // The press lands 5 pixels into the thumb at the top of the track.
    SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, window.VerticalBarPoint(9 + 5));
    EXPECT_TRUE(CoolSB_IsThumbTracking(window.hwnd()));
    EXPECT_EQ(window.hwnd(), GetCapture());
    // Pressing the thumb only starts the drag. A scroll message comes once the position changes.
    EXPECT_TRUE(window.scrolls.empty());

    // 81 pixels into the track stands for 450.
    SendClientMouse(window, WM_MOUSEMOVE, window.VerticalBarPoint(9 + 81 + 5));
    // The press was 5 pixels into the thumb, and that distance is kept: the mouse at 95 puts the
    // thumb's start at 90. The thumb is drawn where the mouse holds it.
    const Offer thumb = LastOffer(kCoolSBThumb);
    EXPECT_EQ(90, thumb.rect.top);
    EXPECT_EQ(108, thumb.rect.bottom);
    EXPECT_EQ(kCoolSBStatePressed, thumb.state);
    // Far to the side of the bar the thumb still follows the mouse along it.
    POINT aside = window.VerticalBarPoint(9 + 81 + 5);
    aside.x -= 250;
    // The distance along the bar is the same as before, so the position is still 450 and no second
    // SB_THUMBTRACK may follow. The expected list below holds 450 only once.
    SendClientMouse(window, WM_MOUSEMOVE, aside);
    POINT below = window.VerticalBarPoint(5000);
    below.x += 150;
    SendClientMouse(window, WM_MOUSEMOVE, below);
    EXPECT_EQ(900, window.Info(SB_VERT).nTrackPos);
    SendClientMouse(window, WM_LBUTTONUP, below);

    // Release sends the final position before SB_ENDSCROLL, so a window that ignores the tracking
    // messages still learns where the thumb was dropped.
    const std::vector<Scroll> expected{VScroll(SB_THUMBTRACK, 450), VScroll(SB_THUMBTRACK, 900),
                                       VScroll(SB_THUMBPOSITION, 900), VScroll(SB_ENDSCROLL)};
    EXPECT_EQ(expected, window.scrolls);
    EXPECT_FALSE(CoolSB_IsThumbTracking(window.hwnd()));
    EXPECT_EQ(900, window.Info(SB_VERT).nPos);
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(CoolSBTracking, TheHorizontalThumbIsDraggedAlongItsOwnAxis) {
    ScrolledWindow wide(parent.hwnd(), kWindowRect, WS_HSCROLL);
    wide.SetInfo(SB_HORZ, 0, 999, 100, 0);
    // This bar's arrows have the system's length, so the expected position is worked out from it
    // instead of being a fixed number.
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    RECT frame;
    GetWindowRect(wide.hwnd(), &frame);
    const int y = frame.bottom - 5;
    // The track is 300 - 2 arrows long; the thumb starts right after the first arrow.
    SendNcMouse(wide.hwnd(), WM_NCLBUTTONDOWN, HTHSCROLL, POINT{frame.left + arrow + 5, y});
    ASSERT_TRUE(CoolSB_IsThumbTracking(wide.hwnd()));
    // The mouse moves 120 pixels along the bar and 60 off it. Only the first may count; using y
    // would give a different position.
    SendClientMouse(wide, WM_MOUSEMOVE, POINT{frame.left + arrow + 120 + 5, y - 60});
    SendClientMouse(wide, WM_LBUTTONUP, POINT{frame.left + arrow + 120 + 5, y - 60});
    // Travel is the track less the thumb, and MulDiv rounds to the nearest value. With 17-pixel
    // arrows the track is 266, the thumb 27 and the travel 239, so 120 pixels stand for 120 * 900
    // / 239, or 452.
    const int travel = 300 - 2 * arrow - MulDiv(100, 300 - 2 * arrow, 1000);
    const int position = MulDiv(120, 900, travel);
    const std::vector<Scroll> expected{Scroll{WM_HSCROLL, SB_THUMBTRACK, position, 0},
                                       Scroll{WM_HSCROLL, SB_THUMBPOSITION, position, 0},
                                       Scroll{WM_HSCROLL, SB_ENDSCROLL, 0, 0}};
    EXPECT_EQ(expected, wide.scrolls);
    EXPECT_EQ(position, wide.Info(SB_HORZ).nPos);
}

// What each press sends at once and when the button goes up (the window applies nothing).
TEST_F(CoolSBTracking, EachPressSendsItsScrollCodeAndEndsWithTheButton) {
    struct Case {
        const char* what;
        int nMax;
        UINT page;
        int pos;
        UINT mask;
        int along;
        // Both lists count from the press, so afterUp repeats what atPress already holds.
        std::vector<Scroll> atPress, afterUp;
        bool captured;
        bool moved = true;  // a move on the spot between press and release
    };
    const Case cases[] = {
        {"down arrow", 999, 100, 450, 0, 198 - 4, {VScroll(SB_LINEDOWN)}, {VScroll(SB_LINEDOWN), VScroll(SB_ENDSCROLL)}, true},
        {"up arrow at the top", 999, 100, 0, 0, 4, {VScroll(SB_LINEUP)}, {VScroll(SB_LINEUP), VScroll(SB_ENDSCROLL)}, true},
        {"page above the thumb", 999, 100, 450, 0, 50, {VScroll(SB_PAGEUP)}, {VScroll(SB_PAGEUP), VScroll(SB_ENDSCROLL)}, true},
        {"page below the thumb", 999, 100, 450, 0, 150, {VScroll(SB_PAGEDOWN)}, {VScroll(SB_PAGEDOWN), VScroll(SB_ENDSCROLL)}, true},
        {"thumb, not moved", 999, 100, 450, 0, 95, {}, {VScroll(SB_THUMBPOSITION, 450), VScroll(SB_ENDSCROLL)}, true, false},
        {"arrow of a bar that cannot scroll", 0, 0, 0, SIF_DISABLENOSCROLL, 198 - 4, {}, {VScroll(SB_ENDSCROLL)}, true},
        // Its thumb takes no press: the window's own mouse messages must reach it again.
        {"thumb of a bar that cannot scroll", 0, 0, 0, SIF_DISABLENOSCROLL, 12, {}, {}, false},
    };
    // With the position fixed, each case's thumb stays where its numbers put it: at 450 it covers
    // 90 to 107, with 50 above it and 150 below.
    window.follow = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.SetInfo(SB_VERT, 0, c.nMax, c.page, c.pos, c.mask);
        // Cleared after SetInfo, so that only what the press itself causes is compared.
        window.scrolls.clear();
        window.received.clear();
        const POINT at = window.VerticalBarPoint(c.along);
        EXPECT_EQ(0, SendNcMouse(window.hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, at));
        EXPECT_EQ(c.atPress, window.scrolls);
        EXPECT_EQ(c.captured, GetCapture() == window.hwnd());
        // The unmoved thumb skips this move, which shows that the final position is sent even when
        // no tracking message came before it.
        if (c.moved) SendClientMouse(window, WM_MOUSEMOVE, at);
        SendClientMouse(window, WM_LBUTTONUP, at);
        EXPECT_EQ(c.afterUp, window.scrolls);
        // While the bar holds the capture it keeps the move and the release to itself. A press it
        // does not take must leave both to the window.
        const std::vector<UINT> ownMessages =
            c.captured ? std::vector<UINT>{} : std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP};
        EXPECT_EQ(ownMessages, window.received);
    }
}

TEST_F(CoolSBTracking, AWindowDestroyedDuringAPressLeavesNoPressBehindForTheNext) {
    auto first = std::make_unique<ScrolledWindow>(parent.hwnd(), kWindowRect, WS_VSCROLL);
    first->SetInfo(SB_VERT, 0, 999, 100, 0);
    SendNcMouse(first->hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL, first->VerticalBarPoint(198 - 4));
    ASSERT_EQ(1u, first->scrolls.size());
    // Destroys the window with the button still down, so no release ever arrives to end the press.
    first.reset();

    window.scrolls.clear();
    const POINT onBar = window.VerticalBarPoint(50), inside = OnScreen(100, 100);
    SendNcMouse(window.hwnd(), WM_NCMOUSEMOVE, HTVSCROLL, onBar);
    SendClientMouse(window, WM_MOUSEMOVE, inside);
    SendClientMouse(window, WM_LBUTTONUP, inside);
    // With the old press still on record, the move or the release would be taken as part of it and
    // be missing from this list, or would send a scroll.
    const std::vector<UINT> expected{WM_NCMOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP};
    EXPECT_EQ(expected, window.received);
    EXPECT_TRUE(window.scrolls.empty());
}

TEST_F(CoolSBTracking, TheBarUnderTheMouseIsHotUntilTheMouseLeavesIt) {
    ASSERT_TRUE(CoolSB_SetStyle(window.hwnd(), SB_BOTH, 2));
    SendNcMouse(window.hwnd(), WM_NCMOUSEMOVE, HTVSCROLL, window.VerticalBarPoint(9 + 5));
    EXPECT_TRUE(CoolSB_IsHotTracked(window.hwnd(), SB_VERT));
    EXPECT_FALSE(CoolSB_IsHotTracked(window.hwnd(), SB_HORZ));
    EXPECT_FALSE(CoolSB_IsHotTracked(parent.hwnd(), SB_VERT));
    // The hot state is drawn while messages are pumped, not within the sent move, so the test
    // waits for it.
    ASSERT_TRUE(PumpUntil([&] { return LastOffer(kCoolSBThumb).state == kCoolSBStateHot; }, 3000));
    EXPECT_EQ(kCoolSBThumb, CoolSB_Tracking().hotPart);

    // Onto the up arrow: it turns hot, the thumb normal again.
    SetCursorPos(window.VerticalBarPoint(4).x, window.VerticalBarPoint(4).y);
    ASSERT_TRUE(PumpUntil([&] { return LastOffer(kCoolSBArrowFirst).state == kCoolSBStateHot; }, 3000));
    EXPECT_EQ(kCoolSBStateNormal, LastOffer(kCoolSBThumb).state);

    // With the old offers gone, the normal state found below can only come from painting done
    // after this point.
    parent.offers.clear();
    const POINT client = OnScreen(100, 100);
    SetCursorPos(client.x, client.y);
    ASSERT_TRUE(PumpUntil([&] { return !CoolSB_IsHotTracked(window.hwnd(), SB_VERT); }, 3000));
    EXPECT_EQ(kCoolSBStateNormal, LastOffer(kCoolSBArrowFirst).state) << "the frame was painted again";
    EXPECT_FALSE(HasTimer(kCoolSBTimerHot));
}

TEST_F(CoolSBTracking, ButtonsOtherThanTheLeftAreSwallowedOnTheBarsOnly) {
    struct Case {
        UINT msg;
        WPARAM hitTest;
        bool reachesWindow;
        size_t scrolls;
    };
    const Case cases[] = {
        {WM_NCRBUTTONDOWN, HTVSCROLL, false, 0},
        {WM_NCRBUTTONDOWN, HTBORDER, true, 0},
        {WM_NCLBUTTONDOWN, HTBORDER, true, 0},
        {WM_NCLBUTTONDBLCLK, HTVSCROLL, false, 1},  // a press on the arrow
    };
    window.follow = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.msg << " on " << c.hitTest);
        window.received.clear();
        window.scrolls.clear();
        const POINT arrow = window.VerticalBarPoint(198 - 4);
        SendNcMouse(window.hwnd(), c.msg, c.hitTest, arrow);
        EXPECT_EQ(c.reachesWindow, !window.received.empty());
        EXPECT_EQ(c.scrolls, window.scrolls.size());
        // Ends the press that the double click starts; without it the capture would last beyond
        // the loop.
        SendClientMouse(window, WM_LBUTTONUP, arrow);
    }
}

TEST_F(CoolSBTracking, TheTooltipsTextRequestNamesThePartUnderTheMouse) {
    const HWND tooltip = CoolSB_GetWindowState(window.hwnd())->tooltip;
    ASSERT_NE(nullptr, tooltip);
    struct Case {
        const char* what;
        HWND from;
        POINT cursor;
        UINT_PTR id;
        UINT flags;
    };
    const Case cases[] = {
        {"on the thumb", tooltip, window.VerticalBarPoint(9 + 5), kCoolSBThumb, TTF_CENTERTIP},
        {"on the down arrow", tooltip, window.VerticalBarPoint(198 - 2), kCoolSBArrowLast, TTF_CENTERTIP},
        {"off the bars", tooltip, OnScreen(100, 100), static_cast<UINT_PTR>(-1), TTF_CENTERTIP},
        {"another window's request is left alone", parent.hwnd(), window.VerticalBarPoint(9 + 5), 77,
         TTF_CENTERTIP | TTF_IDISHWND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.tipRequests.clear();
        // The request carries no mouse position, so the part is looked up from where the cursor
        // really is, and the cursor has to be moved first.
        SetCursorPos(c.cursor.x, c.cursor.y);
        NMTTDISPINFOW request{};
        request.hdr.hwndFrom = c.from;
        // 77 and TTF_IDISHWND are there to be replaced. For the bars' own tooltip the id becomes
        // the part and the flag is dropped, since the id is no longer a window handle; a request
        // from another window must keep both.
        request.hdr.idFrom = 77;
        request.hdr.code = TTN_GETDISPINFOW;
        request.uFlags = TTF_IDISHWND | TTF_CENTERTIP;
        SendMessageW(window.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
        ASSERT_EQ(1u, window.tipRequests.size()) << "the window's own procedure still sees it";
        EXPECT_EQ(c.id, window.tipRequests[0].hdr.idFrom);
        EXPECT_EQ(c.flags, window.tipRequests[0].uFlags);
        if (c.from == tooltip) {
            EXPECT_EQ(platform::ModuleInstance(), window.tipRequests[0].hinst);
        }
    }
}

}  // namespace
