#pragma once
// The live TV channels (channel list 24): a list of folders ("CCTV", "satellite"), each a list
// of channel entries. The list itself answers the folder layout with folders as its items.
// An entry is a TV channel node (kind NODE_TVCHANNEL) that also answers IEpgSchedule.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/IPlayListNode.h"

#define ILIVETVFOLDER_SLOTS(X)                                                             \
    HOST_RESERVED_SLOT(X, 7)                                                               \
    X(8, GetCount, (long* count))                                                          \
    HOST_RESERVED_SLOTS(X, 9, 2)                                                           \
    X(11, GetItem, (long index, IDispatch** item)) /* a folder, or in a folder an entry */ \
    HOST_RESERVED_SLOTS(X, 12, 9)                                                          \
    X(21, GetName, (BSTR* name))

struct ILiveTvFolder : public IDispatch {
    HOST_SLOTS(ILIVETVFOLDER_SLOTS, 7)
};
__CRT_UUID_DECL(ILiveTvFolder, 0xB6A3A9B8, 0x6003, 0x4FAA, 0xB8, 0x7C, 0x72, 0x04, 0x61, 0x0E, 0xF0, 0xDE)

// A channel entry of a folder: slot 9 its channel id, slot 10 its name.
#define ILIVETVENTRY_SLOTS(X)    \
    X(10, GetName, (BSTR* name))

struct ILiveTvEntry : public IPlayListNode {
    HOST_SLOTS(ILIVETVENTRY_SLOTS, 10)
};
__CRT_UUID_DECL(ILiveTvEntry, 0x342D7B93, 0x8731, 0x4BD5, 0x81, 0x66, 0xAB, 0xC9, 0x7D, 0xD7, 0x31, 0xF5)
