// Switching between the lists, the view modes, the compare callbacks that order rows inside a
// group, and the sorted insertion of one new episode into an expanded programme.
#include "playlist/PlayListWnd.h"

#include <utility>
#include <vector>

#include "host/ICatalogInfo.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "module/NaturalCompare.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"

namespace {

// The node of a row of the control the callback sorts, borrowed.
IDispatch* CompareNode(LPARAM context, int row) noexcept {
    auto* window = reinterpret_cast<CPlayListWnd*>(context);
    CReportCtrl3* ctrl = window ? window->GetReportCtrl() : nullptr;
    return ctrl ? reinterpret_cast<IDispatch*>(ctrl->Model().GetItemData(row)) : nullptr;
}

// What the cloud callbacks read of a row; a row without a cloud task reads as zeros.
struct CloudKey {
    bool folder = false;
    LONGLONG time = 0;
    CComBSTR name;
};

CloudKey ReadCloudKey(IDispatch* node, bool withName) noexcept {
    CloudKey key;
    CComQIPtr<ICloudTaskInfo> task(node);
    if (!task) return key;
    VARIANT_BOOL folder = VARIANT_FALSE;
    if (SUCCEEDED(task->GetIsFolder(&folder))) key.folder = IsHostTrue(folder);
    task->GetCreateTime(&key.time);
    if (withName) task->GetName(&key.name);
    return key;
}

// The later time first; rows of equal times compare equal, so the control's stable sort keeps
// them in the order they were inserted.
int LaterFirst(LONGLONG a, LONGLONG b) noexcept { return a > b ? -1 : (a < b ? 1 : 0); }

LONGLONG RowTime(IDispatch* node) noexcept {
    LONGLONG time = 0;
    if (CComQIPtr<IChannelInfo> channel{node}) channel->GetTime(&time);
    else if (CComQIPtr<ILocalFileInfo> file{node}) file->GetTime(&time);
    return time;
}

// The times CompareByTime reads, taken once per row before a sort: the control asks about
// each row log2(n) times. Each time is kept with the node it was read from, so a row the
// control renumbered for the sort, or one not read before, is read at the comparison.
struct ReadTimes {
    const CReportModel* model = nullptr;
    int first = 0;                                       // item index of times[0]
    std::vector<std::pair<IDispatch*, LONGLONG>> times;  // by item index from first

    LONGLONG TimeOf(int row) const noexcept {
        auto* node = reinterpret_cast<IDispatch*>(model->GetItemData(row));
        const size_t at = static_cast<size_t>(row - first);
        if (row >= first && at < times.size() && times[at].first == node) return times[at].second;
        return RowTime(node);
    }
};

int CALLBACK CompareReadTimes(int row1, int, int row2, int, LPARAM context) {
    const auto* read = reinterpret_cast<const ReadTimes*>(context);
    return LaterFirst(read->TimeOf(row1), read->TimeOf(row2));
}

}  // namespace

void CPlayListWnd::FilterList(long listType, bool force) noexcept {
    ForgetPaintValues();
    VYRO_LOG(1, L"Filter list type=%d", listType);
    if (!force && listType == m_listType) return;
    m_listType = listType;
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;

    if (listType == LISTTYPE_LIVETV) {
        m_lastToggledRow = nullptr;
        m_accordionRow = nullptr;
        if (!m_channelManager) return;
        VARIANT_BOOL mustFetch = VARIANT_FALSE;
        m_channelManager->GetTvChannelsExpired(&mustFetch);
        if (m_liveReload == 1) {
            m_liveReload = 0;
            mustFetch = VARIANT_TRUE;
        }
        if (mustFetch == VARIANT_TRUE) {
            // The rows already there stay; the loading row covers them until the channels come.
            InsertSpecialRow(ctrl, RPTI_ROOT, RPTI_LAST, ROW_LIVELOADING, kPageRowExtraHeight);
            m_channelManager->RequestTvChannels();
            return;
        }
        // Other view modes keep the rows; in mode 0 the playing channel is shown.
        if (m_viewMode == VIEWMODE_FOLDER) BuildFolderView();
        else if (m_viewMode == VIEWMODE_WATCHDATE) ShowPlayingChannel();
        return;
    }

    if (listType == LISTTYPE_LOCALFILES) {
        AliveGuard alive(*this);
        const bool cloudView = IsLocalToCloudList();
        if (!alive || !(ctrl = GetReportCtrl())) return;
        if (cloudView) {
            ctrl->Model().DeleteAllItems();
            ShowCloudList(m_cloudRefreshPending);
            return;
        }
    }
    ctrl->Model().DeleteAllItems();
    // The new list starts at its top: its rows are laid out once, when all are in.
    ctrl->Model().BeginUpdate();
    try {
        GroupMap groups;
        BuildGroups(groups);
        InsertGroups(groups);
    } catch (...) {
        DebugTrace(L"PlayList::FilterList: list %ld not built: out of memory", listType);
    }
    if (!(ctrl = GetReportCtrl())) return;
    ctrl->Model().EndUpdate(FALSE);
    SetPlayingIds(0, 0);
    if (!RefreshPlayingMark()) MarkNewestAsPlaying();
    if (!(ctrl = GetReportCtrl())) return;
    if (listType == LISTTYPE_RECENT) RequestRecommendList(nullptr);
}

void CPlayListWnd::MarkNewestAsPlaying() noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    CComPtr<IChannelInfo> record;
    CComPtr<ILocalFileInfo> file;
    const bool haveRecord = GetLastRecord(&record);
    const bool haveFile = GetLastLocalFile(&file);
    if (!haveRecord && !haveFile) return;
    bool useFile = haveFile;
    if (haveRecord && haveFile) {
        LONGLONG recordTime = 0, fileTime = 0;
        record->GetTime(&recordTime);
        file->GetTime(&fileTime);
        useFile = recordTime < fileTime;
    }
    long id = 0;
    if (useFile) file->GetId(&id);
    else record->GetId(&id);
    if (HRPTITEM row = FindRowById(id, useFile)) SetPlayingFlag(ctrl, row, true, false);
}

void CPlayListWnd::SortList(long mode) noexcept {
    if (mode == m_viewMode) return;
    m_viewMode = mode;
    FilterList(m_listType, true);
}

void CPlayListWnd::SortListEx(long listType, long mode) noexcept {
    if (listType == m_listType && mode == m_viewMode) return;
    m_viewMode = mode;
    FilterList(listType, true);
}

int CALLBACK CPlayListWnd::CompareCloudByTime(int row1, int, int row2, int, LPARAM context) {
    const CloudKey a = ReadCloudKey(CompareNode(context, row1), false);
    const CloudKey b = ReadCloudKey(CompareNode(context, row2), false);
    if (a.folder != b.folder) return a.folder ? -1 : 1;
    return LaterFirst(a.time, b.time);
}

int CALLBACK CPlayListWnd::CompareCloudByName(int row1, int, int row2, int, LPARAM context) {
    const CloudKey a = ReadCloudKey(CompareNode(context, row1), true);
    const CloudKey b = ReadCloudKey(CompareNode(context, row2), true);
    if (a.folder != b.folder) return a.folder ? -1 : 1;
    return NaturalCompare(a.name.m_str ? a.name.m_str : L"", b.name.m_str ? b.name.m_str : L"");
}

int CALLBACK CPlayListWnd::CompareByTime(int row1, int, int row2, int, LPARAM context) {
    return LaterFirst(RowTime(CompareNode(context, row1)), RowTime(CompareNode(context, row2)));
}

bool CPlayListWnd::SortChildrenByTime(HRPTITEM parent, bool markShown) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return false;
    CReportModel& model = ctrl->Model();
    bool ordered = true;  // the children already stand later first
    ReadTimes read;
    read.model = &model;
    PFNRPTCOMPARE compare = &CompareReadTimes;
    LPARAM context = reinterpret_cast<LPARAM>(&read);
    try {
        std::vector<int> indices;  // of the children, in their order
        int first = -1, last = -1;
        for (HRPTITEM c = model.GetNextItem(parent, RPTGN_CHILD); c; c = model.GetNextItem(c, RPTGN_NEXT)) {
            const int index = model.GetItemIndex(c);
            indices.push_back(index);
            if (index < 0) continue;
            if (first < 0 || index < first) first = index;
            if (index > last) last = index;
        }
        if (first >= 0) {
            read.first = first;
            read.times.assign(static_cast<size_t>(last - first + 1), {nullptr, 0});
            bool any = false;
            LONGLONG before = 0;
            for (int index : indices) {
                if (index < 0) {
                    ordered = false;
                    continue;
                }
                auto* node = reinterpret_cast<IDispatch*>(model.GetItemData(index));
                const LONGLONG time = RowTime(node);
                read.times[static_cast<size_t>(index - first)] = {node, time};
                if (any && LaterFirst(before, time) > 0) ordered = false;
                before = time;
                any = true;
            }
        }
    } catch (...) {
        // Without the table every comparison reads its rows.
        compare = &CPlayListWnd::CompareByTime;
        context = reinterpret_cast<LPARAM>(this);
        ordered = false;
    }
    // A stable sort of rows in order leaves them so. What else it does, the sort mark and the
    // shown rows, an earlier sort of this update did already and the update's end redoes.
    if (ordered && markShown && !model.IsRedrawOn()) return false;
    const PFNRPTCOMPARE previous = model.GetSortCallback();
    const LPARAM previousContext = model.GetSortCallbackData();
    model.SetSortCallback(compare, context);
    model.SortItems(0, parent, TRUE, FALSE);
    model.SetSortCallback(previous, previousContext);
    return true;
}

void CPlayListWnd::InsertNewEpisode(long flag, long programmeId, long episodeId, IDispatch* node) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || flag != 0) return;
    HRPTITEM programme = FindRowById(programmeId, false);
    if (!programme || FindChannelItem(programme, episodeId, true, false, false)) return;
    if (!ctrl->Model().ItemHasChildren(programme)) return;
    CComQIPtr<IChannelInfo> channel(node);
    if (!channel) return;
    long order = 0, catalogId = 0, collectionId = 0;
    channel->GetOrderNumber(&order);
    channel->GetEpisodeCatalogId(&catalogId);
    channel->GetCollectionId(&collectionId);

    CReportModel& model = ctrl->Model();
    HRPTITEM parent = FindCatalogRowBy(programme, catalogId, IsEqual);
    if (!parent) {
        parent = programme;
        CComPtr<IDispatch> catalogNode;
        if (FindListNode(NODE_CATALOG, collectionId, catalogId, &catalogNode)) {
            CComQIPtr<ICatalogInfo> catalog(catalogNode);
            HRPTITEM greater = FindCatalogRowBy(programme, catalogId, IsGreater);
            HRPTITEM after = RPTI_LAST;
            if (greater) {
                HRPTITEM previous = model.GetNextItem(greater, RPTGN_PREVIOUS);
                after = previous ? previous : RPTI_FIRST;
            }
            if (HRPTITEM row = InsertCatalogRow(ctrl, catalog, programme, after, true)) parent = row;
        }
    }

    const bool reversed = (GetRowState(ctrl, GetTopLevelItem(ctrl, parent)) & ROWSTATE_REVERSED) != 0;
    HRPTITEM before = nullptr;
    for (HRPTITEM c = model.GetNextItem(parent, RPTGN_CHILD); c; c = model.GetNextItem(c, RPTGN_NEXT)) {
        const long kind = GetNodeType(ctrl, c);
        if (kind != NODE_CHANNEL && kind != NODE_VCHANNEL) continue;
        CComPtr<IChannelInfo> sibling;
        long siblingOrder = 0;
        if (SUCCEEDED(QueryRowNode(ctrl, c, &sibling)) && sibling) sibling->GetOrderNumber(&siblingOrder);
        if (reversed ? siblingOrder < order : siblingOrder > order) {
            before = c;
            break;
        }
    }
    HRPTITEM under = parent;
    HRPTITEM after = RPTI_LAST;
    if (before) {
        HRPTITEM previous = model.GetNextItem(before, RPTGN_PREVIOUS);
        after = previous ? previous : RPTI_FIRST;
    } else if (HRPTITEM last = FindLastDescendant(parent)) {
        HRPTITEM lastParent = model.GetNextItem(last, RPTGN_PARENT);
        under = lastParent ? lastParent : RPTI_ROOT;
    }
    InsertChannelRow(ctrl, channel, under, after, 0);
}
