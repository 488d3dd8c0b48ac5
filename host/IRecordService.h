#pragma once
// The host's record service (channel manager factory slot 51): the local-to-cloud switch, cloud
// folder listings fetched on request (answered later by the "CloudVod-*" observer topics),
// deletions, and upload states.
#include <windows.h>
#include <oaidl.h>

#include "host/HostSlots.h"

#define IRECORDSERVICE_SLOTS(X)                                                                          \
    HOST_RESERVED_SLOTS(X, 7, 3)                                                                         \
    X(10, GetLocalToCloudReady, (VARIANT_BOOL* ready))                                                   \
    X(11, GetLocalToCloudEnabled, (VARIANT_BOOL* enabled))                                               \
    X(12, ListFolder, (BSTR path, BSTR idText)) /* "CloudVod-BeginUpdate" then "CloudVod-EndUpdate-*" */ \
    HOST_RESERVED_SLOTS(X, 13, 2)                                                                        \
    X(15, DeleteCloudItem, (BSTR pathId, BSTR fileId, BSTR name, VARIANT_BOOL folder))                   \
    X(16, SetUploadStatus, (BSTR id, long status))                                                       \
    HOST_RESERVED_SLOTS(X, 17, 4)                                                                        \
    X(21, ReportImportTask, (BSTR json))                                                                 \
    HOST_RESERVED_SLOT(X, 22)                                                                            \
    X(23, ReportFindData, (BSTR json))                                                                   \
    HOST_RESERVED_SLOTS(X, 24, 2)                                                                        \
    X(26, ReloadCloud, ()) /* re-reads the cloud listing the host keeps */                               \
    X(27, ResumeUploads, (IUnknown* taskIds, IUnknown* fileIds)) /* IHostArray lists of texts */         \
    X(28, PauseUploads, (IUnknown* taskIds)) /* an IHostArray list of texts */

struct IRecordService : public IDispatch {
    HOST_SLOTS(IRECORDSERVICE_SLOTS, 7)
};
__CRT_UUID_DECL(IRecordService, 0x9090386A, 0xBA3A, 0x4B25, 0xAA, 0x13, 0xE2, 0xCD, 0xC1, 0x2B, 0x52, 0xA8)
