#pragma once
// Every node object of the host's channel manager (catalogues, channels, local files, cloud
// tasks) answers IPlayListNode: its kind and its id. The kind tells which interface of its
// own the node offers besides.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

// Node kinds (slot 7).
constexpr long NODE_CATALOG = 1;
constexpr long NODE_CHANNEL = 3;
constexpr long NODE_RECOMMENDED = 5;  // a recommended programme, read as a channel
constexpr long NODE_LOCALFILE = 6;
constexpr long NODE_VCHANNEL = 7;
constexpr long NODE_TVCHANNEL = 9;
constexpr long NODE_CLOUDTASK = 16;

#define IPLAYLISTNODE_SLOTS(X)      \
    X(7, GetKind, (long* kind))     \
    HOST_RESERVED_SLOT(X, 8)        \
    X(9, GetId, (long* id))

struct IPlayListNode : public IDispatch {
    HOST_SLOTS(IPLAYLISTNODE_SLOTS, 7)
};
__CRT_UUID_DECL(IPlayListNode, 0xA5175841, 0x42FD, 0x44EE, 0xAC, 0x7A, 0xFD, 0x8B, 0xC8, 0xB0, 0x00, 0xD4)
