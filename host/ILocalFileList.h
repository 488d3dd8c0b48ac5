#pragma once
// The children of a local folder: a node collection that also finds entries by location.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/INodeCollection.h"

#define ILOCALFILELIST_SLOTS(X)                                                                                          \
    HOST_RESERVED_SLOTS(X, 20, 3)                                                                                        \
    X(23, FindByLocation, (BSTR location, IDispatch** node)) /* among the direct children; S_FALSE and null when none */ \
    HOST_RESERVED_SLOTS(X, 24, 5)                                                                                        \
    X(29, FindInTree, (BSTR location, long depth, IDispatch** node)) /* depth -1: the whole subtree */

struct ILocalFileList : public INodeCollection {
    HOST_SLOTS(ILOCALFILELIST_SLOTS, 20)
};
__CRT_UUID_DECL(ILocalFileList, 0x73925E9B, 0x25CC, 0x4FDC, 0x96, 0x79, 0xC7, 0x92, 0x2F, 0x67, 0xB3, 0x07)
