// Rows brought up to date from the fresh nodes the host hands out when it reloads a list,
// without rebuilding the view: expansion, selection and scrolling of surviving rows stay.
#include "playlist/PlayListWnd.h"

#include <set>
#include <utility>

#include "host/ICatalogInfo.h"
#include "host/ICloudTaskInfo.h"
#include "host/IKyChLocalManager.h"
#include "host/ILocalFileInfo.h"
#include "host/ILocalFileList.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"

namespace {

// Goes only before the name of a local row that has no parent; rows further down show the bare
// name.
constexpr wchar_t kLocalTitlePrefix[] = L"(本地)";

// Answers 0 for a null node, for an object without IPlayListNode and for a failed GetKind, so
// callers compare the result without a separate error path.
long NodeKind(IUnknown* node) noexcept {
    CComQIPtr<IPlayListNode> info(node);
    long kind = 0;
    if (!info || FAILED(info->GetKind(&kind))) return 0;
    return kind;
}

// The id a merge matches channel rows by: the sub id for a virtual channel.
bool ChannelMatchId(IChannelInfo* channel, long kind, long* matchId) noexcept {
    *matchId = 0;
    if (!channel) return false;
    // Ids and sub ids are separate number ranges, so a match id means something only together with
    // its kind.
    const HRESULT hr = kind == NODE_VCHANNEL ? channel->GetSubId(matchId) : channel->GetId(matchId);
    return SUCCEEDED(hr);
}

// The collection's count; 0 when the host cannot say.
long CollectionCount(INodeCollection* collection) noexcept {
    long count = 0;
    // A negative count is treated as empty too, so the loops that run up to this value do nothing.
    if (!collection || FAILED(collection->GetCount(&count)) || count < 0) return 0;
    return count;
}

}  // namespace

// Gives an existing row the text, key, level and node of a fresh one in a single SetItem, so its
// handle stays valid. A false answer means the row still holds its old node and values.
bool CPlayListWnd::UpdateRowFromNode(CReportCtrl3* ctrl, HRPTITEM row, IPlayListNode* node) noexcept {
    // Done before any early return: values kept for painting may describe the old node, and the
    // next paint has to fetch them again.
    ForgetPaintValues();
    if (!ctrl || !row || !node) return false;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return false;
    long kind = 0;
    if (FAILED(node->GetKind(&kind))) return false;

    RPTITEM item;
    item.row = index;
    item.subitem = 0;
    CComBSTR title;
    switch (kind) {
    case NODE_CHANNEL:
    case NODE_VCHANNEL: {
        CComQIPtr<IChannelInfo> channel(node);
        if (!channel) return false;
        long id = 0;
        VARIANT_BOOL isCollection = VARIANT_FALSE, subId = VARIANT_FALSE;
        channel->GetId(&id);
        channel->GetName(&title);
        channel->GetIsCollection(&isCollection);
        channel->GetSubIdFlag(&subId);
        item.mask = RPTIF_KEY | RPTIF_TEXT | RPTIF_CHECK | RPTIF_FLAG;
        item.key = static_cast<UINT>(id);
        // check carries a row level, not a tick: a collection becomes a parent row, anything else
        // a leaf, and drawing and hit testing branch on these two levels.
        item.check = isCollection == VARIANT_TRUE ? ROWLEVEL_PARENT : ROWLEVEL_LEAF;
        item.flag = subId == VARIANT_TRUE ? 1 : 0;
        break;
    }
    case NODE_LOCALFILE: {
        CComQIPtr<ILocalFileInfo> file(node);
        if (!file) return false;
        long id = 0;
        VARIANT_BOOL folder = VARIANT_FALSE;
        CComBSTR name;
        file->GetId(&id);
        file->GetName(&name);
        file->GetIsFolder(&folder);
        // The prefix has to be in title before the name is appended. A top row for "a.mkv" reads
        // "(本地)a.mkv", while the same file under a folder reads "a.mkv".
        if (!model.GetNextItem(row, RPTGN_PARENT)) title = kLocalTitlePrefix;
        title.Append(name);
        item.mask = RPTIF_KEY | RPTIF_TEXT | RPTIF_CHECK;
        item.key = static_cast<UINT>(id);
        item.check = folder == VARIANT_TRUE ? ROWLEVEL_PARENT : ROWLEVEL_LEAF;
        break;
    }
    case NODE_CATALOG: {
        CComQIPtr<ICatalogInfo> catalog(node);
        if (!catalog) return false;
        catalog->GetName(&title);
        // Here and for cloud tasks the mask names the text alone (the node is added below), so the
        // key, check and flag set when the row was inserted stay untouched.
        item.mask = RPTIF_TEXT;
        break;
    }
    case NODE_CLOUDTASK: {
        CComQIPtr<ICloudTaskInfo> task(node);
        if (!task) return false;
        task->GetName(&title);
        item.mask = RPTIF_TEXT;
        break;
    }
    default:
        // Other kinds carry nothing to copy: the row keeps its present node and is only repainted,
        // which counts as success.
        model.RedrawItems(index, index);
        return true;
    }
    // The row's reference moves to the new node. The new one is taken before the old one goes:
    // the host often hands back the very object the row holds, and the row's may be its last.
    CComPtr<IDispatch> fresh;
    if (FAILED(node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&fresh))) || !fresh) return false;
    // Read before SetItem overwrites lParam, since the row holds the only pointer through which
    // its old reference can be released.
    IDispatch* old = GetRowNode(ctrl, row);
    // The item only borrows title's buffer, so title must outlive the SetItem call. An empty
    // CComBSTR holds a null pointer, which is replaced by an empty text.
    item.text = title.m_str ? title.m_str : const_cast<LPWSTR>(L"");
    item.mask |= RPTIF_PARAM;
    item.lParam = reinterpret_cast<LPARAM>(fresh.p);
    // On failure fresh still owns the new reference and releases it on return, while the row keeps
    // the old one. Only after success does ownership pass to the row, to be released by
    // OnDeleteItem or by the next update.
    if (!model.SetItem(&item)) return false;
    fresh.Detach();  // the row's reference now
    if (old) old->Release();
    model.RedrawItems(index, index);
    return true;
}

// The collection's owner decides the way: a local file is merged in place, a channel has its child
// rows thrown away and inserted again. True is returned only for the channel rebuild; the local
// merge answers false, as do rejected arguments and other kinds.
bool CPlayListWnd::RefreshItem(CReportCtrl3* ctrl, INodeCollection* collection, HRPTITEM row) noexcept {
    if (!ctrl || !collection || !row) return false;
    CComPtr<IDispatch> ownerNode;
    if (FAILED(collection->GetOwner(&ownerNode)) || !ownerNode) return false;
    CComQIPtr<IPlayListNode> owner(ownerNode);
    if (!owner) return false;
    CReportModel& model = ctrl->Model();
    switch (NodeKind(owner)) {
    case NODE_LOCALFILE:
        model.BeginUpdate();
        UpdateLocalSubtree(ctrl, row, owner);
        UpdateLocalFileItem(ctrl, row);
        model.EndUpdate(FALSE);
        return false;
    case NODE_CHANNEL:
    case NODE_VCHANNEL: {
        model.BeginUpdate();
        // With TRUE only the rows below go; the row itself is updated and refilled next.
        model.DeleteItem(row, TRUE);
        CComQIPtr<IChannelInfo> channel(owner);
        if (channel) UpdateRowFromNode(ctrl, row, owner);
        long lastWatched = 0;
        long programmeId = 0;
        if (channel) channel->GetId(&programmeId);
        if (m_localManager && programmeId > 0) m_localManager->GetLastWatchedId(programmeId, &lastWatched);
        // The local record comes first and the channel's own episode id is the fallback: a record
        // of 0 with episode id 4 looks for 4, a record of 7 keeps 7.
        if (lastWatched < 1 && channel) channel->GetEpisodeId(&lastWatched);
        HRPTITEM marked = nullptr;
        InsertNodes(collection, row, RPTI_LAST, &lastWatched, &marked);
        // marked stays null unless InsertNodes reports a row for lastWatched, and then there is no
        // mark to update.
        if (marked) UpdateLastWatchedMark(ctrl, marked, false);
        model.EndUpdate(FALSE);
        ctrl->Invalidate();
        return true;
    }
    default:
        return false;
    }
}

// Merges in two passes. The first walks the existing rows, deletes those the fresh collection no
// longer finds and notes the keys of the rest; the second inserts the nodes whose keys were not
// noted. New rows go to the end whatever their place in the collection: rows 1, 2, 3 against fresh
// nodes 4, 2, 3 become 2, 3, 4. A channel row that stays is not rewritten.
void CPlayListWnd::UpdateLiveNode(CReportCtrl3* ctrl, HRPTITEM parent, INodeCollection* collection) noexcept {
    if (!ctrl || !parent || !collection) return;
    CReportModel& model = ctrl->Model();
    try {
        std::set<long> catalogs;                     // catalogue ids kept
        // The kind is part of the key because a channel's id and a virtual channel's sub id can be
        // the same number; by number alone one would hide the other.
        std::set<std::pair<long, long>> channels;    // (match id, kind) of channel rows kept
        // The next sibling is taken before a row is touched: deleting it unlinks it.
        for (HRPTITEM child = model.GetNextItem(parent, RPTGN_CHILD); child;) {
            const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
            IDispatch* node = GetRowNode(ctrl, child);
            const long kind = node ? NodeKind(node) : 0;
            if (kind == NODE_CATALOG) {
                CComQIPtr<ICatalogInfo> catalog(node);
                long value = 0;
                if (catalog && SUCCEEDED(catalog->GetCatalogValue(&value))) {
                    CComPtr<IDispatch> found;
                    // Compared with S_OK rather than tested with SUCCEEDED, so a success code such
                    // as S_FALSE counts as not found and the row goes.
                    if (collection->FindNode(NODE_CATALOG, value, &found) == S_OK && found) {
                        catalogs.insert(value);
                        CComQIPtr<ICatalogInfo> fresh(found);
                        CComPtr<IDispatch> children;
                        if (fresh && SUCCEEDED(fresh->GetChildren(&children))) {
                            CComQIPtr<INodeCollection> list(children);
                            // A catalogue that stays is merged one level down by the same rules,
                            // with its own sets, so its row and expansion survive.
                            if (list) UpdateLiveNode(ctrl, child, list);
                        }
                    } else {
                        model.DeleteItem(child, FALSE);
                    }
                }
            } else if (kind == NODE_CHANNEL || kind == NODE_VCHANNEL) {
                CComQIPtr<IChannelInfo> channel(node);
                long matchId = 0;
                if (ChannelMatchId(channel, kind, &matchId)) {
                    CComPtr<IDispatch> found;
                    if (collection->FindNode(kind, matchId, &found) == S_OK && found) channels.insert({matchId, kind});
                    else model.DeleteItem(child, FALSE);
                }
            }
            child = next;
        }

        // For such a list the merge ends with the first pass: rows may have gone, but none are
        // added.
        if (IsSingleSubIdList(collection)) return;
        long lastWatched = 0;
        // A parent whose node offers no IChannelInfo leaves lastWatched at 0.
        CComQIPtr<IChannelInfo> parentChannel(GetRowNode(ctrl, parent));
        if (parentChannel && m_localManager) {
            long programmeId = 0;
            parentChannel->GetId(&programmeId);
            m_localManager->GetLastWatchedId(programmeId, &lastWatched);
            if (lastWatched < 1) parentChannel->GetEpisodeId(&lastWatched);
        }
        const long count = CollectionCount(collection);
        for (long i = 0; i < count; ++i) {
            VYRO_LOG(1, L"【vchannel】CPlayListWnd::UpdateLiveNode %d/%d", static_cast<int>(i + 1), static_cast<int>(count));
            CComPtr<IDispatch> node;
            if (FAILED(collection->GetItem(i, &node)) || !node) break;
            const long kind = NodeKind(node);
            if (kind == NODE_CATALOG) {
                CComQIPtr<ICatalogInfo> catalog(node);
                long value = 0;
                if (!catalog || FAILED(catalog->GetCatalogValue(&value)) || catalogs.count(value)) continue;
                VYRO_LOG(1, L"【vchannel】CPlayListWnd::UpdateLiveNode NODE_CATALOG");
                InsertNodes(node, parent, RPTI_LAST, &lastWatched);
            } else if (kind == NODE_CHANNEL || kind == NODE_VCHANNEL) {
                CComQIPtr<IChannelInfo> channel(node);
                long matchId = 0;
                if (!ChannelMatchId(channel, kind, &matchId) || channels.count({matchId, kind})) continue;
                VYRO_LOG(1, L"【vchannel】CPlayListWnd::UpdateLiveNode NODE_CHANNEL || NODE_VCHANNEL");
                InsertNodes(node, parent, RPTI_LAST, &lastWatched);
            }
        }
    } catch (...) {
        // The sets can throw while growing, and an exception leaving a noexcept method would end
        // the process. Rows merged up to then stay as they are.
        VYRO_LOG(2, L"PlayList::UpdateLiveNode stopped: out of memory");
    }
}

// Takes either a file or a list and alternates between them: a file updates its row and passes its
// children list back in for the same row, and the list matches child rows by location and passes
// each found file on with its child row. The recursion ends at files without a list.
bool CPlayListWnd::UpdateLocalSubtree(CReportCtrl3* ctrl, HRPTITEM row, IUnknown* object) noexcept {
    if (!ctrl || !row || !object) return false;
    CReportModel& model = ctrl->Model();
    if (model.GetItemIndex(row) < 0) return false;
    try {
        CComQIPtr<ILocalFileInfo> file(object);
        if (!file) {
            CComQIPtr<ILocalFileList> list(object);
            if (!list) return false;
            std::set<std::wstring> kept;  // locations of the rows that stayed
            for (HRPTITEM child = model.GetNextItem(row, RPTGN_CHILD); child;) {
                // Needed for the recursion as well as for the deletion here: a child folder that
                // has become empty deletes its own row inside the nested call.
                const HRPTITEM next = model.GetNextItem(child, RPTGN_NEXT);
                CComPtr<ILocalFileInfo> childFile;
                if (model.GetItemIndex(child) >= 0 && SUCCEEDED(QueryRowNode(ctrl, child, &childFile)) && childFile) {
                    CComBSTR location;
                    childFile->GetLocation(&location);
                    CComPtr<IDispatch> found;
                    if (list->FindByLocation(location, &found) == S_OK && found) {
                        // Noted before the recursion, so a folder removed there for being empty is
                        // not inserted again by the loop below. A null location is keyed as an
                        // empty string in both loops, so the two compare alike.
                        kept.insert(location.m_str ? std::wstring(location.m_str, location.Length()) : std::wstring());
                        UpdateLocalSubtree(ctrl, child, found);
                    } else {
                        model.DeleteItem(child, FALSE);
                    }
                }
                child = next;
            }
            const long count = CollectionCount(list);
            for (long i = 0; i < count; ++i) {
                CComPtr<IDispatch> node;
                if (FAILED(list->GetItem(i, &node)) || !node) break;
                CComQIPtr<ILocalFileInfo> entry(node);
                if (!entry) continue;
                CComBSTR location;
                entry->GetLocation(&location);
                if (kept.count(location.m_str ? std::wstring(location.m_str, location.Length()) : std::wstring())) continue;
                const HRPTITEM added = InsertLocalFileRow(ctrl, entry, row, RPTI_LAST, 1);
                if (!added) continue;
                CComPtr<IDispatch> children;
                // A new row has nothing to merge with, so its whole content is inserted directly.
                if (entry->GetChildren(&children) == S_OK && children) InsertNodes(children, added, RPTI_LAST);
            }
            return true;
        }

        // Taken before the update to tell an emptied folder from a plain file: neither has a
        // children list now, but only the folder had rows. A folder that showed three files and
        // has no list any more is removed; a plain file just gets its new values.
        const bool hadChildren = model.ItemHasChildren(row) != FALSE;
        CComPtr<IDispatch> children;
        const bool hasList = file->GetChildren(&children) == S_OK && children;
        CComQIPtr<IPlayListNode> node(file);
        UpdateRowFromNode(ctrl, row, node);
        if (hasList) {
            UpdateLocalSubtree(ctrl, row, children);
        } else if (hadChildren) {
            // A folder that became empty goes, and stops being offered on the network.
            CComBSTR path;
            file->GetPath(&path);
            if (m_dlna && IsDLNAEnabled()) m_dlna->RemoveShare(path);
            model.DeleteItem(row, FALSE);
        }
        return true;
    } catch (...) {
        VYRO_LOG(2, L"PlayList::UpdateLocalSubtree stopped: out of memory");
        return false;
    }
}
