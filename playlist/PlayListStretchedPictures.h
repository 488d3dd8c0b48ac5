#pragma once
// Pictures stretched over row backgrounds, kept at the sizes they were drawn at. Scaling a
// picture costs far more than copying it 1:1, and a page paints the same background at the same
// size on every selected or expanded row, on every frame of the hover toolbar's slide.
//
// A copy belongs to the picture it was made from: the owner of the pictures drops the copies
// whenever it drops the pictures (a skin load), so no copy outlives its picture.
#include <windows.h>
#include <vector>

#include "graphics/SolidRects.h"
#include "host/GfxTypes.h"

class CGfxCanvas;
class CxImage;

class CPlayListStretchedPictures {
public:
    CPlayListStretchedPictures() noexcept = default;
    ~CPlayListStretchedPictures() noexcept { Clear(); }
    CPlayListStretchedPictures(const CPlayListStretchedPictures&) = delete;
    CPlayListStretchedPictures& operator=(const CPlayListStretchedPictures&) = delete;

    // The whole picture (its current frame) stretched over rect, pixel for pixel what a
    // stretched draw gives; false when the picture is not loaded. A copy at rect's size is made
    // on the first draw at that size, and without one the picture is stretched directly.
    bool Draw(CGfxCanvas* canvas, CxImage* image, const RECT& rect) noexcept;
    void Clear() noexcept;

    // Resizing the panel makes a new size each time; the oldest go first.
    static constexpr size_t kMaxCopies = 8;
    // An opaque copy is drawn as fills when it has at most one flat area per this many
    // pixels: a fill costs about as much as composing a few hundred pixels.
    static constexpr size_t kPixelsPerFill = 256;

private:
    struct Copy {
        GfxHandle source = nullptr;  // the frame bitmap it was made from, borrowed: compared only
        int width = 0;
        int height = 0;
        std::vector<DWORD> pixels;   // premultiplied top-down rows the bitmap wraps
        GfxHandle bitmap = nullptr;  // owned
        CSolidRects solid;           // the copy's flat areas when it is opaque and has few; else empty
    };

    const Copy* Find(GfxHandle source, int width, int height) const noexcept;
    const Copy* Make(CxImage* image, GfxHandle source, int width, int height) noexcept;

    std::vector<Copy> m_copies;  // oldest first
};
