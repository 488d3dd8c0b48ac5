/*
 * Draws a picture scaled to a rectangle by scaling it once and reusing the result for later draws
 * of the same frame bitmap at the same size. Draw looks for a copy with Find, lets Make build one
 * on a miss, and paints it as flat fills or as a bitmap at 1:1. When no copy can be had, it
 * stretches the picture straight onto the canvas. Copies stand oldest first in m_copies, and the
 * bitmap of each must be deleted by hand before its entry goes.
 */
#include "playlist/PlayListStretchedPictures.h"

#include <new>

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "platform/DibSection.h"

bool CPlayListStretchedPictures::Draw(CGfxCanvas* canvas, CxImage* image, const RECT& rect) noexcept {
    if (!canvas || !image || !image->IsValid()) return false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An empty or inverted rectangle counts as drawn, so a caller does not take it for a missing
    // picture.
    if (width <= 0 || height <= 0) return true;
    const GfxImageRef* picture = image->GetImage();
    const GfxHandle source = ResolveImageBitmap(picture);
    const Copy* copy = source ? Find(source, width, height) : nullptr;
    if (source && !copy) copy = Make(image, source, width, height);
    if (!copy) {
        const RECT whole{0, 0, image->GetWidth(), image->GetHeight()};
        return CanvasDrawImage(canvas->Handle(), picture, &rect, &whole, kDrawImageStretch) != FALSE;
    }
    if (copy->solid.Draw(canvas->Handle(), rect.left, rect.top)) return true;
    const GfxImageRef ready{copy->bitmap, kGfxImageBitmap};
    const RECT whole{0, 0, width, height};
    return CanvasDrawImage(canvas->Handle(), &ready, &rect, &whole, kDrawImageStretch) != FALSE;
}

void CPlayListStretchedPictures::Clear() noexcept {
    // Copy has no destructor that frees its bitmap, so clearing the vector alone would leak the
    // handles.
    for (Copy& copy : m_copies) GfxDeleteBitmap(copy.bitmap, kGfxImageBitmap);
    m_copies.clear();
}

const CPlayListStretchedPictures::Copy* CPlayListStretchedPictures::Find(GfxHandle source, int width,
                                                                        int height) const noexcept {
    for (const Copy& copy : m_copies) {
        if (copy.source == source && copy.width == width && copy.height == height) return &copy;
    }
    return nullptr;
}

const CPlayListStretchedPictures::Copy* CPlayListStretchedPictures::Make(CxImage* image, GfxHandle source,
                                                                        int width, int height) noexcept {
    // Stretched once onto a clear surface of its own size, the picture's pixels are exactly
    // what a later 1:1 copy lays over the row.
    CGfxCanvas surface;
    if (!surface.Create(width, height)) return nullptr;
    const RECT whole{0, 0, width, height};
    const RECT from{0, 0, image->GetWidth(), image->GetHeight()};
    if (!CanvasDrawImage(surface.Handle(), image->GetImage(), &whole, &from, kDrawImageStretch)) return nullptr;
    platform::DibSurface dib(width, height);
    if (!dib) return nullptr;
    GfxDrawCanvasToDC(surface.Handle(), dib.dc(), 0, 0, nullptr);
    // GDI may batch its calls; the flush finishes them before the pixels are read directly through
    // bits().
    GdiFlush();
    try {
        if (m_copies.size() >= kMaxCopies) {
            GfxDeleteBitmap(m_copies.front().bitmap, kGfxImageBitmap);
            m_copies.erase(m_copies.begin());
        }
        Copy copy;
        copy.source = source;
        copy.width = width;
        copy.height = height;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        copy.pixels.assign(dib.bits(), dib.bits() + count);
        // The last argument caps the number of fills: a 400 by 27 row has 10800 pixels, which
        // allows 42.
        copy.solid.Build(copy.pixels.data(), width, height, count / kPixelsPerFill);
        m_copies.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The vector's buffer stays where it is when the entry moves: the bitmap wraps it.
    Copy& made = m_copies.back();
    GfxCreateBitmapFromPixels(&made.bitmap, width, height, 1, made.pixels.data());
    if (!made.bitmap) {
        // An entry without a bitmap could not be drawn by Draw's second path, so it goes, and null
        // makes Draw stretch directly.
        m_copies.pop_back();
        return nullptr;
    }
    return &made;
}
