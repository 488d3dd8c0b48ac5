#pragma once
// One of the manager's two task folders: type 1 holds the downloading tasks, type 2 the
// finished ones. Tasks are keyed by channel id alone and kept in the order they were added.
// Takes no lock: every call comes from the thread that drives the manager.
#include <windows.h>
#include <map>
#include <vector>

#include "download/TaskEventData.h"
#include "platform/ComObject.h"
#include "platform/ComPtr.h"
#include "platform/DispatchImpl.h"
#include "tamrel.h"

class IDownloadTaskMgrOps;

class CTaskFolder : public CComObjectRootEx<CComMultiThreadModel>,
                    public CComCoClass<CTaskFolder, &CLSID_TaskFolder>,
                    public IDispatchImpl<ITaskFolder, &IID_ITaskFolder, &LIBID_tamrelLib> {
public:
    DECLARE_NOT_AGGREGATABLE(CTaskFolder)

    BEGIN_COM_MAP(CTaskFolder)
        COM_INTERFACE_ENTRY(ITaskFolder)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // ITaskFolder
    HRESULT STDMETHODCALLTYPE get_length(long* pVal) override;
    HRESULT STDMETHODCALLTYPE get_item(long aIndex, ITask** pVal) override;
    HRESULT STDMETHODCALLTYPE get_folderType(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_folderType(long newVal) override;
    HRESULT STDMETHODCALLTYPE AddTask(IDispatch* pDisp) override;
    HRESULT STDMETHODCALLTYPE RemoveTask(long aChannelId, long aCatalogId) override;
    HRESULT STDMETHODCALLTYPE GetItemByChannelId(long aChannelId, ITask** pVal) override;
    HRESULT STDMETHODCALLTYPE RemoveAllTasks(VARIANT_BOOL vbDeleteFiles) override;
    HRESULT STDMETHODCALLTYPE GetTask(long lChannelId, long lCatalogId, ITask** pVal) override;

    void SetMgr(IDownloadTaskMgrOps* mgr) noexcept { m_pMgr = mgr; }
    // Removes a task the person deleted, its row first (LetGoOfTask); then it leaves the
    // folder as RemoveTask does. The store's failure when its row stayed, and then the task,
    // its download and its files are as they were.
    HRESULT RemoveTaskForGood(ITask* task, VARIANT_BOOL deleteFiles) noexcept;
    // Writes every task back to the store (downloading tasks are then stopped) and empties
    // the folder; it forgets the manager and the downloader module. Sends no event.
    void UpdateAllToSqlite() noexcept;
    // The manager is going: the folder and its tasks forget it, so a task or folder the host
    // still holds answers without reaching it.
    void DetachFromMgr() noexcept;
    // Tells the manager's listeners of code for task, whose reference it takes over.
    void NotifyMgr(TaskEventCode code, CComPtr<ITask> task) noexcept;

private:
    // The row first: a row the store keeps would bring the task back at the next start with
    // its files gone, so then nothing else is touched and the store's failure is the answer.
    // Otherwise the download stops (a paused task still holds its downloader, which may keep
    // the working files open) and, when deleteFiles is set, the files go. The task stays in
    // the folder either way.
    HRESULT LetGoOfTask(ITask* task, VARIANT_BOOL deleteFiles) noexcept;
    // The tasks in map order (ascending channel id), so that calls made on them cannot
    // disturb the walk.
    std::vector<CComPtr<ITask>> SnapshotTasks() const;
    // Empties the folder; the tasks it held forget the manager.
    void Clear() noexcept;
    static void ForgetMgr(ITask* task) noexcept;

    long m_folderType = 0;                       // a TaskType, 0 not set
    std::map<long, CComPtr<ITask>> m_mapTask;    // channel id -> task
    std::vector<long> m_vecOrder;                // channel ids in the order added; same set as m_mapTask's keys
    IDownloadTaskMgrOps* m_pMgr = nullptr;       // owning manager, not counted; null until SetMgr
    HMODULE m_hVodModule = nullptr;              // "KyVodDownload.dll" for type 1, never freed; null none
};
