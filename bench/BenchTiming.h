#pragma once
// Wall-clock timing for the benchmarks, from the performance counter.
#include <windows.h>

namespace bench {

inline double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds that body() takes.
template <class F>
double Time(F&& body) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    body();
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

}  // namespace bench
