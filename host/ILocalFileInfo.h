#pragma once
// A local file or folder node (kind NODE_LOCALFILE) of the host's local file list: a download
// folder of either download client, a folder below it, or a file.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"
#include "host/IPlayListNode.h"

#define ILOCALFILEINFO_SLOTS(X)                                                                          \
    X(10, GetName, (BSTR* name))                                                                         \
    HOST_RESERVED_SLOT(X, 11)                                                                            \
    X(12, GetPath, (BSTR* path))                                                                         \
    HOST_RESERVED_SLOT(X, 13)                                                                            \
    X(14, GetParentId, (long* folderId)) /* 0 for a top-level entry */                                   \
    HOST_RESERVED_SLOTS(X, 15, 3)                                                                        \
    X(18, GetTime, (LONGLONG* fileTime)) /* FILETIME in UTC */                                           \
    HOST_RESERVED_SLOT(X, 19)                                                                            \
    X(20, GetChildren, (IDispatch** children)) /* answers ILocalFileList; S_FALSE and null for a file */ \
    HOST_RESERVED_SLOT(X, 21)                                                                            \
    X(22, GetLocation, (BSTR* location)) /* the path that identifies the entry across refreshes */       \
    X(23, GetIsFolder, (VARIANT_BOOL* folder))                                                           \
    HOST_RESERVED_SLOT(X, 24)                                                                            \
    X(25, GetDuration, (long* seconds))                                                                  \
    HOST_RESERVED_SLOT(X, 26)                                                                            \
    X(27, GetPlayPosition, (long* seconds))                                                              \
    HOST_RESERVED_SLOTS(X, 28, 3)                                                                        \
    X(31, GetFolderSource, (long* source)) /* kLocalSourceOwn or kLocalSourceOther */                    \
    HOST_RESERVED_SLOTS(X, 32, 3)                                                                        \
    X(35, GetIsLoaded, (VARIANT_BOOL* loaded)) /* a folder whose contents were read */                   \
    HOST_RESERVED_SLOT(X, 36)                                                                            \
    X(37, GetProgressText, (BSTR* text))                                                                 \
    X(38, PutProgressText, (BSTR text))

struct ILocalFileInfo : public IPlayListNode {
    HOST_SLOTS(ILOCALFILEINFO_SLOTS, 10)
};
__CRT_UUID_DECL(ILocalFileInfo, 0x111B6A41, 0xF217, 0x40FA, 0xA9, 0x0D, 0xE8, 0x14, 0x99, 0x3F, 0xA8, 0x33)

// Which client's download folder an entry comes from (slot 31).
constexpr long kLocalSourceOwn = 1;
constexpr long kLocalSourceOther = 2;

// A folder's child list answers this record interface too; its slot 24 names the file of the
// folder last played.
#define ILOCALFILERECORD_SLOTS(X)        \
    HOST_RESERVED_SLOTS(X, 7, 17)        \
    X(24, GetLastFilePath, (BSTR* path))

struct ILocalFileRecord : public IDispatch {
    HOST_SLOTS(ILOCALFILERECORD_SLOTS, 7)
};
__CRT_UUID_DECL(ILocalFileRecord, 0xD79141AC, 0x67A3, 0x458B, 0xA4, 0xBC, 0xEC, 0x11, 0x63, 0xD7, 0x4D, 0x32)
