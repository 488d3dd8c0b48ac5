#pragma once
// The enhanced list of the batch download dialog's definition drop-down: the rows of
// CEnHancedList in other colours, with a frame of four strips of their own widths, and a
// listener (IListFilter) told of clicks, highlight moves and the loss of the focus; hiding
// the list is left to the listener.
//
// Shown as a pop-up (WS_POPUP), the list behaves as a desktop drop-down: it holds the mouse
// while it is shown, so a click outside it only closes it (the listener hears
// OnFilterKillFocus) and reaches no window under it; Escape closes it too, and Enter chooses
// the highlighted row as a click on it does.
#include <windows.h>
#include <vector>

#include "ReportCtrl_download/EnHancedList.h"
#include "ReportCtrl_download/IListFilter.h"

// ModifyProperty type of CEnHancedList2's frame strips (CEnHancedList's highlight background).
constexpr UINT kElpMargins = kElpHighlightBackground;

class CEnHancedList2 : public CEnHancedList {
public:
    CEnHancedList2() noexcept;

    // As CEnHancedList, except: 64 and 512 are ignored; 256 sets the frame strips from a
    // pointer to four ints (left, right, top, bottom).
    void ModifyProperty(UINT type, LONG_PTR value) noexcept override;
    // Highlights row when it is one (0 <= row < item count): TRUE; else FALSE and no change.
    BOOL SetHotItem(int row) noexcept;
    // Listeners are borrowed: each removes itself before it goes.
    BOOL AddListener(IListFilter* listener) noexcept;
    BOOL RemoveListener(IListFilter* listener) noexcept;
    void DrawFrame(int left, int top, int right, int bottom, HDC dc) noexcept override;

    BEGIN_MSG_MAP(CEnHancedList2)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnOtherButtonDown)
        MESSAGE_HANDLER(WM_MBUTTONDOWN, OnOtherButtonDown)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
        MSG_WM_KILLFOCUS(OnKillFocus)
        MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        CHAIN_MSG_MAP(CEnHancedList)
    END_MSG_MAP()

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept;
    void OnLButtonDown(UINT flags, CPoint point) noexcept;
    LRESULT OnOtherButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept;
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept;
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) noexcept { return DLGC_WANTALLKEYS; }
    void OnKillFocus(HWND gaining) noexcept;
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, BOOL& handled) noexcept;
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) noexcept;

protected:
    RECT RowsInsets() const noexcept override;
    int TextIndent() const noexcept override { return m_nTextPadding + 5; }

private:
    // A pop-up list (not a child) is a drop-down: it holds the mouse while shown.
    bool IsDropDown() const noexcept;
    // Whether point (client coordinates) lies outside the list.
    bool IsOutside(POINT point) const noexcept;
    // Tells the listeners that row was chosen: its text, then its index. The listeners may
    // hide or destroy the list: nothing of the list is touched after.
    void ChooseRow(int row) noexcept;
    // Lets go of the mouse and tells the listeners to close without a choice.
    void Dismiss() noexcept;
    void ReleaseMouse() noexcept;

    // Calls each listener with call; a listener may remove itself from inside its call.
    template <class Call>
    void Notify(Call&& call) {
        const std::vector<IListFilter*> listeners = m_listeners;
        for (IListFilter* listener : listeners) call(listener);
    }

    int m_margins[4] = {0, 0, 0, 0};       // frame strips and insets of the rows: left, right, top, bottom
    std::vector<IListFilter*> m_listeners;  // borrowed, in the order added
    bool m_bHoldsMouse = false;             // shown as a drop-down and holding the mouse capture
};
