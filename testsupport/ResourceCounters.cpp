#include "testsupport/ResourceCounters.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace testing_support {

namespace {

bool IsTooltip(HWND hwnd) {
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    return _wcsicmp(name, L"tooltips_class32") == 0;
}

struct WindowTally {
    DWORD process;
    int windows = 0;
    int tooltips = 0;
    void Add(HWND hwnd) {
        ++windows;
        if (IsTooltip(hwnd)) ++tooltips;
    }
};

BOOL CALLBACK TallyChild(HWND hwnd, LPARAM lp) {
    reinterpret_cast<WindowTally*>(lp)->Add(hwnd);
    return TRUE;
}

// A top-level window of this process with all its descendants (EnumChildWindows walks the
// whole tree below a window).
void TallyTree(HWND top, WindowTally* tally) {
    DWORD process = 0;
    GetWindowThreadProcessId(top, &process);
    if (process != tally->process) return;
    tally->Add(top);
    EnumChildWindows(top, TallyChild, reinterpret_cast<LPARAM>(tally));
}

// A window of this process below a common parent (EnumChildWindows reaches every level).
BOOL CALLBACK TallyOwnChild(HWND hwnd, LPARAM lp) {
    auto* tally = reinterpret_cast<WindowTally*>(lp);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == tally->process) tally->Add(hwnd);
    return TRUE;
}

BOOL CALLBACK TallyTopLevel(HWND hwnd, LPARAM lp) {
    TallyTree(hwnd, reinterpret_cast<WindowTally*>(lp));
    return TRUE;
}

}  // namespace

int CountProcessWindows(int* tooltips) {
    WindowTally tally{GetCurrentProcessId()};
    // Every thread's top-level windows, owned pop-ups such as tooltips among them ...
    EnumWindows(TallyTopLevel, reinterpret_cast<LPARAM>(&tally));
    // ... and the message-only windows, which no enumeration of the desktop reaches. They are
    // walked as the children of their common parent, on a snapshot: stepping with FindWindowEx
    // goes wrong when another process destroys the window the walk stands on.
    // A window found there while another thread moves it between parents can name the desktop
    // as its parent; walking the desktop would count every window twice, so ask again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        HWND first = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!first) break;
        HWND root = GetAncestor(first, GA_PARENT);
        if (!root || root == GetDesktopWindow()) continue;
        EnumChildWindows(root, TallyOwnChild, reinterpret_cast<LPARAM>(&tally));
        break;
    }
    if (tooltips) *tooltips = tally.tooltips;
    return tally.windows;
}

size_t CommittedPrivateBytes() {
    size_t total = 0;
    const BYTE* address = nullptr;
    MEMORY_BASIC_INFORMATION info;
    while (VirtualQuery(address, &info, sizeof(info)) == sizeof(info)) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
        if (next <= address) break;  // the top of the address space wrapped round
        address = next;
    }
    return total;
}

size_t HeapBytesInUse() {
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    size_t total = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return total;
}

ResourceCounts CountResources() {
    ResourceCounts counts;
    counts.windows = CountProcessWindows(&counts.tooltips);
    // A GDI handle's low word is its index in the process's handle table, which holds at most
    // 0x10000 entries; Wine accepts the bare index for any live entry.
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index));
        if (!type) continue;
        ++counts.gdiObjects;
        switch (type) {
        case OBJ_FONT: ++counts.fonts; break;
        case OBJ_BITMAP: ++counts.bitmaps; break;
        case OBJ_BRUSH: ++counts.brushes; break;
        case OBJ_PEN:
        case OBJ_EXTPEN: ++counts.pens; break;
        case OBJ_REGION: ++counts.regions; break;
        case OBJ_DC:
        case OBJ_MEMDC:
        case OBJ_METADC:
        case OBJ_ENHMETADC: ++counts.dcs; break;
        default: break;
        }
    }
    counts.heapBytes = HeapBytesInUse();
    counts.committedBytes = CommittedPrivateBytes();
    return counts;
}

std::ostream& operator<<(std::ostream& os, const ResourceCounts& c) {
    return os << c.windows << " windows (" << c.tooltips << " tooltips), " << c.gdiObjects << " GDI objects ("
              << c.fonts << " fonts, " << c.bitmaps << " bitmaps, " << c.brushes << " brushes, " << c.pens << " pens, "
              << c.regions << " regions, " << c.dcs << " DCs), " << c.committedBytes / 1024 << " KB committed, " << c.heapBytes << " bytes in heap blocks";
}

std::ostream& operator<<(std::ostream& os, const ResourceGrowth& g) {
    return os << "before: " << g.before << "\nafter:  " << g.after;
}

std::string ResourceGrowth::Leaks() const {
    std::ostringstream out;
    if (windows()) out << windows() << " windows; ";
    if (gdiObjects()) out << gdiObjects() << " GDI objects; ";
    if (heapBytes() >= cycles) out << heapBytes() << " bytes in the heaps; ";
    // The heaps count every byte; committed memory moves by whole regions as a heap grows a
    // segment (64 KB at once with no block left behind), so only growth beyond one such step
    // and beyond a page per cycle is a leak of its own.
    const long long committedAllowance = std::max<long long>(64 * 1024, 4096LL * cycles);
    if (committedBytes() > committedAllowance) out << committedBytes() / 1024 << " KB committed; ";
    if (out.tellp() <= 0) return std::string();
    out << "over " << cycles << " cycles\n" << *this;
    return out.str();
}

ResourceGrowth MeasureCycles(const std::function<void()>& cycle, int warmUp, int cycles) {
    for (int i = 0; i < warmUp; ++i) cycle();
    ResourceGrowth growth;
    growth.cycles = cycles;
    growth.before = CountResources();
    for (int i = 0; i < cycles; ++i) cycle();
    growth.after = CountResources();
    return growth;
}

}  // namespace testing_support
