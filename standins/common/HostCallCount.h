#pragma once
// How many calls the library made into the host's stand-in objects: tests of how often a
// feature asks the host (a page painted twice, a frame of an animation) read it before and
// after. Node getters, the channel manager's, the player's, the watch records' and the
// reminders' count.
#include <windows.h>

namespace host_standins {

inline volatile LONG g_hostCalls = 0;  // calls so far, never reset

inline void CountHostCall() noexcept { InterlockedIncrement(&g_hostCalls); }
inline LONG HostCallCount() noexcept { return g_hostCalls; }

}  // namespace host_standins
