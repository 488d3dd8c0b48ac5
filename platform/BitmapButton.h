#pragma once
// WTL's bitmap button, the part the skinned button stands on: the state image indexes, the
// extended style word, and the pressed, focus and mouse-over states kept from the mouse and
// focus messages. It is a window class of its own, not a superclass of BUTTON, so nothing
// but the button built on it ever sends a click; it draws nothing itself.
#include <windows.h>

#include "platform/MessageCrackers.h"
#include "platform/WindowImpl.h"

// Extended style: image 1 follows the mouse (hover) instead of the keyboard focus.
constexpr DWORD BMPBTN_HOVER = 0x00000001;
// Extended style: size the button to its image. Kept in the style word for the owners that
// set it; this subset keeps no image list, so it sizes nothing.
constexpr DWORD BMPBTN_AUTOSIZE = 0x00000008;

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CBitmapButtonImpl : public CWindowImpl<T, TBase, TWinTraits> {
public:
    // Indexes into m_nImage: the image of each state.
    enum { _nImageNormal = 0, _nImagePushed, _nImageFocusOrHover, _nImageDisabled, _nImageCount = 4 };

    explicit CBitmapButtonImpl(DWORD extendedStyle = 0) noexcept : m_dwExtendedStyle(extendedStyle) {}

    DWORD GetBitmapButtonExtendedStyle() const noexcept { return m_dwExtendedStyle; }
    // Replaces the bits in mask (all bits when mask is 0); returns the old style.
    DWORD SetBitmapButtonExtendedStyle(DWORD style, DWORD mask = 0) noexcept {
        const DWORD old = m_dwExtendedStyle;
        m_dwExtendedStyle = mask == 0 ? style : (m_dwExtendedStyle & ~mask) | (style & mask);
        return old;
    }
    // Image index of each state; -1 leaves one unchanged.
    void SetImages(int normal, int pushed = -1, int focusOrHover = -1, int disabled = -1) noexcept {
        const int images[_nImageCount] = {normal, pushed, focusOrHover, disabled};
        for (int i = 0; i < _nImageCount; ++i) {
            if (images[i] != -1) m_nImage[i] = images[i];
        }
    }
    bool IsHoverMode() const noexcept { return (m_dwExtendedStyle & BMPBTN_HOVER) != 0; }

    BEGIN_MSG_MAP(CBitmapButtonImpl)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MSG_WM_LBUTTONUP(OnLButtonUp)
        MSG_WM_MOUSEMOVE(OnMouseMove)
        MSG_WM_MOUSELEAVE(OnMouseLeave)
        MSG_WM_CAPTURECHANGED(OnCaptureChanged)
        MSG_WM_SETFOCUS(OnSetFocus)
        MSG_WM_KILLFOCUS(OnKillFocus)
        MSG_WM_ENABLE(OnEnable)
    END_MSG_MAP()

    // The button keeps the mouse until the release, and shows itself pressed while it does.
    void OnLButtonDown(UINT, CPoint) noexcept {
        ::SetCapture(this->m_hWnd);
        if (::GetCapture() == this->m_hWnd) SetPressed(true);
    }
    void OnLButtonUp(UINT, CPoint) noexcept {
        if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    }
    // Pressed follows the mouse in and out while the button has it.
    void OnMouseMove(UINT, CPoint point) noexcept {
        if (::GetCapture() == this->m_hWnd) SetPressed(IsInside(point));
        if (IsHoverMode() && !m_fMouseOver) {
            m_fMouseOver = 1;
            Redraw();
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, this->m_hWnd, 0};
            ::TrackMouseEvent(&tme);
        }
    }
    void OnMouseLeave() noexcept {
        if (!m_fMouseOver) return;
        m_fMouseOver = 0;
        Redraw();
    }
    void OnCaptureChanged(HWND) noexcept { SetPressed(false); }
    void OnSetFocus(HWND) noexcept {
        m_fFocus = 1;
        Redraw();
        this->SetMsgHandled(FALSE);
    }
    void OnKillFocus(HWND) noexcept {
        m_fFocus = 0;
        Redraw();
        this->SetMsgHandled(FALSE);
    }
    void OnEnable(BOOL) noexcept { Redraw(); }

    // Whether a point of the client area is on the button.
    bool IsInside(POINT point) const noexcept {
        RECT client;
        ::GetClientRect(this->m_hWnd, &client);
        return ::PtInRect(&client, point) != FALSE;
    }

    int m_nImage[_nImageCount] = {0, 0, 0, 0};  // image index per state (normal, pushed, focus or hover, disabled)
    DWORD m_dwExtendedStyle;                     // BMPBTN_* bits and those of the button built on this
    bool m_fMouseOver = false;                   // the mouse is over the button (hover mode only)
    bool m_fFocus = false;                       // the button has the keyboard focus
    bool m_fPressed = false;                     // pressed with the mouse, and the mouse is still on it

private:
    void SetPressed(bool pressed) noexcept {
        if (m_fPressed == pressed) return;
        m_fPressed = pressed;
        Redraw();
    }
    void Redraw() noexcept {
        ::InvalidateRect(this->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(this->m_hWnd);
    }
};
