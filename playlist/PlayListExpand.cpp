// Rows filled lazily: what an expansion shows at once and what it must fetch first, the list
// requests in flight with their loading marks, and the operations on a row's subtree that
// other features use (download every episode, reverse the children, bring a row into view).
#include "playlist/PlayListWnd.h"

#include <shlwapi.h>

#include "host/ICatalogInfo.h"
#include "host/ICloudTaskInfo.h"
#include "host/ContractId.h"
#include "host/ILocalFileInfo.h"
#include "host/IRecordService.h"
#include "module/HostLog.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"
#include "tamrel.h"

namespace {

constexpr wchar_t kDownloadMgrContract[] = HOST_CONTRACT(L"chDownloadMgr;1");
// The programme's episode list in the channel manager.
constexpr long kEpisodeList = 11;

}  // namespace

// --- Pending requests -------------------------------------------------------------------------

bool CPlayListWnd::IsRequestPending(long id, long subList, bool local, bool cloud) const noexcept {
    // A request is described by its id, its sub list and the two source flags, so ask with the
    // same four values that were given to AddPendingRequest.
    PendingListRequest request;
    request.id = id;
    request.subList = subList;
    request.local = local;
    request.cloud = cloud;
    return m_pendingRequests.IsPending(request, m_requestClock());
}

void CPlayListWnd::AddPendingRequest(long id, long subList, bool local, bool cloud) noexcept {
    PendingListRequest request;
    request.id = id;
    request.subList = subList;
    request.local = local;
    request.cloud = cloud;
    m_pendingRequests.Add(request, m_requestClock());
    // The timer is set again after each change to the list, because the new request may be the
    // next one to run out.
    ArmRequestTimer();
}

bool CPlayListWnd::RemovePendingRequest(long id, long subList, bool local, bool cloud) noexcept {
    bool removed;
    // kAnySubList is for callers that know only the id: the sub list is then ignored, but the
    // local and cloud flags must still match.
    if (subList == kAnySubList) {
        removed = m_pendingRequests.RemoveAnySubList(id, local, cloud);
    } else {
        PendingListRequest request;
        request.id = id;
        request.subList = subList;
        request.local = local;
        request.cloud = cloud;
        removed = m_pendingRequests.Remove(request);
    }
    ArmRequestTimer();
    return removed;
}

void CPlayListWnd::ArmRequestTimer() noexcept {
    if (!m_hWnd) return;
    // One timer serves all requests and is set for the nearest expiry; INFINITE means that none is
    // left to wait for. Setting it again under the same id replaces the earlier wait, and a wait
    // of 0 is raised to 1 ms. Without a window there is nothing to arm.
    const DWORD wait = m_pendingRequests.TimeToNextExpiry(m_requestClock());
    if (wait == INFINITE) KillTimer(kTimerRequestLapse);
    else SetTimer(kTimerRequestLapse, wait > 0 ? wait : 1, nullptr);
}

void CPlayListWnd::ExpireOverdueRequests() noexcept {
    // The lapsed requests are moved into a list of their own first, so handling one may add or
    // remove pending requests without disturbing the loop. If memory runs out here the list is
    // empty and only the timer is set again.
    std::vector<PendingListRequest> lapsed;
    try {
        lapsed = m_pendingRequests.TakeExpired(m_requestClock());
    } catch (...) {
        VYRO_LOG(2, L"PlayList::pending requests not checked: out of memory");
    }
    // Handling a lapse can show a dialog, and the window may be gone when it returns. After that
    // no member may be touched, so the loop leaves at once and skips the timer too.
    AliveGuard alive(*this);
    for (const PendingListRequest& request : lapsed) {
        VYRO_LOG(1, L"PlayList::request rsId=%ld subList=%ld got no answer in time", request.id, request.subList);
        OnRequestLapsed(request);
        if (alive.Lost()) return;
    }
    ArmRequestTimer();
}

void CPlayListWnd::OnRequestLapsed(const PendingListRequest& request) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    // Done before the row is looked up, so a play waiting for this list is dropped even when its
    // row has left the list.
    if (m_pendingPlayId == request.id) m_pendingPlayId = 0;
    // The row stops loading and says that its list did not come; opening it again, or the
    // failure row's retry link, asks anew.
    if (request.cloud) {
        // Cloud folders are found by the cloud list.
        OnCloudRequestLapsed(request.id);
        return;
    }
    const HRPTITEM row = FindRowById(request.id, request.local);
    if (!row) {
        VYRO_LOG(1, L"PlayList::no row for the request rsId=%ld any more", request.id);
        return;
    }
    SetRowLoading(row, true);
    CReportModel& model = ctrl->Model();
    // A row that still has children from an earlier answer keeps them and shows no failure row.
    // Only an empty one gets the message and is opened to show it.
    if (!model.ItemHasChildren(row)) {
        InsertSpecialRow(ctrl, row, RPTI_LAST, ROW_FETCHFAILED, 0);
        if (model.GetNextItem(row, RPTGN_CHILD)) model.Expand(row, 1, FALSE);
    }
    // erase returns how many entries it removed, so the dialog appears only if a download was
    // waiting for this list. It stands last because the window may not outlive it.
    if (!request.local && !request.cloud && m_pendingDownloads.erase(request.id)) {
        DebugTrace(L"PlayList::没有可用下载信息，弹框提示失败");
        ShowListInfoFailDialog();
    }
}

// Returns whether a failure row was there. ExpandItem uses that to fetch again, since after the
// removal nothing else tells that the last attempt failed.
bool CPlayListWnd::RemoveFetchFailedRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return false;
    CReportModel& model = ctrl->Model();
    bool removed = false;
    for (HRPTITEM child = model.GetNextItem(row, RPTGN_CHILD); child;) {
        // Read before the deletion, because a deleted row can no longer be asked for its
        // neighbour.
        const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
        // Both tests are needed to single out the message row: it has no node object behind it,
        // and its kind is ROW_FETCHFAILED.
        if (!GetRowNode(ctrl, child) && GetNodeType(ctrl, child) == ROW_FETCHFAILED) {
            model.DeleteItem(child, FALSE);
            removed = true;
        }
        child = next;
    }
    return removed;
}

// --- Expansion -----------------------------------------------------------------------------------

HRPTITEM CPlayListWnd::SetExpandingItem(HRPTITEM row) noexcept {
    // The former row is handed back so that a caller can restore it.
    const HRPTITEM previous = m_expandingRow;
    m_expandingRow = row;
    return previous;
}

bool CPlayListWnd::GetListKeys(CReportCtrl3* ctrl, HRPTITEM row, long* id, long* subList) noexcept {
    *id = 0;
    *subList = 0;
    // The keys belong to the top-level row, so any row below it gives the same pair. A channel
    // yields its id and sub list, a local file its id and its parent's id; for anything else both
    // stay 0 and the result is false.
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    if (!top) return false;
    CComPtr<IChannelInfo> channel;
    if (SUCCEEDED(QueryRowNode(ctrl, top, &channel)) && channel) {
        channel->GetId(id);
        channel->GetSubListId(subList);
        return true;
    }
    CComPtr<ILocalFileInfo> file;
    if (SUCCEEDED(QueryRowNode(ctrl, top, &file)) && file) {
        file->GetId(id);
        file->GetParentId(subList);
        return true;
    }
    return false;
}

// done = false puts the loading mark on and done = true takes it off. The bits are written only
// when they change, yet the row is redrawn each time. The result is false when the row is no
// longer in the list.
bool CPlayListWnd::SetRowLoading(HRPTITEM row, bool done) noexcept {
    // The mark is the row's state whether or not a loading picture is drawn.
    // TODO: the style's animated loading picture takes the row as a redraw target.
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || ctrl->Model().GetItemIndex(row) < 0) return false;
    const UINT state = GetRowState(ctrl, row);
    if (!done && !(state & ROWSTATE_LOADING)) SetRowStateBits(ctrl, row, ROWSTATE_LOADING, false);
    else if (done && (state & ROWSTATE_LOADING)) SetRowStateBits(ctrl, row, ROWSTATE_LOADING, true);
    const int index = ctrl->Model().GetItemIndex(row);
    ctrl->Model().RedrawItems(index, index);
    return true;
}

// Asks for a row's list unless the same request is already on its way, and marks the row as
// loading in both cases. The result is the value RequestList wrote; it is 0 for cloud and local
// rows, for a repeated request and when there is no channel manager.
long CPlayListWnd::StartItemDownload(CReportCtrl3* ctrl, HRPTITEM row, long id, long subList, bool local,
                                     bool cloud) noexcept {
    if (!ctrl || !m_channelManager) return 0;
    long result = 0;
    if (IsRequestPending(id, subList, local, cloud)) {
        VYRO_LOG(1, L"PlayList::[Expand]已经在下载中了,设置Loading状态 rsId=%ld", id);
    } else {
        // Entered before anything is sent, so an answer that came during the call would already
        // find its request.
        AddPendingRequest(id, subList, local, cloud);
        VYRO_LOG(1, L"PlayList::[Expand]设置Loading状态，开始下载 hjId=%ld", id);
        if (cloud) {
            CComPtr<ICloudTaskInfo> task;
            CComPtr<IRecordService> records;
            if (SUCCEEDED(QueryRowNode(ctrl, row, &task)) && task && GetRecordService(&records) && records) {
                CComBSTR pathId;
                task->GetPathId(&pathId);
                long taskId = 0;
                task->GetId(&taskId);
                // A 32-bit long takes at most 11 characters, as in -2147483648, plus the
                // terminator.
                wchar_t idText[16];
                swprintf(idText, 16, L"%ld", taskId);
                records->ListFolder(pathId, CComBSTR(idText));
            }
        } else if (local) {
            IDispatch* node = GetRowNode(ctrl, row);
            // The typed pointer only checks that the node is a local folder; the call itself takes
            // the node as it is.
            CComQIPtr<ILocalFileInfo> folder(node);
            if (folder) m_channelManager->RefreshLocalFolder(node);
        } else {
            // The sub list goes first here, the reverse of this method's own parameter order.
            m_channelManager->RequestList(subList, id, 0, &result);
        }
    }
    if (row) SetRowLoading(row, false);
    return result;
}

// Opens or closes a row according to its kind. A closing row just folds. An opening one shows the
// children at hand if they still hold, and otherwise a request is started and the row stays closed
// with its loading mark. Leaves do not expand; for a local file the call only checks that the file
// still exists. automatic tells an expansion by the program from one by the user.
void CPlayListWnd::ExpandItem(CReportCtrl3* ctrl, HRPTITEM row, int code, bool automatic) noexcept {
    if (!ctrl || !row) return;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return;
    // Two different levels: depth is the row's nesting in the tree and decides who may fetch,
    // while level is its role as parent or leaf.
    const int depth = model.GetItemLevel(index);
    const int level = GetItemLevel(ctrl, row);
    const long kind = GetNodeType(ctrl, row);

    if (level != ROWLEVEL_PARENT) {
        if (kind != NODE_LOCALFILE) return;
        CComPtr<ILocalFileInfo> file;
        if (FAILED(QueryRowNode(ctrl, row, &file)) || !file) return;
        CComBSTR path;
        file->GetPath(&path);
        const bool exists = path.Length() > 0 && PathFileExistsW(path) != FALSE;
        const bool marked = (GetRowState(ctrl, row) & ROWSTATE_FILEMISSING) != 0;
        // The mark is wrong exactly when the two are equal: marked though the file exists, or
        // unmarked though it is gone. Passing exists as the last argument then clears the bit in
        // the first case and sets it in the second. An empty path counts as missing.
        if (marked == exists) {
            SetRowStateBits(ctrl, row, ROWSTATE_FILEMISSING, exists);
            model.RedrawItems(index, index);
        }
        return;
    }

    HotItem() = PlayListHotItem{row, model.IndexToPosition(index), model.GetScrollPos(SB_VERT), 0};
    SetExpandingItem(row);
    // Read before anything changes: each branch below uses it to tell whether this call is to
    // close the row or to open it.
    const bool expanded = model.IsItemExpanded(index) != FALSE;
    // TODO: opened rows slide their hover toolbar in (StartSlideAnimation), with the row buttons.

    if (kind >= ROW_FETCHFAILED) {  // a group or another row without a node
        if (m_listType == LISTTYPE_LIVETV) {
            // A day of the guide opens alone; a folder header opens beside the others.
            if (kind == ROW_EPGDAY) ToggleItemExclusive(ctrl, row);
            else if (kind == ROW_FOLDERHEADER) ToggleItem(ctrl, row);
            else model.Expand(row, 2, FALSE);
            return;
        }
        model.Expand(row, code, FALSE);
        // Asked again after Expand, so the scrolling and the statistics follow the state the group
        // really ended in.
        const bool now = model.IsItemExpanded(model.GetItemIndex(row)) != FALSE;
        if (now) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
        try {
            SendStatistics(SysAllocString(MakeGroupStateKey(kind, now, automatic).c_str()));
        } catch (...) {
            VYRO_LOG(2, L"PlayList::group statistics not sent: out of memory");
        }
        return;
    }

    switch (kind) {
    case NODE_LOCALFILE: {
        if (expanded) {
            model.Expand(row, code, TRUE);
            SetRowLoading(row, true);
            break;
        }
        // The removal comes first and its result is kept. Left in place, the failure row would
        // count as a child and the folder would look filled.
        const bool failed = RemoveFetchFailedRow(ctrl, row);
        CComPtr<ILocalFileInfo> folder;
        QueryRowNode(ctrl, row, &folder);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (folder) folder->GetIsLoaded(&loaded);
        // Only folders at depth 2 fetch, and they do so after a failure, when not loaded yet or
        // when empty. Deeper ones open with what they have.
        if (depth == 2 && (failed || loaded == 0 || !model.ItemHasChildren(row))) {
            VYRO_LOG(1, L"PlayList::[Expand]，本地节点展开, 开始更新!");
            long id = 0;
            if (folder) folder->GetId(&id);
            StartItemDownload(ctrl, row, id, -1, true, false);
        } else {
            model.Expand(row, code, TRUE);
            if (model.IsItemExpanded(model.GetItemIndex(row))) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
        }
        break;
    }
    case NODE_CATALOG:
        model.Expand(row, code, TRUE);
        if (model.IsItemExpanded(model.GetItemIndex(row))) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
        break;
    case NODE_CHANNEL:
    case NODE_VCHANNEL: {
        // Clears a mark left by an earlier request; StartItemDownload sets it again if this
        // expansion has to fetch.
        SetRowLoading(row, true);
        if (expanded) {
            model.Expand(row, code, TRUE);
            break;
        }
        if (depth != 2) {
            VYRO_LOG(1, L"PlayList::展开的不是第一层，这时候肯定已经有数据了，而且不用判断是否过期");
            model.Expand(row, code, TRUE);
            if (model.IsItemExpanded(model.GetItemIndex(row))) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
            break;
        }
        // A failure row left by an earlier fetch does not count as the list: ask again.
        const bool failed = RemoveFetchFailedRow(ctrl, row);
        long programmeId = 0, subList = 0;
        GetListKeys(ctrl, row, &programmeId, &subList);
        // Starts as expired, so without a channel manager to ask, the rows at hand are not taken
        // for current.
        VARIANT_BOOL expired = VARIANT_TRUE;
        if (m_channelManager) m_channelManager->IsListExpired(kEpisodeList, subList, programmeId, &expired);
        bool fetch = failed;
        // A list that is still valid has three ways on: rows already inserted are opened, a cached
        // list is inserted and opened, and a missing cache sets fetch. For example, not expired,
        // no children and no cached list ends in a download.
        if (!failed && expired == VARIANT_FALSE) {
            if (!model.ItemHasChildren(row)) {
                CComPtr<IDispatch> cached;
                if (m_channelManager) m_channelManager->GetList(kEpisodeList, subList, programmeId, &cached);
                CComQIPtr<INodeCollection> list(cached);
                if (!list) {
                    fetch = true;
                } else {
                    VYRO_LOG(1, L"PlayList::[Expand]没有过期本地有缓存，插入本地数据!!");
                    RefreshItem(ctrl, list, row);
                    VYRO_LOG(1, L"PlayList::本地有缓存而且没过期，不需要下载，展开！");
                    model.Expand(row, 1, TRUE);
                }
            } else {
                VYRO_LOG(1, L"PlayList::ExpandItem没有过期，已经插入过");
                model.Expand(row, 1, TRUE);
            }
        }
        // An expired list goes to the download even if its old rows are still there, and it is not
        // opened before the answer.
        if (!fetch && expired != VARIANT_TRUE) {
            ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
        } else {
            VYRO_LOG(1, L"PlayList::Expand,过期了，尝试去下载，先不加载本地数据");
            StartItemDownload(ctrl, row, programmeId, subList, false, false);
        }
        break;
    }
    case NODE_TVCHANNEL: {
        SetRowLoading(row, true);
        if (expanded) {
            // An automatic call on an open channel moves to the programme on air instead of
            // folding the guide the user is looking at.
            if (automatic) SelectProgrammeOnAir(ctrl, row);
            else model.Expand(row, code, TRUE);
            break;
        }
        // Rows already filled in and still current are opened at today's programmes without asking
        // the manager.
        if (model.ItemHasChildren(row) && !IsGuideStale(ctrl, row)) {
            ExpandToday(row);
            break;
        }
        RPTITEM keyItem;
        keyItem.mask = RPTIF_KEY;
        keyItem.row = index;
        keyItem.subitem = 0;
        model.GetItem(&keyItem);
        const long channelId = static_cast<long>(keyItem.key);
        CComPtr<IDispatch> guide;
        if (m_channelManager) m_channelManager->GetGuide(channelId, &guide);
        CComQIPtr<IEpgSchedule> schedule(guide);
        // Starts as outdated, so a missing schedule takes the same path as an old one and the
        // guide is requested.
        VARIANT_BOOL outdated = VARIANT_TRUE;
        if (schedule) schedule->GetIsOutdated(&outdated);
        if (schedule && outdated != VARIANT_TRUE) {
            FillProgrammeGuide(ctrl, guide, row);
            if (automatic) SelectProgrammeOnAir(ctrl, row);
            else ExpandToday(row);
        } else if (m_channelManager) {
            // The mark and the pending entry are set before the request goes out, so an answer
            // that came at once would find both. The entry also keeps whether the expansion was
            // automatic.
            SetRowLoading(row, false);
            SetPendingGuide(channelId, row, automatic ? 1 : 0);
            m_channelManager->RequestGuide(channelId);
        }
        break;
    }
    case NODE_CLOUDTASK: {
        if (expanded) {
            model.Expand(row, code, TRUE);
            SetRowLoading(row, true);
            // Closing forgets both parts of the path remembered for this depth, the counterpart of
            // the two calls made on opening.
            SetCloudPath(depth, nullptr, 0);
            SetCloudPath(depth, nullptr, 1);
            break;
        }
        CComPtr<ICloudTaskInfo> task;
        if (FAILED(QueryRowNode(ctrl, row, &task)) || !task) break;
        long status = 0;
        task->GetStatus(&status);
        // Checked before the path is stored, so a row that cannot be opened is not remembered as
        // open.
        if (depth >= 4 || status == kCloudStatusImportFailed) break;
        {
            // The path the user opens is remembered by level, to open again after a listing.
            CComBSTR pathId, fileId;
            task->GetPathId(&pathId);
            task->GetFileId(&fileId);
            SetCloudPath(depth, pathId, 0);
            SetCloudPath(depth, fileId, 1);
        }
        const bool failed = RemoveFetchFailedRow(ctrl, row);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        task->GetIsLoaded(&loaded);
        if (failed || loaded == 0 || !model.ItemHasChildren(row)) {
            long id = 0;
            task->GetId(&id);
            StartItemDownload(ctrl, row, id, 0, false, true);
        } else {
            model.Expand(row, 1, TRUE);
            if (model.IsItemExpanded(model.GetItemIndex(row))) ScrollSubtreeIntoView(ctrl, row, kMinVisibleChildren);
        }
        break;
    }
    default:
        model.Expand(row, code, TRUE);
        break;
    }
}

// --- Episodes ------------------------------------------------------------------------------------

CComPtr<INodeCollection> CPlayListWnd::EpisodesOrAsk(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo* programme) noexcept {
    // Returns the episode list if the manager has it. Otherwise it returns null, starts the
    // download and notes the id in m_pendingPlayId, which holds one id, so a later call replaces
    // it. OnRequestLapsed clears it if no answer comes.
    if (!programme) return nullptr;
    long id = 0, subList = 0;
    programme->GetId(&id);
    programme->GetSubListId(&subList);
    CComPtr<IDispatch> answer;
    if (m_channelManager) m_channelManager->GetList(kEpisodeList, subList, id, &answer);
    CComQIPtr<INodeCollection> list(answer);
    if (!list) {
        StartItemDownload(ctrl, row, id, subList, false, false);
        m_pendingPlayId = id;
    }
    return CComPtr<INodeCollection>(list);
}

// Adds a download task for each episode below the row. count is only added to and never reset
// here, so the caller has to start it at 0; the dialog stays closed while it is 0.
void CPlayListWnd::DownloadAllEpisodes(CReportCtrl3* ctrl, HRPTITEM row, int* count) noexcept {
    if (!ctrl || !row || !count) return;
    CComPtr<IDownloadMgr> manager;
    if (FAILED(GetHostService(kDownloadMgrContract, &manager)) || !manager) return;
    // The collection's name comes from the top-level programme, even when the row is a catalogue
    // inside it. Programmes of a standalone type do not form a collection.
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    CComBSTR collectionName;
    bool collection = false;
    CComPtr<IChannelInfo> programme;
    if (SUCCEEDED(QueryRowNode(ctrl, top, &programme)) && programme) {
        programme->GetName(&collectionName);
        long type = 0;
        programme->GetProgramType(&type);
        collection = !IsStandaloneChannelType(type);
    }
    // A catalogue of its own (a non-zero id; its value gives it a row either way) names its
    // episodes alone.
    CComPtr<ICatalogInfo> catalog;
    if (SUCCEEDED(QueryRowNode(ctrl, row, &catalog)) && catalog) {
        long id = 0;
        catalog->GetId(&id);
        if (id != 0) collection = false;
    }
    AddEpisodeTasks(ctrl, manager, row, collection, collectionName, count);
    if (*count != 0) manager->ShowCollectionDlg(-1);
}

// Walks the whole subtree, calling itself for parent rows and adding a task for each leaf with a
// channel node. It relies on ctrl, manager and count having been checked by the caller.
void CPlayListWnd::AddEpisodeTasks(CReportCtrl3* ctrl, IDownloadMgr* manager, HRPTITEM row, bool collection,
                                   BSTR collectionName, int* count) noexcept {
    CReportModel& model = ctrl->Model();
    for (HRPTITEM child = model.GetNextItem(row, RPTGN_CHILD); child; child = model.GetNextItem(child, RPTGN_NEXT)) {
        if (model.GetItemIndex(child) < 0) continue;
        const int level = GetItemLevel(ctrl, child);
        if (level == ROWLEVEL_PARENT) {
            CComPtr<ICatalogInfo> catalog;
            long id = 0;
            if (SUCCEEDED(QueryRowNode(ctrl, child, &catalog)) && catalog) catalog->GetId(&id);
            // The flag is decided anew for each nested parent and not inherited: a catalogue with
            // id 7 passes false, one with id 0 or a parent without a catalogue passes true.
            AddEpisodeTasks(ctrl, manager, child, id == 0, collectionName, count);
            continue;
        }
        CComPtr<IChannelInfo> episode;
        if (level != ROWLEVEL_LEAF || FAILED(QueryRowNode(ctrl, child, &episode)) || !episode) continue;
        // Counts the episodes handed over, whatever becomes of each task.
        ++*count;
        AddEpisodeTask(manager, episode, collectionName, collection, 0);
    }
}

bool CPlayListWnd::ReverseChildren(CReportCtrl3* ctrl, HRPTITEM row, bool grandchildren) noexcept {
    if (!ctrl || !row) return false;
    // The order is turned explicitly: a sort with every pair equal keeps it in a stable sort.
    return ctrl->Model().ReverseChildren(row, grandchildren ? TRUE : FALSE) != FALSE;
}

// Opens the row's closed parents and scrolls to it. True means that the view was opened or moved
// for it; false means that the row was visible already, is not in the list or stays hidden in a
// closed group.
bool CPlayListWnd::EnsureItemVisible(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return false;
    CReportModel& model = ctrl->Model();
    if (model.GetItemIndex(row) < 0) return false;
    const BOOL notify = m_listType == LISTTYPE_LIVETV ? FALSE : TRUE;
    for (HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT); parent;
         parent = model.GetNextItem(parent, RPTGN_PARENT)) {
        const long kind = GetNodeType(ctrl, parent);
        if (kind == WatchGroupUnWatch || kind == WatchGroupRecommend) break;
        if (!model.IsItemExpanded(model.GetItemIndex(parent))) model.Expand(parent, 1, notify);
    }
    int index = model.GetItemIndex(row);
    if (model.IsItemVisible(index, TRUE)) return false;
    // Under a closed group that keeps its state (the unwatched and recommended ones) the row
    // is not shown, and stays so.
    if (model.IndexToPosition(index) < 0) return false;
    model.ExpandToItem(row);
    // Opening parents inserts lines above the row, so index and position are read again and older
    // values must not be used.
    index = model.GetItemIndex(row);
    int position = model.IndexToPosition(index);
    if (position < 0) return true;
    // The row sits at the very top of the view, so the view goes back half a page to show what
    // precedes it. At position 40 with 11 rows a page the target is 35; at position 3 it would be
    // -2, so the top-level row is shown instead. A top-level row with children stays at the top,
    // leaving the page to them.
    if (model.GetScrollPos(SB_VERT) == position) {
        if (model.GetNextItem(row, RPTGN_PARENT) || !model.ItemHasChildren(row)) {
            const int target = position - model.GetCountPerPage(true) / 2;
            if (target >= 0) {
                model.EnsureVisible(model.PositionToIndex(target), FALSE);
            } else {
                const HRPTITEM top = model.GetNextItem(row, RPTGN_TOPLEVEL);
                model.EnsureVisible(model.GetItemIndex(top), FALSE);
            }
        }
    } else {
        // Otherwise the view moves up a line at a time and stops as soon as the row is visible, or
        // at position 0, which also ends the loop for a row that never becomes visible.
        for (int top = model.GetScrollPos(SB_VERT); top > 0 && !model.IsItemVisible(index, TRUE); --top) {
            model.SetScrollPos(SB_VERT, top - 1);
        }
    }
    return true;
}
