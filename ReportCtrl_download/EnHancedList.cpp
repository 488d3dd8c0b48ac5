/*
 * Paints a list of text rows itself and tracks the hot row, while the rows are stored and counted
 * through list-view messages. After rows are added, AdjustSize must run: it fits the window to
 * them and sets m_bRowsShown, without which OnPaint draws only background and frame. Mouse moves
 * go through LVM_HITTEST to OnHitTest, arrow keys to MoveHotItem; both set m_nHotItem and
 * invalidate the affected rows for the next paint. Drawing, hit testing and sizing share one
 * pitch, row height plus spacing, so a change to one has to be made in the others.
 */
#include "ReportCtrl_download/EnHancedList.h"

#include <cwchar>

#include "platform/DebugTrace.h"
#include "platform/GdiScope.h"
#include "platform/UniqueHandle.h"

namespace {

constexpr int kMaxItemText = 260;       // characters read of a row's text
constexpr int kBandExtra = 5;           // pixels repainted below a row's band
constexpr size_t kMaxTypedText = 1024;  // characters kept of the typed text
constexpr DWORD kListStyleBits = LVS_NOSCROLL | LVS_SMALLICON;

}  // namespace

// The width of rect becomes the row width; AdjustSize later adds spacing and frame around it, so
// 200 with spacing 2 and frame 1 gives a window 206 wide.
HWND CEnHancedList::Create(DWORD style, const RECT& rect, HWND parent, UINT id) noexcept {
    m_nWidth = rect.right - rect.left;
    if (!(style & WS_CHILD)) {
        if (!(style & WS_POPUP)) {
            DebugTrace(L"[EnhancedList] style %08lx is neither child nor pop-up: no list", style);
            return nullptr;
        }
        // For a pop-up the system reads this argument as a menu handle, so a control id must not
        // get through.
        id = 0;
    }
    style = (style & ~WS_BORDER) | kListStyleBits;
    return CWindowImpl<CEnHancedList>::Create(parent, &rect, nullptr, style, 0, id);
}

// A new row height or width discards all rows, so set these before filling the list. Spacing and
// frame width only repaint; the window keeps its size until the next AdjustSize.
void CEnHancedList::ModifyProperty(UINT type, LONG_PTR value) noexcept {
    const int number = static_cast<int>(value);
    const COLORREF color = static_cast<COLORREF>(value);
    switch (type) {
    case kElpTextColor: m_crText = color; break;
    case kElpRowBackground: m_crRowBk = color; break;
    case kElpListBackground: m_crListBk = color; break;
    case kElpRowHeight:
        // The row must be taller than the font: with a font height of 16, 16 is ignored and 17 is
        // taken.
        if (number <= FontHeight()) break;
        m_nRowHeight = number;
        DeleteAllItems();
        AdjustSize();
        break;
    case kElpWidth:
        m_nWidth = number;
        DeleteAllItems();
        AdjustSize();
        break;
    case kElpSpacing: m_nSpacing = number; break;
    case kElpFrameWidth: m_nFrameWidth = number; break;
    case kElpFrameColor: m_crFrame = color; break;
    case kElpHighlightBackground: m_crHotBk = color; break;
    case kElpHighlightTextColor: m_crHotText = color; break;
    default: DebugTrace(L"[EnhancedList] unknown property type %u", type); break;
    }
    if (m_hWnd) Invalidate(TRUE);
}

void CEnHancedList::DeleteAllItems() noexcept {
    if (m_hWnd) SendMessage(LVM_DELETEALLITEMS);
    // The old index would point at a row that no longer exists. Rows added after this stay
    // unpainted until AdjustSize.
    m_nHotItem = -1;
    m_bRowsShown = false;
}

void CEnHancedList::AdjustSize() noexcept {
    m_bRowsShown = true;
    if (!m_hWnd) return;
    const RECT insets = RowsInsets();
    const int count = GetItemCount();
    const int width = m_nWidth + 2 * m_nSpacing + insets.left + insets.right;
    // There is one gap above each row and one after the last: 3 rows of 20 with spacing 2 and
    // frame 1 give 22 * 3 + 2 + 1 + 1 = 70.
    const int height = (m_nRowHeight + m_nSpacing) * count + m_nSpacing + insets.top + insets.bottom;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
}

void CEnHancedList::DrawFrame(int left, int top, int right, int bottom, HDC dc) noexcept {
    const int w = m_nFrameWidth;
    if (w <= 0) return;
    // A wide pen is centred on its line: the line runs half the width inside the edges.
    const int d = w / 2, e = (w % 2 == 0) ? d : d + 1;
    platform::UniqueGdiObject pen(CreatePen(PS_SOLID, w, m_crFrame));
    platform::SelectScope select(dc, pen.get());
    const POINT points[] = {{left, top + d}, {right - e, top + d}, {right - e, bottom - e}, {left + d, bottom - e},
                            {left + d, top - d}};
    Polyline(dc, points, 5);
}

int CEnHancedList::GetItemCount() const noexcept {
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring CEnHancedList::GetItemText(int row) const {
    if (row < 0 || row >= GetItemCount()) return {};
    wchar_t text[kMaxItemText + 1] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    // The count includes the terminator; longer text is cut to 260 characters.
    item.cchTextMax = kMaxItemText + 1;
    ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Steps through count + 1 places, the last of which is no row, so nothing is hot there. With 3
// rows, down from -1 gives 0, 1, 2, 3 and then 0 again; up from 0 gives 3, then 2. Any key but
// VK_UP counts as down.
int CEnHancedList::NextHotItem(int current, UINT key, int count) noexcept {
    if (count <= 0) return 0;
    if (current < -1 || current > count) current = -1;  // put out of range from outside: none
    if (key == VK_UP) {
        if (current < 0) return count - 1;
        return current == 0 ? count : current - 1;
    }
    return (current + 1) % (count + 1);
}

LRESULT CEnHancedList::OnCreate(UINT, WPARAM, LPARAM, BOOL&) noexcept {
    const LRESULT result = DefWindowProc();
    // The class's cursor, so every list of the class shows it.
    SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_HAND)));
    return result;
}

LRESULT CEnHancedList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    if (GetItemCount() > 0) DeleteAllItems();
    // Leaves the message to the control's own procedure as well.
    handled = FALSE;
    return 0;
}

// Any click in the list hides it, beside a row too, and the control still gets the message.
void CEnHancedList::OnLButtonDown(UINT, CPoint) noexcept {
    ShowWindow(SW_HIDE);
    SetMsgHandled(FALSE);
}

void CEnHancedList::OnMouseMove(UINT, CPoint point) noexcept {
    if (!m_bTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        // Set only on success, so a failed request is tried again at the next move. OnMouseLeave
        // clears it, because the system drops the request once it has reported the leave.
        m_bTracking = TrackMouseEvent(&track) != FALSE;
    }
    LVHITTESTINFO info = {};
    info.pt = point;
    SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    // OnHitTest sets this flag only when the hot row changes, so moves within one row repaint
    // nothing. It relies on info starting zeroed.
    if (info.flags & LVHT_ONITEMLABEL) InvalidateRect(&m_rcHot, FALSE);
    SetMsgHandled(FALSE);
}

void CEnHancedList::OnMouseLeave() noexcept {
    m_bTracking = false;
    SetMsgHandled(FALSE);
}

LRESULT CEnHancedList::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) noexcept {
    // WM_PRINTCLIENT, and WM_PAINT when a picture is taken, bring the DC in wParam.
    platform::PaintScope paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    if (!paint.dc()) return 0;
    const CRect clip = paint.area();
    // These objects are destroyed in reverse order: the font is deselected before this DC goes,
    // and this DC goes before the paint ends.
    CMemoryDC dc(paint.dc(), clip);
    FillColor(dc, clip, m_crListBk);
    CRect client;
    GetClientRect(&client);
    DrawFrame(client.left, client.top, client.right, client.bottom, dc);
    const int count = GetItemCount();
    if (count <= 0 || !m_bRowsShown) return 0;
    HFONT font = GetFont();
    platform::SelectScope selectFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < count; ++row) {
        const CRect rect = RowRect(row, count);
        RECT common;
        // Rows outside the area to paint are skipped before their text is fetched.
        if (!IntersectRect(&common, &rect, &clip)) continue;
        DrawRow(dc, row, rect, row == m_nHotItem);
    }
    return 0;
}

LRESULT CEnHancedList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) noexcept {
    if (!MoveHotItem(static_cast<UINT>(wParam))) handled = FALSE;
    return 0;
}

// A point on no row returns -1 and leaves the hot row as it was, so the highlight stays when the
// mouse moves into a gap or out of the list.
LRESULT CEnHancedList::OnHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
    if (!info) {
        DebugTrace(L"[EnhancedList] LVM_HITTEST without a record");
        return -1;
    }
    const int count = GetItemCount();
    const int row = RowAt(info->pt, count);
    if (row < 0) return -1;
    if (row != m_nHotItem) {
        if (m_nHotItem >= 0) {
            const CRect band = RowBand(m_nHotItem);
            InvalidateRect(&band, FALSE);
        }
        info->flags = LVHT_ONITEMLABEL;
        m_nHotItem = row;
        const CRect area = RowsArea();
        // Starts at the gap above the row: in the 70 pixel list, row 1 is drawn from 25 to 45 and
        // this area runs from 23 to 45.
        m_rcHot = CRect(area.left + m_nSpacing, area.top + (m_nRowHeight + m_nSpacing) * row, area.right - m_nSpacing,
                        area.bottom - ((m_nRowHeight + m_nSpacing) * (count - row - 1) + m_nSpacing));
        OnHotItemChanged();
    }
    return m_nHotItem;
}

LRESULT CEnHancedList::OnSetTypedText(UINT, WPARAM, LPARAM lParam, BOOL&) noexcept {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    if (!text) {
        DebugTrace(L"[EnhancedList] typed text without a string: cleared");
        m_strTypedText.clear();
        return 0;
    }
    try {
        // Stops at the terminator or after 1024 characters, whichever comes first. The copy may
        // throw, which must not leave a noexcept handler.
        m_strTypedText.assign(text, wcsnlen(text, kMaxTypedText));
    } catch (...) {
        DebugTrace(L"[EnhancedList] typed text not kept: out of memory");
        m_strTypedText.clear();
    }
    return 0;
}

RECT CEnHancedList::RowsInsets() const noexcept {
    return RECT{m_nFrameWidth, m_nFrameWidth, m_nFrameWidth, m_nFrameWidth};
}

void CEnHancedList::DrawRow(HDC dc, int row, const CRect& rect, bool hot) noexcept {
    FillColor(dc, rect, hot ? m_crHotBk : m_crRowBk);
    SetTextColor(dc, hot ? m_crHotText : m_crText);
    std::wstring text;
    // GetItemText allocates and may throw; the row then keeps its background without text.
    try {
        text = GetItemText(row);
    } catch (...) {
        return;
    }
    RECT textRect = rect;
    textRect.left += TextIndent();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// The bottom is measured upwards from the end of the area, so a row is exactly m_nRowHeight tall
// only at the size AdjustSize gave the window.
CRect CEnHancedList::RowRect(int row, int count) const noexcept {
    const CRect area = RowsArea();
    const int pitch = m_nRowHeight + m_nSpacing;
    return CRect(area.left + m_nSpacing, area.top + pitch * row + m_nSpacing, area.right,
                 area.bottom - (pitch * (count - row - 1) + m_nSpacing));
}

CRect CEnHancedList::RowsArea() const noexcept {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    const RECT insets = RowsInsets();
    return CRect(client.left + insets.left, client.top + insets.top, client.right - insets.right,
                 client.bottom - insets.bottom);
}

int CEnHancedList::RowAt(POINT point, int count) const noexcept {
    const CRect area = RowsArea();
    if (!area.PtInRect(point)) return -1;
    const int pitch = m_nRowHeight + m_nSpacing;
    if (pitch <= 0) return -1;
    const int y = point.y - area.top;
    // The gap belongs to no row. With pitch 22 and spacing 2, y = 23 leaves 1 and misses, while y
    // = 24 is the first line of row 1.
    if (y % pitch < m_nSpacing || y / pitch >= count) return -1;
    return y / pitch;
}

// The frame inset is not added, so the band starts slightly above the row. Spacing and kBandExtra
// at the bottom make up for it as long as the inset is no larger than their sum.
CRect CEnHancedList::RowBand(int row) const noexcept {
    CRect client;
    GetClientRect(&client);
    const int top = row * m_nRowHeight + (row + 1) * m_nSpacing;
    return CRect(client.left, top, client.right, top + m_nRowHeight + m_nSpacing + kBandExtra);
}

bool CEnHancedList::MoveHotItem(UINT key) noexcept {
    if (key != VK_UP && key != VK_DOWN) return false;
    if (m_nHotItem >= 0) {
        const CRect band = RowBand(m_nHotItem);
        InvalidateRect(&band, FALSE);
    }
    // The result may equal the row count; its band then lies below the last row and no row is
    // drawn hot.
    m_nHotItem = NextHotItem(m_nHotItem, key, GetItemCount());
    const CRect band = RowBand(m_nHotItem);
    InvalidateRect(&band, FALSE);
    return true;
}

int CEnHancedList::FontHeight() const noexcept {
    platform::WindowDc dc(m_hWnd);
    // Without a DC the height is 0, and ModifyProperty then accepts any positive row height.
    if (!dc) return 0;
    HFONT font = m_hWnd ? GetFont() : nullptr;
    platform::SelectScope select(dc.dc(), font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc.dc(), &metrics);
    return metrics.tmHeight;
}

void CEnHancedList::FillColor(HDC dc, const RECT& rect, COLORREF color) noexcept {
    platform::UniqueGdiObject brush(CreateSolidBrush(color));
    ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}
