#pragma once
// Test controls of the downloader DLL stand-in, exported beside DllGetClassObject.
#include <windows.h>

#ifdef KYVOD_BUILD
#define KYVOD_API extern "C"
#else
#define KYVOD_API extern "C" __declspec(dllimport)
#endif

// Per-process limits read at the start of each run: bytesPerSecond 0 is unlimited;
// freeDiskBytes below 0 uses the real free space of the target's disk.
KYVOD_API void WINAPI KyVodSetLimits(LONGLONG bytesPerSecond, LONGLONG freeDiskBytes);
// Downloader objects alive in this process.
KYVOD_API LONG WINAPI KyVodLiveDownloaders();

using KyVodSetLimitsFn = void(WINAPI*)(LONGLONG, LONGLONG);
using KyVodLiveDownloadersFn = LONG(WINAPI*)();
