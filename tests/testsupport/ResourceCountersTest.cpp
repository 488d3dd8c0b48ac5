// The counts the window tests measure leaks with: each kind of thing a window can leave
// behind shows as growth per cycle, and a cycle that gives everything back shows none.
#include <windows.h>
#include <commctrl.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/MessageRecorder.h"
#include "testsupport/ResourceCounters.h"

using testing_support::ResourceGrowth;

namespace {

// The limits in the table are multiples of this count, so one thing left per cycle shows as a
// growth of 20.
constexpr int kCycles = 20;

// What the cases leave, given back after each case.
struct Leftovers {
    std::vector<HWND> windows;
    std::vector<HGDIOBJ> objects;
    std::vector<void*> blocks;
    std::vector<void*> pages;
    ~Leftovers() { Clear(); }
    void Clear() {
        // Newest first: a grandchild is stored after its parent, and destroying the parent first
        // would take the grandchild with it and leave a dead handle in the list.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) DestroyWindow(*it);
        for (HGDIOBJ o : objects) DeleteObject(o);
        for (void* b : blocks) free(b);
        for (void* p : pages) VirtualFree(p, 0, MEM_RELEASE);
        // The destructor calls Clear again after the loop's own calls, so the lists are emptied to
        // keep anything from being freed twice.
        windows.clear();
        objects.clear();
        blocks.clear();
        pages.clear();
    }
};

// The window class exists only after InitCommonControlsEx has run with ICC_BAR_CLASSES, as the
// test does first.
HWND Tooltip(HWND owner) {
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr,
                           nullptr);
}
HWND Child(HWND parent) {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}
HWND MessageOnly() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(ResourceCounters, SeeWhatEachCycleLeavesBehindAndNothingWhenItIsGivenBack) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
    testing_support::TestParentWindow frame(200, 100);
    HWND const parent = frame.hwnd();
    // Declared after frame, so it is destroyed before it: child windows still left go while their
    // parent exists.
    Leftovers left;
    struct Case {
        const char* what;
        std::function<void()> cycle;
        std::function<long long(const ResourceGrowth&)> measure;
        // Zero has a second meaning: it marks the case whose Leaks() text must be empty.
        long long atLeast;  // growth over kCycles
        // Equal to atLeast where the count is exact. Heap bytes get a range, 2000 to 4000 for 20
        // blocks of 100 bytes, because the list that keeps the pointers grows in the heap too.
        long long atMost;
    };
    auto windows = [](const ResourceGrowth& g) { return g.windows(); };
    auto tooltips = [](const ResourceGrowth& g) { return g.after.tooltips - g.before.tooltips; };
    auto fonts = [](const ResourceGrowth& g) { return g.after.fonts - g.before.fonts; };
    auto gdi = [](const ResourceGrowth& g) { return g.gdiObjects(); };
    auto heap = [](const ResourceGrowth& g) { return g.heapBytes(); };
    auto committed = [](const ResourceGrowth& g) { return g.committedBytes(); };
    const Case cases[] = {
        // A child's pop-up belongs to the top-level window, not to the child.
        {"a tooltip owned by a child", [&] { HWND child = Child(parent); left.windows.push_back(Tooltip(child));
                                             DestroyWindow(child); },
         tooltips, kCycles, kCycles},
        {"a child window", [&] { left.windows.push_back(Child(parent)); }, windows, kCycles, kCycles},
        {"a grandchild window", [&] { HWND c = Child(parent); left.windows.push_back(c);
                                      // The grandchild is a second window in the same cycle, hence
                                      // 40 over 20 cycles; it is counted only if the tally goes
                                      // below direct children.
                                      left.windows.push_back(Child(c)); },
         windows, 2 * kCycles, 2 * kCycles},
        {"a message-only window", [&] { left.windows.push_back(MessageOnly()); }, windows, kCycles, kCycles},
        {"a font", [&] { left.objects.push_back(CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                                            0, L"Tahoma")); },
         fonts, kCycles, kCycles},
        {"a brush", [&] { left.objects.push_back(CreateSolidBrush(RGB(1, 2, 3))); }, gdi, kCycles, kCycles},
        {"a region", [&] { left.objects.push_back(CreateRectRgn(0, 0, 1, 1)); }, gdi, kCycles, kCycles},
        {"a heap block", [&] { left.blocks.push_back(malloc(100)); }, heap, 100 * kCycles, 200 * kCycles},
        {"committed pages", [&] { left.pages.push_back(VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE,
                                                                    PAGE_READWRITE)); },
         committed, 65536LL * kCycles, 65536LL * kCycles},
        {"everything given back", [&] {
             HWND child = Child(parent);
             // The tooltip needs its own DestroyWindow, before the child's: the frame owns it, so
             // it would outlive the child.
             DestroyWindow(Tooltip(child));
             DestroyWindow(child);
             DestroyWindow(MessageOnly());
             DeleteObject(CreateSolidBrush(RGB(1, 2, 3)));
             free(malloc(100));
             VirtualFree(VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), 0, MEM_RELEASE);
         },
         [](const ResourceGrowth& g) {
             // One sum covers four counts, and both limits are 0, so even a single byte left in
             // the heaps fails the case.
             return g.windows() + g.gdiObjects() + g.heapBytes() + g.committedBytes();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The single warm-up cycle runs before the first count, which keeps one-time allocations
        // out of the growth. A case therefore leaves 21 things behind, of which 20 are measured.
        const ResourceGrowth growth = testing_support::MeasureCycles(c.cycle, 1, kCycles);
        const long long seen = c.measure(growth);
        EXPECT_GE(seen, c.atLeast) << growth;
        EXPECT_LE(seen, c.atMost) << growth;
        // Leaks() has thresholds of its own, and each leaking case must pass them. For committed
        // pages, 20 times 65536 is 1310720 bytes, well above the allowance of 81920 for 20 cycles.
        EXPECT_EQ(c.atLeast == 0, growth.Leaks().empty()) << growth.Leaks();
        // Only after both counts: clearing inside the cycle would hide the growth, and not
        // clearing would carry this case's leftovers into the next.
        left.Clear();
    }
}

}  // namespace
