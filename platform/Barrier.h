#pragma once
// Exception barriers for COM methods, exports, window, timer and thread procedures and
// callbacks from closed DLLs: no C++ exception crosses them, because nothing unwinds
// through the system's or a closed DLL's frames. Each logs the place of its caller (the
// default arguments are evaluated there), not its own.
#include <windows.h>
#include <new>

#include "platform/Result.h"

namespace platform {

// Runs body and returns what it returns. When it throws, logs the caller's file and line
// and returns onThrow(hr), hr being E_OUTOFMEMORY for std::bad_alloc and E_UNEXPECTED for
// anything else. The form for window, timer and thread procedures: onThrow gives the answer
// the procedure owes its caller (the default window procedure's, 0, an exit code).
template <typename Body, typename OnThrow>
auto ProcBarrier(Body&& body, OnThrow&& onThrow, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        TraceFailure(file, line, "std::bad_alloc", E_OUTOFMEMORY);
        return onThrow(E_OUTOFMEMORY);
    } catch (...) {
        TraceFailure(file, line, "exception", E_UNEXPECTED);
        return onThrow(E_UNEXPECTED);
    }
}

// The form for COM methods and exports: the failure itself is the answer.
template <typename Body>
HRESULT ComBarrier(Body&& body, const char* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept {
    return ProcBarrier(body, [](HRESULT hr) { return hr; }, file, line);
}

}  // namespace platform
