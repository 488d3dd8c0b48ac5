/*
 * Gives a window scroll bars of its own by subclassing it and keeping a heap record of scroll
 * state in a window property. CoolSB_Init attaches the record and puts CoolSBWndProc in front of
 * the previous procedure; that procedure looks the record up for a message, then hands it to the
 * frame, paint, tracking or tooltip code or passes it on. WM_NCCALCSIZE measures the borders and
 * decides which bars have room, and CoolSB_BarRect turns those results into the rectangles used
 * for hit tests, tooltips and painting. Calls that change visibility or size write the record
 * first and then have the frame measured again. CoolSB_Uninit takes everything apart and runs at
 * the latest on WM_NCDESTROY.
 */
#include "ReportCtrl_download/CoolSB.h"

#include <initializer_list>

#include "ReportCtrl_download/CoolSBPaint.h"
#include "ReportCtrl_download/CoolSBTrack.h"
#include "platform/DebugTrace.h"
#include "platform/WindowClass.h"

namespace {
constexpr wchar_t kStateProperty[] = L"CoolSBSubclassPtr";
// Nothing is moved, sized or reordered; SWP_FRAMECHANGED is what makes the system send
// WM_NCCALCSIZE although the window keeps its size.
constexpr UINT kFrameChangedFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
constexpr int kArgMin = -8;    // CoolSB_SetSize accepts sizes from -8 (8 times the metric)
constexpr int kArgMax = 256;   // to 256 pixels

// Reading a window property is a trip to the window server under Wine, and every message of a
// window with bars asks for its record: each thread keeps the last record it read of its own
// windows, forgotten when the bars are removed (at the latest with WM_NCDESTROY).
thread_local HWND t_cachedWindow = nullptr;
// Belongs to t_cachedWindow: the two are set together and cleared together. They must not outlive
// the record, or a lookup for the same handle would return freed memory.
thread_local CoolSBWindow* t_cachedState = nullptr;

LONG StyleBit(const CoolSBBar& bar) noexcept {
    return bar.barType == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

void RecalcFrame(HWND hwnd) noexcept {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
}

// The bars a bar argument names: 0 horizontal, 1 vertical, 3 both.
template <class F>
void ForEachBar(CoolSBWindow* state, int bar, F&& apply) {
    // SB_BOTH passes both tests, so the callback runs for the horizontal bar first and then the
    // vertical one. A value that names no bar passes neither and changes nothing.
    if (bar == SB_HORZ || bar == SB_BOTH) apply(state->horz);
    if (bar == SB_VERT || bar == SB_BOTH) apply(state->vert);
}

// The previous procedure measures the frame without room for the system's scroll bars; the
// bars then take their thickness off the client rectangle where there is space.
LRESULT OnNcCalcSize(HWND hwnd, CoolSBWindow* state, WPARAM wp, LPARAM lp) noexcept {
    // The cast holds for both forms of the message: with wp TRUE, lp points to an
    // NCCALCSIZE_PARAMS, whose first member is the rectangle wanted here.
    RECT* rect = reinterpret_cast<RECT*>(lp);
    // The previous procedure overwrites the window rectangle with the client rectangle in place,
    // so the original is copied first.
    const RECT before = *rect;
    const LRESULT result = CoolSB_CallWithoutScrollStyles(hwnd, state, WM_NCCALCSIZE, wp, lp);
    // The difference on each side is the frame's width there: a window from 0 to 200 whose client
    // comes back as 2 to 198 has borders of 2 and 2. This must be read before the bars take their
    // share below, because CoolSB_BarRect places the bars inside these borders.
    state->borderLeft = rect->left - before.left;
    state->borderRight = before.right - rect->right;
    state->borderTop = rect->top - before.top;
    state->borderBottom = before.bottom - rect->bottom;

    const int horzThickness = CoolSB_Thickness(state->horz);
    // The horizontal bar needs at least one pixel of client height to remain: with a thickness of
    // 17, a height of 17 shows no bar and 18 does. The vertical test below accepts an exact fit,
    // so a width of 17 shows the bar and leaves a client area of zero width.
    state->horz.visible = (state->horz.flags & kCoolSBWanted) && rect->bottom - rect->top > horzThickness;
    if (state->horz.visible) rect->bottom -= horzThickness;

    const int vertThickness = CoolSB_Thickness(state->vert);
    state->vert.visible = (state->vert.flags & kCoolSBWanted) && rect->right - rect->left >= vertThickness;
    if (state->vert.visible) {
        if (state->leftScrollbar) rect->left += vertThickness;
        else rect->right -= vertThickness;
    }
    return result;
}

LRESULT OnNcHitTest(HWND hwnd, CoolSBWindow* state, WPARAM wp, LPARAM lp) noexcept {
    // Screen coordinates are signed: on a monitor left of the primary one x can be -10, which
    // LOWORD alone would read as 65526.
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    RECT window;
    GetWindowRect(hwnd, &window);
    // The bars are asked before the previous procedure. The codes returned here come back as wp of
    // the non-client mouse messages, where IsOnBar tests them.
    if (state->horz.visible) {
        const RECT bar = CoolSB_BarRect(*state, SB_HORZ, window);
        if (PtInRect(&bar, pt)) return HTHSCROLL;
    }
    if (state->vert.visible) {
        const RECT bar = CoolSB_BarRect(*state, SB_VERT, window);
        if (PtInRect(&bar, pt)) return HTVSCROLL;
    }
    return CallWindowProcW(state->prevProc, hwnd, WM_NCHITTEST, wp, lp);
}

// The tooltip learns of a mouse message with the window and the message only.
void RelayToTooltip(const CoolSBWindow* state, HWND hwnd, UINT msg) noexcept {
    if (!state->tooltip) return;
    MSG relayed{};
    relayed.hwnd = hwnd;
    relayed.message = msg;
    SendMessageW(state->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

bool IsOnBar(WPARAM hitTest) noexcept {
    return hitTest == HTHSCROLL || hitTest == HTVSCROLL;
}

// The tooltip asks for its text: the request names the part under the mouse, so the window
// can tell which part it is asked about.
void FillTooltipRequest(HWND hwnd, const CoolSBWindow* state, LPARAM lp) noexcept {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
    // Notifications from the window's child controls arrive here too. The sender and the code have
    // to match before the fields that only NMTTDISPINFOW has are written.
    if (!info || !state->tooltip || info->hdr.hwndFrom != state->tooltip || info->hdr.code != TTN_GETDISPINFOW) return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT window;
    GetWindowRect(hwnd, &window);
    int part = kCoolSBNone;
    for (int bar : {SB_HORZ, SB_VERT}) {
        const RECT rect = CoolSB_BarRect(*state, bar, window);
        // Both bars are tried with the cursor in screen coordinates, which is what CoolSB_BarRect
        // and CoolSB_PartAt work in. Over neither visible bar the part stays kCoolSBNone.
        if (CoolSB_Bar(state, bar)->visible && PtInRect(&rect, cursor)) part = CoolSB_PartAt(hwnd, bar, cursor);
    }
    // The part code replaces the window handle that the tool was registered with, so TTF_IDISHWND
    // has to be cleared below: idFrom is no longer a handle. The changed request then goes on to
    // the previous procedure.
    info->hdr.idFrom = static_cast<UINT_PTR>(part);
    info->hinst = platform::ModuleInstance();
    info->uFlags &= ~TTF_IDISHWND;
}

// The client message a non-client button message is relayed to the tooltip as.
UINT ClientButtonMessage(UINT msg) noexcept {
    switch (msg) {
    case WM_NCRBUTTONDOWN: return WM_RBUTTONDOWN;
    case WM_NCRBUTTONUP: return WM_RBUTTONUP;
    case WM_NCMBUTTONDOWN: return WM_MBUTTONDOWN;
    // The caller passes four messages, so what is left for the default is WM_NCMBUTTONUP.
    default: return WM_MBUTTONUP;
    }
}

// WM_PRINT with the frame: the bars the system does not know of are drawn here, and the
// window's own answer (client area, children) lands at the client area's place.
LRESULT OnPrint(HWND hwnd, const CoolSBWindow* state, WPARAM wp, LPARAM lp) noexcept {
    HDC dc = reinterpret_cast<HDC>(wp);
    const WNDPROC next = state->prevProc;
    if (!dc || !(lp & PRF_NONCLIENT)) return CallWindowProcW(next, hwnd, WM_PRINT, wp, lp);
    if ((lp & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
    // The bars are drawn while the origin of dc is still the window's corner; the shift and the
    // clipping below would misplace them and cut them off.
    CoolSB_PaintBars(hwnd, dc);
    RECT frame = {}, client = {};
    GetWindowRect(hwnd, &frame);
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    const int saved = SaveDC(dc);
    // Without a saved state the shift and the clipping could not be taken back from the caller's
    // DC, so the client area is not drawn at all.
    if (!saved) return 0;
    // Moves the origin from the window's corner to the client area's: for a window at (100, 100)
    // with its client area at (104, 130) the shift is 4 and 30.
    OffsetViewportOrgEx(dc, origin.x - frame.left, origin.y - frame.top, nullptr);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    // PRF_NONCLIENT is taken off because the origin is now the client area's; a frame drawn from
    // here would land inside it.
    const LRESULT result = CallWindowProcW(next, hwnd, WM_PRINT, wp, lp & ~PRF_NONCLIENT);
    RestoreDC(dc, saved);
    return result;
}

LRESULT CALLBACK CoolSBWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    // The previous procedure is known only from the record, so without one the default procedure
    // has to answer.
    if (!state) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCCALCSIZE: return OnNcCalcSize(hwnd, state, wp, lp);
    case WM_NCHITTEST: return OnNcHitTest(hwnd, state, wp, lp);
    case WM_NCPAINT: return CoolSB_OnNcPaint(hwnd, state, wp, lp);
    case WM_PRINT: return OnPrint(hwnd, state, wp, lp);
    case WM_NCLBUTTONDOWN:
        RelayToTooltip(state, hwnd, WM_LBUTTONDOWN);
        return CoolSB_OnNcLButtonDown(hwnd, state, msg, wp, lp);
    case WM_NCLBUTTONDBLCLK:
        // Of two quick clicks the second arrives as a double click instead of a button press. On a
        // bar it is handled as another press, elsewhere it goes to the previous procedure.
        if (IsOnBar(wp)) return CoolSB_OnNcLButtonDown(hwnd, state, msg, wp, lp);
        break;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        RelayToTooltip(state, hwnd, ClientButtonMessage(msg));
        // Right and middle clicks on a bar end here and do not reach the previous procedure; the
        // tooltip has been told already.
        if (IsOnBar(wp)) return 0;
        break;
    case WM_NCMOUSEMOVE:
        if (CoolSB_IsNewRelayedMove(lp)) RelayToTooltip(state, hwnd, WM_MOUSEMOVE);
        return CoolSB_OnNcMouseMove(hwnd, state, wp, lp);
    case WM_MOUSEMOVE: return CoolSB_OnMouseMove(hwnd, state, wp, lp);
    case WM_LBUTTONUP:
        RelayToTooltip(state, hwnd, WM_LBUTTONUP);
        return CoolSB_OnLButtonUp(hwnd, state, wp, lp);
    case WM_TIMER: return CoolSB_OnTimer(hwnd, state, wp, lp);
    case WM_NOTIFY:
        FillTooltipRequest(hwnd, state, lp);
        break;
    case WM_SETCURSOR:
        if (state->tooltip) {
            SendMessageW(state->tooltip, TTM_ACTIVATE, FALSE, 0);
            SendMessageW(state->tooltip, TTM_POP, 0, 0);
        }
        break;
    case WM_STYLECHANGED:
        // SetWindowLongW sends this message before it returns, so while
        // CoolSB_CallWithoutScrollStyles removes and restores the bits, the guard keeps that
        // passing change from the previous procedure.
        if (state->styleGuard) return 0;
        if (wp == static_cast<WPARAM>(GWL_EXSTYLE)) {
            const STYLESTRUCT* styles = reinterpret_cast<const STYLESTRUCT*>(lp);
            // Keeps the side of the vertical bar in step with a style changed after CoolSB_Init
            // read it.
            state->leftScrollbar = (styles->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
        }
        break;
    case WM_NCDESTROY: {
        // CoolSB_Uninit frees the record, so the procedure is copied out first. The message must
        // still reach it, since a window procedure commonly does its last cleanup here.
        const WNDPROC prev = state->prevProc;
        CoolSB_Uninit(hwnd);
        return CallWindowProcW(prev, hwnd, msg, wp, lp);
    }
    default: break;
    }
    return CallWindowProcW(state->prevProc, hwnd, msg, wp, lp);
}

HWND CreateBarTooltip(HWND owner) noexcept {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!tooltip) return nullptr;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // With TTF_IDISHWND the tool is the whole window, named by its handle in uId. A tool given as
    // a rectangle is measured in client coordinates, and the bars lie outside the client area.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(owner);
    // No text is stored: the tooltip asks for it with TTN_GETDISPINFOW when it needs one, and
    // FillTooltipRequest names the part in that request.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return tooltip;
}
}  // namespace

CoolSBWindow* CoolSB_GetWindowState(HWND hwnd) noexcept {
    if (!hwnd) return nullptr;
    if (hwnd == t_cachedWindow) return t_cachedState;
    // A window without a record is not remembered, so it is looked up afresh each time and bars
    // installed later are found at once.
    auto* state = static_cast<CoolSBWindow*>(GetPropW(hwnd, kStateProperty));
    // Only a window of this thread: its record goes on this thread, which forgets it then.
    if (state && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        t_cachedWindow = hwnd;
        t_cachedState = state;
    }
    return state;
}

int CoolSB_ArrowLength(const CoolSBBar& bar) noexcept {
    // The metric along the bar is the arrow's width for a horizontal bar and its height for a
    // vertical one. The setting of -1 from CoolSB_Init means exactly one metric.
    return CoolSB_Size(bar.arrowLength, bar.barType == SB_HORZ ? SM_CXHSCROLL : SM_CYVSCROLL);
}

int CoolSB_Thickness(const CoolSBBar& bar) noexcept {
    // The metrics are the other pair here, measured across the bar: the height of a horizontal bar
    // and the width of a vertical one.
    return CoolSB_Size(bar.thickness, bar.barType == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL);
}

BOOL CoolSB_Init(HWND hwnd) noexcept {
    // A second installation is refused: it would store CoolSBWndProc as its own previous
    // procedure, and passing a message on would then never end.
    if (!IsWindow(hwnd) || CoolSB_GetWindowState(hwnd)) return FALSE;
    // Zero-filled memory matters: both bars start as not visible, with no tooltip and no borders,
    // until the first WM_NCCALCSIZE measures them.
    auto* state = static_cast<CoolSBWindow*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(CoolSBWindow)));
    if (!state) {
        DebugTrace(L"[CoolSB] no memory for the scroll bar record of window %p", static_cast<void*>(hwnd));
        return FALSE;
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        CoolSBBar* b = CoolSB_Bar(state, bar);
        b->info.cbSize = sizeof(SCROLLINFO);
        b->info.fMask = SIF_ALL;
        // Asks the system for the range, page and position the window already has, so that the new
        // bars start from them. Size and mask must be set before the call.
        GetScrollInfo(hwnd, bar, &b->info);
        b->barType = bar;
        b->style = 0;
        b->arrowLength = -1;
        b->thickness = -1;
    }
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    state->leftScrollbar = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    state->horz.flags = (style & WS_HSCROLL) ? kCoolSBWanted : 0;
    state->vert.flags = (style & WS_VSCROLL) ? kCoolSBWanted : 0;
    // The property has to be there before the procedure is exchanged, because CoolSBWndProc finds
    // the record through it. Until then a failure needs no more than freeing the record.
    if (!SetPropW(hwnd, kStateProperty, state)) {
        DebugTrace(L"[CoolSB] cannot attach the scroll bar record to window %p", static_cast<void*>(hwnd));
        HeapFree(GetProcessHeap(), 0, state);
        return FALSE;
    }
    state->prevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CoolSBWndProc)));
    // Must follow SetPropW, since it finds the record by the window handle like an outside caller.
    CoolSB_SetMinThumbSize(hwnd, SB_BOTH, -1);
    state->tooltip = CreateBarTooltip(hwnd);
    // Comes last: the WM_NCCALCSIZE it causes goes through the new procedure, which measures the
    // borders and makes the wanted bars visible.
    RecalcFrame(hwnd);
    return TRUE;
}

HRESULT CoolSB_Uninit(HWND hwnd) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state) return E_FAIL;
    CoolSB_ForgetWindow(hwnd);
    if (t_cachedWindow == hwnd) {
        t_cachedWindow = nullptr;
        t_cachedState = nullptr;
    }
    // The system hands a child's pop-up to its top-level window, which may outlive it by far.
    if (state->tooltip) DestroyWindow(state->tooltip);
    // The order counts: the previous procedure goes back in while the record still exists, then
    // the property goes, then the memory. The frame is recalculated after that, so the previous
    // procedure measures it.
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->prevProc));
    RemovePropW(hwnd, kStateProperty);
    HeapFree(GetProcessHeap(), 0, state);
    RecalcFrame(hwnd);
    return S_OK;
}

BOOL CoolSB_IsEnabled(HWND hwnd) noexcept {
    return CoolSB_GetWindowState(hwnd) != nullptr;
}

BOOL CoolSB_GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state) return GetScrollInfo(hwnd, bar, info);
    CoolSBBar* b = CoolSB_Bar(state, bar);
    if (!info || !b) return FALSE;
    const UINT mask = info->fMask;
    if (mask & SIF_RANGE) {
        // Only the fields named by the mask are written; the others keep what the caller had in
        // them.
        info->nMin = b->info.nMin;
        info->nMax = b->info.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = b->info.nPage;
    if (mask & SIF_POS) info->nPos = b->info.nPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = b->info.nTrackPos;
    // A mask that asks for none of the four values gives FALSE, with nothing written.
    return (mask & (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)) != 0;
}

void CoolSB_StoreScrollInfo(CoolSBBar& bar, const SCROLLINFO& info) noexcept {
    SCROLLINFO& si = bar.info;
    if (info.fMask & SIF_RANGE) {
        si.nMin = info.nMin;
        si.nMax = info.nMax;
    }
    // Range, page and position are stored in this order because each limit rests on the one
    // before. With a range of 0 to 99 and a page of 10, a requested position of 95 is kept as 90.
    // A tracking position in the argument is ignored.
    if (info.fMask & SIF_PAGE) si.nPage = CoolSB_ClampPage(si.nMin, si.nMax, info.nPage);
    if (info.fMask & SIF_POS) si.nPos = CoolSB_ClampPos(si.nMin, si.nMax, si.nPage, info.nPos);
}

int CoolSB_SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!info) return 0;
    if (!state) return SetScrollInfo(hwnd, bar, info, redraw);
    CoolSBBar* b = CoolSB_Bar(state, bar);
    if (!b) return 0;
    CoolSB_StoreScrollInfo(*b, *info);
    const SCROLLINFO& si = b->info;

    // Compares with the wanted flag and not with the visible field: a bar that merely lacks room
    // still counts as shown, so its state is not switched again.
    const bool wasVisible = (b->flags & kCoolSBWanted) != 0;
    // For a range of 0 to 99 a page of 100 shows everything, and the bar goes; a page of 99 keeps
    // it.
    const bool visible = CoolSB_WantsVisible(si, info->fMask);
    if (visible != wasVisible) CoolSB_ShowScrollBar(hwnd, bar, visible ? TRUE : FALSE);
    // During a thumb drag nothing is repainted: CoolSB_DrawBar would put the thumb where the
    // stored position says, not where the mouse holds it.
    if (redraw && !state->thumbTracking) {
        if (visible != wasVisible) RecalcFrame(hwnd);
        else CoolSB_RepaintFrame(hwnd);
    }
    return si.nPos;
}

BOOL CoolSB_ShowScrollBar(HWND hwnd, int bar, BOOL show) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state) return ShowScrollBar(hwnd, bar, show);
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
    LONG bits = 0;
    ForEachBar(state, bar, [&](CoolSBBar& b) {
        bits |= StyleBit(b);
        if (show == TRUE) b.flags |= kCoolSBWanted;
        else b.flags &= ~kCoolSBWanted;
    });
    // The frame is measured from the flags, and the previous procedure is shown no scroll
    // style while it measures: a bit that goes goes before the frame changes and one that
    // comes after it, so that the change needs no taking off and putting back of the style.
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Written only when a bit is really set, which spares the window needless style change
    // messages.
    if (show != TRUE && (style & bits)) SetWindowLongW(hwnd, GWL_STYLE, style & ~bits);
    RecalcFrame(hwnd);
    if (show != TRUE) return TRUE;
    // The window's own handlers ran meanwhile: they may have hidden a bar again, or destroyed
    // the window and the bars with it.
    state = CoolSB_GetWindowState(hwnd);
    if (!state) return TRUE;
    LONG wanted = 0;
    ForEachBar(state, bar, [&](CoolSBBar& b) {
        if (b.flags & kCoolSBWanted) wanted |= StyleBit(b);
    });
    // The style is read again because handlers that ran during the recalculation may have changed
    // other bits; writing the earlier copy would undo their change.
    const LONG now = GetWindowLongW(hwnd, GWL_STYLE);
    if ((now & wanted) != wanted) SetWindowLongW(hwnd, GWL_STYLE, now | wanted);
    return TRUE;
}

BOOL CoolSB_SetSize(HWND hwnd, int bar, int arrowLength, int thickness) noexcept {
    auto inRange = [](int v) { return v != 0 && v >= kArgMin && v <= kArgMax; };
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    // Both values are checked before either is stored, so a refused call leaves the bars as they
    // were. With a metric of 17, a setting of -2 means 34 pixels; 0 is refused.
    if (!state || !inRange(arrowLength) || !inRange(thickness)) return FALSE;
    ForEachBar(state, bar, [&](CoolSBBar& b) {
        b.arrowLength = arrowLength;
        b.thickness = thickness;
    });
    // The thickness decides how much room the client area has, so repainting alone would not do.
    RecalcFrame(hwnd);
    return TRUE;
}

BOOL CoolSB_SetStyle(HWND hwnd, int bar, int style) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state) return FALSE;
    ForEachBar(state, bar, [&](CoolSBBar& b) { b.style = style; });
    // The style changes how parts are drawn, not how large they are, so the frame need not be
    // measured again.
    CoolSB_RepaintFrame(hwnd);
    return TRUE;
}

BOOL CoolSB_SetMinThumbSize(HWND hwnd, int bar, int size) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state) return FALSE;
    if (size == -1) {
        // Windows 9x and systems before Windows 2000 drew longer minimum thumbs.
        const DWORD version = GetVersion();
        // GetVersion sets the top bit on Windows 9x and keeps the major version in the lowest
        // byte: a low word of 0x0206 is version 6.2, which gives 6 pixels.
        const bool old = (version & 0x80000000u) != 0 || LOBYTE(LOWORD(version)) < 5;
        size = old ? 8 : 6;
    }
    ForEachBar(state, bar, [&](CoolSBBar& b) { b.minThumbSize = size; });
    return TRUE;
}

BOOL CoolSB_IsThumbTracking(HWND hwnd) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    return state ? state->thumbTracking : FALSE;
}

RECT CoolSB_BarRect(const CoolSBWindow& state, int bar, const RECT& window) noexcept {
    const int horzThickness = state.horz.visible ? CoolSB_Thickness(state.horz) : 0;
    const int vertThickness = state.vert.visible ? CoolSB_Thickness(state.vert) : 0;
    RECT rect;
    // Each bar stops where the other begins, which leaves the corner free for PaintCorner. For a
    // window of 300 by 200 at the origin, with borders of 2 and bars of 17, the horizontal bar
    // covers x 2 to 281 and y 181 to 198, the vertical one x 281 to 298 and y 2 to 181.
    if (bar == SB_HORZ) {
        rect.left = window.left + state.borderLeft;
        rect.right = window.right - state.borderRight;
        if (state.leftScrollbar) rect.left += vertThickness;
        else rect.right -= vertThickness;
        rect.bottom = window.bottom - state.borderBottom;
        rect.top = rect.bottom - horzThickness;
    } else {
        rect.top = window.top + state.borderTop;
        rect.bottom = window.bottom - state.borderBottom - horzThickness;
        if (state.leftScrollbar) {
            rect.left = window.left + state.borderLeft;
            rect.right = rect.left + vertThickness;
        } else {
            rect.right = window.right - state.borderRight;
            rect.left = rect.right - vertThickness;
        }
    }
    return rect;
}

LRESULT CoolSB_CallWithoutScrollStyles(HWND hwnd, CoolSBWindow* state, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (!(style & (WS_HSCROLL | WS_VSCROLL))) return CallWindowProcW(state->prevProc, hwnd, msg, wParam, lParam);
    // Set before the first style change and cleared after the second, since both send
    // WM_STYLECHANGED while they run.
    state->styleGuard = TRUE;
    SetWindowLongW(hwnd, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
    const LRESULT result = CallWindowProcW(state->prevProc, hwnd, msg, wParam, lParam);
    SetWindowLongW(hwnd, GWL_STYLE, style);
    state->styleGuard = FALSE;
    return result;
}

void CoolSB_RepaintFrame(HWND hwnd) noexcept {
    // A wParam of 1 stands for the whole frame instead of a region. The message is sent, not
    // posted, so the bars are painted when this returns.
    SendMessageW(hwnd, WM_NCPAINT, 1, 0);
}

int CoolSB_PartAt(HWND hwnd, int bar, POINT screen) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    CoolSBBar* b = state ? CoolSB_Bar(state, bar) : nullptr;
    if (!b || !b->visible) return kCoolSBNone;
    RECT window;
    GetWindowRect(hwnd, &window);
    RECT rect = CoolSB_BarRect(*state, bar, window);
    POINT pt = screen;
    if (bar == SB_VERT) {
        // Measured with the horizontal rules on the rotated rectangle.
        rect = CoolSB_Rotate(rect);
        pt = POINT{screen.y, screen.x};
    }
    // Takes the same arrow length and minimum thumb as CoolSB_DrawBar, so the part found is the
    // part the user sees at that point.
    return CoolSB_PartFromPoint(b->info, rect, CoolSB_ArrowLength(*b), b->minThumbSize, pt.x, pt.y);
}
