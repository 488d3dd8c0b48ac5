#pragma once
// A cloud task or folder node (kind NODE_CLOUDTASK) of the host's cloud service: a file being
// uploaded or imported to the user's cloud space, or a folder of it.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/IPlayListNode.h"

#define ICLOUDTASKINFO_SLOTS(X)                                                                         \
    HOST_RESERVED_SLOTS(X, 10, 2)                                                                       \
    X(12, GetName, (BSTR* name))                                                                        \
    HOST_RESERVED_SLOTS(X, 13, 3)                                                                       \
    X(16, GetFileId, (BSTR* fileId)) /* also the local path of an upload */                             \
    HOST_RESERVED_SLOTS(X, 17, 10)                                                                      \
    X(27, GetIsFolder, (VARIANT_BOOL* folder))                                                          \
    HOST_RESERVED_SLOT(X, 28)                                                                           \
    X(29, GetChildren, (IDispatch** children)) /* answers ICloudService; S_FALSE and null for a file */ \
    HOST_RESERVED_SLOT(X, 30)                                                                           \
    X(31, GetPlayNumberA, (long* value)) /* passed on to the play request */                            \
    HOST_RESERVED_SLOT(X, 32)                                                                           \
    X(33, GetPlayNumberB, (long* value)) /* passed on to the play request */                            \
    HOST_RESERVED_SLOT(X, 34)                                                                           \
    X(35, GetChannelId, (long* channelId)) /* the row key */                                            \
    HOST_RESERVED_SLOT(X, 36)                                                                           \
    X(37, GetPathId, (BSTR* pathId)) /* the task id text */                                             \
    HOST_RESERVED_SLOT(X, 38)                                                                           \
    X(39, GetIsLoaded, (VARIANT_BOOL* loaded)) /* a folder whose listing arrived */                     \
    HOST_RESERVED_SLOT(X, 40)                                                                           \
    X(41, GetStatus, (long* status)) /* kCloudStatus* */                                                \
    HOST_RESERVED_SLOTS(X, 42, 3)                                                                       \
    X(45, GetCreateTime, (LONGLONG* fileTime)) /* FILETIME in UTC */

struct ICloudTaskInfo : public IPlayListNode {
    HOST_SLOTS(ICLOUDTASKINFO_SLOTS, 10)
};
__CRT_UUID_DECL(ICloudTaskInfo, 0xAAF4C047, 0x5FB1, 0x49CA, 0xBA, 0x65, 0xE0, 0x4D, 0x11, 0x55, 0x9D, 0x86)

// Task statuses (slot 41); 1 and 7 are finished tasks.
constexpr long kCloudStatusUploading = 0;
constexpr long kCloudStatusDone = 1;
constexpr long kCloudStatusImportFailed = 2;
constexpr long kCloudStatusWaiting = 3;
constexpr long kCloudStatusPaused = 4;
constexpr long kCloudStatusUploadFailed = 5;
constexpr long kCloudStatus6 = 6;
constexpr long kCloudStatus8 = 8;
