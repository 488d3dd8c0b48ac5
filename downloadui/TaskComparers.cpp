/*
 * Gives the task lists their column orders by reducing two task objects to comparable keys and the
 * keys to a sign. A comparer first queries both objects for the interface it needs and answers a
 * fixed value when either lacks it. Keys start at zero or null, so a getter that fails without
 * writing leaves a usable value. Name, size, progress and speed fall back on the creation time
 * text when their keys are equal, which keeps such rows in a steady order.
 */
#include "downloadui/TaskComparers.h"

#include <cmath>
#include <cwchar>

#include "download/DownloadApi.h"
#include "platform/ComBSTR.h"
#include "platform/ComPtr.h"
#include "tamrel.h"

namespace {

int Sign(int value) noexcept { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

template <class T>
int Order(T a, T b) noexcept {
    return a > b ? 1 : (a < b ? -1 : 0);
}

// wcscmp of two texts, a null one counting as empty.
int CompareTexts(BSTR a, BSTR b) noexcept { return Sign(wcscmp(a ? a : L"", b ? b : L"")); }

// Writes straight into the raw pointer inside out, so out must be empty on entry or the reference
// it holds would be lost.
template <class Q>
bool Query(IUnknown* object, CComPtr<Q>& out) noexcept {
    return object && SUCCEEDED(object->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(&out.p))) && out;
}

// The times are compared as text, character by character, so the result follows real time only as
// far as the text format sorts that way.
int CompareCreateTimes(ITask* a, ITask* b) noexcept {
    CComBSTR ta, tb;
    a->get_createTime(&ta);
    b->get_createTime(&tb);
    return CompareTexts(ta, tb);
}

// The task's remaining seconds at its average speed, whole seconds; 0 without a speed.
double RemainingWholeSeconds(IDownloadingTask* task) noexcept {
    long cost = 0;
    LONGLONG current = 0, size = 0;
    task->get_costTime(&cost);
    task->get_currentSize(&current);
    task->get_fileSize(&size);
    // With a cost of 2000, 4 MB received and a size of 10 MB, the speed is 4096 / 2 = 2048 KB/s
    // and the 6144 KB left give 3 seconds.
    const double speed = cost > 0 ? (static_cast<double>(current) / 1024.0) / (cost / 1000.0) : 0.0;
    // Keeps the division below from a zero speed, as for a task that has received nothing yet.
    if (!(speed > 0.0)) return 0.0;
    return std::trunc(static_cast<double>(size - current) / 1024.0 / speed);
}

double Progress(ITask* task) noexcept {
    LONGLONG size = 0, current = 0;
    task->get_fileSize(&size);
    // An unknown or zero size would otherwise be the divisor below.
    if (size <= 0) return 0.0;
    CComPtr<IDownloadingTask> downloading;
    // A task without the downloading interface keeps current at 0 and so sorts as having no
    // progress.
    if (Query(task, downloading)) downloading->get_currentSize(&current);
    // Narrowing to float makes shares that differ only beyond its precision equal, and the
    // creation time then decides between them.
    return static_cast<float>(static_cast<double>(current) / static_cast<double>(size));
}

}  // namespace

int StateRank(long step) noexcept {
    switch (step) {
    case kTaskStepBegun: case kTaskStepSegments: case kTaskStepReceiving: return 1;
    case kTaskStepWaiting: return 2;
    case kTaskStepPaused: return 3;
    case kTaskStepFailed: return 4;
    default: return 0;
    }
}

// The bits are tested from the highest down, so a mask with several set takes its best one: 0x5
// gives 3, not 1. Other bits do not count: 0x10 gives 0.
int DefinitionRank(long ft) noexcept {
    if (ft & 0x8) return 4;
    if (ft & 0x4) return 3;
    if (ft & 0x2) return 2;
    if (ft & 0x1) return 1;
    return 0;
}

int CompareTasksByName(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<ITask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    CComBSTR ka, kb;
    a->get_QuanPin(&ka);
    b->get_QuanPin(&kb);
    const int byKey = CompareTexts(ka, kb);
    return byKey != 0 ? byKey : CompareCreateTimes(a, b);
}

int CompareTasksBySize(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<ITask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    LONGLONG sa = 0, sb = 0;
    a->get_fileSize(&sa);
    b->get_fileSize(&sb);
    const int bySize = Order(sa, sb);
    return bySize != 0 ? bySize : CompareCreateTimes(a, b);
}

int CompareTasksByDefinition(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<ITask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return -1;
    long fa = 0, fb = 0;
    a->get_ft(&fa);
    b->get_ft(&fb);
    return DefinitionRank(fa) > DefinitionRank(fb) ? 1 : -1;
}

int CompareTasksByState(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<IDownloadingTask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return -1;
    long sa = 0, sb = 0;
    a->get_curState(&sa);
    b->get_curState(&sb);
    return Order(StateRank(sa), StateRank(sb));
}

int CompareTasksByProgress(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<ITask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    const int byProgress = Order(Progress(a), Progress(b));
    return byProgress != 0 ? byProgress : CompareCreateTimes(a, b);
}

int CompareTasksByRemainingTime(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<IDownloadingTask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    long step = 0;
    a->get_curState(&step);
    if (step == kTaskStepFailed) return -1;
    // step is reused: if this call fails without writing, it still holds the first task's state,
    // which is known not to be failed here.
    b->get_curState(&step);
    if (step == kTaskStepFailed) return 1;
    return RemainingWholeSeconds(a) > RemainingWholeSeconds(b) ? 1 : -1;
}

int CompareTasksBySpeed(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<IDownloadingTask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    long va = 0, vb = 0;
    a->get_curSpeed(&va);
    b->get_curSpeed(&vb);
    const int bySpeed = Order(va, vb);
    return bySpeed != 0 ? bySpeed : CompareCreateTimes(a, b);
}

int CompareTasksByFinishTime(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<IFinishTask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    CComBSTR ta, tb;
    a->get_finishTime(&ta);
    b->get_finishTime(&tb);
    return CompareTexts(ta, tb);
}

int CompareTasksByFileExist(IUnknown* task1, IUnknown* task2) noexcept {
    CComPtr<IFinishTask> a, b;
    if (!Query(task1, a) || !Query(task2, b)) return 0;
    VARIANT_BOOL ea = VARIANT_FALSE, eb = VARIANT_FALSE;
    a->get_FileExist(&ea);
    if (ea == VARIANT_TRUE) return -1;
    // The second task is asked only when the first one's file is not reported as present, so 0 is
    // left for a pair where neither is.
    b->get_FileExist(&eb);
    return eb == VARIANT_TRUE ? 1 : 0;
}
