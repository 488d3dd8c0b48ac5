/*
 * Answers the scroll bars' custom-draw notifications by painting skin images over one part at a
 * time. OnCustomDraw sorts out the draw stages, gets the image names for bar, state and part, and
 * opens a canvas over the part. DrawCap then paints the end pieces and shortens the rectangle by
 * each, and the body image fills what remains. The name tables are indexed by StateRow and then by
 * column, so the order of the enum and that of the tables must change together.
 */
#include "ReportCtrl_download/ScrollbarSkin.h"

#include "graphics/CanvasTransform.h"
#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "graphics/GfxOps.h"
#include "graphics/SkinImageCache.h"

namespace {

// Rows of the image tables by state.
enum StateRow { kRowNormal, kRowHot, kRowPressed, kRowDisabled };

// A state other than hot, pressed or disabled counts as normal, so the result is always a valid
// table row.
StateRow RowOf(UINT state) noexcept {
    switch (state) {
    case kCoolSBStateHot: return kRowHot;
    case kCoolSBStatePressed: return kRowPressed;
    case kCoolSBStateDisabled: return kRowDisabled;
    default: return kRowNormal;
    }
}

// Columns of the part tables: parts 0, 1, 2, 3 and 5.
int ColumnOf(int part) noexcept {
    // Parts 0 to 3 serve as their own column, and part 5 moves down to 4 because part 4 has no
    // images. The -1 for anything else must be tested before a table is indexed.
    if (part >= kCoolSBArrowFirst && part <= kCoolSBPageAfter) return part;
    return part == kCoolSBThumb ? 4 : -1;
}

// The skin's own names, as its image files are called.
const wchar_t* const kVerticalImages[4][5] = {
    {L"scrollbar\\scrollbar_uparrow.png", L"scrollbar\\scrollbar_downarrow.png",
     L"scrollbar\\scrollbar_centerbg_normal.png", L"scrollbar\\scrollbar_centerbg_normal.png",
     L"scrollbar\\slide_center_bg_normal.png"},
    {L"scrollbar\\scrollbar_uparrow_hover.png", L"scrollbar\\scrollbar_downarrow_hover.png",
     L"scrollbar\\scrollbar_centerbg_hover.png", L"scrollbar\\scrollbar_centerbg_hover.png",
     L"scrollbar\\slide_center_bg_hover.png"},
    {L"scrollbar\\scrollbar_uparrow_down.png", L"scrollbar\\scrollbar_downarrow_down.png",
     L"scrollbar\\scrollbar_centerbg_down.png", L"scrollbar\\scrollbar_centerbg_down.png",
     L"scrollbar\\slide_center_bg_down.png"},
    {L"scrollbar\\scrollbar_uparrow_disabled.bmp", L"scrollbar\\scrollbar_downarrow_disabled.bmp",
     L"scrollbar\\scrollbar_pageup_disabledr.bmp", L"scrollbar\\scrollbar_pagedown_disabled.bmp",
     L"scrollbar\\scrollbar_vthumb_disabled.bmp"},
};
// Same layout as the vertical table: first arrow, last arrow, page before, page after, thumb.
// GetScrollbarPartImages picks either table through one reference, so both must keep the same
// dimensions.
const wchar_t* const kHorizontalImages[4][5] = {
    {L"scrollbar\\scrollbar_leftarrow.bmp", L"scrollbar\\scrollbar_rightarrow.bmp", L"scrollbar\\scrollbar_pageleft.bmp",
     L"scrollbar\\scrollbar_pageright.bmp", L"scrollbar\\scrollbar_hthumb.bmp"},
    {L"scrollbar\\scrollbar_leftarrow_hover.bmp", L"scrollbar\\scrollbar_rightarrow_hover.bmp",
     L"scrollbar\\scrollbar_pageleft_hover.bmp", L"scrollbar\\scrollbar_pageright_hover.bmp",
     L"scrollbar\\scrollbar_hthumb_hover.bmp"},
    {L"scrollbar\\scrollbar_leftarrow_down.bmp", L"scrollbar\\scrollbar_rightarrow_down.bmp",
     L"scrollbar\\scrollbar_pageleft_down.bmp", L"scrollbar\\scrollbar_pageright_down.bmp",
     L"scrollbar\\scrollbar_hthumb_down.bmp"},
    {L"scrollbar\\scrollbar_leftarrow_disabled.bmp", L"scrollbar\\scrollbar_rightarrow_disabled.bmp",
     L"scrollbar\\scrollbar_pageleft_disabledr.bmp", L"scrollbar\\scrollbar_hpageright_disabled.bmp",
     L"scrollbar\\scrollbar_hthumb_disabled.bmp"},
};
// Indexed directly by part number, 0 for the first arrow and 1 for the last.
const wchar_t* const kBlinkArrows[2] = {L"scrollbar\\scrollbar_uparrow_blink.png",
                                        L"scrollbar\\scrollbar_downarrow_blink.png"};
// By state row: page top, page bottom, thumb top, thumb bottom.
const wchar_t* const kCaps[4][4] = {
    {L"scrollbar\\scrollbar_top_bg_normal.png", L"scrollbar\\scrollbar_bottom_bg_normal.png",
     L"scrollbar\\slide_top_bg_normal.png", L"scrollbar\\slide_bottom_bg_normal.png"},
    {L"scrollbar\\scrollbar_top_bg_hover.png", L"scrollbar\\scrollbar_bottom_bg_hover.png",
     L"scrollbar\\slide_top_bg_hover.png", L"scrollbar\\slide_bottom_bg_hover.png"},
    {L"scrollbar\\scrollbar_top_bg_down.png", L"scrollbar\\scrollbar_bottom_bg_down.png",
     L"scrollbar\\slide_top_bg_down.png", L"scrollbar\\slide_bottom_bg_down.png"},
    {L"scrollbar\\scrollbar_top_bg_disable.png", L"scrollbar\\scrollbar_bottom_bg_disable.png",
     L"scrollbar\\slide_top_bg_disable.png", L"scrollbar\\slide_bottom_bg_disable.png"},
};

RectF ToRectF(const RECT& rect) noexcept {
    RectF out;
    RectToRectF(&out, &rect);
    return out;
}

// A cap at its own size at the start or the end of rect along the bar, its length then taken
// off rect. Caps are made for the vertical bar; on the horizontal one each is turned onto the
// bar's axis (its top towards the left) and reaches across the bar, so the caps close the area
// at its ends whatever the bar's thickness.
void DrawCap(CGfxCanvas& canvas, CSkinImageCache& cache, const wchar_t* name, UINT bar, bool atStart,
             RECT* rect) noexcept {
    // Without a name or an image the rectangle is left whole, so the body image later covers the
    // cap's place as well.
    const GfxImageRef* cap = name ? cache.GetImage(name) : nullptr;
    if (!cap) return;
    const int width = GfxGetImageWidth(cap->handle, cap->kind), height = GfxGetImageHeight(cap->handle, cap->kind);
    if (width <= 0 || height <= 0) return;
    const RectF source{0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (bar == SB_VERT) {
        // The cap keeps its own width and height here. With rect from 10 to 110 and a cap 6 high,
        // the start cap sits at 10 and moves the top to 16; the end cap sits at 104, which becomes
        // the new bottom.
        const LONG top = atStart ? rect->top : rect->bottom - height;
        const RectF dest{static_cast<float>(rect->left), static_cast<float>(top), source.width, source.height};
        CanvasDrawImageRect(canvas.Handle(), cap, &source, &dest, kGfxDrawModeDefault);
        if (atStart) rect->top += height;
        else rect->bottom -= height;
        return;
    }
    // Once turned, the cap's height runs along the bar, so it is the height that places the cap
    // and is taken off left or right.
    const LONG left = atStart ? rect->left : rect->right - height;
    CanvasTransform transform(&canvas);
    transform.TransposeFromSaved();
    // Coordinates are given with the axes swapped, x down the bar's thickness and y along its
    // length. For a rect with left 50, top 200, bottom 216 and a cap 6 high, dest is x 50 and y
    // 200 after turning, 6 long and 16 across, and left moves on to 56.
    const RectF dest{static_cast<float>(rect->top), static_cast<float>(left), static_cast<float>(rect->bottom - rect->top),
                     source.height};
    CanvasDrawImageRect(canvas.Handle(), cap, &source, &dest, kGfxDrawModeDefault);
    if (atStart) rect->left += height;
    else rect->right -= height;
}

}  // namespace

ScrollbarImageNames GetScrollbarPartImages(UINT bar, UINT state, int part, bool hotTracked) noexcept {
    const int column = ColumnOf(part);
    // Two null names tell OnCustomDraw that there is nothing to paint for this part.
    if (column < 0 || (bar != SB_HORZ && bar != SB_VERT)) return ScrollbarImageNames{nullptr, nullptr};
    const auto& table = bar == SB_VERT ? kVerticalImages : kHorizontalImages;
    // The normal image stands in for any state, so a skin without hover or pressed images still
    // shows the part.
    const wchar_t* fallback = table[kRowNormal][column];
    // Hot-tracking changes only parts in the normal state; a hot, pressed or disabled part keeps
    // its own row. A normal vertical thumb gets slide_center_bg_hover.png, with
    // slide_center_bg_normal.png as the fallback.
    if (bar == SB_VERT && hotTracked && RowOf(state) == kRowNormal) {
        const bool arrow = part == kCoolSBArrowFirst || part == kCoolSBArrowLast;
        return ScrollbarImageNames{arrow ? kBlinkArrows[part] : table[kRowHot][column], fallback};
    }
    return ScrollbarImageNames{table[RowOf(state)][column], fallback};
}

const wchar_t* GetScrollbarCapImage(UINT state, int part, BOOL thumb) noexcept {
    if (part != kCoolSBPageBefore && part != kCoolSBPageAfter) return nullptr;
    // The thumb's caps follow the page caps in each row: the thumb's last cap is at 2 + 1 = 3, the
    // first page cap at 0.
    return kCaps[RowOf(state)][(thumb ? 2 : 0) + (part == kCoolSBPageAfter ? 1 : 0)];
}

LRESULT CScrollbarSkin::OnCustomDraw(HWND control, WPARAM, const NMCOOLSBCUSTOMDRAW* draw) noexcept {
    if (!draw) return 0;
    // Skipping the default at prepaint leaves the painting to the item notifications that follow
    // for the parts.
    if (draw->dwDrawStage == kCoolSBPrePaint) return CDRF_SKIPDEFAULT;
    // The postpaint names no part: there is nothing left to paint.
    if (draw->dwDrawStage != kCoolSBItemPrePaint || draw->nBar == kCoolSBBarCorner) return 0;
    const int part = static_cast<int>(draw->uItem);
    const bool hotTracked = draw->nBar == SB_VERT && CoolSB_IsHotTracked(control, SB_VERT);
    const ScrollbarImageNames names = GetScrollbarPartImages(draw->nBar, draw->uState, part, hotTracked);
    // Returning 0 leaves a part that has no image to the default drawing.
    if (!names.image) return 0;
    RECT rect = draw->rect;
    // An empty part counts as painted, and no canvas is made for it.
    if (rect.bottom <= rect.top || rect.right <= rect.left) return CDRF_SKIPDEFAULT;
    // The pointer is kept after the first success; while it is null, each later part looks it up
    // again.
    if (!m_pCache) m_pCache = CSkinImageCache::GetInstance();
    if (!m_pCache) return CDRF_SKIPDEFAULT;

    // The canvas copies the part onto the DC when it goes, drawn on or not.
    CGfxCanvas canvas(draw->hdc, ToRectF(rect));
    const GfxImageRef* image = m_pCache->GetImage(names.image);
    if (!image) image = m_pCache->GetImage(names.fallback);
    if (!image) return CDRF_SKIPDEFAULT;
    // Caps must follow the same promotion to hot as the body image; otherwise a hot-tracked
    // vertical bar would show a hover body between normal caps.
    const UINT capState = hotTracked && draw->uState == kCoolSBStateNormal ? kCoolSBStateHot : draw->uState;
    // The thumb passes this test and the next, so it gets a cap at both ends, while a page area
    // gets one at its outer end. The part constants passed here choose first or last cap, and the
    // thumb flag chooses the set.
    if (part == kCoolSBPageBefore || part == kCoolSBThumb) {
        DrawCap(canvas, *m_pCache, GetScrollbarCapImage(capState, kCoolSBPageBefore, part == kCoolSBThumb),
                draw->nBar, true, &rect);
    }
    if (part == kCoolSBPageAfter || part == kCoolSBThumb) {
        DrawCap(canvas, *m_pCache, GetScrollbarCapImage(capState, kCoolSBPageAfter, part == kCoolSBThumb),
                draw->nBar, false, &rect);
    }
    // Two caps can use up a short thumb: 10 pixels less two caps of 6 leaves -2, and the body is
    // then skipped.
    if (rect.bottom > rect.top && rect.right > rect.left) {
        // The source is the whole image, so the body is scaled to the length the caps leave.
        const RectF source{0, 0, static_cast<float>(GfxGetImageWidth(image->handle, image->kind)),
                           static_cast<float>(GfxGetImageHeight(image->handle, image->kind))};
        const RectF dest = ToRectF(rect);
        CanvasDrawImageRect(canvas.Handle(), image, &source, &dest, kGfxDrawModeDefault);
    }
    return CDRF_SKIPDEFAULT;
}
