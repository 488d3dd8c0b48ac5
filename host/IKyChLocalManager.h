#pragma once
// The host's local watch records ("KyChLocalManager;1"): how far each channel was watched and
// when, and which episode of a programme was watched last. Positions and lengths are seconds;
// record times are seconds since 1970 (UTC), 0 for an id without a record.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IKYCHLOCALMANAGER_SLOTS(X)                                                                             \
    HOST_RESERVED_SLOTS(X, 7, 4)                                                                               \
    X(11, GetLastWatchedId, (long programmeId, long* episodeId)) /* 0 or less when none */                     \
    HOST_RESERVED_SLOTS(X, 12, 3)                                                                              \
    X(15, GetPlayPosition, (long id, long* seconds))                                                           \
    X(16, GetDuration, (long id, long* seconds))                                                               \
    HOST_RESERVED_SLOTS(X, 17, 7)                                                                              \
    X(24, GetPositionByText, (BSTR idText, long* position, long* length)) /* a cloud item by its id text */    \
    HOST_RESERVED_SLOTS(X, 25, 2)                                                                              \
    X(27, GetWatchedFlag, (long subId, long* watched)) /* a channel addressed by sub id: watched to the end */ \
    X(28, GetLastWatchedInList, (long programmeId, long subListId, long* episodeId))                           \
    HOST_RESERVED_SLOT(X, 29)                                                                                  \
    X(30, GetRecordTime, (long id, LONGLONG* secondsSince1970))

struct IKyChLocalManager : public IDispatch {
    HOST_SLOTS(IKYCHLOCALMANAGER_SLOTS, 7)
};
__CRT_UUID_DECL(IKyChLocalManager, 0xBBB5EDF9, 0xB848, 0x4A09, 0xB7, 0x43, 0xC5, 0xAB, 0xFF, 0x6A, 0x98, 0x23)

constexpr wchar_t kLocalManagerContract[] = HOST_CONTRACT(L"KyChLocalManager;1");
