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
    HOST_RESERVED_SLOT(X, 11)                                                                                                             \
    HOST_RESERVED_SLOT(X, 12)                                                                                                             \
    HOST_RESERVED_SLOT(X, 13)                                                                                                             \
    HOST_RESERVED_SLOT(X, 14)                                                                                                             \
    HOST_RESERVED_SLOT(X, 15)                                                                                                             \
    HOST_RESERVED_SLOT(X, 16)                                                                                                             \
    X(17, AddChannelItem, (long catalogId, long channelId, long reserved, long flagWord, long collection, long index, long downloadFlag)) \
    HOST_RESERVED_SLOT(X, 18)                                                                                                             \
    HOST_RESERVED_SLOT(X, 19)                                                                                                             \
    HOST_RESERVED_SLOT(X, 20)                                                                                                             \
    HOST_RESERVED_SLOT(X, 21)                                                                                                             \
    HOST_RESERVED_SLOT(X, 22)                                                                                                             \
    HOST_RESERVED_SLOT(X, 23)                                                                                                             \
    HOST_RESERVED_SLOT(X, 24)                                                                                                             \
    X(25, SetCollectionName, (BSTR name))                                                                                                 \
    HOST_RESERVED_SLOT(X, 26)                                                                                                             \
    X(27, SetFlagWord, (long flags))                                                                                                      \
    X(28, AddLocalItem, (BSTR path, IUnknown** item))                                                                                     \
    X(29, AddOnlineItem, (long catalogId, long channelId, long reserved0, long reserved1, IUnknown** item))                               \
    X(30, GetPlayRequest, (IDispatch** request)) /* of an item */                                                                         \
    HOST_RESERVED_SLOT(X, 31)                                                                                                             \
    HOST_RESERVED_SLOT(X, 32)                                                                                                             \
    HOST_RESERVED_SLOT(X, 33)                                                                                                             \
    HOST_RESERVED_SLOT(X, 34)                                                                                                             \
    HOST_RESERVED_SLOT(X, 35)                                                                                                             \
    X(36, GetCurrentRequest, (long index, IDispatch** request))                                                                           \
    HOST_RESERVED_SLOT(X, 37)                                                                                                             \
    HOST_RESERVED_SLOT(X, 38)                                                                                                             \
    HOST_RESERVED_SLOT(X, 39)                                                                                                             \
    HOST_RESERVED_SLOT(X, 40)                                                                                                             \
    HOST_RESERVED_SLOT(X, 41)                                                                                                             \
    X(42, GetChannelId, (long* channelId))                                                                                                \
    X(43, SetChannelId, (long channelId))                                                                                                 \
    HOST_RESERVED_SLOT(X, 44)                                                                                                             \
    X(45, SetCollectionMark, (long mark)) /* -1 for an episode played online, 0 for one played from disk */                               \
    HOST_RESERVED_SLOT(X, 46)                                                                                                             \
    HOST_RESERVED_SLOT(X, 47)                                                                                                             \
    HOST_RESERVED_SLOT(X, 48)                                                                                                             \
    HOST_RESERVED_SLOT(X, 49)                                                                                                             \
    X(50, GetProgrammeId, (long* programmeId))                                                                                            \
    X(51, SetCollectionId, (long hjId))                                                                                                   \
    HOST_RESERVED_SLOT(X, 52)                                                                                                             \
    X(53, SetProgrammeName, (BSTR name))                                                                                                  \
    HOST_RESERVED_SLOT(X, 54)                                                                                                             \
    X(55, SetFirstBitFlag, (long flag))                                                                                                   \
    X(56, GetPlayingEntry, (long reserved0, long reserved1, IDispatch** entry))                                                           \
    HOST_RESERVED_SLOT(X, 57)                                                                                                             \
    HOST_RESERVED_SLOT(X, 58)                                                                                                             \
    HOST_RESERVED_SLOT(X, 59)                                                                                                             \
    HOST_RESERVED_SLOT(X, 60)                                                                                                             \
    HOST_RESERVED_SLOT(X, 61)                                                                                                             \
    HOST_RESERVED_SLOT(X, 62)                                                                                                             \
    X(63, GetProgramType, (long* type))                                                                                                   \
    HOST_RESERVED_SLOT(X, 64)                                                                                                             \
    HOST_RESERVED_SLOT(X, 65)                                                                                                             \
    HOST_RESERVED_SLOT(X, 66)                                                                                                             \
    X(67, SetStartMode, (long startMode))                                                                                                 \
    HOST_RESERVED_SLOT(X, 68)                                                                                                             \
    HOST_RESERVED_SLOT(X, 69)                                                                                                             \
    HOST_RESERVED_SLOT(X, 70)                                                                                                             \
    HOST_RESERVED_SLOT(X, 71)                                                                                                             \
    HOST_RESERVED_SLOT(X, 72)                                                                                                             \
    HOST_RESERVED_SLOT(X, 73)                                                                                                             \
    HOST_RESERVED_SLOT(X, 74)                                                                                                             \
    HOST_RESERVED_SLOT(X, 75)                                                                                                             \
    HOST_RESERVED_SLOT(X, 76)                                                                                                             \
    X(77, SetFormat, (long ft))                                                                                                           \
    HOST_RESERVED_SLOT(X, 78)                                                                                                             \
    X(79, SetSelectedFormat, (long selFt))                                                                                                \
    HOST_RESERVED_SLOT(X, 80)                                                                                                             \
    HOST_RESERVED_SLOT(X, 81)                                                                                                             \
    HOST_RESERVED_SLOT(X, 82)                                                                                                             \
    HOST_RESERVED_SLOT(X, 83)                                                                                                             \
    HOST_RESERVED_SLOT(X, 84)                                                                                                             \
    HOST_RESERVED_SLOT(X, 85)                                                                                                             \
    X(86, GetFallbackProgrammeId, (long* programmeId))                                                                                    \
    HOST_RESERVED_SLOT(X, 87)                                                                                                             \
    HOST_RESERVED_SLOT(X, 88)                                                                                                             \
    X(89, SetVtp, (long vtp))                                                                                                             \
    HOST_RESERVED_SLOT(X, 90)                                                                                                             \
    HOST_RESERVED_SLOT(X, 91)                                                                                                             \
    HOST_RESERVED_SLOT(X, 92)                                                                                                             \
    HOST_RESERVED_SLOT(X, 93)                                                                                                             \
    HOST_RESERVED_SLOT(X, 94)                                                                                                             \
    HOST_RESERVED_SLOT(X, 95)                                                                                                             \
    HOST_RESERVED_SLOT(X, 96)                                                                                                             \
    HOST_RESERVED_SLOT(X, 97)                                                                                                             \
    HOST_RESERVED_SLOT(X, 98)                                                                                                             \
    HOST_RESERVED_SLOT(X, 99)                                                                                                             \
    HOST_RESERVED_SLOT(X, 100)                                                                                                            \
    HOST_RESERVED_SLOT(X, 101)                                                                                                            \
    HOST_RESERVED_SLOT(X, 102)                                                                                                            \
    HOST_RESERVED_SLOT(X, 103)                                                                                                            \
    HOST_RESERVED_SLOT(X, 104)                                                                                                            \
    HOST_RESERVED_SLOT(X, 105)                                                                                                            \
    HOST_RESERVED_SLOT(X, 106)                                                                                                            \
    HOST_RESERVED_SLOT(X, 107)                                                                                                            \
    HOST_RESERVED_SLOT(X, 108)                                                                                                            \
    HOST_RESERVED_SLOT(X, 109)                                                                                                            \
    HOST_RESERVED_SLOT(X, 110)                                                                                                            \
    HOST_RESERVED_SLOT(X, 111)                                                                                                            \
    HOST_RESERVED_SLOT(X, 112)                                                                                                            \
    X(113, SetProgrammeGuide, (VARIANT_BOOL open))                                                                                        \
    HOST_RESERVED_SLOT(X, 114)                                                                                                            \
    HOST_RESERVED_SLOT(X, 115)                                                                                                            \
    X(116, GetChannelItem, (long channelId, IDispatch** item))                                                                            \
    HOST_RESERVED_SLOT(X, 117)                                                                                                            \
    HOST_RESERVED_SLOT(X, 118)                                                                                                            \
    HOST_RESERVED_SLOT(X, 119)                                                                                                            \
    HOST_RESERVED_SLOT(X, 120)                                                                                                            \
    HOST_RESERVED_SLOT(X, 121)                                                                                                            \
    HOST_RESERVED_SLOT(X, 122)                                                                                                            \
    HOST_RESERVED_SLOT(X, 123)                                                                                                            \
    HOST_RESERVED_SLOT(X, 124)                                                                                                            \
    X(125, GetReverse, (VARIANT_BOOL* reverse))                                                                                           \
    X(126, SetReverse, (VARIANT_BOOL reverse, long reserved0, long reserved1))                                                            \
    HOST_RESERVED_SLOT(X, 127)                                                                                                            \
    HOST_RESERVED_SLOT(X, 128)                                                                                                            \
    HOST_RESERVED_SLOT(X, 129)                                                                                                            \
    HOST_RESERVED_SLOT(X, 130)                                                                                                            \
    X(131, GetIsCloud, (VARIANT_BOOL* cloud))                                                                                             \
    X(132, SetCloudMark, (long mark))                                                                                                     \
    HOST_RESERVED_SLOT(X, 133)                                                                                                            \
    HOST_RESERVED_SLOT(X, 134)                                                                                                            \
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
    HOST_RESERVED_SLOT(X, 147)                                                                                                            \
    HOST_RESERVED_SLOT(X, 148)                                                                                                            \
    HOST_RESERVED_SLOT(X, 149)                                                                                                            \
    X(150, SetCloudNumberB, (BSTR text))                                                                                                  \
    X(151, SetCatalogId, (long catalogId))                                                                                                \
    X(152, SetPlayChannelId, (long channelId))                                                                                            \
    X(153, SetMark, (long mark))

struct IKyPPlayingInfo : public IDispatch {
    HOST_SLOTS(IKYPPLAYINGINFO_SLOTS, 7)
};
__CRT_UUID_DECL(IKyPPlayingInfo, 0xBA9E6AB0, 0x23F5, 0x4FBB, 0xA4, 0x0D, 0x18, 0x80, 0x3E, 0x2C, 0xB8, 0x49)

// The live object (player slot 157): what a live channel shows now.
#define IKYPLIVEINFO_SLOTS(X)                          \
    HOST_RESERVED_SLOT(X, 7)                           \
    HOST_RESERVED_SLOT(X, 8)                           \
    X(9, GetChannelId, (long* channelId))              \
    HOST_RESERVED_SLOT(X, 10)                          \
    HOST_RESERVED_SLOT(X, 11)                          \
    HOST_RESERVED_SLOT(X, 12)                          \
    HOST_RESERVED_SLOT(X, 13)                          \
    HOST_RESERVED_SLOT(X, 14)                          \
    HOST_RESERVED_SLOT(X, 15)                          \
    HOST_RESERVED_SLOT(X, 16)                          \
    HOST_RESERVED_SLOT(X, 17)                          \
    HOST_RESERVED_SLOT(X, 18)                          \
    HOST_RESERVED_SLOT(X, 19)                          \
    HOST_RESERVED_SLOT(X, 20)                          \
    HOST_RESERVED_SLOT(X, 21)                          \
    HOST_RESERVED_SLOT(X, 22)                          \
    HOST_RESERVED_SLOT(X, 23)                          \
    HOST_RESERVED_SLOT(X, 24)                          \
    HOST_RESERVED_SLOT(X, 25)                          \
    HOST_RESERVED_SLOT(X, 26)                          \
    HOST_RESERVED_SLOT(X, 27)                          \
    HOST_RESERVED_SLOT(X, 28)                          \
    HOST_RESERVED_SLOT(X, 29)                          \
    HOST_RESERVED_SLOT(X, 30)                          \
    HOST_RESERVED_SLOT(X, 31)                          \
    HOST_RESERVED_SLOT(X, 32)                          \
    HOST_RESERVED_SLOT(X, 33)                          \
    HOST_RESERVED_SLOT(X, 34)                          \
    HOST_RESERVED_SLOT(X, 35)                          \
    HOST_RESERVED_SLOT(X, 36)                          \
    HOST_RESERVED_SLOT(X, 37)                          \
    HOST_RESERVED_SLOT(X, 38)                          \
    HOST_RESERVED_SLOT(X, 39)                          \
    HOST_RESERVED_SLOT(X, 40)                          \
    HOST_RESERVED_SLOT(X, 41)                          \
    HOST_RESERVED_SLOT(X, 42)                          \
    HOST_RESERVED_SLOT(X, 43)                          \
    HOST_RESERVED_SLOT(X, 44)                          \
    HOST_RESERVED_SLOT(X, 45)                          \
    HOST_RESERVED_SLOT(X, 46)                          \
    HOST_RESERVED_SLOT(X, 47)                          \
    HOST_RESERVED_SLOT(X, 48)                          \
    HOST_RESERVED_SLOT(X, 49)                          \
    X(50, GetProgrammeId, (long* programmeId))         \
    X(51, GetFallbackProgrammeId, (long* programmeId))

struct IKyPLiveInfo : public IDispatch {
    HOST_SLOTS(IKYPLIVEINFO_SLOTS, 7)
};
__CRT_UUID_DECL(IKyPLiveInfo, 0xF75F1C55, 0x748D, 0x4E7C, 0xAB, 0x02, 0x77, 0xBA, 0xE7, 0x42, 0xDC, 0x29)

#define IKYP_SLOTS(X)                                                                                                             \
    X(7, GetLocalPath, (BSTR* path)) /* the file playing from disk */                                                             \
    HOST_RESERVED_SLOT(X, 8)                                                                                                      \
    HOST_RESERVED_SLOT(X, 9)                                                                                                      \
    HOST_RESERVED_SLOT(X, 10)                                                                                                     \
    HOST_RESERVED_SLOT(X, 11)                                                                                                     \
    HOST_RESERVED_SLOT(X, 12)                                                                                                     \
    X(13, GetPlayState, (long* state)) /* 0, 2 and 3 play; 4 and 5 show no programme */                                           \
    HOST_RESERVED_SLOT(X, 14)                                                                                                     \
    HOST_RESERVED_SLOT(X, 15)                                                                                                     \
    HOST_RESERVED_SLOT(X, 16)                                                                                                     \
    HOST_RESERVED_SLOT(X, 17)                                                                                                     \
    HOST_RESERVED_SLOT(X, 18)                                                                                                     \
    HOST_RESERVED_SLOT(X, 19)                                                                                                     \
    HOST_RESERVED_SLOT(X, 20)                                                                                                     \
    HOST_RESERVED_SLOT(X, 21)                                                                                                     \
    HOST_RESERVED_SLOT(X, 22)                                                                                                     \
    HOST_RESERVED_SLOT(X, 23)                                                                                                     \
    HOST_RESERVED_SLOT(X, 24)                                                                                                     \
    HOST_RESERVED_SLOT(X, 25)                                                                                                     \
    HOST_RESERVED_SLOT(X, 26)                                                                                                     \
    HOST_RESERVED_SLOT(X, 27)                                                                                                     \
    HOST_RESERVED_SLOT(X, 28)                                                                                                     \
    HOST_RESERVED_SLOT(X, 29)                                                                                                     \
    HOST_RESERVED_SLOT(X, 30)                                                                                                     \
    HOST_RESERVED_SLOT(X, 31)                                                                                                     \
    HOST_RESERVED_SLOT(X, 32)                                                                                                     \
    HOST_RESERVED_SLOT(X, 33)                                                                                                     \
    HOST_RESERVED_SLOT(X, 34)                                                                                                     \
    HOST_RESERVED_SLOT(X, 35)                                                                                                     \
    HOST_RESERVED_SLOT(X, 36)                                                                                                     \
    HOST_RESERVED_SLOT(X, 37)                                                                                                     \
    HOST_RESERVED_SLOT(X, 38)                                                                                                     \
    X(39, GetSourceType, (long* type)) /* 2: a local file */                                                                      \
    HOST_RESERVED_SLOT(X, 40)                                                                                                     \
    HOST_RESERVED_SLOT(X, 41)                                                                                                     \
    HOST_RESERVED_SLOT(X, 42)                                                                                                     \
    HOST_RESERVED_SLOT(X, 43)                                                                                                     \
    HOST_RESERVED_SLOT(X, 44)                                                                                                     \
    HOST_RESERVED_SLOT(X, 45)                                                                                                     \
    HOST_RESERVED_SLOT(X, 46)                                                                                                     \
    HOST_RESERVED_SLOT(X, 47)                                                                                                     \
    HOST_RESERVED_SLOT(X, 48)                                                                                                     \
    HOST_RESERVED_SLOT(X, 49)                                                                                                     \
    HOST_RESERVED_SLOT(X, 50)                                                                                                     \
    HOST_RESERVED_SLOT(X, 51)                                                                                                     \
    HOST_RESERVED_SLOT(X, 52)                                                                                                     \
    HOST_RESERVED_SLOT(X, 53)                                                                                                     \
    HOST_RESERVED_SLOT(X, 54)                                                                                                     \
    HOST_RESERVED_SLOT(X, 55)                                                                                                     \
    HOST_RESERVED_SLOT(X, 56)                                                                                                     \
    HOST_RESERVED_SLOT(X, 57)                                                                                                     \
    HOST_RESERVED_SLOT(X, 58)                                                                                                     \
    HOST_RESERVED_SLOT(X, 59)                                                                                                     \
    HOST_RESERVED_SLOT(X, 60)                                                                                                     \
    HOST_RESERVED_SLOT(X, 61)                                                                                                     \
    HOST_RESERVED_SLOT(X, 62)                                                                                                     \
    HOST_RESERVED_SLOT(X, 63)                                                                                                     \
    HOST_RESERVED_SLOT(X, 64)                                                                                                     \
    HOST_RESERVED_SLOT(X, 65)                                                                                                     \
    HOST_RESERVED_SLOT(X, 66)                                                                                                     \
    HOST_RESERVED_SLOT(X, 67)                                                                                                     \
    HOST_RESERVED_SLOT(X, 68)                                                                                                     \
    HOST_RESERVED_SLOT(X, 69)                                                                                                     \
    HOST_RESERVED_SLOT(X, 70)                                                                                                     \
    HOST_RESERVED_SLOT(X, 71)                                                                                                     \
    HOST_RESERVED_SLOT(X, 72)                                                                                                     \
    HOST_RESERVED_SLOT(X, 73)                                                                                                     \
    HOST_RESERVED_SLOT(X, 74)                                                                                                     \
    HOST_RESERVED_SLOT(X, 75)                                                                                                     \
    HOST_RESERVED_SLOT(X, 76)                                                                                                     \
    HOST_RESERVED_SLOT(X, 77)                                                                                                     \
    HOST_RESERVED_SLOT(X, 78)                                                                                                     \
    HOST_RESERVED_SLOT(X, 79)                                                                                                     \
    HOST_RESERVED_SLOT(X, 80)                                                                                                     \
    HOST_RESERVED_SLOT(X, 81)                                                                                                     \
    HOST_RESERVED_SLOT(X, 82)                                                                                                     \
    HOST_RESERVED_SLOT(X, 83)                                                                                                     \
    HOST_RESERVED_SLOT(X, 84)                                                                                                     \
    HOST_RESERVED_SLOT(X, 85)                                                                                                     \
    HOST_RESERVED_SLOT(X, 86)                                                                                                     \
    HOST_RESERVED_SLOT(X, 87)                                                                                                     \
    HOST_RESERVED_SLOT(X, 88)                                                                                                     \
    HOST_RESERVED_SLOT(X, 89)                                                                                                     \
    HOST_RESERVED_SLOT(X, 90)                                                                                                     \
    HOST_RESERVED_SLOT(X, 91)                                                                                                     \
    HOST_RESERVED_SLOT(X, 92)                                                                                                     \
    HOST_RESERVED_SLOT(X, 93)                                                                                                     \
    HOST_RESERVED_SLOT(X, 94)                                                                                                     \
    HOST_RESERVED_SLOT(X, 95)                                                                                                     \
    HOST_RESERVED_SLOT(X, 96)                                                                                                     \
    HOST_RESERVED_SLOT(X, 97)                                                                                                     \
    HOST_RESERVED_SLOT(X, 98)                                                                                                     \
    HOST_RESERVED_SLOT(X, 99)                                                                                                     \
    HOST_RESERVED_SLOT(X, 100)                                                                                                    \
    HOST_RESERVED_SLOT(X, 101)                                                                                                    \
    HOST_RESERVED_SLOT(X, 102)                                                                                                    \
    X(103, GetPlayingChannelId, (long* channelId))                                                                                \
    HOST_RESERVED_SLOT(X, 104)                                                                                                    \
    HOST_RESERVED_SLOT(X, 105)                                                                                                    \
    HOST_RESERVED_SLOT(X, 106)                                                                                                    \
    HOST_RESERVED_SLOT(X, 107)                                                                                                    \
    HOST_RESERVED_SLOT(X, 108)                                                                                                    \
    HOST_RESERVED_SLOT(X, 109)                                                                                                    \
    HOST_RESERVED_SLOT(X, 110)                                                                                                    \
    HOST_RESERVED_SLOT(X, 111)                                                                                                    \
    HOST_RESERVED_SLOT(X, 112)                                                                                                    \
    HOST_RESERVED_SLOT(X, 113)                                                                                                    \
    HOST_RESERVED_SLOT(X, 114)                                                                                                    \
    HOST_RESERVED_SLOT(X, 115)                                                                                                    \
    HOST_RESERVED_SLOT(X, 116)                                                                                                    \
    HOST_RESERVED_SLOT(X, 117)                                                                                                    \
    HOST_RESERVED_SLOT(X, 118)                                                                                                    \
    HOST_RESERVED_SLOT(X, 119)                                                                                                    \
    HOST_RESERVED_SLOT(X, 120)                                                                                                    \
    HOST_RESERVED_SLOT(X, 121)                                                                                                    \
    HOST_RESERVED_SLOT(X, 122)                                                                                                    \
    HOST_RESERVED_SLOT(X, 123)                                                                                                    \
    X(124, GetPlayingItem, (IUnknown** item)) /* answers IKyPPlayingInfo; null when nothing plays */                              \
    X(125, Play, (long source, long playIndex)) /* plays what the play information describes; source says who asked */            \
    HOST_RESERVED_SLOT(X, 126)                                                                                                    \
    HOST_RESERVED_SLOT(X, 127)                                                                                                    \
    HOST_RESERVED_SLOT(X, 128)                                                                                                    \
    HOST_RESERVED_SLOT(X, 129)                                                                                                    \
    HOST_RESERVED_SLOT(X, 130)                                                                                                    \
    HOST_RESERVED_SLOT(X, 131)                                                                                                    \
    HOST_RESERVED_SLOT(X, 132)                                                                                                    \
    HOST_RESERVED_SLOT(X, 133)                                                                                                    \
    X(134, GetCollectionId, (long* collectionId))                                                                                 \
    HOST_RESERVED_SLOT(X, 135)                                                                                                    \
    HOST_RESERVED_SLOT(X, 136)                                                                                                    \
    HOST_RESERVED_SLOT(X, 137)                                                                                                    \
    HOST_RESERVED_SLOT(X, 138)                                                                                                    \
    HOST_RESERVED_SLOT(X, 139)                                                                                                    \
    HOST_RESERVED_SLOT(X, 140)                                                                                                    \
    HOST_RESERVED_SLOT(X, 141)                                                                                                    \
    HOST_RESERVED_SLOT(X, 142)                                                                                                    \
    HOST_RESERVED_SLOT(X, 143)                                                                                                    \
    HOST_RESERVED_SLOT(X, 144)                                                                                                    \
    HOST_RESERVED_SLOT(X, 145)                                                                                                    \
    HOST_RESERVED_SLOT(X, 146)                                                                                                    \
    HOST_RESERVED_SLOT(X, 147)                                                                                                    \
    HOST_RESERVED_SLOT(X, 148)                                                                                                    \
    HOST_RESERVED_SLOT(X, 149)                                                                                                    \
    HOST_RESERVED_SLOT(X, 150)                                                                                                    \
    HOST_RESERVED_SLOT(X, 151)                                                                                                    \
    HOST_RESERVED_SLOT(X, 152)                                                                                                    \
    HOST_RESERVED_SLOT(X, 153)                                                                                                    \
    HOST_RESERVED_SLOT(X, 154)                                                                                                    \
    HOST_RESERVED_SLOT(X, 155)                                                                                                    \
    HOST_RESERVED_SLOT(X, 156)                                                                                                    \
    X(157, GetLiveObject, (IDispatch** live)) /* answers IKyPLiveInfo */                                                          \
    HOST_RESERVED_SLOT(X, 158)                                                                                                    \
    HOST_RESERVED_SLOT(X, 159)                                                                                                    \
    HOST_RESERVED_SLOT(X, 160)                                                                                                    \
    HOST_RESERVED_SLOT(X, 161)                                                                                                    \
    HOST_RESERVED_SLOT(X, 162)                                                                                                    \
    HOST_RESERVED_SLOT(X, 163)                                                                                                    \
    HOST_RESERVED_SLOT(X, 164)                                                                                                    \
    HOST_RESERVED_SLOT(X, 165)                                                                                                    \
    HOST_RESERVED_SLOT(X, 166)                                                                                                    \
    HOST_RESERVED_SLOT(X, 167)                                                                                                    \
    HOST_RESERVED_SLOT(X, 168)                                                                                                    \
    HOST_RESERVED_SLOT(X, 169)                                                                                                    \
    HOST_RESERVED_SLOT(X, 170)                                                                                                    \
    HOST_RESERVED_SLOT(X, 171)                                                                                                    \
    HOST_RESERVED_SLOT(X, 172)                                                                                                    \
    HOST_RESERVED_SLOT(X, 173)                                                                                                    \
    HOST_RESERVED_SLOT(X, 174)                                                                                                    \
    HOST_RESERVED_SLOT(X, 175)                                                                                                    \
    HOST_RESERVED_SLOT(X, 176)                                                                                                    \
    HOST_RESERVED_SLOT(X, 177)                                                                                                    \
    HOST_RESERVED_SLOT(X, 178)                                                                                                    \
    HOST_RESERVED_SLOT(X, 179)                                                                                                    \
    HOST_RESERVED_SLOT(X, 180)                                                                                                    \
    HOST_RESERVED_SLOT(X, 181)                                                                                                    \
    HOST_RESERVED_SLOT(X, 182)                                                                                                    \
    HOST_RESERVED_SLOT(X, 183)                                                                                                    \
    HOST_RESERVED_SLOT(X, 184)                                                                                                    \
    HOST_RESERVED_SLOT(X, 185)                                                                                                    \
    HOST_RESERVED_SLOT(X, 186)                                                                                                    \
    HOST_RESERVED_SLOT(X, 187)                                                                                                    \
    HOST_RESERVED_SLOT(X, 188)                                                                                                    \
    HOST_RESERVED_SLOT(X, 189)                                                                                                    \
    HOST_RESERVED_SLOT(X, 190)                                                                                                    \
    HOST_RESERVED_SLOT(X, 191)                                                                                                    \
    HOST_RESERVED_SLOT(X, 192)                                                                                                    \
    HOST_RESERVED_SLOT(X, 193)                                                                                                    \
    HOST_RESERVED_SLOT(X, 194)                                                                                                    \
    HOST_RESERVED_SLOT(X, 195)                                                                                                    \
    HOST_RESERVED_SLOT(X, 196)                                                                                                    \
    HOST_RESERVED_SLOT(X, 197)                                                                                                    \
    HOST_RESERVED_SLOT(X, 198)                                                                                                    \
    HOST_RESERVED_SLOT(X, 199)                                                                                                    \
    HOST_RESERVED_SLOT(X, 200)                                                                                                    \
    HOST_RESERVED_SLOT(X, 201)                                                                                                    \
    HOST_RESERVED_SLOT(X, 202)                                                                                                    \
    HOST_RESERVED_SLOT(X, 203)                                                                                                    \
    HOST_RESERVED_SLOT(X, 204)                                                                                                    \
    HOST_RESERVED_SLOT(X, 205)                                                                                                    \
    HOST_RESERVED_SLOT(X, 206)                                                                                                    \
    HOST_RESERVED_SLOT(X, 207)                                                                                                    \
    HOST_RESERVED_SLOT(X, 208)                                                                                                    \
    HOST_RESERVED_SLOT(X, 209)                                                                                                    \
    HOST_RESERVED_SLOT(X, 210)                                                                                                    \
    HOST_RESERVED_SLOT(X, 211)                                                                                                    \
    HOST_RESERVED_SLOT(X, 212)                                                                                                    \
    HOST_RESERVED_SLOT(X, 213)                                                                                                    \
    HOST_RESERVED_SLOT(X, 214)                                                                                                    \
    HOST_RESERVED_SLOT(X, 215)                                                                                                    \
    HOST_RESERVED_SLOT(X, 216)                                                                                                    \
    X(217, PlayLocal, (long source, long playIndex, long position)) /* the same from a position (-1: where the player left it) */ \
    X(218, GetProgrammeTitle, (BSTR* title))

struct IKyP : public IDispatch {
    HOST_SLOTS(IKYP_SLOTS, 7)
};
__CRT_UUID_DECL(IKyP, 0x3E5047AB, 0xA8A6, 0x4D93, 0x91, 0x13, 0x45, 0x72, 0xDB, 0xB6, 0x7A, 0x64)

// The name the playlist's callers give the play information interface.
using IKyPlayingInfo = IKyPPlayingInfo;

constexpr wchar_t kPlayerServiceName[] = L"KyP";
