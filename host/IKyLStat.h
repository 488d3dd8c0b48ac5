#pragma once
// The host's statistics service ("KyLStat;1"): one usage key per event.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IKYLSTAT_SLOTS(X)                                                                        \
    HOST_RESERVED_SLOT(X, 7) HOST_RESERVED_SLOT(X, 8) HOST_RESERVED_SLOT(X, 9)                   \
    HOST_RESERVED_SLOT(X, 10) HOST_RESERVED_SLOT(X, 11) HOST_RESERVED_SLOT(X, 12)                \
    HOST_RESERVED_SLOT(X, 13) HOST_RESERVED_SLOT(X, 14) HOST_RESERVED_SLOT(X, 15)                \
    HOST_RESERVED_SLOT(X, 16) HOST_RESERVED_SLOT(X, 17) HOST_RESERVED_SLOT(X, 18)                \
    HOST_RESERVED_SLOT(X, 19) HOST_RESERVED_SLOT(X, 20) HOST_RESERVED_SLOT(X, 21)                \
    HOST_RESERVED_SLOT(X, 22) HOST_RESERVED_SLOT(X, 23) HOST_RESERVED_SLOT(X, 24)                \
    HOST_RESERVED_SLOT(X, 25) HOST_RESERVED_SLOT(X, 26) HOST_RESERVED_SLOT(X, 27)                \
    HOST_RESERVED_SLOT(X, 28) HOST_RESERVED_SLOT(X, 29) HOST_RESERVED_SLOT(X, 30)                \
    HOST_RESERVED_SLOT(X, 31) HOST_RESERVED_SLOT(X, 32) HOST_RESERVED_SLOT(X, 33)                \
    HOST_RESERVED_SLOT(X, 34) HOST_RESERVED_SLOT(X, 35) HOST_RESERVED_SLOT(X, 36)                \
    HOST_RESERVED_SLOT(X, 37) HOST_RESERVED_SLOT(X, 38) HOST_RESERVED_SLOT(X, 39)                \
    HOST_RESERVED_SLOT(X, 40) HOST_RESERVED_SLOT(X, 41) HOST_RESERVED_SLOT(X, 42)                \
    HOST_RESERVED_SLOT(X, 43) HOST_RESERVED_SLOT(X, 44) HOST_RESERVED_SLOT(X, 45)                \
    HOST_RESERVED_SLOT(X, 46) HOST_RESERVED_SLOT(X, 47) HOST_RESERVED_SLOT(X, 48)                \
    HOST_RESERVED_SLOT(X, 49) HOST_RESERVED_SLOT(X, 50) HOST_RESERVED_SLOT(X, 51)                \
    HOST_RESERVED_SLOT(X, 52) HOST_RESERVED_SLOT(X, 53) HOST_RESERVED_SLOT(X, 54)                \
    HOST_RESERVED_SLOT(X, 55) HOST_RESERVED_SLOT(X, 56) HOST_RESERVED_SLOT(X, 57)                \
    HOST_RESERVED_SLOT(X, 58) HOST_RESERVED_SLOT(X, 59) HOST_RESERVED_SLOT(X, 60)                \
    HOST_RESERVED_SLOT(X, 61)                                                                    \
    X(62, SendStat, (BSTR key))

struct IKyLStat : public IDispatch {
    HOST_SLOTS(IKYLSTAT_SLOTS, 7)
};
__CRT_UUID_DECL(IKyLStat, 0x0C5EB2F4, 0x61D6, 0x4286, 0x90, 0x20, 0x07, 0xC7, 0x38, 0xEE, 0xB6, 0x6F)

constexpr wchar_t kStatisticsContract[] = HOST_CONTRACT(L"KyLStat;1");
