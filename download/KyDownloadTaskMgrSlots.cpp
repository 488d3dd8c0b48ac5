// Download slots, waiting tasks, the broadcast of task events, completion of a download and
// removal of task rows.
#include "download/KyDownloadTaskMgr.h"

#include "download/FinishTask.h"
#include "download/StatisticsReports.h"
#include "download/TaskPlayback.h"
#include "download/TaskStep.h"
#include "platform/DebugTrace.h"

namespace {
constexpr wchar_t kDownloadKey[] = L"Software\\Tesavo\\Download";
constexpr int kDefaultMaxDownloader = 3;
constexpr int kUpperMaxDownloader = 5;

// A finished task with the values both of its rows' origins share: the task's own row and
// a completed row found in the store. Null when no object could be made.
CComPtr<IFinishTask> FinishTaskFromRow(const TaskInfoRecord& row) {
    // CreateInstance leaves the new object with a reference count of zero; the smart pointer below
    // takes the first reference and from then on owns it.
    CComObject<CFinishTask>* finish = nullptr;
    if (FAILED(CComObject<CFinishTask>::CreateInstance(&finish))) {
        DebugTrace(L"[DownloadMgr]downlaod ok, create finish object fail.");
        return nullptr;
    }
    CComPtr<IFinishTask> finished(finish);
    finished->put_taskIdInDb(row.TaskId);
    finished->put_taskType(kTaskTypeFinished);
    finished->put_channelId(row.ChannelId);
    finished->put_catalogId(row.CatalogId);
    finished->put_fileSize(row.Size);
    finished->put_fileFmt(1);
    finished->put_costTime(row.UsedTime);
    finished->put_channelType(row.IntField0);
    finished->put_origName(CComBSTR(row.TextField0.c_str()));
    finished->put_userName(CComBSTR(row.Name.c_str()));
    finished->put_savePath(CComBSTR(row.DownDir.c_str()));
    finished->put_createTime(CComBSTR(row.CreateTime.c_str()));
    finished->put_finishTime(CComBSTR(row.CompTime.c_str()));
    return finished;
}
}  // namespace

// Brings the stored limit into the range 1 to 5: 0 becomes 1, 9 becomes 5, and 4 stays. A missing
// value, one of another type or a key that does not open gives 3. The comparison is made on the
// unsigned value, so a huge number also ends at 5 and not below zero.
int CKyDownloadTaskMgr::ReadMaxDownloader() noexcept {
    int result = kDefaultMaxDownloader;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
        DWORD type = 0, value = 0, size = sizeof(value);
        if (RegQueryValueExW(key, L"UPLIMIT", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS && type == REG_DWORD) {
            result = value == 0 ? 1 : value > kUpperMaxDownloader ? kUpperMaxDownloader : static_cast<int>(value);
        }
        RegCloseKey(key);
    }
    m_nMaxDownloader = result;
    return result;
}

// The member is set first, so this run uses the new limit even when the registry cannot be
// written. The key is created if absent, whereas ReadMaxDownloader merely opens it. The value is
// stored as given; the range is applied on reading.
void CKyDownloadTaskMgr::WriteMaxDownloader(long max) noexcept {
    m_nMaxDownloader = static_cast<int>(max);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDownloadKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = static_cast<DWORD>(max);
    RegSetValueExW(key, L"UPLIMIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

// Returns a snapshot that holds its own references. Callers can therefore start or remove tasks
// while they walk it, without the folder's changing length or indexes upsetting the loop. When
// memory runs out the answer is an empty list, not a partial one.
std::vector<CComPtr<IDownloadingTask>> CKyDownloadTaskMgr::DownloadingTasks() noexcept {
    std::vector<CComPtr<IDownloadingTask>> tasks;
    if (!m_pDownloadingFolder) return tasks;
    long count = 0;
    m_pDownloadingFolder->get_length(&count);
    try {
        tasks.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (long i = 0; i < count; ++i) {
            CComPtr<ITask> item;
            if (m_pDownloadingFolder->get_item(i, &item) != S_OK || !item) continue;
            CComQIPtr<IDownloadingTask> task(item);
            if (task) tasks.emplace_back(task.p);
        }
    } catch (...) {
        tasks.clear();
    }
    return tasks;
}

// Adds to the counters and does not reset them, so the caller has to zero them first. A task whose
// state cannot be read, or is none of the four kinds tested, is left out of the counts. Without a
// folder the counters stay untouched and the answer is false.
bool CKyDownloadTaskMgr::CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept {
    if (!m_pDownloadingFolder) return false;
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) {
        long step = 0;
        if (FAILED(task->get_curState(&step))) continue;
        if (TaskStepIsRunning(step)) ++*running;
        else if (step == kTaskStepPaused) ++*paused;
        else if (step == kTaskStepFailed) ++*failed;
        else if (step == kTaskStepWaiting) ++*waiting;
    }
    return true;
}

// Walks the waiting tasks in folder order until one of them takes the slot. True means that a
// BeginDownload ended the walk, not that the download succeeded: a failure code ends it too. With
// waiting tasks A, B and C, if A is refused and B starts, C is left for the next call.
bool CKyDownloadTaskMgr::BeginNextWaitTask() noexcept {
    if (!m_bAutoBegin) {
        DebugTrace(L"[DownloadMgr]-------current setting: not auto begin next wait task.");
        return false;
    }
    if (!m_pDownloadingFolder) return false;
    for (const CComPtr<IDownloadingTask>& task : DownloadingTasks()) {
        long step = 0, channelId = 0;
        if (FAILED(task->get_curState(&step)) || step != kTaskStepWaiting) continue;
        task->get_channelId(&channelId);
        // A VIP dialog of an earlier task may have let the person remove this one meanwhile.
        if (!IsInDownloadingFolder(task, channelId)) continue;
        DebugTrace(L"[DownloadMgr]begin next wait task succeed. channelId=%d", channelId);
        const HRESULT hr = task->BeginDownload();
        // A task the privilege check refused stays waiting with S_FALSE while the slot is
        // still free: the next waiting task gets it, so one refused task cannot hold up the
        // others. A task that waits for want of a slot ends the walk.
        long after = 0;
        task->get_curState(&after);
        // All three conditions are needed to go on. S_FALSE from a task that has left the folder,
        // or that is no longer waiting, ends the walk like a start does.
        if (hr == S_FALSE && IsInDownloadingFolder(task, channelId) && after == kTaskStepWaiting) continue;
        return true;
    }
    return false;
}

// The channel id alone is not enough, because a removed task may have been replaced by a new one
// for the same channel. The object found under the id is therefore compared with the given one by
// COM identity.
bool CKyDownloadTaskMgr::IsInDownloadingFolder(IDownloadingTask* task, long channelId) noexcept {
    CComPtr<ITask> item;
    if (!m_pDownloadingFolder || m_pDownloadingFolder->GetItemByChannelId(channelId, &item) != S_OK || !item)
        return false;
    CComPtr<IDownloadingTask> same(task);
    return same.IsEqualObject(item);
}

// Listeners hear of the event before the manager acts on it, so they see a stopped or finished
// task before the next one begins or the folders change.
void CKyDownloadTaskMgr::BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept {
    if (!data || !data->task) return;
    // An own reference keeps the task alive through the broadcast and the steps after it, whatever
    // becomes of data->task meanwhile.
    CComPtr<IDispatch> task = data->task;
    m_listeners.Broadcast(code, *data);
    // The sender decides through beginNextWaiting whether a stop frees the slot for another task.
    if (code == kTaskEventStopped && data->beginNextWaiting) BeginNextWaitTask();
    if (code == kTaskEventAlreadyFinished) {
        CComQIPtr<ITask> asTask(task);
        long channelId = 0;
        if (asTask) asTask->get_channelId(&channelId);
        DebugTrace(L"[DownloadMgr]boradcast listeners: one task is finished,channelId=%d", channelId);
        CComQIPtr<IDownloadingTask> downloading(task);
        if (downloading) OnTaskFinished(downloading);
    }
}

// Deletes the row first and changes the in-memory sets after that. If the delete fails, the sets
// still match the store and the failure code tells the caller to keep the task. S_FALSE is the
// answer for a type that is neither downloading nor finished.
HRESULT CKyDownloadTaskMgr::RemoveFromSqlite(ITask* task) noexcept {
    if (!task) return E_POINTER;
    long type = 0, channelId = 0;
    task->get_taskType(&type);
    task->get_channelId(&channelId);
    DebugTrace(L"[DownloadMgr]try to Remove from Sqlite");
    if (type != kTaskTypeDownloading && type != kTaskTypeFinished) {
        DebugTrace(L"[DownloadMgr]Remove from Sqlite fail");
        return S_FALSE;  // a task of no kind the store keeps has no row to stay
    }
    // A store that never opened keeps no rows: the task goes from this run alone.
    if (m_bStoreOpen && !DeleteTaskRow(task)) {
        const HRESULT failure = m_taskStore.LastWriteFailure();
        DebugTrace(L"[DownloadMgr]the task stays with its files: its row could not be deleted, channelId=%d (0x%08X)",
                   channelId, static_cast<unsigned>(failure));
        return failure;
    }
    (type == kTaskTypeDownloading ? m_setDownloading : m_setFinish).erase(channelId);
    CComQIPtr<IDownloadingTask> downloading(task);
    long step = 0;
    // The state is read only for a downloading task, and the channel's download info is released
    // only when that state is kTaskStepBegun.
    if (type == kTaskTypeDownloading && downloading && SUCCEEDED(downloading->get_curState(&step)) && step == kTaskStepBegun)
        ReleaseKyPDownloadInfo(channelId);
    return S_OK;
}

// Reports whether the row is gone; a closed store counts as not deleted. The sets named in the
// trace texts are not changed here: RemoveFromSqlite erases the channel from them after a
// successful delete.
bool CKyDownloadTaskMgr::DeleteTaskRow(ITask* task) noexcept {
    long type = 0, taskId = -1, channelId = 0;
    task->get_taskType(&type);
    task->get_taskIdInDb(&taskId);
    task->get_channelId(&channelId);
    const bool deleted = m_bStoreOpen && m_taskStore.Delete(taskId);
    if (type == kTaskTypeDownloading && deleted)
        DebugTrace(L"[DownloadMgr]succeed delete downloading item from sqlite and m_setDownloading, taskIdInDb=%d, channelId=%d", taskId, channelId);
    else if (type == kTaskTypeDownloading)
        DebugTrace(L"[DownloadMgr]fail to delete downloading item from sqlite and m_setDownloading, taskIdInDb=%d, channelId=%d", taskId, channelId);
    else if (deleted)
        DebugTrace(L"[DownloadMgr]delete finish item from sqlite and m_setFinish, taskIdInDb=%d, channelId=%d", taskId, channelId);
    else
        DebugTrace(L"[DownloadMgr]fail to delete finish item from sqlite, taskIdInDb=%d, channelId=%d", taskId, channelId);
    return deleted;
}

// Turns a task that has just completed into a finished one: builds the finish object, swaps the
// row in the store, adds the object to the finish folder and then drops the task from the
// downloading folder. Each false answer comes before that last step, so the task is still listed.
// Without a finish folder just the removal and the notice remain.
bool CKyDownloadTaskMgr::OnTaskDownloadOk(IDownloadingTask* task) noexcept {
    if (!task) return false;
    CComPtr<IDownloadingTask> hold(task);  // the folder's removal below may drop the last other reference
    long channelId = 0;
    task->get_channelId(&channelId);
    if (m_pFinishFolder) {
        TaskInfoRecord row;
        try {
            // Copying the record's strings can throw, and an exception leaving this noexcept
            // method would end the process.
            row = ReadTaskRecord(task);
            row.CompTime = FormatLocalTime();
        } catch (...) {
            DebugTrace(L"[DownloadMgr]download ok, out of memory reading the task");
            return false;
        }
        const int taskId = row.TaskId;
        const VARIANT_BOOL openEpg = row.IntField8 ? VARIANT_TRUE : VARIANT_FALSE;

        // Built before the store is touched, so a failure to create the object leaves the
        // downloading row as it was.
        CComPtr<IFinishTask> finished = FinishTaskFromRow(row);
        if (!finished) return false;
        // These values come from the task's own record; OnTaskFinished, which starts from a stored
        // row, does not set them.
        finished->put_startMode(row.IntField3);
        finished->put_playInfoState(1);
        finished->put_ft(row.IntField4);
        finished->put_selFt(row.IntField5);
        finished->put_vtp(row.IntField6);
        finished->put_hjId(row.IntField7);
        finished->put_hjName(CComBSTR(row.TextField1.c_str()));
        finished->put_openEpg(openEpg);

        // The table keys rows by channel and catalogue, so the finished row takes the place
        // of the downloading row in one transaction. When it cannot be stored the task stays
        // where it was, with its row: in the downloading folder, failed, so the person sees
        // it and can start it again.
        const int newId = InsertFinishedRecord(row, taskId);
        if (newId < 1) {
            DebugTrace(L"[DownloadMgr]Task download ok, but add finish task to sqlite failed!");
            task->SetDownloadingStep(kTaskStepFailed);
            return false;
        }
        DebugTrace(L"[DownloadMgr]Task download ok, add finish task to sqlite ok, new task id in sqlite=%d!", newId);
        m_setDownloading.erase(channelId);
        // FinishTaskFromRow filled in the id of the downloading row, which has now been replaced.
        // The new id must be in place before the object enters the folder, since DeleteTaskRow
        // later finds the row by it: if row 12 became row 15, deleting 12 would miss it.
        finished->put_taskIdInDb(newId);
        m_pFinishFolder->AddTask(finished);
        ReportDownloadOk(finished);
    }
    if (m_pDownloadingFolder) {
        DebugTrace(L"[DownloadMgr]task download ok, remove it from downloading folder! channelId=%d", channelId);
        m_pDownloadingFolder->RemoveTask(channelId, 0);
    }
    NotifyLocalFilesChanged();
    return true;
}

// Handles a task whose finished row is already in the store, so it reads that row where
// OnTaskDownloadOk writes one. If no such row is found (-1), nothing is added to the finish
// folder, but the task still leaves the downloading folder. A closed store leaves it there and
// answers false.
bool CKyDownloadTaskMgr::OnTaskFinished(IDownloadingTask* task) noexcept {
    if (!task) return false;
    // Keeps the task alive past RemoveTask, which may drop the last other reference.
    CComPtr<IDownloadingTask> hold(task);
    long channelId = 0, catalogId = 0;
    task->get_channelId(&channelId);
    task->get_catalogId(&catalogId);
    if (m_pFinishFolder) {
        if (!m_bStoreOpen) {
            DebugTrace(L"[DownloadMgr]can not get finish task info from Sqlite,channelId=%d, catalogId=%d", channelId, catalogId);
            return false;
        }
        TaskInfoRecord row;
        if (m_taskStore.GetFinishedRecord(channelId, catalogId, row) != -1) {
            CComPtr<IFinishTask> finished = FinishTaskFromRow(row);
            if (!finished) return false;
            DebugTrace(L"[DownloadMgr]Task download ok, add finish task to finish folder, new task id in sqlite=%d!", row.TaskId);
            m_pFinishFolder->AddTask(finished);
        }
    }
    if (m_pDownloadingFolder) {
        DebugTrace(L"[DownloadMgr]task download ok, remove it from downloading folder! channelId=%d", channelId);
        m_pDownloadingFolder->RemoveTask(channelId, 0);
    }
    return true;
}
