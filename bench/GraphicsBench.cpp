// Drawing 10,000 images and 10,000 text runs into a canvas through the library's routines
// and straight through GDI+, side by side; prints each pair as a ratio.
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
constexpr int kWidth = 800, kHeight = 600;

using bench::Seconds;
using bench::Time;

void Report(const char* what, double library, double direct) {
    std::printf("%-34s library %8.1f ms  GDI+ %8.1f ms  ratio %.2f\n", what, library * 1000, direct * 1000,
                direct > 0 ? library / direct : 0.0);
}

}  // namespace

int main() {
    if (!GetGfxLibrary()) {
        std::printf("libvanto.dll not found beside the benchmark\n");
        return 1;
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    std::vector<DWORD> pixels(24 * 24);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<DWORD>(i * 2654435761u >> 8);
    GfxImageRef icon = {nullptr, kGfxImageBitmap};
    GfxCreateBitmapFromPixels(&icon.handle, 24, 24, 1, pixels.data());
    Gdiplus::Bitmap direct(24, 24, 24 * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()));

    CGfxCanvas canvas;
    canvas.Create(kWidth, kHeight);
    Gdiplus::Bitmap surface(kWidth, kHeight, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&surface);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);

    RECT source = {0, 0, 24, 24};
    double libImages = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 24), y = (i * 53) % (kHeight - 24);
            RECT dest = {x, y, x + 24, y + 24};
            CanvasDrawImage(canvas.Handle(), &icon, &dest, &source, 0);
        }
    });
    double gdiImages = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 24), y = (i * 53) % (kHeight - 24);
            g.DrawImage(&direct, Gdiplus::Rect(x, y, 24, 24), 0, 0, 24, 24, Gdiplus::UnitPixel);
        }
    });
    Report("10,000 images 1:1", libImages, gdiImages);

    double libStretch = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 48), y = (i * 53) % (kHeight - 48);
            RECT dest = {x, y, x + 48, y + 40};
            CanvasDrawImage(canvas.Handle(), &icon, &dest, &source, kDrawImageStretch);
        }
    });
    double gdiStretch = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 48), y = (i * 53) % (kHeight - 48);
            g.DrawImage(&direct, Gdiplus::Rect(x, y, 48, 40), 0, 0, 24, 24, Gdiplus::UnitPixel);
        }
    });
    Report("10,000 images stretched", libStretch, gdiStretch);

    CGfxFont* font = CGfxFont::Create(L"DejaVu Sans", kGfxFontRegular, 12.0f);
    Gdiplus::FontFamily family(L"DejaVu Sans");
    Gdiplus::Font gdiFont(&family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF202020));
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    GfxColor color = 0xFF202020;
    const wchar_t* text = L"Episode 12 - downloading";
    double libText = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 160), y = (i * 53) % (kHeight - 20);
            RECT rect = {x, y, x + 160, y + 20};
            CanvasDrawText(canvas.Handle(), text, &rect, font, &color, DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE,
                           nullptr, 0.0f);
        }
    });
    double gdiText = Time([&] {
        for (int i = 0; i < kRuns; ++i) {
            int x = (i * 37) % (kWidth - 160), y = (i * 53) % (kHeight - 20);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
            g.DrawString(text, -1, &gdiFont, Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y), 160, 20),
                         &format, &brush);
        }
    });
    Report("10,000 text runs", libText, gdiText);

    CGfxFont::Destroy(font);
    GfxDeleteBitmap(icon.handle, icon.kind);
    return 0;
}
