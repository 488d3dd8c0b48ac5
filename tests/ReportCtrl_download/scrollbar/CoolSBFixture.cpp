/*
 * Sets up the windows, the message record and the drawing surface that the scroll bar tests share.
 * A ScrolledWindow sits inside a BarParent: scroll messages that reach its Proc are recorded and,
 * while follow is set, applied to the bar, and custom draw notifications go to the parent's
 * subclass procedure, which stores them and returns the test's answer. Canvas32 is a bitmap whose
 * pixels can be read back. Both window procedures find their object through a stored pointer, so
 * an object must outlast its window's use of it.
 */
#include "tests/ReportCtrl_download/scrollbar/CoolSBFixture.h"

#include <commctrl.h>

#include "tests/support/TestSupport.h"
#include "testsupport/WindowPicture.h"

namespace coolsb_test {

namespace {
constexpr wchar_t kClassName[] = L"TamrelCoolSBTestWindow";

// The atom is kept, so the class is registered once per process; a failed registration leaves it 0
// and the next call tries again.
ATOM RegisterTestClass() {
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        atom = RegisterClassW(&wc);
    }
    return atom;
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << (s.message == WM_VSCROLL ? "V" : "H") << "(" << s.code << "," << s.position << ")";
}

Scroll VScroll(int code, int position) {
    return Scroll{WM_VSCROLL, code, position, 0};
}

// The class starts with DefWindowProcW, so creation messages never see a half-built object. The
// pointer is stored before Proc is installed, because Proc needs it to find the object. A failed
// creation leaves m_hwnd null and installs no bars.
ScrolledWindow::ScrolledWindow(HWND parent, const RECT& rect, DWORD style, UINT id) {
    RegisterTestClass();
    m_hwnd = CreateWindowExW(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd) return;
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    CoolSB_Init(m_hwnd);
    CoolSB_SetSize(m_hwnd, SB_VERT, 9, 10);
}

ScrolledWindow::~ScrolledWindow() {
    // A parent destroyed earlier has already taken its children with it, hence the check.
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

void ScrolledWindow::SetInfo(int bar, int nMin, int nMax, UINT page, int pos, UINT extraMask) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL | extraMask;
    info.nMin = nMin;
    info.nMax = nMax;
    info.nPage = page;
    info.nPos = pos;
    CoolSB_SetScrollInfo(m_hwnd, bar, &info, TRUE);
}

SCROLLINFO ScrolledWindow::Info(int bar) const {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    CoolSB_GetScrollInfo(m_hwnd, bar, &info);
    return info;
}

// Needs the bars installed, since the rectangle comes from their window state; 5 across is the
// middle of a bar 10 thick.
POINT ScrolledWindow::VerticalBarPoint(int along) const {
    RECT window;
    GetWindowRect(m_hwnd, &window);
    const RECT bar = CoolSB_BarRect(*CoolSB_GetWindowState(m_hwnd), SB_VERT, window);
    return POINT{bar.left + 5, bar.top + along};
}

LPARAM ScrolledWindow::ClientLParam(POINT screen) const {
    ScreenToClient(m_hwnd, &screen);
    return MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y));
}

LRESULT CALLBACK ScrolledWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ScrolledWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // The position has only 16 bits and is read as signed: 0xFFFF becomes -1, and nothing
        // above 32767 can arrive.
        const int code = LOWORD(wParam), position = static_cast<short>(HIWORD(wParam));
        self->scrolls.push_back(Scroll{msg, code, position, GetTickCount()});
        if (self->follow) self->Apply(msg, code, position);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCMOUSEMOVE:
        self->received.push_back(msg);
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // Not to the default procedure: on the caption it would start a modal move.
        self->received.push_back(msg);
        return 0;
    case WM_NOTIFY: {
        self->received.push_back(msg);
        // WM_NOTIFY data starts with an NMHDR, so only hdr may be read until the code confirms the
        // larger struct. The stored copy is shallow: its lpszText is still the sender's pointer.
        const auto* info = reinterpret_cast<const NMTTDISPINFOW*>(lParam);
        if (info->hdr.code == TTN_GETDISPINFOW) self->tipRequests.push_back(*info);
        return 0;
    }
    case WM_NCDESTROY:
        // Cuts the link to the object, so later messages for this handle go straight to the
        // default procedure.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Works out the new position from the bar's current state: at 450 with a page of 100, SB_PAGEDOWN
// gives 550. Codes without a case, such as SB_ENDSCROLL, leave the bar alone.
void ScrolledWindow::Apply(UINT msg, int code, int position) {
    const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO info = Info(bar);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = position; break;
    default: return;
    }
    // Only the position is marked valid, so the range and page stay as they are.
    info.fMask = SIF_POS;
    info.nPos = pos;
    CoolSB_SetScrollInfo(m_hwnd, bar, &info, TRUE);
}

BarParent::BarParent(int width, int height) : m_window(width, height) {
    SetWindowPos(m_window.hwnd(), nullptr, kScreenOrigin.x, kScreenOrigin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowSubclass(m_window.hwnd(), &BarParent::Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

BarParent::~BarParent() {
    // Runs before m_window is destroyed, so the window's last messages do not come through this
    // object.
    RemoveWindowSubclass(m_window.hwnd(), &BarParent::Subclass, 1);
}

LRESULT CALLBACK BarParent::Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* parent = reinterpret_cast<BarParent*>(self);
    if (msg == WM_NOTIFY) {
        const auto* draw = reinterpret_cast<const NMCOOLSBCUSTOMDRAW*>(lParam);
        if (draw->hdr.code == NM_COOLSB_CUSTOMDRAW) {
            parent->offers.push_back(
                Offer{draw->dwDrawStage, static_cast<int>(draw->uItem), draw->uState, draw->nBar, draw->rect});
            return parent->answer ? parent->answer(draw->hdr.hwndFrom, wParam, draw) : 0;
        }
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

std::vector<Offer> PartOffers(const std::vector<Offer>& offers, UINT bar) {
    std::vector<Offer> parts;
    for (const Offer& o : offers) {
        if (o.stage == kCoolSBItemPrePaint && o.bar == bar) parts.push_back(o);
    }
    return parts;
}

// The negative height puts the top row first, and 32-bit rows need no padding, so pixel (x, y) is
// at index y * width + x.
Canvas32::Canvas32(int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<DWORD*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    PatBlt(m_dc, 0, 0, width, height, WHITENESS);
}

Canvas32::~Canvas32() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

// GDI may batch its calls, so they are flushed before the memory is read. The mask drops the
// unused top byte; x and y must lie inside the canvas.
DWORD Canvas32::at(int x, int y) const {
    GdiFlush();
    return m_bits[y * m_width + x] & 0xFFFFFF;
}

HRESULT Canvas32::Save(const wchar_t* name) const {
    GdiFlush();
    testing_support::Picture picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.argb.assign(m_bits, m_bits + m_width * m_height);
    // Makes the copied pixels opaque; the canvas itself is not changed.
    for (DWORD& p : picture.argb) p |= 0xFF000000u;
    const std::wstring folder = testing_support::ExeDir() + L"\\test-pictures";
    CreateDirectoryW(folder.c_str(), nullptr);
    return testing_support::SavePicture(picture, folder + L"\\" + name);
}

// Non-client messages carry screen coordinates, while SendClientMouse converts its point to client
// ones.
LRESULT SendNcMouse(HWND hwnd, UINT msg, WPARAM hitTest, POINT screen) {
    SetCursorPos(screen.x, screen.y);
    return SendMessageW(hwnd, msg, hitTest, MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y)));
}

LRESULT SendClientMouse(const ScrolledWindow& window, UINT msg, POINT screen) {
    SetCursorPos(screen.x, screen.y);
    return SendMessageW(window.hwnd(), msg, 0, window.ClientLParam(screen));
}

}  // namespace coolsb_test
