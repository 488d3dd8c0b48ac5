// The groups as rows: which items of the host's lists go to which group of the view mode,
// the group rows themselves in descending id order, and the group of a single new node.
#include "playlist/PlayListWnd.h"

#include <cwchar>
#include <unordered_map>
#include <unordered_set>

#include "host/ICloudService.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILiveTvFolder.h"
#include "host/ILocalChannelManager.h"
#include "host/ILocalFileInfo.h"
#include "platform/ComBSTR.h"

namespace {

// VARIANT_TRUE is -1, so a host that answers 1 is read as false here.
bool IsTrue(VARIANT_BOOL value) noexcept { return value == VARIANT_TRUE; }

HRPTITEM FirstChild(CReportCtrl3* ctrl, HRPTITEM parent) noexcept { return ctrl->Model().GetNextItem(parent, RPTGN_CHILD); }
HRPTITEM NextSibling(CReportCtrl3* ctrl, HRPTITEM row) noexcept { return ctrl->Model().GetNextItem(row, RPTGN_NEXT); }

// Gives 0 for a null channel, a failed call and a negative time alike, so callers need one test
// for "no time". The null case matters because callers pass the result of QueryAs straight in.
ULONGLONG ChannelTime(IChannelInfo* channel) noexcept {
    LONGLONG time = 0;
    if (!channel || FAILED(channel->GetTime(&time)) || time < 0) return 0;
    return static_cast<ULONGLONG>(time);
}

// The channel must not be null. The results of the three calls are not looked at: the values set
// beforehand (type 0, category -1, not cloud) stand for whatever a failing call leaves unwritten.
long TypeGroupOfChannel(IChannelInfo* channel) noexcept {
    long type = 0;
    long category = -1;
    VARIANT_BOOL cloud = VARIANT_FALSE;
    channel->GetChannelType(&type);
    channel->GetCategory(&category);
    channel->GetIsCloudItem(&cloud);
    return TypeGroupOf(type, category, false, IsTrue(cloud));
}

bool HasText(HRESULT hr, const CComBSTR& text) noexcept { return SUCCEEDED(hr) && text.Length() > 0; }

// The one gate into the map. Collectors start from -1 or pass on what a date or type function
// returned, and rely on this test to drop items without a group. Entries keep the order in which
// they were added.
void AddEntry(GroupMap& map, long group, GroupEntry entry) {
    // Group ids are far above 0: anything else means the item has no group in this mode.
    if (group <= 0) return;
    // The subscript creates the vector on a group's first entry, so a group that received nothing
    // has no key in the map.
    map[group].push_back(std::move(entry));
}

template <class Q>
CComPtr<Q> QueryAs(IUnknown* object) noexcept {
    // Stays null when object is null or does not offer the interface, so callers test the result
    // instead of an HRESULT. The returned pointer holds its own reference.
    CComPtr<Q> out;
    if (object) object->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(&out));
    return out;
}

// Calls visit(channel, id) for each channel of every folder in folders, as the host lists
// them; a folder or channel the host cannot hand out, or whose id it cannot say, is passed over.
template <class Visit>
void ForEachLiveTvEntry(ILiveTvFolder* folders, Visit&& visit) {
    long folderCount = 0;
    if (FAILED(folders->GetCount(&folderCount))) return;
    for (long f = 0; f < folderCount; ++f) {
        CComPtr<IDispatch> folderItem;
        CComPtr<ILiveTvFolder> folder;
        long count = 0;
        // The order of the tests matters: folder is only asked for its count once the query has
        // given a non-null interface. On any failure the next folder is tried.
        if (FAILED(folders->GetItem(f, &folderItem)) || !(folder = QueryAs<ILiveTvFolder>(folderItem)) ||
            FAILED(folder->GetCount(&count))) {
            continue;
        }
        for (long e = 0; e < count; ++e) {
            CComPtr<IDispatch> entryItem;
            CComPtr<ILiveTvEntry> channel;
            long id = 0;
            if (SUCCEEDED(folder->GetItem(e, &entryItem)) && (channel = QueryAs<ILiveTvEntry>(entryItem)) &&
                SUCCEEDED(channel->GetId(&id))) {
                // The visitor gets a borrowed pointer, released when this turn of the loop ends;
                // one that keeps the channel must take its own reference. An id found in two
                // folders is visited twice, as duplicates are left to the visitor.
                visit(channel.p, id);
            }
        }
    }
}

}  // namespace

// --- The table -----------------------------------------------------------------------------

bool CPlayListWnd::GetGroupTitle(long id, std::wstring* title) const {
    // An unknown id clears the title and returns false. With no title to fill the answer is false
    // even for a known id.
    const PlayListGroupInfo* group = FindPlayListGroup(id);
    if (!title) return false;
    *title = group ? group->title : L"";
    return group != nullptr;
}

void CPlayListWnd::GetGroupOrder(std::vector<long>* order) const {
    if (order) *order = GroupOrderForMode(static_cast<int>(m_viewMode));
}

std::wstring CPlayListWnd::MakeGroupStateKey(long id, bool open, bool automatic) const {
    return GroupStateKey(id, open, automatic);
}

bool CPlayListWnd::IsGroupRow(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    // A missing control or null row is simply not a group row, so callers need not test for either
    // first.
    return ctrl && row && IsGroupRowId(GetNodeType(ctrl, row));
}

// --- Group rows ----------------------------------------------------------------------------

HRPTITEM CPlayListWnd::InsertGroupRow(long id, HRPTITEM after) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    std::wstring title;
    // Copying the title can throw, and an exception leaving this noexcept method would end the
    // process. No row is inserted in that case.
    try {
        GetGroupTitle(id, &title);
    } catch (...) {
        return nullptr;
    }
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_VALUE2 | RPTIF_STATE | RPTIF_ROWHEIGHT;
    // The item only points into title, so the string has to live until InsertRow has returned. The
    // cast is needed because the field is not const.
    item.text = const_cast<LPWSTR>(title.c_str());
    item.check = ROWLEVEL_PARENT;
    // The group id travels in value2; the row itself gets no node, which is the nullptr passed to
    // InsertRow below.
    item.value2 = id;
    item.state = RPTIS_OWNERDRAW;
    return InsertRow(ctrl, item, nullptr, RPTI_ROOT, after);
}

// Returns the existing row of the group or, if create is set, a new one placed to keep the
// descending order. With rows 30, 20 and 10 and id 15, before moves from 30 to 20 and stays there,
// so the new row lands between 20 and 10. Without a larger row it goes first.
HRPTITEM CPlayListWnd::FindGroupRow(long id, bool create) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return nullptr;
    HRPTITEM before = nullptr;  // the last top-level row with a larger kind: the new one goes after it
    for (HRPTITEM top = FirstChild(ctrl, RPTI_ROOT); top; top = NextSibling(ctrl, top)) {
        long kind = GetNodeType(ctrl, top);
        if (kind == id) return top;
        if (kind > id) before = top;
    }
    return create ? InsertGroupRow(id, before ? before : RPTI_FIRST) : nullptr;
}

// Places one node without building the whole map; -1 means that the node has no group in this view
// mode. With byHistory the date comes from the channel's history record instead of from the node
// itself.
long CPlayListWnd::GetNodeGroup(IDispatch* node, bool byHistory) noexcept {
    const int mode = static_cast<int>(m_viewMode);
    CComPtr<IChannelInfo> channel = QueryAs<IChannelInfo>(node);
    // A node that is a channel is not asked whether it is a file too, so the channel side wins if
    // it offers both.
    CComPtr<ILocalFileInfo> file = channel ? nullptr : QueryAs<ILocalFileInfo>(node);
    if (mode == VIEWMODE_TYPE) {
        if (channel) return TypeGroupOfChannel(channel);
        return file ? PlayGroupLocal : -1;
    }
    if (mode != VIEWMODE_WATCHDATE && mode != VIEWMODE_FAVDATE) return -1;
    CGroupDates dates(m_groupClock);
    if (file) {
        LONGLONG time = 0;
        // A single file without a usable time goes to today, whereas CollectLocalFiles hands 0 to
        // WatchGroup for such a file.
        if (FAILED(file->GetTime(&time)) || time <= 0) return WatchGroupToday;
        return dates.WatchGroup(static_cast<ULONGLONG>(time));
    }
    if (!channel) return -1;
    ULONGLONG time = 0;
    if (!byHistory) {
        time = ChannelTime(channel);
        // Only the channel's own time falls back to today. On the history path a missing record
        // leaves time at 0, and the date functions below decide where that goes.
        if (time == 0) return mode == VIEWMODE_WATCHDATE ? WatchGroupToday : FavGroupToday;
    } else {
        long id = 0;
        channel->GetId(&id);
        CComPtr<INodeCollection> history;
        CComPtr<IDispatch> record;
        if (GetChannelList(11, 0, &history) && SUCCEEDED(history->FindNode(NODE_CHANNEL, id, &record)) && record) {
            // The temporary smart pointer lives to the end of the full expression, so the channel
            // stays valid while ChannelTime reads it.
            time = ChannelTime(QueryAs<IChannelInfo>(record));
        }
    }
    return mode == VIEWMODE_WATCHDATE ? dates.WatchGroup(time) : dates.FavGroup(time);
}

// --- Collecting ----------------------------------------------------------------------------

// What the watched test of favourites and live channels asks, fetched once per collection.
struct CPlayListWnd::WatchSources {
    // Null when the host gives no history. IsWatchedItem then skips that test, while
    // CollectChannelFolders gives up altogether.
    CComPtr<INodeCollection> history;
    CComPtr<IKyChLocalManager> localManager;
    long playingId = 0;      // the player's item, or the remembered one when it gives none
    bool playing = false;    // the player plays (states 0, 2 and 3)
};

void CPlayListWnd::GetWatchSources(WatchSources* sources) noexcept {
    GetChannelList(11, 0, &sources->history);
    GetLocalManager(&sources->localManager);
    CComPtr<IKyP> player;
    // -1 is none of the playing states, so without a player, or with one that does not report its
    // state, playing ends up false.
    long state = -1;
    long id = -1;
    if (SUCCEEDED(GetPlayer(&player)) && player) {
        player->GetPlayState(&state);
        player->GetPlayingChannelId(&id);
    }
    // A negative id means the player named no item. The remembered id taken instead makes an item
    // watched only if the player also reports a playing state.
    if (id < 0) {
        long subId = 0;
        GetPlayingIds(&id, &subId);
    }
    sources->playingId = id;
    sources->playing = state == 0 || state == 2 || state == 3;
}

// 0 stands for no manager, a failed call and no record alike; IsWatchedItem takes every other
// value as proof that the item was watched.
LONGLONG CPlayListWnd::RecordTimeOf(const WatchSources& sources, long id) noexcept {
    LONGLONG seconds = 0;
    if (!sources.localManager || FAILED(sources.localManager->GetRecordTime(id, &seconds))) return 0;
    return seconds;
}

// Three signs are tried in turn and the first that holds decides: a history record, a record time,
// or being the item that plays now. The last one catches an item that has only just started and
// has no record yet.
bool CPlayListWnd::IsWatchedItem(const WatchSources& sources, long id) noexcept {
    CComPtr<IDispatch> record;
    if (sources.history && SUCCEEDED(sources.history->FindNode(NODE_CHANNEL, id, &record)) && record) return true;
    if (RecordTimeOf(sources, id) != 0) return true;
    return sources.playing && sources.playingId == id;
}

void CPlayListWnd::BuildGroups(GroupMap& map) {
    // One set of dates is shared by the collectors of a build, so entries from history, favourites
    // and files are grouped against the same ranges.
    CGroupDates dates(m_groupClock);
    switch (m_listType) {
    case LISTTYPE_RECENT:
        // Within a group entries stay in the order of these calls: history, then favourites, then
        // files.
        CollectHistory(map, dates);
        CollectFavoriteStore(map, dates);
        CollectLocalFiles(map, dates);
        break;
    case LISTTYPE_LOCALFILES:
        // The local-to-cloud view collects the cloud tasks instead; the cloud list asks for
        // those itself (CollectCloudTasks).
        CollectLocalFiles(map, dates);
        break;
    case LISTTYPE_FAVORITES: CollectFavoriteStore(map, dates); break;
    case LISTTYPE_LIVETV: CollectChannelFolders(map, dates); break;
    default: break;
    }
}

void CPlayListWnd::CollectHistory(GroupMap& map, const CGroupDates& dates) {
    const int mode = static_cast<int>(m_viewMode);
    CComPtr<INodeCollection> history;
    long count = 0;
    // In other view modes the history adds nothing to the recent list.
    if (m_listType != LISTTYPE_RECENT || (mode != VIEWMODE_WATCHDATE && mode != VIEWMODE_TYPE)) return;
    if (!GetChannelList(11, 0, &history) || FAILED(history->GetCount(&count))) return;
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        if (FAILED(history->GetItem(i, &item)) || !item) continue;
        CComPtr<IChannelInfo> channel = QueryAs<IChannelInfo>(item);
        if (!channel) continue;
        GroupEntry entry;
        if (FAILED(channel->GetId(&entry.id))) continue;
        VARIANT_BOOL cloud = VARIANT_FALSE;
        if (SUCCEEDED(channel->GetIsCloudItem(&cloud)) && IsTrue(cloud)) {
            // A cloud record without its cloud texts cannot be played from the list.
            CComBSTR text, folder, file, name;
            if (entry.id <= 0 || !HasText(channel->GetCloudText(&text), text) ||
                !HasText(channel->GetCloudFolderId(&folder), folder) || !HasText(channel->GetCloudFileId(&file), file) ||
                !HasText(channel->GetName(&name), name)) {
                continue;
            }
        }
        VARIANT_BOOL programme = VARIANT_FALSE;
        channel->GetIsCollection(&programme);
        // InsertGroups hands this flag to the favourites store when the history no longer finds
        // the id.
        entry.programme = IsTrue(programme) ? 1 : 0;
        long group = mode == VIEWMODE_WATCHDATE ? dates.WatchGroup(ChannelTime(channel)) : TypeGroupOfChannel(channel);
        AddEntry(map, group, std::move(entry));
    }
}

void CPlayListWnd::CollectFavoriteStore(GroupMap& map, const CGroupDates& dates) {
    const int mode = static_cast<int>(m_viewMode);
    if (m_listType != LISTTYPE_RECENT && m_listType != LISTTYPE_FAVORITES) return;
    CComPtr<ILocalChannelManager> store;
    long count = 0;
    // The store comes first, so that the history, the local manager and the player are not asked
    // when there are no favourites to test.
    if (!GetFavoriteList(&store) || FAILED(store->GetCount(&count))) return;
    WatchSources sources;
    GetWatchSources(&sources);
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        if (FAILED(store->GetItem(i, &item)) || !item) continue;
        CComPtr<IChannelInfo> channel = QueryAs<IChannelInfo>(item);
        if (!channel) continue;
        GroupEntry entry;
        if (FAILED(channel->GetId(&entry.id))) continue;
        VARIANT_BOOL programme = VARIANT_FALSE;
        channel->GetIsCollection(&programme);
        entry.programme = IsTrue(programme) ? 1 : 0;
        const bool watched = IsWatchedItem(sources, entry.id);
        // Stays -1 for a watched favourite in the recent list and for a mode not handled below;
        // AddEntry then drops the entry.
        long group = -1;
        if (!watched) {
            if (mode == VIEWMODE_WATCHDATE) group = WatchGroupUnWatch;
            else if (mode == VIEWMODE_TYPE) group = TypeGroupOfChannel(channel);
            else if (mode == VIEWMODE_FAVDATE) group = dates.FavGroup(ChannelTime(channel));
        } else if (m_listType == LISTTYPE_FAVORITES) {
            // In the recent list a watched favourite comes with the history.
            if (mode == VIEWMODE_WATCHDATE) group = dates.RecordGroup(RecordTimeOf(sources, entry.id));
            else if (mode == VIEWMODE_TYPE) group = TypeGroupOfChannel(channel);
            else if (mode == VIEWMODE_FAVDATE) group = dates.FavGroup(ChannelTime(channel));
        }
        // The marks matter only for the unwatched group. A favourite marked as watched leaves that
        // group but keeps its place when grouped by type or by favourite date.
        if (group == WatchGroupUnWatch && m_marks.IsWatchedKey(std::to_wstring(entry.id))) continue;
        AddEntry(map, group, std::move(entry));
    }
}

void CPlayListWnd::CollectLocalFiles(GroupMap& map, const CGroupDates& dates) {
    const int mode = static_cast<int>(m_viewMode);
    if (m_listType != LISTTYPE_RECENT && m_listType != LISTTYPE_LOCALFILES) return;
    CComPtr<INodeCollection> files;
    long count = 0;
    if (!GetChannelList(16, 0, &files) || FAILED(files->GetCount(&count))) return;
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        if (FAILED(files->GetItem(i, &item)) || !item) continue;
        CComPtr<ILocalFileInfo> file = QueryAs<ILocalFileInfo>(item);
        if (!file) continue;
        GroupEntry entry;
        if (FAILED(file->GetId(&entry.id))) continue;
        // This default also covers modes other than watch date and type: the recent list then
        // skips the file just below, while the local list keeps it under this group.
        long group = WatchGroupUnWatch;
        if (mode == VIEWMODE_WATCHDATE) {
            LONGLONG time = 0;
            file->GetTime(&time);
            group = dates.WatchGroup(time > 0 ? static_cast<ULONGLONG>(time) : 0);
        } else if (mode == VIEWMODE_TYPE) {
            group = PlayGroupLocal;
        }
        // The recent list shows files that were played, not every file on the disk.
        if (m_listType == LISTTYPE_RECENT && group == WatchGroupUnWatch) continue;
        VARIANT_BOOL folder = VARIANT_TRUE;
        // Set again because a failing call may have changed the value: a file that cannot say what
        // it is counts as a folder.
        if (FAILED(file->GetIsFolder(&folder))) folder = VARIANT_TRUE;
        entry.programme = IsTrue(folder) ? 1 : 0;
        // Sends InsertGroups to the file list for this id, before it looks at any other source.
        entry.fileList = 1;
        AddEntry(map, group, std::move(entry));
    }
}

// Fills the map on its own and is not reached from BuildGroups, so it makes its own dates. Tasks
// are identified by their path id text; entry.id is not set here.
void CPlayListWnd::CollectCloudTasks(GroupMap& map) {
    const int mode = static_cast<int>(m_viewMode);
    CComPtr<ICloudService> cloud;
    long count = 0;
    if (!GetCloudService(&cloud) || FAILED(cloud->GetCount(&count))) return;
    CGroupDates dates(m_groupClock);
    for (long i = 0; i < count; ++i) {
        CComPtr<IDispatch> item;
        if (FAILED(cloud->GetItem(i, &item)) || !item) continue;
        CComPtr<ICloudTaskInfo> task = QueryAs<ICloudTaskInfo>(item);
        if (!task) continue;
        GroupEntry entry;
        entry.cloud = 1;
        CComBSTR pathId;
        if (SUCCEEDED(task->GetPathId(&pathId)) && pathId.m_str) entry.cloudId.assign(pathId.m_str, pathId.Length());
        // Any mode other than creation date and name leaves the tasks in this one group.
        long group = CreateGroupEarlier;
        if (mode == VIEWMODE_CREATEDATE) {
            LONGLONG time = 0;
            task->GetCreateTime(&time);
            group = dates.CreateGroup(time > 0 ? static_cast<ULONGLONG>(time) : 0);
        } else if (mode == VIEWMODE_NAME) {
            group = NameGroupNormal;
        }
        AddEntry(map, group, std::move(entry));
    }
}

void CPlayListWnd::CollectChannelFolders(GroupMap& map, const CGroupDates& dates) {
    const int mode = static_cast<int>(m_viewMode);
    if (!m_channelManager) return;
    WatchSources sources;
    GetWatchSources(&sources);
    CComPtr<IDispatch> list;
    CComPtr<ILiveTvFolder> folders;
    // The visitor below uses the history without testing it, so the walk must not start when it is
    // missing.
    if (!sources.history || FAILED(m_channelManager->GetList(24, 0, 0, &list)) || !(folders = QueryAs<ILiveTvFolder>(list))) {
        return;
    }
    // A channel in several folders is one item of its group; its rows come from every folder.
    std::unordered_set<long> taken;
    ForEachLiveTvEntry(folders, [&](ILiveTvEntry*, long id) {
        // Only channels that got a group are remembered. For channel 7 in two folders the first
        // visit adds the entry and the second returns here; InsertGroups later finds both folder
        // entries under id 7 and inserts two rows.
        if (taken.count(id)) return;
        GroupEntry entry;
        entry.id = id;
        long group = -1;
        if (!IsWatchedItem(sources, entry.id)) {
            if (mode == VIEWMODE_WATCHDATE) group = WatchGroupUnWatch;
            // A mark takes an unwatched channel out of the view, since -1 is dropped by AddEntry.
            if (m_marks.IsWatchedKey(std::to_wstring(entry.id))) group = -1;
        } else if (m_listType == LISTTYPE_LIVETV && mode == VIEWMODE_WATCHDATE) {
            // The record time is in seconds since 1970, the history's time a FILETIME.
            ULONGLONG time = RecordTimeToFileTime(RecordTimeOf(sources, entry.id));
            if (time == 0) {
                CComPtr<IDispatch> record;
                if (SUCCEEDED(sources.history->FindNode(NODE_CHANNEL, entry.id, &record)) && record) {
                    time = ChannelTime(QueryAs<IChannelInfo>(record));
                }
            }
            // Watched without any time: it plays now.
            group = time ? dates.WatchGroup(time) : WatchGroupToday;
        }
        if (group > 0) taken.insert(entry.id);
        AddEntry(map, group, std::move(entry));
    });
}

// --- Rows of the groups --------------------------------------------------------------------

// Names the group row being filled for the length of its fill.
class CPlayListWnd::FillingGroup {
public:
    // Lives for one turn of the loop in InsertGroups, so the row is named during the inserts, the
    // expanding and the sorting, and is cleared on every way out, early return included.
    FillingGroup(CPlayListWnd& window, HRPTITEM row, long kind) noexcept : m_window(window) {
        m_window.m_fillingGroup = row;
        m_window.m_fillingGroupKind = kind;
    }
    // Only the row is cleared; the kind keeps its last value, so it means something only while the
    // row is set.
    ~FillingGroup() { m_window.m_fillingGroup = nullptr; }
    // A copy would clear the window's row at its own end, while the original was still filling.
    FillingGroup(const FillingGroup&) = delete;
    FillingGroup& operator=(const FillingGroup&) = delete;

private:
    CPlayListWnd& m_window;
};

// Turns the ids in the map back into nodes and inserts them under new group rows. A group in the
// map that the view mode's order does not name gets no row.
void CPlayListWnd::InsertGroups(const GroupMap& map) {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl) return;
    CComPtr<INodeCollection> history;
    CComPtr<INodeCollection> files;
    CComPtr<ILocalChannelManager> store;
    CComPtr<ICloudService> cloud;
    // Each source may stay null. Entries that depend on it are then passed over one by one,
    // without stopping the fill.
    GetChannelList(11, 0, &history);
    GetChannelList(16, 0, &files);
    GetFavoriteList(&store);
    GetCloudService(&cloud);
    // The live channels' entries by id, every folder's, read once.
    std::unordered_map<long, std::vector<CComPtr<ILiveTvEntry>>> liveEntries;
    if (m_listType == LISTTYPE_LIVETV && m_channelManager) CollectLiveEntries(&liveEntries);

    bool sorted = false;  // a group was sorted, which showed the control's sort mark
    for (long groupId : GroupOrderForMode(static_cast<int>(m_viewMode))) {
        auto entries = map.find(groupId);
        if (entries == map.end() || entries->second.empty()) continue;
        // Appending is enough because the loop follows the mode's order; FindGroupRow relies on
        // that order when it adds a row later.
        HRPTITEM group = InsertGroupRow(groupId, RPTI_LAST);
        if (!group) continue;
        FillingGroup filling(*this, group, groupId);
        for (const GroupEntry& entry : entries->second) {
            CComPtr<IDispatch> node;
            // The flags are tested before the list type because one group can mix sources: in the
            // recent list files and channels may share a date group, and their ids are looked up
            // in different lists.
            if (entry.fileList) {
                if (files) files->FindNode(NODE_LOCALFILE, entry.id, &node);
            } else if (entry.cloud) {
                CComBSTR id(entry.cloudId.c_str());
                if (cloud) cloud->FindNode(id, -1, &node);
            } else if (m_listType == LISTTYPE_LIVETV) {
                auto found = liveEntries.find(entry.id);
                // The folders were read again after the map was built, so an id may have no
                // entries any more.
                if (found == liveEntries.end()) continue;
                for (ILiveTvEntry* channel : found->second) InsertLiveEntryRow(ctrl, channel, group, store);
                continue;
            } else {
                const VARIANT_BOOL programme = entry.programme ? VARIANT_TRUE : VARIANT_FALSE;
                // The history is tried first and the store only if it gave no node. An unwatched
                // favourite in the recent list has no history record, so it comes from the store.
                if (m_listType == LISTTYPE_RECENT && history) history->FindNode(NODE_CHANNEL, entry.id, &node);
                if (!node && store && (m_listType == LISTTYPE_RECENT || m_listType == LISTTYPE_FAVORITES)) {
                    store->FindItem(programme, entry.id, &node);
                }
            }
            if (node) InsertNodes(node, group, RPTI_LAST);
        }
        // The control was fetched before the inserts, so its presence is checked again before it
        // is expanded and sorted.
        if (!GetReportCtrl()) return;
        ctrl->Model().Expand(group, 1, FALSE);
        // Cloud entries come only in the local-to-cloud view, which orders by name.
        if (entries->second.front().cloud == 0) {
            if (SortChildrenByTime(group, sorted)) sorted = true;
            continue;
        }
        // The callback and its context are saved as a pair and put back after the sort, so the
        // name comparison does not stay in force for later sorts.
        PFNRPTCOMPARE previous = ctrl->Model().GetSortCallback();
        LPARAM previousContext = ctrl->Model().GetSortCallbackData();
        ctrl->Model().SetSortCallback(&CPlayListWnd::CompareCloudByName, reinterpret_cast<LPARAM>(this));
        ctrl->Model().SortItems(0, group, TRUE, FALSE);
        ctrl->Model().SetSortCallback(previous, previousContext);
        sorted = true;
    }
}

// The caller must have checked m_channelManager. The result is left empty when the list cannot be
// read.
void CPlayListWnd::CollectLiveEntries(std::unordered_map<long, std::vector<CComPtr<ILiveTvEntry>>>* entries) {
    CComPtr<IDispatch> list;
    CComPtr<ILiveTvFolder> folders;
    if (FAILED(m_channelManager->GetList(24, 0, 0, &list)) || !(folders = QueryAs<ILiveTvFolder>(list))) return;
    // Storing the borrowed pointer in a CComPtr takes the reference that keeps the channel alive
    // after the walk. Each id's entries follow folder order.
    ForEachLiveTvEntry(folders, [entries](ILiveTvEntry* channel, long id) { (*entries)[id].push_back(channel); });
}

HRPTITEM CPlayListWnd::InsertLiveEntryRow(CReportCtrl3* ctrl, ILiveTvEntry* channel, HRPTITEM parent,
                                          ILocalChannelManager* store) noexcept {
    long id = 0;
    CComBSTR name;
    if (FAILED(channel->GetId(&id))) return nullptr;
    channel->GetName(&name);
    RPTITEM item;
    item.mask = RPTIF_TEXT | RPTIF_CHECK | RPTIF_KEY | RPTIF_STATE | RPTIF_ROWHEIGHT;
    // The item borrows the text from name, which lives until the row is inserted. A channel
    // without a name gets an empty text instead of a null pointer.
    item.text = name.m_str ? name.m_str : const_cast<LPWSTR>(L"");
    item.check = ROWLEVEL_PARENT;
    item.key = static_cast<UINT>(id);
    item.state = RPTIS_OWNERDRAW;
    CComPtr<IDispatch> favourite;
    // Without a store the row is still inserted, just without the favourite mark. VARIANT_FALSE
    // asks for a single channel, not a programme.
    if (store && SUCCEEDED(store->FindItem(VARIANT_FALSE, id, &favourite)) && favourite) item.state |= ROWSTATE_FAVORITE;
    CComPtr<IDispatch> node = QueryAs<IDispatch>(channel);
    return InsertRow(ctrl, item, node, parent, RPTI_LAST);
}

// --- Small operations around groups ---------------------------------------------------------

int CPlayListWnd::AllChildrenHaveProgress(HRPTITEM row) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    // The root and group rows answer 0 at once, so a group never counts as having progress,
    // whatever its rows hold.
    if (!ctrl || !row || row == RPTI_ROOT || IsGroupRowId(GetNodeType(ctrl, row))) return 0;
    HRPTITEM child = FirstChild(ctrl, row);
    if (!child) return 0;
    for (; child; child = NextSibling(ctrl, child)) {
        // Declared inside the loop so that a child does not inherit the text of the one before. A
        // child that is neither channel nor file leaves it empty and makes the answer 0.
        CComBSTR text;
        CComPtr<IChannelInfo> channel;
        CComPtr<ILocalFileInfo> file;
        if (SUCCEEDED(QueryRowNode(ctrl, child, &channel)) && channel) {
            channel->GetProgressText(&text);
        } else if (SUCCEEDED(QueryRowNode(ctrl, child, &file)) && file) {
            file->GetProgressText(&text);
        }
        if (text.Length() == 0) return 0;
    }
    return 1;
}

HRPTITEM CPlayListWnd::FindItemInList(long id, bool recurse, bool bySubId, bool local) noexcept {
    if (!GetReportCtrl()) return nullptr;
    // The search starts at the root, so it covers the top-level rows; the flags go through
    // unchanged.
    return FindChannelItem(RPTI_ROOT, id, recurse, bySubId, local);
}
