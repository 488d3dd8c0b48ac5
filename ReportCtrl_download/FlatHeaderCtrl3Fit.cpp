// The flat header's widths: item limits, content widths, the flex column, fit mode and the
// confinement of the mouse while a divider is dragged.
#include "ReportCtrl_download/FlatHeaderCtrl3.h"

#include <algorithm>

#include "module/HostLog.h"
#include "platform/GdiScope.h"

namespace {

// Room for an item image: the header refuses image lists.
constexpr int kImageWidth = 0;

int WidthOf(const RECT& r) { return r.right - r.left; }

}  // namespace

BOOL CFlatHeaderCtrl3::SetItemEx(int index, const FlatHeaderItemInfo& info) {
    FlatHeaderItemInfo* record = Record(index);
    if (!record) return FALSE;
    HDITEMW item;
    wchar_t title[kTitleChars];
    if (!ReadItem(index, &item, title)) return FALSE;
    int width = item.cxy;
    if (info.flags & kFlatItemFitContent) width = ComputeItemWidth(item, (info.flags & kFlatItemSortRoom) != 0);
    if (!(info.flags & kFlatItemFixedWidth)) width = ClampItemWidth(width, info.minWidth, info.maxWidth);
    // Stored first: the owner may read the record while it hears of the new width.
    *record = info;
    if (width != item.cxy) SetItemWidth(index, width);
    return TRUE;
}

int CFlatHeaderCtrl3::ComputeItemWidth(const HDITEMW& item, BOOL withSortMark) {
    int width = m_margin;
    if (item.fmt & HDF_IMAGE) width += kImageWidth + m_margin;
    BITMAP bitmap;
    if ((item.fmt & HDF_BITMAP) && item.hbm && GetObjectW(item.hbm, sizeof(bitmap), &bitmap)) {
        width += bitmap.bmWidth + m_margin;
    }
    if (withSortMark) width += m_sortRoom + m_margin;
    if (item.pszText && item.pszText != LPSTR_TEXTCALLBACKW && item.pszText[0] && (item.fmt & HDF_STRING)) {
        platform::WindowDc dc(m_hWnd);
        platform::SelectScope font(dc.dc(), CWindow::GetFont());
        SIZE extent = {};
        if (dc && GetTextExtentPoint32W(dc.dc(), item.pszText, lstrlenW(item.pszText), &extent)) {
            width += extent.cx + m_margin;
        }
    }
    return width;
}

LRESULT CFlatHeaderCtrl3::OnLayout(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    RECT* prc = layout ? layout->prc : nullptr;
    if (prc && m_bWidenLayout) prc->right += 2 * GetSystemMetrics(SM_CXBORDER);
    if (prc && m_bFitMode) {
        const int stored = WidthOf(m_headerRect), now = WidthOf(*prc);
        m_headerRect = *prc;
        if (stored > 0 && stored != now) FitProportional(stored < now);
    }
    const LRESULT result = DefWindowProc(msg, wParam, lParam);
    const int count = GetItemCount();
    if (!m_bFitMode && prc && count > 0 && m_flexPos >= 0 && m_flexPos < count) {
        // The flex item follows the header; what its owner gave it stays its preferred width.
        // A width set here can bring a scroll bar or take it away, and the owner's layout
        // for that comes back here before this one ends: the flag is restored, not cleared.
        const BOOL following = m_bFollowingLayout;
        m_bFollowingLayout = TRUE;
        const int flex = OrderToIndex(m_flexPos);
        int others = 0;
        for (int i = 0; i < count; ++i) {
            if (i != flex) others += ItemWidth(i);
        }
        // A fixed item reports its current width as its minimum; the flex item's floor is the
        // width its owner gave it, or it could never narrow again once it had widened.
        const FlatHeaderItemInfo* record = Record(flex);
        int minWidth = record ? record->minWidth : 0;
        if (record && (record->flags & kFlatItemFixedWidth)) minWidth = m_items[static_cast<size_t>(flex)].preferredWidth;
        const int width = FlexItemWidth(WidthOf(*prc), others, minWidth);
        if (width != ItemWidth(flex)) SetItemWidth(flex, width);
        m_bFollowingLayout = following;
    }
    return result;
}

std::vector<HeaderItemWidth> CFlatHeaderCtrl3::ItemsInDisplayOrder() {
    const int count = GetItemCount();
    std::vector<HeaderItemWidth> items;
    if (count <= 0) return items;
    std::vector<int> order(static_cast<size_t>(count));
    if (!GetOrderArray(count, order.data())) {
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    }
    items.reserve(order.size());
    for (int index : order) {
        FlatHeaderItemInfo info;
        const bool known = GetItemEx(index, &info) != FALSE;
        items.push_back(HeaderItemWidth{index, ItemWidth(index), known ? info.minWidth : 0, known ? info.maxWidth : 0});
    }
    return items;
}

void CFlatHeaderCtrl3::FitProportional(BOOL grew) {
    std::vector<HeaderItemWidth> items = ItemsInDisplayOrder();
    for (HeaderItemWidth& item : items) {
        const ItemState& state = m_items[static_cast<size_t>(item.index)];
        item.preferred = state.preferredWidth;
        // A fixed item keeps the width it was given, not one a layout gave it since.
        if (state.info.flags & kFlatItemFixedWidth) item.minWidth = item.maxWidth = state.preferredWidth;
    }
    const ProportionalFit fit = ComputeProportionalFit(items, WidthOf(m_headerRect), m_flexPos, grew != FALSE);
    const BOOL following = m_bFollowingLayout;
    m_bFollowingLayout = TRUE;
    for (size_t p = 0; p < items.size(); ++p) {
        if (FlatHeaderItemInfo* record = Record(items[p].index)) record->maxWidth = fit.maxima[p];
        if (fit.widths[p] != items[p].width) SetItemWidth(items[p].index, fit.widths[p]);
    }
    m_bFollowingLayout = following;
}

void CFlatHeaderCtrl3::SizeToHeaderRect() noexcept {
    // Before the first layout in fit mode there is no rectangle to take.
    if (IsRectEmpty(&m_headerRect)) return;
    SetWindowPos(nullptr, 0, 0, WidthOf(m_headerRect), m_headerRect.bottom - m_headerRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFlatHeaderCtrl3::FitColumnsToWidth(int from) {
    SizeToHeaderRect();
    const std::vector<HeaderItemWidth> items = ItemsInDisplayOrder();
    const int count = static_cast<int>(items.size());
    if (count == 0) return;
    int start = -1;
    for (int p = 0; p < count && from >= 0; ++p) {
        if (items[static_cast<size_t>(p)].index == from) start = p;
    }
    if (start < 0 || start == count - 1) start = from = -1;
    const std::vector<HeaderItemWidth> fitted(items.begin() + (start + 1), items.end());
    int minimums = 0;
    for (const HeaderItemWidth& item : fitted) minimums += item.minWidth;
    RECT parent = {};
    ::GetClientRect(GetParent(), &parent);
    if (WidthOf(parent) <= 0) return;
    int target = std::max(WidthOf(parent), minimums);
    m_bFitting = TRUE;
    if (from >= 0) {
        // The dragged item keeps to the space the items after it leave at their minimums.
        RECT rect = {};
        GetItemRect(from, &rect);
        const HeaderItemWidth& resized = items[static_cast<size_t>(start)];
        const int width = ClampResizedWidth(resized, rect.left, target, minimums);
        if (width != resized.width) SetItemWidth(from, width);
        target -= rect.left + width;
    }
    const std::vector<int> widths = FitWidthsToTarget(fitted, target);
    for (size_t i = 0; i < fitted.size(); ++i) {
        SetItemWidth(fitted[i].index, widths[i]);
        VYRO_LOG(2, L"列：%d, 重新计算的宽度:%d", fitted[i].index, widths[i]);
    }
    SizeToHeaderRect();
    m_bFitting = FALSE;
}

void CFlatHeaderCtrl3::ConfineDividerDrag(POINT press) {
    const std::vector<HeaderItemWidth> items = ItemsInDisplayOrder();
    RECT client = {}, item = {}, clip = {};
    GetClientRect(&client);
    if (m_hotOrder < 0 || !GetItemRect(m_hotItem, &item)) return;
    const DividerLimits limits = DividerTrackLimits(items, m_hotOrder, m_bFitMode != FALSE, WidthOf(client));
    MapWindowPoints(nullptr, reinterpret_cast<POINT*>(&item), 2);
    ClientToScreen(&press);
    // The vertical bounds of a confinement already in force stay.
    if (!GetClipCursor(&clip) || !DividerClipRange(item, press.x, limits, &clip.left, &clip.right)) return;
    if (ClipCursor(&clip)) m_bClipping = TRUE;
}
