/*
 * Places one call at its fixed vtable position, so that a usage key reaches the host's statistics
 * object.
 */
#pragma once
// The host's statistics service ("KyLStat;1"): one usage key per event.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

// 7 + 55 = 62, so the reserved run ends just before SendStat.
#define IKYLSTAT_SLOTS(X)                                                                        \
    HOST_RESERVED_SLOTS(X, 7, 55)                                                                \
    X(62, SendStat, (BSTR key))

struct IKyLStat : public IDispatch {
    HOST_SLOTS(IKYLSTAT_SLOTS, 7)
};
__CRT_UUID_DECL(IKyLStat, 0x0C5EB2F4, 0x61D6, 0x4286, 0x90, 0x20, 0x07, 0xC7, 0x38, 0xEE, 0xB6, 0x6F)

constexpr wchar_t kStatisticsContract[] = HOST_CONTRACT(L"KyLStat;1");
