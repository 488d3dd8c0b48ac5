#pragma once
// The host's programme reminders (channel manager factory slot 31): bookings of programmes of
// the live TV guide, keyed by a text the caller makes from the channel and the start.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define IEPGREMINDER_SLOTS(X)                                                                                                                                      \
    HOST_RESERVED_SLOT(X, 7)                                                                                                                                       \
    X(8, RemoveReminder, (BSTR key, BSTR title, long* result))                                                                                                     \
    X(9, HasReminder, (BSTR key, VARIANT_BOOL* exists))                                                                                                            \
    HOST_RESERVED_SLOT(X, 10)                                                                                                                                      \
    X(11, AddReminder, (BSTR key, BSTR title, BSTR link, BSTR start, BSTR end, long reserved, long channelId, long* result)) /* start and end as "yyyymmddhhmm" */

struct IEpgReminder : public IDispatch {
    HOST_SLOTS(IEPGREMINDER_SLOTS, 7)
};
__CRT_UUID_DECL(IEpgReminder, 0xE45D305C, 0xCF83, 0x4971, 0xBB, 0x08, 0x37, 0xC5, 0x46, 0x7C, 0xA4, 0xD0)
