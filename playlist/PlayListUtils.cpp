/*
 * Reads and changes playlist rows, moves the row control's scroll position, and fetches host
 * services. Most row helpers take a tree handle, let ReadRow turn it into the current row index,
 * and then work on an RPTITEM holding just the fields they asked for. Questions about a row's node
 * go through the pointer kept in the item's lParam, which is then asked for the interface needed.
 * The row helpers are static and work from the control passed in; m_factory, fetched once at
 * construction, is the single member used here.
 */
#include "playlist/PlayListUtils.h"

#include "host/IChannelInfo.h"
#include "host/IKyLStat.h"
#include "host/ILocalFileInfo.h"
#include "host/ILocalChannelManager.h"
#include "host/IPlayListNode.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/Result.h"

namespace {

constexpr wchar_t kShowModalDialog[] = L"showModalDialog";

// The row's first cell with the fields of mask; false when the row is gone.
bool ReadRow(CReportCtrl3* ctrl, HRPTITEM row, UINT mask, RPTITEM* item) noexcept {
    if (!ctrl || !row) return false;
    // The handle names the row but the model reads items by index, so the index is looked up
    // afresh on each call and not kept.
    const int index = ctrl->Model().GetItemIndex(row);
    if (index < 0) return false;
    item->mask = mask;
    item->row = index;
    item->subitem = 0;
    return ctrl->Model().GetItem(item) != FALSE;
}

}  // namespace

CPlayListUtils::CPlayListUtils() {
    // The result is not checked: on failure m_factory stays null, and IsFavoriteRecord then
    // answers false.
    GetHostService(kChannelManagerFactoryContract, &m_factory);
}

CPlayListUtils::~CPlayListUtils() = default;

int CPlayListUtils::GetItemLevel(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    if (!ReadRow(ctrl, row, RPTIF_CHECK, &item)) return 0;
    return item.check;
}

long CPlayListUtils::GetNodeType(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    // Both sources are read at once. A node answering IPlayListNode decides; otherwise the row's
    // own value2 does, also for a node without that interface.
    if (!ReadRow(ctrl, row, RPTIF_PARAM | RPTIF_VALUE2, &item)) return 0;
    auto* node = reinterpret_cast<IDispatch*>(item.lParam);
    CComPtr<IPlayListNode> playListNode;
    if (node && SUCCEEDED(node->QueryInterface(__uuidof(IPlayListNode), reinterpret_cast<void**>(&playListNode))) &&
        playListNode) {
        long kind = 0;
        // A failing node gives 0 and does not fall back to value2.
        if (FAILED(playListNode->GetKind(&kind))) return 0;
        return kind;
    }
    return item.value2;
}

IDispatch* CPlayListUtils::GetRowNode(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    if (!ReadRow(ctrl, row, RPTIF_PARAM, &item)) return nullptr;
    return reinterpret_cast<IDispatch*>(item.lParam);
}

UINT CPlayListUtils::GetRowState(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    if (!ReadRow(ctrl, row, RPTIF_STATE, &item)) return 0;
    return item.state;
}

long CPlayListUtils::GetRowChannelId(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IChannelInfo> channel;
    long id = 0;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) channel->GetId(&id);
    return id;
}

long CPlayListUtils::GetRowLocalFileId(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<ILocalFileInfo> file;
    long id = 0;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &file)) && file) file->GetId(&id);
    return id;
}

HRPTITEM CPlayListUtils::GetTopLevelItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || row == RPTI_ROOT) return nullptr;
    HRPTITEM current = row;
    for (;;) {
        HRPTITEM parent = ctrl->Model().GetNextItem(current, RPTGN_PARENT);
        // The test looks at the parent, never at the row passed in. With root > group G > A > B,
        // both B and A give A, while G gives G.
        if (!parent || parent == RPTI_ROOT || IsGroupRowId(GetNodeType(ctrl, parent))) return current;
        current = parent;
    }
}

// Unlike GetTopLevelItem this climbs through group rows: with root > group G > A > B, both B and A
// give G, and G itself gives null.
HRPTITEM CPlayListUtils::GetRootAncestor(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || row == RPTI_ROOT) return nullptr;
    HRPTITEM parent = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
    if (!parent || parent == RPTI_ROOT) return nullptr;
    HRPTITEM current = parent;
    for (;;) {
        parent = ctrl->Model().GetNextItem(current, RPTGN_PARENT);
        if (!parent || parent == RPTI_ROOT) return current;
        current = parent;
    }
}

namespace {

// Turns an index into the answer of the two callers below. A row without a node still returns its
// index, with *node left null, so callers must test both.
int HandOutRowNode(CReportCtrl3* ctrl, int index, IDispatch** node) noexcept {
    if (index < 0) return RPT_NOROW;
    auto* data = reinterpret_cast<IDispatch*>(ctrl->Model().GetItemData(index));
    // The row's pointer is borrowed, so a reference is added for the caller, who must release it.
    if (data && node) {
        data->AddRef();
        *node = data;
    }
    return index;
}

}  // namespace

int CPlayListUtils::GetSelectedNode(CReportCtrl3* ctrl, IDispatch** node) noexcept {
    if (node) *node = nullptr;
    if (!ctrl) return RPT_NOROW;
    return HandOutRowNode(ctrl, ctrl->Model().GetFirstSelectedItem(), node);
}

int CPlayListUtils::GetNodeAtPoint(CReportCtrl3* ctrl, POINT point, IDispatch** node) noexcept {
    if (node) *node = nullptr;
    if (!ctrl) return RPT_NOROW;
    // A real hit test: RowFromPoint would take the first or last row for a point beside them.
    RPTHITTESTINFO hit;
    hit.pt = point;
    return HandOutRowNode(ctrl, ctrl->Model().HitTest(&hit), node);
}

bool CPlayListUtils::IsChannelType7(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) return false;
    long type = 0;
    return SUCCEEDED(channel->GetChannelType(&type)) && type == 7;
}

bool CPlayListUtils::SetRowStateBits(CReportCtrl3* ctrl, HRPTITEM row, UINT bits, bool clear) noexcept {
    RPTITEM item;
    if (!ReadRow(ctrl, row, RPTIF_STATE, &item)) return false;
    // With state 6 and bits 2, clear gives 4; with state 4 and bits 2, setting gives 6. The mask
    // from ReadRow still names only the state, so SetItem is asked to write nothing else.
    item.state = clear ? (item.state & ~bits) : (item.state | bits);
    return ctrl->Model().SetItem(&item) != FALSE;
}

bool CPlayListUtils::SetCloudStatus(CReportCtrl3* ctrl, HRPTITEM row, long status) noexcept {
    RPTITEM item;
    if (!ReadRow(ctrl, row, RPTIF_STATE, &item)) return false;
    // Old bits go and the new one comes in a single write, so the row never holds two cloud states
    // or none in between.
    item.state = (item.state & ~ROWSTATE_CLOUD_ALL) | CloudStatusStateBit(status);
    return ctrl->Model().SetItem(&item) != FALSE;
}

int CPlayListUtils::KeepHotItemInView(CReportCtrl3* ctrl, HRPTITEM row, const PlayListHotItem& record) noexcept {
    if (!ctrl || !row || row != record.row) return 0;
    const int distance = record.position - record.top;
    const int position = ctrl->Model().IndexToPosition(ctrl->Model().GetItemIndex(row));
    // A distance below 1 means the row was at the top or no position was recorded. A position not
    // beyond the distance would need a scroll position of 0 or less.
    if (distance < 1 || position <= distance) return 0;
    // Recorded at position 12 with top 8, the distance is 4; if the row is now at 15, the view
    // scrolls to 11 and the row is again 4 below the top.
    ctrl->Model().SetScrollPos(SB_VERT, position - distance);
    return 1;
}

bool CPlayListUtils::CountVisibleRows(CReportCtrl3* ctrl, HRPTITEM first, int* count) noexcept {
    if (!ctrl || !count) return false;
    CReportModel& model = ctrl->Model();
    // Walks first and its following siblings, not first's subtree alone. Children come before the
    // next sibling, so rows are counted in display order.
    for (HRPTITEM row = first; row; row = model.GetNextItem(row, RPTGN_NEXT)) {
        const int index = model.GetItemIndex(row);
        if (index < 0 || !model.IsItemVisible(index, TRUE)) return false;
        ++*count;
        if (model.IsItemExpanded(index) && model.ItemHasChildren(row)) {
            // A false from the children ends the whole walk, leaving in *count the rows found up
            // to there. The count is never reset here, so the outermost caller must start it.
            if (!CountVisibleRows(ctrl, model.GetNextItem(row, RPTGN_CHILD), count)) return false;
        }
    }
    return true;
}

int CPlayListUtils::ScrollSubtreeIntoView(CReportCtrl3* ctrl, HRPTITEM row, int minVisible) noexcept {
    if (!ctrl || !row || minVisible <= 0) return 0;
    CReportModel& model = ctrl->Model();
    if (model.GetItemIndex(row) < 0) return 0;
    const int shown = model.GetVisibleChildCount(row, TRUE);
    // With minVisible 5 and 3 shown children, want is 4: the row and its children. If 2 rows are
    // wholly visible, the view moves down by 2.
    const int want = shown > minVisible ? minVisible : shown + 1;
    int count = 0;
    // The returned bool is ignored on purpose: an early stop still leaves the number of rows in
    // view, which is all that is compared.
    CountVisibleRows(ctrl, row, &count);
    if (want <= count) return 0;
    model.SetScrollPos(SB_VERT, model.GetScrollPos(SB_VERT) + want - count);
    return 1;
}

void CPlayListUtils::ShowModalDialog(const VARIANT& a, const VARIANT& b, const VARIANT& c) noexcept {
    CComPtr<IDispatch> window;
    if (FAILED(GetMainWindow(&window)) || !window) return;
    // These are plain structure copies, so the caller still owns any strings or objects in them
    // and only result is cleared here.
    VARIANT args[3] = {a, b, c};
    VARIANT result;
    VariantInit(&result);
    InvokeScriptMember(window, kShowModalDialog, DISPATCH_METHOD, args, 3, &result);
    VariantClear(&result);
}

void CPlayListUtils::SendStatistics(BSTR key) noexcept {
    CComPtr<IKyLStat> statistics;
    if (SUCCEEDED(GetHostService(kStatisticsContract, &statistics)) && statistics) statistics->SendStat(key);
    // Freed on both paths, even when the service is absent, so the caller must not use or free the
    // key afterwards.
    SysFreeString(key);
}

bool CPlayListUtils::IsFavoriteRecord(long id, VARIANT_BOOL flag) noexcept {
    if (!m_factory) return false;
    CComPtr<IDispatch> answer;
    if (FAILED(m_factory->GetFavoriteList(&answer)) || !answer) return false;
    CComQIPtr<ILocalChannelManager> store(answer);
    CComPtr<IDispatch> record;
    // A successful FindItem that yields no record counts as not found.
    return store && SUCCEEDED(store->FindItem(flag, id, &record)) && record;
}

HRESULT CPlayListUtils::GetPlayer(IKyP** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    // Success with a null pointer is also turned into E_FAIL, so S_OK guarantees a usable player.
    if (FAILED(GetHostService(kPlayerServiceName, out)) || !*out) return E_FAIL;
    return S_OK;
}

HRESULT CPlayListUtils::GetPlayInfo(IKyPlayingInfo** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    CComPtr<IKyP> player;
    CComPtr<IUnknown> item;
    // Each step depends on the one before; having no playing item is reported as E_FAIL, like a
    // missing player.
    if (FAILED(GetPlayer(&player)) || FAILED(player->GetPlayingItem(&item)) || !item) return E_FAIL;
    return SUCCEEDED(item->QueryInterface(__uuidof(IKyPlayingInfo), reinterpret_cast<void**>(out))) && *out ? S_OK : E_FAIL;
}

HRESULT CPlayListUtils::GetLocalManager(IKyChLocalManager** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    // Asked of the host on each call, unlike m_factory, so the caller gets its own pointer to
    // release.
    if (FAILED(GetHostService(kLocalManagerContract, out)) || !*out) return E_FAIL;
    return S_OK;
}
