/*
 * Paints the bars and the corner between them, either by the system's look or by letting the
 * window's parent draw. A full paint runs PaintBars and then PaintCorner, which needs to know
 * whether the parent drew a bar; single redraws and thumb drags paint one bar on a window DC. For
 * each bar a BarPainter asks the parent first, then offers or draws the parts, then reports the
 * end. Layout is done in horizontal orientation throughout, and the painter rotates the rectangles
 * back for a vertical bar. Pressed and hot parts come from the shared tracking record, which
 * counts only for the window it names.
 */
#include "ReportCtrl_download/CoolSBPaint.h"

#include <initializer_list>

#include "ReportCtrl_download/CoolSBTrack.h"
#include "platform/GdiScope.h"
#include "platform/UniqueHandle.h"

namespace {

// The order ranks the states: pressed wins over hot, and hot over disabled, so a part reports
// exactly one of them.
UINT StateOf(bool pressed, bool hot, bool disabled) noexcept {
    if (pressed) return kCoolSBStatePressed;
    if (hot) return kCoolSBStateHot;
    if (disabled) return kCoolSBStateDisabled;
    return kCoolSBStateNormal;
}

// A bar's rectangle in window coordinates.
RECT WindowBarRect(HWND hwnd, const CoolSBWindow& state, int bar) noexcept {
    RECT window;
    GetWindowRect(hwnd, &window);
    RECT rect = CoolSB_BarRect(state, bar, window);
    // CoolSB_BarRect answers in screen coordinates, while a window DC has its origin at the
    // window's corner.
    OffsetRect(&rect, -window.left, -window.top);
    return rect;
}

// One record to the window's parent; 0 when there is none to ask.
LRESULT Offer(HWND hwnd, HDC dc, DWORD stage, const RECT& rect, int part, UINT partState, UINT bar) noexcept {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    NMCOOLSBCUSTOMDRAW nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
    nm.hdr.code = NM_COOLSB_CUSTOMDRAW;
    nm.dwDrawStage = stage;
    nm.hdc = dc;
    nm.rect = rect;
    nm.uItem = static_cast<UINT>(part);
    nm.uState = partState;
    nm.nBar = bar;
    // The prepaint and postpaint of a whole bar carry 0, parts and the corner the control id.
    const WPARAM id = stage == kCoolSBItemPrePaint ? nm.hdr.idFrom : 0;
    // SendMessageW returns only after the parent has answered, so the record can live on the stack
    // and the DC stays valid for the parent's drawing.
    return SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
}

// Solid fills as the system's bars make them: an opaque empty text line.
void FillSolid(HDC dc, const RECT& rect, COLORREF color) noexcept {
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
    SetBkColor(dc, old);
}

// A flat arrow whose glyph is white on a dark background: the frame control is drawn off
// screen, its glyph pixels (the button text colour) picked out as a mask and laid over the fill.
void DrawWhiteGlyphArrow(HDC dc, const RECT& rect, UINT flags, int background) noexcept {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    platform::UniqueMemDc colour(CreateCompatibleDC(dc));
    platform::UniqueBitmap colourBits(CreateCompatibleBitmap(dc, width, height));
    platform::UniqueMemDc mask(CreateCompatibleDC(dc));
    platform::UniqueBitmap maskBits(CreateBitmap(width, height, 1, 1, nullptr));
    // If one of the off-screen objects cannot be made, the arrow is still drawn, only without the
    // white glyph.
    if (!colour || !colourBits || !mask || !maskBits) {
        RECT r = rect;
        DrawFrameControl(dc, &r, DFC_SCROLL, flags);
        return;
    }
    platform::SelectScope colourSelected(colour.get(), colourBits.get());
    platform::SelectScope maskSelected(mask.get(), maskBits.get());
    RECT local{0, 0, width, height};
    DrawFrameControl(colour.get(), &local, DFC_SCROLL, flags);
    SetBkColor(colour.get(), GetSysColor(COLOR_BTNTEXT));  // these pixels become 1 in the mask
    // Copying from colour to monochrome turns pixels of the source's background colour into 1 and
    // the rest into 0, which is why the glyph's colour was made the background colour above.
    BitBlt(mask.get(), 0, 0, width, height, colour.get(), 0, 0, SRCCOPY);
    FillSolid(dc, rect, GetSysColor(background));
    // Copying the mask back, 0 bits take the text colour and 1 bits the background colour. With
    // SRCPAINT, black leaves the fill as it is and white replaces it, so only the glyph shows.
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, rect.left, rect.top, width, height, mask.get(), 0, 0, SRCPAINT);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void DrawArrow(HDC dc, const RECT& rect, int bar, int part, UINT partState, int style) noexcept {
    UINT flags = bar == SB_VERT ? (part == kCoolSBArrowFirst ? DFCS_SCROLLUP : DFCS_SCROLLDOWN)
                                : (part == kCoolSBArrowFirst ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
    if (partState == kCoolSBStateDisabled) flags |= DFCS_INACTIVE;
    if (partState == kCoolSBStatePressed) flags |= DFCS_PUSHED | DFCS_FLAT;
    // Styles 1 and 2 draw flat. Their pressed and hot arrows have a white glyph, on the dark
    // shadow colour when pressed and on the lighter shadow when hot; other states fall through to
    // the frame control.
    if (style != 0) {
        flags |= DFCS_FLAT;
        if (partState == kCoolSBStatePressed) return DrawWhiteGlyphArrow(dc, rect, flags, COLOR_3DDKSHADOW);
        if (partState == kCoolSBStateHot) return DrawWhiteGlyphArrow(dc, rect, flags, COLOR_3DSHADOW);
    }
    RECT r = rect;
    DrawFrameControl(dc, &r, DFC_SCROLL, flags);
}

// Page areas and the track: the system's checker of highlight and scroll bar colour.
void DrawPageArea(HDC dc, const RECT& rect, bool pressed) noexcept {
    static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    COLORREF fore = GetSysColor(COLOR_3DHILIGHT), back = GetSysColor(COLOR_SCROLLBAR);
    if (fore == GetSysColor(COLOR_WINDOW) && fore != RGB(255, 255, 255)) fore = GetSysColor(COLOR_BTNFACE);
    if (pressed) {
        // The mask keeps the inversion to the three colour bytes, since the top byte of a COLORREF
        // has a meaning of its own: 0xC0C0C0 becomes 0x3F3F3F.
        fore = ~fore & 0xFFFFFF;
        back = ~back & 0xFFFFFF;
    }
    platform::UniqueBitmap pattern(CreateBitmap(8, 8, 1, 1, kChecker));
    platform::UniqueGdiObject brush(pattern ? CreatePatternBrush(pattern.get()) : nullptr);
    // Without a pattern or a brush the area is filled with the background colour alone, already
    // inverted if it is pressed.
    if (!brush) return FillSolid(dc, rect, back);
    // A monochrome pattern brush has no colours of its own: it takes the DC's text and background
    // colours, so both are set for the fill and put back afterwards.
    const COLORREF oldText = SetTextColor(dc, fore);
    const COLORREF oldBack = SetBkColor(dc, back);
    POINT oldOrigin{};
    // Ties the pattern to the rectangle's corner, so that it starts the same way wherever the area
    // lies.
    SetBrushOrgEx(dc, rect.left, rect.top, &oldOrigin);
    {
        platform::SelectScope selected(dc, brush.get());
        PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    }
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void DrawThumb(HDC dc, const RECT& rect, bool pressedOrHot, int style) noexcept {
    // In the flat styles pressed and hot look the same, a plain fill without an edge. In the
    // normal style neither changes the thumb.
    if (style != 0 && pressedOrHot) return FillSolid(dc, rect, GetSysColor(COLOR_3DSHADOW));
    RECT r = rect;
    // BF_ADJUST shrinks r to the inside of the edge, so the fill that follows leaves the edge
    // standing.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | (style != 0 ? BF_FLAT : 0));
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
}

// The parts of one bar, in the horizontal orientation, offered to the parent or drawn.
class BarPainter {
public:
    BarPainter(HWND hwnd, HDC dc, int bar, int style) noexcept : m_hwnd(hwnd), m_dc(dc), m_bar(bar), m_style(style) {}

    // Has to run before the first Part, since the parent's answer decides how the parts are
    // handled. A window without a parent gets 0 from Offer, and so the standard drawing.
    void Begin(const RECT& barRect) noexcept {
        m_custom = Offer(m_hwnd, m_dc, kCoolSBPrePaint, barRect, kCoolSBNone, 0, static_cast<UINT>(m_bar)) ==
                   CDRF_SKIPDEFAULT;
    }
    void Part(int part, const RECT& horizontal, UINT partState) noexcept {
        const RECT rect = m_bar == SB_VERT ? CoolSB_Rotate(horizontal) : horizontal;
        if (m_custom) {
            // The answer to a single part is ignored: a parent that took over the bar draws all of
            // it, with no standard drawing to fall back on.
            Offer(m_hwnd, m_dc, kCoolSBItemPrePaint, rect, part, partState, static_cast<UINT>(m_bar));
            return;
        }
        if (part == kCoolSBArrowFirst || part == kCoolSBArrowLast) DrawArrow(m_dc, rect, m_bar, part, partState, m_style);
        else if (part == kCoolSBThumb) DrawThumb(m_dc, rect, partState != kCoolSBStateNormal, m_style);
        else DrawPageArea(m_dc, rect, partState == kCoolSBStatePressed);
    }
    void End(const RECT& barRect) noexcept {
        // Sent whether or not the parent took over, so each prepaint is matched by a postpaint.
        Offer(m_hwnd, m_dc, kCoolSBPostPaint, barRect, kCoolSBNone, 0, static_cast<UINT>(m_bar));
    }
    bool custom() const noexcept { return m_custom; }

private:
    HWND m_hwnd;    // borrowed, the window with the bars
    HDC m_dc;       // borrowed, in window coordinates
    int m_bar;      // SB_HORZ or SB_VERT
    int m_style;    // the bar's style
    bool m_custom = false;  // the parent answered CDRF_SKIPDEFAULT to the prepaint
};

// The window's bottom corner beside the bars meets its parent's client corner: a size grip
// there sizes the parent.
bool CornerMeetsParent(HWND hwnd, const CoolSBWindow& state, const RECT& window) noexcept {
    HWND parent = GetParent(hwnd);
    RECT client;
    if (!parent || !GetClientRect(parent, &client)) return false;
    // The corner compared is the one on the vertical bar's side: bottom left with
    // WS_EX_LEFTSCROLLBAR, otherwise bottom right. Both points are compared in screen coordinates
    // and must match exactly.
    POINT corner{state.leftScrollbar ? client.left : client.right, client.bottom};
    ClientToScreen(parent, &corner);
    const LONG x = state.leftScrollbar ? window.left + state.borderLeft : window.right - state.borderRight;
    return x == corner.x && window.bottom - state.borderBottom == corner.y;
}

// The visible bars with the pressed part of the current press; true when the parent drew.
bool PaintBars(HWND hwnd, const CoolSBWindow& state, HDC dc) noexcept {
    const CoolSBTracking& tracking = CoolSB_Tracking();
    bool custom = false;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!CoolSB_Bar(&state, bar)->visible) continue;
        // The compound assignment always makes the call, so the second bar is drawn even when the
        // parent has already taken the first.
        custom |= CoolSB_DrawBar(hwnd, state, dc, bar, tracking.pressedBar == bar ? tracking.pressedPart : kCoolSBNone);
    }
    return custom;
}

void PaintCorner(HWND hwnd, const CoolSBWindow& state, HDC dc, bool custom) noexcept {
    if (!state.horz.visible || !state.vert.visible) return;
    RECT window;
    GetWindowRect(hwnd, &window);
    const RECT horz = CoolSB_BarRect(state, SB_HORZ, window), vert = CoolSB_BarRect(state, SB_VERT, window);
    // The corner takes its width from the vertical bar and its height from the horizontal one, in
    // the place both leave free.
    RECT corner{vert.left, horz.top, vert.right, horz.bottom};
    OffsetRect(&corner, -window.left, -window.top);
    // One bar drawn by the parent is enough for the corner to be offered to it too.
    if (custom) {
        Offer(hwnd, dc, kCoolSBItemPrePaint, corner, kCoolSBCorner, kCoolSBStateNormal, kCoolSBBarCorner);
    } else if (CornerMeetsParent(hwnd, state, window)) {
        DrawFrameControl(dc, &corner, DFC_SCROLL, state.leftScrollbar ? DFCS_SCROLLSIZEGRIPRIGHT : DFCS_SCROLLSIZEGRIP);
    } else {
        FillSolid(dc, corner, GetSysColor(COLOR_BTNFACE));
    }
}

}  // namespace

bool CoolSB_DrawBar(HWND hwnd, const CoolSBWindow& state, HDC dc, int bar, int pressedPart) noexcept {
    const CoolSBBar& b = *CoolSB_Bar(&state, bar);
    const CoolSBTracking& tracking = CoolSB_Tracking();
    const bool lastWindow = tracking.lastWindow == hwnd;
    // There is one tracking record for all windows, so a press that belongs to another window must
    // not show here.
    if (!lastWindow) pressedPart = kCoolSBNone;

    const RECT rect = WindowBarRect(hwnd, state, bar);
    const RECT r = bar == SB_VERT ? CoolSB_Rotate(rect) : rect;
    const int length = r.right - r.left;
    const int arrow = CoolSB_ArrowLength(b);
    const bool active = CoolSB_IsActive(b.info);
    const CoolSBThumb thumb = CoolSB_Thumb(b.info, length, arrow, b.minThumbSize);
    // Hot parts show only with style 2, and only on the bar the mouse is over in the window
    // tracked last.
    const bool barHot = lastWindow && tracking.hotBar == bar && b.style == 2;
    auto arrowState = [&](int part) {
        // In an inactive bar an arrow is never hot, so it shows as disabled unless it is pressed.
        return StateOf(pressedPart == part, barHot && tracking.hotPart == part && active, !active);
    };
    auto span = [&](int from, int to) { return RECT{from, r.top, to, r.bottom}; };

    BarPainter painter(hwnd, dc, bar, b.style);
    painter.Begin(rect);
    // Too short for two full arrows, the bar is halved between them: a length of 21 gives 10 and
    // 10, and the middle pixel is painted as page area so that nothing is left unpainted.
    // CoolSB_PartFromPoint divides it the same way.
    if (length <= 2 * arrow) {
        const int half = length / 2;
        painter.Part(kCoolSBArrowFirst, span(r.left, r.left + half), arrowState(kCoolSBArrowFirst));
        painter.Part(kCoolSBArrowLast, span(r.right - half, r.right), arrowState(kCoolSBArrowLast));
        if (length % 2) painter.Part(kCoolSBPageAfter, span(r.left + half, r.right - half), kCoolSBStateNormal);
    } else {
        const int trackStart = r.left + arrow, trackEnd = r.right - arrow;
        painter.Part(kCoolSBArrowFirst, span(r.left, trackStart), arrowState(kCoolSBArrowFirst));
        painter.Part(kCoolSBArrowLast, span(trackEnd, r.right), arrowState(kCoolSBArrowLast));
        // The minimum thumb can be longer than the track: a bar of 38 with arrows of 17 leaves 4
        // pixels, too few for a thumb of 6. Then, as for an inactive bar, the track is painted in
        // one piece without a thumb.
        if (active && thumb.length >= 1 && thumb.length <= length - 2 * arrow) {
            const int thumbStart = trackStart + thumb.offset, thumbEnd = thumbStart + thumb.length;
            painter.Part(kCoolSBPageBefore, span(trackStart, thumbStart), StateOf(pressedPart == kCoolSBPageBefore, false, false));
            painter.Part(kCoolSBPageAfter, span(thumbEnd, trackEnd), StateOf(pressedPart == kCoolSBPageAfter, false, false));
            painter.Part(kCoolSBThumb, span(thumbStart, thumbEnd),
                         StateOf(pressedPart == kCoolSBThumb, barHot && tracking.hotPart == kCoolSBThumb, false));
        } else {
            painter.Part(kCoolSBPageAfter, span(trackStart, trackEnd), kCoolSBStateNormal);
        }
    }
    painter.End(rect);
    return painter.custom();
}

void CoolSB_RedrawBar(HWND hwnd, const CoolSBWindow& state, int bar, int pressedPart) noexcept {
    // A bar that is not visible has an empty rectangle, so there is nothing to draw or to offer.
    if (!CoolSB_Bar(&state, bar)->visible) return;
    platform::WindowDc dc(hwnd, platform::WindowDc::Area::Window);
    if (dc) CoolSB_DrawBar(hwnd, state, dc.dc(), bar, pressedPart);
}

void CoolSB_DrawDraggedThumb(HWND hwnd, const CoolSBWindow& state, int bar, const RECT& screenBar, int arrowLength,
                             int thumbStart, int thumbLength) noexcept {
    if (!CoolSB_Bar(&state, bar)->visible) return;  // hidden while dragged: its place is the client's now
    platform::WindowDc dc(hwnd, platform::WindowDc::Area::Window);
    if (!dc) return;
    RECT window;
    GetWindowRect(hwnd, &window);
    RECT rect = screenBar;
    OffsetRect(&rect, -window.left, -window.top);
    const RECT r = bar == SB_VERT ? CoolSB_Rotate(rect) : rect;
    // The start of the thumb comes in screen coordinates along the bar, so the window's top or
    // left edge is taken off: 150 in a window whose top is at 100 becomes 50.
    const int start = thumbStart - (bar == SB_VERT ? window.top : window.left);
    auto span = [&](int from, int to) { return RECT{from, r.top, to, r.bottom}; };
    BarPainter painter(hwnd, dc.dc(), bar, CoolSB_Bar(&state, bar)->style);
    painter.Begin(rect);
    // The thumb is placed by the caller's numbers and not by the stored position, so it stays with
    // the mouse whatever position the window keeps. The arrows are not repainted, and the three
    // areas together cover the track without overlapping.
    painter.Part(kCoolSBPageBefore, span(r.left + arrowLength, start), kCoolSBStateNormal);
    painter.Part(kCoolSBPageAfter, span(start + thumbLength, r.right - arrowLength), kCoolSBStateNormal);
    painter.Part(kCoolSBThumb, span(start, start + thumbLength), kCoolSBStatePressed);
    painter.End(rect);
}

LRESULT CoolSB_OnNcPaint(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM lParam) noexcept {
    platform::WindowDc dc(hwnd, platform::WindowDc::Area::Window);
    // Without a DC no bar is painted and custom stays false, but the previous procedure below
    // still gets its message.
    const bool custom = dc && PaintBars(hwnd, *state, dc.dc());
    // The update region in wParam goes to the previous procedure alone; the bars above and the
    // corner below are painted whole, whatever part of the frame was asked for.
    const LRESULT result = CoolSB_CallWithoutScrollStyles(hwnd, state, WM_NCPAINT, wParam, lParam);
    if (dc) PaintCorner(hwnd, *state, dc.dc(), custom);
    return result;
}

void CoolSB_PaintBars(HWND hwnd, HDC dc) noexcept {
    CoolSBWindow* state = CoolSB_GetWindowState(hwnd);
    if (!state || !dc) return;
    // PaintBars is an argument, so it runs to its end before PaintCorner starts, and its result
    // tells the corner who draws it.
    PaintCorner(hwnd, *state, dc, PaintBars(hwnd, *state, dc));
}
