// The playlist's watched marks as painting asks for them: 10,000 lookups of watched keys
// against a set of 10,000 keys and against a set of 10, side by side in one run. Lookups that
// walked the key list would cost a thousand times more against the large set.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "playlist/PlayListMarks.h"

namespace {

constexpr int kPairs = 9;
constexpr long kLookups = 10000;
constexpr long kFirstId = 1000000;

// Marks of ids kFirstId, kFirstId + 2, ... so that half of the looked-up rows are watched.
void FillMarks(CPlayListMarks& marks, long count) {
    for (long i = 0; i < count; ++i) marks.AddWatchedKey(std::to_wstring(kFirstId + 2 * i));
}

// What a paint of kLookups rows asks: the key of each row's id, then whether it is watched.
long LookUp(const CPlayListMarks& marks) {
    long watched = 0;
    wchar_t key[16];
    for (long i = 0; i < kLookups; ++i) {
        swprintf(key, 16, L"%ld", kFirstId + i);
        if (marks.IsWatchedKey(key)) ++watched;
    }
    return watched;
}

void BenchLookups() {
    CPlayListMarks large;
    CPlayListMarks small;
    FillMarks(large, 10000);
    FillMarks(small, 10);
    long largeHits = 0;
    long smallHits = 0;
    const bench::Ratio r = bench::PairedRatio(
        kPairs, [&] { return bench::Time([&] { largeHits = LookUp(large); }); },
        [&] { return bench::Time([&] { smallHits = LookUp(small); }); });
    bench::PrintRatio("10,000 watched-key lookups: 10,000-key set / 10-key set", r, "<= 2");
    if (largeHits != kLookups / 2 || smallHits != 10) std::printf("  the lookups gave wrong answers!\n");
}

}  // namespace

int main() {
    BenchLookups();
    return 0;
}
