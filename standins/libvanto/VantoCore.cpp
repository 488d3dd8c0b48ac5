// Start-up, memory, matrices and regions of the drawing library.
#include "standins/libvanto/Vanto.h"

namespace vanto {

namespace {
INIT_ONCE g_gdiplusOnce = INIT_ONCE_STATIC_INIT;
bool g_gdiplusReady = false;  // GdiplusStartup succeeded; GDI+ then stays up for the process

BOOL CALLBACK StartGdiplus(PINIT_ONCE, PVOID, PVOID*) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    g_gdiplusReady = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    // Success is reported even when GDI+ did not start, so the attempt is made once. Returning
    // FALSE would make the next caller try again.
    return TRUE;
}
}  // namespace

bool EnsureGdiplus() noexcept {
    // Threads arriving during the first call wait for it to finish, so the flag is settled before
    // it is read.
    InitOnceExecuteOnce(&g_gdiplusOnce, StartGdiplus, nullptr, nullptr);
    return g_gdiplusReady;
}

Gdiplus::RectF ToGdi(const RectF& r) noexcept { return Gdiplus::RectF(r.x, r.y, r.width, r.height); }

// The library numbers its combine modes 0 difference, 1 intersect, 2 union, 3 xor,
// 4 reverse difference, 5 replace.
Gdiplus::CombineMode ToCombineMode(int mode) noexcept {
    switch (mode) {
    // Modes 0 and 4 differ in direction: exclude keeps the existing area minus the new one,
    // complement keeps the new area minus the existing one.
    case 0: return Gdiplus::CombineModeExclude;
    case 1: return Gdiplus::CombineModeIntersect;
    case 2: return Gdiplus::CombineModeUnion;
    case 3: return Gdiplus::CombineModeXor;
    case 4: return Gdiplus::CombineModeComplement;
    // Takes 5 and also any number outside the list.
    default: return Gdiplus::CombineModeReplace;
    }
}

}  // namespace vanto

using namespace vanto;

VANTO_API void* WINAPI GfxAlloc(int size) {
    // Refused before the cast, which would turn a negative size into a huge one.
    if (size <= 0) return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size));
}

VANTO_API void WINAPI GfxFree(void* p) {
    // Pairs with GfxAlloc, so p must come from the process heap.
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

VANTO_API void WINAPI GfxCreateMatrix(GfxHandle* out) {
    if (!out) return;
    *out = nullptr;
    if (!EnsureGdiplus()) return;
    *out = new Gdiplus::Matrix();
}

VANTO_API void WINAPI GfxDeleteMatrix(GfxHandle m) { delete static_cast<Gdiplus::Matrix*>(m); }

VANTO_API void WINAPI GfxGetMatrixElements(GfxHandle m, float* out) {
    if (!m || !out) return;
    // Writes six floats, in the order GfxSetMatrixElements takes them, so out needs room for all
    // six.
    static_cast<Gdiplus::Matrix*>(m)->GetElements(out);
}

VANTO_API void WINAPI GfxSetMatrixElements(GfxHandle m, float m11, float m12, float m21, float m22, float dx,
                                           float dy) {
    if (!m) return;
    static_cast<Gdiplus::Matrix*>(m)->SetElements(m11, m12, m21, m22, dx, dy);
}

VANTO_API void WINAPI GfxCreateRegion(GfxHandle* out) {
    if (!out) return;
    *out = nullptr;
    if (!EnsureGdiplus()) return;
    auto* r = new Gdiplus::Region();
    // A new GDI+ region covers the whole plane. Emptied, it can be built up by union.
    if (r) r->MakeEmpty();
    *out = r;
}

VANTO_API void WINAPI GfxCreateRegionRect(const RectF* rect, GfxHandle* out) {
    if (!out) return;
    *out = nullptr;
    if (!rect || !EnsureGdiplus()) return;
    *out = new Gdiplus::Region(ToGdi(*rect));
}

// The handle is cast without a check, so it must be a region from this library or null, which does
// nothing.
VANTO_API void WINAPI GfxDeleteRegion(GfxHandle r) { delete static_cast<Gdiplus::Region*>(r); }

VANTO_API void WINAPI GfxRegionOpRect(const RectF* rect, GfxHandle region, int mode) {
    if (!rect || !region) return;
    auto* r = static_cast<Gdiplus::Region*>(region);
    Gdiplus::RectF gr = ToGdi(*rect);
    switch (ToCombineMode(mode)) {
    case Gdiplus::CombineModeExclude: r->Exclude(gr); break;
    case Gdiplus::CombineModeIntersect: r->Intersect(gr); break;
    case Gdiplus::CombineModeUnion: r->Union(gr); break;
    case Gdiplus::CombineModeXor: r->Xor(gr); break;
    case Gdiplus::CombineModeComplement: r->Complement(gr); break;
    // Region has no replace operation, so the old area is emptied and the rectangle added to the
    // empty region.
    default: r->MakeEmpty(); r->Union(gr); break;
    }
}

VANTO_API void WINAPI GfxGetRegionBounds(GfxHandle region, RectF* out) {
    if (!out) return;
    *out = RectF{0, 0, 0, 0};
    if (!region || !EnsureGdiplus()) return;
    // Bounds in device space: a 1x1 scratch surface gives the identity transform.
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&scratch);
    Gdiplus::RectF b;
    // On failure the caller keeps the zero rectangle set above. An infinite region does not fail
    // but gives GDI+'s very large bounds.
    if (static_cast<Gdiplus::Region*>(region)->GetBounds(&b, &g) != Gdiplus::Ok) return;
    *out = RectF{b.X, b.Y, b.Width, b.Height};
}
