#pragma once
// The playlist side panel: one tree of rows in a report control, built from the host's record
// and channel nodes and kept in step with the host's record events. A row that stands for a
// node holds one reference on it, released when the control reports the row's deletion; the
// window deletes its rows while it still hears of them, also when its object goes first.
//
// Files: PlayListWnd.cpp (construction, window, row deletion), PlayListRows.cpp (the row
// model's own helpers), PlayListInsert.cpp (rows from nodes, record events),
// PlayListSwitch.cpp (list switching, sorting, sorted episode insertion), PlayListSearch.cpp
// (row searches, marks, the host's lists), PlayListDelete.cpp (deletion with the records). Other features add their own files and header blocks.
#include <windows.h>
#include <oaidl.h>
#include <set>
#include <string>
#include <unordered_set>

#include "host/IChannelInfo.h"
#include "host/IChannelManager.h"
#include "host/IDlnaService.h"
#include "host/INodeCollection.h"
#include "host/IPlayListNode.h"
#include "playlist/PlayListMarks.h"
#include "playlist/PlayListUtils.h"

struct ICatalogInfo;
struct ILocalFileInfo;
struct ICloudTaskInfo;
struct ICloudService;
struct ILocalChannelManager;
struct IRecordService;

// A comparison of two 32-bit values the order and catalogue searches are given.
using PlayListPredicate = bool (*)(long value, long key);

class CPlayListWnd : public CPlayListUtils {
public:
    // Looks up the host's services once; links nothing to the host (the host component does).
    explicit CPlayListWnd(CPlayListHost* host = nullptr);
    // Destroys the window first while the object is whole, so every row's node is released.
    ~CPlayListWnd() override;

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
    // Watch progress texts: a clock, "end" near the end, empty without a position.
    static std::wstring FormatClock(long seconds);
    static std::wstring FormatWatchProgress(long depth, long position, long length);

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

public:

protected:
    bool CreateReportCtrl(CReportCtrl3& ctrl, UINT id) override;

    BEGIN_MSG_MAP(CPlayListWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        NOTIFY_CODE_HANDLER(RPTN_DELETEITEM, OnDeleteItem)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDeleteItem(int, NMHDR* header, BOOL&);

    // Inserts a prepared row; on success the row takes one reference on node.
    HRPTITEM InsertRow(CReportCtrl3* ctrl, RPTITEM& item, IDispatch* node, HRPTITEM parent, HRPTITEM after) noexcept;
    // Releases the nodes of rows the control still holds without having reported them.
    void ReleaseRemainingNodes() noexcept;
    // Hands a file to the DLNA service once per path, and takes it back.
    void ShareWithDlna(BSTR path) noexcept;
    void UnshareWithDlna(BSTR path) noexcept;
    // The record service's deletion of a cloud task or folder.
    void DeleteCloudRecord(IDispatch* node) noexcept;
    // Deletes the row with its subtree and the highest ancestor left empty by it.
    void DeleteRowAndEmptyAncestors(CReportCtrl3* ctrl, HRPTITEM target) noexcept;
    // Without a known playing item: the newest watch record's or local file's row is marked.
    void MarkNewestAsPlaying() noexcept;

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
    BYTE m_followPlaying = 1;         // the list follows what the player plays
    long m_liveReload = 0;            // 1: the live TV list fetches its channels at the next switch
    HRPTITEM m_lastToggledRow = nullptr;  // the cloud list's last toggled row, null none
    HRPTITEM m_accordionRow = nullptr;    // the cloud list's open folder row, null none
    std::set<long> m_pendingDownloads;    // programme ids whose episodes wait for their list
    // Case-folded paths already handed to the DLNA service; a rebuild shares nothing again.
    std::unordered_set<std::wstring> m_dlnaShared;
    bool m_tearingDown = false;       // the window is going: no host calls from row deletions
};
