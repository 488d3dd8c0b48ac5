#pragma once
// Answers the host's components give later (a dialog a person confirms, the player's download
// information): on the next turn of the calling thread's message loop, through a posted
// message, rather than a timer, which waits at least 10 ms and would put that wait into every
// measurement of the library.
#include <windows.h>
#include <functional>

namespace host_standins {

// Calls proc(nullptr, WM_TIMER, id, 0) on this thread once its loop runs; answers an id that
// is never reused, 0 when the message cannot be posted.
UINT_PTR StandinPostAnswer(TIMERPROC proc);
// The answer is not delivered any more (an id already delivered or unknown is ignored).
void StandinCancelAnswer(UINT_PTR id);
// Runs call on this thread once its loop runs; 0 when it cannot be posted.
UINT_PTR StandinPostCall(std::function<void()> call);

}  // namespace host_standins
