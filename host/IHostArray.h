#pragma once
// The host's array component ("array;1", a new instance each time): a list of variants handed
// to host services.
#include <windows.h>
#include <oaidl.h>

#include "host/ContractId.h"
#include "host/HostSlots.h"

#define IHOSTARRAY_SLOTS(X)                     \
    HOST_RESERVED_SLOT(X, 7)                    \
    X(8, GetCount, (long* count))               \
    X(9, GetItem, (long index, VARIANT* value)) \
    X(10, Append, (VARIANT value))

struct IHostArray : public IDispatch {
    HOST_SLOTS(IHOSTARRAY_SLOTS, 7)
};
__CRT_UUID_DECL(IHostArray, 0x22853785, 0xCCB2, 0x4637, 0xA3, 0x75, 0x7A, 0xA8, 0xC9, 0x42, 0xB7, 0xDB)

constexpr wchar_t kHostArrayContract[] = HOST_CONTRACT(L"array;1");
