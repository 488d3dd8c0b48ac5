#pragma once
// What the channel manager tells a record filter registered with it (channel manager slots 34
// and 35): watch records, favourites and local files added and removed, and the begin and end
// of every list it fetches. Answers to requests always arrive in later calls, never inside the
// call that asked.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define IPLAYRECORDEVENTFILTER_SLOTS(X)                                                                                                     \
    X(7, OnRecordAdded, (long kind, IUnknown* node))                                                                                        \
    X(8, OnRecordRemoved, (long kind, long id, IUnknown* node, long subId))                                                                 \
    X(9, OnBeginUpdate, (long kind, IUnknown* node, long id)) /* id below 1: read it from the node */                                       \
    X(10, OnEndUpdate, (long kind, long status, long id, IUnknown* nodes, long listKey, long noExpand)) /* nodes answers INodeCollection */ \
    X(11, OnReload, (long reserved))                                                                                                        \
    X(12, OnReorder, (long flag, long programmeId, long episodeId, IUnknown* node)) /* a new episode of a programme */                      \
    X(13, OnNodeChanged, (long flag, IUnknown* node))                                                                                       \
    HOST_RESERVED_SLOT(X, 14)

struct IPlayRecordEventFilter : public IDispatch {
    HOST_SLOTS(IPLAYRECORDEVENTFILTER_SLOTS, 7)
};
__CRT_UUID_DECL(IPlayRecordEventFilter, 0xCF913F8D, 0xA781, 0x4296, 0xA9, 0xED, 0x53, 0x73, 0x93, 0x79, 0x4D, 0x90)

// Record kinds of slots 7 and 8 and update kinds of slots 9 and 10, in the channel manager's
// own numbering; any other value is a watch record or an episode list.
constexpr long kRecordKindWatch = 1;
constexpr long kRecordKindLocal = 2;
constexpr long kRecordKindFavorite = 3;
constexpr long kRecordKindRecommended = 4;
constexpr long kRecordKindGuide = 5;  // with id 0: the TV channels themselves

// The status of an end update (slot 10) that succeeded; any other value is a failure.
constexpr long kUpdateSucceeded = -1;
