// Painting the rows of local files, cloud tasks, live TV channels and their programme guides.
#include <cstdio>

#include "playlist/PlayListWnd.h"

#include "graphics/GfxDraw.h"
#include "host/IEpgReminder.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"
#include "playlist/PlayListGuide.h"
#include "playlist/PlayListRowPaint.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListTexts.h"

namespace {

// Local rows take the playing colour from any of these three bits. The narrower set below leaves
// out the last watched bit, which says nothing about what plays now.
constexpr UINT kAnyPlaying = ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED;
constexpr UINT kPlayingMarks = ROWSTATE_PLAYING | ROWSTATE_VPLAYING;
constexpr int kHoverState = 1;  // buttons are measured as the hit test measures them
constexpr int kCloudPictureInset = 10;  // cloud pictures end this far left of the cell's end
constexpr int kTimeColumn = 50;         // a programme's start time before its title
constexpr int kTitleTail = 35;          // kept free right of a programme's title
constexpr int kTitleGap = 6;
constexpr wchar_t kNoProgrammes[] = L"暂无节目单";
constexpr wchar_t kLiveBadge[] = L"Live";
// The player shows no programme in these states.
constexpr long kPlayStateStopped = 4;
constexpr long kPlayStateIdle = 5;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kOleUnixEpoch = 25569.0;  // 1970-01-01 as an OLE date

// A play state of -1 is ruled out as well as the two constants; any other value counts as showing
// a programme.
bool PlayerShowsProgramme(const PlayListFrameFacts& frame) {
    return frame.playState != -1 && frame.playState != kPlayStateStopped && frame.playState != kPlayStateIdle;
}

// Seconds of an OLE date counted from 1970 in the same (local) time, for the log.
long OleSeconds(DATE date) { return static_cast<long>((date - kOleUnixEpoch) * kSecondsPerDay); }

// The playing colour of rows that take it only from what really plays.
PlayListColor PlayingOrNormal(const PlayListRowPaint& paint) {
    // A playing bit is enough by itself. The last watched bit counts only while the real player
    // state is unknown, so once that is known a row that was merely watched last goes back to the
    // normal colour.
    const UINT s = paint.state;
    return ((s & kPlayingMarks) || ((s & ROWSTATE_LASTWATCHED) && !paint.playingKnown)) ? kPlColorPlayingText
                                                                                        : kPlColorNormalText;
}

}  // namespace

// Each piece that is drawn narrows paint.left or paint.right, and the title gets what remains.
// Pieces that share the line with the title therefore have to come before it, while the hover
// toolbar and the playing mark are laid out from the cell or from left0 and can follow.
void CPlayListWnd::DrawLocalFileRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const UINT s = paint.state;
    const int space = Style().element_space();
    const bool leaf = paint.level == ROWLEVEL_LEAF;
    // The colour is settled in steps and the last one that applies wins: playing or normal,
    // watched because of progress, marked as watched, and finally a missing file.
    PlayListColor color = (s & kAnyPlaying) ? kPlColorPlayingText : kPlColorNormalText;
    int colorState = paint.cs;
    draw.Box(GetPaintTreeBox(paint, paint.expanded), !leaf);
    // Kept before the progress text is drawn, so the playing mark at the end is placed from the
    // start of the content.
    const int left0 = paint.left;
    if (leaf && !paint.facts->progressText.empty()) {
        draw.Progress(paint.facts->progressText);
        if (!(s & kAnyPlaying)) color = kPlColorWatchedText;
    }
    // Only a row known to be playing keeps its colour against the watched mark. A row with just
    // the last watched bit got the playing colour above and loses it here.
    if (paint.facts->markedWatched && !((s & kPlayingMarks) && paint.playingKnown)) color = kPlColorWatchedText;
    CGfxFont* font = Style().GetTextFont();
    const int titleWidth = draw.Width(paint.text.c_str(), font);
    int titleEnd = paint.left + titleWidth;
    if (leaf) {
        if (!paint.hot && paint.selected && paint.hasChildren) draw.EdgeBar();
        paint.right -= space;
        titleEnd += space;
        CxImage* local = draw.Image(kPlImageFileLocal, 0);
        const int width = GetImageSize(local).cx;
        // The picture follows the title if it fits with one more space to spare, otherwise it is
        // pushed against the right end. With left 20, title 100, space 4 and picture 16, titleEnd
        // is 124 and the test needs 144: a right of 150 draws from 124, a right of 140 draws up to
        // 140 and the title is cut short.
        const int drawn = titleEnd + space + width <= paint.right ? draw.CentredFrom(local, paint.left + space + titleWidth)
                                                                  : draw.CentredTo(local, paint.right);
        paint.right -= drawn;
    }
    // Comes after every other colour choice, so a missing file looks the same whether or not it
    // was played or watched.
    if (s & ROWSTATE_FILEMISSING) {
        color = kPlColorWatchedText;
        colorState = 3;
    }
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font,
              draw.Color(color, colorState), kRowTitleFlags);
    const SIZE removeSize = RowPictureSize(draw.Image(kPlImageDeleteItem, kHoverState));
    // Rows above the leaf level have just the delete button, and only under the mouse. They return
    // here, so the toolbar and the playing mark below belong to leaves.
    if (!leaf) {
        if (!paint.hot) return;
        const RECT place = LayOutRowEndButtons(paint.cell, removeSize, SIZE{0, 0}).remove;
        draw.Place(draw.Image(kPlImageDeleteItem, draw.Under(place) ? 1 : 0), place);
        return;
    }
    if (paint.hot) {
        // Local files have no favourite: the edge picture takes its place in the toolbar.
        CxImage* edge = draw.Image(kPlImageBtnNoFav, 3);
        RowToolbarPictures sizes;
        sizes.remove = removeSize;
        if (paint.hasChildren) sizes.reverse = RowPictureSize(draw.Image(kPlImageBtnReverse, kHoverState));
        sizes.favorite = RowPictureSize(edge);
        // The same layout serves the hit test and the drawing, so the button that lights up is the
        // one under the cursor even while the slide offset moves the toolbar.
        const RowToolbarLayout toolbar = LayOutRowToolbar(paint.cell, GetSlideOffset(), sizes);
        const long hotPart = paint.cursorIn ? HitTestRowToolbar(toolbar, paint.cursor) : 0;
        draw.Place(edge, toolbar.favorite);
        if (paint.hasChildren) {
            // A reversed row shows state 2 whether or not the cursor is on the button; hovering
            // matters only for a row in its usual order.
            draw.Place(draw.Image(kPlImageBtnReverse, (s & ROWSTATE_REVERSED) ? 2 : hotPart == kPartReverseButton ? 1 : 0),
                       toolbar.reverse);
        }
        draw.Place(draw.Image(kPlImageDeleteItem, hotPart == kPartDelete ? 1 : 0), toolbar.remove);
    }
    if ((s & kPlayingMarks) && paint.playingKnown) {
        // If both playing bits are set, ROWSTATE_PLAYING decides the picture.
        CxImage* mark = draw.Image((s & ROWSTATE_PLAYING) ? kPlImagePlayingStatus : kPlImageVPlayingStatus, paint.cs);
        draw.Place(mark, RowMarkBeforeContentRect(paint.draw, left0, space, RowPictureSize(mark)));
    }
}

void CPlayListWnd::DrawCloudRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const UINT s = paint.state;
    const int space = Style().element_space();
    PlayListColor color = PlayingOrNormal(paint);
    // Remembered before the progress step, which may turn the title to the watched colour but must
    // leave a playing row alone.
    const bool playingColor = color == kPlColorPlayingText;
    if (paint.level == ROWLEVEL_PARENT) {
        draw.Box(GetPaintTreeBox(paint, paint.expanded), true);
        if (s & ROWSTATE_CLOUD_IMPORTFAILED) {
            const int width = draw.CentredTo(draw.Image(kPlImageCloudError, paint.cs), paint.cell.right - kCloudPictureInset);
            // Takes off the picture, the inset and a gap. With a cell ending at 300, a picture 16
            // wide and a space of 4, the picture covers 274 to 290 and a right of 300 shrinks to
            // 270.
            paint.right -= width + space + kCloudPictureInset;
        }
    } else {
        draw.Box(GetPaintTreeBox(paint, paint.expanded), false);
        // Narrower than the colour test: a row with only ROWSTATE_VPLAYING is coloured as playing
        // but gets no mark here.
        if ((s & ROWSTATE_PLAYING) && paint.playingKnown) {
            CxImage* mark = draw.Image(kPlImagePlayingStatus, paint.cs);
            draw.Place(mark, RowMarkOnEdgeRect(paint.draw, RowPictureSize(mark)));
        }
        PlayListImage key;
        // key has no value until this call returns true, so it may be read only inside the branch.
        if (GetCloudStateImage(s, &key)) {
            const int width = draw.CentredTo(draw.Image(key, paint.cs), paint.cell.right - kCloudPictureInset);
            paint.right -= width + space + kCloudPictureInset;
        }
        if (!paint.facts->progressText.empty()) {
            if (!playingColor) color = kPlColorWatchedText;
            draw.Progress(paint.facts->progressText);
        }
    }
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(color, paint.cs), kRowTitleFlags);
    // The title was already drawn at its full width, so the buttons are painted over its end and
    // have to come after it.
    if (!paint.hot) return;
    CxImage* favourite = draw.Image(kPlImageBtnFav, 3);
    const RowEndButtons buttons = LayOutRowEndButtons(
        paint.cell, RowPictureSize(draw.Image(kPlImageDeleteItem, kHoverState)), RowPictureSize(favourite));
    draw.Place(draw.Image(kPlImageDeleteItem, draw.Under(buttons.remove) ? 1 : 0), buttons.remove);
    draw.Place(favourite, buttons.favorite);
}

void CPlayListWnd::DrawTVRow(PlayListRowPaint& paint) noexcept {
    if (paint.level == ROWLEVEL_PARENT) {
        DrawTVChannelRow(paint);
    } else {
        DrawProgrammeRow(paint);
    }
}

void CPlayListWnd::DrawTVChannelRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const UINT s = paint.state;
    DWORD color = draw.Color(PlayingOrNormal(paint), paint.cs);
    draw.Box(GetPaintTreeBox(paint, paint.expanded), true);
    if (paint.hot) {
        // Measured as if the cursor were on it, because the place must be known before the cursor
        // can be tested against it. A size that does not depend on the cursor also keeps the
        // button from shifting as it is entered. The second choice below then picks the picture to
        // show.
        const RowFavoritePicture measured = ChooseRowFavoritePicture(s, false, true);
        const RECT place = LayOutRowEndButtons(paint.cell, SIZE{0, 0}, RowPictureSize(draw.Image(measured.key, measured.state)))
                               .favorite;
        const RowFavoritePicture chosen = ChooseRowFavoritePicture(s, false, draw.Under(place));
        paint.right -= draw.Place(draw.Image(chosen.key, chosen.state), place);
    }
    const PlayListFrameFacts& frame = ReadFrameFacts();
    // A channel also counts as playing when the player's current request carries its key, even if
    // the row has no playing bit. The colour is then taken in state 0, whatever paint.cs says.
    if (PlayerShowsProgramme(frame) && frame.hasRequest && frame.requestId == static_cast<long>(paint.item.key)) {
        color = draw.Color(kPlColorPlayingText, 0);
    }
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), color, kRowTitleFlags);
}

// Fills in how far back the channel can be watched. A failed query gives 0, but without a channel
// manager or a readable item the facts stay as the caller set them.
void CPlayListWnd::ReadProgrammeFacts(CReportCtrl3* ctrl, int index, PlayListRowFacts* facts) noexcept {
    RPTITEM item;
    item.mask = RPTIF_KEY | RPTIF_NUMBERS;
    item.row = index;
    item.subitem = 0;
    if (!m_channelManager || !ctrl->Model().GetItem(&item)) return;
    if (FAILED(m_channelManager->GetGuideLookBack(static_cast<long>(item.key), &facts->lookBack))) facts->lookBack = 0;
    const PlayListFrameFacts& frame = ReadFrameFacts();
    VYRO_LOG(1, L"[FILE_TV]当前时间:%d,节目开始时间:%d，结束时间:%d", OleSeconds(frame.serverTime), OleSeconds(item.real1),
             OleSeconds(item.real2));
}

bool CPlayListWnd::IsProgrammeBooked(PlayListRowPaint& paint, const SYSTEMTIME& start) noexcept {
    // booked has three values: negative for not asked yet, 0 for no and 1 for yes. Painting
    // happens often, so the service is asked once and the answer is kept in the row's facts.
    if (paint.facts->booked >= 0) return paint.facts->booked == 1;
    // Set before the first call that can fail, so a missing service or an error is remembered as
    // not booked and is not tried again at each repaint.
    paint.facts->booked = 0;
    CComPtr<IDispatch> object;
    if (!m_factory || FAILED(m_factory->GetReminderService(&object)) || !object) return false;
    CComQIPtr<IEpgReminder> reminders(object);
    if (!reminders) return false;
    // Building the key and the BSTR can throw on low memory, and an exception leaving this
    // noexcept method would end the process.
    try {
        CComBSTR key(GuideReminderKey(static_cast<long>(paint.item.key), start).c_str());
        VARIANT_BOOL booked = VARIANT_FALSE;
        if (SUCCEEDED(reminders->HasReminder(key, &booked)) && IsHostTrue(booked)) paint.facts->booked = 1;
    } catch (...) {
        VYRO_LOG(4, L"PlayList::booking picture: out of memory");
    }
    return paint.facts->booked == 1;
}

void CPlayListWnd::DrawProgrammeRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    CGfxFont* font = Style().GetTextFont();
    draw.Box(GetPaintTreeBox(paint, false), false);
    if (paint.facts->kind == ROW_EPGPLACEHOLDER) {
        draw.Text(kNoProgrammes, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font,
                  draw.Color(kPlColorGroupText, 3), kRowTitleFlags);
        return;
    }
    const DATE start = paint.item.real1;
    const DATE end = paint.item.real2;
    SYSTEMTIME startTime{};
    // A start that cannot be turned into a calendar time leaves the row with its tree box alone,
    // since both the clock text and the reminder key need it.
    if (!VariantTimeToSystemTime(start, &startTime)) return;
    // Later steps override this: first the playing colour, then the grey. The playing mark is
    // drawn on the spot, so a row that turns grey afterwards keeps it.
    DWORD color = draw.Color(kPlColorNormalText, 0);
    const PlayListFrameFacts& frame = ReadFrameFacts();
    const long key = static_cast<long>(paint.item.key);
    if (PlayerShowsProgramme(frame) && frame.hasRequest) {
        // Live viewing is placed by the server's time, guide playback by the position of the
        // request. If any conversion below fails, the server's time stays in use.
        DATE at = frame.serverTime;
        if (frame.requestGuide) {
            // The request's own position is UTC seconds; the guide's times are local.
            ULARGE_INTEGER ticks;
            // FILETIME counts 100 ns ticks from 1601, and the constant is the distance from there
            // to 1970. A request time of 86400 adds 864000000000 ticks and comes out as 1970-01-02
            // 00:00 UTC.
            ticks.QuadPart = static_cast<ULONGLONG>(frame.requestTime) * 10000000ull + 116444736000000000ull;
            FILETIME utcFile{ticks.LowPart, ticks.HighPart};
            SYSTEMTIME utc{};
            SYSTEMTIME local{};
            DATE converted = 0;
            if (FileTimeToSystemTime(&utcFile, &utc) && m_groupClock.UtcToLocal(utc, &local) &&
                SystemTimeToVariantTime(&local, &converted)) {
                at = converted;
            }
        }
        // The end is left out, so programmes that touch never light up together: at 19:30 the one
        // from 19:00 to 19:30 is over and the one from 19:30 to 20:00 is playing.
        if (start <= at && at < end && frame.requestId == key) {
            color = draw.Color(kPlColorPlayingText, 0);
            CxImage* mark = draw.Image(kPlImagePlayingStatus, paint.cs);
            draw.Place(mark, RowMarkOnEdgeRect(paint.draw, RowPictureSize(mark)));
        }
    }
    const long lookBack = paint.facts->lookBack;
    const DATE now = frame.serverTime;
    bool greyed = false;
    if (paint.item.number2 == 0 && frame.requestGuide) {
        greyed = true;
    } else if (lookBack < 1) {
        greyed = start > now;
    } else {
        const double timeOfDay = now - static_cast<double>(static_cast<long long>(now));
        greyed = start >= now - (static_cast<double>(lookBack - 1) + timeOfDay);
    }
    if (greyed) color = draw.Color(kPlColorGroupText, 0);
    if (paint.hot && lookBack == 0 && start > now && paint.text != kNoProgrammes) {
        const RECT place = RowBookingRect(paint.draw, RowPictureSize(draw.Image(kPlImageSubscription, kHoverState)));
        // The reminder service is asked only here, for a future programme under the mouse on a
        // channel without look-back. A booked programme shows state 3 and ignores the hover.
        const int state = IsProgrammeBooked(paint, startTime) ? 3 : draw.Under(place) ? 1 : 0;
        draw.Place(draw.Image(kPlImageSubscription, state), place);
    }
    // Five characters such as 09:05 and the terminator fit.
    wchar_t clock[8];
    swprintf(clock, 8, L"%02d:%02d", startTime.wHour, startTime.wMinute);
    draw.Text(clock, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font, color, kRowTitleFlags);
    paint.left += kTimeColumn;
    const int space = paint.right - kTitleTail - paint.left;
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right - kTitleTail, paint.draw.bottom}, font,
              color, kRowTitleFlags);
    const int titleWidth = draw.Width(paint.text.c_str(), font);
    // Moves left to where the badge may start. With left 70 and right 300 the title has 195: a
    // title of 120 puts the badge at 196, while one of 210 is cut and the badge starts at 265, in
    // the 35 kept free.
    paint.left = titleWidth > space ? paint.right - kTitleTail : paint.left + titleWidth + kTitleGap;
    // The badge follows the server's clock and not the request's position, so it marks what is on
    // air even while an older programme is being played.
    if (m_channelManager && frame.hasServerTime && start <= now && now < end) {
        CGfxFont* small = Style().GetSmallFont();
        draw.Text(kLiveBadge, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, small,
                  draw.Color(kPlColorNewText, paint.cs), kRowBadgeFlags);
        paint.right -= draw.Width(kLiveBadge, small) + Style().element_space();
    }
}
