#pragma once
// The host's channel manager: lists of nodes by number, searches and hot keys answered
// later through its events, records, local files and programme guides.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

// A channel's programme guide for one day; programme times are OLE automation dates in
// local time.
#define IEPGSCHEDULE_SLOTS(X)                                    \
    HOST_RESERVED_SLOTS(X, 7, 2)                                 \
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

// Requests (Search, RequestHotKeys, RequestList, RequestRecommended) hand out a request id at
// once, never 0. Search and hot keys are answered later through _IChannelManagerEvents with
// that id; lists, local folders, guides and the TV channels through the registered record
// filters (IPlayRecordEventFilter), a begin update followed by an end update.
#define ICHANNELMANAGER_SLOTS(X)                                                                                                     \
    X(7, IsListExpired, (long list, long subList, long id, VARIANT_BOOL* expired))                                                   \
    X(8, FindList, (long list, long reserved, long key, IDispatch** collection)) /* S_FALSE and null when none */                    \
    HOST_RESERVED_SLOTS(X, 9, 3)                                                                                                     \
    X(12, Search, (BSTR keyword, long* requestId))                                                                                   \
    X(13, StopSearch, (long requestId))                                                                                              \
    HOST_RESERVED_SLOTS(X, 14, 7)                                                                                                    \
    X(21, RefreshLists, ()) /* re-reads the watch history and favourites from the server */                                          \
    HOST_RESERVED_SLOTS(X, 22, 7)                                                                                                    \
    X(29, RequestHotKeys, (long* requestId))                                                                                         \
    HOST_RESERVED_SLOT(X, 30)                                                                                                        \
    X(31, RemoveRecord, (VARIANT node, VARIANT kind, long notify)) /* reported through filter slot 8 */                              \
    X(32, RequestList, (long subList, long id, long reserved, long* requestId)) /* answered through filter slots 9 and 10 */         \
    X(33, GetList, (long list, long subList, long id, IDispatch** collection)) /* what was fetched; S_FALSE and null when nothing */ \
    X(34, AddRecordEventFilter, (IUnknown * filter))                                                                                 \
    X(35, RemoveRecordEventFilter, (IUnknown * filter))                                                                              \
    HOST_RESERVED_SLOT(X, 36)                                                                                                        \
    X(37, RequestRecommended, (long* requestId)) /* answered with update kind 4 */                                                   \
    HOST_RESERVED_SLOTS(X, 38, 10)                                                                                                   \
    X(48, GetLocalList, (IDispatch** localList)) /* answers IChannelLocalList */                                                     \
    HOST_RESERVED_SLOTS(X, 49, 3)                                                                                                    \
    X(52, GetServerTime, (DATE * now))                                                                                               \
    HOST_RESERVED_SLOTS(X, 53, 2)                                                                                                    \
    X(55, RefreshLocalFolder, (IDispatch * node)) /* re-reads a local folder; answered with update kind 2 */                         \
    X(56, AddLocalFolder, (BSTR path))                                                                                               \
    HOST_RESERVED_SLOTS(X, 57, 4)                                                                                                    \
    X(61, GetLastLocalPath, (BSTR * path))                                                                                           \
    X(62, AddLocalFile, (BSTR path, long reserved))                                                                                  \
    X(63, PlayChannel, (IDispatch * channel, long source, VARIANT_BOOL collection))                                                  \
    X(64, GetGuide, (long channelId, IDispatch** guide)) /* answers IEpgSchedule */                                                  \
    X(65, RequestGuide, (long channelId)) /* answered with update kind 5 and the channel id */                                       \
    HOST_RESERVED_SLOTS(X, 66, 5)                                                                                                    \
    X(71, GetTvChannelsExpired, (VARIANT_BOOL* expired)) /* whether list 24 must be fetched first */                                 \
    X(72, RequestTvChannels, ()) /* answered with update kind 5 and id 0 */                                                          \
    HOST_RESERVED_SLOT(X, 73)                                                                                                        \
    X(74, GetGuidePastDays, (long channelId, long* days))                                                                            \
    X(75, GetGuideLookBack, (long channelId, long* count)) /* at least 1: programmes are found from the start of the day */          \
    HOST_RESERVED_SLOTS(X, 76, 2)                                                                                                    \
    X(78, ClearList, (long which)) /* kClearRecent or kClearFavorites */

struct IChannelManager : public IDispatch {
    HOST_SLOTS(ICHANNELMANAGER_SLOTS, 7)
};
__CRT_UUID_DECL(IChannelManager, 0x0BC0B8F4, 0xDE58, 0x45EF, 0x92, 0x45, 0xA3, 0xFB, 0x70, 0x31, 0xB8, 0xC1)

// List numbers of FindList, GetList and IsListExpired.
constexpr long kListRecent = 1;       // the watch records
constexpr long kListFavorites = 2;
constexpr long kListEpisodes = 11;    // a programme's episodes by (subList, id); (0, 0) the watch history
constexpr long kListLocalFiles = 16;  // the local download folders
constexpr long kListLiveTv = 24;      // the live TV folders (ILiveTvFolder)

// ClearList (slot 78).
constexpr long kClearRecent = 1;
constexpr long kClearFavorites = 2;

// Dispatch interface of the channel manager's events.
struct _IChannelManagerEvents : public IDispatch {};
__CRT_UUID_DECL(_IChannelManagerEvents, 0x67DE7E82, 0x14EA, 0x42DD, 0x90, 0x84, 0xCB, 0xE1, 0xCA, 0xEF, 0xAF, 0xB0)

constexpr DISPID kDispidCityCodeChange = 101;
// (VARIANT_BOOL success, long unused, long request id, IDispatch* INodeCollection)
constexpr DISPID kDispidSearchResult = 102;
constexpr DISPID kDispidRefreshList = 103;
