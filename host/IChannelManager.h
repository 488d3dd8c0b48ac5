#pragma once
// The host's channel manager: lists of nodes by number, searches and hot keys answered
// later through its events, records, local files and programme guides.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

// A channel's programme guide for one day; programme times are OLE automation dates in
// local time.
#define IEPGSCHEDULE_SLOTS(X)                                    \
    HOST_RESERVED_SLOT(X, 7)                                     \
    HOST_RESERVED_SLOT(X, 8)                                     \
    X(9, GetDate, (long* yyyymmdd))                              \
    X(10, GetCount, (long* count))                               \
    HOST_RESERVED_SLOT(X, 11)                                    \
    X(12, GetCurrentIndex, (long* index)) /* -1 when none is on air */ \
    X(13, GetStart, (long index, DATE* start))                   \
    X(14, GetEnd, (long index, DATE* end))                       \
    X(15, GetTitle, (long index, BSTR* title))                   \
    X(16, GetFlag, (long index, VARIANT_BOOL* flag))             \
    HOST_RESERVED_SLOT(X, 17)                                    \
    X(18, GetIsOutdated, (VARIANT_BOOL* outdated))               \
    X(19, GetIndexAt, (LONGLONG secondsSince1970, long* index)) /* S_FALSE: no list that day */

struct IEpgSchedule : public IDispatch {
    HOST_SLOTS(IEPGSCHEDULE_SLOTS, 7)
};
__CRT_UUID_DECL(IEpgSchedule, 0x161ACD2E, 0x5FFC, 0x4BDE, 0xA0, 0xFB, 0x2B, 0x49, 0x2B, 0x0B, 0x81, 0x6B)

// Requests (Search, RequestHotKeys, RequestList) hand out a request id at once, never 0,
// and are answered later through _IChannelManagerEvents with that id. Search (slot 12) is
// the host's start of a keyword search; the other slots carry the host's own numbers.
#define ICHANNELMANAGER_SLOTS(X)                                             \
    X(7, IsListExpired, (long list, long subList, long id, VARIANT_BOOL* expired)) \
    X(8, FindList, (long list, long reserved, long key, IDispatch** collection)) \
    HOST_RESERVED_SLOT(X, 9)                                                 \
    HOST_RESERVED_SLOT(X, 10)                                                \
    HOST_RESERVED_SLOT(X, 11)                                                \
    X(12, Search, (BSTR keyword, long* requestId))                           \
    X(13, StopSearch, (long requestId))                                      \
    HOST_RESERVED_SLOT(X, 14)                                                \
    HOST_RESERVED_SLOT(X, 15)                                                \
    HOST_RESERVED_SLOT(X, 16)                                                \
    HOST_RESERVED_SLOT(X, 17)                                                \
    HOST_RESERVED_SLOT(X, 18)                                                \
    HOST_RESERVED_SLOT(X, 19)                                                \
    HOST_RESERVED_SLOT(X, 20)                                                \
    HOST_RESERVED_SLOT(X, 21)                                                \
    HOST_RESERVED_SLOT(X, 22)                                                \
    HOST_RESERVED_SLOT(X, 23)                                                \
    HOST_RESERVED_SLOT(X, 24)                                                \
    HOST_RESERVED_SLOT(X, 25)                                                \
    HOST_RESERVED_SLOT(X, 26)                                                \
    HOST_RESERVED_SLOT(X, 27)                                                \
    HOST_RESERVED_SLOT(X, 28)                                                \
    X(29, RequestHotKeys, (long* requestId))                                 \
    HOST_RESERVED_SLOT(X, 30)                                                \
    X(31, RemoveRecord, (VARIANT node, VARIANT kind, long notify))           \
    X(32, RequestList, (long subList, long id, long reserved, long* requestId)) \
    X(33, GetList, (long list, long subList, long id, IDispatch** collection)) \
    X(34, AddRecordEventFilter, (IUnknown * filter))                         \
    X(35, RemoveRecordEventFilter, (IUnknown * filter))                      \
    HOST_RESERVED_SLOT(X, 36)                                                \
    HOST_RESERVED_SLOT(X, 37)                                                \
    HOST_RESERVED_SLOT(X, 38)                                                \
    HOST_RESERVED_SLOT(X, 39)                                                \
    HOST_RESERVED_SLOT(X, 40)                                                \
    HOST_RESERVED_SLOT(X, 41)                                                \
    HOST_RESERVED_SLOT(X, 42)                                                \
    HOST_RESERVED_SLOT(X, 43)                                                \
    HOST_RESERVED_SLOT(X, 44)                                                \
    HOST_RESERVED_SLOT(X, 45)                                                \
    HOST_RESERVED_SLOT(X, 46)                                                \
    HOST_RESERVED_SLOT(X, 47)                                                \
    HOST_RESERVED_SLOT(X, 48)                                                \
    HOST_RESERVED_SLOT(X, 49)                                                \
    HOST_RESERVED_SLOT(X, 50)                                                \
    HOST_RESERVED_SLOT(X, 51)                                                \
    X(52, GetServerTime, (DATE * now))                                       \
    HOST_RESERVED_SLOT(X, 53)                                                \
    HOST_RESERVED_SLOT(X, 54)                                                \
    X(55, RefreshLocalFolder, (IDispatch * node))                            \
    HOST_RESERVED_SLOT(X, 56)                                                \
    HOST_RESERVED_SLOT(X, 57)                                                \
    HOST_RESERVED_SLOT(X, 58)                                                \
    HOST_RESERVED_SLOT(X, 59)                                                \
    HOST_RESERVED_SLOT(X, 60)                                                \
    X(61, GetLastLocalPath, (BSTR * path))                                   \
    X(62, AddLocalFile, (BSTR path, long reserved))                          \
    HOST_RESERVED_SLOT(X, 63)                                                \
    X(64, GetGuide, (long channelId, IDispatch** guide)) /* answers IEpgSchedule */ \
    X(65, RequestGuide, (long channelId))

struct IChannelManager : public IDispatch {
    HOST_SLOTS(ICHANNELMANAGER_SLOTS, 7)
};
__CRT_UUID_DECL(IChannelManager, 0x0BC0B8F4, 0xDE58, 0x45EF, 0x92, 0x45, 0xA3, 0xFB, 0x70, 0x31, 0xB8, 0xC1)

// Dispatch interface of the channel manager's events.
struct _IChannelManagerEvents : public IDispatch {};
__CRT_UUID_DECL(_IChannelManagerEvents, 0x67DE7E82, 0x14EA, 0x42DD, 0x90, 0x84, 0xCB, 0xE1, 0xCA, 0xEF, 0xAF, 0xB0)

constexpr DISPID kDispidCityCodeChange = 101;
// (VARIANT_BOOL success, long unused, long request id, IDispatch* INodeCollection)
constexpr DISPID kDispidSearchResult = 102;
constexpr DISPID kDispidRefreshList = 103;
