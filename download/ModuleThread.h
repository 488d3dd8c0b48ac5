#pragma once
// Short detached worker threads that run this module's code: each holds a load reference on
// the module until it ends, so the host cannot unload the library under a running thread.
#include <windows.h>

// Starts proc(arg) on a new thread that nothing waits for; false when it could not start
// (arg then still belongs to the caller).
bool StartModuleThread(LPTHREAD_START_ROUTINE proc, void* arg) noexcept;

// Keeps this library loaded until the process ends; a later FreeLibrary of the host does
// nothing. For code that hands this library's callbacks to threads it cannot wait for
// under the loader lock. False when the system refused.
bool PinModuleUntilProcessEnd() noexcept;
