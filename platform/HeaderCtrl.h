#pragma once
// WTL's CHeaderCtrlT: the system header control's messages as calls on a window handle. It
// owns nothing; TBase is CWindow or a class derived from it.
#include <windows.h>
#include <commctrl.h>

#include "platform/Window.h"

template <class TBase = CWindow>
class CHeaderCtrlT : public TBase {
public:
    CHeaderCtrlT(HWND hwnd = nullptr) noexcept : TBase(hwnd) {}

    int GetItemCount() const noexcept { return static_cast<int>(Send(HDM_GETITEMCOUNT, 0, 0)); }
    // The new item's index, -1 on failure.
    int InsertItem(int index, const HDITEMW* item) noexcept {
        return static_cast<int>(Send(HDM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int index) noexcept { return static_cast<BOOL>(Send(HDM_DELETEITEM, static_cast<WPARAM>(index), 0)); }
    BOOL GetItem(int index, HDITEMW* item) const noexcept {
        return static_cast<BOOL>(Send(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, const HDITEMW* item) noexcept {
        return static_cast<BOOL>(Send(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL Layout(HDLAYOUT* layout) noexcept { return static_cast<BOOL>(Send(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout))); }
    // The item under info->pt (client coordinates), -1 none; info gets the flags and the item.
    int HitTest(HDHITTESTINFO* info) const noexcept {
        return static_cast<int>(Send(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    // The item index at a display position.
    int OrderToIndex(int order) const noexcept {
        return static_cast<int>(Send(HDM_ORDERTOINDEX, static_cast<WPARAM>(order), 0));
    }
    BOOL GetItemRect(int index, RECT* rect) const noexcept {
        return static_cast<BOOL>(Send(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // Item indices in display order; count must not be below the item count.
    BOOL GetOrderArray(int count, int* order) const noexcept {
        return static_cast<BOOL>(Send(HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
    }
    BOOL SetOrderArray(int count, const int* order) noexcept {
        return static_cast<BOOL>(Send(HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
    }
    // A divider by number (fromPoint FALSE) or the divider nearest a screen point.
    int SetHotDivider(BOOL fromPoint, DWORD value) noexcept {
        return static_cast<int>(Send(HDM_SETHOTDIVIDER, static_cast<WPARAM>(fromPoint), static_cast<LPARAM>(value)));
    }

private:
    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) const noexcept {
        return ::SendMessageW(this->m_hWnd, msg, wParam, lParam);
    }
};

using CHeaderCtrl = CHeaderCtrlT<CWindow>;
