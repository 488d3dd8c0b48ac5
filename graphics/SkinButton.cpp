/*
 * Runs a skinned push button that is both a real window and a node of a render tree. LoadFromXml
 * fills the node attributes, images and cursor; parent layout moves the window, and the resulting
 * WM_SIZE comes back through OnSize to lay out the child nodes. Painting goes through DrawButton,
 * which picks a frame from the mouse, focus, enabled and down states. Mouse messages end in
 * SendClick, either on the press or on a release over the button, depending on the extended style.
 */
#include "graphics/SkinButton.h"

#include <shlwapi.h>
#include <cwchar>
#include <new>

#include "graphics/GfxOps.h"
#include "graphics/SkinFileName.h"
#include "graphics/SkinImageCache.h"
#include "graphics/SkinLoadLog.h"
#include "graphics/SkinXml.h"
#include "platform/DebugTrace.h"

namespace {

// A cursor name usable in skin XML and the resource id of the predefined system cursor it stands
// for.
struct CursorKeyword {
    const wchar_t* word;
    WORD id;
};
const CursorKeyword kCursorKeywords[] = {
    {L"system", 32650},   {L"hand", 32649},     {L"help", 32651},   {L"sizeall", 32646}, {L"sizenesw", 32643},
    {L"sizens", 32645},   {L"sizenwse", 32642}, {L"sizewe", 32644}, {L"uparrow", 32516},
};

}  // namespace

CSkinButton::CSkinButton() noexcept : Base(BMPBTN_HOVER | BMPBTN_AUTOSIZE) {
    // Frame numbers in the order normal, pushed, focus or hover, disabled, matching the strip's
    // order from top to bottom. The qualifier is needed because this class's own SetImages hides
    // the base one.
    Base::SetImages(0, 2, 1, 3);
}

CSkinButton::~CSkinButton() { ReleaseCursor(); }

void CSkinButton::LoadFromXml(const TiXmlElement* element) noexcept {
    if (!element) return;
    LoadAttributes(element);
    // The element may be loaded again: the old cursor has to go first, and an element without
    // "cursor" falls back to the class cursor.
    ReleaseCursor();
    try {
        std::wstring cursor, normal, down;
        if (SkinAttributeText(element, "cursor", &cursor)) LoadCursorByName(cursor);
        SkinAttributeText(element, "image", &normal);
        SkinAttributeText(element, "downImage", &down);
        // A missing multi-state attribute counts as true; only "false" makes the image a single
        // frame.
        SetImages(normal.c_str(), !SkinAttributeIs(element, "normalImageMultiState", "false"), down.c_str(),
                  !SkinAttributeIs(element, "downImageMultiState", "false"));
    } catch (const std::bad_alloc&) {
        DebugTrace(L"skin button %hs: out of memory reading its element", GetId() ? GetId() : "");
    }
    // Before the window exists the values are only stored in the node.
    if (!m_hWnd) return;
    // Without the attribute the window keeps its present visibility.
    if (element->Attribute("visible")) ::ShowWindow(m_hWnd, IsVisible() ? SW_SHOW : SW_HIDE);
    // LoadAttributes only stored the size, because a window node's SetWidth and SetHeight do not
    // touch the window.
    if (m_nDeclaredWidth || m_nDeclaredHeight) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nDeclaredWidth, m_nDeclaredHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CSkinButton::SetImages(const wchar_t* normal, BOOL normalMultiState, const wchar_t* down,
                            BOOL downMultiState) noexcept {
    try {
        m_strNormalImage = normal ? normal : L"";
        m_strDownImage = down ? down : L"";
    } catch (const std::bad_alloc&) {
        // Clears both names, so a failure cannot leave a new normal image paired with an old down
        // image.
        m_strNormalImage.clear();
        m_strDownImage.clear();
    }
    m_bNormalMultiState = normalMultiState;
    m_bDownMultiState = downMultiState;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSkinButton::DrawButton(CGfxCanvas* canvas) noexcept {
    if (!canvas || !m_hWnd) return;
    const GfxHandle target = canvas->Handle();
    int state = _nImageNormal;
    // The first match wins: pressed, then hover (or focus outside hover mode), then disabled.
    if (m_fPressed) state = _nImagePushed;
    else if (IsHoverMode() ? m_fMouseOver : m_fFocus) state = _nImageFocusOrHover;
    else if (!::IsWindowEnabled(m_hWnd)) state = _nImageDisabled;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (m_dwExtendedStyle & kSkinButtonFillBackground) {
        GfxColor fill;
        ColorRefToArgb(&fill, m_crFill);
        RectF box;
        CanvasFillRect(target, RectToRectF(&box, &client), &fill, 1);
    }
    const std::wstring& name = m_bDown && !m_strDownImage.empty() ? m_strDownImage : m_strNormalImage;
    const int frames = (m_bDown ? m_bDownMultiState : m_bNormalMultiState) ? kSkinButtonFrames : 1;
    // The state indexes the table filled by the constructor: pushed gives frame 2, the third from
    // the top. A single-frame image has only frame 0, whatever the state.
    const int frame = frames == 1 ? 0 : m_nImage[state];
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    // Without an image the fill, the background colour and the child nodes are still drawn.
    const GfxImageRef* image = cache && !name.empty() ? cache->GetImage(name.c_str()) : nullptr;
    if (image) {
        RECT margins = {0, 0, 0, 0};
        if (!(m_dwExtendedStyle & kSkinButtonNoMargins)) {
            // Only the middle column and row of the frame are stretched.
            const int width = GfxGetImageWidth(image->handle, image->kind);
            const int frameHeight = GfxGetImageHeight(image->handle, image->kind) / frames;
            // Leaves one pixel between the margins: a width of 21 gives 10 and 10, a width of 20
            // gives 10 and 9. Likewise a strip 80 high with 4 frames has frames of 20, with
            // margins of 10 and 9.
            margins.left = width / 2;
            margins.right = width - margins.left - 1;
            margins.top = frameHeight / 2;
            margins.bottom = frameHeight - margins.top - 1;
        }
        CanvasDrawImageNineGrid(target, &client, image, &margins, frame, FALSE, frames, kDrawImageStretch);
    }
    RenderPaintContext context = {canvas};
    // The qualified call is needed because the button's own Paint override is empty.
    RenderWindow<CSkinButton>::Paint(&context);
}

// Stores the size with SetWidth and SetHeight, not SetRect, which would move the window again from
// inside its own size message.
void CSkinButton::OnSize(UINT, CSize client) noexcept {
    SetWidth(client.cx);
    SetHeight(client.cy);
    Layout();
}

BOOL CSkinButton::OnSetCursor(HWND, UINT, UINT) noexcept {
    if (!m_hCursor) {
        // Lets the message continue to default handling, which shows the class cursor.
        SetMsgHandled(FALSE);
        return FALSE;
    }
    ::SetCursor(m_hCursor);
    return TRUE;
}

LRESULT CSkinButton::OnSetCheck(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    // Any value other than BST_CHECKED clears the down state, BST_INDETERMINATE included.
    m_bDown = wParam == BST_CHECKED;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

void CSkinButton::OnLButtonDown(UINT flags, CPoint point) noexcept {
    ::SetFocus(m_hWnd);
    if (m_dwExtendedStyle & kSkinButtonCaptureOnDown) {
        ::SetCapture(m_hWnd);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        Base::OnLButtonDown(flags, point);
    } else if (m_dwExtendedStyle & kSkinButtonCommandOnDown) {
        // The base handler is not called on this path, and OnLButtonUp checks the same style bit
        // so that the release does not send a second click.
        SendClick();
    } else {
        Base::OnLButtonDown(flags, point);
    }
}

void CSkinButton::OnLButtonUp(UINT flags, CPoint point) noexcept {
    // A click is a press that began on the button (which took the mouse then) and ends on it.
    const bool captured = ::GetCapture() == m_hWnd;
    // Decided before the capture is released, because afterwards nothing tells that the press
    // began here.
    const bool click = captured && !(m_dwExtendedStyle & kSkinButtonCommandOnDown) && IsInside(point);
    if (captured) ::ReleaseCapture();
    Base::OnLButtonUp(flags, point);
    // Sent last: the parent handles it before SendClick returns and may destroy the button, so no
    // member may be used after it.
    if (click) SendClick();
}

// Keywords are tried before file names. The caller must have released the previous cursor, since
// m_hCursor is simply overwritten and an owned handle would be lost.
void CSkinButton::LoadCursorByName(const std::wstring& name) noexcept {
    for (const CursorKeyword& k : kCursorKeywords) {
        if (_wcsicmp(name.c_str(), k.word) == 0) {
            m_hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(k.id));
            return;
        }
    }
    if (!SkinFileNameCheck(name.c_str(), L"skin button cursor")) return;
    wchar_t path[MAX_PATH] = {};
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    if (!cache || !cache->GetSkinPath(path) || !PathAppendW(path, name.c_str())) return;
    m_hCursor = LoadCursorFromFileW(path);
    // Ownership is recorded only for a cursor that loaded; the keyword path leaves it false, as
    // system cursors are shared.
    m_bOwnsCursor = m_hCursor != nullptr;
    if (!m_hCursor) SkinTrace(L"skin button cursor %ls does not load: error %lu", path, GetLastError());
}

void CSkinButton::ReleaseCursor() noexcept {
    // Shared system cursors belong to the system; only those loaded from files are ours.
    if (m_hCursor && m_bOwnsCursor) DestroyCursor(m_hCursor);
    // Resetting both members makes a repeated call harmless, which matters as reloads and the
    // destructor both come here.
    m_hCursor = nullptr;
    m_bOwnsCursor = false;
}

// BN_CLICKED is 0, so the high word must stay empty; the mask ensures that even for an id of -1,
// which becomes 0xFFFF.
void CSkinButton::SendClick() noexcept {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF),
                   reinterpret_cast<LPARAM>(m_hWnd));
}
