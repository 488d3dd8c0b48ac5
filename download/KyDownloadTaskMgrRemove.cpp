// Removing tasks through the interface.
#include "download/KyDownloadTaskMgr.h"

#include "download/TaskStep.h"
#include "platform/Barrier.h"

STDMETHODIMP CKyDownloadTaskMgr::RemoveTask(IDispatch* pDisp, VARIANT_BOOL vbDeleteFiles) {
    if (!pDisp) return S_FALSE;
    return platform::ComBarrier([&]() -> HRESULT {
        CComPtr<ITask> task;
        if (FAILED(pDisp->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(&task))) || !task) return S_FALSE;
        long type = 0, channelId = 0;
        task->get_taskType(&type);
        task->get_channelId(&channelId);
        if (type == 1) {
            CComQIPtr<IDownloadingTask> downloading(task);
            if (downloading) {
                long step = 0;
                downloading->get_curState(&step);
                if (TaskStepIsRunning(step) || step == kTaskStepWaiting) {
                    if (step == kTaskStepBegun) ReleaseKyPDownloadInfo(channelId);
                    downloading->AbortDownload();
                }
            }
        }
        if (vbDeleteFiles == VARIANT_TRUE) task->DeleteFile();
        RemoveFromSqlite(task);
        if (type == 1 && m_pDownloadingFolder) return m_pDownloadingFolder->RemoveTask(channelId, 0);
        if (type == 2 && m_pFinishFolder) return m_pFinishFolder->RemoveTask(channelId, 0);
        return S_FALSE;
    });
}

STDMETHODIMP CKyDownloadTaskMgr::RemoveTaskByChannelId(long aChannelId, VARIANT_BOOL vbDeleteFile) {
    return platform::ComBarrier([&]() -> HRESULT {
        ITaskFolder* folder = m_setDownloading.count(aChannelId) ? m_pDownloadingFolder.p
                              : m_setFinish.count(aChannelId)     ? m_pFinishFolder.p
                                                                  : nullptr;
        if (!folder) return S_OK;
        CComPtr<ITask> item;
        if (folder->GetItemByChannelId(aChannelId, &item) != S_OK || !item) return S_OK;
        return RemoveTask(item, vbDeleteFile);
    });
}
