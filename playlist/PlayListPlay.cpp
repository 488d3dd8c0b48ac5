// Playing rows: the play command, a row handed to the player with the play list around it,
// a channel played by its ids, programmes of flagged episodes through the channel manager,
// cloud items, and the row that plays after the current one.
#include "playlist/PlayListWnd.h"

#include <shlwapi.h>
#include <cwchar>
#include <string>

#include "host/IKyP.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "module/MainWindowScript.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGroups.h"

namespace {

// Who asked the player to play (its first argument).
constexpr long kSourceDefault = 35;
constexpr long kSourceChannelType7 = 64;
constexpr long kSourceById = 67;
constexpr long kSourceRowClick = 69;
constexpr long kSourceOwnFolder = 73;
constexpr long kSourceOtherFolder = 74;
constexpr long kSourceCloudChannel = 98;


// The row's sub-id flag, kept in its byte flag when it was inserted.
bool RowSubIdFlag(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl) return false;
    RPTITEM item;
    item.mask = RPTIF_FLAG;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    // A row that is no longer in the model has a negative index and reads as not flagged.
    return item.row >= 0 && ctrl->Model().GetItem(&item) && item.flag != 0;
}

// A folder path without its trailing separators, for comparing folders.
std::wstring FolderKey(std::wstring path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// Compares without regard to case or trailing separators, so "D:\Video\" equals "d:\video". Empty
// paths match nothing, not even each other: an unset download folder must not claim a path that
// has no parent.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
    const std::wstring x = FolderKey(a), y = FolderKey(b);
    return !x.empty() && _wcsicmp(x.c_str(), y.c_str()) == 0;
}

// Cuts at the last separator of either kind: "D:\Video\a.mkv" gives "D:\Video". A bare file name
// gives an empty string, which SameFolder rejects.
std::wstring ParentFolder(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}


}  // namespace

// Picks the way to play by list type. The result is false only for a folder row of the local files
// list that was never opened, outside the cloud view; true therefore does not mean that something
// was played.
bool CPlayListWnd::RunPlayCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) {
        VYRO_LOG(2, L"PlayList::play command without a row, nothing played");
        return true;
    }
    CReportModel& model = ctrl->Model();
    switch (m_listType) {
    case LISTTYPE_RECENT:
        // The kind of the parent group decides here: rows under a WatchGroupUnWatch group are
        // played alone by their channel ids, the others with a play list built around them.
        if (GetNodeType(ctrl, model.GetNextItem(row, RPTGN_PARENT)) == WatchGroupUnWatch) PlayChannelById(ctrl, row);
        else PlayItem(ctrl, row, 1, false);
        return true;
    case LISTTYPE_FAVORITES:
        if (GetNodeType(ctrl, row) != ROW_LOCALFOLDER) PlayChannelById(ctrl, row);
        return true;
    case LISTTYPE_LOCALFILES: {
        // A folder row of the local files list that was never opened has nothing to play yet.
        const bool unopenedFolder = GetItemLevel(ctrl, row) == ROWLEVEL_PARENT && !model.ItemHasChildren(row);
        AliveGuard alive(*this);
        const bool cloudView = IsLocalToCloudList();  // asks the side panel's page
        // Asking the page can run other code meanwhile, so the window may be gone or the rows
        // rebuilt. The control is fetched again and the row looked up anew; the model reference
        // taken above must not be used from here on.
        if (alive.Lost() || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return true;
        if (!cloudView && unopenedFolder) return false;
        PlayItem(ctrl, row, 1, false);
        return true;
    }
    default:
        return true;
    }
}

// Hands the player a list of just this one channel, described by its catalog id and id, without
// looking at neighbouring rows. Player and play information are both obtained before the list is
// begun, so a failure returns 0 without starting one. 1 means the request was handed over; the
// player's own result is not looked at.
int CPlayListWnd::PlayChannelById(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IChannelInfo> channel;
    if (!ctrl || !row || FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) {
        // Group and message rows have no channel: stopping what plays for them would be wrong.
        VYRO_LOG(2, L"PlayList::PlayChannelById: the row (kind %ld) has no channel, nothing played",
                 GetNodeType(ctrl, row));
        return 0;
    }
    CComPtr<IKyP> player;
    CComPtr<IKyPlayingInfo> info;
    if (FAILED(GetPlayer(&player)) || FAILED(GetPlayInfo(&info))) {
        VYRO_LOG(2, L"PlayList::PlayChannelById: no player, nothing played");
        return 0;
    }
    long catalogId = 0, id = 0, startMode = 0, downloadFlag = 0;
    VARIANT_BOOL collection = VARIANT_FALSE;
    channel->GetCatalogId(&catalogId);
    channel->GetId(&id);
    channel->GetStartMode(&startMode);
    channel->GetDownloadFlagA(&downloadFlag);
    channel->GetIsCollection(&collection);
    info->BeginPlayItems();
    info->SetStartMode(startMode);
    info->AddChannelItem(catalogId, id, 0, kPlayItemFlagWord, IsHostTrue(collection) ? 1 : 0, -1, downloadFlag);
    player->PlayLocal(kSourceById, 0, 0);
    return 1;
}

// Works out the source code for the player, then plays the row along one of several paths: cloud
// item, cloud channel, channel manager, or a play list built here. 1 also covers a programme whose
// episodes were only asked for and a cloud row whatever its helper returned; 0 also covers a row
// passed to the channel manager. PlayNext depends on these values.
int CPlayListWnd::PlayItem(CReportCtrl3* ctrl, HRPTITEM row, long reason, bool fromRowClick) noexcept {
    if (!ctrl || !row || ctrl->Model().GetItemIndex(row) < 0) {
        VYRO_LOG(2, L"PlayList::PlayItem without a row, nothing played");
        return 0;
    }
    const long kind = GetNodeType(ctrl, row);
    if (!GetRowNode(ctrl, row)) {
        // A group, a day header or a message row stands for nothing the player could play.
        VYRO_LOG(2, L"PlayList::PlayItem: the row (kind %ld) has no node, nothing played", kind);
        return 0;
    }
    // Several calls below can let the window be destroyed, so the guard must exist before the
    // first of them and be asked before members are used again.
    AliveGuard alive(*this);
    const int level = GetItemLevel(ctrl, row);
    const bool programme = level == ROWLEVEL_PARENT || (kind == NODE_CHANNEL && RowSubIdFlag(ctrl, row));
    long source = kSourceDefault;

    if (kind == NODE_LOCALFILE) {
        CComPtr<ILocalFileInfo> file;
        if (SUCCEEDED(QueryRowNode(ctrl, row, &file)) && file) {
            long origin = 0;
            file->GetFolderSource(&origin);
            if (origin == kLocalSourceOwn) {
                source = kSourceOwnFolder;
            } else if (origin == kLocalSourceOther) {
                source = kSourceOtherFolder;
            } else {
                CComBSTR path;
                file->GetPath(&path);
                const std::wstring text(path ? path : L"", path.Length());
                const std::wstring own = GetKyDownloadPath(), other = GetThunderDownloadPath();
                // When the origin is neither known value, the path decides. It is compared both
                // itself and by its parent, so the folder and a file directly in it match: with
                // "D:\Video" as own folder, "D:\Video\a.mkv" matches but "D:\Video\x\a.mkv" does
                // not. The own folder is tried first and wins if both are the same.
                if (SameFolder(text, own) || SameFolder(ParentFolder(text), own)) source = kSourceOwnFolder;
                else if (SameFolder(text, other) || SameFolder(ParentFolder(text), other)) source = kSourceOtherFolder;
            }
        }
    } else if (kind == NODE_CLOUDTASK) {
        PlayCloudItem(ctrl, row);
        return 1;
    } else if (kind == NODE_CHANNEL) {
        CComPtr<IChannelInfo> channel;
        if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) {
            VYRO_LOG(2, L"PlayList::PlayItem: a channel row without its channel, nothing played");
            return 0;
        }
        VARIANT_BOOL cloud = VARIANT_FALSE;
        // This test comes before the episode handling, so a cloud channel never causes a request
        // for an episode list.
        if (SUCCEEDED(channel->GetIsCloudItem(&cloud)) && IsHostTrue(cloud)) {
            PlayCloudChannelRow(ctrl, row);
            return 1;
        }
        // A flagged episode counts as a programme but has no episode list of its own to fetch:
        // it goes to the channel manager below.
        VARIANT_BOOL collection = VARIANT_FALSE;
        channel->GetIsCollection(&collection);
        const bool hasList = level == ROWLEVEL_PARENT || IsHostTrue(collection);
        // Episodes are needed only when the row has no child rows yet; a row already filled goes
        // straight on to building the play list.
        if (programme && hasList && !ctrl->Model().ItemHasChildren(row)) {
            const CComPtr<INodeCollection> list = EpisodesOrAsk(ctrl, row, channel);
            if (!list) {
                // The list update cycle plays the row when its episodes are in.
                m_playReason = reason;
                return 1;
            }
            UpdateLiveNode(ctrl, row, list);
            // Filling in the episodes changes the tree and may end the window, so control and row
            // are checked again before use.
            if (alive.Lost() || !(ctrl = GetReportCtrl()) || ctrl->Model().GetItemIndex(row) < 0) return 0;
        }
    }

    if (!CanBuildPlayList(ctrl, row, programme)) {
        // The 0 that follows is returned even if the channel manager started something, so
        // PlayNext reports such a row as not played.
        PlayThroughChannelManager(ctrl, row);
        return 0;
    }
    CComPtr<IKyP> player;
    CComPtr<IKyPlayingInfo> info;
    if (FAILED(GetPlayer(&player)) || FAILED(GetPlayInfo(&info))) {
        VYRO_LOG(2, L"PlayList::PlayItem: no player, nothing played");
        return 0;
    }
    m_playReason = reason;
    info->BeginPlayItems();
    const bool type7 = IsChannelType7(ctrl, row);
    if (type7) source = kSourceChannelType7;
    // The later assignment wins: a clicked top-level row is reported as a row click even when it
    // is of channel type 7 or had a folder source.
    if (fromRowClick && level == ROWLEVEL_PARENT) source = kSourceRowClick;

    // The builders fill the list begun above and return the position to start at. A row at any
    // other level keeps -1 and nothing is played.
    long index = -1;
    if (level == ROWLEVEL_PARENT) index = BuildPlayListForTopRow(ctrl, row, info);
    else if (level == ROWLEVEL_LEAF) index = BuildPlayListForChildRow(ctrl, row, info);
    if (alive.Lost()) return 0;
    if (index < 0) {
        VYRO_LOG(1, L"PlayList::PlayItem: nothing to play for the row (kind %ld)", kind);
        return 0;
    }
    player->PlayLocal(source, index, 0);
    if (type7) {
        SendStatistics(SysAllocString(L"playrec"));
        CComPtr<IDispatch> window;
        if (SUCCEEDED(GetMainWindow(&window)) && window)
            InvokeScriptMember(window, L"infobtnfuncNoSwitch", DISPATCH_METHOD, nullptr, 0, nullptr);
    }
    return 1;
}

// Gives the channel manager one channel to play instead of building a list. A top-level row is
// first resolved to one of its episodes, a child row stands for itself. Returns 1 once PlayChannel
// has been called.
int CPlayListWnd::PlayThroughChannelManager(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IKyChLocalManager> local;
    CComPtr<IChannelInfo> own;
    if (!ctrl || !m_channelManager || FAILED(GetLocalManager(&local)) || FAILED(QueryRowNode(ctrl, row, &own)) ||
        !own) {
        VYRO_LOG(2, L"PlayList::PlayThroughChannelManager: no channel manager, local manager or channel");
        return 0;
    }
    CComPtr<IChannelInfo> channel;
    VARIANT_BOOL collection = VARIANT_FALSE;
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        long id = 0, subList = 0, episodeId = 0;
        own->GetId(&id);
        own->GetSubListId(&subList);
        local->GetLastWatchedInList(id, subList, &episodeId);
        // The episode last watched in this sub-list is preferred. An id of 0 or less, or an
        // episode without a row, falls back to a leaf chosen by its flag; if that fails too,
        // channel stays null and the method gives up below.
        HRPTITEM target = episodeId > 0 ? FindLocalItemById(row, episodeId, false) : nullptr;
        if (!target) target = FindLeafBySubIdFlag(ctrl, row, true);
        if (target) QueryRowNode(ctrl, target, &channel);
        own->GetIsCollection(&collection);
    } else {
        channel = own;
        CComPtr<IChannelInfo> parent;
        // For a child row the collection mark comes from the parent's channel when there is one,
        // and from its own only under a parent without a channel, such as a group.
        if (SUCCEEDED(QueryRowNode(ctrl, ctrl->Model().GetNextItem(row, RPTGN_PARENT), &parent)) && parent)
            parent->GetIsCollection(&collection);
        else
            own->GetIsCollection(&collection);
    }
    if (!channel) {
        VYRO_LOG(2, L"PlayList::PlayThroughChannelManager: no episode to play");
        return 0;
    }
    m_channelManager->PlayChannel(channel, kSourceDefault, collection);
    return 1;
}

int CPlayListWnd::PlayCloudChannelRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    CComPtr<IChannelInfo> channel;
    if (!ctrl || GetItemLevel(ctrl, row) != ROWLEVEL_LEAF || FAILED(QueryRowNode(ctrl, row, &channel)) || !channel)
        return 0;
    CComPtr<IKyP> player;
    CComPtr<IKyPlayingInfo> info;
    if (FAILED(GetPlayer(&player)) || FAILED(GetPlayInfo(&info))) {
        VYRO_LOG(2, L"PlayList::PlayCloudChannelRow: no player, nothing played");
        return 0;
    }
    info->BeginPlayItems();
    info->SetCloudMark(-1);
    long id = 0;
    CComBSTR text, folderId, fileId, path, name;
    channel->GetId(&id);
    channel->GetCloudText(&text);
    channel->GetCloudFolderId(&folderId);
    channel->GetCloudFileId(&fileId);
    channel->GetLocalPath(&path);
    channel->GetName(&name);
    CComPtr<IUnknown> added;
    // A local copy is used only if the file still exists on disk; otherwise the channel is added
    // as an online item by its id.
    if (path.Length() > 0 && PathFileExistsW(path)) info->AddLocalItem(path, &added);
    else info->AddOnlineItem(0, id, 0, 0, &added);
    // If adding failed, added is null and so is item, which ends the method before the player is
    // started.
    CComQIPtr<IKyPlayingInfo> item(added);
    if (!item) {
        VYRO_LOG(2, L"PlayList::PlayCloudChannelRow: the player gave no item for channel %ld", id);
        return 0;
    }
    // The cloud details belong to the item just added, so they are set on it after adding and
    // before PlayLocal.
    item->SetChannelId(id);
    item->SetProgrammeName(name);
    item->SetCloudNumberA(text);
    item->SetCloudTaskId(folderId);
    item->SetCloudNumberB(fileId);
    item->SetCloudMark(-1);
    player->PlayLocal(kSourceCloudChannel, 0, 0);
    return 1;
}

// Plays the row that follows currentId, or the start of the list in loop mode 2. The return value
// is 1 only for a following row that PlayItem accepted; a wrap to the start returns 0 and shows
// only in *played, so a caller that cares must pass played.
int CPlayListWnd::PlayNext(long currentId, BSTR path, bool* played) noexcept {
    if (played) *played = false;
    // GetNextPlayItem takes its path; the caller keeps this one.
    HRPTITEM next = GetNextPlayItem(m_loopMode, currentId, SysAllocStringLen(path, SysStringLen(path)));
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return 0;
    if (next) {
        const int result = PlayItem(ctrl, next, 2, false) == 1 ? 1 : 0;
        if (played) *played = result == 1;
        return result;
    }
    if (m_loopMode != 2) return 0;
    const HRPTITEM first = ctrl->Model().GetNextItem(RPTI_ROOT, RPTGN_CHILD);
    // Wrapping goes to the first child of the first top-level row, wherever the current item was.
    // If that row has no children, nothing is played.
    const HRPTITEM wrap = first ? ctrl->Model().GetNextItem(first, RPTGN_CHILD) : nullptr;
    if (wrap && PlayItem(ctrl, wrap, 2, false) == 1 && played) *played = true;
    return 0;
}
