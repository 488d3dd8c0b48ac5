#include "download/KyVodCallbackRelay.h"

#include <memory>
#include <new>

#include "platform/Barrier.h"
#include "platform/Result.h"

HRESULT CKyVodCallbackRelay::Create(HWND target, UINT msg, CKyVodCallbackRelay** out, TickSource tick) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, target);
    *out = new (std::nothrow) CKyVodCallbackRelay(target, msg, tick ? tick : &GetTickCount);
    RETURN_IF_NULL_ALLOC(*out);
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
    // Under the lock: once Close has returned no report can reach the window.
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    if (!m_target) return S_OK;  // the adapter is gone; the report has no one to go to
    KyVodCallbackRecord record;
    KyVodCallbackRecord& report = kind == KyVodCallbackRecord::Kind::Progress && code == kKyVodStatusData ? m_held : record;
    report.kind = kind;
    report.progress = progress;
    report.progressMax = progressMax;
    report.code = code;
    report.hasText = text != nullptr;
    if (text) report.text.assign(text); else report.text.clear();
    report.epoch = m_epoch;
    const DWORD now = m_tick();
    if (&report == &m_held) {
        // A newer data report replaces the one held; it is posted once the interval is over.
        m_holding = m_posted && now - m_lastPostTick < kDataReportIntervalMs;
        if (m_holding) return S_OK;
    } else if (m_holding) {
        m_holding = false;
        RETURN_IF_FAILED(PostLocked(m_held));
    }
    m_posted = true;
    m_lastPostTick = now;
    return PostLocked(report);
}

HRESULT CKyVodCallbackRelay::PostLocked(const KyVodCallbackRecord& record) {
    std::unique_ptr<KyVodCallbackRecord> copy(new KyVodCallbackRecord(record));
    if (!PostMessageW(m_target, m_msg, 0, reinterpret_cast<LPARAM>(copy.get()))) {
        HRESULT hr = platform::HrFromLastError();
        platform::TraceFailure(__FILE__, __LINE__, "PostMessageW", hr);
        return hr;
    }
    copy.release();  // the window's handler owns it now
    return S_OK;
}

void CKyVodCallbackRelay::Close() noexcept {
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    m_target = nullptr;
    m_holding = false;
}
