/*
 * Runs a caller's routine on a detached thread that owns one load reference on this module, taken
 * before the thread exists and given up in its last call. A small heap record carries the routine,
 * its argument and that reference across.
 */
#include "download/ModuleThread.h"

#include <new>

#include "platform/DebugTrace.h"

namespace {
struct ThreadStart {
    LPTHREAD_START_ROUTINE proc;
    void* arg;
    HMODULE module;  // the load reference the thread gives back when it ends
};

DWORD WINAPI RunPinned(void* param) {
    ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    const DWORD result = start.proc(start.arg);
    // Release and exit have to be one system call: after a plain FreeLibrary, the code to return
    // to could already be unmapped.
    FreeLibraryAndExitThread(start.module, result);
}
}  // namespace

bool StartModuleThread(LPTHREAD_START_ROUTINE proc, void* arg) noexcept {
    HMODULE module = nullptr;
    // Without the unchanged-refcount flag this lookup adds a load reference. The thread takes it
    // over, or the failure branch below gives it back.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RunPinned), &module))
        return false;
    auto* start = new (std::nothrow) ThreadStart{proc, arg, module};
    HANDLE thread = start ? CreateThread(nullptr, 0, &RunPinned, start, CREATE_SUSPENDED, nullptr) : nullptr;
    if (!thread) {
        DebugTrace(L"[DownloadMgr]cannot start a worker thread");
        delete start;
        FreeLibrary(module);
        return false;
    }
    ResumeThread(thread);
    CloseHandle(thread);
    return true;
}

bool PinModuleUntilProcessEnd() noexcept {
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&RunPinned), &module))
        return true;
    DebugTrace(L"[DownloadMgr]cannot keep the library loaded, error %lu", GetLastError());
    return false;
}
