// IDownloadMgr: the methods that hand out folders and tasks, answer queries or change a
// setting, and the methods whose work is not available yet.
#include "download/KyDownloadTaskMgr.h"

#include "download/TaskStep.h"
#include "platform/DebugTrace.h"

STDMETHODIMP CKyDownloadTaskMgr::GetTaskFolder(long aFolderType, ITaskFolder** pVal) {
    if (!pVal) return S_FALSE;
    if (aFolderType == 1) return m_pDownloadingFolder.CopyTo(pVal), S_OK;
    if (aFolderType == 2) return m_pFinishFolder.CopyTo(pVal), S_OK;
    return S_FALSE;
}

STDMETHODIMP CKyDownloadTaskMgr::GetCollectionFolder(ICollectionFolder** pFolder) {
    if (!pFolder) return S_FALSE;
    m_pCollectionFolder.CopyTo(pFolder);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetTask(long lChannelId, long lCatalogId, long lTaskType, ITask** pVal) {
    if (lChannelId < 1) return S_FALSE;
    ITaskFolder* folder = lTaskType == 1 ? m_pDownloadingFolder.p : lTaskType == 2 ? m_pFinishFolder.p : nullptr;
    if (!folder) return S_FALSE;
    return folder->GetTask(lChannelId, lCatalogId, pVal);
}

STDMETHODIMP CKyDownloadTaskMgr::AutoBeginNextWaitTask(VARIANT_BOOL vbAuto) {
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

STDMETHODIMP CKyDownloadTaskMgr::setMaxDownloader(long lMax) {
    if (lMax < 1 || lMax > 5 || lMax == m_nMaxDownloader) {
        DebugTrace(L"[DownloadMgr]max download was changed, but can not set,ignore this operation");
        return S_FALSE;
    }
    DebugTrace(L"[DownloadMgr]max download was changed, pre max download=%d, current max download=%d",
               m_nMaxDownloader, static_cast<int>(lMax));
    const long delta = lMax - m_nMaxDownloader;
    // The limit is stored as well: BeginDownload reads it back from the settings, and a
    // limit kept in memory only would be replaced there by the old one.
    WriteMaxDownloader(lMax);
    if (delta > 0) {
        DebugTrace(L"[DownloadMgr]try to start %d wait tasks now if exist.", static_cast<int>(delta));
        for (long i = 0; i < delta; ++i) BeginNextWaitTask();
        return S_FALSE;
    }
    long count = 0;
    if (!m_pDownloadingFolder || FAILED(m_pDownloadingFolder->get_length(&count)) || count < 1) return S_FALSE;
    long running = 0, paused = 0, waiting = 0, failed = 0;
    CountTasksByState(&running, &paused, &waiting, &failed);
    if (running <= lMax) return S_FALSE;
    const long k = running - lMax;
    DebugTrace(L"[DownloadMgr]try to pause %d downloading tasks now if exist.", static_cast<int>(k));
    long handled = 0;
    const std::vector<CComPtr<IDownloadingTask>> tasks = DownloadingTasks();
    for (auto it = tasks.rbegin(); it != tasks.rend() && handled < k; ++it) {
        const CComPtr<IDownloadingTask>& task = *it;
        long step = 0;
        if (FAILED(task->get_curState(&step)) || !TaskStepIsRunning(step)) continue;
        task->PauseDownload(VARIANT_FALSE);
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
    m_bVasDlgShown = false;
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetTaskPlayInfo(long aChannelId, IDispatch** pVal) {
    auto it = m_mapPreDownloadInfo.find(aChannelId);
    if (it == m_mapPreDownloadInfo.end()) return S_FALSE;
    if (!pVal) return S_OK;
    it->second.playOption.CopyTo(pVal);
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::GetVideoDownloadState(VARIANT_BOOL vbDownloading, long aChannelId, long aCatalogId) {
    if (vbDownloading == VARIANT_FALSE) return m_taskStore.IsCompleted(aChannelId, aCatalogId) != 0 ? S_OK : S_FALSE;
    return m_taskStore.GetDownloadingTaskId(aChannelId, aCatalogId) != -1 ? S_OK : S_FALSE;
}

STDMETHODIMP CKyDownloadTaskMgr::GetDeleteFileFailRecords(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_bstrDeleteFailRecords.Copy();
    return S_OK;
}

STDMETHODIMP CKyDownloadTaskMgr::ClearDeleteFileFailRecords() {
    m_bstrDeleteFailRecords.Empty();
    return S_OK;
}

// Not available yet: collections, release, the current-playing record, play links, playing
// a task and the shutdown after downloads. Each answers E_NOTIMPL and changes nothing.
STDMETHODIMP CKyDownloadTaskMgr::ReleaseDownloadMgr() { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::AddCurrentPlaying(long, long, long, BSTR, BSTR) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::AddHjTask(long, long, long, long, BSTR, BSTR) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::AddHjPlayLinks(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::ShowCollectionDlg(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::CloseAllCollectionWindow(VARIANT_BOOL) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::AddHjTask2(long, long, long, long, BSTR, BSTR, long, long, long, BSTR, BSTR) {
    return E_NOTIMPL;
}
STDMETHODIMP CKyDownloadTaskMgr::SetClkShutDown(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::GetClkShutDown(long*) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::SetLockShutDown(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::GetLockShutDown(long*) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::OnShutDown() { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::get_ShutDownType(long*) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::put_ShutDownType(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::HasFullScreenQuit() { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::PopShutDown() { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::SetHasItemDown(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::get_ShutWithEnd(long*) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::put_ShutWithEnd(long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::PlayTask(IDispatch*, long) { return E_NOTIMPL; }
STDMETHODIMP CKyDownloadTaskMgr::IsPrivilegeEnough(IDispatch*) { return E_NOTIMPL; }
