#pragma once
// A list of host nodes: the answer to a search, the hot keys, a catalogue's children.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define INODECOLLECTION_SLOTS(X)                                \
    X(7, GetItem, (long index, IDispatch** node))               \
    X(8, GetCount, (long* count))                               \
    HOST_RESERVED_SLOT(X, 9)                                    \
    X(10, FindNode, (long kind, long id, IDispatch** node))     \
    HOST_RESERVED_SLOTS(X, 11, 8)                               \
    X(19, GetOwner, (IDispatch** owner))

struct INodeCollection : public IDispatch {
    HOST_SLOTS(INODECOLLECTION_SLOTS, 7)
};
__CRT_UUID_DECL(INodeCollection, 0x770920FF, 0x93F0, 0x475D, 0x90, 0xC4, 0x6A, 0x4B, 0x9C, 0x79, 0xCF, 0x4A)
