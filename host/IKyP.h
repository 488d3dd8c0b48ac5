/*
 * Lays out three IDispatch-based interfaces slot by slot, so that a call lands on the host's own
 * vtable entry. Control starts at the player, which is fetched by its plain name; GetPlayingItem
 * leads from it to the play information and GetLiveObject to the live object. A new play is
 * described first and started second: BeginPlayItems, then the Add calls and the setters, then
 * Play or PlayLocal on the player, which take no path or channel id themselves. Objects come back
 * typed as IUnknown or IDispatch, so the caller must query them for the interface before using a
 * numbered slot.
 */
#pragma once
// The host's player object (plain service name "KyP"), its play information object and the
// live object that tells what a live channel shows.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

// The player's play information: the playing item, and the object through which a play is
// prepared. The items AddOnlineItem, AddLocalItem and AddChannelItem hand out, and the play
// requests, answer the same interface; the setters describe the object they are called on.
#define IKYPPLAYINGINFO_SLOTS(X)                                                                                                          \
    HOST_RESERVED_SLOT(X, 7)                                                                                                              \
    X(8, BeginPlayItems, ()) /* stops what plays and opens a new play description */                                                      \
    HOST_RESERVED_SLOT(X, 9)                                                                                                              \
    X(10, GetCount, (long* count))                                                                                                        \
    HOST_RESERVED_SLOTS(X, 11, 6)                                                                                                         \
    X(17, AddChannelItem, (long catalogId, long channelId, long reserved, long flagWord, long collection, long index, long downloadFlag)) \
    HOST_RESERVED_SLOTS(X, 18, 7)                                                                                                         \
    X(25, SetCollectionName, (BSTR name))                                                                                                 \
    HOST_RESERVED_SLOT(X, 26)                                                                                                             \
    X(27, SetFlagWord, (long flags)) /* of a local item: its play position, seconds */                                                     \
    X(28, AddLocalItem, (BSTR path, IUnknown** item))                                                                                     \
    X(29, AddOnlineItem, (long catalogId, long channelId, long reserved0, long reserved1, IUnknown** item))                               \
    X(30, GetPlayRequest, (IDispatch** request)) /* of an item */                                                                         \
    HOST_RESERVED_SLOTS(X, 31, 5)                                                                                                         \
    X(36, GetCurrentRequest, (long index, IDispatch** request))                                                                           \
    HOST_RESERVED_SLOTS(X, 37, 5)                                                                                                         \
    X(42, GetChannelId, (long* channelId))                                                                                                \
    X(43, SetChannelId, (long channelId))                                                                                                 \
    HOST_RESERVED_SLOT(X, 44)                                                                                                             \
    X(45, SetCollectionMark, (long mark)) /* -1 for an episode played online, 0 for one played from disk */                               \
    HOST_RESERVED_SLOTS(X, 46, 4)                                                                                                         \
    X(50, GetProgrammeId, (long* programmeId))                                                                                            \
    X(51, SetCollectionId, (long hjId))                                                                                                   \
    HOST_RESERVED_SLOT(X, 52)                                                                                                             \
    X(53, SetProgrammeName, (BSTR name))                                                                                                  \
    HOST_RESERVED_SLOT(X, 54)                                                                                                             \
    X(55, SetFirstBitFlag, (long flag))                                                                                                   \
    X(56, GetPlayingEntry, (long reserved0, long reserved1, IDispatch** entry))                                                           \
    HOST_RESERVED_SLOTS(X, 57, 6)                                                                                                         \
    X(63, SetProgramType, (long type)) /* of the play list's collection */                                                                \
    HOST_RESERVED_SLOTS(X, 64, 3)                                                                                                         \
    X(67, SetStartMode, (long startMode))                                                                                                 \
    HOST_RESERVED_SLOTS(X, 68, 9)                                                                                                         \
    X(77, SetFormat, (long ft))                                                                                                           \
    HOST_RESERVED_SLOT(X, 78)                                                                                                             \
    X(79, SetSelectedFormat, (long selFt))                                                                                                \
    HOST_RESERVED_SLOTS(X, 80, 6)                                                                                                         \
    X(86, GetFallbackProgrammeId, (long* programmeId))                                                                                    \
    X(87, SetCollectionChannelId, (long channelId))                                                                                       \
    HOST_RESERVED_SLOT(X, 88)                                                                                                             \
    X(89, SetVtp, (long vtp))                                                                                                             \
    HOST_RESERVED_SLOTS(X, 90, 23)                                                                                                        \
    X(113, SetProgrammeGuide, (VARIANT_BOOL open))                                                                                        \
    HOST_RESERVED_SLOTS(X, 114, 2)                                                                                                        \
    X(116, GetChannelItem, (long channelId, IDispatch** item))                                                                            \
    HOST_RESERVED_SLOTS(X, 117, 8)                                                                                                        \
    X(125, GetReverse, (VARIANT_BOOL* reverse))                                                                                           \
    X(126, SetReverse, (VARIANT_BOOL reverse, long reserved0, long reserved1))                                                            \
    HOST_RESERVED_SLOTS(X, 127, 4)                                                                                                        \
    X(131, GetIsCloud, (VARIANT_BOOL* cloud))                                                                                             \
    X(132, SetCloudMark, (long mark))                                                                                                     \
    HOST_RESERVED_SLOTS(X, 133, 2)                                                                                                        \
    X(135, GetPosition, (LONGLONG* secondsSince1970))                                                                                     \
    X(136, SetStart, (LONGLONG secondsSince1970))                                                                                         \
    HOST_RESERVED_SLOT(X, 137)                                                                                                            \
    X(138, SetEnd, (LONGLONG secondsSince1970))                                                                                           \
    HOST_RESERVED_SLOT(X, 139)                                                                                                            \
    X(140, SetTitle, (BSTR title))                                                                                                        \
    X(141, GetIsGuideProgramme, (VARIANT_BOOL* guide))                                                                                    \
    X(142, SetGuideMark, (long mark))                                                                                                     \
    HOST_RESERVED_SLOT(X, 143)                                                                                                            \
    X(144, SetCloudNumberA, (BSTR text))                                                                                                  \
    X(145, GetCloudId, (BSTR* id))                                                                                                        \
    X(146, SetCloudTaskId, (BSTR id))                                                                                                     \
    HOST_RESERVED_SLOTS(X, 147, 3)                                                                                                        \
    X(150, SetCloudNumberB, (BSTR text))                                                                                                  \
    X(151, SetCatalogId, (long catalogId))                                                                                                \
    X(152, SetPlayChannelId, (long channelId))                                                                                            \
    X(153, SetMark, (long mark))

// One type serves several roles, so the object a setter is called on matters as much as the value.
// For a local file, AddLocalItem gives out the item, and SetFlagWord(90) on that item means 90
// seconds into the file. SetStart and SetEnd count from 1970 instead: 3600 there is an hour after
// the start of 1970, not an hour into a programme. The play numbers of a cloud task are longs in
// ICloudTaskInfo, while SetCloudNumberA and SetCloudNumberB take text, so they must be converted
// on the way.
struct IKyPPlayingInfo : public IDispatch {
    // The 7 is the first slot after the inherited ones: IUnknown fills 0 to 2 and IDispatch 3 to
    // 6. Each reserved run must end where the next entry begins, as in (X, 90, 23), which covers
    // 90 to 112 and leads to SetProgrammeGuide at 113. To name a slot inside a run, split the run
    // and keep the sum: naming 100 would give (X, 90, 10), the new entry, then (X, 101, 12). One
    // slot too many or too few moves every later call to a neighbour with other arguments, which
    // on 32-bit stdcall also unbalances the stack.
    HOST_SLOTS(IKYPPLAYINGINFO_SLOTS, 7)
};
// Ties the id to the type, so that __uuidof can supply it when an IUnknown or IDispatch handed out
// by the player is queried for this interface. QueryInterface matches the id alone and knows
// nothing of the slot list above, so a wrong list still gets a valid pointer and goes astray only
// at the call. The alias IKyPlayingInfo further down is the same type and therefore shares this
// id.
__CRT_UUID_DECL(IKyPPlayingInfo, 0xBA9E6AB0, 0x23F5, 0x4FBB, 0xA4, 0x0D, 0x18, 0x80, 0x3E, 0x2C, 0xB8, 0x49)

// The live object (player slot 157): what a live channel shows now.
#define IKYPLIVEINFO_SLOTS(X)                          \
    HOST_RESERVED_SLOTS(X, 7, 2)                       \
    X(9, GetChannelId, (long* channelId))              \
    HOST_RESERVED_SLOTS(X, 10, 40)                     \
    X(50, GetProgrammeId, (long* programmeId))         \
    X(51, GetFallbackProgrammeId, (long* programmeId))

struct IKyPLiveInfo : public IDispatch {
    // This layout resembles the play information but can't stand in for it. GetProgrammeId is slot
    // 50 in both, yet slot 51 is GetFallbackProgrammeId here and SetCollectionId there, and
    // GetChannelId is 9 here and 42 there. Calling GetFallbackProgrammeId through a pointer that
    // really is play information would pass an address where a collection id is expected and leave
    // the caller's variable unset. Runs add up as before: 7 + 2 = 9 and 10 + 40 = 50.
    HOST_SLOTS(IKYPLIVEINFO_SLOTS, 7)
};
// The live object has an id of its own, so a query for IKyPLiveInfo keeps the two similar layouts
// apart. Query the IDispatch from GetLiveObject for it rather than casting the pointer, because a
// cast would skip that check.
__CRT_UUID_DECL(IKyPLiveInfo, 0xF75F1C55, 0x748D, 0x4E7C, 0xAB, 0x02, 0x77, 0xBA, 0xE7, 0x42, 0xDC, 0x29)

#define IKYP_SLOTS(X)                                                                                                             \
    X(7, GetLocalPath, (BSTR* path)) /* the file playing from disk */                                                             \
    HOST_RESERVED_SLOTS(X, 8, 5)                                                                                                  \
    X(13, GetPlayState, (long* state)) /* 0, 2 and 3 play; 4 and 5 show no programme */                                           \
    HOST_RESERVED_SLOTS(X, 14, 25)                                                                                                \
    X(39, GetSourceType, (long* type)) /* 2: a local file */                                                                      \
    HOST_RESERVED_SLOTS(X, 40, 63)                                                                                                \
    X(103, GetPlayingChannelId, (long* channelId))                                                                                \
    HOST_RESERVED_SLOTS(X, 104, 20)                                                                                               \
    X(124, GetPlayingItem, (IUnknown** item)) /* answers IKyPPlayingInfo; null when nothing plays */                              \
    X(125, Play, (long source, long playIndex)) /* plays what the play information describes; source says who asked */            \
    HOST_RESERVED_SLOTS(X, 126, 8)                                                                                                \
    X(134, GetCollectionId, (long* collectionId))                                                                                 \
    HOST_RESERVED_SLOTS(X, 135, 22)                                                                                               \
    X(157, GetLiveObject, (IDispatch** live)) /* answers IKyPLiveInfo */                                                          \
    HOST_RESERVED_SLOTS(X, 158, 59)                                                                                               \
    X(217, PlayLocal, (long source, long playIndex, long position)) /* the same from a position (-1: where the player left it) */ \
    X(218, GetProgrammeTitle, (BSTR* title))

struct IKyP : public IDispatch {
    // GetPlayState can't be tested as a truth value: 0 is a playing state, and 4 and 5 are nonzero
    // although no programme shows. GetLocalPath belongs with a GetSourceType of 2, the case of a
    // file on disk. In PlayLocal a position of -1 is a request to resume, not a time, so code that
    // computes a position must not let -1 slip through as an error value. GetPlayingItem can give
    // null, which has to be checked before the item is queried. By COM rules the caller releases
    // the objects given out here and frees the returned strings with SysFreeString.
    HOST_SLOTS(IKYP_SLOTS, 7)
};
// This id is for the player object itself; the item from GetPlayingItem and the object from
// GetLiveObject are queried with the two ids declared earlier.
__CRT_UUID_DECL(IKyP, 0x3E5047AB, 0xA8A6, 0x4D93, 0x91, 0x13, 0x45, 0x72, 0xDB, 0xB6, 0x7A, 0x64)

// The name the playlist's callers give the play information interface.
using IKyPlayingInfo = IKyPPlayingInfo;

// A plain service name, not built with HOST_CONTRACT as the contract ids of the other services
// are, so it has to be passed as it stands. It suits IHostServiceManager::GetService, which
// accepts a contract or a plain name and gives the one shared instance; CreateInstance asks for a
// registered contract and makes a new object. GetService takes a BSTR, and this array has no
// length prefix, so allocate a string from it with SysAllocString and free it after the call. The
// result is an IUnknown, still to be queried for IKyP.
constexpr wchar_t kPlayerServiceName[] = L"KyP";
