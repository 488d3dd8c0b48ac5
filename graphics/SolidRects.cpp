/*
 * Splits an opaque picture into rectangles of one colour and paints them as fills. Build scans the
 * rows from the top, makes one area for each run of equal pixels and stretches a row's areas down
 * while the following rows repeat it. When it refuses a picture it empties the list, and Draw then
 * returns false without painting.
 */
#include "graphics/SolidRects.h"

#include <cstring>
#include <new>

#include "graphics/GfxOps.h"
#include "graphics/GfxPaint.h"

bool CSolidRects::Build(const DWORD* pixels, int width, int height, size_t maxRects) noexcept {
    m_rects.clear();
    if (!pixels || width <= 0 || height <= 0) return false;
    try {
        size_t bandStart = 0;  // the areas of the rows above that equal the current one
        const size_t rowBytes = static_cast<size_t>(width) * sizeof(DWORD);
        for (int y = 0; y < height; ++y) {
            const DWORD* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
            // A row like the one above lengthens that row's areas downwards.
            if (y > 0 && std::memcmp(row, row - width, rowBytes) == 0) {
                for (size_t i = bandStart; i < m_rects.size(); ++i) m_rects[i].box.bottom = y + 1;
                continue;
            }
            // Later repeats of this row stretch the areas from here on. Three rows of A A B B
            // start as {0,0,2,1} and {2,0,4,1}, then both bottoms grow to 3: two areas, not six.
            bandStart = m_rects.size();
            for (int x = 0; x < width;) {
                // One alpha test covers the run, whose other pixels are equal; a repeated row
                // passed with the row above.
                const DWORD color = row[x];
                if ((color >> 24) != 0xFF) {
                    m_rects.clear();
                    return false;
                }
                int end = x + 1;
                while (end < width && row[end] == color) ++end;
                if (m_rects.size() >= maxRects) {
                    m_rects.clear();
                    return false;
                }
                m_rects.push_back(Area{RECT{x, y, end, y + 1}, color});
                x = end;
            }
        }
    } catch (const std::bad_alloc&) {
        m_rects.clear();
        return false;
    }
    return true;
}

bool CSolidRects::Draw(GfxHandle canvas, int x, int y) const noexcept {
    if (!canvas || m_rects.empty()) return false;
    CGfxPaint paint;
    if (!paint.m_hPaint) return false;
    for (const Area& area : m_rects) {
        // RectF holds a width and height, not edges: area {2,0,4,3} drawn at (10,5) becomes
        // {12,5,2,3}.
        const RectF box{static_cast<float>(x + area.box.left), static_cast<float>(y + area.box.top),
                        static_cast<float>(area.box.right - area.box.left),
                        static_cast<float>(area.box.bottom - area.box.top)};
        GfxSetPaintColor(paint.m_hPaint, area.color);
        GfxFillRect(canvas, &box, paint.m_hPaint, 1);
    }
    return true;
}
