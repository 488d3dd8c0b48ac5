#pragma once
// Controls of the utility DLL stand-in for tests and the demo: where its folders lie,
// which disks it considers, a fixed tick count, the reports posted to its COM manager and
// its log file.
#include <windows.h>

#ifdef ZORALIB_BUILD
#define ZORALIB_API extern "C"
#else
#define ZORALIB_API extern "C" __declspec(dllimport)
#endif

// Replaces the all-users application-data folder (null: the platform's again).
ZORALIB_API void ZoraStandinSetAllUserAppData(const wchar_t* folder);
// The roots Ky_GetMaxUsableDisk chooses from, separated by ';' (null: the system drive).
ZORALIB_API void ZoraStandinSetDiskRoots(const wchar_t* roots);
// Makes the tick count read as now (use 0: the platform's again).
ZORALIB_API void ZoraStandinSetTickCount(BOOL use, DWORD now);
// Reports posted through the COM manager, oldest first.
ZORALIB_API int ZoraStandinPostedReportCount();
ZORALIB_API BSTR ZoraStandinPostedReport(int index);  // caller frees; null out of range
ZORALIB_API void ZoraStandinClearPostedReports();
// While held, a post waits (at most 30 s) in the COM manager until the hold is released.
ZORALIB_API void ZoraStandinHoldPosts(BOOL hold);
// The file VyroLogOutW writes today (MAX_PATH characters).
ZORALIB_API BOOL ZoraStandinGetLogFile(wchar_t* buffer);
