// Painting the rows of programmes and episodes: channel rows with their counts, side pictures
// and hover toolbar, episodes, recommended programmes and the simple channel rows.
#include "playlist/PlayListWnd.h"

#include <algorithm>

#include "graphics/GfxDraw.h"
#include "playlist/PlayListRowPaint.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListTexts.h"

namespace {

// The two masks differ in the last-watched bit: it can colour a title as playing, but it does not
// earn a playing mark.
constexpr UINT kAnyPlaying = ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED;
constexpr UINT kPlayingMarks = ROWSTATE_PLAYING | ROWSTATE_VPLAYING;
constexpr int kHoverState = 1;  // buttons are measured as the hit test measures them

// The playing mark of the row's playing bit.
CxImage* PlayingMark(const CPlayListRowPainter& draw, const PlayListRowPaint& paint) {
    // When both bits are set, the ROWSTATE_PLAYING picture is used.
    return draw.Image((paint.state & ROWSTATE_PLAYING) ? kPlImagePlayingStatus : kPlImageVPlayingStatus, paint.cs);
}

// The ROWSTATE_PLAYING bit counts only while the window knows a playing channel id;
// ROWSTATE_VPLAYING is enough by itself.
bool ShowsPlayingMark(const PlayListRowPaint& paint) {
    return ((paint.state & ROWSTATE_PLAYING) && paint.playingKnown) || (paint.state & ROWSTATE_VPLAYING);
}

}  // namespace

// A row at parent level is drawn as a channel. Below that level, a row with a parent row is an
// episode, and a top-level one is a simple row if it is recommended and a channel row otherwise.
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

// The order matters: the title goes in after the side picture and the count have taken their share
// of paint.right, and the toolbar goes last, over the finished text. Parent rows show the count of
// new episodes; other rows show the playing mark and progress.
void CPlayListWnd::DrawChannelRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const PlayListRowFacts& facts = *paint.facts;
    const UINT s = paint.state;
    const int space = Style().element_space();
    // A last-watched row borrows the playing colour just while no playing channel is known, so it
    // does not compete with the row that is really playing.
    PlayListColor color = ((s & kPlayingMarks) || ((s & ROWSTATE_LASTWATCHED) && !paint.playingKnown))
                              ? kPlColorPlayingText
                              : kPlColorNormalText;
    // The toolbar's layout first: the favourite picture's hover state depends on where it lies.
    RowToolbarLayout toolbar;
    CxImage* favourite = nullptr;
    if (paint.hot) {
        RowToolbarPictures sizes;
        sizes.remove = RowPictureSize(draw.Image(kPlImageDeleteItem, kHoverState));
        // A row without children has no reverse button, so its size stays at the default and the
        // layout is made without it.
        if (paint.hasChildren) sizes.reverse = RowPictureSize(draw.Image(kPlImageBtnReverse, kHoverState));
        const RowFavoritePicture measured = ChooseRowFavoritePicture(s, facts.cloudFlag, true);
        sizes.favorite = RowPictureSize(draw.Image(measured.key, measured.state));
        toolbar = LayOutRowToolbar(paint.cell, GetSlideOffset(), sizes);
    }
    // 0 means no toolbar part is under the mouse, and the buttons then show their resting
    // pictures.
    const long hotPart = paint.hot && paint.cursorIn ? HitTestRowToolbar(toolbar, paint.cursor) : 0;
    if (facts.cloudFlag || paint.hot) {
        const RowFavoritePicture chosen = ChooseRowFavoritePicture(s, facts.cloudFlag, hotPart == kPartFavoriteButton);
        favourite = draw.Image(chosen.key, chosen.state);
    }
    if (paint.level == ROWLEVEL_PARENT) {
        draw.Box(GetPaintTreeBox(paint, paint.expanded), true);
    } else {
        draw.Box(GetPaintTreeBox(paint, paint.expanded), false);
        if (ShowsPlayingMark(paint)) {
            CxImage* mark = PlayingMark(draw, paint);
            draw.Place(mark, RowMarkOnEdgeRect(paint.draw, RowPictureSize(mark)));
        }
        const bool hasText = draw.Progress(facts.progressText);
        if (hasText && facts.progressText[0] == L'e' && !(s & kAnyPlaying)) color = kPlColorWatchedText;
    }
    if (facts.markedWatched) {
        // The exceptions differ with the mouse. A watched row with just ROWSTATE_VPLAYING set
        // keeps the playing colour while hovered and takes the watched colour at rest.
        if (paint.hot ? !(s & kPlayingMarks)
                      : !((s & ROWSTATE_PLAYING) && paint.playingKnown && !(s & ROWSTATE_VPLAYING))) {
            color = kPlColorWatchedText;
        }
    }
    // kPlImageCount stands for no picture. The sub-id flag comes before the cloud flag, and the
    // device kind is asked last, so a row gets one side picture at most.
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
        // The picture follows the title if both fit; otherwise it moves to the right end and the
        // title gives way. With bounds 40 to 200, space 4 and a picture 16 wide, a title of 130
        // puts the picture at 174. A title of 150 puts it at 180 to 196 and paint.right becomes
        // 180.
        if (titleWidth + (side ? space + sideWidth : 0) <= paint.right - paint.left) {
            draw.CentredFrom(side, paint.left + titleWidth + space);
        } else if (side) {
            draw.CentredTo(side, paint.right - space);
            paint.right -= space + sideWidth;
        }
    } else if (facts.hasChannel) {
        const int titleWidth = draw.Width(title.c_str(), font);
        const int edge = Style().itemToolBarEdge_width();
        // The width of the whole line: title, side picture, toolbar edge and, added below, the
        // count. It decides between the two layouts.
        int extras = titleWidth + (side ? space + sideWidth : 0) + space + edge;
        const bool count = !facts.markedWatched && facts.newCount >= 1;
        wchar_t number[16] = L"";
        // Sixteen characters hold the plus sign, the ten digits of the largest 32-bit long and the
        // terminator. Three new episodes read as (+3).
        if (count) swprintf(number, 16, L"+%ld", facts.newCount);
        const int open = count ? draw.Width(L"(", font) : 0;
        const int plus = count ? draw.Width(number, font) : 0;
        const int close = count ? draw.Width(L")", font) : 0;
        extras += open + plus + close;
        const DWORD numberColor = draw.Color(kPlColorNewNumText, paint.cs);
        if (paint.selected && !paint.hot && paint.hasChildren) draw.EdgeBar();
        // There is room, so the pieces run on from the end of the title, left to right. The
        // bracket and the number are measured and drawn apart because they differ in colour.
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
            // Too narrow: the pieces are set from the right edge inwards, so the closing bracket
            // comes before the number and the opening bracket last, each ending where the one
            // before it began.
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
            // The title gives up what the other pieces take. With a title of 180 and extras of
            // 240, the right bound moves in by 60, so a row with room for 200 leaves 140 for the
            // title.
            paint.right -= extras - titleWidth;
        }
    }
    draw.Text(title.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font, titleColor,
              kRowTitleFlags);
    if (!paint.hot) return;
    // The hover toolbar slides in from the cell's right end; the delete picture goes over it.
    CxImage* reverse = paint.hasChildren
                           ? draw.Image(kPlImageBtnReverse,
                                        (s & ROWSTATE_REVERSED) ? 2 : hotPart == kPartReverseButton ? 1 : 0)
                           : nullptr;
    // Drawn in the rectangles laid out at the top, the same ones hotPart was found in, so a button
    // lights up exactly where it is painted.
    draw.Place(favourite, toolbar.favorite);
    draw.Place(reverse, toolbar.reverse);
    draw.Place(draw.Image(kPlImageDeleteItem, hotPart == kPartDelete ? 1 : 0), toolbar.remove);
}

// An episode has no toolbar and no side picture. Its title is coloured by the first that applies:
// playing or last watched, then watched, then new, then plain.
void CPlayListWnd::DrawEpisodeRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const PlayListRowFacts& facts = *paint.facts;
    const UINT s = paint.state;
    const int space = Style().element_space();
    PlayListColor color = (s & kAnyPlaying) ? kPlColorPlayingText : kPlColorNormalText;
    draw.Box(GetPaintTreeBox(paint, false), false);
    // Kept so that the mark and the new badge are placed from the same point, whatever the
    // progress text does to the bounds later.
    const int contentLeft = paint.left;
    if (ShowsPlayingMark(paint)) {
        CxImage* mark = PlayingMark(draw, paint);
        draw.Place(mark, RowMarkBeforeContentRect(paint.draw, contentLeft, space, RowPictureSize(mark)));
    }
    bool watched = facts.markedWatched;
    // Progress draws as well as answers, and the short circuit means it is not called for a row
    // marked as watched. An episode with progress text counts as watched for its colour.
    if (!facts.markedWatched && draw.Progress(facts.progressText)) watched = true;
    CGfxFont* font = Style().GetTextFont();
    if (!(s & kAnyPlaying)) {
        if (watched) {
            color = kPlColorWatchedText;
        } else if (facts.newCount > 0) {
            color = kPlColorNewText;
            CGfxFont* small = Style().GetSmallFont();
            // The badge is measured in the small font and the title in the normal one, since the
            // place depends on both widths.
            const SIZE badge = draw.Measure(kNewBadgeText, small);
            const int titleWidth = draw.Measure(facts.caption.c_str(), font).cx;
            const RECT place = RowNewBadgeRect(paint.draw, contentLeft, paint.right, titleWidth, badge);
            draw.Text(kNewBadgeText, place, small, draw.Color(kPlColorNewText, paint.cs), kRowBadgeFlags);
            // The title must end before the badge: with the badge at 170 and a space of 4 the
            // bound becomes 166. The minimum keeps a badge further right from widening it.
            paint.right = std::min<int>(paint.right, place.left - space);
        }
    }
    draw.Text(facts.caption.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font,
              draw.Color(color, paint.cs), kRowTitleFlags);
}

void CPlayListWnd::DrawSimpleChannelRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(GetPaintTreeBox(paint, false), false);
    CxImage* edge = draw.Image(kPlImageBtnNoFav, 3);
    // The picture is set against the cell's right end, and the amount returned by CentredTo is
    // taken from the title's room.
    if (edge) paint.right -= draw.CentredTo(edge, paint.cell.right);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(kPlColorNormalText, paint.cs), kRowTitleFlags);
}

void CPlayListWnd::DrawKind5Row(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(GetPaintTreeBox(paint, paint.expanded), false);
    if (paint.hot) {
        // The place is found with the hover picture before it is known whether the mouse is on it.
        // Measuring the picture actually shown would be circular, as that choice depends on the
        // place.
        const RowFavoritePicture measured = ChooseRowFavoritePicture(paint.state, false, true);
        // The zero size stands for the other end button, which this row does not have, so just the
        // favourite is laid out.
        const RECT place = LayOutRowEndButtons(paint.cell, SIZE{0, 0}, RowPictureSize(draw.Image(measured.key, measured.state)))
                               .favorite;
        const RowFavoritePicture chosen = ChooseRowFavoritePicture(paint.state, false, draw.Under(place));
        draw.Place(draw.Image(chosen.key, chosen.state), place);
        // The text stops where the button begins. An empty place means no button was laid out, and
        // its left edge must not cut the text.
        if (!IsRectEmpty(&place)) paint.right = std::min<int>(paint.right, place.left);
    }
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(kPlColorNormalText, paint.cs), DT_VCENTER);
}
