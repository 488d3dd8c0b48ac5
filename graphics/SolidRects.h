#pragma once
// An opaque picture kept as the rectangles of one colour it is made of, drawn as fills. The
// drawing library composes every pixel of a picture it draws, opaque or not, while a fill in
// an opaque colour only stores the colour: a picture of a few flat areas (a background
// stretched from a strip a few pixels wide) draws several times faster as fills, and pixel
// for pixel the same, since an opaque pixel drawn over anything is that pixel.
#include <windows.h>
#include <vector>

#include "host/GfxTypes.h"

class CSolidRects {
public:
    // Takes the picture's width x height premultiplied ARGB pixels (top-down rows). False,
    // with nothing kept, when a pixel is not wholly opaque (it must be blended) or the
    // picture has more than maxRects flat areas (fills would cost more than the picture).
    bool Build(const DWORD* pixels, int width, int height, size_t maxRects) noexcept;
    // The picture with its top-left corner at (x, y), within the canvas's clip; false when
    // nothing is kept.
    bool Draw(GfxHandle canvas, int x, int y) const noexcept;
    bool Empty() const noexcept { return m_rects.empty(); }
    size_t Count() const noexcept { return m_rects.size(); }
    void Clear() noexcept { m_rects.clear(); }

private:
    struct Area {
        RECT box;        // in the picture's pixels
        GfxColor color;  // opaque
    };

    std::vector<Area> m_rects;  // disjoint; together they cover the picture
};
