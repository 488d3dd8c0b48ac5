/*
 * Turns mouse and timer messages of a window with custom bars into WM_HSCROLL and WM_VSCROLL. A
 * button-down on a bar fills g_tracking and takes the capture; mouse moves and the repeat timer
 * then follow that press until button-up ends it with SB_ENDSCROLL. The move, button-up and timer
 * handlers compare lastWindow with their own window before using the press. A sent scroll message
 * runs the window's own code, which may remove the bars, so a state pointer has to be fetched
 * again before it is used after a send. Hovering runs separately, from non-client moves and a
 * polling timer.
 */
#include "ReportCtrl_download/CoolSBTrack.h"

#include <windowsx.h>
#include <initializer_list>

#include "ReportCtrl_download/CoolSBPaint.h"

namespace {

CoolSBTracking g_tracking;  // the process's one interaction; user-interface thread only

// Hands a message to the procedure that was in place before the bars' own; state must not be null.
LRESULT Previous(HWND hwnd, const CoolSBWindow* state, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return CallWindowProcW(state->prevProc, hwnd, msg, wParam, lParam);
}

// MAKEWPARAM keeps just the low 16 bits of the position: 70000 arrives as 4464. The zero lParam
// marks a window's own bar rather than a scroll bar control.
void SendScroll(HWND hwnd, UINT msg, int code, int position) noexcept {
    SendMessageW(hwnd, msg, MAKEWPARAM(code, position), 0);
}

RECT ScreenBarRect(HWND hwnd, const CoolSBWindow& state, int bar) noexcept {
    RECT window;
    GetWindowRect(hwnd, &window);
    return CoolSB_BarRect(state, bar, window);
}

// A screen point's coordinate along a bar.
int Along(int bar, POINT point) noexcept {
    return bar == SB_VERT ? point.y : point.x;
}

// Forgets the press but stops nothing: a running repeat timer must be killed first, and the bar
// and scroll message copied out if still needed. The drag fields and the window's thumbTracking
// flag are left alone.
void ClearPress() noexcept {
    g_tracking.pressedBar = -1;
    g_tracking.heldPart = kCoolSBNone;
    g_tracking.pressedPart = kCoolSBNone;
    g_tracking.lastPart = kCoolSBNone;
    g_tracking.scrollMessage = 0;
    g_tracking.repeatTimer = 0;
}

void ClearHot() noexcept {
    g_tracking.hotBar = -1;
    g_tracking.hotPart = kCoolSBNone;
    g_tracking.lastHotPart = kCoolSBNone;
    g_tracking.hotTimer = 0;
}

// The held part is pressed only while the mouse is over it. The part under the mouse is
// measured on the bar as it stands, so a page area stops repeating once the thumb has moved
// under the mouse.
void FollowHeldPart(HWND hwnd, const CoolSBWindow& state, POINT client) noexcept {
    CoolSBTracking& t = g_tracking;
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    const int part = CoolSB_PartAt(hwnd, t.pressedBar, screen);
    // Sliding off the held part releases it without ending the press; sliding back presses it
    // again, since heldPart stays until button-up.
    t.pressedPart = part == t.heldPart ? t.heldPart : kCoolSBNone;
    const bool changed = part != t.lastPart;
    t.lastPart = part;
    if (changed) CoolSB_RedrawBar(hwnd, state, t.pressedBar, t.pressedPart);
}

void DragThumb(HWND hwnd, CoolSBWindow* state, POINT screen) noexcept {
    CoolSBTracking& t = g_tracking;
    CoolSBBar* b = CoolSB_Bar(state, t.pressedBar);
    if (!b) return;
    // A vertical bar is rotated so that left and right run along the bar, and one calculation
    // serves both directions.
    const RECT r = t.pressedBar == SB_VERT ? CoolSB_Rotate(t.dragBarRect) : t.dragBarRect;
    const int arrow = CoolSB_ArrowLength(*b);
    // The track is what remains between the two arrows: a bar from 100 to 300 with arrows of 17
    // gives a start of 117 and a length of 166.
    const int trackStart = r.left + arrow, trackLength = r.right - r.left - 2 * arrow;
    const CoolSBDrag drag =
        CoolSB_DragStep(b->info, trackStart, trackLength, t.thumbLength, Along(t.pressedBar, screen), t.mouseOffset);
    // The thumb is drawn on every move, as it may shift by pixels while the scroll position stays
    // the same; the message below goes out only for a new position.
    CoolSB_DrawDraggedThumb(hwnd, *state, t.pressedBar, t.dragBarRect, arrow, drag.thumbStart, t.thumbLength);
    const bool moved = drag.position != t.lastPosSent;
    t.lastPosSent = drag.position;
    if (!moved) return;
    // The full position is stored before the message goes, because the message itself carries only
    // 16 bits of it.
    b->info.nTrackPos = drag.position;
    t.thumbTrackSent = true;
    SendScroll(hwnd, t.scrollMessage, SB_THUMBTRACK, drag.position);
}

// Freezes the bar's geometry for the drag: DragThumb measures against this rectangle, thumb length
// and offset until the release.
LRESULT PressThumb(HWND hwnd, CoolSBWindow* state, int bar, POINT screen) noexcept {
    CoolSBTracking& t = g_tracking;
    CoolSBBar& b = *CoolSB_Bar(state, bar);
    if (!CoolSB_IsActive(b.info)) {
        // Without capture no button-up would end the press, and every later mouse move of
        // the window would be taken for it.
        ClearPress();
        return 0;
    }
    t.dragBarRect = ScreenBarRect(hwnd, *state, bar);
    const RECT r = bar == SB_VERT ? CoolSB_Rotate(t.dragBarRect) : t.dragBarRect;
    const int arrow = CoolSB_ArrowLength(b);
    const CoolSBThumb thumb = CoolSB_Thumb(b.info, r.right - r.left, arrow, b.minThumbSize);
    t.thumbLength = thumb.length;
    t.thumbStart = r.left + arrow + thumb.offset;
    // Keeps the grabbed point under the mouse. With the bar at 100, an arrow of 17 and a thumb
    // offset of 30, the thumb starts at 147; a press at 152 gives an offset of 5.
    t.mouseOffset = Along(bar, screen) - t.thumbStart;
    state->thumbTracking = TRUE;
    b.info.nTrackPos = b.info.nPos;
    // With nPos 40 this is -40, so a first step that lands on 40 still counts as moved and is
    // sent. With nPos 0 it is 0, and a step that stays at 0 sends nothing.
    t.lastPosSent = -b.info.nPos;
    t.thumbTrackSent = false;
    CoolSB_RedrawBar(hwnd, *state, bar, kCoolSBThumb);
    SetCapture(hwnd);
    return 0;
}

}  // namespace

const CoolSBTracking& CoolSB_Tracking() noexcept {
    return g_tracking;
}

void CoolSB_ForgetWindow(HWND hwnd) noexcept {
    // Done even when another window is the last one, since this window's hot timer may still be
    // running.
    for (UINT_PTR id : {kCoolSBTimerFirstRepeat, kCoolSBTimerRepeat, kCoolSBTimerHot}) KillTimer(hwnd, id);
    if (g_tracking.lastWindow != hwnd) return;
    const bool pressed = g_tracking.heldPart != kCoolSBNone;
    // Reset before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
    // and its handler should find no press.
    g_tracking = CoolSBTracking();
    if (pressed && GetCapture() == hwnd) ReleaseCapture();
}

// Compares the packed point as a whole, so a change of one pixel in x or y counts as new.
bool CoolSB_IsNewRelayedMove(LPARAM lParam) noexcept {
    if (lParam == g_tracking.lastRelayedMove) return false;
    g_tracking.lastRelayedMove = lParam;
    return true;
}

// Bars of other styles are tracked too, but only style 2 is reported as hot.
BOOL CoolSB_IsHotTracked(HWND hwnd, int bar) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    const CoolSBBar* b = state ? CoolSB_Bar(state, bar) : nullptr;
    if (!b) return FALSE;
    return g_tracking.lastWindow == hwnd && g_tracking.hotBar == bar && b->style == 2;
}

LRESULT CoolSB_OnNcLButtonDown(HWND hwnd, CoolSBWindow* state, UINT msg, WPARAM hitTest, LPARAM screenPoint) noexcept {
    CoolSBTracking& t = g_tracking;
    t.lastWindow = hwnd;
    int bar;
    if (hitTest == HTHSCROLL) {
        bar = SB_HORZ;
    } else if (hitTest == HTVSCROLL) {
        bar = SB_VERT;
    } else {
        ClearPress();
        return Previous(hwnd, state, msg, hitTest, screenPoint);
    }
    t.scrollMessage = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    t.pressedBar = bar;
    const POINT screen{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    t.heldPart = CoolSB_PartAt(hwnd, bar, screen);
    switch (t.heldPart) {
    case kCoolSBArrowFirst:
    case kCoolSBArrowLast:
    case kCoolSBPageBefore:
    case kCoolSBPageAfter:
        if (CoolSB_IsActive(CoolSB_Bar(state, bar)->info)) {
            // The part number is sent as the scroll code itself, so the part constants must keep
            // the values of the matching SB_ codes.
            SendScroll(hwnd, t.scrollMessage, t.heldPart, 0);
            state = CoolSB_GetWindowState(hwnd);  // the window may have gone while it scrolled
            if (!state) return 0;
            CoolSB_RedrawBar(hwnd, *state, bar, t.heldPart);
            t.pressedPart = t.heldPart;
            t.repeatTimer = SetTimer(hwnd, kCoolSBTimerFirstRepeat, kCoolSBFirstRepeatMs, nullptr) ? kCoolSBTimerFirstRepeat : 0;
        }
        // An inactive bar takes the capture as well, without a scroll or a timer, so its button-up
        // arrives here and ends the press.
        SetCapture(hwnd);
        return 0;
    case kCoolSBThumb:
        return PressThumb(hwnd, state, bar, screen);
    default:
        ClearPress();
        return Previous(hwnd, state, msg, hitTest, screenPoint);
    }
}

LRESULT CoolSB_OnMouseMove(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM clientPoint) noexcept {
    const CoolSBTracking& t = g_tracking;
    if (t.lastWindow != hwnd || t.heldPart == kCoolSBNone) return Previous(hwnd, state, WM_MOUSEMOVE, wParam, clientPoint);
    // The move's own point: for real mouse input the same as GetMessagePos, and also right for
    // moves the window sends itself.
    POINT point{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    // The drag works in screen coordinates, like the rectangle saved at the press; FollowHeldPart
    // converts the client point itself.
    if (state->thumbTracking) {
        ClientToScreen(hwnd, &point);
        DragThumb(hwnd, state, point);
    } else {
        FollowHeldPart(hwnd, *state, point);
    }
    return 0;
}

LRESULT CoolSB_OnLButtonUp(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM lParam) noexcept {
    CoolSBTracking& t = g_tracking;
    if (t.lastWindow != hwnd || t.heldPart == kCoolSBNone) return Previous(hwnd, state, WM_LBUTTONUP, wParam, lParam);
    const int bar = t.pressedBar;
    const UINT msg = t.scrollMessage;
    const bool dragged = state->thumbTracking != FALSE;
    // A thumb released before any SB_THUMBTRACK reports the unchanged nPos, not the negative
    // marker in lastPosSent.
    const int position = t.thumbTrackSent ? t.lastPosSent : CoolSB_Bar(state, bar)->info.nPos;
    if (t.repeatTimer) KillTimer(hwnd, t.repeatTimer);
    // Cleared before the window hears of it, so what it repaints shows nothing pressed.
    ClearPress();
    state->thumbTracking = FALSE;
    ReleaseCapture();
    if (dragged) SendScroll(hwnd, msg, SB_THUMBPOSITION, position);
    SendScroll(hwnd, msg, SB_ENDSCROLL, 0);
    if (CoolSBWindow* still = CoolSB_GetWindowState(hwnd)) CoolSB_RedrawBar(hwnd, *still, bar, kCoolSBNone);
    return 0;
}

LRESULT CoolSB_OnTimer(HWND hwnd, CoolSBWindow* state, WPARAM timerId, LPARAM lParam) noexcept {
    CoolSBTracking& t = g_tracking;
    const bool lastWindow = t.lastWindow == hwnd;
    if (lastWindow && t.repeatTimer != 0 && timerId == t.repeatTimer) {
        // The first tick only switches to the shorter interval and scrolls nothing, so the second
        // scroll comes about 355 ms after the press (300 + 55).
        if (timerId == kCoolSBTimerFirstRepeat) {
            KillTimer(hwnd, kCoolSBTimerFirstRepeat);
            t.repeatTimer = SetTimer(hwnd, kCoolSBTimerRepeat, kCoolSBRepeatMs, nullptr) ? kCoolSBTimerRepeat : 0;
            return 0;
        }
        // The cursor is read here because a mouse at rest sends no moves while the thumb travels
        // towards it.
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(hwnd, &cursor);
        FollowHeldPart(hwnd, *state, cursor);
        if (t.pressedPart != kCoolSBNone) SendScroll(hwnd, t.scrollMessage, t.pressedPart, 0);
        return 0;
    }
    if (timerId == kCoolSBTimerHot && t.hotTimer != 0) {
        if (!lastWindow) {
            // Another window's bar became the hot one: this one's hot look ends.
            KillTimer(hwnd, kCoolSBTimerHot);
            CoolSB_RepaintFrame(hwnd);
            return 0;
        }
        // The hot part stays as it is during a drag, so the poll does not redraw the bar over the
        // dragged thumb.
        if (state->thumbTracking) return 0;
        POINT cursor;
        GetCursorPos(&cursor);
        if (PtInRect(&t.hotBarRect, cursor)) {
            t.hotPart = CoolSB_PartAt(hwnd, t.hotBar, cursor);
            const bool changed = t.hotPart != t.lastHotPart;
            t.lastHotPart = t.hotPart;
            if (changed) CoolSB_RedrawBar(hwnd, *state, t.hotBar, kCoolSBNone);
        } else {
            KillTimer(hwnd, kCoolSBTimerHot);
            ClearHot();
            CoolSB_RepaintFrame(hwnd);
        }
        return 0;
    }
    return Previous(hwnd, state, WM_TIMER, timerId, lParam);
}

LRESULT CoolSB_OnNcMouseMove(HWND hwnd, CoolSBWindow* state, WPARAM hitTest, LPARAM screenPoint) noexcept {
    CoolSBTracking& t = g_tracking;
    // A hot bar of another window is no hot bar of this one.
    const bool sameWindow = t.lastWindow == hwnd;
    t.lastWindow = hwnd;
    const int bar = hitTest == HTHSCROLL ? SB_HORZ : hitTest == HTVSCROLL ? SB_VERT : -1;
    // Entering a bar starts the poll once; further moves on the same bar change nothing here, and
    // the timer follows the parts and notices the mouse leaving.
    if (bar != -1 && (!sameWindow || t.hotBar != bar)) {
        t.hotPart = kCoolSBNone;
        t.lastHotPart = kCoolSBNone;
        t.hotBarRect = ScreenBarRect(hwnd, *state, bar);
        t.hotBar = bar;
        t.hotTimer = SetTimer(hwnd, kCoolSBTimerHot, kCoolSBHotMs, nullptr) ? kCoolSBTimerHot : 0;
        CoolSB_RepaintFrame(hwnd);
    }
    return Previous(hwnd, state, WM_NCMOUSEMOVE, hitTest, screenPoint);
}
