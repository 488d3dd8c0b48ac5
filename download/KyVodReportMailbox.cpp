#include "download/KyVodReportMailbox.h"

#include <new>
#include <utility>

#include "download/KyVodCallbackRelay.h"
#include "platform/Result.h"

namespace {

const UINT kWakeMessage = WM_APP + 1;  // collect now; no parameters
const UINT_PTR kCollectTimer = 1;

// Every thread's mailbox; a thread has one at a time unless one is being destroyed.
CComAutoCriticalSection g_mailboxesLock;
CKyVodReportMailbox* g_firstMailbox = nullptr;  // not owned: each mailbox unlinks itself

// The work owed at the end of the collection running on this thread; a collection run from a
// message loop inside another has its own and puts the outer one back when it ends.
struct AfterCollection {
    std::vector<std::pair<void (*)(void*), void*>> calls;  // in the order first asked
};
thread_local AfterCollection* t_afterCollection = nullptr;  // null outside a collection

}  // namespace

HRESULT CKyVodReportMailbox::ForThisThread(CKyVodReportMailbox** out) noexcept {
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    const DWORD thread = GetCurrentThreadId();
    {
        CComCritSecLock<CComAutoCriticalSection> lock(g_mailboxesLock);
        for (CKyVodReportMailbox* m = g_firstMailbox; m; m = m->m_nextMailbox) {
            if (m->m_window.ownerThread() == thread && m->TryAddRef()) {
                *out = m;
                return S_OK;
            }
        }
    }
    CComPtr<CKyVodReportMailbox> mailbox;
    mailbox.Attach(new (std::nothrow) CKyVodReportMailbox());
    RETURN_IF_NULL_ALLOC(mailbox.p);
    RETURN_IF_FAILED(mailbox->m_window.Create(&CKyVodReportMailbox::OnMessage, mailbox.p));
    {
        CComCritSecLock<CComAutoCriticalSection> lock(g_mailboxesLock);
        mailbox->m_nextMailbox = g_firstMailbox;
        g_firstMailbox = mailbox.p;
    }
    *out = mailbox.Detach();
    return S_OK;
}

CKyVodReportMailbox::~CKyVodReportMailbox() {
    {
        CComCritSecLock<CComAutoCriticalSection> lock(g_mailboxesLock);
        for (CKyVodReportMailbox** link = &g_firstMailbox; *link; link = &(*link)->m_nextMailbox) {
            if (*link == this) {
                *link = m_nextMailbox;
                break;
            }
        }
    }
    if (m_ticking && m_window.IsOwnerThread()) KillTimer(m_window.hwnd(), kCollectTimer);
    m_window.Destroy();  // a wake-up still queued finds no mailbox
}

ULONG CKyVodReportMailbox::Release() noexcept {
    const LONG n = InterlockedDecrement(&m_ref);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

bool CKyVodReportMailbox::TryAddRef() noexcept {
    for (;;) {
        const LONG n = m_ref;
        if (n == 0) return false;
        if (InterlockedCompareExchange(&m_ref, n + 1, n) == n) return true;
    }
}

HRESULT CKyVodReportMailbox::Enlist(CKyVodCallbackRelay* relay, bool urgent) noexcept {
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    try {
        if (relay) m_waiting.emplace_back(relay);
    } catch (const std::bad_alloc&) {
        // The relay keeps its reports and enlists again with its next one.
        platform::TraceFailure(__FILE__, __LINE__, "m_waiting.emplace_back", E_OUTOFMEMORY);
        return E_OUTOFMEMORY;
    }
    if (m_wakePosted || (m_ticking && !urgent)) return S_OK;
    if (!PostMessageW(m_window.hwnd(), kWakeMessage, 0, 0)) {
        const HRESULT hr = platform::HrFromLastError();
        platform::TraceFailure(__FILE__, __LINE__, "PostMessageW", hr);
        return hr;
    }
    m_wakePosted = true;
    return S_OK;
}

LRESULT CKyVodReportMailbox::OnMessage(void* context, UINT msg, WPARAM wp, LPARAM) {
    auto* self = static_cast<CKyVodReportMailbox*>(context);
    if (!self) return 0;
    if (msg == kWakeMessage) self->Collect(false);
    else if (msg == WM_TIMER && wp == kCollectTimer) self->Collect(true);
    return 0;
}

bool CKyVodReportMailbox::AfterThisCollection(void (*call)(void*), void* context) noexcept {
    AfterCollection* after = t_afterCollection;
    if (!after || !call) return false;
    for (const auto& c : after->calls)
        if (c.first == call && c.second == context) return true;
    try {
        after->calls.emplace_back(call, context);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CKyVodReportMailbox::Collect(bool tick) noexcept {
    // Held for the call: an adapter handling a report may release the last relay of this
    // thread, and with it this mailbox.
    CComPtr<CKyVodReportMailbox> keep(this);
    std::vector<CComPtr<CKyVodCallbackRelay>> relays;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
        if (!tick) m_wakePosted = false;
        relays.swap(m_waiting);
        if (tick && relays.empty()) {
            // Nothing came for a whole interval: the next report wakes the thread itself.
            KillTimer(m_window.hwnd(), kCollectTimer);
            m_ticking = false;
            return;
        }
        // Reports come: the ones to follow wait for the timer.
        if (!m_ticking && !relays.empty()) StartTimer();
    }
    AfterCollection after;
    AfterCollection* outer = t_afterCollection;
    t_afterCollection = &after;
    for (const CComPtr<CKyVodCallbackRelay>& relay : relays) relay->DeliverWaiting();
    t_afterCollection = outer;
    for (const auto& c : after.calls) c.first(c.second);
    if (!tick) return;
    // A tick is set again from now, so the next comes a whole interval after the samples this
    // one took, however late it ran. A wake-up between ticks leaves the timer alone: the other
    // relays' next samples stay due at the next tick.
    CComCritSecLock<CComAutoCriticalSection> lock(m_lock);
    if (m_ticking) StartTimer();
}

void CKyVodReportMailbox::StartTimer() noexcept {
    m_ticking = SetTimer(m_window.hwnd(), kCollectTimer, kCollectIntervalMs, nullptr) != 0;
    // Without the timer every report posts a wake-up, as if the timer had just stopped.
    if (!m_ticking) platform::TraceFailure(__FILE__, __LINE__, "SetTimer", platform::HrFromLastError());
}
