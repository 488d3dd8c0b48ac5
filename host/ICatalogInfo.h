#pragma once
// A catalogue node (kind NODE_CATALOG): a part of a programme's episode list ("episodes
// 1-40") or a catalogue of catalogues. Its id (slot 9) is its catalogue value.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/IPlayListNode.h"

#define ICATALOGINFO_SLOTS(X)                                                                                   \
    HOST_RESERVED_SLOT(X, 10)                                                                                   \
    X(11, GetName, (BSTR* name))                                                                                \
    X(12, GetCatalogValue, (long* value)) /* the same number as the node id */                                  \
    HOST_RESERVED_SLOTS(X, 13, 5)                                                                               \
    X(18, GetChildren, (IDispatch** children)) /* answers INodeCollection; S_FALSE and null when it has none */

struct ICatalogInfo : public IPlayListNode {
    HOST_SLOTS(ICATALOGINFO_SLOTS, 10)
};
__CRT_UUID_DECL(ICatalogInfo, 0x072DB94D, 0xB892, 0x4F36, 0x9E, 0x2A, 0x18, 0x9C, 0xF9, 0x58, 0x3C, 0x8F)
