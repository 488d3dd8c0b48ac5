// Refilling the two folders from the task store when the manager is made.
#include "download/KyDownloadTaskMgr.h"

#include <vector>

#include "download/DownloadingTask.h"
#include "download/FinishTask.h"
#include "download/ITaskImpl.h"
#include "download/ITaskInternal.h"
#include "download/TaskStep.h"
#include "platform/DebugTrace.h"

namespace {

// The properties a downloading and a finished row share, in the order the rows are read.
void SetCommon(ITask* task, const TaskInfoRecord& row, bool finished) {
    task->put_taskType(finished ? kTaskTypeFinished : kTaskTypeDownloading);  // the folders hand their manager to typed tasks only
    task->put_taskIdInDb(row.TaskId);
    task->put_channelId(row.ChannelId);
    task->put_catalogId(row.CatalogId);
    task->put_origName(CComBSTR(row.TextField0.c_str()));
    task->put_userName(CComBSTR(row.Name.c_str()));
    task->put_savePath(CComBSTR(row.DownDir.c_str()));
    task->put_createTime(CComBSTR(row.CreateTime.c_str()));
    if (finished) {
        // The finish time is set through IFinishTask, just as the current size below is set
        // through IDownloadingTask, so each is asked for separately.
        CComQIPtr<IFinishTask> finish(task);
        if (finish) finish->put_finishTime(CComBSTR(row.CompTime.c_str()));
    }
    task->put_fileSize(row.Size);
    if (!finished) {
        CComQIPtr<IDownloadingTask> downloading(task);
        if (downloading) downloading->put_currentSize(row.CompSize);
    }
    task->put_fileFmt(1);
    task->put_costTime(row.UsedTime);
    // The numbered fields say nothing about their content. StorePreDownloadRecord and
    // ReadTaskRecord write them with the same pairing, so a changed pairing must be changed there
    // as well, and rows already stored would be misread.
    task->put_channelType(row.IntField0);
    task->put_startMode(row.IntField3);
    task->put_playInfoState(row.IntField2);
    task->put_ft(row.IntField4);
    task->put_selFt(row.IntField5);
    task->put_hjId(row.IntField7);
    task->put_hjName(CComBSTR(row.TextField1.c_str()));
    // VARIANT_TRUE is -1 while the row holds 1, so the value is converted and not passed on
    // directly.
    task->put_openEpg(row.IntField8 != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

// The returned pointer carries no reference and may be used only while the caller holds the task.
ITaskImpl* ImplOf(ITask* task) {
    CComQIPtr<ITaskInternal> internal(task);
    return internal ? internal->GetTaskImpl() : nullptr;
}

}  // namespace

// Fills each folder that exists and notes its channels in the matching set. A row whose task
// cannot be created or added is skipped; an exception ends the whole restore, keeping what was
// added so far.
void CKyDownloadTaskMgr::InitFromSqlite() noexcept {
    try {
        if (m_pDownloadingFolder) {
            DebugTrace(L"[DownloadMgr]Init Downloading Folder from Sqlite.");
            std::vector<TaskInfoRecord> rows;
            m_taskStore.Load(TaskInfoStore::kDownloading, rows);
            for (const TaskInfoRecord& row : rows) {
                CComObject<CDownloadingTask>* object = nullptr;
                if (FAILED(CComObject<CDownloadingTask>::CreateInstance(&object))) continue;
                // CreateInstance returns an object with a reference count of zero; this pointer
                // takes the first reference and frees the object if AddTask fails and nothing else
                // holds it.
                CComPtr<IDownloadingTask> task(object);
                ITaskImpl* impl = ImplOf(task);
                // The values come straight from the store, so setting them should not mark the
                // task as changed. Marking is switched on again before the task joins the folder,
                // or later changes would go unmarked.
                if (impl) impl->SuppressDirty(true);
                SetCommon(task, row, false);
                // Running and waiting tasks come back paused: nothing starts by itself.
                const long step = TaskStepFromDownState(row.DownState);
                // Both states get the same step, so a restored task does not look as if it had
                // just changed state.
                task->put_curState(step);
                task->put_preState(step);
                if (impl) impl->SuppressDirty(false);
                // The channel enters the set only if the folder took the task, because
                // RemoveTaskByChannelId goes from the set to the folder.
                if (SUCCEEDED(m_pDownloadingFolder->AddTask(task))) {
                    long channelId = 0;
                    task->get_channelId(&channelId);
                    m_setDownloading.insert(channelId);
                }
            }
        }
        if (m_pFinishFolder) {
            DebugTrace(L"[DownloadMgr]Init Finish Folder from Sqlite.");
            std::vector<TaskInfoRecord> rows;
            m_taskStore.Load(TaskInfoStore::kFinished, rows);
            for (const TaskInfoRecord& row : rows) {
                CComObject<CFinishTask>* object = nullptr;
                if (FAILED(CComObject<CFinishTask>::CreateInstance(&object))) continue;
                CComPtr<IFinishTask> task(object);
                ITaskImpl* impl = ImplOf(task);
                if (impl) impl->SuppressDirty(true);
                // Finished rows get no step, only the shared properties and the finish time.
                SetCommon(task, row, true);
                if (impl) impl->SuppressDirty(false);
                if (SUCCEEDED(m_pFinishFolder->AddTask(task))) {
                    long channelId = 0;
                    task->get_channelId(&channelId);
                    m_setFinish.insert(channelId);
                }
            }
        }
    } catch (...) {
        DebugTrace(L"[DownloadMgr]restoring tasks: out of memory");
    }
}
