#pragma once
// A download that is not finished: the task record, its step, the sizes and speed the
// downloader reports, the player's download information and the adapter to the downloader.
// Lives in the manager's downloading folder. All of it runs on the thread that drives the
// manager; the adapter brings the downloader's reports there first.
#include <windows.h>

#include "download/IKyVodDownloadSink.h"
#include "download/ITaskInternal.h"
#include "download/TaskDispatchImpl.h"
#include "download/TaskEventData.h"
#include "host/IKyPlayOption.h"
#include "platform/ComBSTR.h"
#include "platform/ComObject.h"
#include "tamrel.h"

class CKyVodDownloadObj;

class CDownloadingTask : public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CDownloadingTask, &CLSID_DownloadingTask>,
                         public CTaskDispatchImpl<IDownloadingTask, &IID_IDownloadingTask>,
                         public ITaskInternal,
                         public IKyVodDownloadSink {
public:
    CDownloadingTask() noexcept = default;
    ~CDownloadingTask() noexcept;

    DECLARE_NOT_AGGREGATABLE(CDownloadingTask)

    BEGIN_COM_MAP(CDownloadingTask)
        COM_INTERFACE_ENTRY(IDownloadingTask)
        COM_INTERFACE_ENTRY(ITask)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ITaskInternal)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // IDownloadingTask
    HRESULT STDMETHODCALLTYPE get_preState(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_preState(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_curState(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_curState(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_currentSize(LONGLONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_currentSize(LONGLONG newVal) override;
    HRESULT STDMETHODCALLTYPE BeginDownload() override;
    HRESULT STDMETHODCALLTYPE PauseDownload(VARIANT_BOOL vbNext) override;
    HRESULT STDMETHODCALLTYPE AppendChannelType(long lChannelType) override;
    HRESULT STDMETHODCALLTYPE SetDownloadingStep(long lDtStep) override;
    HRESULT STDMETHODCALLTYPE get_dt(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_dt(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_drag(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_drag(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_url(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_url(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE StartDownload() override;
    HRESULT STDMETHODCALLTYPE get_tkCount(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_tkCount(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_curSpeed(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_curSpeed(long newVal) override;
    HRESULT STDMETHODCALLTYPE AbortDownload() override;
    HRESULT STDMETHODCALLTYPE ReDownload() override;
    HRESULT STDMETHODCALLTYPE get_PlayOption(IDispatch** pVal) override;
    HRESULT STDMETHODCALLTYPE put_PlayOption(IDispatch* newVal) override;

    // ITaskInternal
    ITaskImpl* STDMETHODCALLTYPE GetTaskImpl() override { return this; }
    void STDMETHODCALLTYPE SetVodModule(HMODULE module) override;
    long STDMETHODCALLTYPE SaveRecord() override;

    // IKyVodDownloadSink: the adapter's view of the task.
    long GetChannelId() const override { return m_channelId; }
    const wchar_t* GetOrigName() const override { return m_origName; }
    LONGLONG GetFileSize() const override { return m_fileSize; }
    void PutFileSize(LONGLONG bytes) override { m_fileSize = bytes; }
    void PutCurrentSize(LONGLONG bytes) override { m_currentSize = bytes; }
    long GetCostTime() const override { return m_costTime; }
    void PutCostTime(long ms) override { m_costTime = ms; }
    void PutCurSpeed(long bytesPerSecond) override { m_curSpeed = bytesPerSecond; }
    void MoveToStep(long step) override;
    void TranslateEvent(KyVodTaskEvent code, const KyVodEventValues& values) override;
    void OnDownloadStop() override;

    // Broadcasts code through the manager; without a record, one holding this task and its
    // disableDownload as the error code.
    void TranslateEvent(TaskEventCode code, TaskEventData* data = nullptr) noexcept;
    void ClearDownloadInfo() noexcept;
    bool CheckNeedDownload() noexcept;
    // Writes the task's row after a step change, and while data arrives at most once per
    // kRecordIntervalMs, so a host that ends without writing its tasks back loses little.
    void KeepRecordCurrent(TaskEventCode code) noexcept;
    static constexpr DWORD kRecordIntervalMs = 1000;

private:
    // Moves to step with its events; a failure's stop event begins the next waiting task
    // only when failureBeginsNext.
    void SetStep(long step, bool failureBeginsNext) noexcept;
    // A record holding this task and its disableDownload as the error code.
    TaskEventData OwnEventData() noexcept;
    bool EnsureDownloader(bool logExisting) noexcept;
    void ReleaseDownloader() noexcept;
    HRESULT StartDownloadBody();

    long m_preState = kTaskStepBegun;         // step before the last change
    long m_curState = kTaskStepBegun;         // current step
    CComBSTR m_dt;                            // the player's download values, carried to the downloader
    CComBSTR m_drag;
    CComBSTR m_url;                           // "kyvoddownload://" + the play option's address; null until started
    long m_tkCount = 0;                       // tick count handed to the downloader with the play parameters
    LONGLONG m_currentSize = 0;               // bytes received
    long m_curSpeed = 0;                      // bytes per second as the adapter averaged it
    DWORD m_lastRecordTick = 0;               // GetTickCount when the row was last written while running
    CComPtr<IKyPlayOption> m_PlayOption;      // the player's download information; null none
    CKyVodDownloadObj* m_pDownloader = nullptr;  // the adapter, one reference held; null until first begun
    HMODULE m_hDtModule = nullptr;            // "KyVodDownload.dll" from the folder; not owned
};
