/*
 * Lists the COM classes the library offers: one entry, pairing CLSID_DownloadMgr with
 * CKyDownloadTaskMgr.
 */
#include "module/ObjectMap.h"

#include "download/KyDownloadTaskMgr.h"
#include "platform/ComObject.h"

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_DownloadMgr, CKyDownloadTaskMgr)
END_OBJECT_MAP()

_ATL_OBJMAP_ENTRY* GetTamrelObjectMap() noexcept { return ObjectMap; }
