#pragma once
// Timing for the benchmarks: wall-clock seconds from the performance counter, and ratios of
// two sides measured in pairs within one run, so that a machine whose speed drifts during the
// run moves both sides of a pair alike.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Median and spread of the pair ratios a/b, and the median of each side in seconds.
struct Ratio {
    double median = 0, min = 0, max = 0;  // of a/b over the pairs
    double aSeconds = 0, bSeconds = 0;    // median of each side
    int pairs = 0;
};

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `pairs` pairs of a() and b(), alternating which side runs first, and returns the ratio
// a/b. Each side returns the seconds it measured itself (so set-up can stay outside), e.g.
// [&] { return bench::Time([&] { ... }); }.
template <class A, class B>
Ratio PairedRatio(int pairs, A&& a, B&& b) {
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < pairs; ++i) {
        double ta, tb;
        if (i % 2 == 0) { ta = a(); tb = b(); }
        else            { tb = b(); ta = a(); }
        as.push_back(ta);
        bs.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    Ratio r;
    r.pairs = pairs;
    r.median = Median(ratios);
    r.min = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    r.max = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    r.aSeconds = Median(as);
    r.bSeconds = Median(bs);
    return r;
}

// One line: label, median ratio with its spread, each side's median time, and the goal if any.
inline void PrintRatio(const char* label, const Ratio& r, const char* goal = nullptr) {
    // Ratios far below 1 keep their digits in exponent form.
    const char* format = r.median < 0.01 ? "%-52s ratio %7.1e  [%.1e .. %.1e over %d pairs]  (%.2f ms vs %.2f ms)%s%s\n"
                                         : "%-52s ratio %7.3f  [%.3f .. %.3f over %d pairs]  (%.2f ms vs %.2f ms)%s%s\n";
    std::printf(format, label, r.median, r.min, r.max, r.pairs, r.aSeconds * 1000, r.bSeconds * 1000,
                goal ? "  goal " : "", goal ? goal : "");
}

}  // namespace bench
