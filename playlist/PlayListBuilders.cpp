// The play lists a played row hands the player: every playable leaf around the row (all
// episodes of its programme, all files of its folder) in the order the rows show them, and
// the index of the item to start at.
#include "playlist/PlayListWnd.h"

#include <shlwapi.h>
#include <algorithm>

#include "host/IKyP.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"

namespace {

HRPTITEM FirstChild(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_CHILD); }
HRPTITEM NextSibling(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_NEXT); }

}  // namespace

// Tells whether a play list can be made for the row. Flagged leaves are the ones AddNodeToPlayList
// refuses, so they rule the row out unless a plain leaf exists and the row itself is unflagged.
// With programme set, a row holding three plain episodes and one flagged one gives true when its
// own flag is clear and false when it is set.
bool CPlayListWnd::CanBuildPlayList(CReportCtrl3* ctrl, HRPTITEM row, bool programme) noexcept {
    if (!ctrl || !row) return false;
    const long kind = GetNodeType(ctrl, row);
    if (kind == NODE_LOCALFILE) return true;
    bool plain = false, flagged = false;
    if (programme) {
        plain = FindLeafBySubIdFlag(ctrl, row, false) != nullptr;
        flagged = FindLeafBySubIdFlag(ctrl, row, true) != nullptr;
    } else if (kind == NODE_VCHANNEL) {
        // Only flagged leaves are looked for here, so plain stays false and one flagged leaf is
        // enough to answer false.
        flagged = FindLeafBySubIdFlag(ctrl, row, true) != nullptr;
    }
    CComPtr<IChannelInfo> channel;
    VARIANT_BOOL ownFlag = VARIANT_FALSE;
    // A row without a channel, or one whose flag can't be read, keeps VARIANT_FALSE and counts as
    // unflagged.
    if (SUCCEEDED(QueryRowNode(ctrl, row, &channel)) && channel) channel->GetSubIdFlag(&ownFlag);
    // No leaf decided it, for instance because the children aren't loaded yet, so the row's own
    // flag stands in for them.
    if (!plain && !flagged) {
        if (IsHostTrue(ownFlag)) flagged = true;
        else plain = true;
    }
    return !flagged || (!IsHostTrue(ownFlag) && plain);
}

// Searches depth first in row order and gives the first leaf whose flag equals the one asked for.
// The row passed in is never tested itself, so a childless row gives null.
HRPTITEM CPlayListWnd::FindLeafBySubIdFlag(CReportCtrl3* ctrl, HRPTITEM row, bool flag) noexcept {
    if (!ctrl || !row) return nullptr;
    for (HRPTITEM c = FirstChild(ctrl, row); c; c = NextSibling(ctrl, c)) {
        if (ctrl->Model().ItemHasChildren(c)) {
            if (HRPTITEM found = FindLeafBySubIdFlag(ctrl, c, flag)) return found;
            continue;
        }
        CComPtr<IChannelInfo> channel;
        VARIANT_BOOL subIdFlag = VARIANT_FALSE;
        // A leaf whose channel or flag can't be read matches neither value of flag; it is passed
        // over, not taken as unflagged.
        if (FAILED(QueryRowNode(ctrl, c, &channel)) || !channel || FAILED(channel->GetSubIdFlag(&subIdFlag))) continue;
        if (IsHostTrue(subIdFlag) == flag) return c;
    }
    return nullptr;
}

// Builds the list for a row played as a whole and answers the index to start at, or -1 when there
// is nothing to play. A start left null here means the beginning of the list, see
// AddSubtreeFromStart.
long CPlayListWnd::BuildPlayListForTopRow(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info) noexcept {
    if (!ctrl || !row || !info) return -1;
    HRPTITEM start = nullptr;
    // In the looping modes a programme plays from its beginning unless the play continues
    // where the user left it.
    if ((m_loopMode != 1 && m_loopMode != 2) || m_playReason == 1) {
        start = FindLastWatchedItem(row, true);
        if (!start) start = FirstChild(ctrl, row);
        if (!start) start = row;
    }
    switch (GetNodeType(ctrl, row)) {
    case NODE_CATALOG: return BuildCatalogPlayList(ctrl, row, start, info);
    case NODE_CHANNEL: return BuildChannelPlayList(ctrl, row, start, info);
    case NODE_RECOMMENDED: return BuildSinglePlayList(ctrl, row, start, info);
    case NODE_LOCALFILE: return BuildLocalPlayList(ctrl, row, start, info);
    default: return -1;
    }
}

// Here the row is its own start: the list still covers what surrounds it, but play begins at this
// row, whatever was watched last.
long CPlayListWnd::BuildPlayListForChildRow(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info) noexcept {
    if (!ctrl || !row || !info) return -1;
    switch (GetNodeType(ctrl, row)) {
    case NODE_CATALOG: return BuildCatalogPlayList(ctrl, row, row, info);
    case NODE_CHANNEL: return BuildChannelPlayList(ctrl, row, row, info);
    case NODE_RECOMMENDED: return BuildSinglePlayList(ctrl, row, row, info);
    case NODE_LOCALFILE: return BuildLocalPlayList(ctrl, row, row, info);
    default: return -1;
    }
}

// The list is widened to the whole top-level row, while start keeps pointing at the row that was
// asked for.
long CPlayListWnd::BuildCatalogPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start,
                                        IKyPlayingInfo* info) noexcept {
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    if (!top) return -1;
    return BuildProgrammePlayList(ctrl, top, start, info);
}

long CPlayListWnd::BuildChannelPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start,
                                        IKyPlayingInfo* info) noexcept {
    // A row that heads its own subtree is handled as a programme; a row below one goes on as an
    // episode.
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT || GetTopLevelItem(ctrl, row) == row)
        return BuildProgrammePlayList(ctrl, row, start, info);
    CComPtr<IChannelInfo> channel;
    if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) {
        VYRO_LOG(2, L"PlayList::an episode row without its channel, nothing played");
        return -1;
    }
    // Rows of this type are played alone, without their siblings.
    if (IsChannelType7(ctrl, row)) return BuildSinglePlayList(ctrl, row, start, info);
    return BuildEpisodePlayList(ctrl, row, start, info);
}

// Describes the collection to the player. For a programme that is null or no collection, info is
// left untouched.
void CPlayListWnd::SetPlayListHeader(IChannelInfo* programme, IKyPlayingInfo* info) noexcept {
    VARIANT_BOOL collection = VARIANT_FALSE;
    if (!programme || FAILED(programme->GetIsCollection(&collection)) || !IsHostTrue(collection)) return;
    CComBSTR name;
    long type = 0, startMode = 0, id = 0;
    // These results go unchecked: a value that can't be read is passed on as 0 or an empty name.
    programme->GetName(&name);
    programme->GetProgramType(&type);
    programme->GetStartMode(&startMode);
    programme->GetId(&id);
    info->SetCollectionName(name);
    info->SetProgramType(type);
    info->SetStartMode(std::max(0L, startMode));
    info->SetCollectionId(id);
    info->SetCollectionChannelId(id);
    info->SetCollectionMark(-1);
}

long CPlayListWnd::BuildProgrammePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start,
                                          IKyPlayingInfo* info) noexcept {
    CComPtr<IChannelInfo> programme;
    // A failure is tolerated: without a programme the fetch and the header are skipped and the
    // rows already present are listed.
    QueryRowNode(ctrl, row, &programme);
    // A row of the single-episode level has no episodes to fetch: it is its own list.
    if (!ctrl->Model().ItemHasChildren(row) && programme && GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        const CComPtr<INodeCollection> list = EpisodesOrAsk(ctrl, row, programme);
        if (!list) return -1;
        AliveGuard alive(*this);
        UpdateLiveNode(ctrl, row, list);
        // Filling in the episodes may have destroyed the window, replaced the control or removed
        // the row, so all three are checked before row is used again.
        if (alive.Lost() || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return -1;
        // The start passed in was chosen before the episodes had rows, so it is chosen anew among
        // them.
        start = FindLastWatchedItem(row, true);
        if (!start) start = FirstChild(ctrl, row);
        if (!start) start = row;
    }
    SetPlayListHeader(programme, info);
    return AddSubtreeFromStart(ctrl, row, start, info);
}

long CPlayListWnd::BuildEpisodePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start,
                                        IKyPlayingInfo* info) noexcept {
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    if (!top) return -1;
    CComPtr<IChannelInfo> programme;
    QueryRowNode(ctrl, top, &programme);
    SetPlayListHeader(programme, info);
    // The walk begins at the top row, not at the episode, so earlier episodes are in the list too
    // and the index points past them.
    return AddSubtreeFromStart(ctrl, top, start, info);
}

long CPlayListWnd::BuildLocalPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start,
                                      IKyPlayingInfo* info) noexcept {
    CComPtr<ILocalFileInfo> file;
    if (FAILED(QueryRowNode(ctrl, row, &file)) || !file) return -1;
    CReportModel& model = ctrl->Model();
    const int level = GetItemLevel(ctrl, row);
    if (level == ROWLEVEL_PARENT && !model.ItemHasChildren(row)) {
        CComPtr<IDispatch> children;
        if (SUCCEEDED(file->GetChildren(&children)) && children) {
            AliveGuard alive(*this);
            InsertNodes(children, row, RPTI_LAST);
            // The model reference taken above belongs to the earlier control; from here on the
            // model is reached through the fresh ctrl only.
            if (alive.Lost() || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return -1;
            UpdateLocalFileItem(ctrl, row);
            if (HRPTITEM last = FindLastWatchedItem(row, true)) start = last;
            else if (HRPTITEM first = FirstChild(ctrl, row)) start = first;
        }
    } else if (level == ROWLEVEL_LEAF) {
        // Only the file asked for is looked for on disk; the others are handed on as listed.
        CComBSTR path;
        file->GetPath(&path);
        // The last argument is true when the bit is to be cleared, so an existing file removes the
        // mark. A missing file is marked, but the list is still built.
        SetRowStateBits(ctrl, row, ROWSTATE_FILEMISSING, path.Length() > 0 && PathFileExistsW(path));
    }
    const HRPTITEM top = GetTopLevelItem(ctrl, row);
    if (!top) return -1;
    const long index = AddSubtreeFromStart(ctrl, top, start, info);
    long count = 0;
    // The list itself is asked for its count, because with a null start the index is 0 whether or
    // not anything was added.
    if (FAILED(info->GetCount(&count)) || count < 1) {
        SetRowStateBits(ctrl, row, ROWSTATE_FILEMISSING, false);
        VYRO_LOG(1, L"PlayList::the local row holds no file to play");
        return -1;
    }
    return index;
}

// The start is ignored: a list of one item can only begin at index 0.
long CPlayListWnd::BuildSinglePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM, IKyPlayingInfo* info) noexcept {
    return AddRowToPlayList(ctrl, row, info) ? 0 : -1;
}

// Adds the leaves under top in row order and returns how many were added before the starting item,
// which is that item's index. With leaves A, B, C, D and start C the result is 2. If C is refused,
// D becomes the starting item and the index is still 2, since C took no place. The walk is shared
// by the recursive calls, so reached and found carry over from one branch to the next.
long CPlayListWnd::AddSubtreeToPlayList(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM start, IKyPlayingInfo* info,
                                        PlayListWalk* walk) noexcept {
    if (!ctrl || !top || !walk) return 0;
    long count = 0;
    // The start row, or when it adds nothing (a flagged episode) or is no leaf (a catalogue),
    // the first item added at or after it is where the play starts.
    auto addLeaf = [&](HRPTITEM leaf) {
        if (!AddRowToPlayList(ctrl, leaf, info)) return;
        ++walk->added;
        if (walk->found) return;
        if (walk->reached) walk->found = true;
        else ++count;
    };
    // Needed when start is the top row itself, which the loop over the children never compares.
    if (top == start) walk->reached = true;
    HRPTITEM child = FirstChild(ctrl, top);
    // A top row without children is its own leaf, giving a list of one item.
    if (!child) {
        addLeaf(top);
        return count;
    }
    for (; child; child = NextSibling(ctrl, child)) {
        if (child == start) walk->reached = true;
        if (ctrl->Model().ItemHasChildren(child)) count += AddSubtreeToPlayList(ctrl, child, start, info, walk);
        else addLeaf(child);
    }
    return count;
}

long CPlayListWnd::AddSubtreeFromStart(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM start, IKyPlayingInfo* info) noexcept {
    PlayListWalk walk;
    // With a null start both flags are set beforehand, so no item is counted and the index is 0.
    walk.reached = walk.found = start == nullptr;
    const long index = AddSubtreeToPlayList(ctrl, top, start, info, &walk);
    // If no starting item was found, index equals the number of items added and lies past the end,
    // so it can't be used.
    return walk.found ? index : PlayListStartIndex(walk);
}

long CPlayListWnd::PlayListStartIndex(const PlayListWalk& walk) const noexcept {
    if (walk.added < 1) {
        VYRO_LOG(1, L"PlayList::the play list holds no item, nothing played");
        return -1;
    }
    // Nothing playable at or after the start row: the list plays from its first item rather
    // than from an index past its end.
    VYRO_LOG(1, L"PlayList::no item at or after the start row among %ld, starting at the first", walk.added);
    return 0;
}

bool CPlayListWnd::AddRowToPlayList(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info, long flagWord,
                                    long collection) noexcept {
    return AddNodeToPlayList(GetRowNode(ctrl, row), info, flagWord, collection);
}

// Adds one node and answers true only when the list took it; AddSubtreeToPlayList relies on this
// to keep its index in step with the list.
bool CPlayListWnd::AddNodeToPlayList(IDispatch* node, IKyPlayingInfo* info, long flagWord, long collection) noexcept {
    CComQIPtr<IPlayListNode> entry(node);
    long kind = 0;
    if (!entry || !info || FAILED(entry->GetKind(&kind))) return false;
    if (kind == NODE_CHANNEL || kind == NODE_RECOMMENDED) {
        CComQIPtr<IChannelInfo> channel(node);
        if (!channel) return false;
        VARIANT_BOOL subIdFlag = VARIANT_FALSE;
        channel->GetSubIdFlag(&subIdFlag);
        if (IsHostTrue(subIdFlag)) return false;  // played through the channel manager only
        long catalogId = 0, id = 0, collectionId = 0, downloadFlag = 0;
        channel->GetCatalogId(&catalogId);
        channel->GetId(&id);
        channel->GetCollectionId(&collectionId);
        channel->GetDownloadFlagA(&downloadFlag);
        return SUCCEEDED(info->AddChannelItem(catalogId, id, collectionId, flagWord, collection, 0, downloadFlag));
    }
    if (kind == NODE_LOCALFILE) {
        CComQIPtr<ILocalFileInfo> file(node);
        CComBSTR path;
        if (!file || FAILED(file->GetPath(&path)) || !path.Length()) return false;
        CComPtr<IUnknown> added;
        if (FAILED(info->AddLocalItem(path, &added))) return false;
        CComQIPtr<IKyPlayingInfo> item(added);
        long position = 0;
        file->GetPlayPosition(&position);
        // For a local file the flag word carries the saved play position. The file is already in
        // the list by now, so an item without this interface still counts as added.
        if (item) item->SetFlagWord(position);
        return true;
    }
    // Other kinds, such as a catalogue without children, add nothing.
    return false;
}
