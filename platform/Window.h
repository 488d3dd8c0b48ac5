/*
 * Forwards member calls to Win32 window functions with the stored handle as the window argument.
 * Nothing is checked first, so a null handle gets whatever meaning the called function gives it.
 * The implicit conversions from and to HWND let a CWindow stand where a handle is expected. Copies
 * are independent: destroying the window through one leaves the stale handle in the others.
 */
#pragma once
// ATL's CWindow: a handle to a window and thin calls on it. It owns nothing; copying it
// copies the handle.
#include <windows.h>

class CWindow {
public:
    CWindow(HWND hwnd = nullptr) noexcept : m_hWnd(hwnd) {}
    operator HWND() const noexcept { return m_hWnd; }

    // The :: here and below picks the Win32 function; the plain name would find the member itself.
    BOOL IsWindow() const noexcept { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow() noexcept {
        // The handle is cleared only on success. After a failure, such as a call from a thread
        // that did not create the window, the object still refers to it.
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    HWND GetParent() const noexcept { return ::GetParent(m_hWnd); }
    int GetDlgCtrlID() const noexcept { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(m_hWnd, id); }

    DWORD GetStyle() const noexcept { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const noexcept { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // Removes then adds style bits; with flags, SetWindowPos applies them (SWP_FRAMECHANGED
    // for frame bits). FALSE and nothing done when the style stays the same.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) noexcept {
        // Adding comes last, so a bit in both masks ends up set: style 0x5 with remove 0x6 and add
        // 0x2 gives 0x3.
        DWORD style = GetStyle(), changed = (style & ~remove) | add;
        if (style == changed) return FALSE;
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
        // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE. With flags
        // 0 the bits are stored, but a changed frame is not recalculated.
        if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }

    BOOL GetClientRect(RECT* rect) const noexcept { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(RECT* rect) const noexcept { return ::GetWindowRect(m_hWnd, rect); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) noexcept {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) noexcept {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    // The result tells whether the window was visible before, not whether the call succeeded.
    BOOL ShowWindow(int command) noexcept { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const noexcept { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const noexcept { return ::IsWindowEnabled(m_hWnd); }
    // Nonzero means the window was disabled before the call.
    BOOL EnableWindow(BOOL enable = TRUE) noexcept { return ::EnableWindow(m_hWnd, enable); }
    // Converts from this window's client coordinates to those of to, where null means the screen.
    // A RECT can be passed as two points.
    int MapWindowPoints(HWND to, POINT* points, UINT count) const noexcept {
        return ::MapWindowPoints(m_hWnd, to, points, count);
    }
    BOOL ClientToScreen(POINT* point) const noexcept { return ::ClientToScreen(m_hWnd, point); }
    BOOL ScreenToClient(POINT* point) const noexcept { return ::ScreenToClient(m_hWnd, point); }

    // With a null handle the system invalidates all windows, not none.
    BOOL Invalidate(BOOL erase = TRUE) noexcept { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) noexcept { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL UpdateWindow() noexcept { return ::UpdateWindow(m_hWnd); }
    // Turning redraw back on does not repaint what changed meanwhile; the caller invalidates the
    // window for that.
    void SetRedraw(BOOL redraw = TRUE) noexcept { ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0); }
    // Each DC obtained here has to go back through ReleaseDC. A null handle yields the DC of the
    // screen.
    HDC GetDC() noexcept { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) noexcept { return ::ReleaseDC(m_hWnd, dc); }
    // Null means the control uses the system font.
    HFONT GetFont() const noexcept { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }
    // The font stays the caller's and must outlive its use by the control.
    void SetFont(HFONT font, BOOL redraw = TRUE) noexcept {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) noexcept {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) noexcept {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    // Without proc the timer arrives as WM_TIMER. Setting an id already in use on this window
    // replaces that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) noexcept {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) noexcept { return ::KillTimer(m_hWnd, id); }
    HWND SetFocus() noexcept { return ::SetFocus(m_hWnd); }
    HWND SetCapture() noexcept { return ::SetCapture(m_hWnd); }

    HWND m_hWnd;  // the window, not owned; null when none
};
