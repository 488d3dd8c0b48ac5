#pragma once
// The drop marker of the column header: a small pop-up shaped as two arrows, one pointing
// down from above the header and one pointing up from below it, standing on the divider
// where something dragged over the header would land. Only the arrows are visible (the
// window's region); they are filled with the marker's colour.
#include <windows.h>

#include "platform/UniqueHandle.h"
#include "platform/WindowImpl.h"

constexpr int kDropMarkerWidth = 12;
constexpr int kDropMarkerOverhang = 20;  // the marker is this much higher than the header
constexpr int kDropMarkerPoints = 7;     // corners of each arrow

// The arrows of a marker `fullHeight` high: the upper one's tip at (6, 9), the lower one's
// at (6, fullHeight - 10).
void DropMarkerArrows(int fullHeight, POINT upper[kDropMarkerPoints], POINT lower[kDropMarkerPoints]) noexcept;

using CFHDropWinTraits = CWinTraits<WS_POPUP | WS_DISABLED, WS_EX_TOOLWINDOW>;

class CFHDropWnd3 : public CWindowImpl<CFHDropWnd3, CWindow, CFHDropWinTraits> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelFHDropWnd3", 0, -1)

    explicit CFHDropWnd3(COLORREF color) noexcept;
    ~CFHDropWnd3() override = default;

    // The marker for a header `height` pixels high, hidden until placed; FALSE when the window
    // cannot be made (the object then places nothing).
    BOOL Create(int height) noexcept;
    // Shows the marker centred on a screen point (the divider's middle), above other windows
    // and without taking the activation.
    void SetPosition(int x, int y) noexcept;
    int GetFullHeight() const noexcept { return m_fullHeight; }

    BEGIN_MSG_MAP(CFHDropWnd3)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    platform::UniqueGdiObject m_brush;  // solid brush of the marker colour
    int m_fullHeight = 0;               // header height + kDropMarkerOverhang, 0 before Create
};
