// The row control's notifications: clicks on rows and their parts, double clicks, keys,
// expansion with the accordion, hovering, scrolling, row deletion, and the drawing and
// hit-test requests the control hands to the row drawing and hit-testing.
#include "playlist/PlayListWnd.h"

#include "graphics/GfxCanvas.h"
#include "graphics/GfxDraw.h"
#include "host/IChannelInfo.h"
#include "host/ICloudTaskInfo.h"
#include "module/HostLog.h"
#include "module/MainWindowScript.h"
#include "platform/DebugTrace.h"
#include "playlist/PlayListGroups.h"
#include "playlist/PlayListGuide.h"
#include "playlist/PlayListTexts.h"

namespace {

// Row parts the click handlers act on besides the hit test's own (PlayListRowParts.h,
// PlayListTexts.h).
constexpr long kPartEmptyListLink = 53;
constexpr long kPartPlayChannel = 63;  // a TV channel row's play part

// Actions of the menu test and commands of the dispatcher the row buttons share.
constexpr long kActionPlay = 0;
constexpr long kActionFavorite = 3;
constexpr long kActionReverse = 8;
constexpr long kCommandPlay = 0;
constexpr long kCommandReverse = 8;

// The key flags of the control's mouse records.
constexpr UINT kKeyShift = MK_SHIFT;
constexpr UINT kKeyControl = MK_CONTROL;

// The whole-selection mark of a top row (the control's per-item owner flags).
constexpr UINT kSelectedAsWhole = 2;

constexpr wchar_t kStatFavoriteButton[] = L"playlist_btn_favorite";
constexpr wchar_t kStatClearGroup[] = L"clearplaylog5";
constexpr wchar_t kStatContinueButton[] = L"playlist_btn_continue";
constexpr wchar_t kStatReverseButton[] = L"playlist_btn_reverse";
constexpr wchar_t kStatEmptyListLink[] = L"EmptylistJumplLib";
constexpr wchar_t kScriptSetSelectedTabName[] = L"SetSelectedTabName";
constexpr wchar_t kChoiceTab[] = L"Choice";

// Fills on the panel's canvases (0xAARRGGBB).
constexpr DWORD kLiveLoadingFill = 0xFF000000;
constexpr DWORD kLiveEmptyFill = 0xFF0B0B0B;

bool KeyDown(int key) noexcept { return GetKeyState(key) < 0; }

// The key flags a mouse record would carry for the modifiers held now.
UINT HeldModifierFlags() noexcept {
    return (KeyDown(VK_SHIFT) ? kKeyShift : 0) | (KeyDown(VK_CONTROL) ? kKeyControl : 0);
}

void FillRect(CGfxCanvas* canvas, const RECT& rect, DWORD argb) noexcept {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    RectF area;
    RectToRectF(&area, &rect);
    const GfxColor color = argb;
    CanvasFillRect(canvas->Handle(), &area, &color, 1);
}

// The whole picture stretched over rect; false when it is not loaded.
bool StretchImage(CGfxCanvas* canvas, CxImage* image, const RECT& rect) noexcept {
    if (!image || !image->IsValid()) return false;
    const RECT source{0, 0, image->GetWidth(), image->GetHeight()};
    return CanvasDrawImage(canvas->Handle(), image->GetImage(), &rect, &source, kDrawImageStretch) != FALSE;
}

// The picture at its own size in the middle of area.
void DrawCentred(CGfxCanvas* canvas, CxImage* image, const RECT& area) noexcept {
    if (!image || !image->IsValid()) return;
    RECT box = area;
    CanvasDrawImageAligned(canvas->Handle(), image, &box, kAlignHCenter | kAlignVCenter);
}

// Seconds since 1970 of a local OLE date; false when it names no calendar time.
bool GuideSeconds(const CPlayListClock& clock, DATE date, LONGLONG* seconds) noexcept {
    SYSTEMTIME local{};
    return VariantTimeToSystemTime(date, &local) && LocalTimeToUnixSeconds(clock, local, seconds);
}

}  // namespace

RECT CPlayListWnd::GetDrawRect(const RECT& cell, int depth) noexcept {
    RECT rect = ClipToRows(cell);
    rect.left += m_leftMargin + Style().GetLevelIndent(depth);
    rect.right -= m_rightMargin;
    return rect;
}

RECT CPlayListWnd::ClipToRows(const RECT& cell) noexcept {
    // The one column follows the panel's width, and the vertical bar comes and goes with the
    // rows: what lies under the bar is cut off at the control's client edge, not hidden.
    // The control's rows area is its client area as its last layout found it.
    RECT rect = cell;
    if (CReportCtrl3* ctrl = GetReportCtrl()) {
        const LONG right = ctrl->Model().GetRowsArea().right;
        if (right > 0 && rect.right > right) rect.right = right;
    }
    return rect;
}

// --- Clicks -------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnRowClick(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record || record->row < 0) return 0;
    const HRPTITEM row = record->item ? record->item : ctrl->Model().GetItemHandle(record->row);
    if (!row) return 0;
    const long kind = GetNodeType(ctrl, row);

    if (record->keyFlags & (kKeyShift | kKeyControl)) {
        // The control's own multiple selection is what local files and cloud tasks get.
        if (kind == NODE_LOCALFILE || kind == NODE_CLOUDTASK) return 0;
        if (record->keyFlags & kKeyShift) SelectRangeOfTops(row);
        else SelectGroupOnCtrlClick(row);
        m_clickRow = row;
        return 0;
    }

    m_clickRow = row;
    SetFollowPlaying(false);
    const int part = record->part;
    if (IsGroupRowId(kind) && m_listType != LISTTYPE_LIVETV && part != kPartTreeBox && part != kPartDelete) {
        return 0;
    }

    if (m_listType == LISTTYPE_LIVETV) {
        switch (part) {
        case kPartNone:
        case kPartTreeBox: ExpandItem(ctrl, row, 2, false); return 0;
        case kPartFavoriteButton: return OnFavoriteButton(ctrl, row);
        case kPartPlayChannel: PlayChannelRow(ctrl, row); return 0;
        case kPartBooking: BookProgramme(ctrl, row); return 0;
        case kPartEmptyPageTry: return OnEmptyPageRetry();
        default: return 0;
        }
    }

    AliveGuard alive(*this);
    switch (part) {
    case kPartFavoriteButton: {
        SendStatistics(SysAllocString(kStatFavoriteButton));
        if (!alive || !(ctrl = GetReportCtrl()) || !IsActionAvailable(ctrl, row, kActionFavorite)) return 0;
        if (!alive || !(ctrl = GetReportCtrl())) return 0;
        CComPtr<IChannelInfo> channel;
        if (FAILED(QueryRowNode(ctrl, row, &channel)) || !channel) return 0;
        long id = 0;
        VARIANT_BOOL programme = VARIANT_FALSE;
        channel->GetId(&id);
        channel->GetIsCollection(&programme);
        const bool held = IsFavoriteRecord(id, programme);
        if (!alive || !(ctrl = GetReportCtrl())) return 0;
        return ChangeFavorite(ctrl, row, !held);
    }
    case kPartDelete:
        SendStatistics(SysAllocString(kStatClearGroup));
        if (!alive) return 0;
        if (IsGroupRowId(kind)) ClearGroup(row);
        else DeleteItem(row, -1);
        return 0;
    case kPartPlayButton:
        SendStatistics(SysAllocString(kStatContinueButton));
        if (alive && (ctrl = GetReportCtrl()) && IsActionAvailable(ctrl, row, kActionPlay) && alive) {
            HandleMenuCmd(kCommandPlay);
        }
        return 0;
    case kPartReverseButton:
        SendStatistics(SysAllocString(kStatReverseButton));
        if (alive && (ctrl = GetReportCtrl()) && IsActionAvailable(ctrl, row, kActionReverse) && alive) {
            HandleMenuCmd(kCommandReverse);
        }
        return 0;
    case kPartEmptyListLink: {
        SendStatistics(SysAllocString(kStatEmptyListLink));
        CComPtr<IDispatch> mainWindow;
        if (!alive || FAILED(GetMainWindow(&mainWindow)) || !mainWindow) return 0;
        VARIANT tab;
        VariantInit(&tab);
        tab.vt = VT_BSTR;
        tab.bstrVal = SysAllocString(kChoiceTab);
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = InvokeScriptMember(mainWindow, kScriptSetSelectedTabName, DISPATCH_METHOD, &tab, 1, &result);
        if (FAILED(hr)) DebugTrace(L"PlayList: the main window did not switch to the choice tab (0x%08lx)", hr);
        VariantClear(&result);
        VariantClear(&tab);
        return 0;
    }
    case kPartRetryLink: {
        const HRPTITEM parent = ctrl->Model().GetNextItem(row, RPTGN_PARENT);
        CComPtr<ICloudTaskInfo> folder;
        long id = 0;
        if (parent && SUCCEEDED(QueryRowNode(ctrl, parent, &folder)) && folder) folder->GetId(&id);
        if (id != 0) StartItemDownload(ctrl, parent, id, 0, false, true);
        return 0;
    }
    default:
        ExpandItem(ctrl, row, 2, false);
        return 0;
    }
}

void CPlayListWnd::ClearGroup(HRPTITEM group) noexcept {
    CReportCtrl3* ctrl = GetReportCtrl();
    if (!ctrl || !group) return;
    // Each member goes through its own record: the host reports the removal and the row goes
    // then (the emptied group with the last one), so a reload finds nothing to bring back.
    AliveGuard alive(*this);
    for (HRPTITEM member = ctrl->Model().GetNextItem(group, RPTGN_CHILD); member;) {
        const HRPTITEM next = ctrl->Model().GetNextItem(member, RPTGN_NEXT);
        DeleteItem(member, -1);
        if (!alive || !(ctrl = GetReportCtrl())) return;
        member = next;
    }
}

LRESULT CPlayListWnd::OnRowDoubleClick(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    SetFollowPlaying(false);
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record || record->row < 0) return 1;
    switch (record->part) {
    case kPartDelete:
    case kPartPlayButton:
    case kPartReverseButton:
    case kPartFavoriteButton:
    case kPartPinButton: return 1;  // the single click ran the button already
    default: break;
    }
    CReportModel& model = ctrl->Model();
    const HRPTITEM row = record->item ? record->item : model.GetItemHandle(record->row);
    if (!row) return 1;
    const long kind = GetNodeType(ctrl, row);
    const bool liveHeader = m_listType == LISTTYPE_LIVETV && (kind == ROW_EPGDAY || kind == ROW_FOLDERHEADER);
    if (IsGroupRowId(kind) && !liveHeader) {
        model.Expand(row, 2, FALSE);
        const bool open = model.IsItemExpanded(model.GetItemIndex(row)) != FALSE;
        try {
            SendStatistics(SysAllocString(MakeGroupStateKey(kind, open, false).c_str()));
        } catch (...) {
            DebugTrace(L"PlayList: the group's usage key was not sent: out of memory");
        }
        return 1;
    }
    const int level = GetItemLevel(ctrl, row);
    switch (m_listType) {
    case LISTTYPE_RECENT: {
        const HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
        if (parent && GetNodeType(ctrl, parent) == WatchGroupUnWatch) PlayChannelById(ctrl, row);
        else PlayItem(ctrl, row, true, true);
        break;
    }
    case LISTTYPE_LOCALFILES: {
        const int depth = model.GetItemLevel(model.GetItemIndex(row));
        const bool folder = level == ROWLEVEL_PARENT;
        if (!folder || (model.ItemHasChildren(row) && depth <= 2)) PlayItem(ctrl, row, true, true);
        break;
    }
    case LISTTYPE_FAVORITES:
        if (kind != ROW_LOCALFOLDER) PlayChannelById(ctrl, row);
        break;
    case LISTTYPE_LIVETV:
        if (level == ROWLEVEL_PARENT) {
            if (kind == NODE_TVCHANNEL) PlayChannelRow(ctrl, row);
            else if (kind == ROW_EPGDAY) ToggleItemExclusive(ctrl, row);
            else if (kind == ROW_FOLDERHEADER) ToggleItem(ctrl, row);
        } else if (kind != ROW_LIVELOADING && kind != ROW_EPGPLACEHOLDER && kind != ROW_EMPTYPAGE) {
            PlayGuideProgramme(ctrl, row);
        }
        break;
    default: break;
    }
    return 1;
}

void CPlayListWnd::PlayGuideProgramme(CReportCtrl3* ctrl, HRPTITEM row) noexcept {
    if (!ctrl || !m_channelManager) return;
    RPTITEM item;
    item.mask = RPTIF_KEY | RPTIF_NUMBERS;
    item.row = ctrl->Model().GetItemIndex(row);
    item.subitem = 0;
    if (item.row < 0 || !ctrl->Model().GetItem(&item)) return;
    long lookBack = 0;
    DATE nowDate = 0;
    m_channelManager->GetGuideLookBack(static_cast<long>(item.key), &lookBack);
    m_channelManager->GetServerTime(&nowDate);
    LONGLONG start = 0, end = 0, now = 0;
    SYSTEMTIME nowLocal{};
    if (!GuideSeconds(m_groupClock, item.real1, &start) || !GuideSeconds(m_groupClock, item.real2, &end) ||
        !GuideSeconds(m_groupClock, nowDate, &now) || !VariantTimeToSystemTime(nowDate, &nowLocal)) {
        VYRO_LOG(2, L"Ctime error");
        return;
    }
    const bool playback = item.number2 != 0;
    if (lookBack < 1) {
        if (now > end) {
            if (playback) PlayProgramme(row);
        } else if (start <= now) {
            PlayChannelRow(ctrl, row);
        }
        return;
    }
    // Midnight lookBack - 1 days before today.
    const LONGLONG timeOfDay = nowLocal.wHour * 3600LL + nowLocal.wMinute * 60LL + nowLocal.wSecond;
    const LONGLONG limit = now - ((lookBack - 1) * 86400LL + timeOfDay);
    if (start < limit && playback) PlayProgramme(row);
}

// --- Selection ------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnSelectionChanged(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record) return 0;
    const HRPTITEM row = record->item ? record->item : ctrl->Model().GetItemHandle(record->row);
    const long kind = GetNodeType(ctrl, row);
    if (!row || kind == NODE_RECOMMENDED || kind == 0) return 1;
    if (IsGroupRowId(kind) || GetTopLevelItem(ctrl, row) != row) return 1;
    if ((static_cast<UINT>(record->value) & ROWSTATE_SELECTED) || KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT)) return 1;
    // A top row deselected by a plain click is no longer selected as a whole.
    ctrl->Model().ClearItemFlags(row, kSelectedAsWhole);
    return 1;
}

LRESULT CPlayListWnd::OnSelCount(int, NMHDR*, BOOL& handled) {
    handled = TRUE;
    return 0;
}

// --- Keys -----------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnRowKeyDown(int id, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record) return 0;
    record->item = record->row >= 0 ? ctrl->Model().GetItemHandle(record->row) : nullptr;
    switch (record->keyFlags) {
    case VK_RETURN:
        if (record->item) PlayItem(ctrl, record->item, true, false);
        return 1;
    case VK_RIGHT: {
        // A key record carries the key code where a mouse record has its modifier flags.
        NMREPORT click = *record;
        click.hdr.code = RPTN_CLICK;
        click.keyFlags = HeldModifierFlags();
        BOOL clickHandled = TRUE;
        OnRowClick(id, &click.hdr, clickHandled);
        return 1;
    }
    default: return 0;
    }
}

// --- Expansion --------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnItemExpanding(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record) return 0;
    CReportModel& model = ctrl->Model();
    const HRPTITEM row = record->item ? record->item : model.GetItemHandle(record->row);
    if (!row) return 0;
    HRPTITEM parent = model.GetNextItem(row, RPTGN_PARENT);
    if (!parent) parent = RPTI_ROOT;
    AliveGuard alive(*this);
    for (HRPTITEM sibling = model.GetNextItem(parent, RPTGN_CHILD); sibling;) {
        const HRPTITEM next = model.GetNextItem(sibling, RPTGN_NEXT);
        if (sibling != row && model.IsItemExpanded(model.GetItemIndex(sibling))) {
            model.Expand(sibling, 0, TRUE);
            if (!alive || !GetReportCtrl()) return 0;
            if (m_hotItem.row) m_hotItem.collapsed = 1;
        }
        sibling = next;
    }
    return 0;
}

LRESULT CPlayListWnd::OnItemExpanded(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!ctrl || !record) return 1;
    const HRPTITEM row = record->item ? record->item : ctrl->Model().GetItemHandle(record->row);
    if (m_hotItem.collapsed) KeepHotItemInView(ctrl, row, m_hotItem);
    RestoreVirtualPlaying();
    return 1;
}

// --- Hover, mouse leave, scrolling --------------------------------------------------------------

LRESULT CPlayListWnd::OnHoverChanged(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    auto* record = reinterpret_cast<NMREPORT*>(header);
    if (!record) return 1;
    m_hoverRow = record->item;
    AliveGuard alive(*this);
    if (!StartSlideAnimation(record->row) && alive) m_slideOffset = 0;
    return 1;
}

LRESULT CPlayListWnd::OnMouseLeave(int, NMHDR*, BOOL& handled) {
    handled = TRUE;
    StopHoverSlide();
    return 1;
}

void CPlayListWnd::StopHoverSlide() noexcept {
    m_hoverRow = nullptr;
    if (m_hWnd) KillTimer(kTimerSlide);
    m_slideOffset = 0;
}

LRESULT CPlayListWnd::OnListScroll(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    auto* record = reinterpret_cast<NMREPORTSCROLL*>(header);
    CReportCtrl3* ctrl = GetReportCtrl();
    if (record && record->bar == SB_VERT && ctrl && m_localManager) UpdateVisibleProgressTexts(ctrl);
    return 0;
}

// --- Row deletion -------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnDeleteItem(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    if (!header || !m_report || header->hwndFrom != m_report->m_hWnd) return 0;
    const auto* record = reinterpret_cast<const NMREPORT*>(header);
    if (const HRPTITEM row = record->item) {
        if (row == m_expandingRow) SetExpandingItem(nullptr);
        if (row == m_clickRow) m_clickRow = nullptr;
        // The slide of a row that goes stops with it: no later tick may touch it.
        if (row == m_hoverRow) StopHoverSlide();
        if (row == m_hotItem.row) ResetHotItem();
        if (row == m_lastToggledRow) m_lastToggledRow = nullptr;
        if (row == m_fillingGroup) m_fillingGroup = nullptr;
        if (row == m_accordionRow) m_accordionRow = nullptr;
        m_paintCache.ForgetRow(row);
        // The animation callback finds its row by handle; 0 would name every target.
        const int target = static_cast<int>(reinterpret_cast<INT_PTR>(row));
        if (target != 0) {
            if (CxImage* loading = Style().GetLoadingImage()) loading->RemoveAnimTarget(target);
        }
    }
    if (auto* node = reinterpret_cast<IDispatch*>(record->lParam)) node->Release();
    return 0;
}

// --- Drawing requests -----------------------------------------------------------------------------

LRESULT CPlayListWnd::OnDrawItem(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORTDRAW*>(header);
    if (!ctrl || !record || !record->cell.item || !record->cell.canvas) return 1;
    const RPTITEM& item = *record->cell.item;
    const RECT cell{record->cell.left, record->cell.top, record->cell.right, record->cell.bottom};
    const HRPTITEM row = ctrl->Model().GetItemHandle(item.row);
    const RECT rect = GetDrawRect(cell, item.level);
    switch (GetItemLevel(ctrl, row)) {
    case ROWLEVEL_PARENT: DrawParentRow(ctrl, row, record->cell.canvas, item, rect); break;
    case ROWLEVEL_LEAF: DrawChildRow(ctrl, row, record->cell.canvas, item, rect); break;
    default: break;
    }
    return 1;
}

LRESULT CPlayListWnd::OnPrePaintRow(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORTDRAW*>(header);
    if (!ctrl || !record || !record->rowBk.rowItem || !record->rowBk.canvas) return 1;
    CGfxCanvas* canvas = record->rowBk.canvas;
    // The kind painting keeps: a row's background is painted on every frame of the slide.
    const PlayListRowFacts* facts = GetRowPaintFacts(ctrl, record->rowBk.item);
    const long kind = facts ? facts->kind : 0;
    if (kind == 0) return 1;
    // The page rows cover the whole view, whatever their own rectangle.
    if (kind == ROW_LIVELOADING || (kind == ROW_EMPTYPAGE && m_listType == LISTTYPE_LIVETV)) {
        RECT client{};
        ctrl->GetClientRect(&client);
        const bool loading = kind == ROW_LIVELOADING;
        FillRect(canvas, client, loading ? kLiveLoadingFill : kLiveEmptyFill);
        DrawCentred(canvas, Style().GetImage(loading ? kPlImageLoadingTV : kPlImageEmptyTVBK, 0), client);
        return 1;
    }
    const RECT row = ClipToRows(RECT{record->rowBk.left, record->rowBk.top, record->rowBk.right, record->rowBk.bottom});
    const RECT rect{row.left + m_leftMargin, row.top, row.right - m_rightMargin, row.bottom};
    const UINT state = record->rowBk.rowItem->state;
    const int depth = record->rowBk.rowItem->level;
    const bool selected = (state & RPTIS_SELECTED) != 0;
    if (selected || ((state & RPTIS_EXPANDED) && depth == 2)) {
        if (!Style().DrawStretched(canvas, kPlImageItemSelectBackground, 0, rect)) {
            FillRect(canvas, rect, selected ? Style().GetColor(kPlColorItemBg, 2) : Style().GetColor(kPlColorItemExpandBg, 0));
        }
    } else if (state & RPTIS_HOT) {
        FillRect(canvas, rect, Style().GetColor(kPlColorItemBg, 1));
    } else if (depth >= 3) {
        FillRect(canvas, rect, Style().GetColor(kPlColorSubItemPreSelectBg, 0));
    }
    return 1;
}

LRESULT CPlayListWnd::OnDrawEmpty(int, NMHDR*, BOOL& handled) {
    // The panel shows its own empty pages as rows; the control's text never shows.
    handled = TRUE;
    return 1;
}

LRESULT CPlayListWnd::OnDrawPinnedRow(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* record = reinterpret_cast<NMREPORTDRAW*>(header);
    if (!ctrl || !record || !record->pinned.canvas) return 1;
    CxImage* shadow = Style().GetImage(kPlImagePreviewBottom, 0);
    if (!shadow || !shadow->IsValid()) return 1;
    RECT target = record->pinned.rect;
    target.left += m_leftMargin - ctrl->Model().GetItemHeight();
    target.right -= m_rightMargin;
    target.bottom += shadow->GetHeight();
    StretchImage(record->pinned.canvas, shadow, target);
    return 1;
}

LRESULT CPlayListWnd::OnPostPaint(int, NMHDR*, BOOL& handled) {
    handled = TRUE;
    return 1;
}

// --- Hit tests --------------------------------------------------------------------------------------

LRESULT CPlayListWnd::OnHitTestPart(int, NMHDR* header, BOOL& handled) {
    handled = TRUE;
    CReportCtrl3* ctrl = GetReportCtrl();
    auto* hit = reinterpret_cast<RPTHITTESTINFO*>(header);
    if (!ctrl || !hit || hit->row < 0) return 0;
    const HRPTITEM row = hit->item ? hit->item : ctrl->Model().GetItemHandle(hit->row);
    if (!row) return 0;
    hit->item = row;
    // The tree depth, as drawing takes it: a point hits what is drawn.
    const RECT rect = GetDrawRect(hit->rect, ctrl->Model().GetItemLevel(hit->row));
    // The playing mark is drawn across the row's left edge: a point on it is the row's.
    RECT test = rect;
    if (CxImage* mark = Style().GetImage(kPlImagePlayingStatus, 1)) test.left -= mark->GetWidth();
    if ((hit->flags & RPTHT_ONEXTRA) || !PtInRect(&test, hit->pt)) return 0;
    // What is laid out from the row's right end (the toolbar, the end buttons) is drawn in the
    // cell cut at the rows area, the vertical bar covering the rest: it is found in that cell.
    const RECT cell = hit->rect;
    hit->rect = ClipToRows(cell);
    long part = 0;
    switch (GetItemLevel(ctrl, row)) {
    case ROWLEVEL_PARENT: part = HitTestParentRow(ctrl, hit, rect); break;
    case ROWLEVEL_LEAF: part = HitTestChildRow(ctrl, hit, rect); break;
    default: break;
    }
    hit->rect = cell;
    return part;
}
