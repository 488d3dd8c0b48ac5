#pragma once
// The report control's skinned scroll bars: its answer to the bars' NM_COOLSB_CUSTOMDRAW,
// which reaches the control reflected back by its owner (OCM_NOTIFY). Every part of both
// bars is painted from the skin's "scrollbar" images, chosen by bar, part and state, with
// caps at the ends of the page areas and of the thumb.
//
//   REFLECTED_NOTIFY_CODE_HANDLER(NM_COOLSB_CUSTOMDRAW, ...)  ->
//       return m_scrollbarSkin.OnCustomDraw(m_hWnd, wParam, reinterpret_cast<NMCOOLSBCUSTOMDRAW*>(header));
#include <windows.h>

#include "ReportCtrl_download/CoolSB.h"

class CSkinImageCache;

// The image of a bar's part in a state and the image to fall back to when the skin lacks it.
struct ScrollbarImageNames {
    const wchar_t* image;     // null for a part or bar that has none
    const wchar_t* fallback;  // the part's normal image
};
// hotTracked: the bar is the one under the mouse and hot-tracked, which turns a vertical
// bar's normal parts hot and its arrows to their "blink" images.
ScrollbarImageNames GetScrollbarPartImages(UINT bar, UINT state, int part, bool hotTracked) noexcept;

// The cap of a state: part 2 the top (first) cap, part 3 the bottom (last) cap; with thumb
// the thumb's caps. Null for other parts.
const wchar_t* GetScrollbarCapImage(UINT state, int part, BOOL thumb) noexcept;

class CScrollbarSkin {
public:
    // The custom-draw answer for one record of the control window's bars: CDRF_SKIPDEFAULT for
    // a bar's prepaint and for every part painted here, 0 for the corner and the postpaint.
    LRESULT OnCustomDraw(HWND control, WPARAM wParam, const NMCOOLSBCUSTOMDRAW* draw) noexcept;

private:
    CSkinImageCache* m_pCache = nullptr;  // the process's image cache, looked up at the first part
};
