#pragma once
// The callback the downloader is given. It runs on the downloader's thread, copies each
// report and leaves it in the mailbox of the thread that made the adapter, which hands it to
// the adapter there, so the adapter and its task only ever see the reports on that thread.
//
// Data reports come once per chunk read, hundreds of times a second; the adapter needs a
// handful (it samples once a second). A data report replaces the one still waiting behind the
// last other report, so the adapter gets the latest at each collection, and the order of
// begin, data, end and stop is kept.
#include <windows.h>
#include <string>
#include <vector>

#include "download/KyVodReportMailbox.h"
#include "host/IKyVodDownloader.h"
#include "platform/ComPtr.h"
#include "platform/CritSec.h"

// One report on its way to the adapter's thread.
struct KyVodCallbackRecord {
    enum class Kind { Progress, StopBinding };
    Kind kind = Kind::Progress;
    LONGLONG progress = 0;     // bytes, progress reports
    LONGLONG progressMax = 0;  // bytes, progress reports
    long code = 0;             // progress status or stop result
    bool hasText = false;      // false: the downloader gave a null text
    std::wstring text;         // copy of the downloader's text
    LONG epoch = 0;            // the relay's epoch when the report was made

    bool IsData() const noexcept { return kind == Kind::Progress && code == kKyVodStatusData; }
};

// What a relay hands its reports to, on its mailbox's thread.
struct IKyVodReportTarget {
    virtual void DeliverReport(const KyVodCallbackRecord& record) = 0;

protected:
    ~IKyVodReportTarget() = default;
};

class CKyVodCallbackRelay final : public IKyDownloadCallBack {
public:
    // Reports go to target (borrowed until Close) through the calling thread's mailbox.
    static HRESULT Create(IKyVodReportTarget* target, CKyVodCallbackRelay** out) noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IKyDownloadCallBack, from any thread.
    HRESULT STDMETHODCALLTYPE OnStartBinding() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                         const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE OnStopBinding(long result, const wchar_t* text) override;

    // On the mailbox's thread. Nothing reaches the target once this returns; later reports
    // are dropped, and so are those still waiting.
    void Close() noexcept;
    // Reports made before this call become stale; answers the new epoch.
    LONG NextEpoch() noexcept { return InterlockedIncrement(&m_epoch); }

    // On the mailbox's thread: hands the target, oldest first, the reports that wait now.
    void DeliverWaiting() noexcept;

private:
    CKyVodCallbackRelay(IKyVodReportTarget* target) noexcept : m_target(target) {}
    ~CKyVodCallbackRelay() = default;
    CKyVodCallbackRelay(const CKyVodCallbackRelay&) = delete;
    CKyVodCallbackRelay& operator=(const CKyVodCallbackRelay&) = delete;

    HRESULT Relay(KyVodCallbackRecord::Kind kind, LONGLONG progress, LONGLONG progressMax, long code,
                  const wchar_t* text);

    volatile LONG m_ref = 1;                     // references; deletes itself at 0
    CComAutoCriticalSection m_lock;              // orders the reports, their delivery and Close
    IKyVodReportTarget* m_target;                // the adapter (not owned), null once closed
    CComPtr<CKyVodReportMailbox> m_mailbox;      // the adapter's thread's; null once closed
    volatile LONG m_epoch = 0;                   // bumped when the adapter starts the downloader; never negative
    bool m_enlisted = false;                     // the mailbox will call DeliverWaiting
    std::vector<KyVodCallbackRecord> m_waiting;  // reports not handed over yet, oldest first
};
