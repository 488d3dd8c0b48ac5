#pragma once
// Threading model of objects used on one thread only: plain counts and a lock that does
// nothing.
#include <windows.h>

class CComFakeCriticalSection {
public:
    void Lock() noexcept {}
    void Unlock() noexcept {}
};

class CComSingleThreadModel {
public:
    using AutoCriticalSection = CComFakeCriticalSection;
    static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(--*p); }
};
