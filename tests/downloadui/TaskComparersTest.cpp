// How the lists order two tasks for each column.
#include <gtest/gtest.h>

#include "downloadui/TaskComparers.h"
#include "tests/downloadui/TaskFixtures.h"

namespace {

using namespace downloadui_tests;
using Compare = int (*)(IUnknown*, IUnknown*) noexcept;

// The answers for (a, b) and (b, a).
void ExpectBothWays(Compare compare, IUnknown* a, IUnknown* b, int ab, int ba, const char* what) {
    // Both orders are asked because some comparers answer -1 either way for equal rows, which one
    // call would not show. Exact values are expected, not just signs.
    EXPECT_EQ(ab, compare(a, b)) << what << " (a, b)";
    EXPECT_EQ(ba, compare(b, a)) << what << " (b, a)";
}

TEST(TaskComparers, RanksOfStepsAndDefinitions) {
    // Several steps can share a rank, and ranks do not follow the step numbers: 10 comes between 6
    // and 7. The steps here without a place of their own, 9, 3 and 11, get 0.
    const struct {
        long step;
        int rank;
    } steps[] = {{4, 1}, {5, 1}, {6, 1}, {10, 2}, {7, 3}, {8, 4}, {9, 0}, {3, 0}, {11, 0}};
    for (const auto& s : steps) EXPECT_EQ(s.rank, StateRank(s.step)) << s.step;
    // In these rows the highest bit set decides: 3 ranks with 2, 7 with 4 and 15 with 8. 16 lies
    // past the ranked bits and falls back to 0.
    const struct {
        long ft;
        int rank;
    } fts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {15, 4}, {16, 0}};
    for (const auto& f : fts) EXPECT_EQ(f.rank, DefinitionRank(f.ft)) << f.ft;
}

TEST(TaskComparers, EachColumnWithDifferentAndEqualRows) {
    TaskValues a, b;
    // Both tasks keep the default name and creation time, so only quanPin can decide the name
    // order.
    a.quanPin = L"2abc";
    b.quanPin = L"2abd";
    a.fileSize = 100, b.fileSize = 200;
    a.currentSize = 10, b.currentSize = 100;  // progress 0.1 and 0.5
    a.speed = 5, b.speed = 9;
    // By the ranks above, step 6 gives 1 against 3 for step 7, and ft 2 gives 2 against 4 for ft
    // 8.
    a.step = 6, b.step = 7;                   // running before paused
    a.ft = 2, b.ft = 8;
    a.finishTime = L"2014-01-02", b.finishTime = L"2014-01-03";
    a.fileExist = VARIANT_TRUE, b.fileExist = VARIANT_FALSE;
    const CComPtr<IDownloadingTask> da = MakeDownloading(a), db = MakeDownloading(b);
    const CComPtr<IFinishTask> fa = MakeFinished(a), fb = MakeFinished(b);
    ExpectBothWays(CompareTasksByName, da, db, -1, 1, "name");
    ExpectBothWays(CompareTasksBySize, da, db, -1, 1, "size");
    ExpectBothWays(CompareTasksByProgress, da, db, -1, 1, "progress");
    ExpectBothWays(CompareTasksBySpeed, da, db, -1, 1, "speed");
    ExpectBothWays(CompareTasksByState, da, db, -1, 1, "state");
    ExpectBothWays(CompareTasksByDefinition, da, db, -1, 1, "definition");
    ExpectBothWays(CompareTasksByFinishTime, fa, fb, -1, 1, "finish time");
    ExpectBothWays(CompareTasksByFileExist, fa, fb, -1, 1, "file exists");

    // Equal keys: the creation times decide, and equal creation times give 0 where a rule can.
    TaskValues c = a, d = a;
    d.createTime = L"2014-01-05";
    // dc2 is a second object with c's values, so an answer of 0 comes from equal values and not
    // from comparing an object with itself.
    const CComPtr<IDownloadingTask> dc = MakeDownloading(c), dd = MakeDownloading(d), dc2 = MakeDownloading(c);
    ExpectBothWays(CompareTasksByName, dc, dd, -1, 1, "equal names");
    ExpectBothWays(CompareTasksBySize, dc, dd, -1, 1, "equal sizes");
    ExpectBothWays(CompareTasksByProgress, dc, dd, -1, 1, "equal progress");
    ExpectBothWays(CompareTasksBySpeed, dc, dd, -1, 1, "equal speeds");
    ExpectBothWays(CompareTasksBySpeed, dc, dc2, 0, 0, "equal speeds and creation times");
    ExpectBothWays(CompareTasksByState, dc, dc2, 0, 0, "equal states");
    ExpectBothWays(CompareTasksByDefinition, dc, dc2, -1, -1, "equal definitions never answer 0");
    const CComPtr<IFinishTask> fc = MakeFinished(c), fc2 = MakeFinished(c);
    ExpectBothWays(CompareTasksByFinishTime, fc, fc2, 0, 0, "equal finish times");
    TaskValues gone = c;
    gone.fileExist = VARIANT_FALSE;
    const CComPtr<IFinishTask> g1 = MakeFinished(gone), g2 = MakeFinished(gone);
    ExpectBothWays(CompareTasksByFileExist, g1, g2, 0, 0, "both files missing");
}

TEST(TaskComparers, RemainingTimePutsFailedFirstAndDividesInFloatingPoint) {
    TaskValues quick, slow, failed, neverRan, subSecond;
    // One size for all, so only the bytes done, the cost time in milliseconds and the step set the
    // rows apart.
    quick.fileSize = slow.fileSize = failed.fileSize = neverRan.fileSize = subSecond.fileSize = 100 * 1024;
    quick.currentSize = 90 * 1024, quick.costTime = 10000;  // 9 KiB/s, about a second left
    slow.currentSize = 10 * 1024, slow.costTime = 10000;    // 1 KiB/s, 90 s left
    // 50 KiB in 10 s leaves 10 s to go, between quick and slow, so only its failed step can put it
    // first.
    failed.step = 8, failed.currentSize = 50 * 1024, failed.costTime = 10000;
    neverRan.costTime = 0;                                   // no speed: 0 s left
    // In whole seconds 500 ms would become 0 and this row would look like neverRan. The two checks
    // on u place its 49 s between quick's one second and slow's 90.
    subSecond.currentSize = 1024, subSecond.costTime = 500;  // 2 KiB/s over half a second: 49 s left
    const CComPtr<IDownloadingTask> q = MakeDownloading(quick), s = MakeDownloading(slow), f = MakeDownloading(failed),
                                    n = MakeDownloading(neverRan), u = MakeDownloading(subSecond);
    ExpectBothWays(CompareTasksByRemainingTime, s, q, 1, -1, "more time left sorts after");
    ExpectBothWays(CompareTasksByRemainingTime, f, q, -1, 1, "failed first");
    // By time alone the 0 s of n would come before the 10 s of f, so this shows that failure is
    // looked at before time.
    ExpectBothWays(CompareTasksByRemainingTime, f, n, -1, 1, "failed before one that never ran");
    ExpectBothWays(CompareTasksByRemainingTime, n, q, -1, 1, "no speed counts as no time left");
    ExpectBothWays(CompareTasksByRemainingTime, u, s, -1, 1, "a cost time below a second still has a speed");
    ExpectBothWays(CompareTasksByRemainingTime, u, q, 1, -1, "and its time left is not taken for none");
    ExpectBothWays(CompareTasksByRemainingTime, n, n, -1, -1, "equal times never answer 0");
}

TEST(TaskComparers, RowsThatAreNotTasksOfTheRightKind) {
    TaskValues v;
    const CComPtr<IFinishTask> finished = MakeFinished(v);
    const CComPtr<IDownloadingTask> downloading = MakeDownloading(v);
    // A null row gives no single answer: the name comparer says 0, the definition comparer -1.
    EXPECT_EQ(0, CompareTasksByName(nullptr, finished));
    EXPECT_EQ(-1, CompareTasksByDefinition(finished, nullptr));
    EXPECT_EQ(-1, CompareTasksByState(finished, downloading)) << "a finished task has no step";
    // One row of the wrong kind is enough for 0 in these three: remaining time needs two
    // downloading tasks, finish time and file existence two finished ones.
    EXPECT_EQ(0, CompareTasksByRemainingTime(downloading, finished));
    EXPECT_EQ(0, CompareTasksByFinishTime(downloading, finished));
    EXPECT_EQ(0, CompareTasksByFileExist(downloading, finished));
}

}  // namespace
