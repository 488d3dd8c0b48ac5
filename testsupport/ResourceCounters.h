#pragma once
// What the process holds of the things a window makes, counted the slow way because Wine's
// GetGuiResources, GetProcessHandleCount and GetProcessMemoryInfo answer 0: windows of the
// process (top-level, message-only and every descendant), GDI objects by type, committed
// private memory and the bytes in use in the process's heaps. A leak shows as growth per
// create and destroy cycle under one frame.
#include <windows.h>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace testing_support {

struct ResourceCounts {
    int windows = 0;       // every window of this process, children and owned pop-ups included
    int tooltips = 0;      // of those, tooltips_class32 windows
    int gdiObjects = 0;    // every live GDI object of the process (stock objects included)
    int fonts = 0;         // of those, OBJ_FONT
    int bitmaps = 0;       // OBJ_BITMAP
    int brushes = 0;       // OBJ_BRUSH
    int pens = 0;          // OBJ_PEN and OBJ_EXTPEN
    int regions = 0;       // OBJ_REGION
    int dcs = 0;           // OBJ_DC, OBJ_MEMDC, OBJ_METADC, OBJ_ENHMETADC
    size_t committedBytes = 0;  // committed private pages of the address space
    size_t heapBytes = 0;       // blocks in use in the process's heaps, the C runtime's among them
};
std::ostream& operator<<(std::ostream& os, const ResourceCounts& counts);

// Counts everything above at this moment.
ResourceCounts CountResources();
int CountProcessWindows(int* tooltips = nullptr);
size_t CommittedPrivateBytes();
size_t HeapBytesInUse();

// What cycles left behind, from a count before to a count after.
struct ResourceGrowth {
    ResourceCounts before, after;
    int cycles = 0;  // run between the two counts
    int windows() const { return after.windows - before.windows; }
    int gdiObjects() const { return after.gdiObjects - before.gdiObjects; }
    long long committedBytes() const {
        return static_cast<long long>(after.committedBytes) - static_cast<long long>(before.committedBytes);
    }
    long long heapBytes() const {
        return static_cast<long long>(after.heapBytes) - static_cast<long long>(before.heapBytes);
    }
    // Empty when nothing was left: as many windows and GDI objects as before, less than a byte a
    // cycle more in the heaps (no block is that small) and less than 64 KB more committed;
    // otherwise what grew, with both counts.
    std::string Leaks() const;
};
std::ostream& operator<<(std::ostream& os, const ResourceGrowth& growth);

// Runs cycle `warmUp` times (caches filled once), counts, runs it `cycles` times more and
// counts again. Each cycle must leave its windows and objects destroyed on return (pump what
// their destruction posts inside it).
ResourceGrowth MeasureCycles(const std::function<void()>& cycle, int warmUp, int cycles);

}  // namespace testing_support
