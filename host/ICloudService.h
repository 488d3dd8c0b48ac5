#pragma once
// The host's cloud service (channel manager factory slot 50): the user's cloud space as a list
// of tasks and folders; a cloud folder's children answer the same interface.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define ICLOUDSERVICE_SLOTS(X)                                                                                   \
    HOST_RESERVED_SLOT(X, 7)                                                                                     \
    X(8, GetCount, (long* count))                                                                                \
    HOST_RESERVED_SLOTS(X, 9, 2)                                                                                 \
    X(11, GetItem, (long index, IDispatch** node)) /* answers ICloudTaskInfo */                                  \
    HOST_RESERVED_SLOTS(X, 12, 9)                                                                                \
    X(21, FindNode, (BSTR pathId, long depth, IDispatch** node)) /* by task id text; depth -1: the whole tree */ \
    HOST_RESERVED_SLOT(X, 22)                                                                                    \
    X(23, OnLogout, ()) /* forgets the listing of the user who left */

struct ICloudService : public IDispatch {
    HOST_SLOTS(ICLOUDSERVICE_SLOTS, 7)
};
__CRT_UUID_DECL(ICloudService, 0x9969993F, 0xBDCB, 0x4FDA, 0x86, 0xE2, 0xCE, 0x5A, 0xE9, 0x2D, 0xBA, 0xB9)
