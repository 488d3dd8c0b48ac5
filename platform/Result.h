/*
 * Turns failed HRESULTs, null pointers, Win32 codes and the thread's last error into early
 * returns. A macro tests its argument, converts the failure to an HRESULT, hands it to
 * TraceFailure (the expected variant skips this) and leaves the function it is written in; on
 * success control falls through. REPORT_IF logs and lets the caller continue. The enclosing
 * function must therefore return an HRESULT, and what it acquired before a macro has to be
 * released by destructors.
 */
#pragma once
// Return-on-failure helpers. Each evaluates its argument once, logs file, line and the
// expression through the module's debug log, and returns an HRESULT.
#include <windows.h>
#include <type_traits>

namespace platform {

void TraceFailure(const char* file, int line, const char* expr, HRESULT hr) noexcept;

// Rejects BOOL, DWORD and friends where an HRESULT is expected.
template <typename T>
constexpr HRESULT VerifyHr(T hr) noexcept {
    // HRESULT is a typedef of long, so a BOOL (int) or DWORD (unsigned long) deduces another T and
    // stops the build. Unchecked, FALSE would pass as S_OK.
    static_assert(std::is_same<T, HRESULT>::value, "an HRESULT is expected here");
    return hr;
}

inline HRESULT HrFromLastError() noexcept {
    DWORD e = GetLastError();
    // A call can fail without setting an error. HRESULT_FROM_WIN32(0) is S_OK, so E_FAIL keeps
    // such a failure from reading as success; error 5 becomes 0x80070005.
    return e == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(e);
}

// "Cannot happen" check: logs the expression and carries on.
void ReportIf(bool cond, const char* file, int line, const char* expr) noexcept;

}  // namespace platform

// The do/while (0) makes the expansion one statement, so it can stand in an unbraced if/else.
// Success codes other than S_OK, such as S_FALSE, fall through and their value is lost to the
// caller.
#define RETURN_IF_FAILED(expr)                                                        \
    do {                                                                              \
        HRESULT hr__ = ::platform::VerifyHr(expr);                                    \
        if (FAILED(hr__)) {                                                           \
            ::platform::TraceFailure(__FILE__, __LINE__, #expr, hr__);                \
            return hr__;                                                              \
        }                                                                             \
    } while (0)

// Failures that are normal control flow: return without a log line.
#define RETURN_IF_FAILED_EXPECTED(expr)                                               \
    do {                                                                              \
        HRESULT hr__ = ::platform::VerifyHr(expr);                                    \
        if (FAILED(hr__)) return hr__;                                                \
    } while (0)

// hr is evaluated only once cond is true. It is returned as given, so a success code passed here
// still leaves the function and is logged as a failure.
#define RETURN_HR_IF(hr, cond)                                                        \
    do {                                                                              \
        if (cond) {                                                                   \
            HRESULT hr__ = ::platform::VerifyHr(hr);                                  \
            ::platform::TraceFailure(__FILE__, __LINE__, #cond, hr__);                \
            return hr__;                                                              \
        }                                                                             \
    } while (0)

#define RETURN_HR_IF_NULL(hr, ptr)                                                    \
    do {                                                                              \
        if ((ptr) == nullptr) {                                                       \
            HRESULT hr__ = ::platform::VerifyHr(hr);                                  \
            ::platform::TraceFailure(__FILE__, __LINE__, #ptr " is null", hr__);      \
            return hr__;                                                              \
        }                                                                             \
    } while (0)

#define RETURN_IF_NULL_ALLOC(ptr) RETURN_HR_IF_NULL(E_OUTOFMEMORY, ptr)

// The last error is read before TraceFailure runs, because logging may overwrite it. For the same
// reason no other API call belongs between the failing call and this macro.
#define RETURN_LAST_ERROR_IF(cond)                                                    \
    do {                                                                              \
        if (cond) {                                                                   \
            HRESULT hr__ = ::platform::HrFromLastError();                             \
            ::platform::TraceFailure(__FILE__, __LINE__, #cond, hr__);                \
            return hr__;                                                              \
        }                                                                             \
    } while (0)

// For functions that return their error code instead of setting the last error, as the registry
// functions do. A returned 2 (ERROR_FILE_NOT_FOUND) becomes 0x80070002.
#define RETURN_IF_WIN32_ERROR(expr)                                                   \
    do {                                                                              \
        LONG e__ = static_cast<LONG>(expr);                                           \
        if (e__ != ERROR_SUCCESS) {                                                   \
            HRESULT hr__ = HRESULT_FROM_WIN32(static_cast<DWORD>(e__));               \
            ::platform::TraceFailure(__FILE__, __LINE__, #expr, hr__);                \
            return hr__;                                                              \
        }                                                                             \
    } while (0)

#define REPORT_IF(cond) ::platform::ReportIf(static_cast<bool>(cond), __FILE__, __LINE__, #cond)
