// The list update cycle: the host announces the start and the end of every list it fetches,
// and the rows it was for are brought up to date; also the other refresh paths of the list
// (the deferred reload, the hourly recommendations, the resynchronisation of open programmes)
// and the deletion of the selected rows.
//
// The host may answer late, twice, or for a row that is gone: every answer looks its row up
// afresh and changes only what it finds.
#include "playlist/PlayListWnd.h"

#include "host/ContractId.h"
#include "host/ICatalogInfo.h"
#include "host/IChannelManager.h"
#include "host/ILocalFileInfo.h"
#include "host/IPlayRecordEventFilter.h"
#include "module/HostLog.h"
#include "module/HostQueries.h"
#include "module/HostServices.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListGroups.h"
#include "tamrel.h"

namespace {

constexpr wchar_t kDownloadMgrContract[] = HOST_CONTRACT(L"chDownloadMgr;1");
constexpr long kEpisodeList = 11;        // the channel manager's list of a programme's episodes
constexpr UINT kRecommendExpiry = 3600000;  // ms until the recommendations are asked for again
// Wait in ms between EndEpisodeUpdate finding the episodes in place and OnUpdateTimer queueing
// their downloads.
constexpr UINT kEpisodeDownloadDelay = 500;
// Also the quiet time for StartReloadTimer: each new call within this second starts the wait
// again.
constexpr UINT kReloadDelay = 1000;

constexpr wchar_t kSidePanelPage[] = L"PlayListWnd_Vyro";
constexpr wchar_t kListInfoFailDialog[] = L"GetListInfoFail.xml";

// The first row shown at the top of the view and how far it is scrolled past, so that the view
// can be put back over the same row after rows above it changed.
struct ViewAnchor {
    HRPTITEM row = nullptr;  // null: the view was at the top or empty
    int hidden = 0;          // pixels of the row above the view
};

// Reads the view's top row before rows change. With avoid set, a top row below avoid is replaced
// by avoid itself, because the caller may delete that row and its handle would then be useless.
ViewAnchor TakeViewAnchor(CReportModel& model, HRPTITEM avoid) noexcept {
    ViewAnchor anchor;
    int hidden = 0;
    const int top = model.GetScrollPos(SB_VERT, &hidden);
    // A view at the very top gives an empty anchor, so RestoreViewAnchor leaves it alone and new
    // rows at the top stay visible.
    if (top <= 0 && hidden == 0) return anchor;
    HRPTITEM row = model.GetItemHandle(model.PositionToIndex(top));
    // A row that is about to go cannot hold the place: its group row does.
    if (row && avoid && model.IsItemAncestor(avoid, row)) {
        row = avoid;
        // The pixel offset belonged to the row just given up and means nothing for avoid.
        hidden = 0;
    }
    anchor.row = row;
    anchor.hidden = hidden;
    return anchor;
}

// Call it only after the model's update has ended and groups are expanded, since the anchor row's
// position depends on every row shown above it.
void RestoreViewAnchor(CReportModel& model, const ViewAnchor& anchor) noexcept {
    if (!anchor.row) return;
    const int position = model.IndexToPosition(model.GetItemIndex(anchor.row));
    // The row has no position in the view now, so there is nothing to put at the top.
    if (position < 0) return;
    model.SetScrollPos(SB_VERT, position);
    // SetScrollPos lines the row up with the top edge; the hidden pixels are added on top of that.
    // If the row then sits at pixel 480 and 12 were hidden before, the view ends at 492.
    if (anchor.hidden > 0) model.SetScrollPixelPos(SB_VERT, model.GetScrollPixelPos(SB_VERT) + anchor.hidden);
}

}  // namespace

// True only for a list of exactly one node whose owner carries the sub-id flag and is not a
// collection. Callers then leave the programme row without children instead of showing one lone
// episode below it. Any failing query answers false, which means the list is shown as usual.
bool CPlayListWnd::IsSingleSubIdList(INodeCollection* list) noexcept {
    long count = 0;
    if (!list || FAILED(list->GetCount(&count)) || count != 1) return false;
    CComPtr<IDispatch> ownerNode;
    if (FAILED(list->GetOwner(&ownerNode))) return false;
    CComQIPtr<IChannelInfo> owner(ownerNode);
    if (!owner) return false;
    // Both flags start as false, so a getter that fails without writing leaves a value that is
    // defined.
    VARIANT_BOOL subId = VARIANT_FALSE, isCollection = VARIANT_FALSE;
    owner->GetSubIdFlag(&subId);
    owner->GetIsCollection(&isCollection);
    return subId == VARIANT_TRUE && isCollection == VARIANT_FALSE;
}

// The dialog is modal: messages run while it is open, so rows and even the window may be gone when
// it returns. Callers must check their AliveGuard and look rows up again.
void CPlayListWnd::ShowListInfoFailDialog() noexcept {
    CComVariant name(kListInfoFailDialog), one(1L), empty(L"");
    ShowModalDialog(name, one, empty);
}

// Marks the row of an announced fetch as loading. Returns 1 if a row was found and 0 otherwise, in
// which case nothing changes.
int CPlayListWnd::BeginUpdate(long kind, IUnknown* node, long id) noexcept {
    const bool local = kind == kRecordKindLocal;
    // A positive id from the host is taken as it is; the node is asked only when the id is
    // missing.
    if (id < 1 && node) {
        if (local) {
            CComQIPtr<ILocalFileInfo> file(node);
            if (file) file->GetId(&id);
        } else {
            CComQIPtr<IChannelInfo> channel(node);
            if (channel) channel->GetId(&id);
        }
    }
    const HRPTITEM row = FindRowById(id, local);
    if (!row) return 0;
    VYRO_LOG(1, L"PlayList::BeginUpdate rsId=%d", static_cast<int>(id));
    // The second argument says whether the fetch is over: false here, true in the functions that
    // handle the end.
    SetRowLoading(row, false);
    return 1;
}

// Entry point for every finished fetch; the record kind picks the handler and any kind not named
// here is treated as an episode list. The handler's result is handed back, 0 standing for an
// answer that changed nothing or found no row.
int CPlayListWnd::EndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey, long noExpand) noexcept {
    ForgetPaintValues();
    CComQIPtr<INodeCollection> list(nodes);
    switch (kind) {
    case kRecordKindRecommended: return EndRecommendUpdate(list);
    case kRecordKindLocal: return EndLocalUpdate(id, list);
    // The guide handler gets the raw pointer, because it queries for a schedule and not for a node
    // collection.
    case kRecordKindGuide: return EndGuideUpdate(status, id, nodes);
    default: return EndEpisodeUpdate(status, id, list, listKey, noExpand);
    }
}

int CPlayListWnd::EndRecommendUpdate(INodeCollection* list) noexcept {
    // Cleared before the list type is looked at, so that an answer arriving while another list is
    // shown still allows the next request.
    m_recommendPending = 0;
    if (m_listType == LISTTYPE_LOCALFILES || m_listType == LISTTYPE_LIVETV) return 0;
    CReportCtrl3* ctrl = GetReportCtrl();
    const HRPTITEM group = ctrl ? FindGroupRow(WatchGroupRecommend, true) : nullptr;
    if (group) {
        CReportModel& model = ctrl->Model();
        // The hourly refresh changes rows the user may not be looking at: the view stays over
        // the row it showed at its top.
        const ViewAnchor anchor = TakeViewAnchor(model, group);
        model.BeginUpdate();
        for (HRPTITEM child = model.GetNextItem(group, RPTGN_CHILD); child;) {
            // The sibling is read first because the child may be deleted in this pass.
            const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
            // Only recommended nodes are replaced; rows of other kinds in the group stay. Without
            // a list the old recommendations go and none take their place.
            if (GetNodeType(ctrl, child) == NODE_RECOMMENDED) model.DeleteItem(child, FALSE);
            child = next;
        }
        if (list) InsertNodes(list, group, RPTI_LAST);
        model.EndUpdate(FALSE);
        model.Expand(group, 1, FALSE);
        RestoreViewAnchor(model, anchor);
    }
    // Starts the next round: OnUpdateTimer asks again after 3600000 ms, one hour from this answer,
    // and that answer comes back here. Setting a timer that is already running restarts it, so
    // there is never more than one.
    if (m_hWnd) SetTimer(kTimerRecommendExpiry, kRecommendExpiry, nullptr);
    return 1;
}

int CPlayListWnd::EndLocalUpdate(long id, INodeCollection* list) noexcept {
    // Done before the row lookup, so the request is dropped even when its row has gone.
    RemovePendingRequest(id, kAnySubList, true, false);
    CReportCtrl3* ctrl = GetReportCtrl();
    const HRPTITEM row = FindRowById(id, true);
    if (!ctrl || !row) {
        VYRO_LOG(1, L"PlayList::EndUpdate local rsId=%ld has no row", id);
        return 0;
    }
    SetRowLoading(row, true);
    // The loading mark is already off here, so an answer without a list does not leave the row
    // loading for good.
    if (!list) return 0;
    RemoveFetchFailedRow(ctrl, row);
    UpdateLocalSubtree(ctrl, row, list);
    // Applies the stored reverse order to the rows just filled in. The state bit is tested first
    // so that children already shown reversed are not turned round a second time.
    if (!(GetRowState(ctrl, row) & ROWSTATE_REVERSED) && m_marks.IsReversed(id, true)) ReverseChildren(ctrl, row, false);
    CReportModel& model = ctrl->Model();
    if (model.ItemHasChildren(row) && row == m_expandingRow) {
        VYRO_LOG(1, L"PlayList::[EndUpdate]最后一次展开的，需要展开");
        model.Expand(row, 1, TRUE);
    }
    return 1;
}

// Handles two kinds of answer for the live TV list: an id below 1 stands for the channel list as a
// whole, a positive id for the guide of one channel. Answers that arrive while another list is
// shown are dropped.
int CPlayListWnd::EndGuideUpdate(long status, long id, IUnknown* nodes) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    const bool shown = m_listType == LISTTYPE_LIVETV;
    if (!ctrl || !shown) return 0;
    CReportModel& model = ctrl->Model();
    if (status == kUpdateSucceeded) {
        if (id < 1) {
            FilterList(LISTTYPE_LIVETV, true);
            return 1;
        }
        // Taken before the row is looked up, so the pending entry goes away whether or not the row
        // still exists. It holds the row that asked and a flag for selecting the programme on air.
        const std::pair<HRPTITEM, long> pending = TakePendingGuide(id);
        const HRPTITEM row = FindChannelRowById(ctrl, id);
        if (!row) {
            VYRO_LOG(1, L"PlayList::EndUpdate guide rsId=%ld has no row", id);
            return 0;
        }
        SetRowLoading(row, true);
        // The answer carries the schedule, or the channel manager holds it from now on.
        CComPtr<IDispatch> guide;
        CComQIPtr<IEpgSchedule> schedule(nodes);
        if (schedule) schedule->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&guide));
        else if (m_channelManager) m_channelManager->GetGuide(id, &guide);
        if (!guide || !FillProgrammeGuide(ctrl, guide, row)) return 1;
        // The selection is made only if the row found now is the same one that asked; a row
        // rebuilt in the meantime just gets today's programmes opened.
        if (pending.first == row && pending.second) SelectProgrammeOnAir(ctrl, row);
        else ExpandToday(row);
        return 1;
    }
    // From here on the fetch failed. For the whole list the rows give way to the empty page.
    if (id < 1) {
        model.DeleteAllItems();
        InsertSpecialRow(ctrl, RPTI_ROOT, RPTI_LAST, ROW_EMPTYPAGE, kPageRowExtraHeight);
        return 1;
    }
    // Called only to drop the pending entry; what was asked for no longer matters after a failure.
    TakePendingGuide(id);
    const HRPTITEM row = FindChannelRowById(ctrl, id);
    if (!row) {
        VYRO_LOG(1, L"PlayList::EndUpdate guide rsId=%ld has no row", id);
        return 0;
    }
    SetRowLoading(row, true);
    // The expansion below needs a child to show. Programmes from an earlier guide are kept, and
    // the placeholder is not added beside them.
    if (!model.ItemHasChildren(row)) InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_EPGPLACEHOLDER, 0);
    model.Expand(row, 1, TRUE);
    return 1;
}

// Brings a programme row up to date in a fixed order: end the request, fill the children from the
// answer or the cache, then serve what waited for them (downloads first, then a play), and last
// restore the playing marks. Returns 1 if the answer's owner was applied to the row or its
// downloads were queued.
int CPlayListWnd::EndEpisodeUpdate(long status, long id, INodeCollection* list, long listKey, long noExpand) noexcept {
    // The exact sub-list is tried first; only if no such request is found does one for any
    // sub-list of the programme count as answered.
    if (!RemovePendingRequest(id, listKey, false, false)) RemovePendingRequest(id, kAnySubList, false, false);
    CReportCtrl3* ctrl = GetReportCtrl();
    HRPTITEM row = FindRowById(id, false);
    if (!row) {
        // The row the play waited for went: the play goes with it.
        if (m_pendingPlayId == id) {
            VYRO_LOG(1, L"PlayList::[EndUpdate] the row to play is gone, nothing plays");
            m_pendingPlayId = 0;
        }
        return AddAnsweredProgramme(status, id, list);
    }
    if (!ctrl) return 0;
    CReportModel& model = ctrl->Model();
    // Dialogs, downloads and playing can all end in this window being destroyed. After each of
    // them Lost() must be tested before a member is touched.
    AliveGuard alive(*this);
    // Must be worked out before the row is filled: it records that the programme had no children
    // when the answer came, which later decides whether to open it or reveal the last watched
    // episode.
    const bool expandAfter = !model.ItemHasChildren(row) && noExpand == 0;
    SetRowLoading(row, true);
    int result = 0;
    if (!list || status != kUpdateSucceeded) {
        VYRO_LOG(1, L"PlayList::[EndUpdate]下载失败");
        // A failed fetch never removes episodes already shown. Only an empty row is filled from
        // what the channel manager still holds.
        if (!model.ItemHasChildren(row) && m_channelManager) {
            CComPtr<IDispatch> cached;
            m_channelManager->GetList(kEpisodeList, listKey, id, &cached);
            CComQIPtr<INodeCollection> cache(cached);
            if (cache) {
                VYRO_LOG(1, L"PlayList::[EndUpdate]找到本地缓存，加载");
                RefreshItem(ctrl, cache, row);
                ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
            }
        }
        // Tested again because the cache may have filled the row just above.
        if (!model.ItemHasChildren(row)) {
            // The play that waited for these episodes is over: a list that comes later for
            // another reason must not start it.
            if (m_pendingPlayId == id) {
                VYRO_LOG(1, L"PlayList::[EndUpdate] the episodes to play did not come, nothing plays");
                m_pendingPlayId = 0;
            }
            // With no episodes from either source the programme is shown as a single one, so its
            // level goes from 1 to 2, and the node is told the same further down.
            model.SetItemCheck(model.GetItemIndex(row), 0, ROWLEVEL_LEAF);
            const int index = model.GetItemIndex(row);
            model.RedrawItems(index, index);
            VYRO_LOG(1, L"PlayList::[EndUpdate] 没有子节点（本地无缓存）,下载又失败，更新为单集标记");
            // erase returns the number of ids removed, so the dialog appears only if a download
            // was waiting for this programme, and once per request.
            if (m_pendingDownloads.erase(id)) {
                DebugTrace(L"PlayList::没有可用下载信息，弹框提示失败");
                ShowListInfoFailDialog();
                if (alive.Lost()) return 0;
                // Rows may have changed while the dialog was open, so the old handle is not used
                // again.
                if (!(row = FindRowById(id, false))) return 0;
            }
            CComPtr<IChannelInfo> channel;
            if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) channel->PutSingleEpisode(1);
        } else if (row == m_expandingRow) {
            VYRO_LOG(1, L"PlayList::[EndUpdate]最后一次展开的，需要展开");
            model.Expand(row, 1, TRUE);
        }
    } else {
        VYRO_LOG(1, L"PlayList::下载成功，开始更新");
        // In the favourites a waiting download is served straight from the answer's list. If it
        // was queued, the row is left as it is; if it returned 0, the normal refresh below goes
        // on.
        if (m_listType == LISTTYPE_FAVORITES && m_pendingDownloads.count(id)) {
            // Asked for once: a later answer for the programme (an expansion) downloads nothing.
            m_pendingDownloads.erase(id);
            const int queued = DownloadProgrammeEpisodes(list, row);
            if (alive.Lost()) return 0;
            if (queued) return 1;
            if (!(row = FindRowById(id, false))) return 0;
        }
        CComPtr<IDispatch> ownerNode;
        list->GetOwner(&ownerNode);
        CComQIPtr<IPlayListNode> owner(ownerNode);
        if (owner) {
            VYRO_LOG(1, L"PlayList::[EndUpdate]取消跟节点的更新状态，并更新跟节点信息，然后先删除根节点所有子节点，在插入子节点");
            UpdateRowFromNode(ctrl, row, owner);
            // The row's own data was updated above in either case; only the child rows are left
            // out for a single sub-id list.
            if (!IsSingleSubIdList(list)) {
                RefreshItem(ctrl, list, row);
                if (row == m_expandingRow) {
                    VYRO_LOG(1, L"PlayList::[EndUpdate]该节点是上次最后一次展开的，现在展开！");
                    model.Expand(row, 1, TRUE);
                    ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
                } else if (expandAfter) {
                    // Not the row last expanded, but it had no children before: the last watched
                    // episode is brought into view instead of opening the whole programme.
                    if (const HRPTITEM last = FindLastWatchedItem(row, true)) EnsureItemVisible(ctrl, last);
                }
            }
            result = 1;
        }
    }
    // Reached after success and failure alike, so episodes from the cache or from an earlier
    // answer serve a waiting download too.
    if (model.ItemHasChildren(row) && m_pendingDownloads.count(id)) {
        VYRO_LOG(1, L"PlayList::下载完成，下载成功或者本地有缓存，开始下载指定节目");
        CComPtr<IDownloadMgr> manager;
        if (SUCCEEDED(GetHostService(kDownloadMgrContract, &manager)) && manager) {
            // The timer carries no data, so the row is passed through this member; OnUpdateTimer
            // takes it out and clears it.
            m_episodeDownloadRow = row;
            if (m_hWnd) SetTimer(kTimerEpisodeDownload, kEpisodeDownloadDelay, nullptr);
            // Removed only when the download manager was there; otherwise the id stays for a later
            // answer.
            m_pendingDownloads.erase(id);
        }
    }
    // Zero means that no play is waiting, and the test for a positive id keeps an answer with id 0
    // from matching it.
    if (model.ItemHasChildren(row) && m_pendingPlayId > 0 && m_pendingPlayId == id) {
        VYRO_LOG(1, L"PlayList::本次下载完成，需要播放！！");
        // Cleared before PlayItem, so that another answer arriving during the call cannot start
        // the same play again.
        m_pendingPlayId = 0;
        PlayItem(ctrl, row, m_playReason, false);
        // Playing may have replaced the control or ended the window, so the control is fetched
        // anew before the marks are restored.
        if (alive.Lost() || !(ctrl = GetReportCtrl())) return result;
    }
    long playingChannel = 0, playingProgramme = 0;
    GetPlayingIds(&playingChannel, &playingProgramme);
    RestoreVirtualPlaying();
    // Looked up once more, because PlayItem may have changed the rows.
    if (id == playingProgramme && (row = FindRowById(id, false)) != nullptr) {
        // While the list follows the playing programme, expandAfter is passed on, so a programme
        // that was just filled may open. Otherwise the marks are set without that request, leaving
        // the list as the user arranged it.
        if (GetFollowPlaying()) {
            VYRO_LOG(1, L"PlayList::EndUpdate 下载完成的是当前播放的，而且用户没有操作过");
            if (model.ItemHasChildren(row)) SetPlaying(playingChannel, playingProgramme, expandAfter, false, false);
        } else {
            SetPlaying(playingChannel, playingProgramme, false, false, false);
        }
    }
    return result;
}

// Called when the answered programme has no row: in the watch history it is added as the first row
// of today's group. Returns 0 on every path, also when a row was added.
int CPlayListWnd::AddAnsweredProgramme(long status, long id, INodeCollection* list) noexcept {
    if (!list) {
        VYRO_LOG(1, L"PlayList::EndUpdate rsId=%ld status=%ld: no row and no list, nothing to do", id, status);
        return 0;
    }
    // Only the watch history groups programmes by the day they were watched; an answer for a
    // programme the favourites or the live list do not show adds nothing there.
    if (m_listType != LISTTYPE_RECENT) {
        VYRO_LOG(1, L"PlayList::EndUpdate rsId=%ld: no row for it in list %ld, answer dropped", id, m_listType);
        return 0;
    }
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    VYRO_LOG(1, L"PlayList::添加新节目");
    CComPtr<IDispatch> ownerNode;
    list->GetOwner(&ownerNode);
    CComQIPtr<IChannelInfo> owner(ownerNode);
    const HRPTITEM group = owner ? FindGroupRow(WatchGroupToday, true) : nullptr;
    const HRPTITEM row = group ? InsertChannelRow(ctrl, owner, group, RPTI_FIRST, 0) : nullptr;
    if (!row) {
        VYRO_LOG(1, L"PlayList::EndUpdate rsId=%ld: the programme could not be added", id);
        return 0;
    }
    if (!IsSingleSubIdList(list)) RefreshItem(ctrl, list, row);
    long playingChannel = 0, playingProgramme = 0;
    GetPlayingIds(&playingChannel, &playingProgramme);
    RestoreVirtualPlaying();
    // The playing marks are set only for a successful answer to the programme now playing, and
    // only if it got episode rows.
    if (status == kUpdateSucceeded && id == playingProgramme && ctrl->Model().ItemHasChildren(row)) {
        VYRO_LOG(1, L"PlayList::EndUpdate 下载完成的是当前播放的，而且用户没有操作过");
        SetPlaying(playingChannel, playingProgramme, true, false, false);
    }
    return 0;
}

// Returns 1 once the list was handed to the download manager and 0 if nothing was started;
// EndEpisodeUpdate relies on this to decide whether to go on refreshing the row. A row at the top
// level, without a parent, is refused.
int CPlayListWnd::DownloadProgrammeEpisodes(INodeCollection* list, HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !row || !ctrl->Model().GetNextItem(row, RPTGN_PARENT)) return 0;
    CComPtr<IDownloadMgr> manager;
    if (FAILED(GetHostService(kDownloadMgrContract, &manager)) || !manager) return 0;
    CComBSTR collectionName;
    CComPtr<IChannelInfo> channel;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) channel->GetName(&collectionName);
    QueueEpisodeDownloads(manager, list, collectionName);
    manager->ShowCollectionDlg(-1);
    return 1;
}

// Walks a tree of nodes by what each one supports: a collection calls itself for each fitting
// item, a catalogue for its children, and a channel ends the walk as one download task. The
// collection name is passed down unchanged, so all tasks of one programme share it.
void CPlayListWnd::QueueEpisodeDownloads(IDownloadMgr* manager, IUnknown* nodes, BSTR collectionName) noexcept {
    if (!manager || !nodes) return;
    CComQIPtr<INodeCollection> list(nodes);
    if (list) {
        long count = 0;
        if (FAILED(list->GetCount(&count))) return;
        for (long i = 0; i < count; ++i) {
            CComPtr<IDispatch> node;
            // An item that cannot be fetched ends the loop, while one of an unfit kind is merely
            // skipped.
            if (FAILED(list->GetItem(i, &node)) || !node) break;
            CComQIPtr<IPlayListNode> info(node);
            long kind = 0;
            if (!info || FAILED(info->GetKind(&kind))) continue;
            if (kind == NODE_CHANNEL || kind == NODE_RECOMMENDED || kind == NODE_CATALOG) {
                QueueEpisodeDownloads(manager, node, collectionName);
            }
        }
        return;
    }
    CComQIPtr<ICatalogInfo> catalog(nodes);
    if (catalog) {
        CComPtr<IDispatch> children;
        if (SUCCEEDED(catalog->GetChildren(&children)) && children) QueueEpisodeDownloads(manager, children, collectionName);
        return;
    }
    CComQIPtr<IChannelInfo> channel(nodes);
    long kind = 0;
    if (!channel || FAILED(channel->GetKind(&kind)) || (kind != NODE_CHANNEL && kind != NODE_RECOMMENDED)) return;
    long id = 0, catalogId = 0, flagA = 0, flagB = 0, collectionId = 0, disabled = 0, reserved = 0;
    CComBSTR name;
    channel->GetId(&id);
    channel->GetCatalogId(&catalogId);
    channel->GetDownloadFlagA(&flagA);
    channel->GetDownloadFlagB(&flagB);
    channel->GetName(&name);
    channel->GetCollectionId(&collectionId);
    channel->GetDownloadDisabled(&disabled);
    channel->GetDownloadReserved(&reserved);
    CComBSTR taskName;
    // SysStringLen gives 0 for a null BSTR, so a missing and an empty name both lead to the plain
    // episode name. With the collection name "Series" and the name "Part 1" the task is called
    // "Series - Part 1".
    if (SysStringLen(collectionName) > 0) {
        taskName = collectionName;
        taskName.Append(L" - ");
        taskName.Append(name);
    } else {
        taskName = name;
    }
    // Two independent bits: flagA of 1 or more sets 1, flagB of exactly 2 sets 2. So flagA 1 with
    // flagB 2 gives 3, and flagA 0 with flagB 1 gives 0.
    const long type = (flagA >= 1 ? 1 : 0) | (flagB == 2 ? 2 : 0);
    manager->AddHjTask2(id, catalogId, collectionId, type, taskName, collectionName, disabled, reserved, -1, nullptr,
                        nullptr);
}

// Several calls in quick succession lead to one reload, since setting the same timer again
// replaces the running one.
void CPlayListWnd::StartReloadTimer() noexcept {
    if (m_hWnd) SetTimer(kTimerReload, kReloadDelay, nullptr);
}

// Reads the stored marks again first, then has the side panel page switch the list, so that a list
// built by the switch finds the new marks. Returns 1 even if the page could not be reached.
int CPlayListWnd::Reload() noexcept {
    VYRO_LOG(1, L"PlayList::Reload PlaystList");
    // An exception must not leave a noexcept function, as that would end the process; here it is
    // logged and the list is still switched.
    try {
        LoadMarks(GetPassportUserName());
    } catch (...) {
        VYRO_LOG(2, L"PlayList::Reload: the marks were not read again");
    }
    CComPtr<IDispatch> page;
    if (SUCCEEDED(GetHostService(kSidePanelPage, IID_IDispatch, reinterpret_cast<void**>(&page))) && page) {
        CComVariant zero(0L);
        InvokeScriptMember(page, L"ForceSwitchList", DISPATCH_METHOD, &zero, 1, nullptr);
    }
    return 1;
}

// Keeps a single request under way: while m_recommendPending is set nothing is sent, and
// EndRecommendUpdate clears it. The result is 1 in that case too, with the caller's value
// untouched, so callers set it to 0 beforehand.
int CPlayListWnd::RequestRecommendList(long* request) noexcept {
    if (!m_channelManager) return 0;
    if (!m_recommendPending) {
        long value = 0;
        m_channelManager->RequestRecommended(&value);
        if (request) {
            m_recommendPending = 1;
            *request = value;
        }
    }
    return 1;
}

int CPlayListWnd::OnCityCodeChanged() noexcept {
    ResyncExpandedRows();
    VYRO_LOG(1, L"PlayList::citycode change，重新请求推荐内容");
    long request = 0;
    RequestRecommendList(&request);
    return 1;
}

// Visits the rows on the second tree level, the children of the top rows, and brings those with
// the parent style level in line with the channel manager. Leaf rows are passed over.
int CPlayListWnd::ResyncExpandedRows() noexcept {
    if (!m_channelManager) return 0;
    m_channelManager->RefreshLists();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    CComPtr<IDispatch> history;
    // Only the presence of this list counts, its contents are not read. If the manager has none,
    // no row is touched.
    if (FAILED(m_channelManager->GetList(kEpisodeList, 0, 0, &history)) || !history) return 0;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top;) {
        const HRPTITEM nextTop = model.GetNextItem(top, RPTGN_NEXT);
        for (HRPTITEM child = model.GetNextItem(top, RPTGN_CHILD); child;) {
            // Read before the call below, which may delete from the tree.
            const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
            if (GetItemLevel(ctrl, child) == ROWLEVEL_PARENT) ResyncProgrammeRow(ctrl, child);
            child = next;
        }
        top = nextTop;
    }
    return 1;
}

// The open state decides: a collapsed programme is not fetched again here, an open one is
// refreshed from the episodes the manager holds, and if it holds none a new fetch is started. The
// caller must have checked m_channelManager, which is used without a test.
void CPlayListWnd::ResyncProgrammeRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CReportModel& model = ctrl->Model();
    if (!model.IsItemExpanded(model.GetItemIndex(row))) {
        model.DeleteItem(row, TRUE);
        return;
    }
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) return;
    long id = 0, subList = 0;
    channel->GetId(&id);
    channel->GetSubListId(&subList);
    CComPtr<IDispatch> cached;
    m_channelManager->GetList(kEpisodeList, subList, id, &cached);
    CComQIPtr<INodeCollection> list(cached);
    if (!list) {
        model.DeleteItem(row, TRUE);
        StartItemDownload(ctrl, row, id, subList, false, false);
        return;
    }
    RefreshItem(ctrl, list, row);
    if (row == m_expandingRow) {
        model.Expand(row, 1, TRUE);
        ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
    }
}

// Walks the tree below parent and deletes the selected rows through the window's own DeleteItem.
// Rows that are not deleted are searched for selected rows further down.
void CPlayListWnd::DeleteSelectedItems(HRPTITEM parent) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM child = model.GetNextItem(parent, RPTGN_CHILD); child;) {
        const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
        const long kind = GetNodeType(ctrl, child);
        const bool selected = (GetRowState(ctrl, child) & ROWSTATE_SELECTED) != 0;
        if (IsGroupRowId(kind)) {
            // A selected group stands for its members: each of them is deleted, selected or not,
            // while no call is made for the group row itself.
            if (selected) {
                for (HRPTITEM member = model.GetNextItem(child, RPTGN_CHILD); member;) {
                    const HRPTITEM following = model.GetNextItem(member, RPTGN_NEXT);
                    DeleteItem(member, 0);
                    member = following;
                }
            } else {
                DeleteSelectedItems(child);
            }
        } else {
            // Recommended rows, rows of kind 0 and local folder headers are not deleted even when
            // selected; their children are still searched.
            const bool deletable = kind != NODE_RECOMMENDED && kind != 0 && kind != ROW_LOCALFOLDER;
            if (selected && deletable) DeleteItem(child, 0);
            else DeleteSelectedItems(child);
        }
        child = next;
    }
}

LRESULT CPlayListWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const auto id = static_cast<UINT_PTR>(wParam);
    // The handlers are asked in turn and the first that knows the id ends the chain. If none does,
    // handled is FALSE and the message goes on to further processing.
    handled = OnUpdateTimer(id) || OnCloudTimer(id) || OnSlideTimer(id) || OnDayTimer(id) ? TRUE : FALSE;
    return 0;
}

// Windows timers repeat, so each case stops its timer first and so runs its work once per
// SetTimer. Returns false for ids of other features, which lets OnTimer try the next handler.
bool CPlayListWnd::OnUpdateTimer(UINT_PTR id) noexcept {
    switch (id) {
    case kTimerRecommendExpiry: {
        KillTimer(kTimerRecommendExpiry);
        long request = 0;
        RequestRecommendList(&request);
        return true;
    }
    case kTimerEpisodeDownload: {
        KillTimer(kTimerEpisodeDownload);
        const HRPTITEM row = m_episodeDownloadRow;
        // Cleared before the downloads start, so a request made while they are being queued can
        // store its own row.
        m_episodeDownloadRow = nullptr;
        int count = 0;
        DownloadAllEpisodes(GetReportCtrl(), row, &count);
        return true;
    }
    case kTimerReload:
        KillTimer(kTimerReload);
        Reload();
        return true;
    case kTimerRequestLapse:
        KillTimer(kTimerRequestLapse);
        ExpireOverdueRequests();
        return true;
    default:
        return false;
    }
}
