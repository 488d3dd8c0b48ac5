// Canvases: off-screen surfaces, their transform and clip, lines, rectangles and images.
#include "standins/libvanto/Vanto.h"

#include <new>

#include "standins/libvanto/VantoPixels.h"

namespace vanto {

// A Frames handle stands for whichever frame is current, and any other handle is tried as a plain
// bitmap. The index is used unchecked, so current must already lie inside frames. Callers treat a
// null result as nothing to draw.
const Bitmap* DrawableImage(GfxHandle image) noexcept {
    if (Frames* f = AsFrames(image)) return f->frames[static_cast<size_t>(f->current)];
    return AsBitmap(image);
}

// The returned pointer still belongs to the image, so the caller must not delete it or keep it
// past the image's life.
Gdiplus::Bitmap* DrawableBitmap(GfxHandle image, int kind) noexcept {
    const Bitmap* b = DrawableImage(image);
    return b ? b->bmp : nullptr;
}

}  // namespace vanto

using namespace vanto;

namespace {

// At this limit a surface takes 16384 * 16384 * 4 bytes, which is 1 GiB, and a row of 65536 bytes
// still fits an int stride.
constexpr int kMaxCanvasSide = 16384;  // pixels; larger surfaces are refused

void SetUpGraphics(Gdiplus::Graphics& g) {
    // Integer rectangles cover exactly their pixels and 1:1 images land on whole pixels.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    // Source-over is the resting state of each canvas. Lines and images draw without setting it,
    // so code that switches the mode must switch it back.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}


// Nearest-neighbour sampling, mirrored tiles at the edges, the paint's alpha as a colour matrix.
void DrawThroughGdiplus(Canvas* c, Gdiplus::Bitmap* bmp, const Gdiplus::RectF& src, const Gdiplus::RectF& dst,
                        BYTE alpha) {
    c->g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    Gdiplus::ImageAttributes attrs;
    // Samples that fall past the bitmap's edge then read mirrored edge pixels instead of
    // transparent ones, which would fade the border.
    attrs.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // At full alpha the matrix would be the identity, so it is left out. Otherwise the alpha row
    // scales the image's own alpha: a paint alpha of 0x80 gives 128 / 255, about 0.5.
    if (alpha != 0xFF) {
        Gdiplus::ColorMatrix m = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha / 255.0f, 0},
                                   {0, 0, 0, 0, 1}}};
        attrs.SetColorMatrix(&m);
    }
    c->g->DrawImage(bmp, dst, src.X, src.Y, src.Width, src.Height, Gdiplus::UnitPixel, &attrs);
}

// The source part scaled to the destination's whole-pixel size, each pixel taken from the
// source pixel under its centre. GDI+ under Wine samples scaled images half a pixel off at
// the edges (a missing first row), so scaling happens here and the result is drawn 1:1.
// Premultiplied rows of out->width pixels; false when there is nothing to scale.
struct Resampled {
    std::vector<DWORD> pixels;
    int width = 0;
    int height = 0;
};

bool Resample(Gdiplus::Bitmap* bmp, const Gdiplus::RectF& src, const Gdiplus::RectF& dst, Resampled* out) {
    int bw = static_cast<int>(bmp->GetWidth()), bh = static_cast<int>(bmp->GetHeight());
    // The start is cut down and the end rounded to nearest, to find the block of whole pixels to
    // lock. With X 2.5 and Width 4, sx0 is 2 and sx1 is 7.
    int sx0 = static_cast<int>(src.X), sy0 = static_cast<int>(src.Y);
    int sx1 = static_cast<int>(src.X + src.Width + 0.5f), sy1 = static_cast<int>(src.Y + src.Height + 0.5f);
    if (sx0 < 0) sx0 = 0;
    if (sy0 < 0) sy0 = 0;
    if (sx1 > bw) sx1 = bw;
    if (sy1 > bh) sy1 = bh;
    int dw = static_cast<int>(dst.Width + 0.5f), dh = static_cast<int>(dst.Height + 0.5f);
    // Checked after clamping, so a source wholly outside the bitmap ends here too. Both
    // destination sides are bounded before the buffer is sized from them.
    if (sx1 <= sx0 || sy1 <= sy0 || dw <= 0 || dh <= 0 || dw > 16384 || dh > 16384) return false;
    Gdiplus::Rect srcRect(sx0, sy0, sx1 - sx0, sy1 - sy0);
    Gdiplus::BitmapData in;
    if (bmp->LockBits(&srcRect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &in) != Gdiplus::Ok) return false;
    try {
        out->pixels.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh));
    } catch (const std::bad_alloc&) {
        // The bitmap must be unlocked on this path as well, because a bitmap left locked cannot be
        // locked or drawn again.
        bmp->UnlockBits(&in);
        return false;
    }
    out->width = dw;
    out->height = dh;
    // The steps come from the requested source size, not the clamped one, so a source hanging over
    // the edge keeps its scale and repeats the edge pixels there.
    float fx = src.Width / dw, fy = src.Height / dh;
    for (int y = 0; y < dh; ++y) {
        // The half puts the sample at the pixel's centre. Two source rows drawn as four give a
        // step of 0.5 and centres 0.25, 0.75, 1.25 and 1.75, hence rows 0, 0, 1, 1. Subtracting
        // sy0 makes the index relative to the locked block.
        int sy = static_cast<int>(src.Y + (y + 0.5f) * fy) - sy0;
        if (sy < 0) sy = 0;
        if (sy >= static_cast<int>(in.Height)) sy = static_cast<int>(in.Height) - 1;
        // Stride counts bytes and may be negative, so the row is found in BYTE steps before the
        // cast to DWORD.
        const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(in.Scan0) + sy * in.Stride);
        DWORD* dest = &out->pixels[static_cast<size_t>(y) * static_cast<size_t>(dw)];
        for (int x = 0; x < dw; ++x) {
            int sx = static_cast<int>(src.X + (x + 0.5f) * fx) - sx0;
            if (sx < 0) sx = 0;
            if (sx >= static_cast<int>(in.Width)) sx = static_cast<int>(in.Width) - 1;
            dest[x] = row[sx];
        }
    }
    bmp->UnlockBits(&in);
    return true;
}

// Mode 1 leaves scaling to GDI+; every other mode (the program's 3 among them) scales here.
// Opaque paints draw 1:1 parts of premultiplied pixels directly.
void DrawBitmap(Canvas* c, const Bitmap* image, const Gdiplus::RectF& src, const Gdiplus::RectF& dst, int mode,
                GfxHandle paint) {
    // Empty and mirrored rectangles draw nothing, and Resample can count on positive sizes.
    if (dst.Width <= 0 || dst.Height <= 0 || src.Width <= 0 || src.Height <= 0) return;
    Gdiplus::Bitmap* bmp = image->bmp;
    bool scaled = src.Width != dst.Width || src.Height != dst.Height;
    Paint* p = AsPaint(paint);
    // Without a paint the image is drawn opaque. With one, just the top byte of its colour
    // matters: 0x80FF0000 gives alpha 0x80 and the red is ignored.
    BYTE alpha = p ? static_cast<BYTE>(p->color >> 24) : 0xFF;
    Resampled resampled;
    // If Resample fails, for lack of memory for example, control falls through to the end and GDI+
    // scales the original bitmap instead.
    if (scaled && mode != 1 && Resample(bmp, src, dst, &resampled)) {
        const PixelSource source{resampled.pixels.data(), resampled.width, resampled.height, resampled.width};
        const float w = static_cast<float>(resampled.width), h = static_cast<float>(resampled.height);
        if (alpha == 0xFF && DrawPixelsDirect(c, source, 0, 0, w, h, dst.X, dst.Y)) return;
        // This bitmap borrows the resampled pixels without copying them, so resampled has to
        // outlive it. Being declared earlier in the function, it is destroyed later.
        Gdiplus::Bitmap wrapped(resampled.width, resampled.height, resampled.width * 4, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(resampled.pixels.data()));
        // The target takes the rounded size, not dst's own, so that GDI+ has nothing left to
        // scale: a dst 7.6 wide was resampled to 8 pixels and is drawn 8 wide.
        DrawThroughGdiplus(c, &wrapped, Gdiplus::RectF(0, 0, w, h), Gdiplus::RectF(dst.X, dst.Y, w, h), alpha);
        return;
    }
    // An image without directly readable pixels goes to GDI+, as does one whose paint is
    // translucent.
    if (!scaled && alpha == 0xFF && image->pixels) {
        const PixelSource source{image->pixels, static_cast<int>(bmp->GetWidth()), static_cast<int>(bmp->GetHeight()),
                                 static_cast<int>(bmp->GetWidth())};
        if (DrawPixelsDirect(c, source, src.X, src.Y, src.Width, src.Height, dst.X, dst.Y)) return;
    }
    DrawThroughGdiplus(c, bmp, src, dst, alpha);
}

}  // namespace

VANTO_API void WINAPI GfxCreateCanvas(GfxHandle* out, int width, int height, int, int) {
    if (!out) return;
    *out = nullptr;
    // The size is checked before anything is allocated, and out is already null, so a caller sees
    // each failure as a null handle.
    if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide || !EnsureGdiplus()) return;
    auto* c = new (std::nothrow) Canvas();
    if (!c) return;
    c->width = width;
    c->height = height;
    // Zeroed: the surface starts transparent.
    c->pixels = static_cast<DWORD*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                              static_cast<SIZE_T>(width) * static_cast<SIZE_T>(height) * 4));
    if (c->pixels) {
        // GDI+ draws into the canvas's own pixel memory, so its output and that of the direct
        // operations land in the same place and can be mixed freely.
        c->surface = new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(c->pixels));
    }
    if (c->surface && c->surface->GetLastStatus() == Gdiplus::Ok) c->g = Gdiplus::Graphics::FromImage(c->surface);
    // One exit undoes whichever step failed. It relies on the pointers starting as null, since
    // deleting null does nothing.
    if (!c->g || c->g->GetLastStatus() != Gdiplus::Ok) {
        delete c->g;
        delete c->surface;
        if (c->pixels) HeapFree(GetProcessHeap(), 0, c->pixels);
        delete c;
        return;
    }
    SetUpGraphics(*c->g);
    // The switch lets the direct operations be checked against GDI+ drawing the same thing.
    wchar_t only[4] = {};
    // The call returns the length without the terminator, so just the exact value 1 turns direct
    // drawing off. An unset variable returns 0 and a value of 10 returns 2, and both leave it on.
    c->direct = !(GetEnvironmentVariableW(L"TAMREL_VANTO_GDIPLUS", only, 4) == 1 && only[0] == L'1');
    *out = c;
}

VANTO_API void WINAPI GfxDestroyCanvas(GfxHandle canvas) {
    Canvas* c = AsCanvas(canvas);
    if (!c) return;
    c->magic = 0;
    // Released in reverse order of creation: the Graphics draws on the surface, and the surface
    // uses the pixel memory freed last.
    delete c->g;
    delete c->surface;
    HeapFree(GetProcessHeap(), 0, c->pixels);
    delete c;
}

// Copies pixels as they are (a block transfer, no blending), premultiplied like a DIB.
VANTO_API void WINAPI GfxDrawCanvasToDC(GfxHandle canvas, HDC dc, int x, int y, const RECT* source) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !dc) return;
    RECT src = source ? *source : RECT{0, 0, c->width, c->height};
    RECT bounds = {0, 0, c->width, c->height};
    RECT part;
    if (!IntersectRect(&part, &src, &bounds)) return;
    // A source cut at the surface's edge moves the target by the same amount.
    x += part.left - src.left;
    // For example, a source top of -5 with y 20 is cut to 0, and the target moves to 25.
    y += part.top - src.top;
    const int rows = part.bottom - part.top;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The full canvas width is given even for a narrow part, because it sets the distance between
    // rows. The columns are picked by part.left in the call below.
    bmi.bmiHeader.biWidth = c->width;
    // A negative height marks the rows as running from the top down, as the canvas stores them.
    bmi.bmiHeader.biHeight = -rows;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // The rows of the part, from the surface's own memory.
    const DWORD* first = c->pixels + static_cast<size_t>(part.top) * static_cast<size_t>(c->width);
    // The buffer handed over starts at the part's first row, so the source y and first scan line
    // are both 0. For rows 10 to 30, first skips 10 rows and 20 are passed.
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(part.right - part.left), static_cast<DWORD>(rows), part.left, 0, 0,
                      static_cast<UINT>(rows), first, &bmi, DIB_RGB_COLORS);
}

VANTO_API void WINAPI GfxGetTransform(GfxHandle canvas, GfxHandle matrix) {
    Canvas* c = AsCanvas(canvas);
    if (c && matrix) c->g->GetTransform(static_cast<Gdiplus::Matrix*>(matrix));
}

VANTO_API void WINAPI GfxSetTransform(GfxHandle canvas, GfxHandle matrix) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !matrix) return;
    c->g->SetTransform(static_cast<Gdiplus::Matrix*>(matrix));
    // Must follow the new transform: direct text drawing relies on the shift kept in the canvas
    // and does not ask the Graphics for it.
    TransformChanged(c);
}

VANTO_API void WINAPI GfxSetClipRect(GfxHandle canvas, const RectF* rect, int mode) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !rect) return;
    c->g->SetClip(ToGdi(*rect), ToCombineMode(mode));
    // Told after each clip change, so that direct drawing does not go on with the previous clip.
    ClipChanged(c);
}

VANTO_API void WINAPI GfxSetClipRegion(GfxHandle canvas, GfxHandle region, int mode) {
    Canvas* c = AsCanvas(canvas);
    if (!c || !region) return;
    // The region is combined into the clip and stays the caller's to delete.
    c->g->SetClip(static_cast<Gdiplus::Region*>(region), ToCombineMode(mode));
    ClipChanged(c);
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
    // The pen is centred on the outline, so a width of 2 reaches one unit outside the rectangle as
    // well as inside.
    Gdiplus::Pen pen(Gdiplus::Color(*color), width);
    c->g->DrawRectangle(&pen, rect->x, rect->y, rect->width, rect->height);
}

// blend 1 draws over what is there; 0 replaces it, alpha included.
VANTO_API void WINAPI GfxFillRect(GfxHandle canvas, const RectF* rect, GfxHandle paint, int blend) {
    Canvas* c = AsCanvas(canvas);
    Paint* p = AsPaint(paint);
    // Unlike the image calls, a fill needs a paint, since its colour comes from nowhere else.
    if (!c || !rect || !p) return;
    if (FillRectDirect(c, *rect, p->color, blend != 0)) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(p->color));
    if (!blend) c->g->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    c->g->FillRectangle(&brush, ToGdi(*rect));
    // Put back at once, or later lines and images on this canvas would overwrite what lies below
    // them instead of blending.
    if (!blend) c->g->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
}

VANTO_API void WINAPI GfxDrawImage(GfxHandle canvas, GfxHandle bitmap, float x, float y, int mode, GfxHandle paint) {
    Canvas* c = AsCanvas(canvas);
    const Bitmap* image = DrawableImage(bitmap);
    if (!c || !image) return;
    float w = static_cast<float>(image->bmp->GetWidth()), h = static_cast<float>(image->bmp->GetHeight());
    // Source and destination have the same size, so nothing is scaled and mode has no effect here.
    DrawBitmap(c, image, Gdiplus::RectF(0, 0, w, h), Gdiplus::RectF(x, y, w, h), mode, paint);
}

VANTO_API void WINAPI GfxDrawImageRect(GfxHandle canvas, GfxHandle bitmap, const RectF* source, const RectF* dest,
                                       int mode, GfxHandle paint) {
    Canvas* c = AsCanvas(canvas);
    const Bitmap* image = DrawableImage(bitmap);
    if (!c || !image || !dest) return;
    // A null source means the whole image, while a null dest has already ended the call.
    Gdiplus::RectF src = source ? ToGdi(*source)
                                : Gdiplus::RectF(0, 0, static_cast<float>(image->bmp->GetWidth()),
                                                 static_cast<float>(image->bmp->GetHeight()));
    DrawBitmap(c, image, src, ToGdi(*dest), mode, paint);
}
