#pragma once
// Short detached worker threads that run this module's code: each holds a load reference on
// the module until it ends, so the host cannot unload the library under a running thread.
#include <windows.h>

// Starts proc(arg) on a new thread that nothing waits for; false when it could not start
// (arg then still belongs to the caller).
bool StartModuleThread(LPTHREAD_START_ROUTINE proc, void* arg) noexcept;
