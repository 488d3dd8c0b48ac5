#pragma once
// Mouse tracking of the custom-drawn scroll bars: presses on arrows and page areas that
// repeat, the thumb drag and the hot bar under the mouse. One interaction at a time exists in
// the process, so the state is shared by every window with custom bars; pressed and hot parts
// belong to the last window pressed or hovered.
#include <windows.h>

#include "ReportCtrl_download/CoolSB.h"

// Window timers on the scrolled window (no timer procedure).
constexpr UINT_PTR kCoolSBTimerFirstRepeat = 0xFFFD;    // the pause before an arrow or page area repeats
constexpr UINT_PTR kCoolSBTimerRepeat = 0xFFFE;         // the repetition
constexpr UINT_PTR kCoolSBTimerHot = 0xFFFFFFF2;        // polls whether the mouse is still over the hot bar
constexpr UINT kCoolSBFirstRepeatMs = 300;
constexpr UINT kCoolSBRepeatMs = 55;
constexpr UINT kCoolSBHotMs = 20;

struct CoolSBTracking {
    HWND lastWindow = nullptr;  // the window most recently pressed or hovered, null none
    int pressedBar = -1;        // SB_HORZ, SB_VERT, -1 none
    int heldPart = -1;          // the part pressed at button-down, -1 none
    int pressedPart = -1;       // the held part while the mouse is over it, else -1
    int lastPart = -1;          // the part under the mouse at the previous move
    UINT scrollMessage = 0;     // WM_HSCROLL or WM_VSCROLL for the held bar, 0 none
    UINT_PTR repeatTimer = 0;   // kCoolSBTimerFirstRepeat or kCoolSBTimerRepeat, 0 none

    // Thumb drag, from the press on the thumb to the release.
    int thumbLength = -1;       // pixels, at the press
    int thumbStart = -1;        // screen coordinate along the bar, at the press
    RECT dragBarRect{};         // the bar in screen coordinates at the press
    int mouseOffset = -1;       // the press's distance from the thumb start, pixels
    int lastPosSent = -1;       // position of the last SB_THUMBTRACK; -nPos until one was sent
    bool thumbTrackSent = false;

    int hotBar = -1;            // the bar under the mouse on lastWindow, -1 none
    int hotPart = -1;           // the part under the mouse on the hot bar, -1 none
    int lastHotPart = -1;       // hotPart at the previous poll
    RECT hotBarRect{};          // the hot bar in screen coordinates
    UINT_PTR hotTimer = 0;      // kCoolSBTimerHot while a bar is hot, 0 none

    LPARAM lastRelayedMove = -1;  // the last WM_NCMOUSEMOVE position relayed to the tooltip
};

// The shared state, for painting and for tests; changed only by the handlers below.
const CoolSBTracking& CoolSB_Tracking() noexcept;
// Drops the interaction of a window whose bars go away (destroyed or uninstalled): its
// capture and timers end and no later message of another window is read against it.
void CoolSB_ForgetWindow(HWND hwnd) noexcept;
// Whether a non-client move at lParam is new for the tooltip (and remembers it).
bool CoolSB_IsNewRelayedMove(LPARAM lParam) noexcept;

// Handlers of the subclass procedure; each passes what it does not take to the previous one.
LRESULT CoolSB_OnNcLButtonDown(HWND hwnd, CoolSBWindow* state, UINT msg, WPARAM hitTest, LPARAM screenPoint) noexcept;
LRESULT CoolSB_OnMouseMove(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM clientPoint) noexcept;
LRESULT CoolSB_OnLButtonUp(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CoolSB_OnTimer(HWND hwnd, CoolSBWindow* state, WPARAM timerId, LPARAM lParam) noexcept;
LRESULT CoolSB_OnNcMouseMove(HWND hwnd, CoolSBWindow* state, WPARAM hitTest, LPARAM screenPoint) noexcept;
