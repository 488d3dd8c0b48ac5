/*
 * Turns integer rectangles, colours, alignment flags and DT_ flags into the float rectangles,
 * paints and handles that the Gfx wrappers take, and draws fills, images and text with them. Image
 * calls narrow down step by step: the nine-grid cuts a frame into parts, CanvasDrawImage
 * stretches, tiles or aligns a part, and CanvasDrawImageRect resolves the bitmap and draws it.
 * Text runs from DT_ flags through a layout into a paint and on to CanvasDrawString. The functions
 * keep no state of their own between calls.
 */
#include "graphics/GfxDraw.h"

#include <cwchar>

#include "graphics/CxImage.h"
#include "graphics/GfxOps.h"
#include "platform/DebugTrace.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// One part of the image 1:1 or scaled, integer rectangles.
void DrawPart(GfxHandle canvas, const GfxImageRef* image, const RECT& source, const RECT& dest) {
    RectF src, dst;
    // The caller's mode does not reach the library here: stretching, tiling and alignment are
    // already worked out in the two rectangles.
    CanvasDrawImageRect(canvas, image, RectToRectF(&src, &source), RectToRectF(&dst, &dest), kGfxDrawModeDefault);
}

}  // namespace

// A COLORREF holds red in its lowest byte, so red and blue change places: 0x00563412 becomes
// 0xFF123456. Its top byte is ignored and the result is opaque.
void ColorRefToArgb(GfxColor* out, COLORREF color) noexcept {
    if (!out) return;
    *out = 0xFF000000u | (static_cast<DWORD>(GetRValue(color)) << 16) | (static_cast<DWORD>(GetGValue(color)) << 8) |
           GetBValue(color);
}

// Turns edges into position and size: {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50.
// Returning out lets the call stand as an argument of a drawing call.
RectF* RectToRectF(RectF* out, const RECT* rect) noexcept {
    if (!out) return nullptr;
    if (!rect) {
        *out = RectF{0, 0, 0, 0};
        return out;
    }
    *out = RectF{static_cast<float>(rect->left), static_cast<float>(rect->top),
                 static_cast<float>(rect->right - rect->left), static_cast<float>(rect->bottom - rect->top)};
    return out;
}

// container goes in as the space to align in and comes out as the placed rectangle with box's
// size; box's own position does not count. A 20x10 box in {0, 0, 100, 50} with kAlignHCenter |
// kAlignBottom gives {40, 40, 60, 50}. Without a flag for an axis the left or top edge is used. A
// box larger than the container is neither cut nor refused.
BOOL AlignRect(const RECT* box, RECT* container, int flags) noexcept {
    if (!box || !container) return FALSE;
    int w = Width(*box), h = Height(*box);
    int x = container->left, y = container->top;
    if (flags & kAlignHCenter) x = container->left + (Width(*container) - w) / 2;
    else if (flags & kAlignRight) x = container->right - w;
    if (flags & kAlignVCenter) y = container->top + (Height(*container) - h) / 2;
    else if (flags & kAlignBottom) y = container->bottom - h;
    *container = RECT{x, y, x + w, y + h};
    return TRUE;
}

// The same rule as AlignRect, but fractions survive: a width of 3 centred in 10 starts at 3.5,
// where the integer version starts at 3.
BOOL AlignRectF(const RectF* box, RectF* container, int flags) noexcept {
    if (!box || !container) return FALSE;
    float x = container->x, y = container->y;
    if (flags & kAlignHCenter) x = container->x + (container->width - box->width) / 2;
    else if (flags & kAlignRight) x = container->x + container->width - box->width;
    if (flags & kAlignVCenter) y = container->y + (container->height - box->height) / 2;
    else if (flags & kAlignBottom) y = container->y + container->height - box->height;
    *container = RectF{x, y, box->width, box->height};
    return TRUE;
}

BOOL AlignRectInside(const RECT* container, RECT* box, int flags) noexcept {
    if (!container || !box) return FALSE;
    // AlignRect overwrites its container, so it works on a copy and the original edges stay for
    // the test below. A box 30 wide centred in 0..20 lands at -5..25 and is refused.
    RECT placed = *container;
    AlignRect(box, &placed, flags);
    if (placed.left >= container->left && placed.top >= container->top && placed.right <= container->right &&
        placed.bottom <= container->bottom) {
        *box = placed;
        return TRUE;
    }
    SetRectEmpty(box);
    return FALSE;
}

// The fill call takes no colour of its own; it comes from the paint, which must therefore be set
// up first.
void CanvasFillRect(GfxHandle canvas, const RectF* rect, const GfxColor* color, int blend) noexcept {
    if (!rect || !color) return;
    CGfxPaint paint;
    GfxSetPaintColor(paint.m_hPaint, *color);
    GfxFillRect(canvas, rect, paint.m_hPaint, blend);
}

// For other kinds the handle is itself the bitmap. A multi-frame handle cannot be drawn directly,
// so the library is asked for a frame, and the result stays null when it gives none.
GfxHandle ResolveImageBitmap(const GfxImageRef* image) noexcept {
    if (!image) return nullptr;
    if (image->kind != kGfxImageMultiFrame) return image->handle;
    GfxHandle frame = nullptr;
    GfxGetFrameBitmap(image->handle, &frame);
    return frame;
}

// A null source is passed on as it is, while a null dest or an image without a bitmap draws
// nothing.
void CanvasDrawImageRect(GfxHandle canvas, const GfxImageRef* image, const RectF* source, const RectF* dest,
                         int mode) noexcept {
    GfxHandle bitmap = ResolveImageBitmap(image);
    if (!bitmap || !dest) return;
    CGfxPaint paint;
    GfxDrawImageRect(canvas, bitmap, source, dest, mode, paint.m_hPaint);
}

BOOL CanvasDrawImageAt(GfxHandle canvas, const GfxImageRef* image, int x, int y, int mode) noexcept {
    GfxHandle bitmap = ResolveImageBitmap(image);
    if (!canvas || !bitmap) return FALSE;
    CGfxPaint paint;
    GfxDrawImage(canvas, bitmap, static_cast<float>(x), static_cast<float>(y), mode, paint.m_hPaint);
    return TRUE;
}

// TRUE says that the arguments were present, not that pixels appeared: an empty rectangle or an
// image that resolves to no bitmap also ends in TRUE.
BOOL CanvasDrawImage(GfxHandle canvas, const GfxImageRef* image, const RECT* dest, const RECT* source,
                     int mode) noexcept {
    if (!image || !dest || !source) return FALSE;
    const RECT& d = *dest;
    const RECT& s = *source;
    int sw = Width(s), sh = Height(s);
    // Past this point sw and sh are positive, which the tile loops need: a step of 0 would never
    // reach the far edge.
    if (Width(d) <= 0 || Height(d) <= 0 || sw <= 0 || sh <= 0) return TRUE;
    // Equal sizes take this path in every mode, since tiling or aligning would give the same
    // single draw.
    if (mode == kDrawImageStretch || (sw == Width(d) && sh == Height(d))) {
        DrawPart(canvas, image, s, d);
    } else if (mode == kDrawImageTile) {
        // Cells 1:1 from the source's top-left; the last column and row are cut, not scaled.
        for (int y = d.top; y < d.bottom; y += sh) {
            int ch = y + sh <= d.bottom ? sh : d.bottom - y;
            for (int x = d.left; x < d.right; x += sw) {
                // A destination 25 wide with a source 10 wide gives cells of 10, 10 and 5. Source
                // and destination are cut alike, so the scale stays 1:1.
                int cw = x + sw <= d.right ? sw : d.right - x;
                DrawPart(canvas, image, RECT{s.left, s.top, s.left + cw, s.top + ch}, RECT{x, y, x + cw, y + ch});
            }
        }
    } else {
        // The mode is read as alignment flags here, and 0 means top left. A source larger than
        // dest reaches beyond it, because AlignRect does not clip.
        RECT placed = d;
        AlignRect(&s, &placed, mode);
        DrawPart(canvas, image, s, placed);
    }
    return TRUE;
}

// Cuts the frame and dest by the same margins into up to nine parts and hands them to
// CanvasDrawImage. Corners keep their size, while edges and centre follow centreMode, which takes
// the same values as CanvasDrawImage's mode.
BOOL CanvasDrawImageNineGrid(GfxHandle canvas, const RECT* dest, const GfxImageRef* image, const RECT* margins,
                             int frame, BOOL horizontal, int frameCount, int centreMode) noexcept {
    if (!dest || !image || !margins) return FALSE;
    int W = GfxGetImageWidth(image->handle, image->kind);
    int H = GfxGetImageHeight(image->handle, image->kind);
    int dw = Width(*dest), dh = Height(*dest);
    // Image sizes read as 0 when the library is not there, so that case ends here too.
    if (dw <= 0 || dh <= 0 || W <= 0 || H < 1 || frameCount <= 0) return FALSE;
    if (frame < 0 || frame >= frameCount) {
        DebugTrace(L"nine-grid frame %d of %d frames: nothing drawn", frame, frameCount);
        return FALSE;
    }
    // The caller's margins are its own: a destination too small drops them for this call only.
    int l = margins->left, r = margins->right, t = margins->top, b = margins->bottom;
    // Each axis is tested by itself: margins 10 and 10 in a width of 15 both become 0, and the
    // middle column then spans the whole width while top and bottom margins still apply.
    if (l + r > dw) l = r = 0;
    if (t + b > dh) t = b = 0;
    RECT f;  // the frame's box in the image
    // Multiplying before dividing spreads the remainder, so frames meet without gaps and the last
    // one ends at the image's edge: 100 pixels in 3 frames give 0..33, 33..66 and 66..100.
    if (horizontal) f = RECT{frame * W / frameCount, 0, (frame + 1) * W / frameCount, H};
    else f = RECT{0, frame * H / frameCount, W, (frame + 1) * H / frameCount};
    const RECT& d = *dest;
    // A part with no width or height, such as a corner of a zero margin, is skipped by the size
    // test in CanvasDrawImage.
    auto part = [&](RECT to, RECT from, int mode) { CanvasDrawImage(canvas, image, &to, &from, mode); };
    // Corners 1:1.
    part(RECT{d.left, d.top, d.left + l, d.top + t}, RECT{f.left, f.top, f.left + l, f.top + t}, kDrawImageStretch);
    part(RECT{d.right - r, d.top, d.right, d.top + t}, RECT{f.right - r, f.top, f.right, f.top + t}, kDrawImageStretch);
    part(RECT{d.left, d.bottom - b, d.left + l, d.bottom}, RECT{f.left, f.bottom - b, f.left + l, f.bottom}, kDrawImageStretch);
    part(RECT{d.right - r, d.bottom - b, d.right, d.bottom}, RECT{f.right - r, f.bottom - b, f.right, f.bottom}, kDrawImageStretch);
    // When the margins use up an axis exactly, no middle is left on it and the parts between them
    // are left out.
    bool across = l + r < dw, down = t + b < dh;
    if (across) {
        part(RECT{d.left + l, d.top, d.right - r, d.top + t}, RECT{f.left + l, f.top, f.right - r, f.top + t}, centreMode);
        part(RECT{d.left + l, d.bottom - b, d.right - r, d.bottom}, RECT{f.left + l, f.bottom - b, f.right - r, f.bottom}, centreMode);
    }
    if (down) {
        part(RECT{d.left, d.top + t, d.left + l, d.bottom - b}, RECT{f.left, f.top + t, f.left + l, f.bottom - b}, centreMode);
        part(RECT{d.right - r, d.top + t, d.right, d.bottom - b}, RECT{f.right - r, f.top + t, f.right, f.bottom - b}, centreMode);
    }
    if (across && down) {
        part(RECT{d.left + l, d.top + t, d.right - r, d.bottom - b}, RECT{f.left + l, f.top + t, f.right - r, f.bottom - b}, centreMode);
    }
    return TRUE;
}

// Returns the width of dest as it stands after drawing, or 0 when nothing was drawn for lack of a
// valid image or a rectangle.
int CanvasDrawImagePart(GfxHandle canvas, CxImage* image, RECT* dest, RECT* source) noexcept {
    if (!image || !image->IsValid() || !dest || !source) return 0;
    image->DrawPart(canvas, dest, source);
    return Width(*dest);
}

// box goes in as the space available and is overwritten with the image's place at natural size. A
// caller that still needs the space must keep a copy.
int CanvasDrawImageAligned(GfxHandle canvas, CxImage* image, RECT* box, int flags) noexcept {
    if (!image || !image->IsValid() || !box) return 0;
    RECT size = {0, 0, image->GetWidth(), image->GetHeight()};
    AlignRect(&size, box, flags);
    image->Draw(canvas, box);
    return Width(*box);
}

// Where DT_ flags compete, the one tested first wins: right over centre, bottom over vertical
// centre, end ellipsis over word break over path ellipsis. DT_CENTER | DT_VCENTER gives textAlign
// 1 and lineAlign 1.
GfxTextLayout TextLayoutFromDtFlags(UINT flags) noexcept {
    GfxTextLayout l = {};
    l.formatFlags = kGfxTextNoWrap;
    if (flags & DT_RTLREADING) l.formatFlags |= kGfxTextRightToLeft;
    if (flags & DT_NOCLIP) l.formatFlags |= kGfxTextNoClip;
    l.textAlign = (flags & DT_RIGHT) ? 2 : (flags & DT_CENTER) ? 1 : 0;
    l.lineAlign = (flags & DT_BOTTOM) ? 2 : (flags & DT_VCENTER) ? 1 : 0;
    // DT_WORDBREAK only picks the trimming style here; the no-wrap bit set above stays on.
    l.trimming = (flags & DT_END_ELLIPSIS)    ? kGfxTrimEllipsisChar
                 : (flags & DT_WORDBREAK)     ? kGfxTrimEllipsisWord
                 : (flags & DT_PATH_ELLIPSIS) ? kGfxTrimEllipsisPath
                                              : kGfxTrimNone;
    return l;
}

BOOL CanvasDrawText(GfxHandle canvas, const wchar_t* text, const RECT* rect, const CGfxFont* font,
                    const GfxColor* color, UINT flags, SIZE* size, float textOption) noexcept {
    if (!font || !color) return FALSE;
    if (!text || !rect) {
        DebugTrace(L"CanvasDrawText without %ls: nothing drawn", text ? L"a rectangle" : L"a text");
        return FALSE;
    }
    GfxTextLayout layout = TextLayoutFromDtFlags(flags);
    CGfxPaint paint;
    // The layout travels two ways: these three fields are read back by CanvasDrawString as call
    // arguments, while the horizontal alignment is stored in the library's paint.
    paint.m_formatFlags = layout.formatFlags;
    paint.m_lineAlign = layout.lineAlign;
    paint.m_trimming = layout.trimming;
    GfxSetTextAlign(paint.m_hPaint, layout.textAlign);
    GfxSetPaintOption(paint.m_hPaint, 1);
    // The cell comes from the library's allocator and must go back through GfxFree. If it cannot
    // be allocated, the text is drawn without the option.
    GfxHandle* optionCell = nullptr;
    if (textOption > 0) {
        optionCell = static_cast<GfxHandle*>(GfxAlloc(sizeof(GfxHandle)));
        if (optionCell) {
            *optionCell = nullptr;
            GfxCreateTextOption(optionCell, textOption, 1, 0);
            GfxSetPaintTextOption(paint.m_hPaint, *optionCell);
        }
    }
    GfxColor c = *color;
    GfxSetPaintArgb(paint.m_hPaint, (c >> 24) & 0xFF, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    RectF box;
    RectToRectF(&box, rect);
    int length = static_cast<int>(wcslen(text));
    CanvasDrawString(canvas, text, length, &box, &paint, font);
    if (size) {
        RectF bounds = {0, 0, 0, 0};
        // Measured while the text option is still attached to the paint, so it must stay ahead of
        // the clean-up. Fractions are dropped: a width of 41.7 is reported as 41.
        GfxMeasureString(canvas, text, length, &bounds, paint.m_hPaint, font->m_hFont, static_cast<int>(font->m_size));
        size->cx = static_cast<LONG>(bounds.width);
        size->cy = static_cast<LONG>(bounds.height);
    }
    if (optionCell) {
        // Detached before it is released, so the paint does not hold a released option.
        GfxSetPaintTextOption(paint.m_hPaint, nullptr);
        if (*optionCell) GfxReleaseTextOption(*optionCell);
        GfxFree(optionCell);
    }
    return TRUE;
}

BOOL CanvasMeasureText(GfxHandle canvas, const wchar_t* text, const CGfxFont* font, SIZE* size) noexcept {
    if (!font || !size) return FALSE;
    // Cleared before the text is checked, so the caller reads 0 x 0 when the text is null.
    size->cx = size->cy = 0;
    if (!text) {
        DebugTrace(L"CanvasMeasureText without a text");
        return FALSE;
    }
    // A plain paint is used, so no text option affects this size, unlike the one CanvasDrawText
    // reports when it is given one.
    CGfxPaint paint;
    RectF bounds = {0, 0, 0, 0};
    GfxMeasureString(canvas, text, static_cast<int>(wcslen(text)), &bounds, paint.m_hPaint, font->m_hFont,
                     static_cast<int>(font->m_size));
    size->cx = static_cast<LONG>(bounds.width);
    size->cy = static_cast<LONG>(bounds.height);
    return TRUE;
}

// Alignment, format and trimming come from the paint's fields, not from its handle, so a caller
// must fill them first. The font size is truncated: 12.8 draws as 12.
void CanvasDrawString(GfxHandle canvas, const wchar_t* text, int length, const RectF* layout, const CGfxPaint* paint,
                      const CGfxFont* font) noexcept {
    if (!paint) return;
    GfxDrawString(canvas, text, length, layout, paint->m_hPaint, paint->m_lineAlign, paint->m_formatFlags,
                  paint->m_trimming, font ? font->m_hFont : nullptr, font ? static_cast<int>(font->m_size) : 0);
}

// The non-zero result tells Windows that the background is erased, so it does not paint one that
// would flash before the real drawing.
LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) noexcept {
    handled = TRUE;
    return 1;
}
