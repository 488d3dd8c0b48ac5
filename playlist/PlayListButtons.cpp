// The row buttons' actions and the hover toolbar's slide.
#include "playlist/PlayListWnd.h"

#include <algorithm>

#include "host/ILiveTvFolder.h"
#include "host/ILocalChannelManager.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListTypes.h"

namespace {

constexpr long kActionFavorite = 3;
constexpr long kLiveEntryKind = 1;  // the favourites store's kind of a live TV entry

void RedrawRowOf(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    const int index = ctrl ? ctrl->Model().GetItemIndex(row) : -1;
    if (index >= 0) ctrl->Model().RedrawItems(index, index);
}

}  // namespace

int CPlayListWnd::StartSlideAnimation(int rowIndex) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !m_hWnd) return 0;
    CReportModel& model = ctrl->Model();
    const HRPTITEM row = model.GetItemHandle(rowIndex);
    if (!row || !model.ItemHasChildren(row)) return 0;
    const int depth = model.GetItemLevel(rowIndex);
    bool qualifies = depth == 2;
    if (!qualifies && depth == 1 && m_listType == LISTTYPE_LOCALFILES) {
        AliveGuard alive(*this);
        qualifies = IsLocalToCloudList();
        // The page's answer may have come after the window or the row went.
        if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 0;
    }
    if (!qualifies) return 0;
    KillTimer(kTimerSlide);
    m_slideOffset = Style().itemToolBarEdge_width();
    SetTimer(kTimerSlide, kSlideInterval);
    return 1;
}

bool CPlayListWnd::OnSlideTimer(UINT_PTR id) noexcept {
    if (id != kTimerSlide) return false;
    CReportCtrl3* ctrl = GetReportCtrl();
    const int index = ctrl && m_hoverRow ? ctrl->Model().GetItemIndex(m_hoverRow) : -1;
    if (index < 0) {
        // Nothing is hovered (or the row went): the slide ends where it is.
        KillTimer(kTimerSlide);
        return true;
    }
    const int width = Style().itemToolBar_width();
    m_slideOffset += kSlideStep;
    if (m_slideOffset >= width) {
        m_slideOffset = width;
        KillTimer(kTimerSlide);
    }
    // Only the strip the toolbar covers changes: the rest of the row stays on the screen.
    const RECT strip = GetSlideFrameRect();
    if (IsRectEmpty(&strip) || !ctrl->Model().IsRedrawOn()) {
        ctrl->Model().RedrawItems(index, index);
    } else {
        ::InvalidateRect(ctrl->m_hWnd, &strip, FALSE);
    }
    return true;
}

RECT CPlayListWnd::GetSlideFrameRect() noexcept {
    RECT strip{};
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !m_hoverRow) return strip;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(m_hoverRow);
    RECT row{};
    if (index < 0 || !model.GetItemRect(index, 0, &row, 0)) return strip;
    // The toolbar is laid out from the right end of the cell the row is drawn in.
    const LONG right = ClipToRows(row).right - model.GetProperties().cellPadding;
    const RECT toolbar{std::max<LONG>(row.left, right - m_slideOffset), row.top, row.right, row.bottom};
    if (!IntersectRect(&strip, &toolbar, &model.GetRowsArea())) SetRectEmpty(&strip);
    return strip;
}

int CPlayListWnd::OnFavoriteButton(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return 0;
    AliveGuard alive(*this);
    SendStatistics(SysAllocString(L"playlist_btn_favorite"));
    if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 0;
    if (!IsActionAvailable(ctrl, row, kActionFavorite)) return 0;
    if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 0;
    CComPtr<ILiveTvEntry> entry;
    long id = 0;
    if (FAILED(QueryRowNode(ctrl, row, &entry)) || !entry || FAILED(entry->GetId(&id))) {
        DebugTrace(L"PlayList: the favourite button's row is no live TV entry");
        return 0;
    }
    CComPtr<ILocalChannelManager> store;
    if (!GetFavoriteList(&store)) return 0;
    CComPtr<IDispatch> held;
    const bool isFavorite = SUCCEEDED(store->FindItem(VARIANT_FALSE, id, &held)) && held;
    if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 0;
    return SetFolderEntryFavorite(ctrl, row, isFavorite ? 0 : 1);
}

int CPlayListWnd::OnEmptyPageRetry() noexcept {
    m_liveReload = 1;
    FilterList(LISTTYPE_LIVETV, true);
    return 1;
}

int CPlayListWnd::SetFolderEntryFavorite(CReportCtrl3* ctrl, HRPTITEM row, long favourite) noexcept {
    if (!ctrl || !row) return 1;
    CComPtr<ILiveTvEntry> entry;
    if (FAILED(QueryRowNode(ctrl, row, &entry)) || !entry) {
        DebugTrace(L"PlayList: a folder favourite asked for a row that is no live TV entry");
        return 0;
    }
    long id = 0;
    CComBSTR name;
    entry->GetId(&id);
    entry->GetName(&name);
    CComPtr<ILocalChannelManager> store;
    if (!GetFavoriteList(&store)) return 1;
    AliveGuard alive(*this);
    const HRESULT hr = favourite ? store->AddFolderEntry(0, 0, id, name, kLiveEntryKind, 0, 0)
                                 : store->RemoveItem(VARIANT_FALSE, id, -1, -1);
    if (FAILED(hr)) DebugTrace(L"PlayList: the favourites store refused entry %ld (0x%08lx)", id, hr);
    // The store may have told the host, and the host the window, before answering.
    if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 1;
    // The row's star follows what the store now holds.
    CComPtr<IDispatch> held;
    const bool heldNow = SUCCEEDED(store->FindItem(VARIANT_FALSE, id, &held)) && held;
    if (!alive || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 1;
    SetRowStateBits(ctrl, row, ROWSTATE_FAVORITE, !heldNow);
    RedrawRowOf(ctrl, row);
    return 1;
}
