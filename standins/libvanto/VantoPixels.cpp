// Fills, unscaled images and text coverage written straight into a canvas's pixels.
#include "standins/libvanto/VantoPixels.h"

#include <cmath>
#include <new>

namespace vanto {

namespace {

constexpr float kMaxWholePixel = 4194304.0f;  // 2^22: shifts and sums of such values stay exact in a float

// Shifts of 16, 8 and 0 give red, green and blue: Channel(0x80402010, 16) is 0x40.
inline DWORD Channel(DWORD pixel, int shift) noexcept { return (pixel >> shift) & 0xFF; }

// OverStraight on an opaque pixel, the common case: the straight values are the stored ones
// and the result stays opaque.
inline DWORD OverStraightOnOpaque(DWORD dst, DWORD a, DWORD r, DWORD g, DWORD b) noexcept {
    // For a stored channel of 200 under a colour of 50 at alpha 100, keep is 155 and the result is
    // (200 * 155 + 50 * 100) / 255 = 141.
    const DWORD keep = 255 - a;
    return 0xFF000000u | (((Channel(dst, 16) * keep + r * a) / 255) << 16) |
           (((Channel(dst, 8) * keep + g * a) / 255) << 8) | ((Channel(dst, 0) * keep + b * a) / 255);
}

// The shortcut gives the same bits as the general path: at alpha 255 the straight scale is 32768,
// so channels read back unchanged, and the combined alpha is 255 again. Alpha 0 and 255 go to
// OverStraight, which answers them at once.
inline DWORD OverStraightFast(DWORD dst, DWORD a, DWORD r, DWORD g, DWORD b) noexcept {
    return (dst >> 24) == 255 && a != 255 && a != 0 ? OverStraightOnOpaque(dst, a, r, g, b) : OverStraight(dst, a, r, g, b);
}

// The part of the canvas a device rectangle and one clip rectangle share; false when none.
inline bool ClipPart(const RECT& area, const RECT& clip, RECT* part) noexcept {
    return IntersectRect(part, &area, &clip) != FALSE;
}

}  // namespace

// For 0x80FF0000 the red channel becomes (255 * 128 + 127) / 255 = 128, giving 0x80800000. With
// alpha 0 the result is 0 whatever the colour.
DWORD Premultiply(Gdiplus::ARGB color) noexcept {
    const DWORD a = color >> 24;
    return (a << 24) | (PremultipliedChannel(Channel(color, 16), a) << 16) |
           (PremultipliedChannel(Channel(color, 8), a) << 8) | PremultipliedChannel(Channel(color, 0), a);
}

// Works on straight values: the pixel's channels are divided by its alpha, averaged with the
// colour by weight, and multiplied by the new alpha. The order and rounding of these integer steps
// decide the exact bits, so rearranging them changes pictures.
DWORD OverStraight(DWORD dst, DWORD a, DWORD r, DWORD g, DWORD b) noexcept {
    if (a == 0) return dst;
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    const DWORD da = dst >> 24;
    // Rounds down: a pixel of alpha 128 under a colour of alpha 128 keeps 128 * 127 / 255 = 63,
    // and the combined alpha is 191.
    const DWORD below = da * (255 - a) / 255;  // what shows of the pixel under the colour
    DWORD oa = a, orr = r, og = g, ob = b;
    // A non-zero share implies a non-zero da, which StraightScale divides by. When nothing shows
    // through, the colour stands alone with its own alpha.
    if (below != 0) {
        const DWORD scale = StraightScale(da);
        oa = below + a;
        orr = (StraightChannel(Channel(dst, 16), da, scale) * below + r * a) / oa;
        og = (StraightChannel(Channel(dst, 8), da, scale) * below + g * a) / oa;
        ob = (StraightChannel(Channel(dst, 0), da, scale) * below + b * a) / oa;
    }
    return (oa << 24) | (PremultipliedChannel(orr, oa) << 16) | (PremultipliedChannel(og, oa) << 8) |
           PremultipliedChannel(ob, oa);
}

// The source is already multiplied by its alpha, so its channel times 255 stands for the straight
// value times sa; the canvas pixel has to be made straight first.
DWORD OverPremultiplied(DWORD dst, DWORD src) noexcept {
    const DWORD sa = src >> 24;
    if (sa == 0) return dst;
    if (sa == 255) return src;
    const DWORD da = dst >> 24;
    const DWORD below = da * (255 - sa) / 255;
    // At least 1, since sa is not 0 here, and at most 255, since below cannot exceed 255 - sa. It
    // is therefore a valid divisor and fits the alpha byte.
    const DWORD oa = below + sa;
    DWORD dr = 0, dg = 0, db = 0;
    // StraightScale divides by da, so a fully transparent pixel skips it and contributes zeros.
    if (da != 0) {
        const DWORD scale = StraightScale(da);
        dr = StraightChannel(Channel(dst, 16), da, scale);
        dg = StraightChannel(Channel(dst, 8), da, scale);
        db = StraightChannel(Channel(dst, 0), da, scale);
    }
    // Eight bits each, as GDI+ keeps them: a source channel above its alpha wraps.
    const DWORD orr = static_cast<BYTE>((dr * below + Channel(src, 16) * 255) / oa);
    const DWORD og = static_cast<BYTE>((dg * below + Channel(src, 8) * 255) / oa);
    const DWORD ob = static_cast<BYTE>((db * below + Channel(src, 0) * 255) / oa);
    return (oa << 24) | (PremultipliedChannel(orr, oa) << 16) | (PremultipliedChannel(og, oa) << 8) |
           PremultipliedChannel(ob, oa);
}

// NaN fails the first comparison and infinity the second, so the casts to int that follow a true
// result are in range.
bool IsWholePixel(float v) noexcept { return std::floor(v) == v && std::fabs(v) <= kMaxWholePixel; }

// Must run after each change of the transform, because the direct operations use the stored shift
// without asking GDI+. If the matrix cannot be read, wholeShift is false and the drawing falls to
// GDI+.
void TransformChanged(Canvas* c) noexcept {
    Gdiplus::Matrix m;
    float e[6] = {0, 0, 0, 0, 0, 0};
    // The first four elements must be exactly the identity, so scaling, rotation and shear are
    // refused; the last two are the shift.
    c->wholeShift = c->g->GetTransform(&m) == Gdiplus::Ok && m.GetElements(e) == Gdiplus::Ok && e[0] == 1 &&
                    e[1] == 0 && e[2] == 0 && e[3] == 1 && IsWholePixel(e[4]) && IsWholePixel(e[5]);
    c->shiftX = c->wholeShift ? static_cast<int>(e[4]) : 0;
    c->shiftY = c->wholeShift ? static_cast<int>(e[5]) : 0;
    ClipChanged(c);
}

// Only marks the stored rectangles as stale; DeviceClip rebuilds them when next asked, so several
// clip changes in a row cost one rebuild.
void ClipChanged(Canvas* c) noexcept {
    c->clipKnown = false;
}

// GDI+ keeps the clip in device space and gives it in world coordinates; its scans are the
// pixels it lets through (the region as GDI rectangles), shifted back here.
const std::vector<RECT>* DeviceClip(Canvas* c) noexcept {
    // Null and an empty list mean different things: null sends the work to GDI+, while an empty
    // list means that nothing is visible and the operation is complete. The pointer refers to the
    // canvas's own list and is good until the next rebuild.
    if (!c->direct || !c->wholeShift) return nullptr;
    if (c->clipKnown) return &c->clipRects;
    try {
        c->clipRects.clear();
        const RECT surface{0, 0, c->width, c->height};
        Gdiplus::Region region;
        if (c->g->GetClip(&region) != Gdiplus::Ok) return nullptr;
        if (region.IsInfinite(c->g)) {
            c->clipRects.push_back(surface);
        } else {
            Gdiplus::Matrix identity;
            INT count = static_cast<INT>(region.GetRegionScansCount(&identity));
            std::vector<Gdiplus::Rect> scans(static_cast<size_t>(count > 0 ? count : 0));
            if (count > 0 && region.GetRegionScans(&identity, scans.data(), &count) != Gdiplus::Ok) return nullptr;
            for (INT i = 0; i < count; ++i) {
                const Gdiplus::Rect& s = scans[static_cast<size_t>(i)];
                // With a shift of 10, a scan at X 5 of width 20 becomes device columns 15 up to,
                // but not including, 35.
                const RECT device{s.X + c->shiftX, s.Y + c->shiftY, s.X + s.Width + c->shiftX, s.Y + s.Height + c->shiftY};
                RECT part;
                // Cutting each rectangle to the surface is what keeps the pixel loops inside the
                // buffer, as they do no bounds checks of their own.
                if (ClipPart(device, surface, &part)) c->clipRects.push_back(part);
            }
        }
    } catch (const std::bad_alloc&) {
        c->clipRects.clear();
        return nullptr;
    }
    // Set only after a full rebuild, so after a failure the next call tries again.
    c->clipKnown = true;
    return &c->clipRects;
}

// True means that the fill is settled, even if the clip let nothing through. The checks that
// return false all come before the first write.
bool FillRectDirect(Canvas* c, const RectF& rect, Gdiplus::ARGB color, bool blend) noexcept {
    if (!IsWholePixel(rect.x) || !IsWholePixel(rect.y) || !IsWholePixel(rect.width) || !IsWholePixel(rect.height)) {
        return false;
    }
    if (rect.width <= 0 || rect.height <= 0) return false;
    const std::vector<RECT>* clip = DeviceClip(c);
    if (!clip) return false;
    const DWORD a = color >> 24;
    if (blend && a == 0) return true;
    const int left = static_cast<int>(rect.x) + c->shiftX, top = static_cast<int>(rect.y) + c->shiftY;
    const RECT area{left, top, left + static_cast<int>(rect.width), top + static_cast<int>(rect.height)};
    const bool replace = !blend || a == 255;
    // A blended fill uses value only at alpha 255, where the straight and premultiplied forms are
    // the same. A replacing fill stores its alpha, so the colour is premultiplied.
    const DWORD value = blend ? color : Premultiply(color);
    const DWORD r = Channel(color, 16), g = Channel(color, 8), b = Channel(color, 0);
    // The boxes must not overlap, or a translucent colour would be laid twice on the shared
    // pixels.
    for (const RECT& box : *clip) {
        RECT part;
        if (!ClipPart(area, box, &part)) continue;
        for (int y = part.top; y < part.bottom; ++y) {
            DWORD* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
            if (replace) {
                for (int x = part.left; x < part.right; ++x) row[x] = value;
            } else {
                for (int x = part.left; x < part.right; ++x) row[x] = OverStraightFast(row[x], a, r, g, b);
            }
        }
    }
    return true;
}

bool DrawPixelsDirect(Canvas* c, const PixelSource& source, float sx, float sy, float width, float height, float x,
                      float y) noexcept {
    if (!source.pixels || !IsWholePixel(sx) || !IsWholePixel(sy) || !IsWholePixel(width) || !IsWholePixel(height) ||
        !IsWholePixel(x) || !IsWholePixel(y)) {
        return false;
    }
    const int left = static_cast<int>(sx), top = static_cast<int>(sy);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // A part reaching outside the source is GDI+'s to tile.
    if (w <= 0 || h <= 0 || left < 0 || top < 0 || left + w > source.width || top + h > source.height) return false;
    const std::vector<RECT>* clip = DeviceClip(c);
    if (!clip) return false;
    // The shift applies to the target only; sx and sy are already pixels of the source.
    const int dx = static_cast<int>(x) + c->shiftX, dy = static_cast<int>(y) + c->shiftY;
    const RECT area{dx, dy, dx + w, dy + h};
    for (const RECT& box : *clip) {
        RECT part;
        if (!ClipPart(area, box, &part)) continue;
        for (int row = part.top; row < part.bottom; ++row) {
            DWORD* to = c->pixels + static_cast<size_t>(row) * static_cast<size_t>(c->width) + part.left;
            // Skips what the clip cut off: an image placed at dx -5 and clipped at column 0 starts
            // reading at source column left + 5.
            const DWORD* from = source.pixels + static_cast<size_t>(top + row - dy) * static_cast<size_t>(source.stride) +
                                (left + part.left - dx);
            for (int i = 0; i < part.right - part.left; ++i) to[i] = OverPremultiplied(to[i], from[i]);
        }
    }
    return true;
}

// The position is in device pixels, so no shift is added. With no usable clip it draws nothing and
// reports nothing, so a caller has to know beforehand that DeviceClip succeeds.
void BlendCoverage(Canvas* c, const BYTE* mask, int x, int y, int width, int height, Gdiplus::ARGB color) noexcept {
    const std::vector<RECT>* clip = DeviceClip(c);
    if (!clip) return;
    const DWORD ca = color >> 24, r = Channel(color, 16), g = Channel(color, 8), b = Channel(color, 0);
    if (ca == 0) return;
    const RECT area{x, y, x + width, y + height};
    for (const RECT& box : *clip) {
        RECT part;
        if (!ClipPart(area, box, &part)) continue;
        for (int row = part.top; row < part.bottom; ++row) {
            DWORD* to = c->pixels + static_cast<size_t>(row) * static_cast<size_t>(c->width) + part.left;
            // The mask is indexed from its own corner, with rows of the full width even when the
            // clip shows only a part.
            const BYTE* cover = mask + static_cast<size_t>(row - y) * static_cast<size_t>(width) + (part.left - x);
            for (int i = 0; i < part.right - part.left; ++i) {
                // Coverage runs to 64, so an opaque colour at 32 gives 255 * 32 / 64 = 127 and at
                // 64 the full 255.
                const DWORD a = ca * cover[i] / 64;
                if (a != 0) to[i] = OverStraightFast(to[i], a, r, g, b);
            }
        }
    }
}

}  // namespace vanto
