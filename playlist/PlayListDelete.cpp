// Deleting rows together with the records behind them, and the bulk removals of row kinds.
#include "playlist/PlayListWnd.h"

#include "host/ICloudService.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalChannelManager.h"
#include "host/ILocalFileInfo.h"
#include "host/IRecordService.h"
#include "platform/ComBSTR.h"
#include "platform/ComVariant.h"
#include "playlist/PlayListGroups.h"

namespace {

// Usage keys of a deleted download folder: this client's and the other client's.
constexpr wchar_t kStatDeleteOwnFolder[] = L"LocalList_DeleteKyDownload";
constexpr wchar_t kStatDeleteOtherFolder[] = L"LocalList_DeleteTDDownload";

// With RPTI_ROOT as the parent this gives the first top-level row. A null answer means there is no
// such row, and it ends the loops below.
HRPTITEM FirstChild(CReportModel& model, HRPTITEM parent) noexcept { return model.GetNextItem(parent, RPTGN_CHILD); }
HRPTITEM NextSibling(CReportModel& model, HRPTITEM row) noexcept { return model.GetNextItem(row, RPTGN_NEXT); }

// The host's removal of the record of a node, reported back through the record filter.
void RemoveRecordOf(IChannelManager* manager, IDispatch* node, long notify) noexcept {
    // Plain VARIANTs that are not cleared afterwards: target carries the node without a reference
    // of its own, so a VariantClear here would release one that belongs to the caller.
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_DISPATCH;
    target.pdispVal = node;  // borrowed for the call
    VARIANT type;
    VariantInit(&type);
    type.vt = VT_I4;
    type.lVal = 0;
    manager->RemoveRecord(target, type, notify);
}

}  // namespace

// A row without a node is taken straight out of the model. With a node, its kind decides: for
// channels and local files the removal of the record is requested and the row is left alone here,
// while a cloud task has both its record and its row removed by this method. Other kinds that
// carry a node are left as they are.
void CPlayListWnd::DeleteItem(HRPTITEM row, long notify) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!row || !ctrl || !m_channelManager) return;
    CReportModel& model = ctrl->Model();
    // A handle the model no longer knows has a negative index; the handle is not used past this
    // point in that case.
    if (model.GetItemIndex(row) < 0) return;
    IDispatch* node = GetRowNode(ctrl, row);
    if (!node) {
        model.DeleteItem(row, FALSE);
        return;
    }
    // Tested before the switch, because a row under this group can be an ordinary channel by kind
    // and would otherwise go the way of a watch record.
    HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
    if (parent && m_listType == LISTTYPE_RECENT && GetNodeType(ctrl, parent) == WatchGroupUnWatch) {
        // A programme waiting to be watched is a favourite: its record goes from the store.
        ChangeFavorite(ctrl, row, false);
        return;
    }
    CComPtr<IDispatch> keep(node);  // the host may report the removal, and the row go, inside the call
    switch (GetNodeType(ctrl, row)) {
    case NODE_CHANNEL:
        if (m_listType == LISTTYPE_RECENT) {
            RemoveRecordOf(m_channelManager, node, notify);
        } else if (m_listType == LISTTYPE_FAVORITES) {
            // The favourites store finds its entry by the collection flag and the id, not by the
            // node, so both are read from the channel first.
            CComPtr<ILocalChannelManager> store;
            CComQIPtr<IChannelInfo> channel(node);
            if (channel && GetFavoriteList(&store)) {
                VARIANT_BOOL collection = VARIANT_FALSE;
                long id = 0;
                channel->GetIsCollection(&collection);
                channel->GetId(&id);
                store->RemoveItem(collection, id, -1, notify);
            }
        }
        break;
    // The record goes last: the statistics and the DLNA step both need the path, which is read
    // from the node beforehand. This removal passes -1 and not the caller's notify value.
    case NODE_LOCALFILE: {
        CComQIPtr<ILocalFileInfo> file(node);
        CComBSTR path;
        if (file) file->GetPath(&path);
        NoteDownloadFolderDeletion(row, path);
        // The control is fetched again because the call above can change the download folder
        // settings. If it is gone, the unsharing and the record removal are skipped.
        if (!(ctrl = GetReportCtrl())) return;
        if (path.Length()) UnshareWithDlna(path);
        RemoveRecordOf(m_channelManager, node, -1);
        break;
    }
    case NODE_CLOUDTASK: {
        // The window may be destroyed while the record is being deleted. The guard is asked first
        // afterwards, since GetReportCtrl is itself a call on this object.
        AliveGuard alive(*this);
        DeleteCloudRecord(node);
        if (!alive || !(ctrl = GetReportCtrl())) return;
        // The parent and the level are both read while the row still exists; once it is deleted
        // its handle leads to neither.
        HRPTITEM formerParent = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
        // The path remembered through this level no longer leads anywhere.
        const int depth = ctrl->Model().GetItemLevel(ctrl->Model().GetItemIndex(row));
        SetCloudPath(depth, nullptr, 0);
        SetCloudPath(depth, nullptr, 1);
        // If the model refuses, the row still stands under its parent, so there is nothing to
        // clean up above it.
        if (!ctrl->Model().DeleteItem(row, FALSE)) return;
        if (formerParent) RemoveEmptyCloudRows(formerParent);
        CheckShowEmptyPage();
        break;
    }
    default: break;
    }
}

// The row itself is tested first, and just these two matches switch off the showing of a folder. A
// row that merely has the same path as a download folder is counted in the statistics and changes
// no setting. For any other row key stays null and nothing is sent.
void CPlayListWnd::NoteDownloadFolderDeletion(HRPTITEM row, BSTR path) noexcept {
    const wchar_t* key = nullptr;
    if (IsKyDownloadFolderRow(row)) {
        // The folder's row goes: the list stops showing this client's download folder.
        SetEnableKyDownload(0);
        key = kStatDeleteOwnFolder;
    } else if (IsTDDownloadFolderRow(row)) {
        SetEnableTDDownload(0);
        key = kStatDeleteOtherFolder;
    } else if (path && *path) {
        try {
            // The whole path is compared without regard to case, as Windows treats file names:
            // D:\Down matches d:\down but not D:\Down\a. The path strings can fail to allocate,
            // and then no statistic is sent.
            if (_wcsicmp(path, GetKyDownloadPath().c_str()) == 0) key = kStatDeleteOwnFolder;
            else if (_wcsicmp(path, GetThunderDownloadPath().c_str()) == 0) key = kStatDeleteOtherFolder;
        } catch (...) {
            return;
        }
    }
    if (key) SendStatistics(SysAllocString(key));
}

// Needs both the node's task interface and the record service; without either, no call is made.
// The service is given the path id, file id and name together, with a flag that tells a folder
// from a file.
void CPlayListWnd::DeleteCloudRecord(IDispatch* node) noexcept {
    CComQIPtr<ICloudTaskInfo> task(node);
    CComPtr<IRecordService> records;
    if (!task || !GetRecordService(&records)) return;
    CComBSTR pathId, fileId, name;
    VARIANT_BOOL folder = VARIANT_FALSE;
    task->GetPathId(&pathId);
    task->GetFileId(&fileId);
    task->GetName(&name);
    task->GetIsFolder(&folder);
    records->DeleteCloudItem(pathId, fileId, name, folder);
}

// Climbs from the given row and deletes each ancestor left without children. With A over B over C
// and C just deleted, B goes and then A, and the climb stops at the root. If A also holds D, it
// stops at A.
void CPlayListWnd::RemoveEmptyCloudRows(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    CReportModel& model = ctrl->Model();
    // Only the rows go: a folder the user did not delete stays on the cloud service, empty.
    while (row && row != RPTI_ROOT && model.GetItemIndex(row) >= 0 && !model.ItemHasChildren(row)) {
        // Read before the deletion, which makes the row's handle useless for finding its parent.
        HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
        if (!model.DeleteItem(row, FALSE)) return;
        row = parent;
    }
}

// Works on the first top-level row of the recommend kind and deletes from its direct children; the
// group row stays even when it ends up empty. Returns the number of rows deleted, 0 when there is
// no such group.
int CPlayListWnd::RemoveRecommendRows(CReportCtrl3* ctrl, bool kind5Only) noexcept {
    if (!ctrl) return 0;
    CReportModel& model = ctrl->Model();
    HRPTITEM group = nullptr;
    for (HRPTITEM top = FirstChild(model, RPTI_ROOT); top && !group; top = NextSibling(model, top))
        if (GetNodeType(ctrl, top) == WatchGroupRecommend) group = top;
    if (!group) return 0;
    int deleted = 0;
    for (HRPTITEM c = FirstChild(model, group); c;) {
        // The sibling is taken before the row may be deleted, or the walk would lose its place.
        HRPTITEM next = NextSibling(model, c);
        const long kind = GetNodeType(ctrl, c);
        // With kind5Only the NODE_RECOMMENDED rows match, without it the NODE_CHANNEL rows.
        // Children of other kinds survive both calls.
        const bool match = kind5Only ? kind == NODE_RECOMMENDED : (kind != NODE_RECOMMENDED && kind == NODE_CHANNEL);
        if (match && model.GetItemIndex(c) >= 0 && model.DeleteItem(c, FALSE)) ++deleted;
        c = next;
    }
    return deleted;
}

// Looks at the direct children of the top-level rows and goes no deeper. A row counts as a local
// file when its node answers for ILocalFileInfo, whatever its kind says. Rows leave the model here
// without a request to remove their records.
int CPlayListWnd::RemoveLocalFileRows(CReportCtrl3* ctrl) noexcept {
    if (!ctrl) return 0;
    CReportModel& model = ctrl->Model();
    int deleted = 0;
    for (HRPTITEM top = FirstChild(model, RPTI_ROOT); top; top = NextSibling(model, top)) {
        for (HRPTITEM c = FirstChild(model, top); c;) {
            HRPTITEM next = NextSibling(model, c);
            CComPtr<ILocalFileInfo> file;
            if (SUCCEEDED(QueryRowNode(ctrl, c, &file)) && file && model.DeleteItem(c, FALSE)) ++deleted;
            c = next;
        }
    }
    return deleted;
}

// True means *store is set and holds a reference the caller must release. On failure *store is
// null, so a smart pointer can be passed without further checks.
bool CPlayListWnd::GetFavoriteList(ILocalChannelManager** store) noexcept {
    if (!store) return false;
    *store = nullptr;
    CComPtr<IDispatch> answer;
    if (!m_factory || FAILED(m_factory->GetFavoriteList(&answer)) || !answer) return false;
    return SUCCEEDED(answer->QueryInterface(__uuidof(ILocalChannelManager), reinterpret_cast<void**>(store))) && *store;
}

// Same contract as GetFavoriteList. The factory is asked on each call and nothing is kept.
bool CPlayListWnd::GetCloudService(ICloudService** service) noexcept {
    if (!service) return false;
    *service = nullptr;
    CComPtr<IDispatch> answer;
    if (!m_factory || FAILED(m_factory->GetCloudService(&answer)) || !answer) return false;
    return SUCCEEDED(answer->QueryInterface(__uuidof(ICloudService), reinterpret_cast<void**>(service))) && *service;
}

// The service is asked for once and kept in m_recordService; each caller gets a reference of its
// own.
bool CPlayListWnd::GetRecordService(IRecordService** service) noexcept {
    if (!service) return false;
    *service = nullptr;
    if (!m_recordServiceAsked && m_factory) {
        // Set before the answer is known, so a failed request is not repeated and later calls
        // return false. While there is no factory the flag stays clear, and the request can still
        // be made later.
        m_recordServiceAsked = true;
        CComPtr<IDispatch> answer;
        if (SUCCEEDED(m_factory->GetRecordService(&answer)) && answer)
            answer->QueryInterface(__uuidof(IRecordService), reinterpret_cast<void**>(&m_recordService));
    }
    if (!m_recordService) return false;
    *service = m_recordService;
    (*service)->AddRef();
    return true;
}

void CPlayListWnd::RemoveGroupRow(long groupKind) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    if (HRPTITEM group = FindGroupRow(groupKind, false)) ctrl->Model().DeleteItem(group, FALSE);
}
