#pragma once
// Test doubles for the task objects: a manager that records what folders and tasks ask of
// it, and a downloading task that records the calls a folder makes on it.
#include <windows.h>
#include <set>
#include <string>
#include <vector>

#include "download/IDownloadTaskMgrOps.h"
#include "download/ITaskInternal.h"
#include "download/TaskDispatchImpl.h"
#include "download/TaskInfoRecord.h"
#include "platform/ComObject.h"
#include "tamrel.h"

class TaskInfoStore;

// One line per call, shared by the fakes so a test can check the order across objects.
using CallLog = std::vector<std::wstring>;

class FakeMgr : public IDownloadTaskMgrOps {
public:
    explicit FakeMgr(CallLog* log = nullptr, TaskInfoStore* store = nullptr) : m_log(log), m_store(store) {}
    ~FakeMgr() { SysFreeString(m_deleteFailRecords); }

    void BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept override;
    bool BeginNextWaitTask() noexcept override;
    HRESULT RemoveFromSqlite(ITask* task) noexcept override;
    bool AddDeleteFileFailRecord(BSTR entry) noexcept override;
    void DownloadAgain(IFinishTask* task) noexcept override;
    int UpdateTaskInStore(const TaskInfoRecord& record) noexcept override;
    void SaveRecordWhenDue(ITaskInternal* task) noexcept override { task->SaveRecord(); }
    int ReadMaxDownloader() noexcept override { return maxDownloader; }
    bool CountTasksByState(long* running, long* paused, long* waiting, long* failed) noexcept override;
    bool CheckTaskPrivilege(IDownloadingTask* task) noexcept override;
    bool RequestKyPDownloadInfo(long channelId, long catalogId, long startMode, long openEpg, BSTR* clientType,
                                BSTR* vvid, long reserved) noexcept override;
    bool ReleaseKyPDownloadInfo(long channelId) noexcept override;
    void StartKeyExpireTimer(long channelId, IDispatch* playOption) noexcept override;
    bool IsTaskCompletedInStore(long channelId, long catalogId) noexcept override;
    bool OnTaskDownloadOk(IDownloadingTask* task) noexcept override;
    bool ReDownloadTask(IDispatch* task) noexcept override;

    struct Event {
        TaskEventCode code;
        IDispatch* task;  // borrowed identity, compared only
    };
    std::vector<Event> events;
    int beginNextCalls = 0;
    std::vector<long> removedChannels;        // channel ids given to RemoveFromSqlite
    std::set<long> keptRows;                  // channel ids whose rows the store keeps
    std::vector<IFinishTask*> downloadAgain;  // borrowed identities
    std::vector<TaskInfoRecord> updates;
    // What a downloading task is told; its questions go to the log.
    int maxDownloader = 3;
    long runningTasks = 0;                    // what CountTasksByState reports as running
    bool privilegeEnough = true;
    bool requestStarts = true;                // what RequestKyPDownloadInfo answers
    std::set<long> completedChannels;         // channels the store holds a finished row of
    BSTR m_deleteFailRecords = nullptr;       // entries, each followed by a line feed

private:
    void Log(const std::wstring& line) { if (m_log) m_log->push_back(line); }
    CallLog* m_log;          // borrowed, may be null
    TaskInfoStore* m_store;  // borrowed; updates go through it when set
};

// A downloading task as a folder sees it: the real record, with the download operations
// recorded instead of carried out.
class CFakeDownloadingTask : public CComObjectRootEx<CComMultiThreadModel>,
                             public CTaskDispatchImpl<IDownloadingTask, &IID_IDownloadingTask>,
                             public ITaskInternal {
public:
    BEGIN_COM_MAP(CFakeDownloadingTask)
        COM_INTERFACE_ENTRY(IDownloadingTask)
        COM_INTERFACE_ENTRY(ITask)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITaskInternal)
    END_COM_MAP()

    // A task of type 1 with the channel id; the caller owns the one reference.
    static CFakeDownloadingTask* Make(long channelId, CallLog* log = nullptr);

    HRESULT STDMETHODCALLTYPE get_preState(long* pVal) override { *pVal = m_preState; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_preState(long v) override { m_preState = v; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_curState(long* pVal) override { *pVal = m_curState; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_curState(long v) override { m_curState = v; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_currentSize(LONGLONG* pVal) override { *pVal = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_currentSize(LONGLONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeginDownload() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PauseDownload(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AppendChannelType(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDownloadingStep(long step) override;
    HRESULT STDMETHODCALLTYPE get_dt(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dt(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_drag(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_drag(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_url(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_url(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StartDownload() override;
    HRESULT STDMETHODCALLTYPE get_tkCount(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_tkCount(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_curSpeed(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_curSpeed(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AbortDownload() override;
    HRESULT STDMETHODCALLTYPE ReDownload() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PlayOption(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PlayOption(IDispatch*) override { return E_NOTIMPL; }

    ITaskImpl* STDMETHODCALLTYPE GetTaskImpl() override { return this; }
    void STDMETHODCALLTYPE SetVodModule(HMODULE module) override { vodModule = module; }
    long STDMETHODCALLTYPE SaveRecord() override;

    HRESULT startResult = S_OK;   // what StartDownload answers
    HMODULE vodModule = nullptr;  // last module handed over
    long m_preState = 4;
    long m_curState = 4;

private:
    void Log(const std::wstring& line);
    CallLog* m_log = nullptr;  // borrowed, may be null
};

// Makes a finished task (type 2) with the channel id; the caller owns the one reference.
class CFinishTask;
CFinishTask* MakeFinishTask(long channelId);
