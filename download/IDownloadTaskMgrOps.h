#pragma once
// What task folders and task records call on the download manager that owns them. The
// manager implements it; folders and tasks hold a plain, uncounted pointer to it, because
// the manager outlives them.
#include <windows.h>
#include <oaidl.h>

#include "download/TaskEventData.h"
#include "tamrel.h"

struct ITaskInternal;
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
    // A downloading task's row falls due while its data arrives (its save mark is set): it is
    // written now (SaveRecord), or, while the downloader reports of every task are being
    // handed out, once they all were, in one transaction with the rows due at the same time.
    virtual void SaveRecordWhenDue(ITaskInternal* task) noexcept = 0;

    // What a downloading task asks of its manager.
    // The maximum of parallel downloads.
    virtual int ReadMaxDownloader() noexcept = 0;
    // The downloading folder's tasks by step; false without that folder.
    virtual bool CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept = 0;
    // The person's privilege allows downloading the task; the checks may show the VIP dialogs.
    virtual bool CheckTaskPrivilege(IDownloadingTask* task) noexcept = 0;
    // Starts a download-information request for the channel; false when none is under way
    // afterwards. A request already under way is kept, and its client type and request id
    // are handed out.
    virtual bool RequestKyPDownloadInfo(long channelId, long catalogId, long startMode, long openEpg,
                                        BSTR* clientType, BSTR* vvid, long reserved) noexcept = 0;
    virtual bool ReleaseKyPDownloadInfo(long channelId) noexcept = 0;
    // Arms the channel's download-key timer from the play option.
    virtual void StartKeyExpireTimer(long channelId, IDispatch* playOption) noexcept = 0;
    // The store holds a finished row of the channel and catalogue.
    virtual bool IsTaskCompletedInStore(long channelId, long catalogId) noexcept = 0;
    // The downloader finished the task: it moves to the finish folder.
    virtual bool OnTaskDownloadOk(IDownloadingTask* task) noexcept = 0;
    // Downloads the task again under a new task id.
    virtual bool ReDownloadTask(IDispatch* task) noexcept = 0;

protected:
    ~IDownloadTaskMgrOps() = default;
};
