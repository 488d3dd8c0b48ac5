#pragma once
// The manager's event listeners in registration order, with the lock that guards them. A
// listener may stand in the list more than once. Every walk goes over a copy taken under the
// lock, so a listener may add or remove listeners (itself included) from inside its call.
#include <windows.h>
#include <vector>

#include "download/TaskEventData.h"
#include "platform/ComPtr.h"
#include "platform/CritSec.h"
#include "tamrel.h"

class DownloadListeners {
public:
    DownloadListeners() noexcept = default;
    DownloadListeners(const DownloadListeners&) = delete;
    DownloadListeners& operator=(const DownloadListeners&) = delete;

    // S_FALSE for null; E_OUTOFMEMORY when the list cannot grow.
    HRESULT Add(IDownloadEventFilter* listener) noexcept;
    // Removes the first entry of listener; S_FALSE for null or when it is not listed.
    HRESULT Remove(IDownloadEventFilter* listener) noexcept;
    // Drops every listener; their references are released outside the lock.
    void Clear() noexcept;
    // Calls each listener's method for code with data's values. Codes without a listener
    // method (128, 512) reach nobody.
    void Broadcast(TaskEventCode code, const TaskEventData& data) noexcept;
    // playingChannelChanged on each listener, once per entry.
    void NotifyPlayingChannel(long channelId, long catalogId, long channelType, BSTR name, BSTR hjName) noexcept;

private:
    // The listeners now, empty when memory ran out.
    std::vector<CComPtr<IDownloadEventFilter>> Snapshot() noexcept;

    std::vector<CComPtr<IDownloadEventFilter>> m_vecListener;  // in registration order, repeats kept
    CComAutoCriticalSection m_csListener;                       // guards m_vecListener; re-entrant
};
