/*
 * Builds and moves a small pop-up window whose region is cut to two arrows. Create fixes the
 * height and the region once, and SetPosition then only moves and shows the window. On the screen,
 * erasing the background paints the arrows, while painting into a given DC fills the region
 * itself.
 */
#include "ReportCtrl_download/FHDropWnd3.h"

#include "platform/GdiScope.h"

// Only the lower arrow depends on h. For h = 44 the upper one covers y 0 to 9 and the lower one
// runs from its tip at y 34 down to 44.
void DropMarkerArrows(int h, POINT upper[kDropMarkerPoints], POINT lower[kDropMarkerPoints]) noexcept {
    const POINT up[kDropMarkerPoints] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    const POINT down[kDropMarkerPoints] = {{4, h},      {4, h - 4}, {0, h - 4}, {6, h - 10},
                                           {12, h - 4}, {8, h - 4}, {8, h}};
    for (int i = 0; i < kDropMarkerPoints; ++i) {
        upper[i] = up[i];
        lower[i] = down[i];
    }
}

CFHDropWnd3::CFHDropWnd3(COLORREF color) noexcept : m_brush(CreateSolidBrush(color)) {}

BOOL CFHDropWnd3::Create(int height) noexcept {
    m_fullHeight = height + kDropMarkerOverhang;
    const RECT rect = {0, 0, kDropMarkerWidth, m_fullHeight};
    // Made without WS_VISIBLE, so it stays hidden until SetPosition; being disabled, it takes no
    // mouse input.
    if (!CWindowImpl::Create(nullptr, &rect, nullptr, WS_POPUP | WS_DISABLED, WS_EX_TOOLWINDOW)) return FALSE;
    POINT upper[kDropMarkerPoints], lower[kDropMarkerPoints];
    DropMarkerArrows(m_fullHeight, upper, lower);
    platform::UniqueGdiObject up(CreatePolygonRgn(upper, kDropMarkerPoints, ALTERNATE));
    platform::UniqueGdiObject down(CreatePolygonRgn(lower, kDropMarkerPoints, ALTERNATE));
    platform::UniqueGdiObject shape(CreateRectRgn(0, 0, 0, 0));
    // SetWindowRgn takes ownership only when it succeeds. On failure shape still owns the region
    // and frees it, and the marker works on as a plain rectangle.
    if (up && down && shape &&
        CombineRgn(static_cast<HRGN>(shape.get()), static_cast<HRGN>(up.get()), static_cast<HRGN>(down.get()),
                   RGN_OR) != ERROR &&
        SetWindowRgn(m_hWnd, static_cast<HRGN>(shape.get()), FALSE)) {
        shape.release();  // the window's from now on
    } else {
        DebugTrace(L"drop marker %p keeps its rectangle: no arrow region", m_hWnd);
    }
    return TRUE;
}

// Centres the marker on the point. For a header 24 high with its top at 0, y is 12 and the full
// height 44: the window starts at -10, which puts the tips at -1 and 24, just off the header's
// edges.
void CFHDropWnd3::SetPosition(int x, int y) noexcept {
    if (!m_hWnd) return;
    // Raised each time: the marker must stay above the window that is dragged over the header.
    SetWindowPos(HWND_TOP, x - kDropMarkerWidth / 2, y - m_fullHeight / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CFHDropWnd3::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const RECT rect = {0, 0, kDropMarkerWidth, m_fullHeight};
    FillRect(reinterpret_cast<HDC>(wParam), &rect, static_cast<HBRUSH>(m_brush.get()));
    return 1;
}

LRESULT CFHDropWnd3::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    // On the screen the region clips the erased background to the arrows; a DC given for a
    // picture knows no region, so the arrows are filled as such.
    if (!wParam || !paint.dc()) return 0;
    platform::UniqueGdiObject shape(CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn copies into an existing region, hence the empty one made first. Without a
    // window region it returns ERROR and no arrows are filled.
    if (shape && GetWindowRgn(m_hWnd, static_cast<HRGN>(shape.get())) != ERROR) {
        FillRgn(paint.dc(), static_cast<HRGN>(shape.get()), static_cast<HBRUSH>(m_brush.get()));
    }
    return 0;
}
