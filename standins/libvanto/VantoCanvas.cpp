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


// The source part scaled to the destination's whole-pixel size, each pixel taken from the
// source pixel under its centre. GDI+ under Wine samples scaled images half a pixel off at
// the edges (a missing first row), so scaling happens here and the result is drawn 1:1.
Gdiplus::Bitmap* Resample(Gdiplus::Bitmap* bmp, const Gdiplus::RectF& src, const Gdiplus::RectF& dst) {
    int bw = static_cast<int>(bmp->GetWidth()), bh = static_cast<int>(bmp->GetHeight());
    int sx0 = static_cast<int>(src.X), sy0 = static_cast<int>(src.Y);
    int sx1 = static_cast<int>(src.X + src.Width + 0.5f), sy1 = static_cast<int>(src.Y + src.Height + 0.5f);
    if (sx0 < 0) sx0 = 0;
    if (sy0 < 0) sy0 = 0;
    if (sx1 > bw) sx1 = bw;
    if (sy1 > bh) sy1 = bh;
    int dw = static_cast<int>(dst.Width + 0.5f), dh = static_cast<int>(dst.Height + 0.5f);
    if (sx1 <= sx0 || sy1 <= sy0 || dw <= 0 || dh <= 0 || dw > 16384 || dh > 16384) return nullptr;
    auto* out = new Gdiplus::Bitmap(dw, dh, PixelFormat32bppPARGB);
    if (!out || out->GetLastStatus() != Gdiplus::Ok) {
        delete out;
        return nullptr;
    }
    Gdiplus::Rect srcRect(sx0, sy0, sx1 - sx0, sy1 - sy0), outRect(0, 0, dw, dh);
    Gdiplus::BitmapData in, to;
    if (bmp->LockBits(&srcRect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &in) != Gdiplus::Ok) {
        delete out;
        return nullptr;
    }
    if (out->LockBits(&outRect, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) != Gdiplus::Ok) {
        bmp->UnlockBits(&in);
        delete out;
        return nullptr;
    }
    float fx = src.Width / dw, fy = src.Height / dh;
    for (int y = 0; y < dh; ++y) {
        int sy = static_cast<int>(src.Y + (y + 0.5f) * fy) - sy0;
        if (sy < 0) sy = 0;
        if (sy >= static_cast<int>(in.Height)) sy = static_cast<int>(in.Height) - 1;
        const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(in.Scan0) + sy * in.Stride);
        DWORD* dest = reinterpret_cast<DWORD*>(static_cast<BYTE*>(to.Scan0) + y * to.Stride);
        for (int x = 0; x < dw; ++x) {
            int sx = static_cast<int>(src.X + (x + 0.5f) * fx) - sx0;
            if (sx < 0) sx = 0;
            if (sx >= static_cast<int>(in.Width)) sx = static_cast<int>(in.Width) - 1;
            dest[x] = row[sx];
        }
    }
    out->UnlockBits(&to);
    bmp->UnlockBits(&in);
    return out;
}

// Mode 1 leaves scaling to GDI+; every other mode (the program's 3 among them) scales here.
void DrawBitmap(Canvas* c, Gdiplus::Bitmap* bmp, const Gdiplus::RectF& src, const Gdiplus::RectF& dst, int mode,
                GfxHandle paint) {
    if (dst.Width <= 0 || dst.Height <= 0 || src.Width <= 0 || src.Height <= 0) return;
    bool scaled = src.Width != dst.Width || src.Height != dst.Height;
    c->g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    Gdiplus::ImageAttributes attrs;
    attrs.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    Paint* p = AsPaint(paint);
    BYTE alpha = p ? static_cast<BYTE>(p->color >> 24) : 0xFF;
    if (alpha != 0xFF) {
        Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha / 255.0f, 0},
                                   {0, 0, 0, 0, 1}}};
        attrs.SetColorMatrix(&m);
    }
    if (scaled && mode != 1) {
        Gdiplus::Bitmap* resampled = Resample(bmp, src, dst);
        if (resampled) {
            Gdiplus::REAL w = static_cast<Gdiplus::REAL>(resampled->GetWidth());
            Gdiplus::REAL h = static_cast<Gdiplus::REAL>(resampled->GetHeight());
            c->g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            c->g->DrawImage(resampled, Gdiplus::RectF(dst.X, dst.Y, w, h), 0, 0, w, h, Gdiplus::UnitPixel, &attrs);
            delete resampled;
            return;
        }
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
