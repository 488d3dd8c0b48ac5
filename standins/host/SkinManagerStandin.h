#pragma once
// The host's skin manager ("skinmgr;1"): serves skin images by name from one skin folder,
// decoded by the drawing library. One instance per process, so references the library keeps
// stay valid across host restarts in one test run.
#include <windows.h>

namespace host_standins {

// Points the skin manager at folder (dropping the images it served from the old one) and
// registers it with the running host's service manager.
HRESULT RegisterSkinManager(const wchar_t* folder) noexcept;
// The start mode the skin manager answers (after RegisterSkinManager).
void SetSkinManagerStartMode(long mode) noexcept;
// Number of image files the skin manager has decoded since it was made.
int SkinManagerDecodeCount() noexcept;

}  // namespace host_standins
