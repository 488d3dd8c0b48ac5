#pragma once
// Painting of the custom-drawn scroll bars in the window's non-client area. Every part is
// first offered to the window's parent through NM_COOLSB_CUSTOMDRAW; a parent that answers
// CDRF_SKIPDEFAULT to the prepaint of a bar draws all its parts itself, otherwise the bar
// draws them the way the system's bars look.
#include <windows.h>

#include "ReportCtrl_download/CoolSB.h"

// A visible bar onto dc (window coordinates) with one part drawn pressed (-1 none). True when
// the parent took the drawing over.
bool CoolSB_DrawBar(HWND hwnd, const CoolSBWindow& state, HDC dc, int bar, int pressedPart) noexcept;
// The same on the window's own DC, at once.
void CoolSB_RedrawBar(HWND hwnd, const CoolSBWindow& state, int bar, int pressedPart) noexcept;
// During a thumb drag: the page areas and the thumb of a bar at the press's geometry, with
// the thumb starting at thumbStart (screen coordinate along the bar), on the window's DC.
void CoolSB_DrawDraggedThumb(HWND hwnd, const CoolSBWindow& state, int bar, const RECT& screenBar, int arrowLength,
                             int thumbStart, int thumbLength) noexcept;
// WM_NCPAINT: the bars, the frame by the previous procedure, then the corner between the bars.
LRESULT CoolSB_OnNcPaint(HWND hwnd, CoolSBWindow* state, WPARAM wParam, LPARAM lParam) noexcept;
