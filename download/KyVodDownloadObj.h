#pragma once
// The adapter between one downloading task and its downloader object in "KyVodDownload.dll".
// It passes the task's parameters and start call to the downloader and turns the downloader's
// reports into the task's sizes, step, cost time and averaged speed, and into task events.
//
// Threading: the downloader reports on a thread of its own. The adapter gives it a relay that
// leaves each report in the mailbox of the thread that called Create, and handles them there
// only, so the task needs no lock. Create, the calls, SetTask and the last Release belong to
// that thread.
#include <windows.h>
#include <oaidl.h>
#include <vector>

#include "download/IKyVodDownloadSink.h"
#include "download/KyVodCallbackRelay.h"
#include "host/IKyVodDownloader.h"
#include "platform/ComPtr.h"

class CKyVodDownloadObj final : public IKyDownloadCallBack, private IKyVodReportTarget {
public:
    using TickSource = DWORD(WINAPI*)();

    // Makes an adapter and its downloader from module (the loaded downloader DLL). On success
    // *out holds the adapter's first reference, for the task. False when module or task is
    // null or the downloader cannot be made.
    static bool Create(CKyVodDownloadObj** out, HMODULE module, IKyVodDownloadSink* task);

    // The task the reports go to; null detaches it, after which reports do nothing.
    void SetTask(IKyVodDownloadSink* task) noexcept { m_pTask = task; }

    // False without a downloader or when the downloader refuses.
    bool Start(BSTR url, long reserved, BSTR savePath, LONGLONG channelId);
    bool Stop();
    bool Pause();
    bool SetPlayParams(BSTR param1, const VARIANT& param2, long param3, BSTR param4, long tkCount);
    bool SetClientParams(BSTR clientType, BSTR vvid, BSTR clientParam);
    bool SetFtParam(long ftParam);

    // Keeps sample (bytes per second) among the last five and answers their mean.
    float AverageSpeed(float sample);
    // The sampling clock; GetTickCount unless a test drives it.
    void SetTickSource(TickSource tick) noexcept { m_tick = tick ? tick : &GetTickCount; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IKyDownloadCallBack. On the creating thread a report is handled at once; from any other
    // thread it is posted there first.
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                         const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(long result, const wchar_t* text) override;

private:
    CKyVodDownloadObj() noexcept = default;
    ~CKyVodDownloadObj();
    CKyVodDownloadObj(const CKyVodDownloadObj&) = delete;
    CKyVodDownloadObj& operator=(const CKyVodDownloadObj&) = delete;

    HRESULT CreateDownloader(HMODULE module);
    // Pause or Stop: the downloader's end of the run, with the run's reports made stale.
    bool EndRun(HRESULT (STDMETHODCALLTYPE IKyVodDownloader::*end)());
    // IKyVodReportTarget: a report the relay made on the downloader's thread.
    void DeliverReport(const KyVodCallbackRecord& record) override;
    void Deliver(const KyVodCallbackRecord& record);

    void HandleProgress(LONGLONG progress, LONGLONG progressMax, long status, const wchar_t* text);
    void HandleStopBinding(long result, const wchar_t* text);
    void OnDataBegin(LONGLONG progress, LONGLONG progressMax);
    void OnSegment(LONGLONG progress, LONGLONG progressMax);
    void OnData(LONGLONG progress, LONGLONG progressMax, const wchar_t* text);
    void OnDataEnd(LONGLONG progress);
    DWORD Elapsed() const;
    void AddCostTime(DWORD elapsed);

    CComPtr<IKyVodDownloader> m_pDownloader;   // the downloader object; null until created
    IKyVodDownloadSink* m_pTask = nullptr;     // the task served; not counted (the task owns the adapter)
    volatile LONG m_ref = 0;                   // references; Create takes the first
    float m_averageSpeed = 0;                  // bytes per second, mean of m_speedSamples
    std::vector<float> m_speedSamples;         // bytes per second, at most 5, oldest first
    float m_curSpeed = 0;                      // bytes per second at the last data sample
    DWORD m_lastTick = 0;                      // tick of the last sample; valid while m_clockStarted
    LONGLONG m_lastSize = 0;                   // bytes received at the last sample
    bool m_clockStarted = false;               // the first data-begins report came
    TickSource m_tick = &GetTickCount;         // the sampling clock
    CComPtr<CKyVodCallbackRelay> m_relay;      // what the downloader calls; closed when the adapter goes
    static constexpr LONG kNoRun = -1;         // m_runEpoch while paused or stopped
    LONG m_runEpoch = 0;                       // relay epoch of the run whose progress counts; kNoRun none
    DWORD m_ownerThread = GetCurrentThreadId();  // the creating thread, where reports are handled
};
