#pragma once
// The push button of the skinned windows: one of four state frames (normal, hover or focus,
// pressed, disabled) cut from a vertical strip of a skin image and stretched as a nine-grid
// over the client area, optionally on a background its parent paints, with a cursor of its
// own. It is configured from its skin element, is a node of its owner's render tree (layout
// moves it), paints double-buffered, and tells its parent of a click with WM_COMMAND
// (BN_CLICKED and its control id).
#include <windows.h>
#include <string>

#include "graphics/PaintWindow.h"
#include "graphics/RenderWindow.h"
#include "platform/BitmapButton.h"

// Extended style bits of the button, besides BMPBTN_HOVER.
constexpr DWORD kSkinButtonParentBackground = 0x10000;  // the parent paints what lies behind the button first
constexpr DWORD kSkinButtonCommandOnDown = 0x20000;     // the click is sent on the press, not on the release
constexpr DWORD kSkinButtonNoMargins = 0x40000;         // the whole frame is stretched
constexpr DWORD kSkinButtonFillBackground = 0x80000;    // fill with the fill colour before the image
constexpr DWORD kSkinButtonCaptureOnDown = 0x100000;    // take the mouse on the press

// Frames in a multi-state strip, top to bottom: normal, hover or focus, pressed, disabled.
constexpr int kSkinButtonFrames = 4;

class CSkinButton : public CBitmapButtonImpl<CSkinButton>,
                    public CPaintWindow<CSkinButton>,
                    public RenderWindow<CSkinButton> {
public:
    DECLARE_WND_CLASS_EX(L"TamrelSkinButton", CS_DBLCLKS, -1)

    // In hover mode (frame 1 follows the mouse); owners set the style they want.
    CSkinButton() noexcept;
    ~CSkinButton() override;

    // The button's skin element: the window-node attributes, "cursor", "image", "downImage",
    // the two multi-state settings and "visible"; resizes the window to a declared size.
    virtual void LoadFromXml(const TiXmlElement* element) noexcept;
    // Both image names (null clears one) and whether each is a strip of four frames.
    void SetImages(const wchar_t* normal, BOOL normalMultiState, const wchar_t* down, BOOL downMultiState) noexcept;
    // The colour of the kSkinButtonFillBackground fill.
    void SetFillColor(COLORREF color) noexcept { m_crFill = color; }

    // The paint routine: the state frame, then the node's background colour and child nodes.
    void DrawButton(CGfxCanvas* canvas) noexcept;
    static constexpr auto kPaintRoutine = &CSkinButton::DrawButton;
    bool PaintsParentBackground() const noexcept {
        return (m_dwExtendedStyle & kSkinButtonParentBackground) != 0;
    }
    // The button paints its own window; in its owner's tree it draws nothing.
    void Paint(RenderPaintContext*) noexcept override {}

    BEGIN_MSG_MAP(CSkinButton)
        MSG_WM_SIZE(OnSize)
        MSG_WM_SETCURSOR(OnSetCursor)
        MESSAGE_HANDLER(BM_SETCHECK, OnSetCheck)
        MESSAGE_HANDLER(BM_GETCHECK, OnGetCheck)
        MSG_WM_LBUTTONDOWN(OnLButtonDown)
        MSG_WM_LBUTTONUP(OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(PaintBkgndMessage(), OnPaintBkgnd)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP(CBitmapButtonImpl<CSkinButton>)
    END_MSG_MAP()

    void OnSize(UINT type, CSize client) noexcept;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT mouseMessage) noexcept;
    LRESULT OnSetCheck(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept;
    LRESULT OnGetCheck(UINT, WPARAM, LPARAM, BOOL&) noexcept { return m_bDown ? BST_CHECKED : BST_UNCHECKED; }
    void OnLButtonDown(UINT flags, CPoint point) noexcept;
    void OnLButtonUp(UINT flags, CPoint point) noexcept;
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) noexcept { return 0; }

private:
    using Base = CBitmapButtonImpl<CSkinButton>;

    // A keyword's shared system cursor, or a cursor file of the skin folder (owned).
    void LoadCursorByName(const std::wstring& name) noexcept;
    void ReleaseCursor() noexcept;
    void SendClick() noexcept;

    std::wstring m_strNormalImage;     // skin image name, empty none
    BOOL m_bNormalMultiState = TRUE;   // the normal image is a strip of kSkinButtonFrames frames
    std::wstring m_strDownImage;       // image while the down state is set, empty: the normal one
    BOOL m_bDownMultiState = TRUE;
    BOOL m_bDown = FALSE;              // the down (checked) state, set by BM_SETCHECK only
    HCURSOR m_hCursor = nullptr;       // null: the class cursor
    bool m_bOwnsCursor = false;        // m_hCursor came from a file and is destroyed with the button
    COLORREF m_crFill = 0;             // fill colour of kSkinButtonFillBackground
};
