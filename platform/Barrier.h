#pragma once
// Exception barrier for COM methods, exports, window procedures, thread procedures and
// callbacks from closed DLLs: no C++ exception crosses them.
#include <windows.h>
#include <new>

#include "platform/Result.h"

namespace platform {

template <typename F>
HRESULT ComBarrier(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        TraceFailure(__FILE__, __LINE__, "std::bad_alloc", E_OUTOFMEMORY);
        return E_OUTOFMEMORY;
    } catch (...) {
        TraceFailure(__FILE__, __LINE__, "exception", E_UNEXPECTED);
        return E_UNEXPECTED;
    }
}

}  // namespace platform
