// Drawing 10,000 images and 10,000 text runs into a canvas through the library's routines
// and straight through GDI+, side by side: each measure is a median ratio over pairs that
// alternate which side runs first, after one run of each side to warm the caches (GDI+
// rasterises a glyph the first time it draws it).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxLibrary.h"
#include "graphics/GfxOps.h"

namespace {

constexpr int kRuns = 10000;
// An odd count, so the median is the middle ratio itself: the fourth of seven once sorted.
constexpr int kPairs = 7;
constexpr int kWidth = 800, kHeight = 600;

using bench::Time;

// The median ratio library/direct of kPairs pairs, each side run once beforehand.
template <class Library, class Direct>
void Report(const char* what, Library&& library, Direct&& direct) {
    // These untimed runs also reach the timed lambdas' captured canvas and surface, so every timed
    // pass draws over pixels that are already filled.
    library();
    direct();
    const bench::Ratio r = bench::PairedRatio(kPairs, [&] { return Time(library); }, [&] { return Time(direct); });
    bench::PrintRatio(what, r, "<= 1.1");
}

}  // namespace

// The exit code is 1 only when the library can't be loaded; a ratio above its printed bound still
// ends in 0.
int main() {
    if (!GetGfxLibrary()) {
        std::printf("libvanto.dll not found beside the benchmark\n");
        return 1;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Must come before the first GDI+ object below is constructed, since they all depend on a
    // started GDI+.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    std::vector<DWORD> pixels(24 * 24);
    // The OR forces alpha to 0xFF, so the pixels are opaque and their premultiplied and straight
    // forms are equal. For i = 1 the product is 0x9E3779B1, shifted to 0x9E3779, giving
    // 0xFF9E3779.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<DWORD>(i * 2654435761u >> 8);
    GfxImageRef icon = {nullptr, kGfxImageBitmap};
    GfxCreateBitmapFromPixels(&icon.handle, 24, 24, 1, pixels.data());
    // This constructor wraps the caller's memory with a stride of 96 bytes, so the vector must
    // neither be resized nor freed while the bitmap is in use.
    Gdiplus::Bitmap direct(24, 24, 24 * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()));

    CGfxCanvas canvas;
    canvas.Create(kWidth, kHeight);
    Gdiplus::Bitmap surface(kWidth, kHeight, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&surface);
    // Half-pixel offset makes nearest-neighbour sampling work from pixel centres; without it a
    // stretched image comes out shifted.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);

    RECT source = {0, 0, 24, 24};
    Report("10,000 images 1:1: library / GDI+",
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   // The modulus keeps the whole 24-pixel image on the canvas: x stays at most 775
                   // and y at most 575. For i = 21, x is 777 % 776 = 1 and y is 1113 % 576 = 537.
                   int x = (i * 37) % (kWidth - 24), y = (i * 53) % (kHeight - 24);
                   RECT dest = {x, y, x + 24, y + 24};
                   CanvasDrawImage(canvas.Handle(), &icon, &dest, &source, 0);
               }
           },
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   int x = (i * 37) % (kWidth - 24), y = (i * 53) % (kHeight - 24);
                   // Gdiplus::Rect takes a width and height where RECT takes right and bottom
                   // edges, so both describe the same area.
                   g.DrawImage(&direct, Gdiplus::Rect(x, y, 24, 24), 0, 0, 24, 24, Gdiplus::UnitPixel);
               }
           });

    Report("10,000 images stretched: library / GDI+",
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   int x = (i * 37) % (kWidth - 48), y = (i * 53) % (kHeight - 48);
                   // The scale differs by axis: 24 to 48 doubles the width, 24 to 40 is five
                   // thirds of the height.
                   RECT dest = {x, y, x + 48, y + 40};
                   CanvasDrawImage(canvas.Handle(), &icon, &dest, &source, kDrawImageStretch);
               }
           },
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   int x = (i * 37) % (kWidth - 48), y = (i * 53) % (kHeight - 48);
                   g.DrawImage(&direct, Gdiplus::Rect(x, y, 48, 40), 0, 0, 24, 24, Gdiplus::UnitPixel);
               }
           });

    CGfxFont* font = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 12.0f);
    Gdiplus::FontFamily family(L"DejaVu Sans");
    // UnitPixel makes 12.0f a pixel size, independent of the surface's resolution.
    Gdiplus::Font gdiFont(&family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF202020));
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    // Centring, ellipsis trimming and the no-wrap flag are the counterparts of DT_VCENTER,
    // DT_END_ELLIPSIS and DT_SINGLELINE on the library side.
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    GfxColor color = 0xFF202020;
    const wchar_t* text = L"Episode 12 - downloading";
    Report("10,000 text runs: library / GDI+",
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   int x = (i * 37) % (kWidth - 160), y = (i * 53) % (kHeight - 20);
                   RECT rect = {x, y, x + 160, y + 20};
                   CanvasDrawText(canvas.Handle(), text, &rect, font, &color,
                                  DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE, nullptr, 0.0f);
               }
           },
           [&] {
               for (int i = 0; i < kRuns; ++i) {
                   int x = (i * 37) % (kWidth - 160), y = (i * 53) % (kHeight - 20);
                   // The hint would persist on the Graphics object; setting it inside the loop
                   // counts its cost in every GDI+ text run.
                   g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
                   g.DrawString(text, -1, &gdiFont,
                                Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y), 160, 20), &format, &brush);
               }
           });

    // The font and icon are released only here because the timed lambdas use them by reference.
    CGfxFont::Destroy(font);
    GfxDeleteBitmap(icon.handle, icon.kind);
    return 0;
}
