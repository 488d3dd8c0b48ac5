// Rows from the host's nodes, and the rows' answer to the host's record events.
#include "playlist/PlayListWnd.h"

#include <cwctype>

#include "host/ICatalogInfo.h"
#include "host/ICloudService.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "host/IPlayRecordEventFilter.h"
#include "module/HostLog.h"
#include "module/HostServices.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListGroups.h"

namespace {

// Turns the host's playlist nodes into rows of the report control and keeps those rows in step as
// the host adds, removes or changes records. InsertNodes walks a collection, or sends a single
// node by its kind to the matching row builder, and then recurses into the children of catalogues,
// local files and cloud tasks with the new row as parent. The builders share m_marks for watched
// and reversed state, and m_dlnaShared for paths already offered to the DLNA service. The event
// handlers look up the row or group first. Calls that reach the host or its script can end the
// window, so the control is fetched again after them.
long NodeKind(IUnknown* node) noexcept {
    CComQIPtr<IPlayListNode> playListNode(node);
    long kind = 0;
    if (!playListNode || FAILED(playListNode->GetKind(&kind))) return 0;
    return kind;
}

// The kinds whose nodes InsertNodes reads through IChannelInfo and hands to InsertChannelRow.
bool IsChannelKind(long kind) noexcept { return kind == NODE_CHANNEL || kind == NODE_RECOMMENDED || kind == NODE_VCHANNEL; }

// The kinds InsertNodes met in a collection.
enum : UINT {
    // Separate bits, so one comparison tells whether a collection held a single sort of item:
    // channels alone give 0x1, channels together with catalogues give 0x3.
    kMetChannel = 0x1,
    kMetCatalog = 0x2,
    kMetLocalFile = 0x4,
    kMetCloud = 0x8,
};

// A path as the DLNA share set keeps it: Windows paths do not tell case apart.
std::wstring FoldPath(BSTR path) {
    // The length comes from the BSTR itself and a null path gives an empty key. "C:\Films\A.MKV"
    // and "c:\films\a.mkv" end up as the same key.
    std::wstring folded(path ? path : L"", path ? SysStringLen(path) : 0);
    for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(c));
    return folded;
}

}  // namespace

// Returns a row only for a single node. A collection or cloud list returns null even when it
// produced rows, so null alone does not mean that nothing was inserted. When both lastWatchedId
// and outRow are given, the row with that id is handed back through outRow, from whatever depth
// the recursion finds it at; the caller has to set *outRow to null beforehand.
HRPTITEM CPlayListWnd::InsertNodes(IUnknown* nodes, HRPTITEM parent, HRPTITEM after, const long* lastWatchedId,
                                   HRPTITEM* outRow) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !nodes) return nullptr;

    CComQIPtr<INodeCollection> collection(nodes);
    if (collection) {
        long count = 0;
        if (FAILED(collection->GetCount(&count)) || count < 0) {
            DebugTrace(L"PlayList::InsertNodes: a collection without a count");
            return nullptr;
        }
        if (count == 1) {
            // A single episode addressed by its sub id gets no row of its own.
            CComPtr<IDispatch> owner;
            collection->GetOwner(&owner);
            CComQIPtr<IChannelInfo> ownerChannel(owner);
            VARIANT_BOOL subIdFlag = VARIANT_FALSE, programme = VARIANT_FALSE;
            // The list is dropped only if both getters succeed. An owner that is no channel, or
            // that does not answer, lets the single item through to the loop below.
            if (ownerChannel && SUCCEEDED(ownerChannel->GetSubIdFlag(&subIdFlag)) && IsHostTrue(subIdFlag) &&
                SUCCEEDED(ownerChannel->GetIsCollection(&programme)) && programme == VARIANT_FALSE)
                return nullptr;
        }
        UINT met = 0;
        for (long index = 0; index < count; ++index) {
            CComPtr<IDispatch> item;
            if (FAILED(collection->GetItem(index, &item)) || !item) {
                // The count says more than the collection holds: the rows made so far stay.
                DebugTrace(L"PlayList::InsertNodes: item %ld of %ld is missing", index, count);
                break;
            }
            const long kind = NodeKind(item);
            if (IsChannelKind(kind)) met |= kMetChannel;
            else if (kind == NODE_CATALOG) met |= kMetCatalog;
            else if (kind == NODE_LOCALFILE) met |= kMetLocalFile;
            else if (kind == NODE_CLOUDTASK) met |= kMetCloud;
            else {
                if (kind == 0) DebugTrace(L"PlayList::InsertNodes: item %ld of %ld without a kind, skipped", index, count);
                continue;
            }
            InsertNodes(item, parent, after, lastWatchedId, outRow);
            // The recursive insert may have taken the control away, so the pointer from before the
            // call is not used again. The loop ends at once when there is no control left.
            if (!(ctrl = GetReportCtrl())) return nullptr;
        }
        // Reversal is for a list of one sort only. An empty or mixed list, or one of catalogues or
        // cloud tasks, keeps the order in which it was inserted.
        if (met == kMetChannel || met == kMetLocalFile) {
            // A programme or folder the user reversed shows its children the other way round.
            CComPtr<IDispatch> owner;
            collection->GetOwner(&owner);
            // The owner can be a list itself, which is not the node that carries the reversed
            // mark. One step further up gives the node whose id is looked up in m_marks.
            if (CComQIPtr<INodeCollection> ownerList{owner}) {
                CComPtr<IDispatch> outer;
                ownerList->GetOwner(&outer);
                owner = outer;
            }
            CComQIPtr<IPlayListNode> ownerNode(owner);
            long ownerId = 0;
            if (ownerNode && SUCCEEDED(ownerNode->GetId(&ownerId)) && m_marks.IsReversed(ownerId, false))
                ReverseChildren(ctrl, parent, false);
        }
        return nullptr;
    }

    // The cloud service and a cloud folder's children are lists of their own kind.
    if (CComQIPtr<ICloudService> cloudList{nodes}) {
        InsertCloudList(cloudList, parent, after, lastWatchedId, outRow);
        return nullptr;
    }

    const long kind = NodeKind(nodes);
    HRPTITEM row = nullptr;
    // Compared with *lastWatchedId at the end. The channel, catalogue and local file branches fill
    // it; a cloud task leaves it at 0.
    long rowId = 0;
    if (IsChannelKind(kind)) {
        CComQIPtr<IChannelInfo> channel(nodes);
        if (!channel) {
            DebugTrace(L"PlayList::InsertNodes: a node of kind %ld is no channel", kind);
            return nullptr;
        }
        channel->GetId(&rowId);
        const UINT extra = lastWatchedId && *lastWatchedId == rowId ? ROWSTATE_LASTWATCHED : 0;
        row = InsertChannelRow(ctrl, channel, parent, after, extra);
    } else if (kind == NODE_CATALOG) {
        CComQIPtr<ICatalogInfo> catalog(nodes);
        if (!catalog) {
            DebugTrace(L"PlayList::InsertNodes: a node of kind %ld is no catalogue", kind);
            return nullptr;
        }
        catalog->GetId(&rowId);
        row = InsertCatalogRow(ctrl, catalog, parent, after, false);
        // Without a row there is no parent to hang the children on, so a refused catalogue hides
        // its whole subtree. RPTI_LAST appends each child and so keeps the order of the host's
        // list.
        if (row) {
            CComPtr<IDispatch> children;
            if (SUCCEEDED(catalog->GetChildren(&children)) && children)
                InsertNodes(children, row, RPTI_LAST, lastWatchedId, outRow);
        }
    } else if (kind == NODE_LOCALFILE) {
        CComQIPtr<ILocalFileInfo> file(nodes);
        if (!file) {
            DebugTrace(L"PlayList::InsertNodes: a node of kind %ld is no local file", kind);
            return nullptr;
        }
        long folderId = 0;
        file->GetId(&rowId);
        file->GetParentId(&folderId);
        // A file with parent id 0 does not get the last-watched bit, although its row can still be
        // returned through outRow below.
        const UINT extra = folderId != 0 && lastWatchedId && *lastWatchedId == rowId ? ROWSTATE_LASTWATCHED : 0;
        row = InsertLocalFileRow(ctrl, file, parent, after, extra);
        if (row) {
            CComPtr<IDispatch> children;
            if (SUCCEEDED(file->GetChildren(&children)) && children)
                InsertNodes(children, row, RPTI_LAST, lastWatchedId, outRow);
        }
    } else if (kind == NODE_CLOUDTASK) {
        CComQIPtr<ICloudTaskInfo> task(nodes);
        if (!task) {
            DebugTrace(L"PlayList::InsertNodes: a node of kind %ld is no cloud task", kind);
            return nullptr;
        }
        // Stays -1 when the task gives no status, so GetCloudStatusBits is still called with a
        // defined value.
        long status = -1;
        task->GetStatus(&status);
        row = InsertCloudTaskRow(ctrl, task, parent, after, GetCloudStatusBits(status));
        if (row) {
            // The caller's place among the row's siblings means nothing among its children.
            const HRPTITEM childAfter = after == RPTI_FIRST ? RPTI_FIRST : RPTI_LAST;
            CComPtr<IDispatch> children;
            if (SUCCEEDED(task->GetChildren(&children)) && children)
                InsertNodes(children, row, childAfter, lastWatchedId, outRow);
        }
    } else if (kind == 0) {
        DebugTrace(L"PlayList::InsertNodes: a node without a kind");
    }
    // The children were inserted before this point, so a match below this row has already filled
    // *outRow. The first match found is kept and later ones do not replace it.
    if (row && lastWatchedId && outRow && *lastWatchedId == rowId && !*outRow) *outRow = row;
    return row;
}

// Builds the row of one channel without following its children. The getters after the id check may
// fail: their variables start out empty or VARIANT_FALSE, and the row is then made with those
// defaults.
HRPTITEM CPlayListWnd::InsertChannelRow(CReportCtrl3* ctrl, IChannelInfo* channel, HRPTITEM parent, HRPTITEM after,
                                        UINT extraState) noexcept {
    if (!ctrl || !channel) return nullptr;
    long id = 0;
    CComBSTR name;
    VARIANT_BOOL pinned = VARIANT_FALSE, subIdFlag = VARIANT_FALSE, programme = VARIANT_FALSE;
    channel->GetId(&id);
    if (id < 1) {
        DebugTrace(L"PlayList: a channel with id %ld gets no row", id);
        return nullptr;
    }
    channel->GetName(&name);
    channel->GetIsPinned(&pinned);
    channel->GetSubIdFlag(&subIdFlag);
    channel->GetIsCollection(&programme);

    // The root is no row to ask about, so it counts as parent kind 0. The kind decides below
    // whether the row may be a parent and whether the favourite mark is looked up.
    const long parentKind = parent == RPTI_ROOT ? 0 : ParentKind(ctrl, parent);
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_KEY | RPTIF_STATE | RPTIF_FLAG | RPTIF_ROWHEIGHT;
    item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
    // The key holds the channel id. The check above keeps ids below 1 out, so the cast to UINT
    // does not turn a negative id into a large key.
    item.key = static_cast<UINT>(id);
    item.flag = IsHostTrue(subIdFlag) ? 1 : 0;
    item.rowHeight = 0;
    // In the favourites list and in the unwatched and recommended groups even a programme is a
    // leaf. Elsewhere a programme gets the parent level and a single channel the leaf level.
    if (m_listType == LISTTYPE_FAVORITES || parentKind == WatchGroupUnWatch || parentKind == WatchGroupRecommend)
        item.check = ROWLEVEL_LEAF;
    else
        item.check = IsHostTrue(programme) ? ROWLEVEL_PARENT : ROWLEVEL_LEAF;
    item.state = extraState | RPTIS_OWNERDRAW;
    if (m_marks.IsReversed(id, false)) item.state |= ROWSTATE_REVERSED;
    if (IsHostTrue(pinned)) item.state |= ROWSTATE_PINNED;
    // IsFavoriteRecord is asked only for rows directly below a group row, and only while m_factory
    // is set. Rows deeper in the tree do not get the favourite bit here.
    if (IsGroupRowId(parentKind) && m_factory && IsFavoriteRecord(id, programme)) item.state |= ROWSTATE_FAVORITE;
    // A parent already marked as watched passes the mark on to rows inserted under it later, here
    // under the channel id written as decimal text.
    if (parent != RPTI_ROOT && IsParentMarkedWatched(parent)) AddWatchedKeyOf(std::to_wstring(id));
    return InsertRow(ctrl, item, channel, parent, after);
}

// With keepEmpty false, a catalogue that cannot deliver a children object gets no row; with true
// that test is left out. A catalogue value below 1 is refused either way.
HRPTITEM CPlayListWnd::InsertCatalogRow(CReportCtrl3* ctrl, ICatalogInfo* catalog, HRPTITEM parent, HRPTITEM after,
                                        bool keepEmpty) noexcept {
    if (!ctrl || !catalog) return nullptr;
    long value = 0;
    CComBSTR name;
    catalog->GetCatalogValue(&value);
    catalog->GetName(&name);
    if (!keepEmpty) {
        CComPtr<IDispatch> children;
        if (FAILED(catalog->GetChildren(&children)) || !children) return nullptr;
    }
    if (value < 1) {
        DebugTrace(L"PlayList: a catalogue with value %ld gets no row", value);
        return nullptr;
    }
    RPTITEM item;
    // RPTIF_KEY is absent: unlike channel and file rows, a catalogue row carries no id as its key.
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_STATE | RPTIF_ROWHEIGHT;
    item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
    item.check = ROWLEVEL_PARENT;
    item.state = RPTIS_OWNERDRAW;
    if (parent != RPTI_ROOT && IsParentMarkedWatched(parent)) {
        // A catalogue's watched key is made from its channel and the catalogue together, so the
        // parent row has to yield a channel. If it does not, the row is still inserted but no mark
        // is added.
        CComPtr<IChannelInfo> owner;
        if (SUCCEEDED(QueryRowNode(ctrl, parent, &owner)) && owner) AddWatchedKeyOf(MakeCatalogMarkKey(owner, catalog));
    }
    return InsertRow(ctrl, item, catalog, parent, after);
}

// Builds the row of a file or folder. Besides filling the row it looks at the disk, to mark a
// missing file and to offer an existing one to the DLNA service, so each inserted row with a path
// costs one file system query.
HRPTITEM CPlayListWnd::InsertLocalFileRow(CReportCtrl3* ctrl, ILocalFileInfo* file, HRPTITEM parent, HRPTITEM after,
                                          UINT extraState) noexcept {
    if (!ctrl || !file) return nullptr;
    long id = 0;
    VARIANT_BOOL folder = VARIANT_FALSE;
    CComBSTR name, path;
    file->GetId(&id);
    if (id < 1) {
        DebugTrace(L"PlayList: a local file with id %ld gets no row", id);
        return nullptr;
    }
    file->GetIsFolder(&folder);
    file->GetName(&name);
    file->GetPath(&path);

    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_KEY | RPTIF_STATE | RPTIF_ROWHEIGHT;
    item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
    item.key = static_cast<UINT>(id);
    item.check = IsHostTrue(folder) ? ROWLEVEL_PARENT : ROWLEVEL_LEAF;
    item.state = extraState | RPTIS_OWNERDRAW;
    long folderId = 0;
    file->GetParentId(&folderId);
    // Only a folder at the top level, with parent id below 1, shows the reversed bit. The second
    // argument is true here, while the channel rows pass false for their ids.
    if (item.check == ROWLEVEL_PARENT && folderId < 1 && m_marks.IsReversed(id, true)) item.state |= ROWSTATE_REVERSED;

    if (parent != RPTI_ROOT && IsParentMarkedWatched(parent)) {
        // This method is noexcept, so an exception from adding the mark has to end here; the row
        // is inserted without it.
        try {
            m_marks.AddWatchedId(id);
        } catch (...) {
            DebugTrace(L"PlayList: the watched mark of file %ld is lost: out of memory", id);
        }
    }
    // An empty path is not sent to the system and counts as not existing. So does a path whose
    // attributes cannot be read for another reason, since the error code is not looked at.
    const DWORD attributes = path.Length() ? ::GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A directory is not shared, even if the node does not call itself a folder. The missing mark
    // below is the reverse: it is for files only, so a folder gone from disk keeps its normal
    // look.
    if (exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ShareWithDlna(path);
    if (folder == VARIANT_FALSE && !exists) item.state |= ROWSTATE_FILEMISSING;
    return InsertRow(ctrl, item, file, parent, after);
}

// Makes a row without a host node behind it, which is why InsertRow gets a null node. The row's
// kind is stored in value2 instead. The extra height is set afterwards, because it is addressed by
// the index that the row gets only on insertion.
HRPTITEM CPlayListWnd::InsertSpecialRow(CReportCtrl3* ctrl, HRPTITEM parent, HRPTITEM after, long kind,
                                        int extraHeight) noexcept {
    if (!ctrl) return nullptr;
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_VALUE2 | RPTIF_STATE | RPTIF_ROWHEIGHT;
    item.text = const_cast<LPWSTR>(L"");
    item.check = ROWLEVEL_LEAF;
    item.value2 = kind;
    item.state = RPTIS_OWNERDRAW;
    HRPTITEM row = InsertRow(ctrl, item, nullptr, parent, after);
    if (row) ctrl->Model().SetItemExtraHeight(ctrl->Model().GetItemIndex(row), extraHeight);
    return row;
}

// The folded path enters m_dlnaShared before the service is called, and comes out again if the
// service refuses, so that a later insert of the same file tries once more. Without memory for the
// key the file is not offered at all.
void CPlayListWnd::ShareWithDlna(BSTR path) noexcept {
    if (!m_dlna || !path || !IsDLNAEnabled()) return;
    std::wstring key;
    try {
        key = FoldPath(path);
        // A rebuild of the list inserts the same files again; the service hears of each once.
        if (!m_dlnaShared.insert(key).second) return;
    } catch (...) {
        return;
    }
    if (FAILED(m_dlna->ShareFile(path))) m_dlnaShared.erase(key);
}

// Returns 1 when a row was found and handed on for deletion, otherwise 0. For a local record, node
// is the folder that holds it and the search stays below that folder's row; without a usable
// folder id the search starts at the root.
int CPlayListWnd::RemoveRecordRows(long recordKind, long id, IDispatch* node, long subId) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    const bool local = recordKind == kRecordKindLocal;
    if (id < 1) {
        // No record has such an id; the host clears its lists through one removal per record.
        DebugTrace(L"PlayList::RemoveRecordRows: record kind %ld with id %ld names no row, nothing removed", recordKind, id);
        return 0;
    }
    HRPTITEM target = nullptr;
    if (local) {
        CComQIPtr<ILocalFileInfo> file(node);
        long nodeId = 0;
        if (file && SUCCEEDED(file->GetId(&nodeId)) && nodeId > 0) {
            // A folder that has no row leaves target null. The search does not fall back to the
            // root, where the same id could be found under another folder.
            if (HRPTITEM folder = FindRowById(nodeId, true)) target = FindLocalFileById(folder, id, true);
        } else {
            target = FindLocalFileById(RPTI_ROOT, id, true);
        }
    } else {
        target = FindRowById(id, false);
    }
    if (!target) return 0;
    // A sub id above 0 narrows the removal to the matching row below the record, so that its
    // siblings stay.
    if (subId > 0) {
        HRPTITEM sub = local ? FindLocalFileById(target, subId, false) : FindLocalItemById(target, subId, false);
        if (sub) target = sub;
    }
    DeleteRowAndEmptyAncestors(ctrl, target);
    return 1;
}

// Searches only below the given group, so a row for the same id elsewhere in the list stays. The
// group row itself can go too when this was its last row.
int CPlayListWnd::RemoveFromUnwatchedGroup(long recordKind, HRPTITEM group, long id) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !group) return 0;
    HRPTITEM row = FindLocalItemById(group, id, recordKind == kRecordKindLocal);
    if (!row) return 0;
    DeleteRowAndEmptyAncestors(ctrl, row);
    return 1;
}

// Deletes a row and the ancestors that its removal leaves empty. The parent is fetched and the
// watched mark cleared before the deletion, while the row can still be asked. If the deletion
// fails, nothing above the row is touched.
void CPlayListWnd::DeleteRowAndEmptyAncestors(CReportCtrl3* ctrl, HRPTITEM target) noexcept {
    CReportModel& model = ctrl->Model();
    HRPTITEM parent = model.GetNextItem(target, RPTGN_PARENT);
    ClearWatchedMark(target);
    if (!model.DeleteItem(target, FALSE)) return;
    // The highest ancestor that holds nothing but the now empty chain goes with it.
    HRPTITEM highest = nullptr;
    for (HRPTITEM a = parent; a; a = model.GetNextItem(a, RPTGN_PARENT)) {
        // Nothing is deleted during the climb, so an ancestor above the direct parent still counts
        // the empty one below it. Example: a group holds one programme with one episode. After the
        // episode goes, the programme has 0 children and the group 1; both match, and deleting the
        // group takes the programme along. A second programme makes the group's count 2, and only
        // the first programme goes.
        const int expected = a == parent ? 0 : 1;
        if (model.GetChildCount(a, FALSE) != expected) break;
        highest = a;
    }
    if (!highest) return;
    ClearWatchedMark(highest);
    model.DeleteItem(highest, FALSE);
}

// Lets noexcept callers clear a mark although MarkWatched may throw. On failure the mark stays
// behind and the deletion goes on.
void CPlayListWnd::ClearWatchedMark(HRPTITEM row) noexcept {
    try {
        MarkWatched(row, false);
    } catch (...) {
        DebugTrace(L"PlayList: a watched mark stays: out of memory");
    }
}

// The path is forgotten even while DLNA is switched off, so that a later insert of the file offers
// it again. The service gets the path as it was passed in, not the folded key.
void CPlayListWnd::UnshareWithDlna(BSTR path) noexcept {
    if (!m_dlna || !path) return;
    try {
        m_dlnaShared.erase(FoldPath(path));
    } catch (...) {
    }
    if (IsDLNAEnabled()) m_dlna->RemoveShare(path);
}

// Puts a new record into the list on display. Each list type takes only some record kinds: the
// live TV list just updates the favourite mark, the local list first checks that it is not in
// cloud view, and the recent list looks for an existing row before it makes a new one.
void CPlayListWnd::OnRecordAdded(long recordKind, IDispatch* node) noexcept {
    ForgetPaintValues();
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !node) return;
    const long listType = m_listType;
    CComQIPtr<IChannelInfo> channel(node);
    long id = 0;
    if (channel) channel->GetId(&id);
    // A favourite that is waiting for its download already has its request, so the event ends here
    // instead of adding a second row.
    if (listType == LISTTYPE_FAVORITES && channel && id && RestartPendingDownload(id)) return;
    if (listType == LISTTYPE_LOCALFILES) {
        // The cloud view shows no local records.
        AliveGuard alive(*this);
        const bool cloudView = IsLocalToCloudList();
        if (!alive || !(ctrl = GetReportCtrl()) || cloudView) return;
    }
    const long group = GetNodeGroup(node, false);
    if (recordKind == kRecordKindFavorite && listType == LISTTYPE_LIVETV) {
        SetFavoriteMark(id, node, true);
        return;
    }
    if (group == -1 || listType == LISTTYPE_LIVETV) return;

    HRPTITEM point = FindGroupRow(group, true);
    if (!point) return;
    // The group is opened before the insert. Expanding may cost the window its control, hence the
    // new fetch right after.
    if (!ctrl->Model().IsItemExpanded(ctrl->Model().GetItemIndex(point))) {
        ExpandItem(ctrl, point, 1, true);
        if (!(ctrl = GetReportCtrl())) return;
    }
    const bool watchRecord = recordKind != kRecordKindLocal && recordKind != kRecordKindFavorite;
    if (recordKind == kRecordKindLocal) {
        // The guard has to exist before the observers are called, since a callback may destroy
        // this object. It is tested first, so that no member is touched once the object is gone.
        AliveGuard alive(*this);
        NotifyHostObservers(node, "localfolder.change", L"add");
        if (!alive || !(ctrl = GetReportCtrl())) return;
        CComQIPtr<ILocalFileInfo> file(node);
        long folderId = 0;
        // If the folder has no row here, point becomes null and the file is not inserted.
        if (file && SUCCEEDED(file->GetParentId(&folderId)) && folderId != 0) {
            // The folder's own row, which has the folder's files below it.
            point = FindLocalFileById(point, folderId, true);
        }
    } else if (watchRecord && listType == LISTTYPE_RECENT && id != 0) {
        RemovePlayingFromGroup(recordKind, WatchGroupUnWatch);
        RemovePlayingFromGroup(recordKind, WatchGroupRecommend);
        if (!(ctrl = GetReportCtrl())) return;
        // The removals above may have changed the rows, so the group is looked up again instead of
        // trusting the earlier handle.
        point = FindGroupRow(group, true);
        if (!point) return;
        VARIANT_BOOL subIdFlag = VARIANT_FALSE;
        channel->GetSubIdFlag(&subIdFlag);
        // The recursive search compares only rows without children; a programme shown with
        // its episodes is a child of its group row, where the row search by id finds it.
        HRPTITEM existing = IsHostTrue(subIdFlag) ? nullptr : FindRowById(id, false);
        if (!existing) existing = FindItemInList(id, true, IsHostTrue(subIdFlag), false);
        // The record is already on display: its row is opened if closed, and no duplicate is
        // inserted.
        if (existing) {
            if (!ctrl->Model().IsItemExpanded(ctrl->Model().GetItemIndex(existing))) ExpandItem(ctrl, existing, 1, true);
            return;
        }
    }
    if (!point) return;

    if (recordKind == kRecordKindLocal) {
        if (HRPTITEM row = InsertNodes(node, point, RPTI_FIRST)) {
            UpdateLocalFileItem(ctrl, row);
            // The script may let go of the window here; nothing of it is touched after.
            AliveGuard alive(*this);
            Fire_OnAddRecord(listType, node);
        }
    } else if (recordKind == kRecordKindFavorite) {
        // A channel that has become a favourite leaves the recommended group, whichever list is
        // shown.
        RemoveNodeFromGroup(node, WatchGroupRecommend);
        if (!(ctrl = GetReportCtrl())) return;
        if (listType == LISTTYPE_FAVORITES) {
            RemoveGroupRow(EmptyFavorGroup);
            if (!(ctrl = GetReportCtrl())) return;
            InsertNodes(node, FindGroupRow(group, true), RPTI_FIRST);
            AliveGuard alive(*this);
            Fire_OnAddRecord(recordKind, node);
        } else if (listType == LISTTYPE_RECENT) {
            if (HRPTITEM row = FindRowById(id, false)) SetRowStateBits(ctrl, row, ROWSTATE_FAVORITE, false);
        }
    } else if (listType == LISTTYPE_RECENT) {
        HRPTITEM row = InsertNodes(node, point, RPTI_FIRST);
        VARIANT_BOOL subIdFlag = VARIANT_FALSE;
        // A row flagged for sub ids is opened to show its episodes. For another row just the
        // playing mark is refreshed.
        if (row && channel && SUCCEEDED(channel->GetSubIdFlag(&subIdFlag)) && subIdFlag != VARIANT_FALSE)
            ExpandItem(ctrl, row, 1, true);
        else if (row)
            RefreshPlayingMark();
    }
}

// Returns 1 when the list was changed. A row already there only has its bit set or cleared and is
// redrawn alone. Without a row, a new favourite is inserted at the top of its group; taking a mark
// away from a channel that is not shown does nothing and returns 0.
int CPlayListWnd::SetFavoriteMark(long id, IDispatch* node, bool favourite) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    if (HRPTITEM row = FindRowById(id, false)) {
        SetRowStateBits(ctrl, row, ROWSTATE_FAVORITE, !favourite);
        const int index = ctrl->Model().GetItemIndex(row);
        ctrl->Model().RedrawItems(index, index);
        return 1;
    }
    CComQIPtr<IChannelInfo> channel(node);
    if (!favourite || !channel) return 0;
    const long groupId = GetNodeGroup(node, false);
    HRPTITEM group = groupId == -1 ? nullptr : FindGroupRow(groupId, true);
    if (!group) return 0;
    InsertChannelRow(ctrl, channel, group, RPTI_FIRST, 0);
    if (!ctrl->Model().IsItemExpanded(ctrl->Model().GetItemIndex(group))) ctrl->Model().Expand(group, 1, FALSE);
    return 1;
}

// Keeps a failed allocation inside, because the row builders that call it are noexcept. An empty
// key is ignored.
void CPlayListWnd::AddWatchedKeyOf(const std::wstring& key) noexcept {
    if (key.empty()) return;
    try {
        m_marks.AddWatchedKey(key);
    } catch (...) {
        DebugTrace(L"PlayList: a watched mark is lost: out of memory");
    }
}

// Returns 1 whenever the id is pending, even if no row is found or the row is not a programme;
// OnRecordAdded then stops. The download itself restarts only for a programme row.
int CPlayListWnd::RestartPendingDownload(long id) noexcept {
    if (m_pendingDownloads.find(id) == m_pendingDownloads.end()) return 0;
    CReportCtrl3* ctrl = GetReportCtrl();
    HRPTITEM row = ctrl ? FindRowById(id, false) : nullptr;
    CComPtr<IChannelInfo> channel;
    VARIANT_BOOL programme = VARIANT_FALSE;
    if (row && SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel && SUCCEEDED(channel->GetIsCollection(&programme)) &&
        IsHostTrue(programme)) {
        long subList = 0;
        channel->GetSubListId(&subList);
        // The old request goes first, for whatever sub list it was made, so that the new one does
        // not meet a leftover entry for the same id.
        RemovePendingRequest(id, kAnySubList, false, false);
        SetRowLoading(row, true);
        StartItemDownload(ctrl, row, id, subList, false, false);
    }
    return 1;
}

// Updates a row in place. A node without a row in this list is ignored, since inserting is left to
// OnRecordAdded.
void CPlayListWnd::OnNodeChanged(long recordKind, IDispatch* node) noexcept {
    ForgetPaintValues();
    CReportCtrl3* ctrl = GetReportCtrl();
    CComQIPtr<IPlayListNode> changed(node);
    long id = 0;
    if (!ctrl || !changed || FAILED(changed->GetId(&id))) return;
    if (HRPTITEM row = FindRowById(id, recordKind == kRecordKindLocal)) UpdateRowFromNode(ctrl, row, changed);
}
