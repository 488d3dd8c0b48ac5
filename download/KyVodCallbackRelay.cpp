#include "download/KyVodCallbackRelay.h"

#include <new>
#include <utility>

#include "platform/Barrier.h"
#include "platform/Result.h"

HRESULT CKyVodCallbackRelay::Create(IKyVodReportTarget* target, CKyVodCallbackRelay** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, target);
    CComPtr<CKyVodReportMailbox> mailbox;
    RETURN_IF_FAILED(CKyVodReportMailbox::ForThisThread(&mailbox));
    CKyVodCallbackRelay* relay = new (std::nothrow) CKyVodCallbackRelay(target);
    RETURN_IF_NULL_ALLOC(relay);
    relay->m_mailbox = std::move(mailbox);
    *out = relay;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CKyVodCallbackRelay::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IKyDownloadCallBack))) return E_NOINTERFACE;
    *out = static_cast<IKyDownloadCallBack*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKyVodCallbackRelay::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }

ULONG STDMETHODCALLTYPE CKyVodCallbackRelay::Release() {
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT STDMETHODCALLTYPE CKyVodCallbackRelay::OnProgress(LONGLONG progress, LONGLONG progressMax, long status,
                                                          const wchar_t* text) {
    return platform::ComBarrier(
        [&] { return Relay(KyVodCallbackRecord::Kind::Progress, progress, progressMax, status, text); });
}

HRESULT STDMETHODCALLTYPE CKyVodCallbackRelay::OnStopBinding(long result, const wchar_t* text) {
    return platform::ComBarrier([&] { return Relay(KyVodCallbackRecord::Kind::StopBinding, 0, 0, result, text); });
}

HRESULT CKyVodCallbackRelay::Relay(KyVodCallbackRecord::Kind kind, LONGLONG progress, LONGLONG progressMax,
                                   long code, const wchar_t* text) {
    // Under the lock: once Close has returned no report can reach the adapter.
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    if (!m_target) return S_OK;  // the adapter is gone; the report has no one to go to
    KyVodCallbackRecord record;
    record.kind = kind;
    record.code = code;
    const bool data = record.IsData();
    // A data report right behind another replaces it: only the latest is worth handling.
    const bool replace = data && !m_waiting.empty() && m_waiting.back().IsData();
    KyVodCallbackRecord& report = replace ? m_waiting.back() : record;
    if (text) report.text.assign(text); else report.text.clear();
    report.hasText = text != nullptr;
    report.progress = progress;
    report.progressMax = progressMax;
    report.epoch = m_epoch;
    if (!replace) m_waiting.push_back(std::move(record));
    // Data reports wait for the mailbox's next collection; any other report asks for one now.
    if (m_enlisted && data) return S_OK;
    RETURN_IF_FAILED(m_mailbox->Enlist(m_enlisted ? nullptr : this, !data));
    m_enlisted = true;
    return S_OK;
}

void CKyVodCallbackRelay::DeliverWaiting() noexcept {
    size_t count = 0;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
        m_enlisted = false;  // reports from now on enlist again, for a later collection
        count = m_waiting.size();
    }
    // One at a time from the front: a message loop run while the adapter handles a report
    // may collect again, and must find the next report, not a later one.
    for (size_t i = 0; i < count; ++i) {
        KyVodCallbackRecord report;
        IKyVodReportTarget* target = nullptr;
        {
            CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
            if (!m_target || m_waiting.empty()) return;
            report = std::move(m_waiting.front());
            m_waiting.erase(m_waiting.begin());
            target = m_target;
        }
        target->DeliverReport(report);  // may close this relay; the loop checks first
    }
}

void CKyVodCallbackRelay::Close() noexcept {
    CComPtr<CKyVodReportMailbox> mailbox;  // released after the lock is left
    std::vector<KyVodCallbackRecord> dropped;
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    m_target = nullptr;
    mailbox = std::move(m_mailbox);
    dropped.swap(m_waiting);
}
