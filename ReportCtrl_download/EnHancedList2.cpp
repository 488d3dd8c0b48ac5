#include "ReportCtrl_download/EnHancedList2.h"

#include <algorithm>
#include <string>

#include "platform/DebugTrace.h"

namespace {
enum Margin { kLeft, kRight, kTop, kBottom };
}  // namespace

CEnHancedList2::CEnHancedList2() noexcept {
    m_crHotBk = 0xE3E3E3;
    m_crHotText = 0x333333;
}

void CEnHancedList2::ModifyProperty(UINT type, LONG_PTR value) noexcept {
    switch (type) {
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

void CEnHancedList2::DrawFrame(int left, int top, int right, int bottom, HDC dc) noexcept {
    FillColor(dc, RECT{left, top, left + m_margins[kLeft], bottom}, m_crFrame);
    FillColor(dc, RECT{right - m_margins[kRight], top, right, bottom}, m_crFrame);
    FillColor(dc, RECT{left, top, right, top + m_margins[kTop]}, m_crFrame);
    FillColor(dc, RECT{left, bottom - m_margins[kBottom], right, bottom}, m_crFrame);
}

LRESULT CEnHancedList2::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    m_listeners.clear();
    handled = FALSE;  // the rows go with CEnHancedList's handling
    return 0;
}

void CEnHancedList2::OnLButtonDown(UINT, CPoint) noexcept {
    // Only a row can be chosen: the position past the rows and no highlight tell nothing.
    const int row = m_nHotItem;
    if (row >= 0 && row < GetItemCount()) {
        try {
            const std::wstring text = GetItemText(row);
            Notify([&](IListFilter* l) { l->OnFilterText(text.c_str()); });
        } catch (...) {
            DebugTrace(L"[EnhancedList] row text not read: out of memory");
        }
        Notify([&](IListFilter* l) { l->OnFilterItem(row); });
    }
    DefWindowProc();
}

LRESULT CEnHancedList2::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    if (!MoveHotItem(static_cast<UINT>(wParam))) {
        handled = FALSE;
        return 0;
    }
    try {
        const std::wstring text = m_nHotItem == GetItemCount() ? m_strTypedText : GetItemText(m_nHotItem);
        Notify([&](IListFilter* l) { l->OnFilterText(text.c_str()); });
    } catch (...) {
        DebugTrace(L"[EnhancedList] highlight text not read: out of memory");
    }
    return 0;
}

void CEnHancedList2::OnKillFocus(HWND) noexcept {
    Notify([](IListFilter* l) { l->OnFilterKillFocus(); });
}

RECT CEnHancedList2::RowsInsets() const noexcept {
    return RECT{m_margins[kLeft], m_margins[kTop], m_margins[kRight], m_margins[kBottom]};
}
