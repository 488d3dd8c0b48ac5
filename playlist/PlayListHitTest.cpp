// The row parts under a point: each row kind is tested against the parts its drawing shows,
// placed by the same layout (PlayListRowParts.h), in the order they are drawn over each other.
#include "playlist/PlayListWnd.h"

#include <algorithm>

#include "graphics/CxImage.h"
#include "graphics/GfxCanvas.h"
#include "module/HostQueries.h"
#include "platform/ComBSTR.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListTypes.h"

namespace {

// The hover state: button pictures are measured as they look under the mouse.
constexpr int kHoverState = 1;
// Passed instead of the hover state for the favourite place of local file and cloud rows, where
// the picture is looked up only for the room it takes.
constexpr int kDisabledState = 3;
// A sub-title of a type-22 programme made of digits only is an episode number.
constexpr long kNumberedEpisodesType = 22;
constexpr wchar_t kNoProgrammesText[] = L"暂无节目单";

// PtInRect leaves out the right and bottom edges, so two rectangles that touch do not both claim a
// point, and an empty rectangle contains none. A part measured as 0 wide or 0 high can therefore
// not be hit.
bool Inside(const RECT& rect, POINT point) noexcept { return PtInRect(&rect, point) != FALSE; }

// The 1 is handed up unchanged by the row tests to the caller of the entry points. A test may also
// set hit->part and return 0, as the title does, so the part and the return value have to be read
// separately.
long Answer(RPTHITTESTINFO* hit, long part) noexcept {
    hit->part = part;
    return 1;
}

// Only the characters 0 to 9 count: "12" passes, "12a" and full-width digits do not. Empty text is
// refused, so it cannot be turned into an episode number.
bool IsAllDigits(const std::wstring& text) noexcept {
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// Turns the tree handle into a row index and reads the fields named by mask for column 0. Callers
// may use the item only after true; item->row then also holds the index they need for GetItemText.
// A null control, a null row or a negative index gives false.
bool ReadItem(CReportCtrl3* ctrl, HRPTITEM row, UINT mask, RPTITEM* item) noexcept {
    if (!ctrl || !row) return false;
    item->mask = mask;
    item->row = ctrl->Model().GetItemIndex(row);
    item->subitem = 0;
    return item->row >= 0 && ctrl->Model().GetItem(item);
}

bool HasChildren(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    return ctrl && row && ctrl->Model().ItemHasChildren(row);
}

}  // namespace

// --- What drawing and the hit test share ---------------------------------------------------

long CPlayListWnd::RowKind(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    // A row without paint facts gives 0, so callers can compare the kind without testing a pointer
    // first.
    const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, row);
    return facts ? facts->kind : 0;
}

// The picture depends on the row's level, its expansion and, for some level-1 rows, on whether
// their children are being loaded. The row tests measure the box through here, so the loading
// picture changes the area that can be pressed as well.
CxImage* CPlayListWnd::GetRowTreeBox(CReportCtrl3* ctrl, HRPTITEM row, int state) noexcept {
    if (!ctrl || !row) return nullptr;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return nullptr;
    const long kind = RowKind(ctrl, row);
    const bool levelOne = GetItemLevel(ctrl, row) == ROWLEVEL_PARENT;
    const bool loads = kind == NODE_CHANNEL || kind == NODE_VCHANNEL || kind == NODE_CLOUDTASK || kind == NODE_TVCHANNEL;
    // The loading picture takes the place of the box whatever the expansion is. Only level-1 rows
    // of the four kinds above get it; a loading flag on a deeper row has no effect here.
    if (levelOne && loads && (GetRowState(ctrl, row) & ROWSTATE_LOADING)) return Style().GetLoadingImage();
    const int depth = model.GetItemLevel(index);
    // The picture level starts at 1: depth 0 asks for level 1, depth 2 for level 2.
    return Style().GetTreeBoxImage(depth > 0 ? depth : 1, state, model.IsItemExpanded(index) != FALSE);
}

// ROWSTATE_PLAYING is looked at first, so a row with both flags gets the playing picture. With
// ROWSTATE_PLAYING alone the mark also needs a known playing id; without one the result is null
// and the row has no mark to hit.
CxImage* CPlayListWnd::GetRowPlayingMark(UINT rowState, int state) noexcept {
    if (rowState & ROWSTATE_PLAYING) {
        if (!IsPlayingIdKnown() && !(rowState & ROWSTATE_VPLAYING)) return nullptr;
        return Style().GetImage(kPlImagePlayingStatus, state);
    }
    if (rowState & ROWSTATE_VPLAYING) return Style().GetImage(kPlImageVPlayingStatus, state);
    return nullptr;
}

// Collects the picture sizes the layout needs: delete for each row, reverse only for rows with
// children, and a favourite picture chosen by kind and state. The same sizes must be used in
// drawing, or the buttons would answer beside their pictures.
RowToolbarLayout CPlayListWnd::GetRowToolbar(CReportCtrl3* ctrl, HRPTITEM row, const RECT& cell) noexcept {
    RowToolbarPictures pictures;
    pictures.remove = RowPictureSize(Style().GetImage(kPlImageDeleteItem, kHoverState));
    const bool children = HasChildren(ctrl, row);
    if (children) pictures.reverse = RowPictureSize(Style().GetImage(kPlImageBtnReverse, kHoverState));
    if (RowKind(ctrl, row) == NODE_LOCALFILE) {
        // Local files have no favourite: the edge picture takes its place.
        pictures.favorite = RowPictureSize(Style().GetImage(kPlImageBtnNoFav, kDisabledState));
    } else {
        const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, row);
        const bool cloud = facts && facts->cloudFlag;
        const RowFavoritePicture favorite = ChooseRowFavoritePicture(GetRowState(ctrl, row), cloud, true);
        pictures.favorite = RowPictureSize(Style().GetImage(favorite.key, favorite.state));
    }
    // The current slide offset goes into the layout, so during a slide the buttons are tested
    // where they stand at that moment.
    return LayOutRowToolbar(cell, m_slideOffset, pictures);
}

// Starts from the row's own text and replaces it with the channel's sub-title when there is one.
// If the row cannot be read the result is empty and MakeLiveItemCaption is not called.
std::wstring CPlayListWnd::GetEpisodeTitle(CReportCtrl3* ctrl, HRPTITEM row, IChannelInfo* channel) {
    std::wstring title;
    RPTITEM item;
    if (!ReadItem(ctrl, row, RPTIF_FLAG, &item)) return title;
    title = ctrl->Model().GetItemText(item.row, 0);
    long subId = 0;
    CComBSTR subTitle;
    // The sub-title is used only when the item flag is set, the sub-id is not 0 and the text is
    // not empty. If one of these fails, the row's own text stays as the title.
    if (item.flag && channel && SUCCEEDED(channel->GetSubId(&subId)) && subId != 0 &&
        SUCCEEDED(channel->GetSubTitle(&subTitle)) && subTitle.Length() > 0) {
        title.assign(subTitle.m_str, subTitle.Length());
        CComPtr<IChannelInfo> parent;
        long type = 0;
        const HRPTITEM parentRow = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
        // The type is asked of the parent row, the programme, and not of the episode. With type 22
        // a sub-title "12" becomes "第12集"; a sub-title such as "12a", or a parent that cannot be
        // queried, leaves the text as it is.
        if (SUCCEEDED(QueryRowNode(ctrl, parentRow, &parent)) && parent && SUCCEEDED(parent->GetChannelType(&type)) &&
            type == kNumberedEpisodesType && IsAllDigits(title)) {
            title = L"第" + title + L"集";
        }
    }
    return MakeLiveItemCaption(title.c_str(), channel, m_channelManager);
}

// The link follows the tree box and the failure message, so its place depends on their widths.
// Both texts have to be measured with the font they are drawn in; a different font would shift the
// link away from its words.
RECT CPlayListWnd::GetRetryLinkRect(CReportCtrl3* ctrl, HRPTITEM row, const RECT& draw, GfxHandle canvas) noexcept {
    CGfxFont* font = Style().GetTextFont();
    const SIZE box = RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState));
    const SIZE message = RowTextSize(canvas, kFetchFailedText, font);
    const SIZE link = RowTextSize(canvas, kRetryLinkText, font);
    return RowRetryLinkRect(draw, box, Style().element_space(), message.cx, link);
}

// --- Entry points -----------------------------------------------------------------------------

long CPlayListWnd::HitTestParentRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    if (!ctrl || !hit || !hit->item) return 0;
    try {
        const long kind = RowKind(ctrl, hit->item);
        // Group rows are recognised by a test on the id, not by one constant, so they are sorted
        // out before the switch.
        if (IsGroupRowId(kind)) return HitTestGroupRow(ctrl, hit, rect);
        switch (kind) {
        // Catalogue rows have no parts here: hit->part keeps what the caller put in it.
        case NODE_CATALOG: return 0;
        case NODE_CHANNEL: return HitTestChannelItem(ctrl, hit, rect);
        case NODE_LOCALFILE: return HitTestLocalFileRow(ctrl, hit, rect);
        case NODE_TVCHANNEL: return HitTestTVRow(ctrl, hit, rect);
        case NODE_CLOUDTASK: return HitTestCloudRow(ctrl, hit, rect);
        default: return 0;
        }
    } catch (...) {
        DebugTrace(L"PlayList: the hit test of a level-1 row failed");
        return 0;
    }
}

long CPlayListWnd::HitTestChildRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    if (!ctrl || !hit || !hit->item) return 0;
    try {
        switch (RowKind(ctrl, hit->item)) {
        case NODE_TVCHANNEL: return HitTestTVRow(ctrl, hit, rect);
        case NODE_CATALOG: return 0;
        case NODE_CHANNEL:
        case NODE_VCHANNEL: return HitTestChannelItem(ctrl, hit, rect);
        case NODE_RECOMMENDED: return HitTestKind5Row(ctrl, hit, rect);
        case NODE_LOCALFILE: return HitTestLocalFileRow(ctrl, hit, rect);
        case NODE_CLOUDTASK: return HitTestCloudRow(ctrl, hit, rect);
        // Both kinds share one test, but it answers only for ROW_FETCHFAILED; a local folder row
        // comes back with 0 and an untouched part.
        case ROW_FETCHFAILED:
        case ROW_LOCALFOLDER: return HitTestFetchFailedRow(ctrl, hit, rect);
        case ROW_EMPTYPAGE: return HitTestEmptyPageRow(ctrl, hit, rect);
        default: return 0;
        }
    } catch (...) {
        DebugTrace(L"PlayList: the hit test of a level-2 row failed");
        return 0;
    }
}

// --- Row kinds --------------------------------------------------------------------------------

long CPlayListWnd::HitTestTitle(CReportCtrl3* ctrl, RPTHITTESTINFO* hit) noexcept {
    // The last resort of most row tests: the point is not checked, so whatever no earlier part
    // claimed counts as the title. Hence it has to be called after the other parts.
    const int index = ctrl->Model().GetItemIndex(hit->item);
    // Room for one character and its terminator is enough to tell an empty title from a filled one
    // without copying the whole text.
    wchar_t first[2] = {0, 0};
    if (index >= 0 && ctrl->Model().GetItemText(index, 0, first, 2) > 0 && first[0]) hit->part = kPartSummary;
    return 0;
}

long CPlayListWnd::HitTestGroupRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    // Outside the box a group row reports the summary part without asking whether it has text,
    // unlike HitTestTitle.
    if (Inside(RowTreeBoxRect(rect, RowPictureSize(GetRowTreeBox(ctrl, hit->item, kHoverState))), hit->pt))
        return Answer(hit, kPartTreeBox);
    hit->part = kPartSummary;
    return 0;
}

long CPlayListWnd::HitTestChannelItem(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, row);
    if (!facts) return 0;
    // A row below level 1 that is marked topLevel is drawn like a channel and must be tested like
    // one.
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT || facts->topLevel) return HitTestChannelRow(ctrl, hit, rect);
    // Drawn as an episode under its programme.
    return HitTestEpisodeRow(ctrl, hit, rect);
}

long CPlayListWnd::HitTestChannelRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    const UINT state = GetRowState(ctrl, row);
    // Level-1 rows have a tree box at this place, deeper ones a playing mark on the edge; a row is
    // tested for one of them, not both.
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        if (Inside(RowTreeBoxRect(rect, RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState))), hit->pt))
            return Answer(hit, kPartTreeBox);
    } else {
        // A simple channel row shows nothing to press: only its title.
        const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, row);
        if (facts && facts->kind == NODE_RECOMMENDED) return HitTestTitle(ctrl, hit);
        if (Inside(RowMarkOnEdgeRect(rect, RowPictureSize(GetRowPlayingMark(state, kHoverState))), hit->pt))
            return Answer(hit, kPartPlaying);
    }
    // The buttons are laid out in hit->rect, while the box and the mark use the rect argument.
    // HitTestRowToolbar gives 0 when no button is under the point, and the title is tried next.
    if (const long part = HitTestRowToolbar(GetRowToolbar(ctrl, row, hit->rect), hit->pt)) return Answer(hit, part);
    return HitTestTitle(ctrl, hit);
}

long CPlayListWnd::HitTestEpisodeRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    const UINT state = GetRowState(ctrl, row);
    const int space = Style().element_space();
    // The content starts after the tree box and its spacing, and the playing mark is placed back
    // from that edge. The New badge below uses the same left edge.
    const int left = RowContentLeft(rect, RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState)), space);
    if (Inside(RowMarkBeforeContentRect(rect, left, space, RowPictureSize(GetRowPlayingMark(state, kHoverState))), hit->pt))
        return Answer(hit, kPartPlaying);
    const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, row);
    // Without a channel there is neither progress text nor badge, so only the title is left.
    if (!facts || !facts->hasChannel) return HitTestTitle(ctrl, hit);

    CGfxCanvas scratch;
    // The canvas serves only to measure text. The size is raised to at least 1 by 1, so an empty
    // row rectangle does not ask for a canvas without pixels.
    scratch.Create(std::max(1L, hit->rect.right - hit->rect.left), std::max(1L, hit->rect.bottom - hit->rect.top));
    // The free right edge, which moves left when the progress text takes its place. With
    // rect.right 300, a text 40 wide and a space of 5, the badge has to fit left of 255.
    int right = rect.right;
    bool watched = facts->markedWatched;
    if (!watched) {
        // Having a progress text counts as watched even when IsProgressTextShown says no to it,
        // and that alone rules out the New badge.
        if (!facts->progressText.empty()) watched = true;
        if (IsProgressTextShown(facts->progressText.c_str())) {
            const SIZE size = RowTextSize(scratch.Handle(), facts->progressText.c_str(), Style().GetInfoFont());
            if (Inside(RowProgressTextRect(rect, right, size), hit->pt)) return Answer(hit, kPartLastWatched);
            right -= space + size.cx;
        }
    }
    const bool marked = (state & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED)) != 0;
    // The badge gives way to a playing or last-watched mark and to a watched episode. This
    // condition must agree with the drawing, or an invisible badge would answer.
    if (!marked && !watched && facts->newCount > 0) {
        const SIZE badge = RowTextSize(scratch.Handle(), kNewBadgeText, Style().GetSmallFont());
        // The badge's place depends on the width of the caption, so the caption is measured here
        // too.
        const SIZE title = RowTextSize(scratch.Handle(), facts->caption.c_str(), Style().GetTextFont());
        if (Inside(RowNewBadgeRect(rect, left, right, title.cx, badge), hit->pt)) return Answer(hit, kPartNew);
    }
    return HitTestTitle(ctrl, hit);
}

long CPlayListWnd::HitTestLocalFileRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    const SIZE box = RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState));
    // Rows above the leaf level offer only the tree box, the delete button and the title; the
    // empty size means no favourite picture in the layout.
    if (GetItemLevel(ctrl, row) != ROWLEVEL_LEAF) {
        if (Inside(RowTreeBoxRect(rect, box), hit->pt)) return Answer(hit, kPartTreeBox);
        const SIZE remove = RowPictureSize(Style().GetImage(kPlImageDeleteItem, kHoverState));
        if (Inside(LayOutRowEndButtons(hit->rect, remove, SIZE{0, 0}).remove, hit->pt)) return Answer(hit, kPartDelete);
        return HitTestTitle(ctrl, hit);
    }
    const UINT state = GetRowState(ctrl, row);
    const int space = Style().element_space();
    // Here a known playing id is required for ROWSTATE_VPLAYING as well, although
    // GetRowPlayingMark by itself would return a picture for that state without one.
    if (IsPlayingIdKnown() && (state & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING))) {
        const RECT mark = RowMarkBeforeContentRect(rect, RowContentLeft(rect, box, space), space,
                                                   RowPictureSize(GetRowPlayingMark(state, kHoverState)));
        if (Inside(mark, hit->pt)) return Answer(hit, kPartPlaying);
    }
    if (const long part = HitTestRowToolbar(GetRowToolbar(ctrl, row, hit->rect), hit->pt)) return Answer(hit, part);
    return HitTestTitle(ctrl, hit);
}

long CPlayListWnd::HitTestCloudRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    const UINT state = GetRowState(ctrl, row);
    if (GetItemLevel(ctrl, row) == ROWLEVEL_PARENT) {
        if (Inside(RowTreeBoxRect(rect, RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState))), hit->pt))
            return Answer(hit, kPartTreeBox);
    } else if (IsPlayingIdKnown() && (state & ROWSTATE_PLAYING)) {
        if (Inside(RowMarkOnEdgeRect(rect, RowPictureSize(Style().GetImage(kPlImagePlayingStatus, kHoverState))), hit->pt))
            return Answer(hit, kPartPlaying);
    }
    // The favourite place is measured with the disabled picture, whatever the row's state. Delete
    // is tested before favourite, so it wins should the two overlap.
    const RowEndButtons buttons =
        LayOutRowEndButtons(hit->rect, RowPictureSize(Style().GetImage(kPlImageDeleteItem, kHoverState)),
                            RowPictureSize(Style().GetImage(kPlImageBtnFav, kDisabledState)));
    if (Inside(buttons.remove, hit->pt)) return Answer(hit, kPartDelete);
    if (Inside(buttons.favorite, hit->pt)) return Answer(hit, kPartFavoriteButton);
    return HitTestTitle(ctrl, hit);
}

long CPlayListWnd::HitTestKind5Row(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT&) noexcept {
    // The cloud flag is fixed to false and the delete size is empty, so the favourite button is
    // the only one in this row's layout.
    const RowFavoritePicture favorite = ChooseRowFavoritePicture(GetRowState(ctrl, hit->item), false, true);
    const SIZE size = RowPictureSize(Style().GetImage(favorite.key, favorite.state));
    if (Inside(LayOutRowEndButtons(hit->rect, SIZE{0, 0}, size).favorite, hit->pt))
        return Answer(hit, kPartFavoriteButton);
    hit->part = kPartSummary;
    return 0;
}

long CPlayListWnd::HitTestTVRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    // Level 1 is the channel, the leaf level is a programme; a row on another level answers 0 and
    // leaves the part alone.
    switch (GetItemLevel(ctrl, hit->item)) {
    case ROWLEVEL_PARENT: return HitTestTVChannelRow(ctrl, hit, rect);
    case ROWLEVEL_LEAF: return HitTestProgrammeRow(ctrl, hit, rect);
    default: return 0;
    }
}

long CPlayListWnd::HitTestTVChannelRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    const HRPTITEM row = hit->item;
    if (Inside(RowTreeBoxRect(rect, RowPictureSize(GetRowTreeBox(ctrl, row, kHoverState))), hit->pt))
        return Answer(hit, kPartTreeBox);
    const RowFavoritePicture favorite = ChooseRowFavoritePicture(GetRowState(ctrl, row), false, true);
    const SIZE size = RowPictureSize(Style().GetImage(favorite.key, favorite.state));
    if (Inside(LayOutRowEndButtons(hit->rect, SIZE{0, 0}, size).favorite, hit->pt))
        return Answer(hit, kPartFavoriteButton);
    // Beside the box and the button the part is left as it came in; the title of this row is not
    // reported.
    return 0;
}

long CPlayListWnd::HitTestProgrammeRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    // Set before anything can fail, so each return below still reports the programme text unless a
    // more exact part replaces it.
    hit->part = kPartProgrammeText;
    RPTITEM item;
    if (!ReadItem(ctrl, hit->item, RPTIF_KEY | RPTIF_NUMBERS, &item)) return 0;
    const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, hit->item);
    if (!facts) return 0;
    const long lookBack = facts->lookBack;
    // A programme that can be looked back on answers as a whole with the programme text. The clock
    // is not needed for that, so this comes before ReadFrameFacts.
    if (lookBack > 0) return 1;
    // The clock and the look-back painting read: a hit test on a slide frame asks the host nothing.
    const PlayListFrameFacts& frame = ReadFrameFacts();
    if (!m_channelManager || !frame.hasServerTime) return 0;
    const DATE now = frame.serverTime;
    const double start = item.real1;
    const double end = item.real2;
    const SIZE size = RowPictureSize(Style().GetImage(kPlImageSubscription, kHoverState));
    // The start belongs to the programme and the end does not: from 20:00 to 21:00 it is on air at
    // 20:00 but no longer at 21:00. Back-to-back programmes are thus not both on air.
    if (start <= now && now < end) {
        // The on-air area is as wide as the subscription picture and as high as the row, at its
        // right end.
        const RECT onAir{rect.right - size.cx, rect.top, rect.right, rect.bottom};
        if (size.cx > 0 && Inside(onAir, hit->pt)) return Answer(hit, kPartOnAir);
        return 0;
    }
    // The booking picture shows only where there is nothing to look back on and the programme
    // is still to come.
    if (now < start && lookBack == 0 && ctrl->Model().GetItemText(item.row, 0) != kNoProgrammesText &&
        Inside(RowBookingRect(rect, size), hit->pt)) {
        return Answer(hit, kPartBooking);
    }
    return 0;
}

long CPlayListWnd::HitTestFetchFailedRow(CReportCtrl3* ctrl, RPTHITTESTINFO* hit, const RECT& rect) noexcept {
    // Local folder rows are sent here as well and stop at this line.
    if (RowKind(ctrl, hit->item) != ROW_FETCHFAILED) return 0;
    CGfxCanvas scratch;
    scratch.Create(std::max(1L, hit->rect.right - hit->rect.left), std::max(1L, hit->rect.bottom - hit->rect.top));
    if (Inside(GetRetryLinkRect(ctrl, hit->item, rect, scratch.Handle()), hit->pt)) return Answer(hit, kPartRetryLink);
    return 0;
}

long CPlayListWnd::HitTestEmptyPageRow(CReportCtrl3*, RPTHITTESTINFO* hit, const RECT&) noexcept {
    // The button is placed in the window's client area, not in the row. Without a window handle
    // the rectangle stays all zero.
    RECT client{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    const SIZE size = RowPictureSize(Style().GetImage(kPlImageBtnTry, kHoverState));
    if (Inside(RowEmptyPageTryRect(client, size), hit->pt)) hit->part = kPartEmptyPageTry;
    // The whole page answers, so a click beside the picture does not fall through to the row.
    return 1;
}
