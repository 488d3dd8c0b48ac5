#pragma once
// The playlist side panel: one tree of rows in a report control, built from the host's record
// and channel nodes and kept in step with the host's record events. A row that stands for a
// node holds one reference on it, released when the control reports the row's deletion; the
// window deletes its rows while it still hears of them, also when its object goes first.
//
// Files: PlayListWnd.cpp (construction, window), PlayListNotify.cpp (the row control's
// notifications, row deletion), PlayListRows.cpp (the row
// model's own helpers), PlayListInsert.cpp (rows from nodes, record events),
// PlayListSwitch.cpp (list switching, sorting, sorted episode insertion), PlayListSearch.cpp
// (row searches, marks, the host's lists), PlayListDelete.cpp (deletion with the records). Other features add their own files and header blocks.
#include <windows.h>
#include <oaidl.h>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graphics/QrcodePicture.h"
#include "host/ContractId.h"
#include "host/IChannelInfo.h"
#include "host/IChannelManager.h"
#include "host/IDlnaService.h"
#include "host/INodeCollection.h"
#include "host/IPlayListNode.h"
#include "platform/ComObject.h"
#include "platform/DispatchImpl.h"
#include "platform/ProvideClassInfo.h"
#include "playlist/PlayListCloud.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListHostEvents.h"
#include "playlist/PlayListLocal.h"
#include "playlist/PlayListMarks.h"
#include "playlist/PlayListMenus.h"
#include "playlist/PlayListPaintCache.h"
#include "playlist/PlayListPendingRequests.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListSkinConfig.h"
#include "playlist/PlayListUtils.h"

struct PlayListRowPaint;

struct ICatalogInfo;
struct ILiveTvEntry;
struct ILocalFileInfo;
struct ICloudTaskInfo;
struct ICloudService;
struct ILocalChannelManager;
struct IRecordService;
struct IDownloadMgr;

// A comparison of two 32-bit values the order and catalogue searches are given.
using PlayListPredicate = bool (*)(long value, long key);

// The component the host asks for by this contract: a new panel per request.
constexpr wchar_t kRecentPlayListContract[] = HOST_CONTRACT(L"recent_playlist;1");

// A COM object (made through CComObject, see CreateObject): the host's script connects to
// its events through IConnectionPointContainer and holds it by reference.
class CPlayListWnd : public CComObjectRootEx<CComMultiThreadModel>,
                     public IDispatchImpl<IRecentPlayList, &IID_IRecentPlayList, &LIBID_tamrelLib, 1, 0>,
                     public CProxy_IPLayListHostEvents<CPlayListWnd>,
                     public IConnectionPointContainerImpl<CPlayListWnd>,
                     public IProvideClassInfo2Impl<&CLSID_RecentPlayList, &DIID__IPLayListHostEvents, &LIBID_tamrelLib>,
                     public CComCoClass<CPlayListWnd, &CLSID_RecentPlayList>,
                     public CPlayListUtils {
public:
    DECLARE_CONTRACT_ID(kRecentPlayListContract)

    BEGIN_COM_MAP(CPlayListWnd)
        COM_INTERFACE_ENTRY(IRecentPlayList)
        COM_INTERFACE_ENTRY2(IDispatch, IRecentPlayList)
        COM_INTERFACE_ENTRY(IWidget)
        COM_INTERFACE_ENTRY(IMsgFilter)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CPlayListWnd)
        CONNECTION_POINT_ENTRY(DIID__IPLayListHostEvents)
    END_CONNECTION_POINT_MAP()

    // Looks up the host's services once and links itself to the process's playlist host,
    // when there is one.
    CPlayListWnd();
    // Destroys the window first while the object is whole, so every row's node is released;
    // then unlinks itself from the host.
    ~CPlayListWnd() override;

    // A new window object with one reference for the caller; null when it could not be made.
    static CPlayListWnd* CreateObject() noexcept;

    // The child window over parent with its row control; null on failure.
    HWND CreatePanel(HWND parent, const RECT& rect, UINT id = 5015) noexcept;

    // --- Row model -------------------------------------------------------------------------
    long GetListType() const noexcept { return m_listType; }
    long GetViewMode() const noexcept { return m_viewMode; }
    CPlayListHost* GetHost() const noexcept { return m_pHost; }
    IChannelManager* GetChannelManager() const noexcept { return m_channelManager; }
    IDlnaService* GetDlnaService() const noexcept { return m_dlna; }
    // The user's reverse-order and watched marks.
    CPlayListMarks& Marks() noexcept { return m_marks; }

    // --- Node insertion and record events ----------------------------------------------------
    // A node or a whole INodeCollection as rows under parent at after (a sibling, RPTI_FIRST
    // or RPTI_LAST). The row made for a single node; null for a collection or no row.
    // *outRow receives the first row whose id equals *lastWatchedId.
    HRPTITEM InsertNodes(IUnknown* nodes, HRPTITEM parent, HRPTITEM after, const long* lastWatchedId = nullptr,
                         HRPTITEM* outRow = nullptr) noexcept;
    HRPTITEM InsertChannelRow(CReportCtrl3* ctrl, IChannelInfo* channel, HRPTITEM parent, HRPTITEM after,
                              UINT extraState) noexcept;
    HRPTITEM InsertCatalogRow(CReportCtrl3* ctrl, ICatalogInfo* catalog, HRPTITEM parent, HRPTITEM after,
                              bool keepEmpty) noexcept;
    HRPTITEM InsertLocalFileRow(CReportCtrl3* ctrl, ILocalFileInfo* file, HRPTITEM parent, HRPTITEM after,
                                UINT extraState) noexcept;
    HRPTITEM InsertSpecialRow(CReportCtrl3* ctrl, HRPTITEM parent, HRPTITEM after, long kind,
                              int extraHeight) noexcept;
    // The host's record events (playlist host slots 7, 8 and 13).
    void OnRecordAdded(long recordKind, IDispatch* node) noexcept;
    int RemoveRecordRows(long recordKind, long id, IDispatch* node, long subId) noexcept;
    int RemoveFromUnwatchedGroup(long recordKind, HRPTITEM group, long id) noexcept;
    void OnNodeChanged(long recordKind, IDispatch* node) noexcept;
    int SetFavoriteMark(long id, IDispatch* node, bool favourite) noexcept;
    int RestartPendingDownload(long id) noexcept;
    // Programmes whose episodes wait for their list before they are downloaded.
    std::set<long>& PendingDownloads() noexcept { return m_pendingDownloads; }
    // Forgets which files were handed to the DLNA service, so they are shared again (DLNA
    // switched back on).
    void ForgetDlnaShares() noexcept { m_dlnaShared.clear(); }

    // --- List switching and sorting ----------------------------------------------------------
    void FilterList(long listType, bool force) noexcept;
    void SortList(long mode) noexcept;
    void SortListEx(long listType, long mode) noexcept;
    void InsertNewEpisode(long flag, long programmeId, long episodeId, IDispatch* node) noexcept;
    // Row compare callbacks of the control; context is the window.
    static int CALLBACK CompareCloudByTime(int row1, int subitem1, int row2, int subitem2, LPARAM context);
    static int CALLBACK CompareCloudByName(int row1, int subitem1, int row2, int subitem2, LPARAM context);
    static int CALLBACK CompareByTime(int row1, int subitem1, int row2, int subitem2, LPARAM context);
    // Sorts the children of parent in CompareByTime's order, reading each row's time once.
    // While the control's updates are suspended and markShown says an earlier sort of the
    // same update set the sort mark, children already in that order are left as they are.
    // True when the control sorted.
    bool SortChildrenByTime(HRPTITEM parent, bool markShown) noexcept;
    static bool IsGreater(long value, long key) noexcept { return value > key; }
    static bool IsEqual(long value, long key) noexcept { return value == key; }
    static bool IsLess(long value, long key) noexcept { return value < key; }

    // --- Row searches (PlayListSearch.cpp). Every search answers a row, null when none -------
    HRPTITEM FindRowById(long id, bool local) noexcept;
    HRPTITEM FindChannelItem(HRPTITEM parent, long id, bool recurse, bool bySubId, bool local) noexcept;
    HRPTITEM FindChildByIds(HRPTITEM parent, long id, bool recurse) noexcept;
    HRPTITEM FindLocalItemById(HRPTITEM parent, long id, bool local) noexcept;
    HRPTITEM FindLocalFileById(HRPTITEM parent, long id, bool recurse) noexcept;
    HRPTITEM FindLocalFileItem(HRPTITEM parent, BSTR location, bool recurse) noexcept;
    HRPTITEM FindPlayableItemByPath(HRPTITEM parent, BSTR path) noexcept;
    HRPTITEM FindPlayingRow(HRPTITEM parent, bool virtualMark) noexcept;
    HRPTITEM FindLastWatchedItem(HRPTITEM parent, bool recurse) noexcept;
    HRPTITEM FindLastWatchedChild(HRPTITEM parent, bool* allStarted) noexcept;
    HRPTITEM FindChannelRowByOrder(HRPTITEM parent, long key, PlayListPredicate predicate) noexcept;
    HRPTITEM FindCatalogRowBy(HRPTITEM parent, long key, PlayListPredicate predicate) noexcept;
    HRPTITEM FindLastDescendant(HRPTITEM parent) noexcept;
    bool FindListNode(long kind, long key, long id, IDispatch** node) noexcept;
    static bool BstrEquals(BSTR a, BSTR b) noexcept;

    // Newest items, programme classification.
    bool GetLastRecord(IChannelInfo** channel) noexcept;
    bool GetLastLocalFile(ILocalFileInfo** file) noexcept;
    bool GetFirstRowIds(long* episodeId, long* programmeId) noexcept;
    static bool IsStandaloneChannelType(long type) noexcept { return type == 2 || type == 98; }
    long GetTopChannelType(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    long GetParentCatalogKind(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    static long MapCatalogKind(long value) noexcept { return value >= 0 && value <= 3 ? value : -1; }

    // Host lists and services.
    bool GetChannelList(long list, long key, INodeCollection** collection) noexcept;
    bool GetFavoriteList(ILocalChannelManager** store) noexcept;
    bool GetCloudService(ICloudService** service) noexcept;
    bool GetRecordService(IRecordService** service) noexcept;
    bool IsChildListFlagSet(long id) noexcept;

    // Playing and last-watched marks.
    void GetPlayingIds(long* channelId, long* subId) const noexcept;
    void SetPlayingIds(long channelId, long subId) noexcept;
    bool GetFollowPlaying() const noexcept { return m_followPlaying != 0; }
    bool SetFollowPlaying(bool follow) noexcept;
    bool SetPlayingFlag(CReportCtrl3* ctrl, HRPTITEM row, bool set, bool virtualMark) noexcept;
    HRPTITEM ClearPlayingFlag(CReportCtrl3* ctrl, HRPTITEM parent, bool virtualMark) noexcept;
    HRPTITEM MovePlayingFlag(CReportCtrl3* ctrl, HRPTITEM parent, long episodeId, long programmeId) noexcept;
    bool UpdateLastWatchedMark(CReportCtrl3* ctrl, HRPTITEM row, bool oneLevel) noexcept;

    // Deletion: rows with the records behind them.
    void DeleteItem(HRPTITEM row, long notify) noexcept;
    void RemoveEmptyCloudRows(HRPTITEM row) noexcept;
    void RemoveGroupRow(long groupKind) noexcept;
    int RemoveRecommendRows(CReportCtrl3* ctrl, bool kind5Only) noexcept;
    int RemoveLocalFileRows(CReportCtrl3* ctrl) noexcept;


    // --- Marks (PlayListMarkRows.cpp; the sets and their files are CPlayListMarks) ---------
    std::wstring GetReverseFilePath() const;
    std::wstring GetWatchedFilePath() const;
    void LoadReverseSets();
    void LoadWatchedSets();
    void SaveReverseSets();
    void SaveWatchedSets();
    // The user's marks read from both files (construction, list reload), and both saved
    // (window destruction), watched first.
    void LoadMarks(const std::wstring& userName);
    void SaveMarks();
    // Another user logged in or out (empty: nobody): the marks so far are saved under the old
    // user's section, then both files are read again for the new one.
    void SwitchMarksUser(const std::wstring& userName);
    // Reverse marks by the row's key; false and nothing for a null row.
    bool IsReversed(HRPTITEM row, bool common) noexcept;
    void SetReversed(HRPTITEM row, bool common, bool on);
    // The row or an ancestor below the group row carries a watched mark.
    bool IsMarkedWatched(HRPTITEM row);
    // GetNodeType and IsMarkedWatched of a new row's parent, known without a read while a
    // list switch fills that group.
    long ParentKind(CReportCtrl3* ctrl, HRPTITEM parent) noexcept;
    bool IsParentMarkedWatched(HRPTITEM parent);
    // Sets or clears the mark of a row, of its ancestors as far as they follow, and of its
    // subtree; a programme's new-episode count goes down once per episode that becomes watched.
    void MarkWatched(HRPTITEM row, bool mark);
    // Every selected row below the top level; recommended programmes keep no marks.
    void MarkSelectedWatched(bool mark);
    void MarkSelectedWatchedBelow(HRPTITEM parent, bool mark);
    // The id a channel's marks use: its sub id when it is addressed by one, else its id.
    static long GetMarkId(IChannelInfo* channel) noexcept;
    // "%d_%d" of the programme's mark id and the catalogue value; empty when either fails.
    static std::wstring MakeCatalogMarkKey(IChannelInfo* parent, ICatalogInfo* catalog);

    // --- Groups (PlayListGroupRows.cpp; the table and the date rules are PlayListGroups.h) ---
    bool GetGroupTitle(long id, std::wstring* title) const;
    void GetGroupOrder(std::vector<long>* order) const;
    std::wstring MakeGroupStateKey(long id, bool open, bool automatic) const;
    bool IsGroupRow(HRPTITEM row) noexcept;
    // A group row under the root after `after` (a top-level row, RPTI_FIRST or RPTI_LAST).
    HRPTITEM InsertGroupRow(long id, HRPTITEM after) noexcept;
    // The top-level row of the group; with create a missing one is inserted where descending
    // id order puts it. Null without a control or row.
    HRPTITEM FindGroupRow(long id, bool create) noexcept;
    // The group a single new node goes to in the current view mode; -1 for none.
    long GetNodeGroup(IDispatch* node, bool byHistory) noexcept;
    // The entries of the current list type by group, then their rows (a list switch).
    void BuildGroups(GroupMap& map);
    void InsertGroups(const GroupMap& map);
    // The cloud tasks by group, for the local-to-cloud view.
    void CollectCloudTasks(GroupMap& map);
    // 1 when every child's node shows a watch progress; 0 for the root, groups, leaves.
    int AllChildrenHaveProgress(HRPTITEM row) noexcept;
    HRPTITEM FindItemInList(long id, bool recurse, bool bySubId, bool local) noexcept;
    void SetLoopMode(long mode) noexcept { m_loopMode = mode; }
    long GetLoopMode() const noexcept { return m_loopMode; }
    // "Now" and the time zone the date groups use; tests fix them.
    CPlayListClock& GroupClock() noexcept { return m_groupClock; }

    // --- Local lists and DLNA (PlayListLocalRows.cpp) --------------------------------------
    // Sharing is on unless the setting "DisableDMR" is 1; needs no window.
    static bool IsDLNAEnabled() noexcept;
    // Writes the setting and switches the DLNA service's sharing.
    void EnableDlna(bool on) noexcept;
    // Shares every existing file of the local file list (each path once).
    void AddLocalListToDms() noexcept;
    // The existing files below a node or collection, in walking order; folders are walked,
    // not kept, and a missing folder is not walked.
    void CollectFilePaths(IUnknown* nodes, std::vector<std::wstring>* paths);
    static std::wstring GetKyDownloadPath();
    static std::wstring GetThunderDownloadPath();
    static void SetEnableKyDownload(long value) noexcept;
    static void SetEnableTDDownload(long value) noexcept;
    // A local folder row directly under a group row from this client's (other client's)
    // download folder.
    bool IsKyDownloadFolderRow(HRPTITEM row) noexcept;
    bool IsTDDownloadFolderRow(HRPTITEM row) noexcept;
    // The host's folder picker; a chosen folder joins the host's local folders.
    void OpenFolder() noexcept;
    // The path of the local file row after the one the "OpenFolderDialog" object names (or
    // after `path`); empty at the end.
    std::wstring GetNextLocalPath();
    std::wstring GetLocalPathAfter(const wchar_t* path);
    void SetRowProgressText(HRPTITEM row, const wchar_t* text) noexcept;
    // A PNG of the DLNA service's QR text while sharing is on and the server runs; empty
    // otherwise. The file goes with the window (or with the next one made).
    std::wstring MakeQrcodeFile();
    // The live TV list by channel folders (view mode 4).
    void BuildFolderView();

    // --- Live programme guide (PlayListGuideRows.cpp; its days are PlayListGuide.h) --------
    // The channel row's guide: a day header per day, today's titled "今天", the programmes
    // under it; 1 when built, 0 when something needed is missing.
    int FillProgrammeGuide(CReportCtrl3* ctrl, IDispatch* node, HRPTITEM row) noexcept;
    // The last second (OLE date) of each day a guide shows, oldest first.
    void GetDayTimes(long pastDays, const LocalDate& base, std::vector<DATE>* days) const;
    void ExpandToday(HRPTITEM row) noexcept;
    void SelectProgrammeOnAir(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // 1 when the live list's channel row holds a guide of a day before the server's today.
    int IsGuideStale(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    HRPTITEM FindChannelRowById(CReportCtrl3* ctrl, long id) noexcept;
    void ShowPlayingChannel() noexcept;
    void PlayChannelRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void PlayProgramme(HRPTITEM row) noexcept;
    // Books a reminder of the programme row, or removes the one booked.
    void BookProgramme(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // "vyro://" and the utility DLL's token of the channel's play text; empty without one.
    std::wstring MakePlayLink(long channelId);
    // Guides asked for and not answered yet: channel id -> (row, automatic open).
    void SetPendingGuide(long channelId, HRPTITEM row, long automatic);
    // The entry of the channel, removed; (null, 0) when there is none.
    std::pair<HRPTITEM, long> TakePendingGuide(long channelId);

    // --- List update cycle (PlayListUpdate.cpp) ----------------------------------------------
    // The host's start and end of a list fetch (record kinds: 2 a local folder, 4 the
    // recommendations, 5 a programme guide, any other a programme's episodes). An answer looks
    // its row up afresh; one for a row that is gone changes nothing and says so in the log.
    int BeginUpdate(long kind, IUnknown* node, long id) noexcept;
    int EndUpdate(long kind, long status, long id, IUnknown* nodes, long listKey, long noExpand) noexcept;
    int DownloadProgrammeEpisodes(INodeCollection* list, HRPTITEM row) noexcept;
    void QueueEpisodeDownloads(IDownloadMgr* manager, IUnknown* nodes, BSTR collectionName) noexcept;
    void StartReloadTimer() noexcept;
    int Reload() noexcept;
    // Asks for the recommendations unless a request with an out-pointer is still unanswered.
    int RequestRecommendList(long* request) noexcept;
    int OnCityCodeChanged() noexcept;
    int ResyncExpandedRows() noexcept;
    void DeleteSelectedItems(HRPTITEM parent) noexcept;
    // The timers of the update cycle and of the pending requests; false for another timer.
    bool OnUpdateTimer(UINT_PTR id) noexcept;

    // --- Expansion and episode loading (PlayListExpand.cpp) ----------------------------------
    // code: 0 collapse, 1 expand, 2 toggle; automatic: not asked by a click.
    void ExpandItem(CReportCtrl3* ctrl, HRPTITEM row, int code, bool automatic) noexcept;
    // The request's number (0 when none went out); the row shows the loading mark meanwhile.
    long StartItemDownload(CReportCtrl3* ctrl, HRPTITEM row, long id, long subList, bool local, bool cloud) noexcept;
    // Starts (done false) or ends the row's loading mark; false when the row is gone.
    bool SetRowLoading(HRPTITEM row, bool done) noexcept;
    void DownloadAllEpisodes(CReportCtrl3* ctrl, HRPTITEM row, int* count) noexcept;
    // The episode list the channel manager holds for a programme row, or, when it holds none
    // yet, null after asking for it with the row remembered to be played once it is in.
    CComPtr<INodeCollection> EpisodesOrAsk(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo* programme) noexcept;
    bool ReverseChildren(CReportCtrl3* ctrl, HRPTITEM row, bool grandchildren) noexcept;
    // True when the row had to be scrolled into view.
    bool EnsureItemVisible(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The programme id and sub-list id (a local folder's id and parent id) of the row's top row.
    bool GetListKeys(CReportCtrl3* ctrl, HRPTITEM row, long* id, long* subList) noexcept;
    HRPTITEM GetExpandingItem() const noexcept { return m_expandingRow; }
    HRPTITEM SetExpandingItem(HRPTITEM row) noexcept;
    // List requests in flight, by (id, sub-list, local, cloud); kAnySubList forgets the oldest
    // of the id whatever its sub-list. An entry lapses after CPendingListRequests' timeout.
    static constexpr long kAnySubList = LONG_MIN;
    void AddPendingRequest(long id, long subList, bool local, bool cloud) noexcept;
    bool IsRequestPending(long id, long subList, bool local, bool cloud) const noexcept;
    bool RemovePendingRequest(long id, long subList, bool local, bool cloud) noexcept;
    // The requests whose answer is overdue: their rows stop loading and show the failure row.
    void ExpireOverdueRequests() noexcept;
    // The clock the pending requests are timed by (GetTickCount; tests give their own).
    void SetRequestClock(DWORD(WINAPI* clock)()) noexcept { m_requestClock = clock ? clock : &GetTickCount; }

    // --- Row refresh and subtree merge (PlayListMerge.cpp) -----------------------------------
    bool UpdateRowFromNode(CReportCtrl3* ctrl, HRPTITEM row, IPlayListNode* node) noexcept;
    // True after a programme row's children were replaced by the collection.
    bool RefreshItem(CReportCtrl3* ctrl, INodeCollection* collection, HRPTITEM row) noexcept;
    void UpdateLiveNode(CReportCtrl3* ctrl, HRPTITEM parent, INodeCollection* collection) noexcept;
    // object: a local file node or an ILocalFileList.
    bool UpdateLocalSubtree(CReportCtrl3* ctrl, HRPTITEM row, IUnknown* object) noexcept;
    // --- Host link, observer topics and login (PlayListTopics.cpp) ---------------------------
    // The host goes before the window: the window stays whole for its holder, without a host.
    void DetachHost() noexcept { m_pHost = nullptr; }
    // The host's observer topics, handed on unchanged; unknown and null topics change nothing.
    void OnHostTopic(IUnknown* subject, const char* topic, const wchar_t* data) noexcept;
    // After a login (true) or logout (false): the marks follow the user, the list reloads.
    void OnLoginChanged(bool loggedIn) noexcept;
    void RemoveNewFlag(long programmeId, long episodeId, bool repaint) noexcept;
    // True when a row's watch progress was updated.
    bool UpdateRecentProgress(long programmeId, long episodeId, long position, long length, bool bySubId) noexcept;
    // Every row below parent (at any depth) that shows the file at path gets its progress.
    void UpdateLocalProgress(HRPTITEM parent, BSTR path, long position, long length) noexcept;
    void OnRecentChanged() noexcept;
    void OnFavoriteChanged(IUnknown* subject, const wchar_t* data);
    void OnSyncTime() noexcept;

private:
    void OnRecentRecordTopic(IUnknown* subject, const wchar_t* data);
    void OnLocalTimeTopic(IUnknown* subject, const wchar_t* data);
    void OnSyncTimeTopic(IUnknown* subject, const wchar_t* data);
    void OnRecentChangedTopic(IUnknown* subject, const wchar_t* data);
    void OnNewStateTopic(IUnknown* subject, const wchar_t* data);
    void OnGuideChangedTopic(IUnknown* subject, const wchar_t* data);
    void OnImportStatusTopic(IUnknown* subject, const wchar_t* data);
    void OnUploadStatusTopic(IUnknown* subject, const wchar_t* data);
    void OnCreateFolderTopic(IUnknown* subject, const wchar_t* data);
    // Clears the new mark of the programme row's episode; true when a count changed.
    bool ClearNewFlagUnder(CReportCtrl3* ctrl, HRPTITEM programme, long episodeId) noexcept;
    bool ClearEpisodeNewFlag(CReportCtrl3* ctrl, HRPTITEM programme, IChannelInfo* parent, long episodeId) noexcept;

public:
    // --- Cloud list (PlayListCloud.cpp): the local files list's local-to-cloud view ----------
    // The side panel page's mode flag and pages; without the page the mode reads as off and
    // the page calls do nothing.
    bool IsLocalToCloudList() noexcept;
    void SetLocalToCloudList(bool on) noexcept;
    void ShowCloudLoading() noexcept;
    void CheckShowEmptyPage() noexcept;
    // The cloud tasks grouped (refresh false) or the loading page and a root listing (true).
    void ShowCloudList(bool refresh) noexcept;
    // The cloud tasks grouped when the cloud service has any; else, when asked, a root listing.
    void RebuildCloudList(bool request) noexcept;
    // Asks for the root listing unless one is in flight.
    void RequestCloudRoot() noexcept;
    // A cloud task's row (kind NODE_CLOUDTASK) with extraState (its cloud bit among them).
    HRPTITEM InsertCloudTaskRow(CReportCtrl3* ctrl, ICloudTaskInfo* task, HRPTITEM parent, HRPTITEM after,
                                UINT extraState) noexcept;
    // The cloud service's list (or a folder's children) as rows, like a node collection.
    void InsertCloudList(ICloudService* list, HRPTITEM parent, HRPTITEM after, const long* lastWatchedId,
                         HRPTITEM* outRow) noexcept;
    static UINT GetCloudStatusBits(long status) noexcept { return CloudStatusStateBit(status); }
    // The cloud topics: a folder's listing begins, fails or arrives (node: the folder, may be
    // null), an import ends (node null when it failed), failed uploads are listed.
    void OnCloudBeginUpdate(long folderId) noexcept;
    void OnCloudUpdateFailed(long folderId) noexcept;
    void OnCloudUpdateSucceed(long folderId, IUnknown* node) noexcept;
    void OnCloudImportSucceed(const wchar_t* idText, IUnknown* node) noexcept;
    void OnCloudFailListAdd(const wchar_t* idText, IUnknown* nodes) noexcept;
    // A listing asked for got no answer in time.
    void OnCloudRequestLapsed(long folderId) noexcept;
    // The row's one cloud bit for the status; a status without a bit changes nothing (false).
    bool SetCloudRowStatus(HRPTITEM row, long status) noexcept;
    void OnCloudLogout() noexcept;
    // Finding cloud rows; null when none. The root folder's row is RPTI_ROOT.
    HRPTITEM FindCloudRow(long folderId) noexcept;
    HRPTITEM FindCloudFolderRow(HRPTITEM parent, long id, bool recurse) noexcept;
    HRPTITEM FindCloudItem(HRPTITEM parent, const wchar_t* idText, bool byFileId, bool recurse) noexcept;
    // Plays a cloud row (a folder without its listing: once the listing arrives).
    void PlayCloudItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void MarkPlayingCloud() noexcept;
    int MarkPlayingCloudItem(long id) noexcept;
    void ToggleItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void ToggleItemExclusive(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The id texts remembered per tree level (1 and 2; set 0 task ids, set 1 file ids).
    void SetCloudPath(int level, const wchar_t* text, int set) noexcept;
    const wchar_t* GetCloudPath(int level, int set) const noexcept { return m_cloudPaths.Get(level, set); }
    // The cloud root timer's tick; false for another timer.
    bool OnCloudTimer(UINT_PTR id) noexcept;

private:
    static constexpr UINT_PTR kTimerCloudRoot = 0xA8;  // the root listing is asked again
    static constexpr UINT kCloudRootDelay = 5000;
    void OnCloudBeginUpdateTopic(IUnknown* subject, const wchar_t* data);
    void OnCloudUpdateFailedTopic(IUnknown* subject, const wchar_t* data);
    void OnCloudUpdateSucceedTopic(IUnknown* subject, const wchar_t* data);
    void OnCloudImportSucceedTopic(IUnknown* subject, const wchar_t* data);
    void OnCloudImportFailedTopic(IUnknown* subject, const wchar_t* data);
    void OnCloudFailListTopic(IUnknown* subject, const wchar_t* data);
    // The cloud tasks as group rows, replacing every row.
    void BuildCloudGroups() noexcept;
    // A member of the side panel's page; false without the page. May destroy the window.
    bool CallCloudPage(const wchar_t* name, const VARIANT* args, UINT count, VARIANT* result) noexcept;
    // The folder's children appended under row (sorted when more than two) inside one update.
    void AppendCloudChildren(CReportCtrl3* ctrl, HRPTITEM row, ICloudTaskInfo* folder, bool sort) noexcept;
    CCloudPathMemory m_cloudPaths;     // the id texts of the open path, per level
    bool m_cloudRefreshPending = true;  // the next showing of the cloud view lists the root anew

public:

    // --- Playing marks (PlayListPlaying.cpp) ----------------------------------------------
    // The player's channel and programme ids and its state; 1 when the player exists.
    int QueryPlayingIds(long* channelId, long* programmeId, long* state) noexcept;
    // True, with the path, while the player plays a local file.
    bool GetPlayingLocalPath(BSTR* path) noexcept;
    int SetPlaying(long channelId, long programmeId, bool centre, bool remember, bool load) noexcept;
    int SetVirtualPlaying(long episodeId, long programmeId, bool scroll) noexcept;
    int RestoreVirtualPlaying() noexcept;
    int SetPlayingLocalFile(BSTR path, HRPTITEM parent, bool remember) noexcept;
    // The marks derived again from what the player plays.
    int RefreshPlayingMark() noexcept;
    // The last-watched mark inside a local folder row: its record's last file.
    void UpdateLocalFileItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The rows of what plays, or of a node, taken out of a group (an emptied group goes too).
    void RemovePlayingFromGroup(long recordKind, long groupId) noexcept;
    void RemoveNodeFromGroup(IDispatch* node, long groupId) noexcept;
    // The row that plays after the channel (or the file of path) in a loop mode, null for none;
    // takes the path and frees it.
    HRPTITEM GetNextPlayItem(long loopMode, long channelId, BSTR path) noexcept;

    // --- Playing rows and their play lists (PlayListPlay.cpp, PlayListBuilders.cpp) ----------
    // A programme of flagged episodes, through the channel manager; 1 when it was asked.
    int PlayThroughChannelManager(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // A cloud item's episode row, by its file when that is on disk; 1 when it played.
    int PlayCloudChannelRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The reason of the last play (1 until the first): a row whose list is awaited plays with it.
    long GetPlayReason() const noexcept { return m_playReason; }
    // Whether the row plays through a play list; no: through the channel manager.
    bool CanBuildPlayList(CReportCtrl3* ctrl, HRPTITEM row, bool programme) noexcept;
    // The first leaf under the row, depth first, whose channel's sub-id flag is flag; null none.
    HRPTITEM FindLeafBySubIdFlag(CReportCtrl3* ctrl, HRPTITEM row, bool flag) noexcept;
    // Fill the play list for a level-1 or level-2 row; the index to start at, -1 for nothing
    // to play. The index always names an item of the list.
    long BuildPlayListForTopRow(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info) noexcept;
    long BuildPlayListForChildRow(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info) noexcept;
    // The builders by kind; start: the row to start at, null for the first item.
    long BuildCatalogPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    long BuildChannelPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    long BuildProgrammePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    long BuildEpisodePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    long BuildLocalPlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    long BuildSinglePlayList(CReportCtrl3* ctrl, HRPTITEM row, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    // Where a walk over the leaves stands: the start row passed (or none was given), an item
    // at or after it added, and the items added so far.
    struct PlayListWalk {
        bool reached = false;
        bool found = false;
        long added = 0;
    };
    // Adds the leaves under top in display order; the number added before the start item.
    long AddSubtreeToPlayList(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM start, IKyPlayingInfo* info,
                              PlayListWalk* walk) noexcept;
    // One row's (node's) item; true when one was added.
    static constexpr long kPlayItemFlagWord = static_cast<long>(0x80000000UL);
    bool AddRowToPlayList(CReportCtrl3* ctrl, HRPTITEM row, IKyPlayingInfo* info, long flagWord = kPlayItemFlagWord,
                          long collection = 0) noexcept;
    bool AddNodeToPlayList(IDispatch* node, IKyPlayingInfo* info, long flagWord = kPlayItemFlagWord,
                           long collection = 0) noexcept;

private:
    // The walk's answer: the start index, 0 when no item at or after the start row was added,
    // -1 when nothing was.
    long PlayListStartIndex(const PlayListWalk& walk) const noexcept;
    // The leaves under top from its first row on, and the index of start among them (the
    // walk's answer when start is not reached).
    long AddSubtreeFromStart(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM start, IKyPlayingInfo* info) noexcept;
    // The play-list header of a collection programme.
    void SetPlayListHeader(IChannelInfo* programme, IKyPlayingInfo* info) noexcept;
    long m_playReason = 1;  // the last play's reason, handed again to a row played once its list is in

public:
    // --- Row texts and tooltips (PlayListTexts.cpp; the builders are PlayListTexts.h) --------
    // The tooltip number of the hit row part (kNoToolTip: no tip) and its text. The text is
    // the caller's: the tooltip of the window base copies it into its tool before showing it,
    // and neither this window nor the tooltip keeps a pointer into the other's memory.
    long GetToolTipText(CReportCtrl3* ctrl, const RPTHITTESTINFO& hit, std::wstring* text);
    // The summary lines of the row below its caption, each ended by a line break.
    std::wstring GetRowInfoText(int row);
    // A watch record of the local manager: position and length in seconds; false (and zeros)
    // when there is none or no local manager.
    bool GetWatchPosition(bool flagged, long id, long* position, long* length) noexcept;
    void GetCloudWatchPosition(ICloudTaskInfo* node, long* position, long* length) noexcept;
    // Stores the progress text on the nodes of the rows in view not read since watching last
    // went on; the number of rows that got one.
    int UpdateVisibleProgressTexts(CReportCtrl3* ctrl) noexcept;
    // Watching went on: every row reads its record again the next time it is in view.
    void ForgetProgressTexts() noexcept;
    static std::wstring FormatClock(long seconds);
    static std::wstring FormatDurationWords(long seconds);
    static std::wstring FormatWatchProgress(long depth, long position, long length);
    static std::wstring GetSourceLabel(IDispatch* node);
    std::wstring GetFavoriteLabel(int row);
    // The style picture of a cloud row's state; false for a state without one.
    static bool GetCloudStateImage(UINT state, PlayListImage* image) noexcept;
    // The row part under the cursor; 1 (nothing) without a control, with the cursor outside
    // bounds (client coordinates of the control, when given) or over no row.
    static long GetHotPart(CReportCtrl3* ctrl, const RECT* bounds = nullptr) noexcept;

    // --- Play and show-page links (PlayListLinks.cpp; the builders are PlayListLinks.h) -----
    // The row's links; empty for rows without one (local files among them: their path is
    // nobody else's business) and when the utility DLL gives no token.
    std::wstring MakeRowPlayLink(CReportCtrl3* ctrl, HRPTITEM row);
    std::wstring MakeShowPageLink(CReportCtrl3* ctrl, HRPTITEM row);
    // The link on the clipboard (Unicode and ANSI text); 1 when it was put there.
    int CopyPlayLink(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int CopyShowPageLink(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The show-page id text, scrambled with the key of the settings; empty without the DLL.
    static std::wstring ScrambleShowPageId(long a, long b, long c, BYTE d);

protected:
    bool CreateReportCtrl(CReportCtrl3& ctrl, UINT id) override;

    BEGIN_MSG_MAP(CPlayListWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
        // The row control's notifications (PlayListNotify.cpp).
        NOTIFY_CODE_HANDLER(RPTN_CLICK, OnRowClick)
        NOTIFY_CODE_HANDLER(RPTN_DBLCLICK, OnRowDoubleClick)
        NOTIFY_CODE_HANDLER(RPTN_SELCHANGED, OnSelectionChanged)
        NOTIFY_CODE_HANDLER(RPTN_DELETEITEM, OnDeleteItem)
        NOTIFY_CODE_HANDLER(RPTN_KEYDOWN, OnRowKeyDown)
        NOTIFY_CODE_HANDLER(RPTN_DRAWITEM, OnDrawItem)
        NOTIFY_CODE_HANDLER(RPTN_ITEMEXPANDING, OnItemExpanding)
        NOTIFY_CODE_HANDLER(RPTN_ITEMEXPANDED, OnItemExpanded)
        NOTIFY_CODE_HANDLER(RPTN_HOVERCHANGED, OnHoverChanged)
        NOTIFY_CODE_HANDLER(RPTN_MOUSELEAVE, OnMouseLeave)
        NOTIFY_CODE_HANDLER(RPTN_HITTEST, OnHitTestPart)
        NOTIFY_CODE_HANDLER(RPTN_DRAWROWBK, OnPrePaintRow)
        NOTIFY_CODE_HANDLER(RPTN_DRAWEMPTY, OnDrawEmpty)
        NOTIFY_CODE_HANDLER(RPTN_SCROLL, OnListScroll)
        NOTIFY_CODE_HANDLER(RPTN_DRAWPINNEDROW, OnDrawPinnedRow)
        NOTIFY_CODE_HANDLER(RPTN_POSTPAINT, OnPostPaint)
        NOTIFY_CODE_HANDLER(RPTN_SELCOUNT, OnSelCount)
        CHAIN_MSG_MAP(CPlayListUtils)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    // The window's timers; each feature takes its own ids (OnUpdateTimer: the update cycle's).
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM, BOOL&);
    // The row control's notifications (PlayListNotify.cpp).
    LRESULT OnRowClick(int, NMHDR* header, BOOL&);
    LRESULT OnRowDoubleClick(int, NMHDR* header, BOOL&);
    LRESULT OnSelectionChanged(int, NMHDR* header, BOOL&);
    LRESULT OnDeleteItem(int, NMHDR* header, BOOL&);
    LRESULT OnRowKeyDown(int, NMHDR* header, BOOL&);
    LRESULT OnDrawItem(int, NMHDR* header, BOOL&);
    LRESULT OnItemExpanding(int, NMHDR* header, BOOL&);
    LRESULT OnItemExpanded(int, NMHDR* header, BOOL&);
    LRESULT OnHoverChanged(int, NMHDR* header, BOOL&);
    LRESULT OnMouseLeave(int, NMHDR* header, BOOL&);
    LRESULT OnHitTestPart(int, NMHDR* header, BOOL&);
    LRESULT OnPrePaintRow(int, NMHDR* header, BOOL&);
    LRESULT OnDrawEmpty(int, NMHDR* header, BOOL&);
    LRESULT OnListScroll(int, NMHDR* header, BOOL&);
    LRESULT OnDrawPinnedRow(int, NMHDR* header, BOOL&);
    LRESULT OnPostPaint(int, NMHDR* header, BOOL&);
    LRESULT OnSelCount(int, NMHDR* header, BOOL&);

    // Inserts a prepared row; on success the row takes one reference on node.
    HRPTITEM InsertRow(CReportCtrl3* ctrl, RPTITEM& item, IDispatch* node, HRPTITEM parent, HRPTITEM after) noexcept;
    // Releases the nodes of rows the control still holds without having reported them.
    void ReleaseRemainingNodes() noexcept;
    // Hands a file to the DLNA service once per path, and takes it back.
    void ShareWithDlna(BSTR path) noexcept;
    void UnshareWithDlna(BSTR path) noexcept;
    // The record service's deletion of a cloud task or folder.
    void DeleteCloudRecord(IDispatch* node) noexcept;
    // A download folder's row or path deleted: the folder is switched off and the usage key sent.
    void NoteDownloadFolderDeletion(HRPTITEM row, BSTR path) noexcept;
    // Deletes the row with its subtree and the highest ancestor left empty by it.
    void DeleteRowAndEmptyAncestors(CReportCtrl3* ctrl, HRPTITEM target) noexcept;
    // The watched marks of rows that are made and that go.
    void AddWatchedKeyOf(const std::wstring& key) noexcept;
    void ClearWatchedMark(HRPTITEM row) noexcept;
    // Without a playing item: the newest watch record's or local file's row is marked.
    void MarkNewestAsPlaying() noexcept;

    // --- Update cycle, expansion, merge: helpers and state --------------------------------------
    static constexpr UINT_PTR kTimerRecommendExpiry = 0xA0;  // the recommendations are asked for again
    static constexpr UINT_PTR kTimerEpisodeDownload = 0xA4;  // the episode-download row is downloaded
    static constexpr UINT_PTR kTimerReload = 0xA6;           // the deferred reload
    static constexpr UINT_PTR kTimerRequestLapse = 0xA9;     // the next pending request runs out
    // Rows of an opened subtree scrolled into view. TODO: the style's minVisible, with the style.
    static constexpr int kMinVisibleChildren = 3;
    int EndRecommendUpdate(INodeCollection* list) noexcept;
    int EndLocalUpdate(long id, INodeCollection* list) noexcept;
    int EndGuideUpdate(long status, long id, IUnknown* nodes) noexcept;
    int EndEpisodeUpdate(long status, long id, INodeCollection* list, long listKey, long noExpand) noexcept;
    int AddAnsweredProgramme(long status, long id, INodeCollection* list) noexcept;
    void ResyncProgrammeRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void AddEpisodeTasks(CReportCtrl3* ctrl, IDownloadMgr* manager, HRPTITEM row, bool collection,
                         BSTR collectionName, int* count) noexcept;
    void ShowListInfoFailDialog() noexcept;
    void ArmRequestTimer() noexcept;
    void OnRequestLapsed(const PendingListRequest& request) noexcept;
    // Deletes the failure rows among the row's children; true when there was one.
    bool RemoveFetchFailedRow(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // A one-node list of a virtual-channel record that is no collection: the record itself.
    static bool IsSingleSubIdList(INodeCollection* list) noexcept;

    CPendingListRequests m_pendingRequests;   // list requests sent and not yet answered
    DWORD(WINAPI* m_requestClock)() = &GetTickCount;  // times the pending requests
    HRPTITEM m_expandingRow = nullptr;        // the row whose expansion waits for its list, null none
    HRPTITEM m_episodeDownloadRow = nullptr;  // the row timer 0xA4 downloads, null none
    long m_pendingPlayId = 0;                 // row id to play once its list arrives, 0 none
    BYTE m_recommendPending = 0;              // a recommendation request with an out-pointer is unanswered

    long m_listType = LISTTYPE_NONE;  // the list on screen, -1 before the first switch
    long m_viewMode = 0;              // grouping and order of the list
    CPlayListMarks m_marks;           // reverse-order and watched marks of the user
    CComPtr<IChannelManager> m_channelManager;     // the factory's, null when it has none
    CComPtr<IKyChLocalManager> m_localManager;     // "KyChLocalManager;1", null when missing
    CComPtr<IDlnaService> m_dlna;                  // "dlna;1", null when missing
    CComPtr<IRecordService> m_recordService;       // asked for once, on first use; null until then
    bool m_recordServiceAsked = false;             // the factory was asked for it already
    long m_playingChannelId = 0;      // remembered playing pair, (0, 0) none
    long m_playingSubId = 0;
    long m_virtualEpisodeId = 0;      // virtual playing pair, 0 none
    long m_virtualProgrammeId = 0;
    bool m_virtualScroll = false;     // the virtual mark's episode is scrolled into view once found
    BYTE m_followPlaying = 1;         // the list follows what the player plays
    long m_liveReload = 0;            // 1: the live TV list fetches its channels at the next switch
    HRPTITEM m_lastToggledRow = nullptr;  // the cloud list's last toggled row, null none
    // The group row a list switch fills and its kind, null between fills: the rows made under
    // it learn their parent's kind from here instead of reading it back from the control.
    class FillingGroup;
    HRPTITEM m_fillingGroup = nullptr;
    long m_fillingGroupKind = 0;
    HRPTITEM m_accordionRow = nullptr;    // the cloud list's open folder row, null none
    std::set<long> m_pendingDownloads;    // programme ids whose episodes wait for their list
    // Case-folded paths already handed to the DLNA service; a rebuild shares nothing again.
    std::unordered_set<std::wstring> m_dlnaShared;

    // --- Marks, groups and local lists: helpers and state ----------------------------------
    struct WatchSources;
    bool HasOwnMark(HRPTITEM row, HRPTITEM parent);
    void SetOwnMark(HRPTITEM row, HRPTITEM parent, bool mark);
    void GetWatchSources(WatchSources* sources) noexcept;
    static LONGLONG RecordTimeOf(const WatchSources& sources, long id) noexcept;
    static bool IsWatchedItem(const WatchSources& sources, long id) noexcept;
    void CollectHistory(GroupMap& map, const CGroupDates& dates);
    void CollectFavoriteStore(GroupMap& map, const CGroupDates& dates);
    void CollectLocalFiles(GroupMap& map, const CGroupDates& dates);
    void CollectChannelFolders(GroupMap& map, const CGroupDates& dates);
    void CollectLiveEntries(std::unordered_map<long, std::vector<CComPtr<ILiveTvEntry>>>* entries);
    HRPTITEM InsertLiveEntryRow(CReportCtrl3* ctrl, ILiveTvEntry* channel, HRPTITEM parent,
                                ILocalChannelManager* store) noexcept;
    bool IsDownloadFolderRow(HRPTITEM row, long source) noexcept;

    CPlayListClock m_groupClock;  // now and the zone of the date groups: the system's unless fixed
    long m_loopMode = 1;          // the host's loop mode, kept for it and for playing the next row
    CQrcodePicture m_qrcodeFile;     // the QR picture handed out last; deleted with the window
    HRPTITEM InsertGuideRow(CReportCtrl3* ctrl, HRPTITEM parent, const wchar_t* title, int level, long kind,
                            IDispatch* node, UINT key, UINT state, DATE start, DATE end, int flag) noexcept;
    HRPTITEM InsertEmptyDay(CReportCtrl3* ctrl, HRPTITEM row, const LocalDate& day, const LocalDate& base,
                            IDispatch* node, UINT key) noexcept;
    std::map<long, std::pair<HRPTITEM, long>> m_pendingGuides;  // guides being loaded, by channel id

public:
    // --- Window state the row notifications, drawing, buttons and menus share -----------------
    // The drawing rectangle of a row: the cell less the side margins, indented by the style's
    // indent for the tree depth. Drawing and hit-testing use the same one.
    RECT GetDrawRect(const RECT& cell, int depth) noexcept;
    // A row's rectangle cut at the control's client edge (the vertical bar covers the rest).
    RECT ClipToRows(const RECT& cell) noexcept;
    HRPTITEM GetHoverRow() const noexcept { return m_hoverRow; }
    HRPTITEM GetClickRow() const noexcept { return m_clickRow; }
    int GetSlideOffset() const noexcept { return m_slideOffset; }

    // --- Row notifications (PlayListNotify.cpp) -----------------------------------------------
    void SelectRangeOfTops(HRPTITEM row) noexcept;
    void SelectGroupOnCtrlClick(HRPTITEM row) noexcept;
    void SelectSubtree(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void ToggleSubtreeSelection(CReportCtrl3* ctrl, HRPTITEM row, bool recursive) noexcept;
    // Clearing a group: every member is deleted with its record (the host reports each removal,
    // and the rows, the emptied group with them, go then), so no reload brings them back.
    void ClearGroup(HRPTITEM group) noexcept;

private:
    // A guide programme double-clicked: played back, played live or nothing, by its times.
    void PlayGuideProgramme(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The hover row forgotten and its toolbar slide stopped.
    void StopHoverSlide() noexcept;
    // Whether a top row other than `except` is selected.
    bool IsOtherTopSelected(CReportCtrl3* ctrl, HRPTITEM except) noexcept;
    void SelectAsWhole(CReportCtrl3* ctrl, HRPTITEM top) noexcept;
    void ReleaseWhole(CReportCtrl3* ctrl, HRPTITEM top, HRPTITEM clicked) noexcept;

public:

    // --- Row drawing (PlayListDraw*.cpp) ------------------------------------------------------
    // Level-1 and level-2 rows into canvas; rect is the row's drawing rectangle.
    void DrawParentRow(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                       const RECT& rect) noexcept;
    void DrawChildRow(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                      const RECT& rect) noexcept;
    // The routines by row kind (PlayListDrawChannel.cpp, PlayListDrawLocal.cpp, PlayListDraw.cpp).
    void DrawGroupRow(PlayListRowPaint& paint) noexcept;
    void DrawCatalogRow(PlayListRowPaint& paint) noexcept;
    void DrawChannelItem(PlayListRowPaint& paint) noexcept;
    void DrawChannelRow(PlayListRowPaint& paint) noexcept;
    void DrawEpisodeRow(PlayListRowPaint& paint) noexcept;
    void DrawSimpleChannelRow(PlayListRowPaint& paint) noexcept;
    void DrawKind5Row(PlayListRowPaint& paint) noexcept;
    void DrawLocalFileRow(PlayListRowPaint& paint) noexcept;
    void DrawCloudRow(PlayListRowPaint& paint) noexcept;
    void DrawTVRow(PlayListRowPaint& paint) noexcept;
    void DrawTVChannelRow(PlayListRowPaint& paint) noexcept;
    void DrawProgrammeRow(PlayListRowPaint& paint) noexcept;
    void DrawFetchFailedRow(PlayListRowPaint& paint) noexcept;
    void DrawEmptyPageRow(PlayListRowPaint& paint) noexcept;
    // The device picture of a channel's device kind; false for a kind without one.
    static bool GetDeviceImage(long deviceKind, PlayListImage* image) noexcept;
    // What painting keeps of the host's values goes: the rows show the host's values at the
    // next paint. Called where the window hears of changes.
    void ForgetPaintValues() noexcept { m_paintCache.ForgetAll(); }
    // The facts painting read of a row's node (read now when not kept); null without a row.
    // Hit-testing asks the same facts so that it makes no host calls of its own either.
    const PlayListRowFacts* GetRowPaintFacts(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The clock the kept values age by (GetTickCount; tests give their own).
    void SetPaintClock(DWORD(WINAPI* clock)()) noexcept { m_paintClock = clock ? clock : &GetTickCount; }

private:
    // Fills the row's paint record; false for a row that cannot be painted.
    bool BeginRowPaint(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item, const RECT& rect,
                       PlayListRowPaint* paint) noexcept;
    PlayListRowFacts* ReadRowFacts(CReportCtrl3* ctrl, HRPTITEM row, int index) noexcept;
    const PlayListFrameFacts& ReadFrameFacts() noexcept;
    // A guide programme's look-back; its times go to the host's log once per kept row.
    void ReadProgrammeFacts(CReportCtrl3* ctrl, int index, PlayListRowFacts* facts) noexcept;
    // The row's tree box as hit-testing measures it (GetRowTreeBox), from the kept facts.
    CxImage* GetPaintTreeBox(const PlayListRowPaint& paint, bool expanded) noexcept;
    // Whether a programme row's reminder is booked, asked once per kept row.
    bool IsProgrammeBooked(PlayListRowPaint& paint, const SYSTEMTIME& start) noexcept;
    CPlayListPaintCache m_paintCache;                 // the host's values the rows were last painted with
    DWORD(WINAPI* m_paintClock)() = &GetTickCount;    // ages m_paintCache
    PlayListRowFacts m_spareFacts;                    // stands in for a row entry when memory runs out

public:

    // --- Row hit-testing and row buttons (PlayListHitTest.cpp, PlayListButtons.cpp) -----------
    // Write the part under hit->pt into hit->part; rect is the row's drawing rectangle.
    long HitTestParentRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestChildRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    // 1 when the hovered row's toolbar starts sliding in.
    int StartSlideAnimation(int row) noexcept;
    // The slide timer's tick; false for another timer.
    bool OnSlideTimer(UINT_PTR id) noexcept;
    // What a frame of the slide repaints, control client coordinates: the hovered row from
    // the toolbar's left edge at the current offset to the row's end. Everything the toolbar
    // covered at a smaller offset lies inside, and nothing left of it changes with the
    // offset. Empty when no hovered row is in view.
    RECT GetSlideFrameRect() noexcept;
    int OnFavoriteButton(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int OnEmptyPageRetry() noexcept;
    int SetFolderEntryFavorite(CReportCtrl3* ctrl, HRPTITEM row, long favourite) noexcept;
    // What drawing and the hit test share of a row (the geometry is PlayListRowParts.h).
    // The tree box the row shows in a state, of its tree depth (the loading picture instead
    // while a level-1 channel, cloud or TV channel row loads); null for none.
    CxImage* GetRowTreeBox(CReportCtrl3* ctrl, HRPTITEM row, int state) noexcept;
    // The playing mark of a row: playingStatus while the row plays and the playing id is
    // known, vplayingStatus for the virtual mark; null when the row shows none.
    CxImage* GetRowPlayingMark(UINT rowState, int state) noexcept;
    bool IsPlayingIdKnown() const noexcept { return m_playingChannelId > 0; }
    // The hover toolbar of a channel row or a level-2 local row, placed by the slide offset.
    RowToolbarLayout GetRowToolbar(CReportCtrl3* ctrl, HRPTITEM row, const RECT& cell) noexcept;
    // An episode row's title as drawn: its sub-title where it has one (type-22 programmes
    // number it), as the live caption. Painting keeps it (PlayListRowFacts::caption).
    std::wstring GetEpisodeTitle(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo* channel);
    // The retry link of a failed fetch row, measured in the text font.
    RECT GetRetryLinkRect(CReportCtrl3* ctrl, HRPTITEM row, const RECT& draw, GfxHandle canvas = nullptr) noexcept;
    // A progress text is shown unless empty or the host's "ended" text ("e...").
    static bool IsProgressTextShown(const wchar_t* text) noexcept { return text && text[0] && text[0] != L'e'; }
    static constexpr UINT_PTR kTimerSlide = 0xA5;  // the hovered row's toolbar slides in
    static constexpr UINT kSlideInterval = 33;      // ms between slide steps
    static constexpr int kSlideStep = 20;           // pixels per slide step

private:
    long HitTestGroupRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestChannelItem(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestChannelRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestEpisodeRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestLocalFileRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestCloudRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestKind5Row(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestTVRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestTVChannelRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestProgrammeRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestFetchFailedRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    long HitTestEmptyPageRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept;
    // The row's kind as painting keeps it (no host call on a slide frame); 0 for no row.
    long RowKind(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The title part of a row with a non-empty title; 0 (a plain row part) either way.
    long HitTestTitle(CReportCtrl3* ctrl, RPTHITTESTINFO* hit) noexcept;

public:

    // --- Commands (PlayListCommands.cpp) ------------------------------------------------------
    // Runs one menu or button command; 0 without a row control, else 1.
    long HandleMenuCmd(long command) noexcept;
    int ChangeFavorite(CReportCtrl3* ctrl, HRPTITEM row, bool add) noexcept;
    // The play command on the chosen row (row may be null; PlayListPlay.cpp); false when the
    // command ends without its usage key.
    bool RunPlayCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The command bodies (PlayListCommandBodies.cpp): 1 when they acted, 0 when the row, its
    // node or a host object they need is missing (DownloadItem: 0 also for a single episode,
    // which goes to the collection dialog).
    int ShowItemDetail(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int DownloadItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int ShareItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int ShareCloudItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int HandOverToFrame(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    int ReverseItem(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // Turns the player's reverse flag of what plays, when it plays the row's programme.
    int TogglePlayerReverse(CReportCtrl3* ctrl, HRPTITEM row) noexcept;

private:
    // Whether the menu that led to the command offers it for row now; logs a refusal.
    bool IsCommandOffered(CReportCtrl3* ctrl, HRPTITEM row, bool selection, long command) noexcept;
    // The menu the host was shown for the command's row: the row's, the selection's around it,
    // or the empty area's (null row); false when there was none.
    bool MenuOf(CReportCtrl3* ctrl, HRPTITEM row, bool selection, PlayListMenuEntries* entries) noexcept;
    void DownloadCommand(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    void FavoriteCommand(CReportCtrl3* ctrl, HRPTITEM row, bool selection, bool add) noexcept;
    void UploadCommand(CReportCtrl3* ctrl, bool resume) noexcept;
    // The channel a favourite change adds or removes: the row's own or its programme's, with
    // the collection flag the store is given; false when there is none.
    bool GetFavoriteTarget(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo** channel, VARIANT_BOOL* collection,
                           bool* forProgramme) noexcept;
    // One episode to the download manager, named "collection - episode" with prefix;
    // disabledDefault stands for a download-disabled value the episode does not give.
    static void AddEpisodeTask(IDownloadMgr* manager, IChannelInfo* episode, BSTR collectionName, bool prefix,
                               long disabledDefault) noexcept;

public:

    // --- Context menus (PlayListMenus.cpp; the entries are PlayListMenus.h) --------------------
    // Whether the row offers the action (a command number; 8 reverse order, 9 pinning): false
    // without a control or row and for every action of a local file that is gone.
    bool IsActionAvailable(CReportCtrl3* ctrl, HRPTITEM row, long action) noexcept;
    // The menu of one row, by the rules of its level (1: top rows, 2: child rows) or of its
    // own level; false, entries untouched, when the row gets no menu.
    bool GetTopRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept;
    bool GetChildRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept;
    bool GetRowMenu(CReportCtrl3* ctrl, HRPTITEM row, PlayListMenuEntries* entries) noexcept;
    // The menu of two or more selected rows; reference is the row under the pointer.
    bool GetSelectionMenu(CReportCtrl3* ctrl, HRPTITEM reference, PlayListMenuEntries* entries) noexcept;
    // The menu of the space below the rows: only the cloud view has one (refresh).
    bool GetEmptyAreaMenu(PlayListMenuEntries* entries) noexcept;
    // Fire the row's menu at a screen point; 1 when a menu went out. The host's sink may
    // destroy the window inside: the caller touches nothing of it afterwards.
    int ShowTopRowMenu(CReportCtrl3* ctrl, HRPTITEM row, POINT screen) noexcept;
    int ShowChildRowMenu(CReportCtrl3* ctrl, HRPTITEM row, POINT screen) noexcept;
    HRESULT FireContextMenu(POINT screen, const PlayListMenuEntries& entries) noexcept;
    // The upload state of the row at index (PlayListCloudUploadState of its state bits).
    long GetCloudUploadState(int row) noexcept;

private:
    // The menu of the rules of level (ROWLEVEL_PARENT or ROWLEVEL_LEAF) for the row.
    bool GetLevelMenu(CReportCtrl3* ctrl, HRPTITEM row, int level, PlayListMenuEntries* entries) noexcept;

public:

    // --- Playing items and play lists (PlayListPlay.cpp, PlayListBuilders.cpp) ---------------
    // 1 when playback or the list load it waits for was started. reason: 1 continue (a
    // programme starts at its last-watched episode), 2 the next item after what played.
    int PlayItem(CReportCtrl3* ctrl, HRPTITEM row, long reason, bool fromRowClick) noexcept;
    int PlayChannelById(CReportCtrl3* ctrl, HRPTITEM row) noexcept;
    // The row after the current one (its channel id, or the local file of path; the path stays
    // the caller's) by the loop mode; 1 when a row of the forward search played. *played
    // tells whether anything played, the loop mode's wrap to the first row included.
    int PlayNext(long currentId, BSTR path, bool* played = nullptr) noexcept;

    // --- Window lifecycle, style and tooltips (PlayListWnd.cpp, PlayListToolTip.cpp) ---------
    // The base's style, then the control's click-on-down and pinned parent rows (with an element).
    void ApplyStyle(const TiXmlElement* element) noexcept override;
    // The whole window, without erasing.
    void InvalidateList() noexcept override;
    // The skin's "playlist" element, or the default style when the skin has none.
    void ReloadSkin() noexcept override;
    // The "playlist" element (any case) is the window's own: its attributes and style are
    // loaded and no node is made. Anything else: the render tree's default.
    RenderObject* CreateObject(const TiXmlElement* element, BOOL* handled) override;
    // The row control's tooltip callback (context: this window). The text handed out in tool
    // is a copy the control frees; -1 when there is no tip.
    static int OnGetToolTip(CReportCtrl3* ctrl, void* context, int x, int y, TOOLINFOW* tool) noexcept;
    // The tool of a hit row part: its id ((row + 1) * 100 + (subitem + 1) * 10 + tip number),
    // rectangle and text copy; -1 and tool untouched when the part has no tip.
    int FillToolTip(CReportCtrl3* ctrl, const RPTHITTESTINFO& hit, TOOLINFOW* tool) noexcept;
    // The day of the month of the channel manager's server time; -1 without a manager or a
    // valid time.
    int GetServerDay() noexcept;
    // The day-change timer's tick; false for another timer.
    bool OnDayTimer(UINT_PTR id) noexcept;
    // The skin's "playlist" element through the render part; false when there is none.
    bool LoadSkinElement() noexcept;
    static constexpr UINT_PTR kTimerDayCheck = 0xA7;  // the live TV guide follows the server's day
    static constexpr UINT kDayCheckPeriod = 30000;

private:
    int m_serverDay = -1;           // the server's day of the month at the last check, -1 unknown

    HRPTITEM m_hoverRow = nullptr;  // the row under the mouse, null none
    HRPTITEM m_clickRow = nullptr;  // the row of the last click, null none
    int m_slideOffset = 0;          // how far the hovered row's toolbar has slid in, pixels
    POINT m_menuPoint{0, 0};        // the last context menu's point, control client coordinates
    int m_leftMargin = 1;           // the rows' side margins, pixels
    int m_rightMargin = 1;
};
