#pragma once
// Custom-drawn scroll bars in a window's non-client area. CoolSB_Init subclasses the window and
// keeps the scroll state in a record of its own; the CoolSB_ calls replace GetScrollInfo,
// SetScrollInfo and ShowScrollBar for such a window and fall back to the system's otherwise.
// The window's parent is offered every part through NM_COOLSB_CUSTOMDRAW.
#include <windows.h>
#include <commctrl.h>

#include "ReportCtrl_download/CoolSBGeometry.h"

constexpr UINT NM_COOLSB_CUSTOMDRAW = 0xFFFFF001u;
constexpr UINT kCoolSBWanted = 8;   // CoolSBBar::flags: the bar shows when there is room

// Draw stages and part states of NMCOOLSBCUSTOMDRAW.
constexpr DWORD kCoolSBPrePaint = 1;
constexpr DWORD kCoolSBPostPaint = 2;
constexpr DWORD kCoolSBItemPrePaint = 0x10001;
constexpr UINT kCoolSBStatePressed = 1;
constexpr UINT kCoolSBStateDisabled = 4;
constexpr UINT kCoolSBStateNormal = 32;
constexpr UINT kCoolSBStateHot = 64;
constexpr UINT kCoolSBBarCorner = 3;

struct NMCOOLSBCUSTOMDRAW {
    NMHDR hdr;       // hwndFrom = the window, idFrom = GWL_ID, code
    DWORD dwDrawStage;
    HDC hdc;         // the window DC
    RECT rect;       // the part, window coordinates, in the bar's own orientation
    UINT uItem;      // part code
    UINT uState;     // kCoolSBState...
    UINT nBar;       // 0 horizontal, 1 vertical, kCoolSBBarCorner
};

struct CoolSBBar {
    UINT flags;           // kCoolSBWanted or 0
    BOOL visible;         // the bar has room in the frame (set by the non-client size)
    SCROLLINFO info;      // the bar's scroll state
    int arrowLength;      // along the bar; -n: n times the system metric
    int thickness;        // across the bar; -n: n times the system metric
    int barType;          // SB_HORZ or SB_VERT
    int style;            // 0 normal, 1 flat, 2 hot-tracked
    int minThumbSize;     // pixels
};

// One per window with custom scroll bars, zero-filled from the process heap, reached through
// the window property "CoolSBSubclassPtr".
struct CoolSBWindow {
    WNDPROC prevProc;     // the window's procedure before the bars were installed
    CoolSBBar horz;
    CoolSBBar vert;
    BOOL thumbTracking;   // the thumb of this window is being dragged
    BOOL leftScrollbar;   // WS_EX_LEFTSCROLLBAR: the vertical bar is on the left
    HWND tooltip;         // owned: destroyed when the bars are removed, at the latest with the window
    int borderLeft;       // widths of the frame outside the bars, measured at every WM_NCCALCSIZE
    int borderRight;
    int borderTop;
    int borderBottom;
    BOOL styleGuard;      // the bars' code is removing WS_HSCROLL and WS_VSCROLL for a moment
};

BOOL CoolSB_Init(HWND hwnd) noexcept;
HRESULT CoolSB_Uninit(HWND hwnd) noexcept;
BOOL CoolSB_IsEnabled(HWND hwnd) noexcept;
BOOL CoolSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) noexcept;
int CoolSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) noexcept;
// What CoolSB_SetScrollInfo keeps of `info` in the bar's record, clamped, the bar neither
// shown nor hidden for it.
void CoolSB_StoreScrollInfo(CoolSBBar& bar, const SCROLLINFO& info) noexcept;
BOOL CoolSB_ShowScrollBar(HWND hwnd, int bar, BOOL show) noexcept;
BOOL CoolSB_SetSize(HWND hwnd, int bar, int arrowLength, int thickness) noexcept;
BOOL CoolSB_SetStyle(HWND hwnd, int bar, int style) noexcept;
BOOL CoolSB_SetMinThumbSize(HWND hwnd, int bar, int size) noexcept;
BOOL CoolSB_IsThumbTracking(HWND hwnd) noexcept;
// The bar (0 or 1) is the one under the mouse and its style is 2 (hot-tracked).
BOOL CoolSB_IsHotTracked(HWND hwnd, int bar) noexcept;
// Paints the visible bars and the corner between them onto dc in window coordinates, as
// WM_NCPAINT paints them on the window DC (the frame aside): for pictures of the window.
void CoolSB_PaintBars(HWND hwnd, HDC dc) noexcept;

// The record of a window with custom bars, null without; owned by the window.
CoolSBWindow* CoolSB_GetWindowState(HWND hwnd) noexcept;
// The record of bar SB_HORZ or SB_VERT, null for any other bar value.
inline CoolSBBar* CoolSB_Bar(CoolSBWindow* state, int bar) noexcept {
    return bar == SB_HORZ ? &state->horz : bar == SB_VERT ? &state->vert : nullptr;
}
inline const CoolSBBar* CoolSB_Bar(const CoolSBWindow* state, int bar) noexcept {
    return bar == SB_HORZ ? &state->horz : bar == SB_VERT ? &state->vert : nullptr;
}
// Arrow length and thickness of a bar in pixels.
int CoolSB_ArrowLength(const CoolSBBar& bar) noexcept;
int CoolSB_Thickness(const CoolSBBar& bar) noexcept;
// A bar's rectangle in screen coordinates for a window rectangle (GetWindowRect); empty
// across the bar when it is not visible.
RECT CoolSB_BarRect(const CoolSBWindow& state, int bar, const RECT& windowRect) noexcept;
// The part of a window's bar under a point in screen coordinates.
int CoolSB_PartAt(HWND hwnd, int bar, POINT screen) noexcept;
// A message to the previous procedure with WS_HSCROLL and WS_VSCROLL taken off the style for
// the call, so that it leaves no room for the system's bars and draws none.
LRESULT CoolSB_CallWithoutScrollStyles(HWND hwnd, CoolSBWindow* state, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
// The frame drawn again (WM_NCPAINT for the whole window).
void CoolSB_RepaintFrame(HWND hwnd) noexcept;
