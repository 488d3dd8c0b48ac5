// Row searches by what the rows' nodes say, the playing and last-watched marks, the host's
// lists and services behind the rows, and deletion of rows with their records.
#include "playlist/PlayListWnd.h"

#include "host/ICatalogInfo.h"
#include "host/ILocalFileInfo.h"
#include "host/ILocalFileList.h"
#include "platform/ComBSTR.h"

namespace {

// A null control or parent gives null, so a search started on a null parent ends at once with
// nothing found. The top rows are reached by passing RPTI_ROOT.
HRPTITEM FirstChild(CReportCtrl3* ctrl, HRPTITEM parent) noexcept {
    return ctrl && parent ? ctrl->Model().GetNextItem(parent, RPTGN_CHILD) : nullptr;
}
HRPTITEM NextSibling(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_NEXT); }
HRPTITEM ParentOf(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_PARENT); }
bool HasChildren(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().ItemHasChildren(row) != FALSE; }
bool HasIndex(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetItemIndex(row) >= 0; }

// Gives 0 when the row has no index or the model does not answer. FindRowById refuses ids below 1,
// so such a row cannot match there.
UINT RowKey(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    RPTITEM item;
    item.mask = RPTIF_KEY;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    return item.row >= 0 && ctrl->Model().GetItem(&item) ? item.key : 0;
}

// The id stays 0 when the row's node is no channel. FindChannelItem reads 0 as "no sub id", and
// FindLocalItemById cannot match it because it refuses ids below 1.
long ChannelSubId(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IChannelInfo> channel;
    long id = 0;
    if (SUCCEEDED(CPlayListUtils::QueryRowNode(ctrl, row, &channel)) && channel) channel->GetSubId(&id);
    return id;
}

UINT PlayingBit(bool virtualMark) noexcept { return virtualMark ? ROWSTATE_VPLAYING : ROWSTATE_PLAYING; }

// Sets or clears bits on the row and each of its ancestors; true when a row was written.
bool MarkChain(CReportCtrl3* ctrl, HRPTITEM row, UINT bits, bool set) noexcept {
    bool written = false;
    // The last argument of SetRowStateBits means "clear", hence !set. The call stands left of the
    // || so that it runs for every row of the chain; the other way round, nothing more would be
    // written after the first success.
    for (HRPTITEM r = row; r && r != RPTI_ROOT && HasIndex(ctrl, r); r = ParentOf(ctrl, r))
        written = CPlayListUtils::SetRowStateBits(ctrl, r, bits, !set) || written;
    return written;
}

}  // namespace

// --- Searches -------------------------------------------------------------------------------

HRPTITEM CPlayListWnd::FindRowById(long id, bool local) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || id <= 0) return nullptr;
    // Only the second level is tested: the children of the top rows, not the top rows themselves
    // nor anything deeper.
    for (HRPTITEM top = FirstChild(ctrl, RPTI_ROOT); top; top = NextSibling(ctrl, top)) {
        for (HRPTITEM c = FirstChild(ctrl, top); c; c = NextSibling(ctrl, c)) {
            const long kind = GetNodeType(ctrl, c);
            const bool kindMatches =
                local ? kind == NODE_LOCALFILE : (kind == NODE_CHANNEL || kind == NODE_VCHANNEL || kind == NODE_TVCHANNEL);
            // The comparison uses the key stored in the list's item, so the row's node is asked
            // for its kind but not for its id.
            if (kindMatches && RowKey(ctrl, c) == static_cast<UINT>(id)) return c;
        }
    }
    return nullptr;
}

// Depth-first search. With recurse, a row that has children is searched below and not compared
// itself; without it, such a row is compared like any other. Only id 0 is refused, so negative ids
// can be looked for.
HRPTITEM CPlayListWnd::FindChannelItem(HRPTITEM parent, long id, bool recurse, bool bySubId, bool local) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || id == 0) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (recurse && HasChildren(ctrl, c)) {
            if (HRPTITEM found = FindChannelItem(c, id, true, bySubId, local)) return found;
            continue;
        }
        long value = 0;
        if (local) {
            value = CPlayListUtils::GetRowLocalFileId(ctrl, c);
        } else {
            value = CPlayListUtils::GetRowChannelId(ctrl, c);
            if (bySubId) {
                const long subId = ChannelSubId(ctrl, c);
                // A sub id replaces the channel id instead of adding a second chance: a row with
                // channel id 40 and sub id 7 matches 7 but not 40 when bySubId is set. With sub id
                // 0 it still matches 40.
                if (subId != 0) value = subId;
            }
        }
        if (value != 0 && value == id) return c;
    }
    return nullptr;
}

// Looks for a row that stands for the channel itself and not for one of its sub ids.
HRPTITEM CPlayListWnd::FindChildByIds(HRPTITEM parent, long id, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !parent || id <= 0) return nullptr;
    // A childless parent is compared itself, so a programme without episode rows can be its own
    // answer.
    if (parent != RPTI_ROOT && !HasChildren(ctrl, parent)) return CPlayListUtils::GetRowChannelId(ctrl, parent) == id ? parent : nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (recurse && HasChildren(ctrl, c)) {
            // Passing false limits the descent to one extra level: grandchildren of parent are
            // compared directly, whether or not they have children.
            if (HRPTITEM found = FindChildByIds(c, id, false)) return found;
            continue;
        }
        CComPtr<IChannelInfo> channel;
        if (FAILED(QueryRowNode(ctrl, c, &channel)) || !channel) continue;
        long channelId = 0, subId = 0;
        VARIANT_BOOL subIdFlag = VARIANT_FALSE;
        channel->GetId(&channelId);
        channel->GetSubIdFlag(&subIdFlag);
        channel->GetSubId(&subId);
        // A row with channel id 12 is passed over when its flag is set and its sub id is 5; with
        // the flag clear, or with sub id 0, it matches.
        if (channelId == id && (!IsHostTrue(subIdFlag) || subId == 0)) return c;
    }
    return nullptr;
}

// The id is compared with a different number for each kind of row: the local file id, the channel
// id for NODE_CHANNEL and the sub id for NODE_VCHANNEL. A row of another kind cannot match.
HRPTITEM CPlayListWnd::FindLocalItemById(HRPTITEM parent, long id, bool local) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || id < 1) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (!HasIndex(ctrl, c)) continue;
        // The descent goes by the row's level, not by whether it has children. Such a row is not
        // compared itself, so the answer is a row of another level.
        if (GetItemLevel(ctrl, c) == ROWLEVEL_PARENT) {
            if (HRPTITEM found = FindLocalItemById(c, id, local)) return found;
            continue;
        }
        const long kind = GetNodeType(ctrl, c);
        if (local) {
            if (kind == NODE_LOCALFILE && CPlayListUtils::GetRowLocalFileId(ctrl, c) == id) return c;
        } else if (kind == NODE_CHANNEL) {
            if (CPlayListUtils::GetRowChannelId(ctrl, c) == id) return c;
        } else if (kind == NODE_VCHANNEL) {
            if (ChannelSubId(ctrl, c) == id) return c;
        }
    }
    return nullptr;
}

// Unlike FindLocalItemById, this compares each row before going below it, so a row that has
// children can be the answer. A childless parent is compared itself.
HRPTITEM CPlayListWnd::FindLocalFileById(HRPTITEM parent, long id, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !parent || id <= 0) return nullptr;
    if (parent != RPTI_ROOT && !HasChildren(ctrl, parent)) return CPlayListUtils::GetRowLocalFileId(ctrl, parent) == id ? parent : nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (CPlayListUtils::GetRowLocalFileId(ctrl, c) == id) return c;
        if (recurse && HasChildren(ctrl, c)) {
            if (HRPTITEM found = FindLocalFileById(c, id, true)) return found;
        }
    }
    return nullptr;
}

// Finds a file by its location, comparing a row before its children. A row without an index is
// skipped together with all that lies below it.
HRPTITEM CPlayListWnd::FindLocalFileItem(HRPTITEM parent, BSTR location, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (!HasIndex(ctrl, c)) continue;
        CComPtr<ILocalFileInfo> file;
        CComBSTR own;
        // The length test matters because an empty string and a null one compare as equal: without
        // it, an empty location would match the first file that has none.
        if (SUCCEEDED(QueryRowNode(ctrl, c, &file)) && file && SUCCEEDED(file->GetLocation(&own)) && own.Length() &&
            BstrEquals(own, location))
            return c;
        if (recurse && HasChildren(ctrl, c)) {
            if (HRPTITEM found = FindLocalFileItem(c, location, true)) return found;
        }
    }
    return nullptr;
}

// Searches local files by their path and cloud channels by their local path. Rows that have
// children are searched below and not compared, so the answer is a childless row.
HRPTITEM CPlayListWnd::FindPlayableItemByPath(HRPTITEM parent, BSTR path) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || SysStringLen(path) == 0) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (!HasIndex(ctrl, c)) continue;
        const long kind = GetNodeType(ctrl, c);
        const bool children = HasChildren(ctrl, c);
        if (kind == NODE_LOCALFILE) {
            if (children) {
                if (HRPTITEM found = FindPlayableItemByPath(c, path)) return found;
                continue;
            }
            CComPtr<ILocalFileInfo> file;
            CComBSTR own;
            if (SUCCEEDED(QueryRowNode(ctrl, c, &file)) && file && SUCCEEDED(file->GetPath(&own)) && BstrEquals(own, path))
                return c;
        } else if (kind == NODE_CHANNEL) {
            CComPtr<IChannelInfo> channel;
            VARIANT_BOOL cloud = VARIANT_FALSE;
            // A channel that is not a cloud item, or does not say so, is dropped with its whole
            // branch before its children are looked at.
            if (FAILED(QueryRowNode(ctrl, c, &channel)) || !channel || FAILED(channel->GetIsCloudItem(&cloud)) ||
                !IsHostTrue(cloud))
                continue;
            if (children) {
                if (HRPTITEM found = FindPlayableItemByPath(c, path)) return found;
                continue;
            }
            CComBSTR own;
            if (SUCCEEDED(channel->GetLocalPath(&own)) && BstrEquals(own, path)) return c;
        } else if (IsGroupRowId(kind) && children) {
            if (HRPTITEM found = FindPlayableItemByPath(c, path)) return found;
        }
    }
    return nullptr;
}

// Relies on MarkChain setting the bit on the ancestors too: an unmarked row is passed over without
// looking below it, and the first marked row decides the branch.
HRPTITEM CPlayListWnd::FindPlayingRow(HRPTITEM parent, bool virtualMark) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    const UINT bit = PlayingBit(virtualMark);
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (!HasIndex(ctrl, c) || !(GetRowState(ctrl, c) & bit)) continue;
        if (GetItemLevel(ctrl, c) != ROWLEVEL_PARENT) return c;
        HRPTITEM below = FindPlayingRow(c, virtualMark);
        // When a marked parent has no marked row below it, the parent itself is the answer, so its
        // mark can still be found and cleared.
        return below ? below : c;
    }
    return nullptr;
}

// With recurse, the mark on a row that has children is not consulted; the search goes below that
// row and returns a marked row without children.
HRPTITEM CPlayListWnd::FindLastWatchedItem(HRPTITEM parent, bool recurse) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (recurse && HasChildren(ctrl, c)) {
            if (HRPTITEM found = FindLastWatchedItem(c, true)) return found;
            continue;
        }
        if (GetRowState(ctrl, c) & ROWSTATE_LASTWATCHED) return c;
    }
    return nullptr;
}

// Returns the first marked child of parent and goes no deeper. The flag is true unless a marked
// child without progress is met, so it is also true when no child is marked.
HRPTITEM CPlayListWnd::FindLastWatchedChild(HRPTITEM parent, bool* allStarted) noexcept {
    if (allStarted) *allStarted = true;
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    HRPTITEM found = nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        if (!HasIndex(ctrl, c) || !(GetRowState(ctrl, c) & ROWSTATE_LASTWATCHED)) continue;
        if (!found) found = c;
        // The walk goes on after the first match because the flag covers every marked child, not
        // just the one returned.
        if (allStarted && *allStarted) {
            long position = 0;
            CComPtr<IChannelInfo> channel;
            CComPtr<ILocalFileInfo> file;
            if (SUCCEEDED(QueryRowNode(ctrl, c, &channel)) && channel) channel->GetPlayPosition(&position);
            else if (SUCCEEDED(QueryRowNode(ctrl, c, &file)) && file) file->GetPlayPosition(&position);
            // The position stays 0 when the node is neither a channel nor a local file, so such a
            // row counts as not started.
            if (position < 1) *allStarted = false;
        }
    }
    return found;
}

// Goes down through catalog rows and offers channel rows to the predicate in display order; the
// first one accepted is returned. Rows of other kinds are skipped with their children.
HRPTITEM CPlayListWnd::FindChannelRowByOrder(HRPTITEM parent, long key, PlayListPredicate predicate) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !predicate) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        const long kind = GetNodeType(ctrl, c);
        if (kind == NODE_CATALOG) {
            if (HRPTITEM found = FindChannelRowByOrder(c, key, predicate)) return found;
            continue;
        }
        if (kind != NODE_CHANNEL && kind != NODE_VCHANNEL) continue;
        CComPtr<IChannelInfo> channel;
        long order = 0;
        // A channel that cannot be read is still offered, with order 0, so the predicate has to
        // cope with that value.
        if (SUCCEEDED(QueryRowNode(ctrl, c, &channel)) && channel) channel->GetOrderNumber(&order);
        if (predicate(order, key)) return c;
    }
    return nullptr;
}

// Tests the direct children only. The predicate gets the catalog's id first and the key second,
// the same argument order as in FindChannelRowByOrder.
HRPTITEM CPlayListWnd::FindCatalogRowBy(HRPTITEM parent, long key, PlayListPredicate predicate) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !predicate) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, parent); c; c = NextSibling(ctrl, c)) {
        CComPtr<ICatalogInfo> catalog;
        if (GetNodeType(ctrl, c) != NODE_CATALOG || FAILED(QueryRowNode(ctrl, c, &catalog)) || !catalog) continue;
        long id = 0;
        catalog->GetId(&id);
        if (predicate(id, key)) return c;
    }
    return nullptr;
}

// Goes to the last child of each level until a row has none. With children A and B, and B1 and B2
// under B, the answer is B2; a parent without children gives null, not itself.
HRPTITEM CPlayListWnd::FindLastDescendant(HRPTITEM parent) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    HRPTITEM last = nullptr;
    for (HRPTITEM level = parent; level;) {
        HRPTITEM child = FirstChild(ctrl, level);
        if (!child) break;
        while (HRPTITEM next = NextSibling(ctrl, child)) child = next;
        last = child;
        level = child;
    }
    return last;
}

// On success the caller owns a reference to the node and must release it; on failure the pointer
// is null. Both kind and id must match, since the id alone is not taken as enough.
bool CPlayListWnd::FindListNode(long kind, long key, long id, IDispatch** node) noexcept {
    if (!node) return false;
    *node = nullptr;
    if (!m_channelManager) return false;
    CComPtr<IDispatch> list;
    if (FAILED(m_channelManager->FindList(11, 0, key, &list)) || !list) return false;
    CComQIPtr<INodeCollection> collection(list);
    long count = 0;
    if (!collection || FAILED(collection->GetCount(&count))) return false;
    for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        // An item that cannot be fetched ends the search, while one that is no playlist node, or
        // does not give its kind and id, is just skipped.
        if (FAILED(collection->GetItem(index, &item)) || !item) break;
        CComQIPtr<IPlayListNode> candidate(item);
        long itemKind = 0, itemId = 0;
        if (!candidate || FAILED(candidate->GetKind(&itemKind)) || FAILED(candidate->GetId(&itemId))) continue;
        if (itemKind == kind && itemId == id) {
            *node = item.Detach();
            return true;
        }
    }
    return false;
}

// VarBstrCmp answers 0 for less, 1 for equal and 2 for greater, all of them success codes, so the
// result must be compared with VARCMP_EQ and not tested with SUCCEEDED. Case counts, and null
// equals an empty string.
bool CPlayListWnd::BstrEquals(BSTR a, BSTR b) noexcept {
    return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ);
}

// --- Newest items, classification -----------------------------------------------------------

bool CPlayListWnd::GetLastRecord(IChannelInfo** channel) noexcept {
    if (!channel) return false;
    *channel = nullptr;
    CComPtr<INodeCollection> records;
    long count = 0;
    if (!GetChannelList(11, 0, &records) || FAILED(records->GetCount(&count)) || count < 1) return false;
    CComPtr<IDispatch> first;
    // Position 0 of the list is taken as the answer, so the result depends on the order in which
    // the host delivers the list.
    if (FAILED(records->GetItem(0, &first)) || !first) return false;
    return SUCCEEDED(first->QueryInterface(__uuidof(IChannelInfo), reinterpret_cast<void**>(channel))) && *channel;
}

// Turns the path the host reports into a file object by searching the host's list, not the rows.
// The caller owns the reference returned.
bool CPlayListWnd::GetLastLocalFile(ILocalFileInfo** file) noexcept {
    if (!file) return false;
    *file = nullptr;
    CComPtr<INodeCollection> entries;
    CComBSTR path;
    long count = 0;
    if (!m_channelManager || !GetChannelList(16, 0, &entries) || FAILED(entries->GetCount(&count))) return false;
    if (FAILED(m_channelManager->GetLastLocalPath(&path)) || !path.Length()) return false;
    CComPtr<ILocalFileInfo> found;
    for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        if (FAILED(entries->GetItem(index, &item)) || !item) break;
        CComQIPtr<ILocalFileInfo> entry(item);
        if (!entry) continue;
        CComPtr<IDispatch> children;
        // An entry that hands out a child list is searched through that list and its own location
        // is not compared. The loop does not stop at a match, so a later one replaces an earlier
        // one.
        if (SUCCEEDED(entry->GetChildren(&children)) && children) {
            CComQIPtr<ILocalFileList> list(children);
            CComPtr<IDispatch> inTree;
            if (list && SUCCEEDED(list->FindInTree(path, -1, &inTree)) && inTree) {
                CComQIPtr<ILocalFileInfo> match(inTree);
                if (match) found = match;
            }
            continue;
        }
        CComBSTR location;
        if (SUCCEEDED(entry->GetLocation(&location)) && BstrEquals(location, path)) found = entry;
    }
    *file = found.Detach();
    return *file != nullptr;
}

// Both results are set to 0 first, so a failure leaves no old ids behind. Either pointer may be
// null when the caller needs just one id.
bool CPlayListWnd::GetFirstRowIds(long* episodeId, long* programmeId) noexcept {
    if (episodeId) *episodeId = 0;
    if (programmeId) *programmeId = 0;
    CReportCtrl3* ctrl = GetReportCtrl();
    CComPtr<IChannelInfo> channel;
    if (!ctrl || FAILED(QueryRowNode(ctrl, FirstChild(ctrl, RPTI_ROOT), &channel)) || !channel) return false;
    if (programmeId) channel->GetId(programmeId);
    if (episodeId) channel->GetEpisodeId(episodeId);
    return true;
}

// Keeps two failures apart: -1 for a missing control or row, 0 when the top row has no channel
// node.
long CPlayListWnd::GetTopChannelType(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return -1;
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, GetTopLevelItem(ctrl, row), &channel)) || !channel) return 0;
    long type = 0;
    channel->GetProgramType(&type);
    return type;
}

// The result is the id of the nearest catalog, starting with the row itself, or -1 when there is
// none.
long CPlayListWnd::GetParentCatalogKind(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl) return -1;
    for (HRPTITEM r = row; r && r != RPTI_ROOT; r = ParentOf(ctrl, r)) {
        // A row without an index or node breaks the chain, and the search gives up instead of
        // trying the rows above it.
        if (!HasIndex(ctrl, r) || !GetRowNode(ctrl, r)) return -1;
        if (GetNodeType(ctrl, r) != NODE_CATALOG) continue;
        CComPtr<ICatalogInfo> catalog;
        long id = -1;
        if (SUCCEEDED(QueryRowNode(ctrl, r, &catalog)) && catalog) catalog->GetId(&id);
        return id;
    }
    return -1;
}

// --- Host lists and services ----------------------------------------------------------------

bool CPlayListWnd::GetChannelList(long list, long key, INodeCollection** collection) noexcept {
    if (!collection) return false;
    *collection = nullptr;
    if (!m_channelManager) return false;
    CComPtr<IDispatch> answer;
    if (FAILED(m_channelManager->GetList(list, 0, key, &answer)) || !answer) return false;
    // The reference goes straight to the caller, who must release it; the host's own answer is
    // released on return.
    return SUCCEEDED(answer->QueryInterface(__uuidof(INodeCollection), reinterpret_cast<void**>(collection))) &&
           *collection;
}

// The flag is the host's "expired" state for the list. Without a manager, or when the call fails,
// the answer is false, the same as for a list that has not expired.
bool CPlayListWnd::IsChildListFlagSet(long id) noexcept {
    VARIANT_BOOL expired = VARIANT_FALSE;
    return m_channelManager && SUCCEEDED(m_channelManager->IsListExpired(11, 0, id, &expired)) && IsHostTrue(expired);
}

// --- Playing and last-watched marks ---------------------------------------------------------

void CPlayListWnd::GetPlayingIds(long* channelId, long* subId) const noexcept {
    if (channelId) *channelId = m_playingChannelId;
    if (subId) *subId = m_playingSubId;
}

void CPlayListWnd::SetPlayingIds(long channelId, long subId) noexcept {
    m_playingChannelId = channelId;
    m_playingSubId = subId;
}

// Returns the former setting, so a caller can change it for a while and put it back.
bool CPlayListWnd::SetFollowPlaying(bool follow) noexcept {
    const bool previous = m_followPlaying != 0;
    m_followPlaying = follow ? 1 : 0;
    return previous;
}

bool CPlayListWnd::SetPlayingFlag(CReportCtrl3* ctrl, HRPTITEM row, bool set, bool virtualMark) noexcept {
    if (!ctrl || !row) return false;
    // Only the real playing mark moves the last-watched mark along; the virtual one and any
    // clearing leave it alone.
    if (set && !virtualMark && ParentOf(ctrl, row)) UpdateLastWatchedMark(ctrl, row, false);
    const bool written = MarkChain(ctrl, row, PlayingBit(virtualMark), set);
    ctrl->Invalidate(FALSE);
    return written;
}

// Clears the one chain that FindPlayingRow finds, including ancestors above parent, and returns
// its lowest row. The list is not repainted here.
HRPTITEM CPlayListWnd::ClearPlayingFlag(CReportCtrl3* ctrl, HRPTITEM parent, bool virtualMark) noexcept {
    if (!ctrl) return nullptr;
    HRPTITEM row = FindPlayingRow(parent, virtualMark);
    if (row) MarkChain(ctrl, row, PlayingBit(virtualMark), false);
    return row;
}

// The old mark goes first, before the new row is looked up, so a null result can mean that the
// mark was removed and not set again.
HRPTITEM CPlayListWnd::MovePlayingFlag(CReportCtrl3* ctrl, HRPTITEM parent, long episodeId, long programmeId) noexcept {
    if (!ctrl || !parent) return nullptr;
    ClearPlayingFlag(ctrl, parent, false);
    // A negative programme id is a plain request to clear. Id 0 ends the same way, because both
    // searches below refuse ids under 1.
    if (programmeId < 0) return nullptr;
    HRPTITEM row = nullptr;
    if (HRPTITEM programme = FindRowById(programmeId, false)) row = FindChildByIds(programme, episodeId, programmeId != 0);
    // When the episode is not found, the mark falls back to a top row whose channel id is the
    // programme's.
    if (!row) row = FindChildByIds(RPTI_ROOT, programmeId, false);
    if (!row) return nullptr;
    SetPlayingFlag(ctrl, row, true, false);
    return row;
}

// Moves the mark either among the row's siblings alone or along the whole chain of ancestors.
bool CPlayListWnd::UpdateLastWatchedMark(CReportCtrl3* ctrl, HRPTITEM row, bool oneLevel) noexcept {
    if (!ctrl || !row) return false;
    if (oneLevel) {
        HRPTITEM parent = ParentOf(ctrl, row);
        if (HRPTITEM old = FindLastWatchedChild(parent ? parent : RPTI_ROOT, nullptr))
            SetRowStateBits(ctrl, old, ROWSTATE_LASTWATCHED, true);
        SetRowStateBits(ctrl, row, ROWSTATE_LASTWATCHED, false);
        return true;
    }
    // The old marks must be cleared before the new ones are set: the row and its ancestors are
    // children of these same parents, so a later pass could find the new mark and remove it. One
    // marked child is cleared per parent, which suits a list with at most one per level.
    for (HRPTITEM a = ParentOf(ctrl, row); a; a = ParentOf(ctrl, a)) {
        if (HRPTITEM old = FindLastWatchedChild(a, nullptr)) SetRowStateBits(ctrl, old, ROWSTATE_LASTWATCHED, true);
        // A programme or folder whose every child has been watched into shows as watched to the end.
        if (AllChildrenHaveProgress(a) && ctrl->Model().GetItemIndex(a) >= 0) SetRowProgressText(a, L"end");
    }
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    SetRowStateBits(ctrl, row, ROWSTATE_LASTWATCHED, false);
    // The top row is marked only when it is the row itself. For an episode E in a folder C under a
    // top row T, E and C get the mark and T does not.
    if (row != top) {
        for (HRPTITEM r = ParentOf(ctrl, row); r && r != top; r = ParentOf(ctrl, r))
            SetRowStateBits(ctrl, r, ROWSTATE_LASTWATCHED, false);
    }
    return true;
}
