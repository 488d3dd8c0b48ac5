#pragma once
// The host's skin manager ("skinmgr;1"): serves skin images by name from one skin folder,
// decoded by the drawing library, and skin files by path as they are on disk; that folder is
// the current skin, and observers hear when the test or the demo changes it. One instance per process, so references the library keeps
// stay valid across host restarts in one test run.
#include <windows.h>
#include <cstddef>

namespace host_standins {

// Points the skin manager at folder (dropping the images it served from the old one) and
// registers it with the running host's service manager.
HRESULT RegisterSkinManager(const wchar_t* folder) noexcept;
// The start mode the skin manager answers (after RegisterSkinManager).
void SetSkinManagerStartMode(long mode) noexcept;
// Number of image files the skin manager has decoded since it was made.
int SkinManagerDecodeCount() noexcept;
// Makes folder the current skin, as the user's choice of another skin would, and tells every
// observer: OnSkinChanged to each, then OnSkinLayout to each.
HRESULT ChangeSkin(const wchar_t* folder) noexcept;
// Observers added and not removed.
size_t SkinObserverCount() noexcept;
// OpenResource calls since the skin manager was made.
int SkinResourcesOpened() noexcept;

}  // namespace host_standins
