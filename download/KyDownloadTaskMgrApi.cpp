// IDownloadMgr: the methods that hand out folders and tasks, answer queries or change a
// setting, and those whose work the manager's parts do: listeners, the current-playing
// record, collections, playing a task and the shutdown after downloads.
#include "download/KyDownloadTaskMgr.h"

#include "download/TaskPlayback.h"
#include "download/TaskStep.h"
#include "host/IChannelManagerFactory.h"
#include "module/HostLog.h"
#include "platform/DebugTrace.h"
#include "module/HostServices.h"

// Implements the COM surface of the download manager by checking arguments, passing the work to
// member objects such as m_listeners, m_currentPlaying, m_collection, m_taskStore and m_shutdown,
// and turning their answers into HRESULTs. S_FALSE usually stands for no match or nothing to do,
// while error codes are kept for bad out-pointers and lack of memory. Objects and strings handed
// out belong to the caller. setMaxDownloader does more than forward: it stores the new limit and
// then starts or parks tasks to fit it. The shutdown setters only store values in m_shutdown,
// which OnShutDown later consults together with fresh task counts.
STDMETHODIMP CKyDownloadTaskMgr::AddDownloadEventListener(IDownloadEventFilter* pLitener) {
    return m_listeners.Add(pLitener);
}

STDMETHODIMP CKyDownloadTaskMgr::RemoveDownloadEventListener(IDownloadEventFilter* pListener) {
    return m_listeners.Remove(pListener);
}

// Replays the current-playing record to this one listener, without a broadcast. Any other event
// code is accepted with S_OK and does nothing.
STDMETHODIMP CKyDownloadTaskMgr::requestEvent(long lEvent, IDownloadEventFilter* pListener) {
    if (!pListener) return S_FALSE;
    DebugTrace(L"[DownloadMgr]post current playing event to listener=%d", static_cast<int>(reinterpret_cast<INT_PTR>(pListener)));
    if (lEvent == kTaskEventCurrentPlaying) m_currentPlaying.Tell(pListener);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::AddCurrentPlaying(long aChannelId, long aCatalogId, long aChannelType,
                                                   BSTR bstrName, BSTR bstrHjName) {
    DebugTrace(L"[DownloadMgr]Add currentPlaying aChannelId=%d, bstrname=%s", aChannelId, bstrName ? bstrName : L"");
    bool changed = false;
    try {
        // The record is changed first and its return value decides whether anybody is told, so a
        // call that changes nothing causes no broadcast. An exception leaves through E_OUTOFMEMORY
        // before a listener is called.
        changed = m_currentPlaying.Change(aChannelId, aCatalogId, aChannelType, bstrName, bstrHjName);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (changed) m_listeners.NotifyPlayingChannel(aChannelId, aCatalogId, aChannelType, bstrName, bstrHjName);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetTaskFolder(long aFolderType, ITaskFolder** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The raw pointer is only borrowed here; the reference for the caller is added once the folder
    // is known to exist.
    CTaskFolder* folder = aFolderType == kTaskTypeDownloading ? m_pDownloadingFolder.p : aFolderType == kTaskTypeFinished ? m_pFinishFolder.p : nullptr;
    if (!folder) return S_FALSE;  // another kind, or the folders are gone after ReleaseDownloadMgr
    *pVal = folder;
    folder->AddRef();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetCollectionFolder(ICollectionFolder** pFolder) {
    if (!pFolder) return E_POINTER;
    *pFolder = m_collection.folder();
    // Without a collection folder the call still returns S_OK with a null pointer, so callers must
    // test the pointer and not only the result.
    if (*pFolder) (*pFolder)->AddRef();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetTask(long lChannelId, long lCatalogId, long lTaskType, ITask** pVal) {
    if (pVal) *pVal = nullptr;
    // Channel ids start at 1. The out-place has already been cleared, so a rejected id or an
    // unknown task type leaves null behind.
    if (lChannelId < 1) return S_FALSE;
    CTaskFolder* folder = lTaskType == kTaskTypeDownloading ? m_pDownloadingFolder.p : lTaskType == kTaskTypeFinished ? m_pFinishFolder.p : nullptr;
    if (!folder) return S_FALSE;
    return folder->GetTask(lChannelId, lCatalogId, pVal);
}

STDMETHODIMP CKyDownloadTaskMgr::AutoBeginNextWaitTask(VARIANT_BOOL vbAuto) {
    // Only VARIANT_TRUE, which is -1, switches this on; a caller passing 1 switches it off.
    m_bAutoBegin = vbAuto == VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::hasDownloadingTasks(VARIANT_BOOL* vbExist) {
    if (!vbExist) return E_POINTER;
    long running = 0, paused = 0, waiting = 0, failed = 0;
    CountTasksByState(&running, &paused, &waiting, &failed);
    *vbExist = running > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Accepts a limit from 1 to 5 that differs from the present one, stores it and brings the running
// tasks in line. Every path returns S_FALSE, so the result does not tell a caller whether the
// limit was applied.
STDMETHODIMP CKyDownloadTaskMgr::setMaxDownloader(long lMax) {
    if (lMax < 1 || lMax > 5 || lMax == m_nMaxDownloader) {
        DebugTrace(L"[DownloadMgr]max download was changed, but can not set,ignore this operation");
        return S_FALSE;
    }
    DebugTrace(L"[DownloadMgr]max download was changed, pre max download=%d, current max download=%d",
               m_nMaxDownloader, static_cast<int>(lMax));
    // Worked out before the new limit is written, while the old one is still at hand: going from 2
    // to 5 gives 3, going from 5 to 2 gives -3.
    const long delta = lMax - m_nMaxDownloader;
    // The limit is stored as well: BeginDownload reads it back from the settings, and a
    // limit kept in memory only would be replaced there by the old one.
    WriteMaxDownloader(lMax);
    if (delta > 0) {
        DebugTrace(L"[DownloadMgr]try to start %d wait tasks now if exist.", static_cast<int>(delta));
        // One call for each slot gained, so a change from 2 to 5 makes three attempts to start a
        // waiting task.
        for (long i = 0; i < delta; ++i) BeginNextWaitTask();
        return S_FALSE;
    }
    long count = 0;
    if (!m_pDownloadingFolder || FAILED(m_pDownloadingFolder->get_length(&count)) || count < 1) return S_FALSE;
    long running = 0, paused = 0, waiting = 0, failed = 0;
    CountTasksByState(&running, &paused, &waiting, &failed);
    if (running <= lMax) return S_FALSE;
    // The excess is measured from the running tasks, not from the old limit: with 4 running and a
    // new limit of 3, one task has to stop even if the old limit was 5.
    const long k = running - lMax;
    DebugTrace(L"[DownloadMgr]try to pause %d downloading tasks now if exist.", static_cast<int>(k));
    long handled = 0;
    // This copy holds its own references, so pausing tasks cannot disturb the walk.
    const std::vector<CComPtr<IDownloadingTask>> tasks = DownloadingTasks();
    // Walks from the end, so tasks at the front of the list keep running. With A, B, C and D
    // running and a limit of 2, D and C are parked.
    for (auto it = tasks.rbegin(); it != tasks.rend() && handled < k; ++it) {
        const CComPtr<IDownloadingTask>& task = *it;
        long step = 0;
        // Tasks that are not running, or whose state cannot be read, are passed over without
        // counting towards the excess.
        if (FAILED(task->get_curState(&step)) || !TaskStepIsRunning(step)) continue;
        task->PauseDownload(VARIANT_FALSE);
        // Set after the pause, so the task is left as waiting and not in whatever step the pause
        // gave it.
        task->SetDownloadingStep(kTaskStepWaiting);
        ++handled;
    }
    return S_FALSE;
}

STDMETHODIMP CKyDownloadTaskMgr::GetMaxDownloader(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = ReadMaxDownloader();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::lockVasDlg(VARIANT_BOOL vbLock) {
    m_bVasDlgLocked = vbLock == VARIANT_TRUE;
    // Cleared on locking and unlocking alike, so each call starts again from a dialog that has not
    // been shown.
    m_bVasDlgShown = false;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetTaskPlayInfo(long aChannelId, IDispatch** pVal) {
    if (pVal) *pVal = nullptr;
    auto it = m_mapPreDownloadInfo.find(aChannelId);
    if (it == m_mapPreDownloadInfo.end()) return S_FALSE;
    // A null out-place only asks whether the channel has a pending request.
    if (!pVal) return S_OK;
    // CopyTo adds a reference for the caller. The option itself is not checked, only that the
    // channel has an entry.
    it->second.playOption.CopyTo(pVal);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetVideoDownloadState(VARIANT_BOOL vbDownloading, long aChannelId, long aCatalogId) {
    // Only VARIANT_FALSE asks about completed downloads; any other value asks about unfinished
    // ones, where a task id of -1 means there is none.
    if (vbDownloading == VARIANT_FALSE) return m_taskStore.IsCompleted(aChannelId, aCatalogId) != 0 ? S_OK : S_FALSE;
    return m_taskStore.GetDownloadingTaskId(aChannelId, aCatalogId) != -1 ? S_OK : S_FALSE;
}

STDMETHODIMP CKyDownloadTaskMgr::GetDeleteFileFailRecords(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // No records is a success with a null string, which is why a null after the copy can only mean
    // lack of memory.
    if (!m_bstrDeleteFailRecords) return S_OK;
    *pVal = m_bstrDeleteFailRecords.Copy();
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CKyDownloadTaskMgr::ClearDeleteFileFailRecords() {
    m_bstrDeleteFailRecords.Empty();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::AddHjTask(long aChannelId, long aCatalogId, long aHjId, long aChannelType,
                                           BSTR bstrName, BSTR) {
    // The last string parameter is ignored, and the fields not set here keep the defaults of
    // Episode.
    CollectionTasks::Episode e;
    e.channelId = aChannelId;
    e.catalogId = aCatalogId;
    e.hjId = aHjId;
    e.channelType = aChannelType;
    e.name = bstrName;
    return m_collection.AddEpisode(e, GetStartMode());
}

STDMETHODIMP CKyDownloadTaskMgr::AddHjTask2(long aChannelId, long aCatalogId, long aHjId, long aChannelType,
                                            BSTR bstrName, BSTR bstrHjName, long aDisableDownload, long aReserved0,
                                            long aReserved1, BSTR bstrReserved2, BSTR) {
    CollectionTasks::Episode e;
    // Marks the episode as carrying the additional fields below. The reserved parameters are in
    // use: they fill ft, selFt and epg, and only the final string is ignored.
    e.extended = true;
    e.channelId = aChannelId;
    e.catalogId = aCatalogId;
    e.hjId = aHjId;
    e.channelType = aChannelType;
    e.name = bstrName;
    e.hjName = bstrHjName;
    e.disableDownload = aDisableDownload;
    e.ft = aReserved0;
    e.selFt = aReserved1;
    e.epg = bstrReserved2;
    return m_collection.AddEpisode(e, GetStartMode());
}

STDMETHODIMP CKyDownloadTaskMgr::AddHjPlayLinks(BSTR bstrPlayLinks) {
    CComPtr<IChannelManagerFactory> factory;
    // Without the factory nothing is added and no dialog opens, yet the caller still gets S_OK.
    if (FAILED(GetHostService(kChannelManagerFactoryContract, &factory)) || !factory) return S_OK;
    CollectionTasks::AddPlayLinks(factory, bstrPlayLinks, this);
    // Called after the links are added, so the dialog opens on a collection that already has them.
    ShowCollectionDlg(-1);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::ShowCollectionDlg(long preferFt) {
    return m_collection.ShowDialog(preferFt, IsStartDownloadWndShown(), this);
}

STDMETHODIMP CKyDownloadTaskMgr::CloseAllCollectionWindow(VARIANT_BOOL vbClose) {
    m_collection.CloseWindows(vbClose);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::PlayTask(IDispatch* pTask, long aSource) {
    return PlayDownloadTask(pTask, aSource, this);
}

STDMETHODIMP CKyDownloadTaskMgr::IsPrivilegeEnough(IDispatch* pTask) {
    // A null object, or one without IDownloadingTask, gives an empty pointer and therefore
    // S_FALSE.
    CComQIPtr<IDownloadingTask> task(pTask);
    return task && CheckTaskPrivilege(task) ? S_OK : S_FALSE;
}

// The shutdown after downloads.
STDMETHODIMP CKyDownloadTaskMgr::SetClkShutDown(long lVal) {
    m_shutdown.clkShutDown = lVal;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetClkShutDown(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_shutdown.clkShutDown;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::SetLockShutDown(long lVal) {
    m_shutdown.lockShutDown = lVal;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetLockShutDown(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_shutdown.lockShutDown;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::SetHasItemDown(long lVal) {
    m_shutdown.hasItemDown = lVal;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::get_ShutDownType(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_shutdown.shutDownType;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::put_ShutDownType(long newVal) {
    m_shutdown.shutDownType = newVal;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::get_ShutWithEnd(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_shutdown.shutWithEnd;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::put_ShutWithEnd(long newVal) {
    m_shutdown.shutWithEnd = newVal;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::OnShutDown() {
    VYRO_LOG(2, L"shutdown:下载完成,判断是否需要关机");
    long running = 0, paused = 0, waiting = 0, failed = 0;
    CountTasksByState(&running, &paused, &waiting, &failed);
    // Paused and failed tasks are not passed on, so they have no say in whether the shutdown
    // prompt appears.
    if (m_shutdown.NeedShutDown(running, waiting)) PopShutDown();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::PopShutDown() { return m_shutdown.PopShutDown(&CKyDownloadTaskMgr::GetDownloadHost); }

STDMETHODIMP CKyDownloadTaskMgr::HasFullScreenQuit() {
    ShutdownAfterDownloads::HasFullScreenQuit();
    return S_OK;
}
