#pragma once
// The host framework's timer component ("timer;1"): each instance is one window timer on a
// message-only window of the thread that arms it.
#include <windows.h>

namespace host_standins {

// Makes "timer;1" creatable through the running host's registrar.
HRESULT RegisterTimerComponent() noexcept;
// Timers armed now, in all instances.
int ArmedTimerCount() noexcept;
// The delay the most recent InitWithFuncCallback or SetDelay set, in milliseconds.
UINT LastTimerDelay() noexcept;

}  // namespace host_standins
