#include "download/KyVodCallbackRelay.h"

#include <memory>
#include <new>

#include "platform/Barrier.h"
#include "platform/Result.h"

HRESULT CKyVodCallbackRelay::Create(HWND target, UINT msg, CKyVodCallbackRelay** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    RETURN_HR_IF_NULL(E_INVALIDARG, target);
    *out = new (std::nothrow) CKyVodCallbackRelay(target, msg);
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
        [&] { return Post(KyVodCallbackRecord::Kind::Progress, progress, progressMax, status, text); });
}

HRESULT STDMETHODCALLTYPE CKyVodCallbackRelay::OnStopBinding(long result, const wchar_t* text) {
    return platform::ComBarrier([&] { return Post(KyVodCallbackRecord::Kind::StopBinding, 0, 0, result, text); });
}

HRESULT CKyVodCallbackRelay::Post(KyVodCallbackRecord::Kind kind, LONGLONG progress, LONGLONG progressMax,
                                  long code, const wchar_t* text) {
    std::unique_ptr<KyVodCallbackRecord> record(new KyVodCallbackRecord());
    record->kind = kind;
    record->progress = progress;
    record->progressMax = progressMax;
    record->code = code;
    record->hasText = text != nullptr;
    if (text) record->text = text;
    record->epoch = m_epoch;
    // Posting under the lock: once Close has returned no report can reach the window.
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    if (!m_target) return S_OK;  // the adapter is gone; the report has no one to go to
    if (!PostMessageW(m_target, m_msg, 0, reinterpret_cast<LPARAM>(record.get()))) {
        HRESULT hr = platform::HrFromLastError();
        platform::TraceFailure(__FILE__, __LINE__, "PostMessageW", hr);
        return hr;
    }
    record.release();  // the window's handler owns it now
    return S_OK;
}

void CKyVodCallbackRelay::Close() noexcept {
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    m_target = nullptr;
}
