#pragma once
// Loading the downloader DLL "KyVodDownload.dll" from the folder of the host's utility DLL.
#include <windows.h>

// The loaded downloader module, or null when the utility DLL gives no folder or loading
// fails. Each call adds one load count; the module stays loaded until the process ends.
HMODULE VodModuleLoad() noexcept;
