// Canvases: off-screen surfaces, their transform and clip, lines, rectangles and images.
#include "standins/libvanto/Vanto.h"

#include <new>

namespace vanto {

Gdiplus::Bitmap* DrawableBitmap(GfxHandle image, int kind) noexcept {
    if (Frames* f = AsFrames(image)) return f->frames[static_cast<size_t>(f->current)]->bmp;
    if (Bitmap* b = AsBitmap(image)) return b->bmp;
    return nullptr;
}

}  // namespace vanto

using namespace vanto;

namespace {

constexpr int kMaxCanvasSide = 16384;  // pixels; larger surfaces are refused

void SetUpGraphics(Gdiplus::Graphics& g) {
    // Integer rectangles cover exactly their pixels and 1:1 images land on whole pixels.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

// Mode 1 nearest neighbour, 2 bilinear; anything else (3 among them) picks nearest
// neighbour when the image is not scaled and bicubic when it is.
Gdiplus::InterpolationMode InterpolationFor(int mode, bool scaled) {
    if (mode == 1) return Gdiplus::InterpolationModeNearestNeighbor;
    if (mode == 2) return Gdiplus::InterpolationModeBilinear;
    return scaled ? Gdiplus::InterpolationModeHighQualityBicubic : Gdiplus::InterpolationModeNearestNeighbor;
}

void DrawBitmap(Canvas* c, Gdiplus::Bitmap* bmp, const Gdiplus::RectF& src, const Gdiplus::RectF& dst, int mode,
                GfxHandle paint) {
    if (dst.Width <= 0 || dst.Height <= 0 || src.Width <= 0 || src.Height <= 0) return;
    bool scaled = src.Width != dst.Width || src.Height != dst.Height;
    c->g->SetInterpolationMode(InterpolationFor(mode, scaled));
    Gdiplus::ImageAttributes attrs;
    // Scaled edges sample the image's own border, not transparent pixels beyond it.
    attrs.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    Paint* p = AsPaint(paint);
    BYTE alpha = p ? static_cast<BYTE>(p->color >> 24) : 0xFF;
    if (alpha != 0xFF) {
        Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha / 255.0f, 0},
                                   {0, 0, 0, 0, 1}}};
        attrs.SetColorMatrix(&m);
    }
    c->g->DrawImage(bmp, dst, src.X, src.Y, src.Width, src.Height, Gdiplus::UnitPixel, &attrs);
}

}  // namespace

VANTO_API void WINAPI GfxCreateCanvas(GfxHandle* out, int width, int height, int, int) {
    if (!out) return;
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide || !EnsureGdiplus()) return;
    auto* c = new (std::nothrow) Canvas();
    if (!c) return;
    c->surface = new Gdiplus::Bitmap(width, height, PixelFormat32bppPARGB);
    if (c->surface && c->surface->GetLastStatus() == Gdiplus::Ok) c->g = Gdiplus::Graphics::FromImage(c->surface);
    if (!c->g || c->g->GetLastStatus() != Gdiplus::Ok) {
        delete c->g;
        delete c->surface;
        delete c;
        return;
    }
    SetUpGraphics(*c->g);
    c->g->Clear(Gdiplus::Color(0, 0, 0, 0));
    *out = c;
}

VANTO_API void WINAPI GfxDestroyCanvas(GfxHandle canvas) {
    Canvas* c = AsCanvas(canvas);
    if (!c) return;
    c->magic = 0;
    delete c->g;
    delete c->surface;
    delete c;
}

// Copies pixels as they are (a block transfer, no blending), premultiplied like a DIB.
VANTO_API void WINAPI GfxDrawCanvasToDC(GfxHandle canvas, HDC dc, int x, int y, const RECT* source) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !dc) return;
    int w = static_cast<int>(c->surface->GetWidth());
    int h = static_cast<int>(c->surface->GetHeight());
    RECT src = source ? *source : RECT{0, 0, w, h};
    RECT bounds = {0, 0, w, h};
    RECT part;
    if (!IntersectRect(&part, &src, &bounds)) return;
    // A source cut at the surface's edge moves the target by the same amount.
    x += part.left - src.left;
    y += part.top - src.top;
    Gdiplus::Rect lockRect(part.left, part.top, part.right - part.left, part.bottom - part.top);
    c->g->Flush(Gdiplus::FlushIntentionSync);
    Gdiplus::BitmapData data;
    if (c->surface->LockBits(&lockRect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = data.Stride / 4;
    bmi.bmiHeader.biHeight = -static_cast<LONG>(data.Height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, x, y, data.Width, data.Height, 0, 0, 0, data.Height, data.Scan0, &bmi, DIB_RGB_COLORS);
    c->surface->UnlockBits(&data);
}

VANTO_API void WINAPI GfxGetTransform(GfxHandle canvas, GfxHandle matrix) {
    Canvas* c = AsCanvas(canvas);
    if (c && matrix) c->g->GetTransform(static_cast<Gdiplus::Matrix*>(matrix));
}

VANTO_API void WINAPI GfxSetTransform(GfxHandle canvas, GfxHandle matrix) {
    Canvas* c = AsCanvas(canvas);
    if (c && matrix) c->g->SetTransform(static_cast<Gdiplus::Matrix*>(matrix));
}

VANTO_API void WINAPI GfxSetClipRect(GfxHandle canvas, const RectF* rect, int mode) {
    Canvas* c = AsCanvas(canvas);
    if (c && rect) c->g->SetClip(ToGdi(*rect), ToCombineMode(mode));
}

VANTO_API void WINAPI GfxSetClipRegion(GfxHandle canvas, GfxHandle region, int mode) {
    Canvas* c = AsCanvas(canvas);
    if (c && region) c->g->SetClip(static_cast<Gdiplus::Region*>(region), ToCombineMode(mode));
}

VANTO_API void WINAPI GfxGetClip(GfxHandle canvas, GfxHandle region) {
    Canvas* c = AsCanvas(canvas);
    if (c && region) c->g->GetClip(static_cast<Gdiplus::Region*>(region));
}

VANTO_API void WINAPI GfxDrawLine(GfxHandle canvas, float x1, float y1, float x2, float y2, const GfxColor* color,
                                  float width) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !color) return;
    Gdiplus::Pen pen(Gdiplus::Color(*color), width);
    c->g->DrawLine(&pen, x1, y1, x2, y2);
}

VANTO_API void WINAPI GfxDrawRect(GfxHandle canvas, const RectF* rect, const GfxColor* color, float width) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !rect || !color) return;
    Gdiplus::Pen pen(Gdiplus::Color(*color), width);
    c->g->DrawRectangle(&pen, rect->x, rect->y, rect->width, rect->height);
}

// blend 1 draws over what is there; 0 replaces it, alpha included.
VANTO_API void WINAPI GfxFillRect(GfxHandle canvas, const RectF* rect, GfxHandle paint, int blend) {
    Canvas* c = AsCanvas(canvas);
    Paint* p = AsPaint(paint);
    if (!c || !rect || !p) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(p->color));
    if (!blend) c->g->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    c->g->FillRectangle(&brush, ToGdi(*rect));
    if (!blend) c->g->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

VANTO_API void WINAPI GfxDrawImage(GfxHandle canvas, GfxHandle bitmap, float x, float y, int mode, GfxHandle paint) {
    Canvas* c = AsCanvas(canvas);
    Gdiplus::Bitmap* bmp = DrawableBitmap(bitmap, 0);
    if (!c || !bmp) return;
    float w = static_cast<float>(bmp->GetWidth()), h = static_cast<float>(bmp->GetHeight());
    DrawBitmap(c, bmp, Gdiplus::RectF(0, 0, w, h), Gdiplus::RectF(x, y, w, h), mode, paint);
}

VANTO_API void WINAPI GfxDrawImageRect(GfxHandle canvas, GfxHandle bitmap, const RectF* source, const RectF* dest,
                                       int mode, GfxHandle paint) {
    Canvas* c = AsCanvas(canvas);
    Gdiplus::Bitmap* bmp = DrawableBitmap(bitmap, 0);
    if (!c || !bmp || !dest) return;
    Gdiplus::RectF src = source ? ToGdi(*source)
                                : Gdiplus::RectF(0, 0, static_cast<float>(bmp->GetWidth()),
                                                 static_cast<float>(bmp->GetHeight()));
    DrawBitmap(c, bmp, src, ToGdi(*dest), mode, paint);
}
