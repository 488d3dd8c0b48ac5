// Painting the rows of programmes and episodes: channel rows with their counts, side pictures
// and hover toolbar, episodes, recommended programmes and the simple channel rows.
#include "playlist/PlayListWnd.h"

#include "graphics/GfxDraw.h"
#include "playlist/PlayListRowPaint.h"
#include "playlist/PlayListTexts.h"

namespace {

constexpr UINT kAnyPlaying = ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED;
constexpr UINT kPlayingMarks = ROWSTATE_PLAYING | ROWSTATE_VPLAYING;
constexpr wchar_t kNewBadge[] = L"NEW";

// The playing mark of the row's playing bit.
CxImage* PlayingMark(const CPlayListRowPainter& draw, const PlayListRowPaint& paint) {
    return draw.Image((paint.state & ROWSTATE_PLAYING) ? kPlImagePlayingStatus : kPlImageVPlayingStatus, paint.cs);
}

bool ShowsPlayingMark(const PlayListRowPaint& paint) {
    return ((paint.state & ROWSTATE_PLAYING) && paint.playingKnown) || (paint.state & ROWSTATE_VPLAYING);
}

}  // namespace

void CPlayListWnd::DrawChannelItem(PlayListRowPaint& paint) noexcept {
    if (paint.level == ROWLEVEL_PARENT) {
        DrawChannelRow(paint);
    } else if (!paint.facts->topLevel) {
        DrawEpisodeRow(paint);
    } else if (paint.facts->kind == NODE_RECOMMENDED) {
        DrawSimpleChannelRow(paint);
    } else {
        DrawChannelRow(paint);
    }
}

void CPlayListWnd::DrawChannelRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const PlayListRowFacts& facts = *paint.facts;
    const UINT s = paint.state;
    const int space = Style().element_space();
    PlayListColor color = ((s & kPlayingMarks) || ((s & ROWSTATE_LASTWATCHED) && !paint.playingKnown))
                              ? kPlColorPlayingText
                              : kPlColorNormalText;
    CxImage* favourite = nullptr;
    if (facts.cloudFlag) {
        favourite = draw.Image(kPlImageBtnFav, 3);
    } else if (paint.hot) {
        favourite = draw.Image((s & ROWSTATE_FAVORITE) ? kPlImageBtnFav : kPlImageBtnNoFav,
                               paint.hotPart == kPartFavoriteButton ? 1 : 0);
    }
    const int left0 = paint.left;
    if (paint.level == ROWLEVEL_PARENT) {
        CxImage* box = (s & ROWSTATE_LOADING) ? Style().GetLoadingImage()
                                              : Style().GetTreeBoxImage(paint.depth, paint.boxState, paint.expanded);
        draw.Box(box, true);
    } else {
        draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, paint.expanded), false);
        if (ShowsPlayingMark(paint)) draw.CentredOn(PlayingMark(draw, paint), left0);
        const bool hasText = draw.Progress(facts.progressText);
        if (hasText && facts.progressText[0] == L'e' && !(s & kAnyPlaying)) color = kPlColorWatchedText;
    }
    if (facts.markedWatched) {
        if (paint.hot ? !(s & kPlayingMarks)
                      : !((s & ROWSTATE_PLAYING) && paint.playingKnown && !(s & ROWSTATE_VPLAYING))) {
            color = kPlColorWatchedText;
        }
    }
    PlayListImage sideKey = kPlImageCount;
    if (facts.subIdFlag) {
        sideKey = kPlImageFileVirtual;
    } else if (facts.cloudFlag) {
        sideKey = kPlImageFileCloud;
    } else if (!GetDeviceImage(facts.deviceKind, &sideKey)) {
        sideKey = kPlImageCount;
    }
    CxImage* side = sideKey != kPlImageCount ? draw.Image(sideKey, 0) : nullptr;
    const int sideWidth = GetImageSize(side).cx;
    CGfxFont* font = Style().GetTextFont();
    const DWORD titleColor = draw.Color(color, paint.cs);
    std::wstring title = paint.text;
    if (paint.level != ROWLEVEL_PARENT) {
        title = facts.caption;
        const int titleWidth = draw.Width(title.c_str(), font);
        if (titleWidth + (side ? space + sideWidth : 0) <= paint.right - paint.left) {
            draw.CentredFrom(side, paint.left + titleWidth + space);
        } else if (side) {
            draw.CentredTo(side, paint.right - space);
            paint.right -= space + sideWidth;
        }
    } else if (facts.hasChannel) {
        const int titleWidth = draw.Width(title.c_str(), font);
        const int edge = Style().itemToolBarEdge_width();
        int extras = titleWidth + (side ? space + sideWidth : 0) + space + edge;
        const bool count = !facts.markedWatched && facts.newCount >= 1;
        wchar_t number[16] = L"";
        if (count) swprintf(number, 16, L"+%ld", facts.newCount);
        const int open = count ? draw.Width(L"(", font) : 0;
        const int plus = count ? draw.Width(number, font) : 0;
        const int close = count ? draw.Width(L")", font) : 0;
        extras += open + plus + close;
        const DWORD numberColor = draw.Color(kPlColorNewNumText, paint.cs);
        if (paint.selected && !paint.hot && paint.hasChildren) draw.EdgeBar();
        if (extras <= paint.right - paint.left) {
            int x = paint.left + titleWidth;
            if (count) {
                draw.Text(L"(", RECT{x, paint.draw.top, paint.right, paint.draw.bottom}, font, titleColor, DT_VCENTER);
                x += open - 2;
                draw.Text(number, RECT{x, paint.draw.top, paint.right, paint.draw.bottom}, font, numberColor, DT_VCENTER);
                x += plus;
                draw.Text(L")", RECT{x, paint.draw.top, paint.right, paint.draw.bottom}, font, titleColor, DT_VCENTER);
                x += close;
            }
            draw.CentredFrom(side, x + space);
        } else {
            int r = paint.right - space - edge;
            if (side) {
                draw.CentredTo(side, r);
                r -= sideWidth + space;
            }
            if (count) {
                const DWORD plain = draw.Color(kPlColorNormalText, 0);
                draw.Text(L")", RECT{paint.left, paint.draw.top, r, paint.draw.bottom}, font, plain, kRowRightFlags);
                r -= close + 2;
                draw.Text(number, RECT{paint.left, paint.draw.top, r, paint.draw.bottom}, font, numberColor,
                          kRowRightFlags);
                r -= plus;
                draw.Text(L"(", RECT{paint.left, paint.draw.top, r, paint.draw.bottom}, font, plain, kRowRightFlags);
            }
            paint.right -= extras - titleWidth;
        }
    }
    draw.Text(title.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font, titleColor,
              kRowTitleFlags);
    if (!paint.hot) return;
    // The hover toolbar slides in from the cell's right end.
    CxImage* remove = draw.Image(kPlImageDeleteItem, paint.hotPart == kPartDelete ? 1 : 0);
    CxImage* reverse = nullptr;
    if (paint.hasChildren) {
        reverse = draw.Image(kPlImageBtnReverse, (s & ROWSTATE_REVERSED) ? 2 : paint.hotPart == kPartReverseButton ? 1 : 0);
    }
    const int top = paint.cell.top;
    const int end = paint.cell.right;
    int x = end - GetSlideOffset();
    if (reverse && favourite) {
        x += draw.At(favourite, x, top);
    } else if (favourite) {
        draw.At(favourite, end - GetImageSize(favourite).cx - GetImageSize(remove).cx, top);
    }
    draw.At(reverse, x, top);
    draw.At(remove, end - GetImageSize(remove).cx, top);
}

void CPlayListWnd::DrawEpisodeRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const PlayListRowFacts& facts = *paint.facts;
    const UINT s = paint.state;
    const int space = Style().element_space();
    PlayListColor color = (s & kAnyPlaying) ? kPlColorPlayingText : kPlColorNormalText;
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, false), false);
    if (ShowsPlayingMark(paint)) draw.CentredTo(PlayingMark(draw, paint), paint.left - space);
    bool watched = facts.markedWatched;
    if (!facts.markedWatched && draw.Progress(facts.progressText)) watched = true;
    if (!(s & kAnyPlaying)) {
        if (watched) {
            color = kPlColorWatchedText;
        } else if (facts.newCount > 0) {
            color = kPlColorNewText;
            CGfxFont* small = Style().GetSmallFont();
            const SIZE badge = draw.Text(kNewBadge, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
                                         small, draw.Color(kPlColorNewText, paint.cs), kRowBadgeFlags);
            paint.right -= space + badge.cx;
        }
    }
    draw.Text(facts.caption.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(color, paint.cs), kRowTitleFlags);
}

void CPlayListWnd::DrawSimpleChannelRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, false), false);
    CxImage* edge = draw.Image(kPlImageBtnNoFav, 3);
    if (edge) paint.right -= draw.CentredTo(edge, paint.cell.right);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(kPlColorNormalText, paint.cs), kRowTitleFlags);
}

void CPlayListWnd::DrawKind5Row(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, paint.expanded), false);
    if (paint.hot) {
        CxImage* favourite = draw.Image((paint.state & ROWSTATE_FAVORITE) ? kPlImageBtnFav : kPlImageBtnNoFav,
                                        paint.hotPart == kPartFavoriteButton ? 1 : 0);
        paint.right -= draw.CentredTo(favourite, paint.cell.right);
    }
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(kPlColorNormalText, paint.cs), DT_VCENTER);
}
