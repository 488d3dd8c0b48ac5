#pragma once
// The callback the downloader is given. It runs on the downloader's thread, copies each
// report and posts it to the adapter's message-only window, so the adapter and its task only
// ever see the reports on the thread that created them.
//
// Data reports come once per chunk read, hundreds of times a second; the adapter needs a
// handful (it samples once a second). The relay posts at most one every kDataReportIntervalMs
// and keeps only the latest of those in between, which it posts before any other kind of
// report, so the order of begin, data, end and stop is kept.
#include <windows.h>
#include <string>

#include "host/IKyVodDownloader.h"
#include "platform/CritSec.h"

// One report on its way to the adapter's thread. Posted as the message's LPARAM; the
// receiver owns it.
struct KyVodCallbackRecord {
    enum class Kind { Progress, StopBinding };
    Kind kind = Kind::Progress;
    LONGLONG progress = 0;     // bytes, progress reports
    LONGLONG progressMax = 0;  // bytes, progress reports
    long code = 0;             // progress status or stop result
    bool hasText = false;      // false: the downloader gave a null text
    std::wstring text;         // copy of the downloader's text
    LONG epoch = 0;            // the relay's epoch when the report was made
};

class CKyVodCallbackRelay final : public IKyDownloadCallBack {
public:
    static constexpr DWORD kDataReportIntervalMs = 100;

    // Reports go to target as message msg. tick: the clock of the data-report interval.
    using TickSource = DWORD(WINAPI*)();
    static HRESULT Create(HWND target, UINT msg, CKyVodCallbackRelay** out, TickSource tick = &GetTickCount) noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IKyDownloadCallBack, from any thread.
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                         const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(long result, const wchar_t* text) override;

    // Nothing is posted once this returns; later reports are dropped.
    void Close() noexcept;
    // Reports made before this call become stale; answers the new epoch.
    LONG NextEpoch() noexcept { return InterlockedIncrement(&m_epoch); }

private:
    CKyVodCallbackRelay(HWND target, UINT msg, TickSource tick) noexcept : m_target(target), m_msg(msg), m_tick(tick) {}
    ~CKyVodCallbackRelay() = default;
    CKyVodCallbackRelay(const CKyVodCallbackRelay&) = delete;
    CKyVodCallbackRelay& operator=(const CKyVodCallbackRelay&) = delete;

    HRESULT Relay(KyVodCallbackRecord::Kind kind, LONGLONG progress, LONGLONG progressMax, long code,
                  const wchar_t* text);
    // Posts a copy of record; under m_lock.
    HRESULT PostLocked(const KyVodCallbackRecord& record);

    volatile LONG m_ref = 1;         // references; deletes itself at 0
    CComAutoCriticalSection m_lock;  // orders the reports and Close
    HWND m_target;                   // the adapter's window (not owned), null once closed
    UINT m_msg;                      // message id of a report
    TickSource m_tick;               // clock of the data-report interval
    volatile LONG m_epoch = 0;       // bumped when the adapter starts the downloader; never negative
    bool m_posted = false;           // a report was posted; m_lastPostTick is valid
    DWORD m_lastPostTick = 0;        // tick of the last post
    bool m_holding = false;          // m_held is a data report not posted yet
    KyVodCallbackRecord m_held;      // the latest data report of the current interval
};
