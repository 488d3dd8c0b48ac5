// The playing marks kept in step with the host's player: what plays, which row shows it, the
// virtual mark, the last-watched file of a local folder, the rows a new record takes out of a
// group, and the row that plays next.
#include "playlist/PlayListWnd.h"

#include "host/IKyP.h"
#include "host/ILocalFileInfo.h"
#include "host/IPlayRecordEventFilter.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"

namespace {

HRPTITEM Parent(CReportModel& model, HRPTITEM row) noexcept { return model.GetNextItem(row, RPTGN_PARENT); }

// The player's states that show a programme.
bool IsPlayingState(long state) noexcept { return state == 0 || state == 2 || state == 3; }

}  // namespace

// Ids come from the first source that answers: the live object, then the play list's current
// entry, then the player itself. Without a player the callers get 0, 0 and state 4, and the result
// is 0. A result of 1 only says that a player was reached; both ids may still be 0. Any of the
// three pointers may be null.
int CPlayListWnd::QueryPlayingIds(long* channelId, long* programmeId, long* state) noexcept {
    long channel = 0, programme = 0, playState = 4;
    CComPtr<IKyP> player;
    const bool found = SUCCEEDED(GetPlayer(&player));
    if (found) {
        CComPtr<IDispatch> liveObject;
        CComQIPtr<IKyPLiveInfo> live;
        if (SUCCEEDED(player->GetLiveObject(&liveObject)) && liveObject) live = liveObject;
        if (live) {
            live->GetChannelId(&channel);
            player->GetCollectionId(&programme);
            // For live play the collection id wins; the live object's own ids are asked for in
            // turn only while the value is still below 1.
            if (programme < 1) live->GetProgrammeId(&programme);
            if (programme < 1) live->GetFallbackProgrammeId(&programme);
        } else {
            CComPtr<IKyPlayingInfo> info;
            CComPtr<IDispatch> entryObject;
            CComQIPtr<IKyPlayingInfo> entry;
            if (SUCCEEDED(GetPlayInfo(&info)) && SUCCEEDED(info->GetPlayingEntry(0, 0, &entryObject)) && entryObject)
                entry = entryObject;
            if (entry) {
                entry->GetChannelId(&channel);
                entry->GetProgrammeId(&programme);
                if (programme < 1) entry->GetFallbackProgrammeId(&programme);
            } else {
                player->GetPlayingChannelId(&channel);
                player->GetCollectionId(&programme);
            }
        }
        // The state is read from the player whichever source gave the ids. Its preset value 4 is
        // not one that IsPlayingState accepts.
        player->GetPlayState(&playState);
    }
    if (channelId) *channelId = channel;
    if (programmeId) *programmeId = programme;
    if (state) *state = playState;
    return found ? 1 : 0;
}

// Succeeds only for source type 2 with a non-empty path and a state of 0, 2 or 3. The out value is
// nulled first, so it is null on a false result; on true the caller owns the string and must free
// it.
bool CPlayListWnd::GetPlayingLocalPath(BSTR* path) noexcept {
    if (!path) return false;
    *path = nullptr;
    CComPtr<IKyP> player;
    if (FAILED(GetPlayer(&player))) return false;
    long source = 0, state = 4;
    player->GetSourceType(&source);
    player->GetPlayState(&state);
    CComBSTR local;
    if (source != 2 || FAILED(player->GetLocalPath(&local)) || !local.Length() || !IsPlayingState(state)) return false;
    *path = local.Detach();
    return true;
}

// Moves the playing mark to the row of the given ids, by a different search for each list type. In
// the recent list 1 means the request was settled with the rows at hand, even when no row matched;
// 0 covers the missing programme, the excluded groups and the expired list.
int CPlayListWnd::SetPlaying(long channelId, long programmeId, bool centre, bool remember, bool load) noexcept {
    ForgetPaintValues();
    VYRO_LOG(1, L"PlayList::SetPlaying aChannelId=%d aRsId=%d bMoveToMiddle=%d, bSaveId=%d", channelId, programmeId,
             centre ? 1 : 0, remember ? 1 : 0);
    if (m_listType == LISTTYPE_LIVETV) {
        ShowPlayingChannel();
        return 1;
    }
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    // A change of channel scrolls even when the caller did not ask for it. The test needs the
    // previous channel id, so it stands before SetPlayingIds is handed the new one.
    if (!centre && channelId != m_playingChannelId) centre = true;
    if (remember) SetPlayingIds(channelId, programmeId);
    // The old mark goes before the ids are checked, so a call with both ids at 0 still unmarks the
    // list. If the old row lay below a top-level row, that top-level row gets the last-watched
    // mark; a row that is its own top level is skipped.
    if (HRPTITEM old = ClearPlayingFlag(ctrl, RPTI_ROOT, false)) {
        HRPTITEM top = GetTopLevelItem(ctrl, old);
        if (top && top != old) UpdateLastWatchedMark(ctrl, top, true);
    }
    if (channelId <= 0 && programmeId <= 0) return 0;

    auto mark = [&](HRPTITEM row) {
        SetPlayingFlag(ctrl, row, true, false);
        if (centre) EnsureItemVisible(ctrl, row);
    };
    if (m_listType == LISTTYPE_FAVORITES) {
        // A favourite may be held under either id: the programme is tried first, and the channel
        // only when that finds nothing.
        HRPTITEM row = programmeId > 0 ? FindRowById(programmeId, false) : nullptr;
        if (!row) row = FindRowById(channelId, false);
        if (!row) return 0;
        mark(row);
        return 1;
    }
    if (m_listType != LISTTYPE_RECENT) return 0;
    if (programmeId <= 0) {
        HRPTITEM row = FindChildByIds(RPTI_ROOT, channelId, true);
        if (row) mark(row);
        return 1;
    }
    HRPTITEM programme = FindRowById(programmeId, false);
    if (!programme) {
        // There is no row to mark yet, so with load set the follow flag is raised and the mark is
        // left for later.
        if (load) SetFollowPlaying(true);
        return 0;
    }
    const long parentKind = GetNodeType(ctrl, Parent(ctrl->Model(), programme));
    // A programme found under one of these two groups is left unmarked, although the old mark has
    // already been cleared.
    if (parentKind == WatchGroupUnWatch || parentKind == WatchGroupRecommend) return 0;
    VARIANT_BOOL mustFetch = VARIANT_FALSE;
    // mustFetch stays false when there is no channel manager, so the list at hand then counts as
    // usable.
    if (m_channelManager) m_channelManager->IsListExpired(11, 0, programmeId, &mustFetch);
    // The list is usable but the row has no children: fill them in first, so that MovePlayingFlag
    // has episode rows to search. The control is fetched again after the refresh, and the call
    // gives up if it is gone.
    if (mustFetch == VARIANT_FALSE && !ctrl->Model().ItemHasChildren(programme)) {
        CComPtr<INodeCollection> list;
        if (GetChannelList(11, programmeId, &list)) RefreshItem(ctrl, list, programme);
        if (!(ctrl = GetReportCtrl())) return 0;
    }
    if (mustFetch == VARIANT_FALSE) {
        if (HRPTITEM row = MovePlayingFlag(ctrl, RPTI_ROOT, channelId, programmeId)) {
            if (centre) EnsureItemVisible(ctrl, row);
        }
        return 1;
    }
    // The list has expired. With load a download starts and no row is marked now; without it the
    // mark goes on whatever rows exist, and the result is still 0.
    if (load) {
        StartItemDownload(ctrl, nullptr, programmeId, 0, false, false);
        SetFollowPlaying(true);
        return 0;
    }
    if (HRPTITEM row = MovePlayingFlag(ctrl, RPTI_ROOT, channelId, programmeId)) {
        if (centre) EnsureItemVisible(ctrl, row);
    }
    return 0;
}

// Marks a programme and one of its episodes as virtually playing. The ids are stored before the
// control is looked up, so RestoreVirtualPlaying can apply them later if the control or the rows
// are not there yet. If either id is 0, the old virtual mark is removed and the result is 0.
int CPlayListWnd::SetVirtualPlaying(long episodeId, long programmeId, bool scroll) noexcept {
    ForgetPaintValues();
    m_virtualEpisodeId = episodeId;
    m_virtualProgrammeId = programmeId;
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    ClearPlayingFlag(ctrl, RPTI_ROOT, true);
    if (episodeId == 0 || programmeId == 0) return 0;
    // A scroll request is only ever added here, never withdrawn by passing false. It stays pending
    // until an episode row is found and shown, so a request made before the rows exist is met by a
    // later call.
    if (scroll) m_virtualScroll = true;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM top = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD); top; top = model.GetNextItem(top, RPTGN_NEXT)) {
        HRPTITEM programme = FindChannelItem(top, programmeId, false, false, false);
        if (!programme) continue;
        // The programme is marked before its episode is sought and keeps the mark if the episode
        // is not there; the search then goes on in the next top-level row.
        SetPlayingFlag(ctrl, programme, true, true);
        if (HRPTITEM episode = FindChannelItem(programme, episodeId, true, true, false)) {
            SetPlayingFlag(ctrl, episode, true, true);
            if (m_virtualScroll) {
                EnsureItemVisible(ctrl, episode);
                m_virtualScroll = false;
            }
            return 1;
        }
    }
    return 0;
}

int CPlayListWnd::RestoreVirtualPlaying() noexcept {
    return SetVirtualPlaying(m_virtualEpisodeId, m_virtualProgrammeId, m_virtualScroll);
}

// Clears the mark in the whole tree but looks for the new row only under parent, or under the root
// when parent is null. An empty path returns 0 and leaves the mark alone; otherwise the result is
// 1 once the control exists, even if no row matches.
int CPlayListWnd::SetPlayingLocalFile(BSTR path, HRPTITEM parent, bool remember) noexcept {
    ForgetPaintValues();
    if (SysStringLen(path) == 0) return 0;
    if (remember) SetPlayingIds(1, 0);
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    ClearPlayingFlag(ctrl, RPTI_ROOT, false);
    const HRPTITEM under = parent ? parent : RPTI_ROOT;
    HRPTITEM row = nullptr;
    if (m_listType == LISTTYPE_LOCALFILES && IsLocalToCloudList()) row = FindCloudItem(under, path, true, true);
    else row = FindPlayableItemByPath(under, path);
    if (row) {
        SetPlayingFlag(ctrl, row, true, false);
        EnsureItemVisible(ctrl, row);
    }
    return 1;
}

// Rebuilds the mark from what the player reports now. A local file comes first and is handled in
// every list type; channel ids count only in the recent and favourites lists; the stored virtual
// mark is the last resort, used when no channel id is above 0.
int CPlayListWnd::RefreshPlayingMark() noexcept {
    ForgetPaintValues();
    CComBSTR path;
    if (GetPlayingLocalPath(&path)) return SetPlayingLocalFile(path, RPTI_ROOT, true);
    if (m_listType != LISTTYPE_RECENT && m_listType != LISTTYPE_FAVORITES) return 0;
    long channelId = 0, programmeId = 0, state = 4;
    QueryPlayingIds(&channelId, &programmeId, &state);
    // The ids are remembered only in a playing state, while scrolling and loading are always asked
    // for.
    if (channelId > 0) return SetPlaying(channelId, programmeId, true, IsPlayingState(state), true);
    return m_virtualEpisodeId > 0 ? RestoreVirtualPlaying() : 0;
}

// Goes from the row's node to its child list, from there to the record of the last file, and marks
// that file's row. If any step yields nothing, the marks stay as they were.
void CPlayListWnd::UpdateLocalFileItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<ILocalFileInfo> folder;
    if (!ctrl || FAILED(QueryRowNode(ctrl, row, &folder)) || !folder) return;
    // A folder's child list is also its record: one object, asked for both interfaces.
    CComPtr<IDispatch> children;
    if (FAILED(folder->GetChildren(&children)) || !children) return;
    CComQIPtr<ILocalFileRecord> record(children);
    if (!record) {
        VYRO_LOG(1, L"PlayList::the folder's list keeps no record of its last file");
        return;
    }
    CComBSTR last;
    if (FAILED(record->GetLastFilePath(&last)) || !last.Length()) return;
    if (HRPTITEM file = FindLocalFileItem(row, last, true)) UpdateLastWatchedMark(ctrl, file, false);
}

void CPlayListWnd::RemovePlayingFromGroup(long recordKind, long groupId) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    long channelId = 0, programmeId = 0;
    QueryPlayingIds(&channelId, &programmeId, nullptr);
    HRPTITEM group = FindGroupRow(groupId, false);
    if (!group) return;
    CReportModel& model = ctrl->Model();
    // Matches are collected first and deleted afterwards, because the walk steps on from the
    // current row and could not do so from a deleted one. If the vector cannot grow, the function
    // returns with the group untouched.
    std::vector<HRPTITEM> doomed;
    try {
        for (HRPTITEM c = model.GetNextItem(group, RPTGN_CHILD); c; c = model.GetNextItem(c, RPTGN_NEXT)) {
            const long kind = GetNodeType(ctrl, c);
            long id = 0;
            if (recordKind != kRecordKindLocal && (kind == NODE_CHANNEL || kind == NODE_RECOMMENDED || kind == NODE_VCHANNEL))
                id = CPlayListUtils::GetRowChannelId(ctrl, c);
            else if (recordKind == kRecordKindLocal && kind == NODE_LOCALFILE)
                id = CPlayListUtils::GetRowLocalFileId(ctrl, c);
            // Rows of other kinds keep id 0, and the player's ids are 0 when nothing is known, so
            // without the test for 0 such rows would match and be deleted.
            if (id != 0 && (id == channelId || id == programmeId)) doomed.push_back(c);
        }
    } catch (...) {
        return;
    }
    for (HRPTITEM row : doomed) {
        if (!(ctrl = GetReportCtrl())) return;
        // An earlier deletion may have taken more than its own row, so each row must still have an
        // index in the control before it is deleted.
        if (ctrl->Model().GetItemIndex(row) >= 0) DeleteRowAndEmptyAncestors(ctrl, row);
    }
}

// Deletes the first row of the group that stands for the node. The channel interface is tried
// before the file one, and that choice also decides which id is read from the rows.
void CPlayListWnd::RemoveNodeFromGroup(IDispatch* node, long groupId) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !node) return;
    long id = 0;
    CComQIPtr<IChannelInfo> channel(node);
    CComQIPtr<ILocalFileInfo> file(node);
    if (channel) channel->GetId(&id);
    else if (file) file->GetId(&id);
    if (id < 0) return;
    HRPTITEM group = FindGroupRow(groupId, false);
    if (!group) return;
    CReportModel& model = ctrl->Model();
    for (HRPTITEM c = model.GetNextItem(group, RPTGN_CHILD); c; c = model.GetNextItem(c, RPTGN_NEXT)) {
        const long own = channel ? CPlayListUtils::GetRowChannelId(ctrl, c) : CPlayListUtils::GetRowLocalFileId(ctrl, c);
        if (own == id) {
            // The walk must end here, since c no longer exists to step on from.
            DeleteRowAndEmptyAncestors(ctrl, c);
            return;
        }
    }
}

// Modes 0 and 3 never give a next row. Mode 2 starts again from the top when nothing follows;
// other modes end there. The path, when not empty, decides the starting row, and channelId is then
// ignored.
HRPTITEM CPlayListWnd::GetNextPlayItem(long loopMode, long channelId, BSTR path) noexcept {
    CComBSTR owned;
    owned.Attach(path);  // the caller's path goes with this call
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || loopMode == 0 || loopMode == 3) return nullptr;
    CReportModel& model = ctrl->Model();
    HRPTITEM current = nullptr;
    if (owned.Length()) {
        // The walk continues from the file's top-level row, not from the file itself.
        if (HRPTITEM playable = FindPlayableItemByPath(RPTI_ROOT, owned)) current = GetTopLevelItem(ctrl, playable);
    } else {
        current = FindRowById(channelId, false);
    }
    if (!current) return nullptr;
    // A row of kind 5 or without a kind ends the walk; the first row not addressed by a sub
    // id is the answer.
    auto walk = [&](HRPTITEM from, HRPTITEM stopAt, bool skipLocalFolders, bool* stopped) -> HRPTITEM {
        for (HRPTITEM r = from; r && r != stopAt; r = model.GetNextItem(r, RPTGN_NEXT)) {
            const long kind = GetNodeType(ctrl, r);
            if (kind == NODE_RECOMMENDED || kind == 0) {
                *stopped = true;
                return nullptr;
            }
            // Childless local rows at parent level are passed over in the forward walk only; the
            // walk from the top takes them.
            if (skipLocalFolders && kind == NODE_LOCALFILE && GetItemLevel(ctrl, r) == ROWLEVEL_PARENT &&
                !model.ItemHasChildren(r))
                continue;
            RPTITEM item;
            item.mask = RPTIF_FLAG;
            item.row = model.GetItemIndex(r);
            item.subitem = 0;
            if (item.row >= 0 && model.GetItem(&item) && item.flag == 0) return r;
        }
        return nullptr;
    };
    bool stopped = false;
    HRPTITEM from = model.GetNextItem(current, RPTGN_NEXT);
    // The last row of a group leads to the first child of the next group. With groups A (a1, a2)
    // and B (b1), the walk after a2 starts at b1. Only the directly following group is tried; if
    // it is empty, from is null and the walk finds nothing.
    if (!from) {
        HRPTITEM root = GetRootAncestor(ctrl, current);
        HRPTITEM nextTop = root ? model.GetNextItem(root, RPTGN_NEXT) : nullptr;
        from = nextTop ? model.GetNextItem(nextTop, RPTGN_CHILD) : nullptr;
    }
    if (HRPTITEM next = walk(from, nullptr, true, &stopped)) return next;
    if (loopMode != 2) return nullptr;
    HRPTITEM firstTop = model.GetNextItem(RPTI_ROOT, RPTGN_CHILD);
    stopped = false;
    // The second walk covers the first group's rows and stops before the current one, so the
    // current row is never its own successor. With a1, a2, a3 and a2 playing, only a1 is tried
    // here.
    return walk(firstTop ? model.GetNextItem(firstTop, RPTGN_CHILD) : nullptr, current, false, &stopped);
}
