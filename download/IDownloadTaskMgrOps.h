#pragma once
// What task folders and task records call on the download manager that owns them. The
// manager implements it; folders and tasks hold a plain, uncounted pointer to it, because
// the manager outlives them.
#include <windows.h>
#include <oaidl.h>

#include "download/TaskEventData.h"
#include "tamrel.h"

struct TaskInfoRecord;

class IDownloadTaskMgrOps {
public:
    // Tells every listener of code; data and its task may be null (nothing happens).
    virtual void BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept = 0;
    // Begins the first task waiting for a slot; true when one was begun.
    virtual bool BeginNextWaitTask() noexcept = 0;
    // Deletes the task's row and takes its channel out of the manager's channel sets; a
    // downloading task that had begun lets go of its play request. S_OK too when the store
    // never opened (it keeps no rows); S_FALSE for a task of neither type (it has none). A
    // row the store keeps changes nothing, and the store's failure is the answer: the task
    // must then stay, with its files.
    virtual HRESULT RemoveFromSqlite(ITask* task) noexcept = 0;
    // Appends the origName of a task whose file could not be deleted; takes over entry.
    virtual bool AddDeleteFileFailRecord(BSTR entry) noexcept = 0;
    // Offers to download a finished task again.
    virtual void DownloadAgain(IFinishTask* task) noexcept = 0;
    // Rewrites a task's row by its TaskId; 0 when the store is not open.
    virtual int UpdateTaskInStore(const TaskInfoRecord& record) noexcept = 0;

protected:
    ~IDownloadTaskMgrOps() = default;
};
