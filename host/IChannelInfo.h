#pragma once
// A channel node of the host's channel manager: a programme, an episode, a live or virtual
// channel, a watch record, a favourite or a search result; all of them are read through the
// same slots. Where two callers give one slot two names (a search result's "bkType" is the
// programme type of slot 18), the slot's name is the one the row code uses and the comment
// gives the other.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/IPlayListNode.h"

#define ICHANNELINFO_SLOTS(X)                                                                   \
    X(10, GetChannelType, (long* type))                                                         \
    X(11, GetCatalogId, (long* catalogId))                                                      \
    X(12, GetName, (BSTR* name))                                                                \
    X(13, GetYears, (long* years))                                                              \
    HOST_RESERVED_SLOT(X, 14)                                                                   \
    X(15, GetRecordValue, (long* value)) /* handed on to the favourites store unread */         \
    X(16, GetActors, (BSTR* actors))                                                            \
    HOST_RESERVED_SLOT(X, 17)                                                                   \
    X(18, GetProgramType, (long* type)) /* a search result's bkType */                          \
    HOST_RESERVED_SLOTS(X, 19, 3)                                                               \
    X(22, GetDownloadFlagA, (long* flag))                                                       \
    X(23, GetCollectionId, (long* collectionId))                                                \
    X(24, GetIsCollection, (VARIANT_BOOL* isCollection))                                        \
    HOST_RESERVED_SLOT(X, 25)                                                                   \
    X(26, GetKindValue, (long* kind))                                                           \
    X(27, GetGroupValue, (long* group))                                                         \
    HOST_RESERVED_SLOTS(X, 28, 2)                                                               \
    X(30, GetDownloadFlagB, (long* flag)) /* a search result's vt */                            \
    X(31, GetEpisodeId, (long* episodeId))                                                      \
    X(32, GetEpisodeName, (BSTR* name)) /* a search result's directors */                       \
    X(33, GetEpisodeCount, (long* count))                                                       \
    X(34, GetCategory, (long* category)) /* 0 film, 1 series, 2 variety, 3 cartoon, 9 sports */ \
    HOST_RESERVED_SLOT(X, 35)                                                                   \
    X(36, GetStartMode, (long* mode))                                                           \
    HOST_RESERVED_SLOT(X, 37)                                                                   \
    X(38, GetDownloadDisabled, (long* disabled))                                                \
    X(39, PutSingleEpisode, (long single)) /* told after a failed episode fetch */              \
    X(40, GetFallbackId, (long* id))                                                            \
    HOST_RESERVED_SLOT(X, 41)                                                                   \
    X(42, GetDownloadReserved, (long* value))                                                   \
    HOST_RESERVED_SLOTS(X, 43, 2)                                                               \
    X(45, GetNewCount, (long* count))                                                           \
    X(46, PutNewCount, (long count))                                                            \
    HOST_RESERVED_SLOTS(X, 47, 6)                                                               \
    X(53, GetPlayPosition, (long* seconds))                                                     \
    HOST_RESERVED_SLOT(X, 54)                                                                   \
    X(55, GetDuration, (long* seconds))                                                         \
    HOST_RESERVED_SLOT(X, 56)                                                                   \
    X(57, GetTime, (LONGLONG* fileTime)) /* the record or favourite time, a FILETIME in UTC */  \
    HOST_RESERVED_SLOT(X, 58)                                                                   \
    X(59, GetPicUrl, (BSTR* url))                                                               \
    HOST_RESERVED_SLOTS(X, 60, 3)                                                               \
    X(63, GetDeviceKind, (long* kind))                                                          \
    HOST_RESERVED_SLOTS(X, 64, 4)                                                               \
    X(68, GetOrderNumber, (long* number))                                                       \
    HOST_RESERVED_SLOT(X, 69)                                                                   \
    X(70, GetEpisodeCatalogId, (long* catalogId)) /* the catalogue an episode belongs to */     \
    HOST_RESERVED_SLOT(X, 71)                                                                   \
    X(72, GetIsPinned, (VARIANT_BOOL* pinned))                                                  \
    HOST_RESERVED_SLOTS(X, 73, 5)                                                               \
    X(78, GetSubIdFlag, (VARIANT_BOOL* flag)) /* a search result's isVirtual */                 \
    X(79, PutSubIdFlag, (VARIANT_BOOL flag))                                                    \
    X(80, GetSubId, (long* subId))                                                              \
    HOST_RESERVED_SLOT(X, 81)                                                                   \
    X(82, GetSubListId, (long* id))                                                             \
    X(83, PutSubListId, (long id))                                                              \
    X(84, GetSubTitle, (BSTR* text))                                                            \
    HOST_RESERVED_SLOT(X, 85)                                                                   \
    X(86, GetLinkText, (BSTR* link)) /* the play link of a virtual channel */                   \
    HOST_RESERVED_SLOT(X, 87)                                                                   \
    X(88, GetSubValue, (long* value))                                                           \
    HOST_RESERVED_SLOTS(X, 89, 2)                                                               \
    X(91, GetIsCloudItem, (VARIANT_BOOL* cloud))                                                \
    HOST_RESERVED_SLOT(X, 92)                                                                   \
    X(93, GetCloudText, (BSTR* text))                                                           \
    HOST_RESERVED_SLOT(X, 94)                                                                   \
    X(95, GetCloudFolderId, (BSTR* id)) /* decimal text */                                      \
    HOST_RESERVED_SLOT(X, 96)                                                                   \
    X(97, GetLocalPath, (BSTR* path))                                                           \
    HOST_RESERVED_SLOT(X, 98)                                                                   \
    X(99, GetCloudFileId, (BSTR* id))                                                           \
    HOST_RESERVED_SLOTS(X, 100, 4)                                                              \
    X(104, GetProgressText, (BSTR* text))                                                       \
    X(105, PutProgressText, (BSTR text))

// The channel id is the node id of slot 9 (GetId); the kind value and group value (slots 26
// and 27) choose how the live caption shows the programme on air.
struct IChannelInfo : public IPlayListNode {
    HOST_SLOTS(ICHANNELINFO_SLOTS, 10)

    // The channel id under the name the live caption uses; the same host operation.
    HRESULT GetChannelId(long* channelId) { return GetId(channelId); }
};
__CRT_UUID_DECL(IChannelInfo, 0x952B0A7D, 0x9DB6, 0x4914, 0x88, 0x9A, 0xC3, 0xE1, 0x73, 0xDE, 0xDC, 0x0D)

// Channel types (slot 10).
constexpr long kChannelTypeLive = 5;
constexpr long kChannelTypeVirtual = 7;
constexpr long kChannelTypeNumbered = 22;  // episodes titled by their number
