#pragma once
// The skin manager "skinmgr;1" (stand-in), as far as the download manager asks it.
#include <windows.h>

namespace host_standins {

HRESULT RegisterSkinManager(long startMode);

}  // namespace host_standins
