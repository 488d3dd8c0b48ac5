// Row painting: the entry points by row level, the row record and the host values a paint
// reads (kept in the paint cache), and the rows of groups, catalogues and the message rows.
#include "playlist/PlayListWnd.h"

#include <windowsx.h>

#include "graphics/CxImage.h"
#include "graphics/GfxDraw.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"
#include "module/HostQueries.h"
#include "playlist/PlayListRowPaint.h"
#include "playlist/PlayListRowParts.h"
#include "playlist/PlayListTexts.h"

namespace {

// The length comes from the BSTR, so embedded null characters survive, and a null BSTR becomes an
// empty string. The copy can throw, so noexcept callers need a try block around it.
std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Where the mouse was when the message being handled came, in the control's client
// coordinates. The hover look follows that point rather than asking the window system where
// the cursor is now, a round trip on every frame of the toolbar's slide: a move since then
// arrives as a message of its own, and the control repaints the row when it lands on another
// part.
bool MouseInControl(HWND ctrl, POINT* at) noexcept {
    // The macros keep the sign of the packed 16-bit coordinates. On a monitor left of the primary
    // one, x = -10 is stored as 65526 and comes back as -10, where LOWORD would put the mouse far
    // to the right.
    const DWORD position = GetMessagePos();
    *at = POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    return ::ScreenToClient(ctrl, at) != FALSE;
}

}  // namespace

// Fills the record that the row drawers work from. False means the row cannot be painted, and the
// record may then be half filled, so callers must return at once.
bool CPlayListWnd::BeginRowPaint(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                                 const RECT& rect, PlayListRowPaint* paint) noexcept {
    if (!ctrl || !row || !canvas || !canvas->Handle()) return false;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return false;
    // Must come before ReadRowFacts: the cache is told the time, the row count and whether the
    // toolbar is sliding before it is asked for kept values.
    m_paintCache.BeginPaint(m_paintClock(), model.GetItemCount(), m_hoverRow && m_slideOffset > 0);
    paint->ctrl = ctrl;
    paint->row = row;
    paint->index = index;
    paint->canvas = canvas;
    paint->style = &Style();
    try {
        // The control hands the row's text with the record; read it only when it did not.
        paint->text = (item.mask & RPTIF_TEXT) && item.text ? std::wstring(item.text) : model.GetItemText(index, 0);
    } catch (...) {
        // Running out of memory costs the row its text, not its painting. An exception leaving
        // this noexcept method would end the process.
        paint->text.clear();
    }
    paint->item.mask = RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_VALUE2 | RPTIF_KEY | RPTIF_FLAG | RPTIF_NUMBERS |
                       RPTIF_LEVEL;
    paint->item.row = index;
    paint->item.subitem = 0;
    if (!model.GetItem(&paint->item)) return false;
    // The hot bit is the paint's (the hovered row), not the stored one.
    paint->state = (paint->item.state & ~(RPTIS_HOT | RPTIS_SELECTED)) | (item.state & (RPTIS_HOT | RPTIS_SELECTED));
    // The check field carries the row level that is compared with the ROWLEVEL_ values. The depth
    // is the row's level in the tree, with anything below 1 taken as 1.
    paint->level = paint->item.check;
    paint->depth = paint->item.level > 0 ? paint->item.level : 1;
    paint->hot = (paint->state & RPTIS_HOT) != 0;
    paint->selected = (paint->state & ROWSTATE_SELECTED) != 0;
    // Picture and colour states: 0 plain, 1 hovered, 2 selected. Selection wins for cs while
    // hovering wins for the tree box, so a row that is both has cs 2 and boxState 1, and one
    // merely selected has 2 for both.
    paint->cs = paint->selected ? 2 : paint->hot ? 1 : 0;
    paint->boxState = paint->hot ? 1 : paint->cs;
    paint->expanded = model.IsItemExpanded(index) != FALSE;
    paint->hasChildren = model.ItemHasChildren(row) != FALSE;
    paint->draw = rect;
    // The given rectangle starts after the indent and the margin, and the cell takes them back in
    // to cover the full row. With rect.left 50, an indent of 30 and a left margin of 8, the cell
    // starts at 12.
    paint->cell = RECT{rect.left - Style().GetLevelIndent(paint->depth) - m_leftMargin, rect.top,
                       rect.right + m_rightMargin, rect.bottom};
    // These two are the bounds of the remaining content and move inward as drawers use up space;
    // paint->draw keeps the original rectangle.
    paint->left = rect.left;
    paint->right = rect.right;
    paint->playingKnown = m_playingChannelId > 0;
    // Hot parts are found from the row-part layout the row is drawn by, not by asking the
    // control's hit test, which would read the host on every frame of the toolbar's slide.
    if (paint->hot && MouseInControl(ctrl->m_hWnd, &paint->cursor)) {
        paint->cursorIn = PtInRect(&paint->cell, paint->cursor) != FALSE;
    }
    // Not null, even when the cache has no room. The pointer leads into the cache or to
    // m_spareFacts, so it is good for this paint and should not be stored.
    paint->facts = ReadRowFacts(ctrl, row, index);
    return true;
}

// Host values are read once per row and then served from the cache, which is asked with both the
// row and its node, so that facts read for one node are not taken for another's. The hover code
// can share them through GetRowPaintFacts.
PlayListRowFacts* CPlayListWnd::ReadRowFacts(CReportCtrl3* ctrl, HRPTITEM row, int index) noexcept {
    IDispatch* node = GetRowNode(ctrl, row);
    if (PlayListRowFacts* kept = m_paintCache.FindRow(row, node)) return kept;
    PlayListRowFacts* facts = m_paintCache.AddRow(row);
    if (!facts) {
        // The one spare record is reset before use so that nothing of an earlier row shows
        // through. It lasts until the next row that finds no place in the cache.
        m_spareFacts = PlayListRowFacts{};
        facts = &m_spareFacts;
    }
    facts->node = node;
    facts->kind = GetNodeType(ctrl, row);
    // If memory runs out midway, the facts gathered so far are still returned and the row is
    // painted with those.
    try {
        facts->topLevel = GetTopLevelItem(ctrl, row) == row;
        if (node && !IsGroupRowId(facts->kind)) facts->markedWatched = IsMarkedWatched(row);
        CReportModel& model = ctrl->Model();
        const int level = GetItemLevel(ctrl, row);
        CComQIPtr<IChannelInfo> channel(node);
        if (channel) {
            facts->hasChannel = true;
            VARIANT_BOOL flag = VARIANT_FALSE;
            facts->subIdFlag = SUCCEEDED(channel->GetSubIdFlag(&flag)) && IsHostTrue(flag);
            // Reset between the two questions, so the first answer cannot pass for the second if
            // the call succeeds without writing.
            flag = VARIANT_FALSE;
            facts->cloudFlag = SUCCEEDED(channel->GetIsCloudItem(&flag)) && IsHostTrue(flag);
            // On failure both numbers become 0, for which the drawers show neither a device
            // picture nor a count.
            if (FAILED(channel->GetDeviceKind(&facts->deviceKind))) facts->deviceKind = 0;
            if (FAILED(channel->GetNewCount(&facts->newCount))) facts->newCount = 0;
            CComBSTR text;
            if (SUCCEEDED(channel->GetProgressText(&text))) facts->progressText = TextOf(text);
            // An episode is titled as the hit test measures it.
            if (level == ROWLEVEL_LEAF && !facts->topLevel) {
                facts->caption = GetEpisodeTitle(ctrl, row, channel);
            } else {
                // Other channel rows build their caption from the row text, the node and the
                // channel manager. DrawChannelRow uses it for rows below parent level; parent rows
                // show the plain row text.
                facts->caption = MakeLiveItemCaption(model.GetItemText(index, 0).c_str(), node, m_channelManager);
            }
        } else if (facts->kind == NODE_LOCALFILE) {
            CComQIPtr<ILocalFileInfo> file(node);
            CComBSTR text;
            if (file && SUCCEEDED(file->GetProgressText(&text))) facts->progressText = TextOf(text);
        } else if (facts->kind == NODE_CLOUDTASK) {
            CComQIPtr<ICloudTaskInfo> task(node);
            // Without a task both stay 0 and are still formatted, so the progress text follows the
            // rule for an unwatched item.
            long position = 0;
            long length = 0;
            if (task) GetCloudWatchPosition(task, &position, &length);
            facts->progressText = FormatWatchProgress(level, position, length);
        } else if (facts->kind == NODE_TVCHANNEL && level == ROWLEVEL_LEAF) {
            ReadProgrammeFacts(ctrl, index, facts);
        }
    } catch (...) {
        VYRO_LOG(4, L"PlayList::row painting: out of memory");
    }
    return facts;
}

// Values that are the same for all rows of a frame: play state, current request, playing entry and
// server time. The first caller reads them from the host and the rest get the kept copy.
const PlayListFrameFacts& CPlayListWnd::ReadFrameFacts() noexcept {
    if (const PlayListFrameFacts* kept = m_paintCache.Frame()) return *kept;
    PlayListFrameFacts frame;
    CComPtr<IKyP> player;
    // A player that cannot tell its state is recorded as -1, apart from whatever value stands when
    // there is no player.
    if (SUCCEEDED(GetPlayer(&player)) && player && FAILED(player->GetPlayState(&frame.playState))) frame.playState = -1;
    CComPtr<IKyPlayingInfo> info;
    if (player && SUCCEEDED(GetPlayInfo(&info)) && info) {
        CComPtr<IDispatch> object;
        CComQIPtr<IKyPlayingInfo> request;
        // The assignment queries for IKyPlayingInfo, so request stays null when the object is of
        // another type and the request fields keep their defaults.
        if (SUCCEEDED(info->GetCurrentRequest(0, &object)) && object) request = object;
        if (request) {
            frame.hasRequest = true;
            if (FAILED(request->GetChannelId(&frame.requestId))) frame.requestId = 0;
            VARIANT_BOOL guide = VARIANT_FALSE;
            frame.requestGuide = SUCCEEDED(request->GetIsGuideProgramme(&guide)) && IsHostTrue(guide);
            if (FAILED(request->GetPosition(&frame.requestTime))) frame.requestTime = 0;
        }
        // Emptied before its address is handed out again; otherwise the second answer would
        // overwrite the first and lose its reference.
        object.Release();
        CComQIPtr<IKyPlayingInfo> entry;
        if (SUCCEEDED(info->GetPlayingEntry(0, 0, &object)) && object) entry = object;
        VARIANT_BOOL guide = VARIANT_FALSE;
        frame.entryGuide = entry && SUCCEEDED(entry->GetIsGuideProgramme(&guide)) && IsHostTrue(guide);
    }
    if (m_channelManager && SUCCEEDED(m_channelManager->GetServerTime(&frame.serverTime))) frame.hasServerTime = true;
    m_paintCache.SetFrame(frame);
    // The reference must lead into the cache, since the local frame ends with this call.
    return *m_paintCache.Frame();
}

// Gives code outside the drawers the values a row is painted with. It starts the cache the same
// way as BeginRowPaint, and returns null for a row that is not in the model.
const PlayListRowFacts* CPlayListWnd::GetRowPaintFacts(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !row) return nullptr;
    const int index = ctrl->Model().GetItemIndex(row);
    if (index < 0) return nullptr;
    m_paintCache.BeginPaint(m_paintClock(), ctrl->Model().GetItemCount(), m_hoverRow && m_slideOffset > 0);
    return ReadRowFacts(ctrl, row, index);
}

void CPlayListWnd::DrawParentRow(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                                 const RECT& rect) noexcept {
    PlayListRowPaint paint;
    if (!BeginRowPaint(ctrl, row, canvas, item, rect, &paint)) return;
    const long kind = paint.facts->kind;
    // Group rows are recognised by a range test on the id, before the switch over the node kinds.
    // Kinds the switch does not name draw nothing.
    if (IsGroupRowId(kind)) {
        DrawGroupRow(paint);
        return;
    }
    switch (kind) {
    case NODE_CATALOG: DrawCatalogRow(paint); break;
    case NODE_CHANNEL: DrawChannelItem(paint); break;
    case NODE_LOCALFILE: DrawLocalFileRow(paint); break;
    case NODE_TVCHANNEL: DrawTVRow(paint); break;
    case NODE_CLOUDTASK: DrawCloudRow(paint); break;
    default: break;
    }
}

// Differs from DrawParentRow in the kinds it accepts: recommended programmes and the placeholder
// and message rows appear here, and group rows do not.
void CPlayListWnd::DrawChildRow(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                                const RECT& rect) noexcept {
    PlayListRowPaint paint;
    if (!BeginRowPaint(ctrl, row, canvas, item, rect, &paint)) return;
    switch (paint.facts->kind) {
    case NODE_CATALOG: DrawCatalogRow(paint); break;
    case NODE_CHANNEL:
    case NODE_VCHANNEL: DrawChannelItem(paint); break;
    case NODE_RECOMMENDED: DrawKind5Row(paint); break;
    case NODE_LOCALFILE: DrawLocalFileRow(paint); break;
    case NODE_TVCHANNEL:
    case ROW_EPGPLACEHOLDER: DrawTVRow(paint); break;
    case NODE_CLOUDTASK: DrawCloudRow(paint); break;
    case ROW_FETCHFAILED: DrawFetchFailedRow(paint); break;
    case ROW_EMPTYPAGE: DrawEmptyPageRow(paint); break;
    default: break;
    }
}

// A parent row whose children are being fetched shows the loading picture in place of its expand
// box, for the kinds that load on demand. If that picture is missing or invalid, the ordinary box
// is used.
CxImage* CPlayListWnd::GetPaintTreeBox(const PlayListRowPaint& paint, bool expanded) noexcept {
    const long kind = paint.facts->kind;
    const bool loads = kind == NODE_CHANNEL || kind == NODE_VCHANNEL || kind == NODE_CLOUDTASK || kind == NODE_TVCHANNEL;
    if (paint.level == ROWLEVEL_PARENT && loads && (paint.state & ROWSTATE_LOADING)) {
        CxImage* loading = Style().GetLoadingImage();
        if (loading && loading->IsValid()) return loading;
    }
    // Cloud rows only show in the local-to-cloud view, whose rows sit one level deeper.
    const int depth = paint.depth + (kind == NODE_CLOUDTASK ? 1 : 0);
    // A cloud row at depth 1 therefore takes the box picture of depth 2.
    return Style().GetTreeBoxImage(depth, paint.boxState, expanded);
}

void CPlayListWnd::DrawGroupRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(GetPaintTreeBox(paint, paint.expanded), true);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetGroupFont(), draw.Color(kPlColorGroupText, paint.cs), DT_VCENTER);
    // Aligned to the cell and not to the text rectangle, so the line also spans the indent and
    // margins.
    draw.Aligned(draw.Image(kPlImageGroupLine, 0), paint.cell, kAlignBottom);
}

void CPlayListWnd::DrawCatalogRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const UINT s = paint.state;
    PlayListColor color = (s & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED)) ? kPlColorPlayingText
                                                                                              : kPlColorNormalText;
    // Being watched outranks the last-watched mark, but not a playing mark and not the mouse. A
    // last-watched row marked as watched is in the watched colour at rest and in the playing
    // colour while hovered.
    if (!paint.hot && paint.facts->markedWatched && !(s & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING))) {
        color = kPlColorWatchedText;
    }
    draw.Box(GetPaintTreeBox(paint, paint.expanded), true);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(color, paint.cs), DT_VCENTER);
}

void CPlayListWnd::DrawFetchFailedRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    CGfxFont* font = Style().GetTextFont();
    CxImage* box = GetPaintTreeBox(paint, false);
    draw.Box(box, false);
    paint.left += kFetchFailedIndent;
    const SIZE message = draw.Measure(kFetchFailedText, font);
    draw.Text(kFetchFailedText, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom}, font,
              draw.Color(kPlColorWatchedText, 0), kRowNoClipFlags);
    // The link lies where the hit test finds it: the same layout over the same measures.
    const SIZE retry = draw.Measure(kRetryLinkText, font);
    const RECT link = RowRetryLinkRect(paint.draw, RowPictureSize(box), Style().element_space(), message.cx, retry);
    // An empty rectangle means the layout found no place for the link, so the message stands
    // alone.
    if (IsRectEmpty(&link)) return;
    const DWORD color = draw.Color(kPlColorRetryText, 0);
    draw.Text(kRetryLinkText, link, font, color, kRowNoClipFlags);
    POINT cursor{};
    if (MouseInControl(paint.ctrl->m_hWnd, &cursor) && PtInRect(&paint.cell, cursor) &&
        PtInRect(&link, cursor)) {
        // The underline is inset by 2 at each end and lies 1 below the text: a link from 100 to
        // 160 with bottom 30 gets a line from 102 to 158 at 31.
        draw.Line(link.left + 2, link.bottom + 1, link.right - 2, link.bottom + 1, color);
    }
}

// The button is placed within the window's client area and not within the row. Its place is
// measured from picture 1 whatever state is drawn, so it does not shift when the mouse enters.
void CPlayListWnd::DrawEmptyPageRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    RECT client{};
    if (!::GetClientRect(m_hWnd, &client)) return;
    CxImage* normal = draw.Image(kPlImageBtnTry, 0);
    const RECT place = RowEmptyPageTryRect(client, RowPictureSize(draw.Image(kPlImageBtnTry, 1)));
    POINT cursor{};
    const bool over = MouseInControl(paint.ctrl->m_hWnd, &cursor) && PtInRect(&place, cursor);
    if (!over) {
        draw.Place(normal, place);
        return;
    }
    // The two are drawn in this order so that picture 2 covers picture 1 when the row is both
    // hovered and selected.
    if (paint.hot) draw.Place(draw.Image(kPlImageBtnTry, 1), place);
    if (paint.selected) draw.Place(draw.Image(kPlImageBtnTry, 2), place);
}

// Kinds 4 and 16 share one picture. For an unlisted kind the result is false and *image is left
// untouched, so the caller keeps its own default.
bool CPlayListWnd::GetDeviceImage(long deviceKind, PlayListImage* image) noexcept {
    switch (deviceKind) {
    case 2: *image = kPlImageDeviceIpad; return true;
    case 4:
    case 16: *image = kPlImageDevicePhone; return true;
    case 64: *image = kPlImageDeviceInternet; return true;
    default: return false;
    }
}
