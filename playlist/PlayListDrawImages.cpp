/*
 * Measures and paints CxImage pictures for the list; a null or invalid image gives a zero size and
 * a null bitmap, so painting it does nothing and returns 0 by 0.
 */
#include "playlist/PlayListUtils.h"

#include "graphics/CxImage.h"
#include "graphics/GfxDraw.h"

SIZE CPlayListUtils::DrawImageAligned(CGfxCanvas* canvas, CxImage* image, const RECT& rect, int flags,
                                      int mode) noexcept {
    const GfxImageRef* ref = GetImageBitmap(image);
    if (!canvas || !ref) return SIZE{0, 0};
    const SIZE size = GetImageSize(image);
    const RectF box{0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)};
    RectF place{};
    RectToRectF(&place, &rect);
    // place goes in as the target cell and is then used as the picture's destination, so the
    // rounding below has to follow this call.
    AlignRectF(&box, &place, flags);
    // Centred pictures land on whole pixels, or the library blurs them across two rows.
    place.y = static_cast<float>(static_cast<int>(place.y));
    const RectF source{0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)};
    CanvasDrawImageRect(canvas->Handle(), ref, &source, &place, mode);
    // The picture's own size is returned, not the aligned place.
    return size;
}

SIZE CPlayListUtils::GetImageSize(CxImage* image) noexcept {
    if (!image || !image->IsValid()) return SIZE{0, 0};
    return SIZE{image->GetWidth(), image->GetHeight()};
}

const GfxImageRef* CPlayListUtils::GetImageBitmap(CxImage* image) noexcept {
    return image && image->IsValid() ? image->GetImage() : nullptr;
}
