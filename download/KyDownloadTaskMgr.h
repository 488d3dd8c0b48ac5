#pragma once
// The download manager: the one DownloadMgr object. It owns the downloading and finish
// folders and the task store, follows the passport's login state, tells its listeners of
// every task change and schedules downloads under the maximum of parallel downloads.
// Everything here runs on the host's user-interface thread: the downloader's callbacks are
// brought to that thread by the downloader adapter before they reach a task.
//
// The parts with state of their own are small classes the manager owns: the listeners, the
// current-playing record, the key-expiry timers, the collection tasks and the shutdown after
// downloads. ReleaseDownloadMgr drops the folders; every call that needs one answers S_FALSE
// after it.
#include <windows.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "download/CollectionTasks.h"
#include "download/CurrentPlaying.h"
#include "download/DownloadListeners.h"
#include "download/IDownloadTaskMgrOps.h"
#include "download/ITaskInternal.h"
#include "download/KeyExpireTimers.h"
#include "download/PreDownloadInfo.h"
#include "download/ShutdownAfterDownloads.h"
#include "download/TaskEventData.h"
#include "download/TaskFolder.h"
#include "download/TaskInfoStore.h"
#include "host/ContractId.h"
#include "host/IPassport.h"
#include "host/IVideoInfo.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "platform/DispEventImpl.h"
#include "platform/DispatchImpl.h"
#include "tamrel.h"

// A plain base with no members; marks the manager among the host's active objects.
class ActiveWnds {};

constexpr UINT kPassportSinkId = 2566;
extern const IID kDiidPassportEvents;  // _IPassportEvents

class CKyDownloadTaskMgr : public CComObjectRootEx<CComMultiThreadModel>,
                           public CComCoClass<CKyDownloadTaskMgr, &CLSID_DownloadMgr>,
                           public IDispatchImpl<IDownloadMgr, &IID_IDownloadMgr, &LIBID_tamrelLib, 1, 0>,
                           public IDispEventImpl<kPassportSinkId, CKyDownloadTaskMgr, &kDiidPassportEvents>,
                           public ActiveWnds,
                           public IDownloadTaskMgrOps {
public:
    CKyDownloadTaskMgr() noexcept;
    virtual ~CKyDownloadTaskMgr() noexcept;

    DECLARE_CLASSFACTORY_SINGLETON(CKyDownloadTaskMgr)
    DECLARE_NOT_AGGREGATABLE(CKyDownloadTaskMgr)
    DECLARE_CONTRACT_ID(HOST_CONTRACT(L"chDownloadMgr;1"))

    BEGIN_COM_MAP(CKyDownloadTaskMgr)
        COM_INTERFACE_ENTRY(IDownloadMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_SINK_MAP(CKyDownloadTaskMgr)
        SINK_ENTRY_EX(kPassportSinkId, kDiidPassportEvents, kDispidPassportLogin, &CKyDownloadTaskMgr::OnLoginEvent)
        SINK_ENTRY_EX(kPassportSinkId, kDiidPassportEvents, kDispidPassportLogout, &CKyDownloadTaskMgr::OnLogoutEvent)
    END_SINK_MAP()

    HRESULT FinalConstruct() noexcept;

    // IDownloadMgr
    STDMETHODIMP AddDownloadEventListener(IDownloadEventFilter* pLitener) override;
    STDMETHODIMP RemoveDownloadEventListener(IDownloadEventFilter* pListener) override;
    STDMETHODIMP GetTaskFolder(long aFolderType, ITaskFolder** pVal) override;
    STDMETHODIMP downloadChannel(long aChannelId, long aCatalogId, BSTR bstrName, long aChannelType,
                                 BSTR bstrHjName) override;
    STDMETHODIMP RemoveTask(IDispatch* pDisp, VARIANT_BOOL vbDeleteFiles) override;
    STDMETHODIMP RemoveTaskByChannelId(long aChannelId, VARIANT_BOOL vbDeleteFile) override;
    STDMETHODIMP KyPDownloadCallBack(long aChannelId, long aErrCode, IDispatch* pDisp, VARIANT* pVar0,
                                     VARIANT* pVar1) override;
    STDMETHODIMP newDownloadCallBack(long aChannelId, VARIANT_BOOL vbOk, BSTR bstrSavePath, long aSelFt,
                                     VARIANT_BOOL vbAutoCreateFolder) override;
    STDMETHODIMP AutoBeginNextWaitTask(VARIANT_BOOL vbAuto) override;
    STDMETHODIMP hasDownloadingTasks(VARIANT_BOOL* vbExist) override;
    STDMETHODIMP setDefaultSavePath(BSTR bstrSavePath) override;
    STDMETHODIMP setMaxDownloader(long lMax) override;
    STDMETHODIMP showTipDlg(long lType, long lDetIndex, BSTR bstrText, long* lRetCode) override;
    STDMETHODIMP lockVasDlg(VARIANT_BOOL vbLock) override;
    STDMETHODIMP ReleaseDownloadMgr() override;
    STDMETHODIMP AddCurrentPlaying(long aChannelId, long aCatalogId, long aChannelType, BSTR bstrName,
                                   BSTR bstrHjName) override;
    STDMETHODIMP requestEvent(long lEvent, IDownloadEventFilter* pListener) override;
    STDMETHODIMP AddHjTask(long aChannelId, long aCatalogId, long aHjId, long aChannelType, BSTR bstrName,
                           BSTR bstrHjName) override;
    STDMETHODIMP downloadChannel2(ITask* pTask, IDownloadingTask** pDownloadingTask) override;
    STDMETHODIMP AddHjPlayLinks(BSTR bstrPlayLinks) override;
    STDMETHODIMP ShowCollectionDlg(long preferFt) override;
    STDMETHODIMP GetCollectionFolder(ICollectionFolder** pFolder) override;
    STDMETHODIMP CloseAllCollectionWindow(VARIANT_BOOL vbClose) override;
    STDMETHODIMP GetDeleteFileFailRecords(BSTR* pVal) override;
    STDMETHODIMP GetTask(long lChannelId, long lCatalogId, long lTaskType, ITask** pVal) override;
    STDMETHODIMP ClearDeleteFileFailRecords() override;
    STDMETHODIMP AddHjTask2(long aChannelId, long aCatalogId, long aHjId, long aChannelType, BSTR bstrName,
                            BSTR bstrHjName, long aDisableDownload, long aReserved0, long aReserved1,
                            BSTR bstrReserved2, BSTR bstrReserved3) override;
    STDMETHODIMP downloadChannelEx(long aChannelId, long aCatalogId, BSTR bstrName, long aChannelType,
                                   BSTR bstrHjName, long aFt, long aReserved0, long aReserved1, BSTR bstrReserved0,
                                   BSTR bstrReserved1) override;
    STDMETHODIMP GetTaskPlayInfo(long aChannelId, IDispatch** pVal) override;
    STDMETHODIMP GetDownloadDefaultSavePath(BSTR* pVal) override;
    STDMETHODIMP GetVideoDownloadState(VARIANT_BOOL vbDownloading, long aChannelId, long aCatalogId) override;
    STDMETHODIMP IsDownloadUrl(BSTR bstrUrl, VARIANT_BOOL* lRetValue) override;
    STDMETHODIMP GetMaxDownloader(long* pVal) override;
    STDMETHODIMP SetClkShutDown(long lVal) override;
    STDMETHODIMP GetClkShutDown(long* pVal) override;
    STDMETHODIMP SetLockShutDown(long lVal) override;
    STDMETHODIMP GetLockShutDown(long* pVal) override;
    STDMETHODIMP OnShutDown() override;
    STDMETHODIMP get_ShutDownType(long* pVal) override;
    STDMETHODIMP put_ShutDownType(long newVal) override;
    STDMETHODIMP HasFullScreenQuit() override;
    STDMETHODIMP PopShutDown() override;
    STDMETHODIMP SetHasItemDown(long lVal) override;
    STDMETHODIMP get_ShutWithEnd(long* pVal) override;
    STDMETHODIMP put_ShutWithEnd(long newVal) override;
    STDMETHODIMP PlayTask(IDispatch* pTask, long aSource) override;
    STDMETHODIMP IsPrivilegeEnough(IDispatch* pTask) override;

    // Passport events.
    virtual HRESULT OnPassportLogin(VARIANT_BOOL bLogin) noexcept;
    virtual HRESULT OnPassportLogout(long reason) noexcept;
    virtual HRESULT OnReserved(long) noexcept { return S_OK; }

    // IDownloadTaskMgrOps: what folders and tasks call on their manager.
    void BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept override;
    bool BeginNextWaitTask() noexcept override;
    HRESULT RemoveFromSqlite(ITask* task) noexcept override;
    bool AddDeleteFileFailRecord(BSTR entry) noexcept override;
    void DownloadAgain(IFinishTask* task) noexcept override;
    int UpdateTaskInStore(const TaskInfoRecord& record) noexcept override;
    void SaveRecordWhenDue(ITaskInternal* task) noexcept override;
    int ReadMaxDownloader() noexcept override;
    bool CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept override;
    bool CheckTaskPrivilege(IDownloadingTask* task) noexcept override;
    bool RequestKyPDownloadInfo(long channelId, long catalogId, long startMode, long openEpg, BSTR* clientType,
                                BSTR* vvid, long reserved) noexcept override;
    bool ReleaseKyPDownloadInfo(long channelId) noexcept override;
    void StartKeyExpireTimer(long channelId, IDispatch* playOption) noexcept override;
    bool IsTaskCompletedInStore(long channelId, long catalogId) noexcept override;
    bool OnTaskDownloadOk(IDownloadingTask* task) noexcept override;
    bool ReDownloadTask(IDispatch* task) noexcept override;

    // The skin manager's start mode, -1 without one.
    static long GetStartMode() noexcept;

    // Rows and tasks the manager makes (also used to set up tests).
    bool InsertPreDownloadRecord(PreDownloadInfo* info) noexcept;
    bool CreateTaskFromPreDownloadInfo(PreDownloadInfo* info, IDownloadingTask** out) noexcept;
    // Stores row as a finished row under the next task id, in place of the row of
    // replaceTaskId when that is not -1 (one transaction). The caller fills the task's
    // values; the finished columns are set here. The new task id, -1 when nothing was stored.
    int InsertFinishedRecord(TaskInfoRecord row, int replaceTaskId = -1) noexcept;
    bool ShowTipDialog(long kind, long unused, BSTR text, BSTR name, long* answer) noexcept;

    // The timers, for tests.
    const KeyExpireTimers& keyExpireTimers() const noexcept { return m_keyTimers; }
    // Transactions the task store committed, for tests and benchmarks.
    unsigned long StoreCommits() const noexcept { return m_taskStore.Commits(); }

private:
    // Adding downloads. A request through the new-download dialog, as downloadChannel and
    // downloadChannelEx make it.
    struct NewDownloadRequest {
        bool extended = false;  // downloadChannelEx: the fields below ft are used
        long channelId = 0, catalogId = 0, channelType = 0;
        BSTR name = nullptr;    // borrowed
        BSTR hjName = nullptr;  // borrowed
        long ft = 0, selFt = -1, vtp = 0, hjId = 0, openEpg = 0;
    };
    // One download-information request under way.
    struct VideoInfoRequest {
        CComPtr<IVideoInfo> info;  // the player's request object
        CComBSTR clientType;       // as the request was made
        CComBSTR vvid;             // its request id
    };

    HRESULT OnLoginEvent(long bLogin) { return OnPassportLogin(static_cast<VARIANT_BOOL>(bLogin)); }
    HRESULT OnLogoutEvent(long reason) { return OnPassportLogout(reason); }
    CComPtr<CTaskFolder> CreateFolder(long folderType) noexcept;  // null on failure
    static void OnKeyExpired(void* self, long channelId);
    void InitFromSqlite() noexcept;

    // Download slots, waiting tasks, completion.
    void WriteMaxDownloader(long max) noexcept;
    // The downloading folder's tasks in folder order, taken before a walk: calls made during
    // the walk may move tasks out of the folder. Empty without a folder or memory.
    std::vector<CComPtr<IDownloadingTask>> DownloadingTasks() noexcept;
    bool IsInDownloadingFolder(IDownloadingTask* task, long channelId) noexcept;
    bool OnTaskFinished(IDownloadingTask* task) noexcept;

    // Download-information requests.
    bool SaveKyPDownloadInfo(long channelId, VideoInfoRequest request) noexcept;
    CComPtr<IDownloadingTask> FindDownloadingTask(long channelId) noexcept;

    // Tip dialogs and host queries.
    static void GetDownloadClientType(BSTR* out) noexcept;
    static void NewRequestGuid(BSTR* out) noexcept;
    static bool IsStartDownloadWndShown() noexcept;
    static HRESULT CallShowModalDialog(IDispatch* window, const wchar_t* text, long* answer) noexcept;
    void PauseAllDownloadingTasks() noexcept;

    // Rows written by the manager.
    // The task's values in the columns of its row; the caller sets CompSize, IsCompleted and
    // what its kind of row writes. May throw bad_alloc.
    static TaskInfoRecord ReadTaskRecord(ITask* task);
    bool InsertDownloadingRecord(IDownloadingTask* task) noexcept;
    // Writes the rows due (m_dueRows) in one transaction, of the tasks still downloading.
    void WriteDueRows() noexcept;
    static void WriteDueRowsOf(void* self) noexcept { static_cast<CKyDownloadTaskMgr*>(self)->WriteDueRows(); }
    // Deletes the task's row (type 1 or 2); false, logged, when the store kept it or is closed.
    bool DeleteTaskRow(ITask* task) noexcept;
    // Removes the task from the folder of its type (CTaskFolder::RemoveTaskForGood): S_FALSE
    // without that folder; the store's failure when its row stayed.
    HRESULT RemoveTaskFromFolder(ITask* task, VARIANT_BOOL deleteFiles) noexcept;
    bool IsDuplicateDownloading(long channelId, long catalogId) noexcept;
    static std::wstring FormatLocalTime();

    // Adding downloads and downloading a finished task again.
    HRESULT RequestNewDownload(const NewDownloadRequest& request) noexcept;
    // Asks about a channel that is downloading or finished. Only when every question was
    // answered yes is the downloading task removed; a finished task stays until the new
    // download exists, and its task id is handed out in *replacesFinishedTaskId (-1 none) for
    // the new row to take its place. S_FALSE when the person refused; the store's failure
    // when the downloading task could not be removed.
    HRESULT ConfirmReplaceDuplicate(long channelId, BSTR name, bool collection, long* replacesFinishedTaskId) noexcept;
    // Stores the row of a new download (InsertPreDownloadRecord): S_OK; S_FALSE for a channel
    // already queued (the person was told); the store's failure otherwise.
    HRESULT StorePreDownloadRecord(PreDownloadInfo* info) noexcept;
    HRESULT ConfirmNewDownload(long channelId, BSTR savePath, long selFt, VARIANT_BOOL autoCreateFolder);
    void DownloadAgainBody(IFinishTask* task);
    // Takes the finished task that the new download of info replaces out of the finish folder
    // with its file; its row was replaced by the new downloading row.
    void DropReplacedFinishedTask(const PreDownloadInfo& info) noexcept;

    // The default save path and the download host.
    bool LoadDefaultSavePath(std::wstring* out) noexcept;
    bool StoreDefaultSavePath(std::wstring path) noexcept;
    void SaveDefaultSavePathSetting() noexcept;
    static bool GetDownloadHost(IDownloadHost** out) noexcept;

    // Privilege checks and the VIP dialogs.
    bool CheckPreDownloadPrivilege(PreDownloadInfo* info) noexcept;
    bool PassVasDialogLock() noexcept;
    bool CheckPrivilege(long channelId, long catalogId, long channelType, long ft, long selFt) noexcept;
    bool ShowVasVipDialog(long channelId, bool superHd) noexcept;
    bool ShowVipLoginDialog(long channelId, long catalogId) noexcept;
    bool ShowSuperHdVasDialog(long channelId, long catalogId) noexcept;
    void UpdateVipTasks() noexcept;
    bool UpdateNewDownloadDialog(long channelId, double fileSize) noexcept;
    void CloseNewDownloadDialog(long channelId) noexcept;

    DownloadListeners m_listeners;                  // IDownloadEventFilter listeners
    CComPtr<CTaskFolder> m_pDownloadingFolder;      // folder type 1; null when creation failed or after release
    CComPtr<CTaskFolder> m_pFinishFolder;           // folder type 2; null when creation failed or after release
    CollectionTasks m_collection;                   // the collection folder and its dialog
    CComPtr<IPassport> m_pPassport;                 // null until final construction, without passport, after release
    std::set<long> m_setDownloading;                // channels that have a downloading task
    std::set<long> m_setFinish;                     // channels that have a finished task
    std::map<long, VideoInfoRequest> m_mapVideoInfo;       // information requests in flight, by channel
    std::map<long, PreDownloadInfo> m_mapPreDownloadInfo;  // pre-download records, by channel
    TaskInfoStore m_taskStore;                      // the task database
    std::vector<CComPtr<ITaskInternal>> m_dueRows;  // downloading tasks whose rows wait for the end of a collection
    std::wstring m_strDefaultSavePath;              // cached default save path, empty until known
    int m_nMaxDownloader = 3;                       // maximum of parallel downloads, 1 to 5
    bool m_bAutoBegin = true;                       // begin the next waiting task when a slot frees
    bool m_bStoreOpen = false;                      // the store opened at construction
    bool m_bLogin = false;                          // a user is logged in
    bool m_bVip = false;                            // the logged-in user is a VIP
    bool m_bVasDlgShown = false;                    // the VIP dialog was shown while locked
    bool m_bVasDlgLocked = false;                   // the VIP dialog lock is on
    CComBSTR m_bstrDeleteFailRecords;               // names of tasks whose files could not be deleted
    bool m_bReDownload = false;                     // the user agreed to download a running channel again
    HMODULE m_hDownloaderModule = nullptr;          // keeps "KyVodDownload.dll" loaded; never freed, never read
    CurrentPlaying m_currentPlaying;                // the programme the player plays
    KeyExpireTimers m_keyTimers;                    // one download-key timer per running channel
    ShutdownAfterDownloads m_shutdown;              // the shutdown after downloads
};
