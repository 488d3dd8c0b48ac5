// Row painting: the entry points by row level, the row record and the host values a paint
// reads (kept in the paint cache), and the rows of groups, catalogues and the message rows.
#include "playlist/PlayListWnd.h"

#include "graphics/GfxDraw.h"
#include "host/ICloudTaskInfo.h"
#include "host/ILocalFileInfo.h"
#include "module/HostLog.h"
#include "platform/ComBSTR.h"
#include "module/HostQueries.h"
#include "playlist/PlayListRowPaint.h"
#include "playlist/PlayListTexts.h"

namespace {

constexpr wchar_t kFetchFailedText[] = L"列表获取失败";
constexpr wchar_t kRetryText[] = L"重试";
constexpr int kFetchFailedIndent = 20;
constexpr int kRetryGap = 8;
constexpr int kEmptyPageOffset = 20;

constexpr long kPartRetryButton = 66;
constexpr long kPartRetryLink = 67;

std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

}  // namespace

bool CPlayListWnd::BeginRowPaint(CReportCtrl3* ctrl, HRPTITEM row, CGfxCanvas* canvas, const RPTITEM& item,
                                 const RECT& rect, PlayListRowPaint* paint) noexcept {
    if (!ctrl || !row || !canvas || !canvas->Handle()) return false;
    CReportModel& model = ctrl->Model();
    const int index = model.GetItemIndex(row);
    if (index < 0) return false;
    m_paintCache.BeginPaint(m_paintClock(), model.GetItemCount(), m_hoverRow && m_slideOffset > 0);
    paint->ctrl = ctrl;
    paint->row = row;
    paint->index = index;
    paint->canvas = canvas;
    paint->style = &Style();
    try {
        paint->text = model.GetItemText(index, 0);
    } catch (...) {
        paint->text.clear();
    }
    paint->item.mask = RPTIF_CHECK | RPTIF_STATE | RPTIF_PARAM | RPTIF_VALUE2 | RPTIF_KEY | RPTIF_FLAG | RPTIF_NUMBERS |
                       RPTIF_LEVEL;
    paint->item.row = index;
    paint->item.subitem = 0;
    if (!model.GetItem(&paint->item)) return false;
    // The hot bit is the paint's (the hovered row), not the stored one.
    paint->state = (paint->item.state & ~(RPTIS_HOT | RPTIS_SELECTED)) | (item.state & (RPTIS_HOT | RPTIS_SELECTED));
    paint->level = paint->item.check;
    paint->depth = paint->item.level > 0 ? paint->item.level : 1;
    paint->hot = (paint->state & RPTIS_HOT) != 0;
    paint->selected = (paint->state & ROWSTATE_SELECTED) != 0;
    paint->cs = paint->selected ? 2 : paint->hot ? 1 : 0;
    paint->boxState = paint->hot ? 1 : paint->cs;
    paint->expanded = model.IsItemExpanded(index) != FALSE;
    paint->hasChildren = model.ItemHasChildren(row) != FALSE;
    paint->draw = rect;
    paint->cell = RECT{rect.left - Style().GetLevelIndent(paint->depth) - m_leftMargin, rect.top,
                       rect.right + m_rightMargin, rect.bottom};
    paint->left = rect.left;
    paint->right = rect.right;
    paint->playingKnown = m_playingChannelId > 0;
    // The part under the cursor matters only to the row under it.
    paint->hotPart = paint->hot ? GetHotPart(ctrl, &paint->cell) : 1;
    paint->facts = ReadRowFacts(ctrl, row, index);
    return true;
}

PlayListRowFacts* CPlayListWnd::ReadRowFacts(CReportCtrl3* ctrl, HRPTITEM row, int index) noexcept {
    IDispatch* node = GetRowNode(ctrl, row);
    if (PlayListRowFacts* kept = m_paintCache.FindRow(row, node)) return kept;
    PlayListRowFacts* facts = m_paintCache.AddRow(row);
    if (!facts) {
        m_spareFacts = PlayListRowFacts{};
        facts = &m_spareFacts;
    }
    facts->node = node;
    facts->kind = GetNodeType(ctrl, row);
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
            flag = VARIANT_FALSE;
            facts->cloudFlag = SUCCEEDED(channel->GetIsCloudItem(&flag)) && IsHostTrue(flag);
            if (FAILED(channel->GetDeviceKind(&facts->deviceKind))) facts->deviceKind = 0;
            if (FAILED(channel->GetNewCount(&facts->newCount))) facts->newCount = 0;
            CComBSTR text;
            if (SUCCEEDED(channel->GetProgressText(&text))) facts->progressText = TextOf(text);
            RPTITEM flagged;
            flagged.mask = RPTIF_FLAG;
            flagged.row = index;
            flagged.subitem = 0;
            if (level == ROWLEVEL_LEAF && model.GetItem(&flagged) && flagged.flag &&
                SUCCEEDED(channel->GetSubId(&facts->subId)) && facts->subId != 0) {
                CComBSTR subTitle;
                if (SUCCEEDED(channel->GetSubTitle(&subTitle))) facts->subTitle = TextOf(subTitle);
            }
            CComPtr<IChannelInfo> parent;
            const HRPTITEM parentRow = model.GetNextItem(row, RPTGN_PARENT);
            if (parentRow && parentRow != RPTI_ROOT && SUCCEEDED(QueryRowNode(ctrl, parentRow, &parent)) && parent &&
                FAILED(parent->GetChannelType(&facts->parentChannelType))) {
                facts->parentChannelType = 0;
            }
            // An episode is titled by its sub-title when it has one: "第12集" for the digits of a
            // type-22 programme's episode.
            std::wstring title = model.GetItemText(index, 0);
            if (level == ROWLEVEL_LEAF && !facts->topLevel && !facts->subTitle.empty()) {
                title = facts->subTitle;
                if (facts->parentChannelType == 22 && IsAllDigits(title)) title = L"第" + title + L"集";
            }
            facts->caption = MakeLiveItemCaption(title.c_str(), node, m_channelManager);
        } else if (facts->kind == NODE_LOCALFILE) {
            CComQIPtr<ILocalFileInfo> file(node);
            CComBSTR text;
            if (file && SUCCEEDED(file->GetProgressText(&text))) facts->progressText = TextOf(text);
        } else if (facts->kind == NODE_CLOUDTASK) {
            CComQIPtr<ICloudTaskInfo> task(node);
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

const PlayListFrameFacts& CPlayListWnd::ReadFrameFacts() noexcept {
    if (const PlayListFrameFacts* kept = m_paintCache.Frame()) return *kept;
    PlayListFrameFacts frame;
    CComPtr<IKyP> player;
    if (SUCCEEDED(GetPlayer(&player)) && player && FAILED(player->GetPlayState(&frame.playState))) frame.playState = -1;
    CComPtr<IKyPlayingInfo> info;
    if (player && SUCCEEDED(GetPlayInfo(&info)) && info) {
        CComPtr<IDispatch> object;
        CComQIPtr<IKyPlayingInfo> request;
        if (SUCCEEDED(info->GetCurrentRequest(0, &object)) && object) request = object;
        if (request) {
            frame.hasRequest = true;
            if (FAILED(request->GetChannelId(&frame.requestId))) frame.requestId = 0;
            VARIANT_BOOL guide = VARIANT_FALSE;
            frame.requestGuide = SUCCEEDED(request->GetIsGuideProgramme(&guide)) && IsHostTrue(guide);
            if (FAILED(request->GetPosition(&frame.requestTime))) frame.requestTime = 0;
        }
        object.Release();
        CComQIPtr<IKyPlayingInfo> entry;
        if (SUCCEEDED(info->GetPlayingEntry(0, 0, &object)) && object) entry = object;
        VARIANT_BOOL guide = VARIANT_FALSE;
        frame.entryGuide = entry && SUCCEEDED(entry->GetIsGuideProgramme(&guide)) && IsHostTrue(guide);
    }
    if (m_channelManager && SUCCEEDED(m_channelManager->GetServerTime(&frame.serverTime))) frame.hasServerTime = true;
    m_paintCache.SetFrame(frame);
    return *m_paintCache.Frame();
}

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

void CPlayListWnd::DrawGroupRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, paint.expanded), true);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetGroupFont(), draw.Color(kPlColorGroupText, paint.cs), DT_VCENTER);
    draw.Aligned(draw.Image(kPlImageGroupLine, 0), paint.cell, kAlignBottom);
}

void CPlayListWnd::DrawCatalogRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    const UINT s = paint.state;
    PlayListColor color = (s & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING | ROWSTATE_LASTWATCHED)) ? kPlColorPlayingText
                                                                                              : kPlColorNormalText;
    if (!paint.hot && paint.facts->markedWatched && !(s & (ROWSTATE_PLAYING | ROWSTATE_VPLAYING))) {
        color = kPlColorWatchedText;
    }
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, paint.expanded), true);
    draw.Text(paint.text.c_str(), RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
              Style().GetTextFont(), draw.Color(color, paint.cs), DT_VCENTER);
}

void CPlayListWnd::DrawFetchFailedRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    CGfxFont* font = Style().GetTextFont();
    draw.Box(Style().GetTreeBoxImage(paint.depth, paint.boxState, false), false);
    paint.left += kFetchFailedIndent;
    const SIZE failed = draw.Text(kFetchFailedText, RECT{paint.left, paint.draw.top, paint.right, paint.draw.bottom},
                                  font, draw.Color(kPlColorWatchedText, 0), kRowNoClipFlags);
    paint.left += failed.cx;
    // The link's place is the one GetRetryLinkRect gives hit-testing: the same measures.
    SIZE retry{};
    if (!font || !CanvasMeasureText(paint.canvas->Handle(), kRetryText, font, &retry)) return;
    RECT link{paint.left + kRetryGap, 0, 0, 0};
    link.right = link.left + retry.cx + 2;
    link.top = paint.cell.top + (paint.cell.bottom - paint.cell.top - retry.cy) / 2;
    link.bottom = link.top + retry.cy;
    const DWORD color = draw.Color(kPlColorRetryText, 0);
    draw.Text(kRetryText, link, font, color, kRowNoClipFlags);
    if (GetHotPart(paint.ctrl, &paint.cell) == kPartRetryLink) {
        draw.Line(link.left + 2, link.bottom + 1, link.right - 2, link.bottom + 1, color);
    }
}

void CPlayListWnd::DrawEmptyPageRow(PlayListRowPaint& paint) noexcept {
    CPlayListRowPainter draw(paint);
    RECT client{};
    if (!::GetClientRect(m_hWnd, &client)) return;
    const int x = (client.right - client.left) / 2 + kEmptyPageOffset;
    const int y = (client.bottom - client.top) / 2 + kEmptyPageOffset;
    if (GetHotPart(paint.ctrl) != kPartRetryButton) {
        draw.At(draw.Image(kPlImageBtnTry, 0), x, y);
        return;
    }
    if (paint.hot) draw.At(draw.Image(kPlImageBtnTry, 1), x, y);
    if (paint.selected) draw.At(draw.Image(kPlImageBtnTry, 2), x, y);
}

bool CPlayListWnd::GetDeviceImage(long deviceKind, PlayListImage* image) noexcept {
    switch (deviceKind) {
    case 2: *image = kPlImageDeviceIpad; return true;
    case 4:
    case 16: *image = kPlImageDevicePhone; return true;
    case 64: *image = kPlImageDeviceInternet; return true;
    default: return false;
    }
}

bool CPlayListWnd::IsAllDigits(const std::wstring& text) noexcept {
    if (text.empty()) return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}
