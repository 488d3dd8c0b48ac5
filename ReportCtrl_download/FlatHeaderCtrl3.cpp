#include "ReportCtrl_download/FlatHeaderCtrl3.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "graphics/GfxDraw.h"
#include "ReportCtrl_download/FHDropWnd3.h"

namespace {

constexpr UINT kOnDivider = HHT_ONDIVIDER | HHT_ONDIVOPEN;
constexpr COLORREF kDropMarkerColor = RGB(255, 0, 0);

// The item record of HDM_INSERTITEM or HDM_SETITEM (A and W share their layout) with its width
// kept within 0 and kUnboundedWidth, so no sum of widths runs past an int: the caller's record
// when its width needs nothing, else `copy` with the fields its mask names.
LPARAM BoundedItemWidth(LPARAM lParam, HDITEMW* copy) noexcept {
    const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
    if (!item || !(item->mask & HDI_WIDTH) || (item->cxy >= 0 && item->cxy <= kUnboundedWidth)) return lParam;
    // A caller of an older header may pass a shorter record: only what the mask reaches is read.
    size_t size = offsetof(HDITEMW, iImage);
    if (item->mask & (HDI_IMAGE | HDI_ORDER)) size = offsetof(HDITEMW, type);
    if (item->mask & HDI_FILTER) size = offsetof(HDITEMW, pvFilter) + sizeof(item->pvFilter);
#ifdef HDI_STATE
    if (item->mask & HDI_STATE) size = sizeof(HDITEMW);
#endif
    *copy = HDITEMW();
    memcpy(copy, item, size);
    const int asked = copy->cxy;
    copy->cxy = std::max(0, std::min(asked, kUnboundedWidth));
    DebugTrace(L"header item width %d out of range: %d taken", asked, copy->cxy);
    return reinterpret_cast<LPARAM>(copy);
}

}  // namespace

CFlatHeaderCtrl3::CFlatHeaderCtrl3() noexcept : m_font(CGfxFont::Create(L"宋体", kGfxFontRegular, 12.0f)) {}

CFlatHeaderCtrl3::~CFlatHeaderCtrl3() {
    ReleaseDividerClip();
    if (m_dropWnd && m_dropWnd->IsWindow()) m_dropWnd->DestroyWindow();
}

int CFlatHeaderCtrl3::GetOwnerItemCount() { return 0; }

BOOL CFlatHeaderCtrl3::SetProperty(int id, DWORD value) noexcept {
    switch (id) {
    case 1: m_margin = static_cast<int>(value); break;
    case 2: m_sortRoom = LOWORD(value); break;
    case 3: m_bWidenLayout = value != 0; break;
    case 4:
    case 5:
    case 6:
    case 15: break;
    case 7:
        m_bFitMode = value != 0;
        if (value == 1) FitColumns();
        break;
    case 8: m_bSeparators = value != 0; break;
    case 9: m_flexPos = static_cast<int>(value); break;
    case 10: m_countItem = static_cast<int>(value); break;
    case 11: ColorRefToArgb(&m_textColor, value); break;
    case 12: ColorRefToArgb(&m_hotTextColor, value); break;
    case 13: m_bSortMark = value != 0; break;
    case 14: m_edgeInset = static_cast<int>(value); break;
    default: return FALSE;
    }
    Repaint();
    return TRUE;
}

FlatHeaderItemInfo* CFlatHeaderCtrl3::Record(int index) noexcept {
    return index >= 0 && static_cast<size_t>(index) < m_items.size() ? &m_items[static_cast<size_t>(index)].info : nullptr;
}

const FlatHeaderItemInfo* CFlatHeaderCtrl3::Record(int index) const noexcept {
    return const_cast<CFlatHeaderCtrl3*>(this)->Record(index);
}

BOOL CFlatHeaderCtrl3::GetItemEx(int index, FlatHeaderItemInfo* out) const {
    const FlatHeaderItemInfo* record = Record(index);
    if (!out || !record) return FALSE;
    *out = *record;
    if (out->flags & kFlatItemFixedWidth) out->minWidth = out->maxWidth = ItemWidth(index);
    return TRUE;
}

void CFlatHeaderCtrl3::SetSortColumn(int item, BOOL ascending) noexcept {
    m_sortItem = item;
    m_bSortAscending = ascending;
    Repaint();
}

int CFlatHeaderCtrl3::GetSortColumn(BOOL* ascending) const noexcept {
    if (ascending) *ascending = m_bSortAscending;
    return m_sortItem;
}

int CFlatHeaderCtrl3::GetHeight() const noexcept {
    RECT rect = {};
    GetWindowRect(&rect);
    return rect.bottom - rect.top;
}

BOOL CFlatHeaderCtrl3::IsItemClickable(int index) const noexcept {
    const FlatHeaderItemInfo* record = Record(index);
    return record && record->clickable != 0;
}

LRESULT CFlatHeaderCtrl3::OnInsertItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    const size_t at = std::min(static_cast<size_t>(wParam), m_items.size());
    try {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), ItemState());
    } catch (const std::bad_alloc&) {
        DebugTrace(L"header %p: no memory for the record of a new item", m_hWnd);
        return -1;
    }
    HDITEMW bounded;
    const LRESULT index = DefWindowProc(msg, wParam, BoundedItemWidth(lParam, &bounded));
    if (index < 0) {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(at));
        return index;
    }
    if (static_cast<size_t>(index) < m_items.size()) {
        m_items[static_cast<size_t>(index)].preferredWidth = ItemWidth(static_cast<int>(index));
    }
    return index;
}

LRESULT CFlatHeaderCtrl3::OnSetItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDITEMW bounded;
    const LRESULT result = DefWindowProc(msg, wParam, BoundedItemWidth(lParam, &bounded));
    const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
    if (result && item && (item->mask & HDI_WIDTH) && !m_bFollowingLayout && wParam < m_items.size()) {
        m_items[wParam].preferredWidth = ItemWidth(static_cast<int>(wParam));
    }
    return result;
}

LRESULT CFlatHeaderCtrl3::OnDeleteItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The system header refuses an index past its items; the records must not be cut there.
    if (wParam < m_items.size()) m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(wParam));
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CFlatHeaderCtrl3::OnSetHotDivider(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    int divider = static_cast<int>(lParam);
    if (wParam) {
        POINT point = {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ScreenToClient(&point);
        HDHITTESTINFO hit = {};
        hit.pt = point;
        const int item = HitTest(&hit);
        divider = -1;
        RECT rect;
        if (item >= 0 && GetItemRect(item, &rect)) {
            HDITEMW order = {};
            order.mask = HDI_ORDER;
            GetItem(item, &order);
            divider = order.iOrder + (point.x > (rect.left + rect.right) / 2 ? 1 : 0);
        }
    }
    PlaceDropMarker(divider);
    return divider;
}

void CFlatHeaderCtrl3::PlaceDropMarker(int divider) {
    const int count = GetItemCount();
    RECT client = {};
    GetClientRect(&client);
    if (divider < 0 || divider > count + 1) {
        if (m_dropWnd && m_dropWnd->IsWindow()) m_dropWnd->DestroyWindow();
        m_dropWnd.reset();
        return;
    }
    if (!m_dropWnd) {
        m_dropWnd.reset(new (std::nothrow) CFHDropWnd3(kDropMarkerColor));
        if (!m_dropWnd) return;
        m_dropWnd->Create(client.bottom - client.top);
    }
    // An empty header has no edges to stand on but its own left one.
    POINT at = {0, (client.bottom - client.top) / 2};
    RECT item;
    if (count > 0 && divider >= count) {
        if (GetItemRect(OrderToIndex(count - 1), &item)) at.x = item.right;
    } else if (count > 0) {
        if (GetItemRect(OrderToIndex(divider), &item)) at.x = item.left - 1;
    }
    ClientToScreen(&at);
    m_dropWnd->SetPosition(at.x, at.y);
}

LRESULT CFlatHeaderCtrl3::OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(msg, wParam, lParam);
    ReleaseDividerClip();
    // The items go with the window, so their records, the mouse's state and the layout go
    // too; a window made again for this object starts from no items.
    m_items.clear();
    m_hotItem = m_pressedItem = -1;
    m_bPressed = m_bTrackingDivider = m_bMouseInside = FALSE;
    m_headerRect = RECT{};
    // The sort marks stay with the object; the backgrounds and separators go with the window.
    for (SkinImage image : {kNormalBg, kSelectBg, kSeparator, kSeparatorSelect}) m_images[image].Clear();
    return result;
}

void CFlatHeaderCtrl3::HitTestHot(POINT client) {
    m_hitTest = HDHITTESTINFO();
    m_hitTest.pt = client;
    const int previous = m_hotItem;
    m_hotItem = HitTest(&m_hitTest);
    if (m_hotItem >= 0) {
        HDITEMW order = {};
        order.mask = HDI_ORDER;
        m_hotOrder = GetItem(m_hotItem, &order) ? order.iOrder : -1;
        const FlatHeaderItemInfo* record = Record(m_hotItem);
        m_bHotResizable = !(record && (record->flags & kFlatItemFixedWidth));
    }
    if (m_hotItem != previous) Invalidate(TRUE);
}

LRESULT CFlatHeaderCtrl3::OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(&point);
    HitTestHot(point);
    return DefWindowProc(msg, wParam, lParam);
}

BOOL CFlatHeaderCtrl3::OnSetCursor(HWND, UINT, UINT) {
    if ((m_hitTest.flags & kOnDivider) && m_hotItem >= 0 && !m_bHotResizable) {
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    // The divider cursors only where the user may resize: in fit mode.
    if (m_bFitMode) return static_cast<BOOL>(DefWindowProc());
    return TRUE;
}

void CFlatHeaderCtrl3::OnLButtonDown(UINT keys, CPoint point) {
    m_pressKeys = keys;
    // The press itself is hit-tested: the hot item of the last move may be stale when the
    // press comes without one (a message sent by another program).
    HitTestHot(point);
    m_pressedItem = m_hotItem;
    if (m_hotItem < 0) {
        DefWindowProc();
        return;
    }
    if (m_hitTest.flags & HHT_ONHEADER) {
        InvalidateItem(m_hotItem);
        m_bPressed = TRUE;
    }
    if (!(m_hitTest.flags & kOnDivider)) {
        DefWindowProc();
        return;
    }
    if (!m_bHotResizable) return;
    m_bPressed = TRUE;
    ConfineDividerDrag(point);
    m_bTrackingDivider = TRUE;
    DefWindowProc();
}

void CFlatHeaderCtrl3::OnLButtonUp(UINT keys, CPoint) {
    m_pressKeys = keys;
    m_bPressed = FALSE;
    const int pressed = m_pressedItem;
    m_pressedItem = -1;
    ReleaseDividerClip();
    if (m_hotItem >= 0 && (m_hitTest.flags & HHT_ONHEADER)) InvalidateItem(m_hotItem);
    DefWindowProc();
    if (m_bTrackingDivider && m_bFitMode) FitColumnsToWidth(pressed);
    // The system header moved the divider without HDM_SETITEM: the user's widths are taken here.
    if (m_bTrackingDivider) KeepWidthsAsPreferred();
    m_bTrackingDivider = FALSE;
}

void CFlatHeaderCtrl3::OnMouseMove(UINT, CPoint point) {
    if (!m_bMouseInside) {
        m_bMouseInside = TRUE;
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        TrackMouseEvent(&track);
        Invalidate(TRUE);
    }
    HitTestHot(point);
    // Only a divider drag goes on to the system header: it starts no item drag of its own.
    if (m_bPressed && (m_pressKeys & MK_LBUTTON) && m_hotItem >= 0 && m_bTrackingDivider) DefWindowProc();
}

void CFlatHeaderCtrl3::OnMouseLeave() {
    DefWindowProc();
    m_bMouseInside = FALSE;
    m_hotItem = -1;
    Invalidate(TRUE);
}

LRESULT CFlatHeaderCtrl3::OnCancelMode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    ReleaseDividerClip();
    return DefWindowProc(msg, wParam, lParam);
}

void CFlatHeaderCtrl3::OnCaptureChanged(HWND gaining) {
    // The system header takes the mouse when a drag begins; only losing it ends the confinement.
    if (gaining != m_hWnd) ReleaseDividerClip();
    SetMsgHandled(FALSE);
}

void CFlatHeaderCtrl3::ReleaseDividerClip() noexcept {
    if (!m_bClipping) return;
    m_bClipping = FALSE;
    ClipCursor(nullptr);
}

void CFlatHeaderCtrl3::InvalidateItem(int index) noexcept {
    RECT rect;
    if (GetItemRect(index, &rect)) InvalidateRect(&rect, TRUE);
}

int CFlatHeaderCtrl3::ItemWidth(int index) const noexcept {
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    return GetItem(index, &item) ? item.cxy : 0;
}

void CFlatHeaderCtrl3::KeepWidthsAsPreferred() noexcept {
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i].preferredWidth = ItemWidth(static_cast<int>(i));
}

void CFlatHeaderCtrl3::SetItemWidth(int index, int width) noexcept {
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    SetItem(index, &item);
}

BOOL CFlatHeaderCtrl3::ReadItem(int index, HDITEMW* item, wchar_t* title) const noexcept {
    *item = HDITEMW();
    title[0] = L'\0';
    item->mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_LPARAM | HDI_ORDER;
    item->pszText = title;
    item->cchTextMax = kTitleChars;
    if (!GetItem(index, item)) return FALSE;
    // The system header may answer with its own buffer instead of filling ours.
    if (item->pszText != title) {
        if (item->pszText && item->pszText != LPSTR_TEXTCALLBACKW) lstrcpynW(title, item->pszText, kTitleChars);
        item->pszText = title;
    }
    return TRUE;
}
