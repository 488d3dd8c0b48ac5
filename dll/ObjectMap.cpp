/*
 * Ties class ids to the C++ classes that implement them, in one table that DllMain hands to
 * _Module.Init when the DLL loads.
 */
#include "dll/ObjectMap.h"

#include "ReportCtrl_download/KyListCtrl.h"
#include "download/KyDownloadTaskMgr.h"
#include "downloadui/BatchDownloadWnd.h"
#include "downloadui/DownloadHost.h"
#include "platform/ComObject.h"
#include "playlist/PlayListHost.h"
#include "playlist/PlayListWnd.h"
#include "search/QelSearchList.h"

// CCollectionFolder has a class id but no entry here, since CollectionTasks makes it directly
// through CreateInstance.
BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_DownloadMgr, CKyDownloadTaskMgr)
OBJECT_ENTRY(CLSID_DownloadHost, CDownloadHost)
OBJECT_ENTRY(CLSID_BatchDownloadWnd, CBatchDownloadWnd)
OBJECT_ENTRY(CLSID_KyListCtrl, CKyListCtrl)
OBJECT_ENTRY(CLSID_QelSearchList, CQelSearchList)
OBJECT_ENTRY(CLSID_PlayListHost, CPlayListHost)
OBJECT_ENTRY(CLSID_RecentPlayList, CPlayListWnd)
END_OBJECT_MAP()

_ATL_OBJMAP_ENTRY* GetTamrelObjectMap() noexcept { return ObjectMap; }
