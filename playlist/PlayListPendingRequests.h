#pragma once
// The list requests the playlist has sent to the host's channel manager and not yet seen
// answered: a programme's episodes, a local folder's files, a cloud folder's listing. A row
// whose request is in flight shows the loading mark; the same request is not sent twice.
//
// The host answers through its update events, but it may answer late, twice or never: an
// entry lapses after its time, so that a row does not stay "loading" for the window's life
// and the user can ask again.
#include <windows.h>
#include <vector>

// What a request asks for. Episode lists are told apart by their sub-list too: the same
// programme asked for with another sub-list is another list.
struct PendingListRequest {
    long id = 0;          // programme, local folder or cloud task id
    long subList = 0;     // the programme's sub-list id; -1 for a local folder, 0 for a cloud folder
    bool local = false;   // a local folder's files
    bool cloud = false;   // a cloud folder's listing
    DWORD sentAt = 0;     // GetTickCount when it went out

    bool SameList(const PendingListRequest& other) const noexcept {
        return id == other.id && subList == other.subList && local == other.local && cloud == other.cloud;
    }
};

class CPendingListRequests {
public:
    // How long the host gets to answer before a request counts as failed, in milliseconds.
    static constexpr DWORD kDefaultTimeout = 30000;

    explicit CPendingListRequests(DWORD timeout = kDefaultTimeout) noexcept : m_timeout(timeout) {}

    // Whether the same list was asked for less than the timeout before `now`.
    bool IsPending(const PendingListRequest& request, DWORD now) const noexcept;
    // Remembers the request as sent at `now` (a lapsed entry for the same list is replaced).
    // False when it could not be stored.
    bool Add(const PendingListRequest& request, DWORD now) noexcept;
    // Forgets the first entry for the same list; false when there was none.
    bool Remove(const PendingListRequest& request) noexcept;
    // Forgets the oldest entry of the id and kind whatever its sub-list, for answers that do
    // not say which sub-list they are for; false when there was none.
    bool RemoveAnySubList(long id, bool local, bool cloud) noexcept;
    // Takes out the entries whose time ran out at `now`, oldest first.
    std::vector<PendingListRequest> TakeExpired(DWORD now);
    // Milliseconds from `now` until the next entry runs out (0 when one has), INFINITE for none.
    DWORD TimeToNextExpiry(DWORD now) const noexcept;
    bool Empty() const noexcept { return m_requests.empty(); }
    void Clear() noexcept { m_requests.clear(); }
    DWORD Timeout() const noexcept { return m_timeout; }

private:
    bool Lapsed(const PendingListRequest& request, DWORD now) const noexcept {
        return now - request.sentAt >= m_timeout;  // unsigned difference survives the tick wrap
    }

    std::vector<PendingListRequest> m_requests;  // in the order they were sent
    DWORD m_timeout;                             // milliseconds an entry stays pending
};
