// The manager's listeners: registration and the broadcast of task events.
#include "download/KyDownloadTaskMgr.h"

#include "platform/Barrier.h"
#include "platform/DebugTrace.h"

// Keeps the registered listeners in m_vecListener, guarded by m_csListener, and delivers task
// events to them. Registration holds a reference to the listener until a matching removal. A
// broadcast copies the list under the lock, calls the listeners outside it, and only then does the
// manager's own follow-up, such as starting the next waiting task. requestEvent bypasses the list
// and tells a single listener which channel is playing.
STDMETHODIMP CKyDownloadTaskMgr::AddDownloadEventListener(IDownloadEventFilter* pLitener) {
    if (!pLitener) return S_FALSE;
    return platform::ComBarrier([&]() -> HRESULT {
        CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
        // There is no check for duplicates: a listener added twice is called twice per event and
        // needs two removals.
        m_vecListener.emplace_back(pLitener);
        return S_OK;
    });
}

STDMETHODIMP CKyDownloadTaskMgr::RemoveDownloadEventListener(IDownloadEventFilter* pListener) {
    if (!pListener) return S_FALSE;
    // Declared before the lock because locals are destroyed in reverse order. The last Release may
    // run the listener's own code, which must not happen inside the lock.
    CComPtr<IDownloadEventFilter> removed;  // released after the lock is left
    CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
    for (auto it = m_vecListener.begin(); it != m_vecListener.end(); ++it) {
        // Compares raw pointers, so the caller must pass the same interface pointer it registered.
        // One call removes one entry.
        if (it->p == pListener) {
            removed = std::move(*it);
            m_vecListener.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

void CKyDownloadTaskMgr::BroadcastEvent(TaskEventCode code, TaskEventData* data) noexcept {
    if (!data || !data->task) return;
    // An own reference keeps the task alive until the end, even if a listener drops the last other
    // one.
    CComPtr<IDispatch> task = data->task;
    // The walk goes over a snapshot taken under the lock, so a listener may add or remove
    // listeners (itself included) from inside its call without invalidating the walk.
    std::vector<CComPtr<IDownloadEventFilter>> listeners;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(m_csListener);
        try {
            listeners = m_vecListener;
        } catch (...) {
            DebugTrace(L"[DownloadMgr]broadcast: out of memory, event %d dropped", static_cast<int>(code));
            // Leaves the whole method, so the follow-up after the loop is skipped too.
            return;
        }
    }
    // A listener removed during the walk may still receive this event, since the snapshot keeps it
    // alive.
    for (const CComPtr<IDownloadEventFilter>& l : listeners) {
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
            l->OnProgress(data->curSize, data->totalSize, data->curSpeed, data->statusCode, data->errorCode, task);
            break;
        case kTaskEventStopped:
            DebugTrace(L"[DownloadMgr]broadcast listeners: OnStopBinding");
            l->OnStopBinding(VARIANT_FALSE, data->errorCode, task);
            break;
        case kTaskEventStepChanged:
            DebugTrace(L"[DownloadMgr]broadcast listeners: Step_Change");
            l->OnAttributeChange(kTaskEventStepChanged, task);
            break;
        // kTaskEventAlreadyFinished ends up here: listeners get no direct call for it, and the
        // work is done after the loop.
        default:
            break;
        }
    }
    // A stopped task frees a slot. Listeners have heard of the stop before the next task begins.
    if (code == kTaskEventStopped) BeginNextWaitTask();
    if (code == kTaskEventAlreadyFinished) {
        CComQIPtr<ITask> asTask(task);
        long channelId = 0;
        if (asTask) asTask->get_channelId(&channelId);
        DebugTrace(L"[DownloadMgr]boradcast listeners: one task is finished,channelId=%d", channelId);
        CComQIPtr<IDownloadingTask> downloading(task);
        if (downloading) OnTaskFinished(downloading);
    }
}

STDMETHODIMP CKyDownloadTaskMgr::requestEvent(long lEvent, IDownloadEventFilter* pListener) {
    if (!pListener) return S_FALSE;
    DebugTrace(L"[DownloadMgr]post current playing event to listener=%d", static_cast<int>(reinterpret_cast<INT_PTR>(pListener)));
    if (lEvent != kTaskEventCurrentPlaying) return S_OK;
    // The call takes BSTRs, so the stored names are copied; the copies are freed when the method
    // returns.
    CComBSTR name(m_strCurName.c_str());
    CComBSTR hjName(m_strCurHjName.c_str());
    pListener->playingChannelChanged(m_nCurChannelId, m_nCurCatalogId, m_nCurChannelType, name, hjName);
    return S_OK;
}
