#pragma once
// Where the relays of one thread's downloader adapters leave their reports, so that the
// thread takes the reports of every download on one wake-up instead of one message each.
//
// Under Wine a wake-up of the receiving thread costs it more than a whole progress event,
// whatever the message carries. So data reports wait here, the latest per relay, and a timer
// of this thread collects them every kCollectIntervalMs while they come; the timer's message
// is made by the thread's own message retrieval, no thread posts it. Any other report, and
// the first data report once the timer has stopped, posts one wake-up for everything waiting.
//
// The adapters take a sample (a progress event and the task's row) from a data report only
// when more than a second passed since their last one, so the interval is just over a second
// and each tick is measured from the end of the last one's deliveries: every tick then samples
// every running task, and all of them cost the thread one wake-up a second. Work the tasks
// owe at a sample can wait for the end of the collection (AfterThisCollection) and be done
// once for all of them.
#include <windows.h>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CritSec.h"
#include "platform/MessageOnlyWindow.h"

class CKyVodCallbackRelay;

class CKyVodReportMailbox {
public:
    static constexpr DWORD kCollectIntervalMs = 1050;

    // The calling thread's mailbox, made on first use and kept while references to it last.
    // The thread must pump messages; the last Release belongs to it.
    static HRESULT ForThisThread(CKyVodReportMailbox** out) noexcept;

    ULONG AddRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
    ULONG Release() noexcept;

    // From any thread: relay (null: one already waiting) has reports to collect; urgent ones
    // must not wait for the timer. Under the relay's lock, which is taken before this one.
    HRESULT Enlist(CKyVodCallbackRelay* relay, bool urgent) noexcept;

    // On the owner thread: the collection timer runs.
    bool Ticking() const noexcept { return m_ticking; }

    // On a thread while its mailbox hands out reports: call(context) runs once, after the last
    // report of this collection was handled (repeated requests of the same pair run it once).
    // False outside a collection, or without memory: the caller does its work now.
    static bool AfterThisCollection(void (*call)(void*), void* context) noexcept;

private:
    CKyVodReportMailbox() noexcept = default;
    ~CKyVodReportMailbox();
    CKyVodReportMailbox(const CKyVodReportMailbox&) = delete;
    CKyVodReportMailbox& operator=(const CKyVodReportMailbox&) = delete;

    // AddRef unless the count already reached 0 (a mailbox being destroyed on another thread).
    bool TryAddRef() noexcept;
    static LRESULT OnMessage(void* context, UINT msg, WPARAM wp, LPARAM lp);
    // Hands every waiting report to its adapter; a timer tick that finds none stops the timer.
    void Collect(bool tick) noexcept;
    // (Re)starts the collection timer, a whole interval from now; under m_lock.
    void StartTimer() noexcept;

    volatile LONG m_ref = 1;                       // references; deletes itself at 0
    platform::MessageOnlyWindow m_window;          // the owner thread's wake-ups and timer
    CKyVodReportMailbox* m_nextMailbox = nullptr;  // next in the list of every thread's mailbox
    // Guards the three below; m_ticking is written on the owner thread only.
    CComAutoCriticalSection m_lock;
    std::vector<CComPtr<CKyVodCallbackRelay>> m_waiting;  // relays with reports, by their first report
    bool m_wakePosted = false;                     // a wake-up is queued and not yet handled
    bool m_ticking = false;                        // the collection timer runs
};
