#pragma once
// Pixels the library writes itself. GDI+ under Wine composes every pixel of a fill, an
// unscaled image and a text through its per-pixel read and write helpers (a 300x400 fill takes
// about 3 ms), so those operations write the canvas's buffer directly, with the same
// arithmetic: a picture is the same pixel for pixel whichever way a part of it was drawn.
// What they cannot be sure to do alike (a transform other than a whole-pixel shift, fractional
// coordinates, a source of another format, translucent images) they leave to GDI+.
#include "standins/libvanto/Vanto.h"

namespace vanto {

// --- Composition, exactly as GDI+ here does it -------------------------------------------

// The straight value of a premultiplied channel, read in fixed point and cut as GDI+ reads
// one; scale is StraightScale(alpha).
inline DWORD StraightScale(DWORD alpha) noexcept { return (255u << 15) / alpha; }
inline DWORD StraightChannel(DWORD c, DWORD alpha, DWORD scale) noexcept {
    return c > alpha ? 255u : (c * scale) >> 15;
}
// Writing a straight channel rounds.
inline DWORD PremultipliedChannel(DWORD c, DWORD alpha) noexcept { return (c * alpha + 127) / 255; }
DWORD Premultiply(Gdiplus::ARGB color) noexcept;
// A straight colour with alpha a drawn over a premultiplied pixel.
DWORD OverStraight(DWORD dst, DWORD a, DWORD r, DWORD g, DWORD b) noexcept;
// A premultiplied pixel drawn over another.
DWORD OverPremultiplied(DWORD dst, DWORD src) noexcept;

// --- What the direct operations know of the canvas ----------------------------------------

// The operations that change the transform or the clip of the canvas's Graphics call these.
void TransformChanged(Canvas* c) noexcept;
void ClipChanged(Canvas* c) noexcept;
// The clip in device pixels; null unless the transform is a whole-pixel shift.
const std::vector<RECT>* DeviceClip(Canvas* c) noexcept;
// A float that holds a whole number small enough to shift and add without loss.
bool IsWholePixel(float v) noexcept;

// --- The direct operations: false, with nothing drawn, leaves the work to GDI+ -----------

// A rectangle of whole pixels in a colour: blend draws over, otherwise replaces.
bool FillRectDirect(Canvas* c, const RectF& rect, Gdiplus::ARGB color, bool blend) noexcept;

// Premultiplied ARGB pixels to draw 1:1: rows of stride pixels.
struct PixelSource {
    const DWORD* pixels;
    int width;
    int height;
    int stride;
};
// The part of source at (sx, sy), width x height, drawn over the canvas at (x, y) in world
// coordinates, 1:1.
bool DrawPixelsDirect(Canvas* c, const PixelSource& source, float sx, float sy, float width, float height, float x,
                      float y) noexcept;

// A coverage mask (width x height bytes, 0 none to 64 full) at device pixel (x, y), drawn
// over the canvas in a straight colour, within the clip.
void BlendCoverage(Canvas* c, const BYTE* mask, int x, int y, int width, int height, Gdiplus::ARGB color) noexcept;

}  // namespace vanto
