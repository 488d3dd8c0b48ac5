// The pending list requests of the playlist.
#include "playlist/PlayListPendingRequests.h"

#include <algorithm>

#include "platform/DebugTrace.h"

// A lapsed entry stays stored until something removes it, so its age is tested here as well.
bool CPendingListRequests::IsPending(const PendingListRequest& request, DWORD now) const noexcept {
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const PendingListRequest& entry) {
        return entry.SameList(request) && !Lapsed(entry, now);
    });
}

bool CPendingListRequests::Add(const PendingListRequest& request, DWORD now) noexcept {
    // Dropping the old entry first keeps one entry per list and puts the renewed one at the end,
    // in sending order. If push_back throws, the old entry is gone too.
    Remove(request);
    try {
        PendingListRequest entry = request;
        entry.sentAt = now;
        m_requests.push_back(entry);
        return true;
    } catch (...) {
        DebugTrace(L"PlayList:: pending request %ld not kept: out of memory", request.id);
        return false;
    }
}

bool CPendingListRequests::Remove(const PendingListRequest& request) noexcept {
    auto it = std::find_if(m_requests.begin(), m_requests.end(),
                           [&](const PendingListRequest& entry) { return entry.SameList(request); });
    if (it == m_requests.end()) return false;
    m_requests.erase(it);
    return true;
}

// The vector is in sending order, so the first match is the oldest: with two sub-lists of one id
// pending, the one asked for first goes.
bool CPendingListRequests::RemoveAnySubList(long id, bool local, bool cloud) noexcept {
    auto it = std::find_if(m_requests.begin(), m_requests.end(), [&](const PendingListRequest& entry) {
        return entry.id == id && entry.local == local && entry.cloud == cloud;
    });
    if (it == m_requests.end()) return false;
    m_requests.erase(it);
    return true;
}

// Copies are made before anything is erased, so a failed allocation throws with the list intact.
std::vector<PendingListRequest> CPendingListRequests::TakeExpired(DWORD now) {
    std::vector<PendingListRequest> expired;
    for (const PendingListRequest& entry : m_requests) {
        if (Lapsed(entry, now)) expired.push_back(entry);
    }
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                    [&](const PendingListRequest& entry) { return Lapsed(entry, now); }),
                     m_requests.end());
    return expired;
}

DWORD CPendingListRequests::TimeToNextExpiry(DWORD now) const noexcept {
    DWORD next = INFINITE;
    for (const PendingListRequest& entry : m_requests) {
        const DWORD age = now - entry.sentAt;
        // With a timeout of 30000, an entry sent 12000 ms ago has 18000 left; a lapsed one gives
        // 0, where the subtraction would wrap.
        const DWORD left = age >= m_timeout ? 0 : m_timeout - age;
        next = std::min(next, left);
    }
    return next;
}
