#pragma once
#include <windows.h>

// Critical section with explicit Init/Term (module statics) and the auto form (members).
class CComCriticalSection {
public:
    CComCriticalSection() noexcept = default;
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;
    HRESULT Init() noexcept {
        if (m_init) return S_OK;
        if (!InitializeCriticalSectionAndSpinCount(&m_sec, 0)) return HRESULT_FROM_WIN32(GetLastError());
        m_init = true;
        return S_OK;
    }
    void Term() noexcept {
        if (m_init) { DeleteCriticalSection(&m_sec); m_init = false; }
    }
    void Lock() noexcept { EnterCriticalSection(&m_sec); }
    void Unlock() noexcept { LeaveCriticalSection(&m_sec); }
    bool IsInitialized() const noexcept { return m_init; }

private:
    CRITICAL_SECTION m_sec{};  // valid while m_init
    bool m_init = false;       // Init succeeded and Term has not run
};

class CComAutoCriticalSection {
public:
    CComAutoCriticalSection() noexcept { InitializeCriticalSection(&m_sec); }
    ~CComAutoCriticalSection() noexcept { DeleteCriticalSection(&m_sec); }
    CComAutoCriticalSection(const CComAutoCriticalSection&) = delete;
    CComAutoCriticalSection& operator=(const CComAutoCriticalSection&) = delete;
    void Lock() noexcept { EnterCriticalSection(&m_sec); }
    void Unlock() noexcept { LeaveCriticalSection(&m_sec); }

private:
    CRITICAL_SECTION m_sec;  // re-entrant for the owning thread
};

// Scoped lock over anything with Lock() and Unlock().
template <class T>
class CComCritSecLock {
public:
    explicit CComCritSecLock(T& cs) noexcept : m_cs(cs) { m_cs.Lock(); }
    ~CComCritSecLock() noexcept { m_cs.Unlock(); }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;

private:
    T& m_cs;  // borrowed; outlives the lock
};
