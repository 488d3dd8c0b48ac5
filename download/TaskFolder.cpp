/*
 * Keeps tasks in a map by channel id beside a vector of the same ids that gives the index order,
 * so a change to one goes with a change to the other. Adding links a task to the manager and the
 * downloader module, files it, starts a download and then tells the listeners. SetMgr and
 * put_folderType have to come before AddTask, because tasks already inside are not visited again
 * when either is set. Walks that save, stop or delete tasks run over a snapshot, since those calls
 * may come back and change the folder.
 */
#include "download/TaskFolder.h"

#include <algorithm>

#include "download/IDownloadTaskMgrOps.h"
#include "download/ITaskImpl.h"
#include "download/ITaskInternal.h"
#include "download/TaskStep.h"
#include "download/VodModule.h"
#include "platform/Barrier.h"
#include "platform/DebugTrace.h"

// The manager pointer is not counted, so tasks the host still holds must lose theirs before the
// folder goes.
void CTaskFolder::FinalRelease() noexcept {
    Clear();
    m_hVodModule = nullptr;
    m_pMgr = nullptr;
}

HRESULT CTaskFolder::get_length(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = static_cast<long>(m_mapTask.size());
    return S_OK;
}

HRESULT CTaskFolder::get_item(long aIndex, ITask** pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    // Index 3 in a folder of three tasks gives S_FALSE and a null pointer. SUCCEEDED accepts
    // S_FALSE, so callers have to test the pointer or compare with S_OK.
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= m_mapTask.size() ||
        static_cast<size_t>(aIndex) >= m_vecOrder.size()) {
        return S_FALSE;
    }
    auto it = m_mapTask.find(m_vecOrder[static_cast<size_t>(aIndex)]);
    if (it == m_mapTask.end()) return S_FALSE;
    return it->second.CopyTo(pVal);
}

HRESULT CTaskFolder::get_folderType(long* pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = m_folderType;
    return S_OK;
}

HRESULT CTaskFolder::put_folderType(long newVal) {
    m_folderType = newVal;
    // The handle stays if the type later changes away from 1; AddTask tests the type as well, so
    // tasks of another type do not receive it.
    if (newVal == 1) m_hVodModule = VodModuleLoad();
    return S_OK;
}

HRESULT CTaskFolder::AddTask(IDispatch* pDisp) {
    return platform::ComBarrier([&]() -> HRESULT {
        if (!pDisp) return S_FALSE;
        CComPtr<ITask> task;
        // __uuidof, not IID_ITask: MinGW's libuuid defines a Task Scheduler IID of that name,
        // which the linker may pick instead of ours.
        if (FAILED(pDisp->QueryInterface(__uuidof(ITask), reinterpret_cast<void**>(&task))) || !task) return S_FALSE;

        CComPtr<ITaskInternal> internal;
        pDisp->QueryInterface(__uuidof(ITaskInternal), reinterpret_cast<void**>(&internal));
        if (m_pMgr && internal) {
            long taskType = 0;
            task->get_taskType(&taskType);
            if (taskType == kTaskTypeDownloading || taskType == kTaskTypeFinished) internal->GetTaskImpl()->SetMgr(m_pMgr);
        }
        if (m_folderType == kTaskTypeDownloading && m_hVodModule && internal) internal->SetVodModule(m_hVodModule);

        long channelId = 0;
        task->get_channelId(&channelId);
        if (channelId <= 0) return S_FALSE;
        if (m_mapTask.count(channelId) != 0) {
            // Callers never add a channel twice; the task already there stays, unchanged.
            DebugTrace(L"[DownloadMgr]TaskFolder::AddTask:channelId=%d is already in the folder", channelId);
            return S_FALSE;
        }

        DebugTrace(L"[DownloadMgr]TaskFolder::AddTask:task channelId=%d", channelId);
        // Room is taken before the map changes. If reserve or emplace throws, both containers are
        // as they were; growing the vector after emplace could leave a task in the map with no
        // place in the order.
        m_vecOrder.reserve(m_vecOrder.size() + 1);
        m_mapTask.emplace(channelId, task);
        m_vecOrder.push_back(channelId);  // cannot throw after the reserve

        CComPtr<IDownloadingTask> downloading;
        task->QueryInterface(IID_IDownloadingTask, reinterpret_cast<void**>(&downloading));
        bool startFailed = false;
        // The task is filed before it starts, so a lookup by channel made during the start finds
        // it. Any answer but S_OK counts as a failed start, S_FALSE included.
        if (downloading) startFailed = downloading->StartDownload() != S_OK;

        NotifyMgr(kTaskEventItemAdded, task);
        // Set only after the added event, so listeners know the task before it turns to failed. It
        // stays in the folder and AddTask still answers S_OK.
        if (startFailed) downloading->SetDownloadingStep(kTaskStepFailed);
        return S_OK;
    });
}

// Takes the task out of memory only: its row, download and files are untouched, and it keeps its
// link to the manager. An unknown channel gives S_FALSE without an event.
HRESULT CTaskFolder::RemoveTask(long aChannelId, long /*aCatalogId: a folder is keyed by channel alone*/) {
    auto pos = std::find(m_vecOrder.begin(), m_vecOrder.end(), aChannelId);
    if (pos != m_vecOrder.end()) m_vecOrder.erase(pos);
    auto it = m_mapTask.find(aChannelId);
    if (it == m_mapTask.end()) return S_FALSE;
    // This reference keeps the task alive for the event once the map has dropped its own.
    CComPtr<ITask> task = it->second;
    m_mapTask.erase(it);
    NotifyMgr(kTaskEventItemRemoved, task);
    if (m_pMgr) m_pMgr->BeginNextWaitTask();
    return S_OK;
}

HRESULT CTaskFolder::GetItemByChannelId(long aChannelId, ITask** pVal) {
    RETURN_HR_IF_NULL(E_POINTER, pVal);
    *pVal = nullptr;
    auto it = m_mapTask.find(aChannelId);
    if (it == m_mapTask.end()) return S_FALSE;
    return it->second.CopyTo(pVal);
}

HRESULT CTaskFolder::GetTask(long lChannelId, long /*lCatalogId: not part of the key*/, ITask** pVal) {
    return GetItemByChannelId(lChannelId, pVal);
}

// Unlike RemoveTask, this sends no removed events and does not ask the manager to begin a waiting
// task.
HRESULT CTaskFolder::RemoveAllTasks(VARIANT_BOOL vbDeleteFiles) {
    return platform::ComBarrier([&]() -> HRESULT {
        std::vector<CComPtr<ITask>> tasks = SnapshotTasks();
        // Every task whose row goes leaves the folder; one the store keeps stays, and the
        // first failure is the answer.
        HRESULT answer = S_OK;
        for (const CComPtr<ITask>& task : tasks) {
            const HRESULT hr = LetGoOfTask(task, vbDeleteFiles);
            if (FAILED(hr)) {
                if (SUCCEEDED(answer)) answer = hr;
                continue;
            }
            long channelId = 0;
            task->get_channelId(&channelId);
            auto it = m_mapTask.find(channelId);
            // The pointer is compared as well as the id, because another task may have been filed
            // under the same channel during the calls above.
            if (it == m_mapTask.end() || it->second != task) continue;  // gone meanwhile
            m_mapTask.erase(it);
            auto pos = std::find(m_vecOrder.begin(), m_vecOrder.end(), channelId);
            if (pos != m_vecOrder.end()) m_vecOrder.erase(pos);
            ForgetMgr(task);
        }
        if (FAILED(answer))
            DebugTrace(L"[DownloadMgr]TaskFolder::RemoveAllTasks: %d tasks stay, their rows could not be deleted (0x%08X)",
                       static_cast<int>(m_mapTask.size()), static_cast<unsigned>(answer));
        return answer;
    });
}

HRESULT CTaskFolder::RemoveTaskForGood(ITask* task, VARIANT_BOOL deleteFiles) noexcept {
    if (!task) return S_FALSE;
    const HRESULT hr = LetGoOfTask(task, deleteFiles);
    if (FAILED(hr)) return hr;
    long channelId = 0;
    task->get_channelId(&channelId);
    return RemoveTask(channelId, 0);
}

HRESULT CTaskFolder::LetGoOfTask(ITask* task, VARIANT_BOOL deleteFiles) noexcept {
    // Without a manager there is no row step, and the download and files are still dealt with.
    if (m_pMgr) {
        const HRESULT hr = m_pMgr->RemoveFromSqlite(task);
        if (FAILED(hr)) return hr;
    }
    if (m_folderType == kTaskTypeDownloading) {
        CComQIPtr<IDownloadingTask> downloading(task);
        if (downloading) downloading->AbortDownload();
    }
    // Only VARIANT_TRUE, which is -1, deletes the files; a caller passing 1 keeps them.
    if (deleteFiles == VARIANT_TRUE) task->DeleteFile();
    return S_OK;
}

void CTaskFolder::UpdateAllToSqlite() noexcept {
    HRESULT hr = platform::ComBarrier([&]() -> HRESULT {
        std::vector<CComPtr<ITask>> tasks = SnapshotTasks();
        for (const CComPtr<ITask>& task : tasks) {
            CComQIPtr<ITaskInternal> internal(task.p);
            if (internal && (m_folderType == kTaskTypeDownloading || m_folderType == kTaskTypeFinished)) {
                // Progress is written at most once a second: the last of it is written now.
                internal->GetTaskImpl()->SetDirty(true);
                // Saved before the abort below, so the row holds the progress as it stood while
                // the download was still attached.
                internal->SaveRecord();
            }
            if (m_folderType == kTaskTypeDownloading) {
                CComQIPtr<IDownloadingTask> downloading(task.p);
                if (downloading) downloading->AbortDownload();
            }
        }
        return S_OK;
    });
    REPORT_IF(FAILED(hr));
    // Runs even when the walk failed, so the folder ends up empty in either case.
    Clear();
    m_pMgr = nullptr;
    m_hVodModule = nullptr;
}

// The tasks stay filed and can still be looked up; later removals simply skip the event and the
// next waiting task.
void CTaskFolder::DetachFromMgr() noexcept {
    for (const auto& entry : m_mapTask) ForgetMgr(entry.second);
    m_pMgr = nullptr;
}

void CTaskFolder::NotifyMgr(TaskEventCode code, CComPtr<ITask> task) noexcept {
    if (m_pMgr) {
        TaskEventData data;
        // The event data lives on this stack frame and ends when the broadcast returns.
        data.task = task.p;
        m_pMgr->BroadcastEvent(code, &data);
    }
}

std::vector<CComPtr<ITask>> CTaskFolder::SnapshotTasks() const {
    std::vector<CComPtr<ITask>> tasks;
    tasks.reserve(m_mapTask.size());
    for (const auto& entry : m_mapTask) tasks.push_back(entry.second);
    return tasks;
}

void CTaskFolder::Clear() noexcept {
    m_vecOrder.clear();
    // Released after the map is empty: a task's final release must not see a half-cleared folder.
    std::map<long, CComPtr<ITask>> released;
    released.swap(m_mapTask);
    // The links go before released is destroyed at the end of the scope, so a task whose last
    // reference was the map's is destroyed with no manager to call.
    for (const auto& entry : released) ForgetMgr(entry.second);
}

void CTaskFolder::ForgetMgr(ITask* task) noexcept {
    CComQIPtr<ITaskInternal> internal(task);
    if (internal) internal->GetTaskImpl()->SetMgr(nullptr);
}
