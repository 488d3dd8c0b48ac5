/*
 * Turns mouse, keyboard and window messages of a drop-down list into calls on its registered
 * listeners. Showing a pop-up list takes the mouse capture and sets m_bHoldsMouse, which the
 * button handlers check to tell an outside click from a choice. Clicks and Enter go through
 * ChooseRow, outside clicks and Escape through Dismiss, and arrow keys report only text. The flag
 * must be cleared before the capture is released, or the listeners would hear of the closing
 * twice.
 */
#include "ReportCtrl_download/EnHancedList2.h"

#include <algorithm>
#include <string>

#include "platform/DebugTrace.h"

namespace {
// The order of the four ints copied in by ModifyProperty. It differs from RECT's order, so index
// m_margins with these names.
enum Margin { kLeft, kRight, kTop, kBottom };
}  // namespace

CEnHancedList2::CEnHancedList2() noexcept {
    m_crHotBk = 0xE3E3E3;
    m_crHotText = 0x333333;
}

void CEnHancedList2::ModifyProperty(UINT type, LONG_PTR value) noexcept {
    switch (type) {
    // Neither value would show as the base class means it: the frame is drawn from m_margins, and
    // the highlight text keeps the constructor's colour.
    case kElpFrameWidth:
    case kElpHighlightTextColor:
        return;
    case kElpMargins: {
        const int* margins = reinterpret_cast<const int*>(value);
        if (!margins) {
            DebugTrace(L"[EnhancedList] margins without values: kept");
            return;
        }
        std::copy(margins, margins + 4, m_margins);
        if (m_hWnd) Invalidate(TRUE);
        return;
    }
    default:
        CEnHancedList::ModifyProperty(type, value);
    }
}

BOOL CEnHancedList2::SetHotItem(int row) noexcept {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    m_nHotItem = row;
    Invalidate(TRUE);
    return TRUE;
}

// Adding a listener twice returns TRUE but stores it once, so a single RemoveListener is enough.
// Running out of memory becomes FALSE because nothing may be thrown from here.
BOOL CEnHancedList2::AddListener(IListFilter* listener) noexcept {
    if (!listener) return FALSE;
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return TRUE;
    try {
        m_listeners.push_back(listener);
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL CEnHancedList2::RemoveListener(IListFilter* listener) noexcept {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return FALSE;
    m_listeners.erase(it);
    return TRUE;
}

// Each strip lies inside the rectangle: with right 100 and a right margin of 2 it covers x 98 to
// 99. The strips overlap in the corners, which does not show because they share one colour.
void CEnHancedList2::DrawFrame(int left, int top, int right, int bottom, HDC dc) noexcept {
    FillColor(dc, RECT{left, top, left + m_margins[kLeft], bottom}, m_crFrame);
    FillColor(dc, RECT{right - m_margins[kRight], top, right, bottom}, m_crFrame);
    FillColor(dc, RECT{left, top, right, top + m_margins[kTop]}, m_crFrame);
    FillColor(dc, RECT{left, bottom - m_margins[kBottom], right, bottom}, m_crFrame);
}

LRESULT CEnHancedList2::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    m_listeners.clear();
    m_bHoldsMouse = false;  // the system takes the capture back with the window
    handled = FALSE;        // the rows go with CEnHancedList's handling
    return 0;
}

bool CEnHancedList2::IsDropDown() const noexcept { return m_hWnd && !(GetStyle() & WS_CHILD); }

// The right and bottom edges count as outside, as PtInRect has it: in a client area 100 wide, x 99
// is inside and x 100 is not.
bool CEnHancedList2::IsOutside(POINT point) const noexcept {
    RECT client;
    GetClientRect(&client);
    return !PtInRect(&client, point);
}

// The text is copied before any listener runs. If the copy fails, the index is still reported.
void CEnHancedList2::ChooseRow(int row) noexcept {
    try {
        const std::wstring text = GetItemText(row);
        Notify([&](IListFilter* l) { l->OnFilterText(text.c_str()); });
    } catch (...) {
        DebugTrace(L"[EnhancedList] row text not read: out of memory");
    }
    Notify([&](IListFilter* l) { l->OnFilterItem(row); });
}

void CEnHancedList2::ReleaseMouse() noexcept {
    if (!m_bHoldsMouse) return;
    m_bHoldsMouse = false;  // first: ReleaseCapture sends WM_CAPTURECHANGED
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// The mouse goes first, so a listener that hides the list finds nothing left to release in
// OnWindowPosChanged.
void CEnHancedList2::Dismiss() noexcept {
    ReleaseMouse();
    Notify([](IListFilter* l) { l->OnFilterKillFocus(); });
}

void CEnHancedList2::OnLButtonDown(UINT, CPoint point) noexcept {
    if (m_bHoldsMouse && IsOutside(point)) {
        // Held by the drop-down, the click was meant for the window under it: it only closes
        // the list, as a desktop drop-down does.
        Dismiss();
        return;
    }
    // Only a row can be chosen: the position past the rows and no highlight tell nothing.
    const int row = m_nHotItem;
    const bool chosen = row >= 0 && row < GetItemCount();
    if (m_bHoldsMouse) {
        // The list view's own click handling would take the focus and the mouse back into a
        // list the listener has just hidden.
        if (chosen) ChooseRow(row);
        return;
    }
    if (chosen) ChooseRow(row);
    DefWindowProc();
}

LRESULT CEnHancedList2::OnOtherButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    // The coordinates must be read as signed: with the mouse captured, a click left of or above
    // the list has negative ones.
    if (m_bHoldsMouse && IsOutside(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Dismiss();
    return 0;
}

LRESULT CEnHancedList2::OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, BOOL& handled) noexcept {
    // Left unhandled so that default processing still sends WM_SIZE, on which the base class
    // repaints.
    handled = FALSE;
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos) return 0;
    if ((pos->flags & SWP_SHOWWINDOW) && IsDropDown()) {
        ::SetCapture(m_hWnd);
        m_bHoldsMouse = ::GetCapture() == m_hWnd;
    } else if (pos->flags & SWP_HIDEWINDOW) {
        ReleaseMouse();
    }
    return 0;
}

LRESULT CEnHancedList2::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    // Someone else took the mouse (a dialog, a drag): the drop-down cannot follow it any
    // more, so it closes.
    if (!m_bHoldsMouse) return 0;
    // The capture is already gone, so only the flag is cleared. A release by ReleaseMouse never
    // gets this far, having cleared the flag beforehand.
    m_bHoldsMouse = false;
    Notify([](IListFilter* l) { l->OnFilterKillFocus(); });
    return 0;
}

LRESULT CEnHancedList2::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    const UINT key = static_cast<UINT>(wParam);
    if (key == VK_ESCAPE) {
        Dismiss();
        return 0;
    }
    if (key == VK_RETURN) {
        if (m_nHotItem >= 0 && m_nHotItem < GetItemCount()) {
            ChooseRow(m_nHotItem);
        } else {
            Dismiss();
        }
        return 0;
    }
    if (!MoveHotItem(key)) {
        handled = FALSE;
        return 0;
    }
    try {
        // The position equal to the item count is the box: with 3 rows, 0 to 2 give row texts and
        // 3 gives back the typed text. No index is sent, since moving the highlight chooses
        // nothing.
        const std::wstring text = m_nHotItem == GetItemCount() ? m_strTypedText : GetItemText(m_nHotItem);
        Notify([&](IListFilter* l) { l->OnFilterText(text.c_str()); });
    } catch (...) {
        DebugTrace(L"[EnhancedList] highlight text not read: out of memory");
    }
    return 0;
}

// The capture is not released here; if a listener hides the list, OnWindowPosChanged does that.
void CEnHancedList2::OnKillFocus(HWND) noexcept {
    Notify([](IListFilter* l) { l->OnFilterKillFocus(); });
}

// Reorders the margins for RECT: {1, 2, 3, 4} becomes left 1, top 3, right 2, bottom 4.
RECT CEnHancedList2::RowsInsets() const noexcept {
    return RECT{m_margins[kLeft], m_margins[kTop], m_margins[kRight], m_margins[kBottom]};
}
