// Row-part geometry shared by row drawing and the row hit test.
#include "playlist/PlayListRowParts.h"

#include <algorithm>

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxFont.h"
#include "playlist/PlayListTypes.h"

const wchar_t kFetchFailedText[] = L"列表获取失败";
const wchar_t kRetryLinkText[] = L"重试";
const wchar_t kNewBadgeText[] = L"NEW";

namespace {

constexpr RECT kNoRect{0, 0, 0, 0};

// One missing dimension is enough to make a picture count as absent.
bool HasArea(SIZE size) noexcept { return size.cx > 0 && size.cy > 0; }

// The picture's rectangle with its top-left corner at (x, y).
RECT RectAt(int x, int y, SIZE size) noexcept { return RECT{x, y, x + size.cx, y + size.cy}; }

// PtInRect leaves out the right and bottom edges, so an empty rectangle is never hit and two parts
// that touch never share a pixel.
bool Inside(const RECT& rect, const RECT& clip, POINT point) noexcept {
    return PtInRect(&rect, point) && PtInRect(&clip, point);
}

}  // namespace

SIZE RowPictureSize(const CxImage* picture) noexcept {
    if (!picture || !picture->IsValid()) return SIZE{0, 0};
    return SIZE{picture->GetWidth(), picture->GetHeight()};
}

SIZE RowTextSize(GfxHandle canvas, const wchar_t* text, const CGfxFont* font) noexcept {
    SIZE size{0, 0};
    if (!text || !font) return size;
    if (canvas) {
        CanvasMeasureText(canvas, text, font, &size);
        return size;
    }
    // The hit test has no paint canvas, so a one-pixel surface serves for measuring. If it cannot
    // be created, the size stays 0, 0.
    CGfxCanvas scratch;
    if (scratch.Create(1, 1)) CanvasMeasureText(scratch.Handle(), text, font, &size);
    return size;
}

// The shift rounds down for negative values too. A picture 25 high in 10..30 gives -5 >> 1 = -3
// and so top 7, where division would give 8.
int RowCentredTop(int top, int bottom, int height) noexcept { return top + ((bottom - top - height) >> 1); }

// The shared base of most layouts below: an absent picture becomes an empty rectangle here, which
// the hit test can then never answer.
RECT RowCentredRect(const RECT& band, int left, SIZE size) noexcept {
    if (!HasArea(size)) return kNoRect;
    return RectAt(left, RowCentredTop(band.top, band.bottom, size.cy), size);
}

RECT RowRightAlignedRect(const RECT& band, int right, SIZE size) noexcept {
    return RowCentredRect(band, right - size.cx, size);
}

RECT RowTreeBoxRect(const RECT& draw, SIZE box) noexcept { return RowCentredRect(draw, draw.left, box); }

// A row without a box still gets the element space, and a negative width counts as 0.
int RowContentLeft(const RECT& draw, SIZE box, int elementSpace) noexcept {
    return draw.left + std::max(0L, box.cx) + elementSpace;
}

// With draw.left 12, a mark 10 wide covers 7..17.
RECT RowMarkOnEdgeRect(const RECT& draw, SIZE mark) noexcept {
    return RowCentredRect(draw, draw.left - mark.cx / 2, mark);
}

RECT RowMarkBeforeContentRect(const RECT& draw, int contentLeft, int elementSpace, SIZE mark) noexcept {
    return RowRightAlignedRect(draw, contentLeft - elementSpace, mark);
}

// For a cell ending at 300, offset 50, favourite 20, reverse 30 and delete 16 wide, the favourite
// lies at 250..270, reverse at 270..300 and delete at 284..300. At offset 0 the two sliding
// pictures start at 300, just outside the cell. Without a reverse picture the favourite stays at
// 264..284 whatever the offset.
RowToolbarLayout LayOutRowToolbar(const RECT& cell, int slideOffset, const RowToolbarPictures& pictures) noexcept {
    RowToolbarLayout layout;
    layout.cell = cell;
    const bool hasReverse = HasArea(pictures.reverse);
    const bool hasFavorite = HasArea(pictures.favorite);
    int x = cell.right - slideOffset;
    if (hasFavorite) {
        if (hasReverse) {
            layout.favorite = RectAt(x, cell.top, pictures.favorite);
            x += pictures.favorite.cx;
        } else {
            layout.favorite = RectAt(cell.right - pictures.favorite.cx - pictures.remove.cx, cell.top, pictures.favorite);
        }
    }
    // By now x has moved past the favourite, if there is one, so the two sliding pictures sit side
    // by side.
    if (hasReverse) layout.reverse = RectAt(x, cell.top, pictures.reverse);
    if (HasArea(pictures.remove)) layout.remove = RectAt(cell.right - pictures.remove.cx, cell.top, pictures.remove);
    return layout;
}

// Parts are tested against the cell too, because sliding pictures can reach past its right end,
// where the row does not paint.
long HitTestRowToolbar(const RowToolbarLayout& layout, POINT point) noexcept {
    // Drawn last, the delete picture covers whatever slid under it.
    if (Inside(layout.remove, layout.cell, point)) return kPartDelete;
    if (Inside(layout.reverse, layout.cell, point)) return kPartReverseButton;
    if (Inside(layout.favorite, layout.cell, point)) return kPartFavoriteButton;
    return 0;
}

RowEndButtons LayOutRowEndButtons(const RECT& cell, SIZE remove, SIZE favorite) noexcept {
    RowEndButtons buttons;
    buttons.remove = RowRightAlignedRect(cell, cell.right, remove);
    // The delete picture's width counts only if it has an area, so one with a width but no height
    // does not push the favourite left.
    const int favoriteRight = HasArea(remove) ? cell.right - remove.cx : cell.right;
    buttons.favorite = RowRightAlignedRect(cell, favoriteRight, favorite);
    return buttons;
}

RECT RowNewBadgeRect(const RECT& draw, int contentLeft, int right, int titleWidth, SIZE badge) noexcept {
    const int afterTitle = contentLeft + titleWidth;
    // With content at 30, a title 100 wide and a badge of 24, the badge starts at 130 if right is
    // 200. If right is 150 it starts at 126 and covers the end of the title.
    const int left = afterTitle + badge.cx < right ? afterTitle : right - badge.cx;
    return RowCentredRect(draw, left, badge);
}

RECT RowProgressTextRect(const RECT& draw, int right, SIZE text) noexcept {
    return RowRightAlignedRect(draw, right, text);
}

RECT RowRetryLinkRect(const RECT& draw, SIZE box, int elementSpace, int messageWidth, SIZE link) noexcept {
    // Tested before the padding is added, since a link of width 0 would otherwise become a
    // clickable strip kRetryLinkPad wide.
    if (!HasArea(link)) return kNoRect;
    // With draw.left 10, box 16, space 4 and a message 80 wide, the link starts at 30 + 20 + 80 +
    // 8 = 138. Callers must pass the same box size and message width for drawing and hit testing,
    // or clicks miss the link.
    const int left = RowContentLeft(draw, box, elementSpace) + kFetchFailedIndent + messageWidth + kRetryLinkGap;
    return RowCentredRect(draw, left, SIZE{link.cx + kRetryLinkPad, link.cy});
}

RECT RowEmptyPageTryRect(const RECT& client, SIZE picture) noexcept {
    if (!HasArea(picture)) return kNoRect;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A client area 401 wide starting at 0 has its half at 200, so the picture's left edge is at
    // 220.
    return RectAt(client.left + width / 2 + kEmptyPageTryOffset, client.top + height / 2 + kEmptyPageTryOffset, picture);
}

RECT RowBookingRect(const RECT& draw, SIZE picture) noexcept { return RowRightAlignedRect(draw, draw.right, picture); }

RowFavoritePicture ChooseRowFavoritePicture(UINT rowState, bool cloudItem, bool favoriteHot) noexcept {
    // The cloud case comes first, so neither the favourite bit nor hovering changes such a row's
    // picture.
    if (cloudItem) return RowFavoritePicture{kPlImageBtnFav, 3};
    return RowFavoritePicture{(rowState & ROWSTATE_FAVORITE) ? kPlImageBtnFav : kPlImageBtnNoFav, favoriteHot ? 1 : 0};
}
