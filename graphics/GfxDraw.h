#pragma once
// Drawing routines every self-drawn window paints with. Colours are 0xAARRGGBB.
#include <windows.h>

#include "graphics/GfxFont.h"
#include "graphics/GfxPaint.h"
#include "host/GfxTypes.h"

class CxImage;

// CanvasDrawImage modes besides the alignment flags.
constexpr int kDrawImageStretch = 16;
constexpr int kDrawImageTile = 32;

// Alignment flags of AlignRect: 1 wins over 2, 4 over 8.
constexpr int kAlignHCenter = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignVCenter = 4;
constexpr int kAlignBottom = 8;

void ColorRefToArgb(GfxColor* out, COLORREF color) noexcept;
RectF* RectToRectF(RectF* out, const RECT* rect) noexcept;

BOOL AlignRect(const RECT* box, RECT* container, int flags) noexcept;
BOOL AlignRectF(const RectF* box, RectF* container, int flags) noexcept;
// Places box inside container; FALSE and an empty box when it does not fit wholly inside.
BOOL AlignRectInside(const RECT* container, RECT* box, int flags) noexcept;

void CanvasFillRect(GfxHandle canvas, const RectF* rect, const GfxColor* color, int blend) noexcept;
// The bitmap to draw for an image: the current frame of a frame image.
GfxHandle ResolveImageBitmap(const GfxImageRef* image) noexcept;
void CanvasDrawImageRect(GfxHandle canvas, const GfxImageRef* image, const RectF* source, const RectF* dest,
                         int mode) noexcept;

// The image (the current frame of a frame image) at its natural size with its top-left corner
// at (x, y); FALSE when there is nothing to draw.
BOOL CanvasDrawImageAt(GfxHandle canvas, const GfxImageRef* image, int x, int y, int mode) noexcept;
// Draws source of the image into dest: stretched (16), tiled (32), 1:1 when both have the
// same size, else 1:1 at a place chosen by mode as alignment flags. FALSE for null arguments.
BOOL CanvasDrawImage(GfxHandle canvas, const GfxImageRef* image, const RECT* dest, const RECT* source,
                     int mode) noexcept;
// Frame `frame` of a strip of frameCount frames drawn into dest with unscaled corners.
// margins: left, top, right, bottom fields hold those margins; margins that do not fit dest
// are dropped for this call only. FALSE when nothing can be drawn.
BOOL CanvasDrawImageNineGrid(GfxHandle canvas, const RECT* dest, const GfxImageRef* image, const RECT* margins,
                             int frame, BOOL horizontal, int frameCount, int centreMode) noexcept;
int CanvasDrawImagePart(GfxHandle canvas, CxImage* image, RECT* dest, RECT* source) noexcept;
int CanvasDrawImageAligned(GfxHandle canvas, CxImage* image, RECT* box, int flags) noexcept;

// Text with DrawText-style DT_ flags; never wraps. size, when given, receives the text's
// measured size. FALSE for a null text, font or colour.
BOOL CanvasDrawText(GfxHandle canvas, const wchar_t* text, const RECT* rect, const CGfxFont* font,
                    const GfxColor* color, UINT flags, SIZE* size, float textOption) noexcept;
BOOL CanvasMeasureText(GfxHandle canvas, const wchar_t* text, const CGfxFont* font, SIZE* size) noexcept;
void CanvasDrawString(GfxHandle canvas, const wchar_t* text, int length, const RectF* layout, const CGfxPaint* paint,
                      const CGfxFont* font) noexcept;

// The text layout CanvasDrawText derives from DT_ flags.
struct GfxTextLayout {
    int formatFlags;  // kGfxText* bits
    int textAlign;    // 0 near, 1 centre, 2 far
    int lineAlign;    // 0 top, 1 centre, 2 bottom
    int trimming;     // kGfxTrim* value
};
GfxTextLayout TextLayoutFromDtFlags(UINT flags) noexcept;

// WM_ERASEBKGND of skinned windows: all drawing happens in the double-buffered paint.
LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) noexcept;
