/*
 * Keeps the listener list and turns event codes into calls on it. Add, Remove and Clear change the
 * list under the lock, while Broadcast and NotifyPlayingChannel walk a Snapshot with the lock
 * already left. The copies hold their own references, so a listener removed during a walk stays
 * alive and may still get that event.
 */
#include "download/DownloadListeners.h"

#include "platform/DebugTrace.h"

HRESULT DownloadListeners::Add(IDownloadEventFilter* listener) noexcept {
    if (!listener) return S_FALSE;
    CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
    try {
        m_vecListener.emplace_back(listener);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT DownloadListeners::Remove(IDownloadEventFilter* listener) noexcept {
    if (!listener) return S_FALSE;
    CComPtr<IDownloadEventFilter> removed;  // released after the lock is left
    // Locals are destroyed in reverse order, so declaring the lock after removed lets the lock go
    // first. A listener's final release can run its own code, which must not happen under the
    // lock.
    CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
    for (auto it = m_vecListener.begin(); it != m_vecListener.end(); ++it) {
        if (it->p == listener) {
            removed = std::move(*it);
            m_vecListener.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

void DownloadListeners::Clear() noexcept {
    std::vector<CComPtr<IDownloadEventFilter>> released;
    // Declared after released for the same reason as in Remove: the swapped-out references go once
    // the lock is left.
    CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
    released.swap(m_vecListener);
}

std::vector<CComPtr<IDownloadEventFilter>> DownloadListeners::Snapshot() noexcept {
    CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
    try {
        return m_vecListener;
    } catch (...) {
        DebugTrace(L"[DownloadMgr]broadcast: out of memory, listeners not called");
        return {};
    }
}

void DownloadListeners::Broadcast(TaskEventCode code, const TaskEventData& data) noexcept {
    IDispatch* task = data.task;
    // The loop keeps the temporary copy alive until the last call returns. The results of the
    // listeners' calls are ignored, so one that fails does not keep the event from the next.
    for (const CComPtr<IDownloadEventFilter>& l : Snapshot()) {
        switch (code) {
        case kTaskEventItemAdded:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnItemAdd");
            l->OnItemAdd(task);
            break;
        case kTaskEventItemRemoved:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnItemRemove");
            l->OnItemRemove(task);
            break;
        case kTaskEventStarted:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnStartBinding");
            l->OnStartBinding();
            break;
        case kTaskEventProgress:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnProgress");
            l->OnProgress(data.curSize, data.totalSize, data.curSpeed, data.statusCode, data.errorCode, task);
            break;
        case kTaskEventStopped:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnStopBinding");
            l->OnStopBinding(VARIANT_FALSE, data.errorCode, task);
            break;
        case kTaskEventStepChanged:
            DebugTrace(L"[DownloadMgr]broadcast listeners: Step_Change");
            l->OnAttributeChange(kTaskEventStepChanged, task);
            break;
        default:
            // The code is the same for the whole walk, so one without a listener method ends it at
            // the first entry.
            return;
        }
    }
}

void DownloadListeners::NotifyPlayingChannel(long channelId, long catalogId, long channelType, BSTR name,
                                             BSTR hjName) noexcept {
    for (const CComPtr<IDownloadEventFilter>& l : Snapshot())
        l->playingChannelChanged(channelId, catalogId, channelType, name, hjName);
}
