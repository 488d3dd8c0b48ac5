#pragma once
// The callback the downloader is given. It runs on the downloader's thread, copies each
// report and posts it to the adapter's message-only window, so the adapter and its task only
// ever see the reports on the thread that created them.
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
    // Reports go to target as message msg.
    static HRESULT Create(HWND target, UINT msg, CKyVodCallbackRelay** out) noexcept;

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
    // Progress reports made before this call become stale.
    void NextEpoch() noexcept { InterlockedIncrement(&m_epoch); }
    LONG Epoch() const noexcept { return m_epoch; }

private:
    CKyVodCallbackRelay(HWND target, UINT msg) noexcept : m_target(target), m_msg(msg) {}
    ~CKyVodCallbackRelay() = default;
    CKyVodCallbackRelay(const CKyVodCallbackRelay&) = delete;
    CKyVodCallbackRelay& operator=(const CKyVodCallbackRelay&) = delete;

    HRESULT Post(KyVodCallbackRecord::Kind kind, LONGLONG progress, LONGLONG progressMax, long code,
                 const wchar_t* text);

    volatile LONG m_ref = 1;         // references; deletes itself at 0
    CComAutoCriticalSection m_lock;  // orders Post against Close
    HWND m_target;                   // the adapter's window (not owned), null once closed
    UINT m_msg;                      // message id of a report
    volatile LONG m_epoch = 0;       // bumped when the adapter pauses or stops the downloader
};
