/*
 * Runs one download at a time on a worker thread behind a COM object. Start checks its arguments,
 * clears away a finished run, then creates a KyVodTransfer and the thread that executes it. Stop,
 * Pause and the destructor all go through EndRun, which signals the worker and waits for it. The
 * transfer works with this object's stop flag and event, so both have to outlive the thread.
 */
#include "standins/kyvoddownload/KyVodDownloader.h"

#include <new>

#include "standins/kyvoddownload/KyVodLimits.h"

namespace {
volatile LONG g_liveDownloaders = 0;  // objects alive in this process
// sizeof counts the terminating null as well, hence the minus one.
const size_t kPrefixLength = sizeof(KYVOD_ADDRESS_PREFIX) / sizeof(wchar_t) - 1;
}  // namespace

LONG CKyVodDownloader::LiveCount() noexcept { return g_liveDownloaders; }

CKyVodDownloader::CKyVodDownloader() noexcept { InterlockedIncrement(&g_liveDownloaders); }

CKyVodDownloader::~CKyVodDownloader() {
    // Has to finish before the members go, since the worker may still be using the flag, the event
    // and the transfer.
    EndRun();
    InterlockedDecrement(&g_liveDownloaders);
}

HRESULT CKyVodDownloader::CreateInstance(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    CKyVodDownloader* object = new (std::nothrow) CKyVodDownloader();
    if (!object) return E_OUTOFMEMORY;
    // Manual reset: once set, the event stays signalled for every wait of the worker until Start
    // resets it.
    object->m_stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HRESULT hr = object->m_stopEvent ? object->QueryInterface(iid, out) : HRESULT_FROM_WIN32(GetLastError());
    // Drops the creation reference. After a success the caller's reference remains; after a
    // failure this deletes the object.
    object->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE CKyVodDownloader::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IKyVodDownloader))) return E_NOINTERFACE;
    *out = static_cast<IKyVodDownloader*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CKyVodDownloader::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }

ULONG STDMETHODCALLTYPE CKyVodDownloader::Release() {
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

bool CKyVodDownloader::RunActive() const noexcept {
    // A zero-length wait that times out means the thread is still running. A finished thread keeps
    // its handle until EndRun, so the handle alone proves nothing.
    return m_thread && WaitForSingleObject(m_thread.get(), 0) == WAIT_TIMEOUT;
}

void CKyVodDownloader::EndRun() noexcept {
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    if (m_thread) {
        // The flag is set before the event, so a worker woken by the event finds the stop request
        // already there.
        m_stop.store(true, std::memory_order_release);
        SetEvent(m_stopEvent.get());
        WaitForSingleObject(m_thread.get(), INFINITE);
        m_thread.reset();
    }
    // Freed only after the wait above, because the thread runs on this object.
    m_run.reset();
}

HRESULT STDMETHODCALLTYPE CKyVodDownloader::Start(BSTR address, long, BSTR savePath, IKyDownloadCallBack* callback) {
    // SysStringLen is 0 for null, so a null address or path is refused before either is read. The
    // address must be longer than the prefix, which leaves at least one character of source.
    if (!callback || SysStringLen(savePath) == 0 || SysStringLen(address) <= kPrefixLength) return E_INVALIDARG;
    if (_wcsnicmp(address, KYVOD_ADDRESS_PREFIX, kPrefixLength) != 0) return E_INVALIDARG;
    try {
        CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
        // A second Start during a run fails and leaves that run undisturbed.
        if (RunActive()) return HRESULT_FROM_WIN32(ERROR_BUSY);
        // Takes the lock a second time on the same thread, which a Windows critical section
        // allows.
        EndRun();
        // EndRun leaves the flag and event set after a run, so both are cleared before the new
        // thread exists; otherwise it would see a stop request at once.
        ResetEvent(m_stopEvent.get());
        m_stop.store(false, std::memory_order_release);
        std::wstring source(address + kPrefixLength, SysStringLen(address) - kPrefixLength);
        m_run.reset(new KyVodTransfer(std::move(source), std::wstring(savePath, SysStringLen(savePath)), callback,
                                      &m_stop, m_stopEvent.get(), KyVodCurrentLimits()));
        m_thread.reset(CreateThread(nullptr, 0, &KyVodTransfer::ThreadProc, m_run.get(), 0, nullptr));
        if (!m_thread) {
            HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
            // Without a thread the transfer is dropped again, so the object is back to idle and
            // Start can be retried.
            m_run.reset();
            return hr;
        }
        KyVodLog(L"started");
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE CKyVodDownloader::Stop() {
    // Does nothing when no run exists, so repeated calls also return S_OK.
    EndRun();
    KyVodLog(L"stopped");
    return S_OK;
}

// The working files stay; the next Start resumes from them. A run that already ended has
// nothing left to suspend.
HRESULT STDMETHODCALLTYPE CKyVodDownloader::Pause() {
    EndRun();
    KyVodLog(L"paused");
    return S_OK;
}

// The parameters are the player's; this downloader fetches the address alone.
HRESULT STDMETHODCALLTYPE CKyVodDownloader::SetPlayParams(BSTR, VARIANT, long, BSTR, long) { return S_OK; }

// Accepted and ignored, like the setters around it; S_OK lets a caller go through its usual setup
// sequence.
HRESULT STDMETHODCALLTYPE CKyVodDownloader::SetClientParams(BSTR, BSTR, BSTR) { return S_OK; }

HRESULT STDMETHODCALLTYPE CKyVodDownloader::SetFtParam(long) { return S_OK; }

HRESULT STDMETHODCALLTYPE CKyVodDownloader::SetChannelId(LONGLONG) { return S_OK; }
