#pragma once
// The host's system manager ("sysmgr;1") and timed-shutdown component ("autoshutdown;1"):
// each records what it was asked; nothing is ever shut down.
#include <windows.h>

namespace host_standins {

struct ShutdownLog {
    int shutdowns = 0;      // ISystemManager::ShutDown calls
    int timingDialogs = 0;  // "showTimingDialog" calls
};

HRESULT RegisterSystemManager();
HRESULT RegisterAutoShutdown();
ShutdownLog& ShutdownStandinLog();

}  // namespace host_standins
