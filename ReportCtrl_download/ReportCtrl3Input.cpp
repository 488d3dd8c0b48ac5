// The report control answering the user: clicks, double clicks, the rubber band, hover
// tracking, the wheel, the vertical scroll bar, the keyboard, the dialog code and the header.
#include "ReportCtrl_download/ReportCtrl3.h"

#include <windowsx.h>

#include <algorithm>

#include "ReportCtrl_download/CoolSB.h"
#include "module/HostLog.h"

namespace {
constexpr int kTextBufferLength = 256;

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the value
// negative; the toggle bit at the bottom plays no part.
bool KeyHeld(int key) noexcept { return GetKeyState(key) < 0; }
}  // namespace

RPTHITTESTINFO CReportCtrl3::HitTestAt(int x, int y) noexcept {
    RPTHITTESTINFO hit;
    hit.pt = POINT{x, y};
    m_model.HitTest(&hit);
    return hit;
}

// The owner's answer comes back to the caller, and the mouse handlers take a nonzero one to mean
// that their own handling should stop.
LRESULT CReportCtrl3::NotifyHit(UINT code, UINT keys, const RPTHITTESTINFO& hit) noexcept {
    NMREPORT record = m_model.MakeNotify(code, keys, hit);
    return m_model.Notify(&record.hdr);
}

LRESULT CReportCtrl3::NotifyColumn(UINT code, int column) noexcept {
    NMREPORTCOLUMN record{};
    record.hdr.code = code;
    record.column = column;
    return m_model.Notify(&record.hdr);
}

void CReportCtrl3::RepaintRow(int row) noexcept {
    m_model.RedrawItems(row, RPT_NOROW);
}

// --- Mouse ---------------------------------------------------------------------------------

void CReportCtrl3::SelectFromPress(UINT keys, int position) noexcept {
    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    // Shift alone selects from the anchor to the pressed row and returns before the anchor is
    // moved, so the next Shift press starts from the same place. With the anchor at 3, a press on
    // 7 covers 3 to 7 and a following press on 5 covers 3 to 5. The other three cases move the
    // anchor to the pressed row.
    if (shift && !ctrl) {
        m_model.SetSelection(position, m_model.GetSelectionAnchor(), TRUE, FALSE, FALSE, TRUE);
        return;
    }
    if (ctrl && !shift) m_model.SetSelection(position, position, TRUE, TRUE, TRUE, TRUE);
    else if (ctrl && shift) m_model.SetSelection(position, m_model.GetSelectionAnchor(), TRUE, TRUE, FALSE, TRUE);
    else m_model.SetSelection(position, position, TRUE, FALSE, FALSE, TRUE);
    m_model.SetSelectionAnchor(position);
}

LRESULT CReportCtrl3::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT keys = static_cast<UINT>(wParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // With the capture held, the button release arrives here even when the mouse has left the
    // window, and OnLButtonUp can end the press.
    SetCapture();
    ::SetFocus(m_hWnd);
    if (const MSG* msg = GetCurrentMessage()) RelayToolTipEvent(*msg, reinterpret_cast<UINT_PTR>(this));
    const RPTHITTESTINFO hit = HitTestAt(x, y);
    m_buttonDown = true;
    m_hoverHit = hit;
    // Remembers where a rubber band would start. A press that hit no row takes the row
    // RowFromPoint gives, and m_sliderStartOutside records this so that SliderRelease can tell a
    // plain click in the empty area from a drag.
    if (m_model.GetProperties().sliderSelect) {
        m_sliderStart = POINT{x, y};
        m_sliderStartRow = hit.row;
        m_sliderStartOutside = hit.row == RPT_NOROW;
        if (m_sliderStartOutside) m_sliderStartRow = m_model.RowFromPoint(x, y);
    }
    // hit.headerPos is a place in the display order, while flags are kept by column id, so it is
    // translated for the test. The focused column itself is stored as the place, with -1 for no
    // cell.
    const int column = m_model.GetColumnAtHeaderPos(hit.headerPos);
    const bool focusable = column >= 0 && !(m_model.Columns()[column].flags & RPTCF_NOFOCUS);
    m_model.SetFocusedColumn((m_model.GetStyle() & RPTS_CELLFOCUS) && focusable ? hit.headerPos : -1);
    // A press is meant for the list: the hover tool gives way until the mouse rests again.
    if (m_pHoverTool) m_pHoverTool->RemoveTool();
    if (hit.row != RPT_NOROW) {
        // Hits name a row by index, but selection and anchor count in shown positions, so the row
        // is converted before use.
        SelectFromPress(keys, m_model.IndexToPosition(hit.row));
    } else {
        m_model.ClearSelection(TRUE);
    }
    // A click answered on button down ends here; nothing expanded, so nothing is said of it.
    if (m_model.GetProperties().clickOnDown && NotifyHit(RPTN_CLICK, keys, hit) != 0) return 0;
    return DefWindowProc();
}

// Selects the rows between the start of the rubber band and its release. Both ends are row indices
// until the final call turns them into positions.
void CReportCtrl3::SliderRelease(int x, int y) noexcept {
    // Tested at x = 0 so that only the height matters: a release to the right of the columns still
    // counts for the row at that height.
    const RPTHITTESTINFO hit = HitTestAt(0, y);
    m_sliderEnd = POINT{x, y};
    const int endRow = hit.row != RPT_NOROW ? hit.row : m_model.RowFromPoint(x, y);
    if (m_sliderStartRow < 0 || endRow < 0) return;
    // A click in the empty area below the rows selects nothing.
    if (m_sliderStartOutside && hit.row == RPT_NOROW && y >= 1 && m_sliderStartRow == endRow) return;
    m_model.ClearSelection(FALSE);
    m_model.SetSelection(m_model.IndexToPosition(m_sliderStartRow), m_model.IndexToPosition(endRow), TRUE, TRUE, TRUE, TRUE);
}

LRESULT CReportCtrl3::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT keys = static_cast<UINT>(wParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    ::ReleaseCapture();
    if (const MSG* msg = GetCurrentMessage()) RelayToolTipEvent(*msg, reinterpret_cast<UINT_PTR>(this));
    const bool slider = m_model.GetProperties().sliderSelect;
    // The band's rectangle is invalidated before it is emptied; the other way round the drawn band
    // would stay on the screen.
    if (slider) {
        ::InvalidateRect(m_hWnd, &m_sliderRect, TRUE);
        SetRectEmpty(&m_sliderRect);
    }
    // The key state of a button release lists what is still held, so a click is reported only with
    // no Shift, Ctrl or other button down. m_buttonDown also demands that the press began in this
    // window.
    if (keys == 0 && m_buttonDown) {
        // With clickOnDown set, OnLButtonDown has already told the owner of this click, and a
        // second notice would double it.
        if (!m_model.GetProperties().clickOnDown) {
            const RPTHITTESTINFO hit = HitTestAt(x, y);
            if (hit.row != RPT_NOROW) NotifyHit(RPTN_CLICK, keys, hit);
        }
        if (slider) SliderRelease(x, y);
    } else if (m_buttonDown && m_pHoverTool) {
        const RPTHITTESTINFO hit = HitTestAt(x, y);
        if (hit.row != RPT_NOROW) FeedHoverTool(hit.row);
    }
    m_buttonDown = false;
    if (m_model.GetHotRow() != RPT_NOROW && m_hotPart != 1) RepaintRow(m_model.GetHotRow());
    if (slider) {
        // The start row goes back to RPT_NOROW so that the next press begins without the ends of
        // this band.
        m_sliderStart = m_sliderEnd = POINT{0, 0};
        m_sliderStartRow = RPT_NOROW;
    }
    return DefWindowProc();
}

LRESULT CReportCtrl3::OnLButtonDblClk(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    SetRectEmpty(&m_sliderRect);
    const RPTHITTESTINFO hit = HitTestAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // Here a nonzero answer means the owner has dealt with the double click, and the tree is left
    // as it is.
    if (NotifyHit(RPTN_DBLCLICK, static_cast<UINT>(wParam), hit) != 0) return DefWindowProc();
    if (!(m_model.GetStyle() & (RPTS_TREE | RPTS_EDITTREE)) || hit.row < 0) return 0;
    const HRPTITEM item = m_model.GetItemHandle(hit.row);
    if (!m_model.ItemHasChildren(item)) return 0;
    // Must be read before Expand changes it, since afterwards a collapse could no longer be told
    // from an expansion.
    const bool wasExpanded = m_model.IsItemExpanded(hit.row) != FALSE;
    // An expansion reports itself; a collapse does not, and the owners keep their rows in view on it.
    if (m_model.Expand(item, 2, TRUE) && wasExpanded) {
        NMREPORT record = m_model.MakeNotify(RPTN_ITEMEXPANDED, hit.row, hit.subitem, 0, 0);
        m_model.Notify(&record.hdr);
    }
    return 0;
}

LRESULT CReportCtrl3::OnRButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT keys = static_cast<UINT>(wParam);
    ::SetFocus(m_hWnd);
    // As on a left press, the hover tool is taken away before the owner hears of the click and may
    // open something of its own.
    if (m_pHoverTool) m_pHoverTool->RemoveTool();
    const RPTHITTESTINFO hit = HitTestAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (NotifyHit(RPTN_RCLICK, keys, hit) != 0) return DefWindowProc();
    if (hit.row == RPT_NOROW) {
        m_model.ClearSelection(TRUE);
        return 0;
    }
    const int position = m_model.IndexToPosition(hit.row);
    const bool modified = (keys & (MK_SHIFT | MK_CONTROL)) != 0;
    RPTITEM state;
    state.mask = RPTIF_STATE;
    state.row = hit.row;
    // With rows 2 to 4 selected, a press on 3 keeps all three, while a press on 8 selects 8 alone.
    // If the state can't be read, the row counts as not selected. With Shift or Ctrl held the
    // selection isn't touched at all.
    const bool selected = m_model.GetItem(&state) && (state.state & RPTIS_SELECTED);
    // A right click inside a multiple selection keeps it, for the context menu.
    if (!modified && (m_model.GetSelectedCount() < 2 || !selected)) {
        m_model.SetSelection(position, position, TRUE, FALSE, FALSE, TRUE);
        m_model.SetSelectionAnchor(position);
    }
    return 0;
}

void CReportCtrl3::SliderDrag(int x, int y) noexcept {
    if (m_pHoverTool) m_pHoverTool->RemoveTool();
    RECT old;
    // The old band is worked out from the previous end point and invalidated before m_sliderEnd is
    // overwritten; otherwise its outline would stay behind when the band shrinks.
    NormaliseSliderRect(m_sliderStart, m_sliderEnd, &old);
    ::InvalidateRect(m_hWnd, &old, TRUE);
    m_sliderEnd = POINT{x, y};
    // While the mouse is captured, points outside the client area arrive too; the end is held
    // inside it.
    m_model.ClampPointToClient(&m_sliderEnd);
    NormaliseSliderRect(m_sliderStart, m_sliderEnd, &m_sliderRect);
    ::InvalidateRect(m_hWnd, &m_sliderRect, TRUE);
}

// Moves the hot row to the row at this point. Leaving the rows repaints the old hot row, staying
// on a row repaints it only if the part under the mouse changed, and entering another row repaints
// both and tells the owner. OnMouseMove and CheckHover both end up here.
void CReportCtrl3::HoverMove(UINT keys, int x, int y) noexcept {
    const RPTHITTESTINFO hit = HitTestAt(x, y);
    const int hot = m_model.GetHotRow();
    if (hit.row == RPT_NOROW) {
        RECT rect;
        if (hot != RPT_NOROW && m_model.GetItemRect(hot, -1, &rect, 0)) ::InvalidateRect(m_hWnd, &rect, FALSE);
        m_model.SetHotRow(RPT_NOROW);
    } else if (hit.row == hot) {
        // Compares with the part of the previous call, so m_hotPart may be updated only further
        // down.
        if (hit.part != m_hotPart) RepaintRow(hot);
    } else {
        if (hot != RPT_NOROW) RepaintRow(hot);
        RepaintRow(hit.row);
        // The owner is told before SetHotRow, so while it handles this notice the model still
        // gives the previous hot row.
        NotifyHit(RPTN_HOVERCHANGED, keys, hit);
    }
    if (hit.row != RPT_NOROW) {
        m_hotPart = hit.part;
        m_model.SetHotRow(hit.row);
        m_hoverHit = hit;
        wchar_t text[kTextBufferLength] = {};
        RPTITEM cell;
        cell.mask = RPTIF_TEXT | RPTIF_STATE;
        cell.row = hit.row;
        cell.subitem = hit.subitem;
        cell.text = text;
        cell.textMax = kTextBufferLength;
        // The mask is tested again after GetItem because the text counts only if the flag is still
        // set on return; an empty cell is passed over too.
        if ((hit.flags & RPTHT_ONTEXT) && m_model.GetItem(&cell) && (cell.mask & RPTIF_TEXT) && text[0]) OnHoverItemText(cell);
        if (m_listKind == kReportListFinished && hit.row >= 0) {
            // The owner may destroy the control while it handles this notice. The guard notices
            // that, and the method returns without touching a member again.
            AliveGuard alive(*this);
            NotifyHit(RPTN_MOUSEMOVE, keys, hit);
            if (!alive) return;
        }
    }
    if (hit.part == 1) FeedHoverTool(m_model.GetHotRow());
    VYRO_LOG(1, L"CReportCtrl3.ItemMouseOver");
}

// Keeps the item handle and the screen band along with the row passed to the tool. CheckHover
// compares all three later to see whether the tool still stands over the same item in the same
// place.
void CReportCtrl3::FeedHoverTool(int row) noexcept {
    if (!m_pHoverTool) return;
    m_hoverItem = row >= 0 ? m_model.GetItemHandle(row) : nullptr;
    m_hoverBand = HoverBand(row);
    m_pHoverTool->OnOwnerMouseMove(1, row >= 0 ? row : kHoverToolNoItem, &m_hoverBand);
}

// Returns the screen rectangle the tool is to keep clear of, or an empty one when the row is
// negative or has no rectangle.
RECT CReportCtrl3::HoverBand(int row) noexcept {
    RECT band{};
    if (row < 0 || !m_model.GetItemRect(row, -1, &band, 0)) return RECT{};
    // The row below is where the mouse goes next: a card over it would take the click.
    const int below = m_model.PositionToIndex(m_model.IndexToPosition(row) + 1);
    RECT next{};
    // Rows at heights 40 to 60 and 60 to 80 give one band from 40 to 80. Without a row below, the
    // band is the row alone.
    if (below >= 0 && m_model.GetItemRect(below, -1, &next, 0)) UnionRect(&band, &band, &next);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&band), 2);
    return band;
}

bool CReportCtrl3::ToolShowsRow() const noexcept {
    return m_pHoverTool && m_pHoverTool->GetCurrentItem() != kHoverToolNoItem;
}

// At most one check is owed at a time, so a run of model changes costs a single CheckHover. The
// flag takes the result of the posting: if that fails, the next change tries again.
void CReportCtrl3::ScheduleHoverCheck() noexcept {
    // Worked out later, not here: the model is in the middle of a change, and the check tells
    // the owner of a new hot row.
    if (m_hoverCheckOwed) return;
    // While drawing is off the user sees no row move, and turning it on checks (OnSetRedraw);
    // the hover tool names its row by index and may now stand over another: it is checked.
    if (!m_drawingOn && !(ToolShowsRow())) {
        m_hoverCheckAfterRedraw = true;
        return;
    }
    m_hoverCheckOwed = PostDeferredWork();
}

void CReportCtrl3::CheckHover() noexcept {
    // Hidden, the window is under no mouse; where the mouse is is a round trip to learn.
    const bool shown = ::IsWindowVisible(m_hWnd) != FALSE;
    POINT screen{};
    if (shown && !::GetCursorPos(&screen)) return;
    // The screen point is kept for the window tests, and a copy is turned into client coordinates
    // for the hit test.
    POINT point = screen;
    ::ScreenToClient(m_hWnd, &point);
    // Asking the window system which window is under the mouse is a round trip: a mouse outside
    // the window's rectangle is not over it.
    RECT window{};
    const bool over = shown && ::GetWindowRect(m_hWnd, &window) && ::PtInRect(&window, screen) && ::WindowFromPoint(screen) == m_hWnd;
    RPTHITTESTINFO hit;
    // Stays this way when the mouse is elsewhere or the window is hidden, so the comparison below
    // fails and a shown tool is removed.
    hit.row = RPT_NOROW;
    if (over) hit = HitTestAt(point.x, point.y);
    // The tool is about a row by its index and stands by its place: after a scroll or a change
    // of rows either may now be another row's, or the row may be gone.
    if (ToolShowsRow()) {
        const RECT band = HoverBand(hit.row);
        // The index alone isn't enough. If row 5 is deleted and the next item slides into its
        // place, index and band both still match and only the handle differs; after a scroll it is
        // the band that differs.
        const bool same = hit.row >= 0 && hit.row == m_pHoverTool->GetCurrentItem() &&
                          m_model.GetItemHandle(hit.row) == m_hoverItem && EqualRect(&band, &m_hoverBand);
        if (!same) m_pHoverTool->RemoveTool();
    }
    if (!over || !(m_model.GetStyle() & RPTS_HOVERTRACK)) return;
    // OnMouseMove tracks hover only with nothing held, and this call passes 0 for the keys, so the
    // buttons have to be asked for here.
    const bool buttons = (KeyHeld(VK_LBUTTON) || KeyHeld(VK_RBUTTON) || KeyHeld(VK_MBUTTON));
    if (!buttons) HoverMove(0, point.x, point.y);
}

LRESULT CReportCtrl3::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT keys = static_cast<UINT>(wParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // A tracking request is used up when its message arrives. The flag keeps each mouse move from
    // making a new one while the last is still pending.
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        if (::TrackMouseEvent(&track)) m_tracking = true;
    }
    if (const MSG* msg = GetCurrentMessage()) RelayToolTipEvent(*msg, reinterpret_cast<UINT_PTR>(this));
    if (keys != 0 || !(m_model.GetStyle() & RPTS_HOVERTRACK)) {
        // The comparison is exact, so a drag with Shift, Ctrl or a second button held draws no
        // band. m_buttonDown leaves out a drag whose press began in another window.
        if (keys == MK_LBUTTON && m_model.GetProperties().sliderSelect && m_buttonDown) SliderDrag(x, y);
    } else {
        HoverMove(keys, x, y);
    }
    return DefWindowProc();
}

LRESULT CReportCtrl3::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // One computed position however many lines a notch is set to: a line count from the
    // registry can be huge, and one message per line would freeze the window for seconds.
    const int target = m_model.WheelScrollTarget(GET_WHEEL_DELTA_WPARAM(wParam), m_model.GetWheelScrollLines());
    // The model repaints what the scroll uncovers.
    if (target != m_model.GetScrollPixelPos(SB_VERT)) m_model.SetScrollPixelPos(SB_VERT, target);
    return DefWindowProc();
}

LRESULT CReportCtrl3::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int code = LOWORD(wParam);
    int track = HIWORD(wParam);
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        // The pixel range passes 16 bits with long lists: read the full tracking position.
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // The position must come from whichever scroll bar is in use, the system's or the CoolSB
        // one. If the read fails, the 16-bit value from the message stands; a position of 70000
        // would arrive there as 4464.
        const BOOL read = m_noCustomScrollbars ? ::GetScrollInfo(m_hWnd, SB_VERT, &info)
                                               : CoolSB_GetScrollInfo(m_hWnd, SB_VERT, &info);
        if (read) track = info.nTrackPos;
    }
    const int target = m_model.VScrollTarget(code, track);
    // A negative target means there is nothing to scroll to. The keyboard code sends WM_VSCROLL as
    // well, so paging, Home and End take this same path.
    if (target >= 0) m_model.SetScrollPixelPos(SB_VERT, target);
    return 0;
}

// --- Keyboard ------------------------------------------------------------------------------

void CReportCtrl3::MoveFocus(int target, bool ctrl, bool shift) noexcept {
    // Ctrl moves the focus without selecting, Shift stretches the selection from an anchor that
    // stays put, and a plain key selects the target alone. Except with Shift, the anchor follows
    // the focus the model reports after the change.
    if (ctrl) {
        m_model.SetSelection(target, target, FALSE, FALSE, FALSE, TRUE);
        m_model.SetSelectionAnchor(m_model.GetFocusedPosition());
    } else if (shift) {
        m_model.SetSelection(target, m_model.GetSelectionAnchor(), TRUE, FALSE, FALSE, TRUE);
    } else {
        m_model.SetSelection(target, target, TRUE, FALSE, FALSE, TRUE);
        m_model.SetSelectionAnchor(m_model.GetFocusedPosition());
    }
    // The focus is a shown position, while EnsureVisible takes a row index.
    m_model.EnsureVisible(m_model.PositionToIndex(m_model.GetFocusedPosition()), TRUE);
}

void CReportCtrl3::PageKey(bool down, bool ctrl, bool shift) noexcept {
    const int focus = m_model.GetFocusedPosition();
    int last = -1;
    m_model.CountRowsInView(true, nullptr, &last, false);
    int target;
    if (down) {
        // The first press goes to the last row in view; only when the focus is already there does
        // the list scroll. With rows 10 to 19 in view and the focus on 12, Page Down goes to 19,
        // and the next press scrolls a page and takes the new last row.
        if (focus == last) {
            // Sent and not posted: the scroll is finished when the call returns, so the count
            // after it sees the new rows.
            SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            m_model.CountRowsInView(true, nullptr, &last, false);
        }
        target = last;
    } else {
        int first = m_model.GetScrollPos(SB_VERT);
        if (focus == first) {
            SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
            first = m_model.GetScrollPos(SB_VERT);
        }
        // The smaller of the two keeps the target from lying past the last row in view.
        target = std::min(first, last);
    }
    if (ctrl) {
        m_model.SetSelection(target, target, FALSE, FALSE, FALSE, TRUE);
        m_model.SetSelectionAnchor(m_model.GetFocusedPosition());
        return;
    }
    // With Shift the selection runs from the anchor to the target and the anchor stays; otherwise
    // the target is selected alone and becomes the anchor.
    m_model.SetSelection(target, shift ? m_model.GetSelectionAnchor() : target, TRUE, FALSE, FALSE, TRUE);
    if (!shift) m_model.SetSelectionAnchor(target);
}

// Left and Right have three uses, tried in turn: walking the tree when no cell has the focus,
// moving the cell focus, and scrolling sideways. A tree key that finds nowhere to go, such as
// Right on an item without children, falls through to the next use.
void CReportCtrl3::TreeOrColumnKey(UINT key) noexcept {
    const int focus = m_model.GetFocusedPosition();
    const int row = focus >= 0 ? m_model.PositionToIndex(focus) : RPT_NOROW;
    if ((m_model.GetStyle() & (RPTS_TREE | RPTS_EDITTREE)) && m_model.GetFocusedColumn() == -1 && row >= 0) {
        const HRPTITEM item = m_model.GetItemHandle(row);
        const bool children = m_model.ItemHasChildren(item) != FALSE;
        HRPTITEM target = nullptr;
        if (key == VK_LEFT) {
            // Left first collapses an expanded item; on a collapsed or childless one it goes to
            // the parent. At the top level, where there is no parent, it goes to the band row if
            // the style has one.
            if (children && m_model.IsItemExpanded(row)) {
                m_model.Expand(item, 0, TRUE);
                return;
            }
            target = m_model.GetNextItem(item, RPTGN_PARENT);
            if (!target && (m_model.GetStyle() & RPTS_BANDROW)) {
                m_model.SetSelection(RPT_BANDROW, RPT_BANDROW, TRUE, FALSE, FALSE, TRUE);
                return;
            }
        } else if (children) {
            if (!m_model.IsItemExpanded(row)) {
                m_model.Expand(item, 1, TRUE);
                return;
            }
            // Right takes two presses on a collapsed item: the first expands it, and the next
            // moves to its child.
            target = m_model.GetNextItem(item, RPTGN_CHILD);
        }
        if (target) {
            const int targetRow = m_model.GetItemIndex(target);
            const int position = m_model.IndexToPosition(targetRow);
            m_model.SetSelection(position, position, TRUE, FALSE, FALSE, TRUE);
            m_model.EnsureVisible(targetRow, TRUE);
            return;
        }
    }
    if (m_model.GetStyle() & RPTS_CELLFOCUS) {
        const int count = m_model.GetShownColumnCount();
        auto focusable = [this](int headerPos) {
            const int column = m_model.GetColumnAtHeaderPos(headerPos);
            return column >= 0 && !(m_model.Columns()[column].flags & RPTCF_NOFOCUS);
        };
        int current = m_model.GetFocusedColumn();
        if (key == VK_LEFT) {
            // Stays -1 if no focusable column lies to the left, which gives up the cell focus and
            // lets the next Left act on the tree. With the focus on place 2 and place 1 marked
            // RPTCF_NOFOCUS, Left goes to 0, and a further Left to -1.
            int next = -1;
            for (int pos = current - 1; pos >= 0 && current > 0; --pos) {
                if (focusable(pos)) {
                    next = pos;
                    break;
                }
            }
            current = next;
        } else if (current >= count - 1) {
            current = count - 1;
        } else {
            // If no column further right can take the focus, current isn't changed and the focus
            // stays where it is.
            for (int pos = current + 1; pos < count; ++pos) {
                if (focusable(pos)) {
                    current = pos;
                    break;
                }
            }
        }
        m_model.SetFocusedColumn(current);
        m_model.EnsureColumnVisible(current);
        if (row >= 0) RepaintRow(row);
        return;
    }
    const RECT& rows = m_model.GetRowsArea();
    const int width = rows.right - rows.left;
    // One key press scrolls an eighth of the visible width, so 100 pixels in a view of 800. Near
    // the left edge the step shrinks to what is left: from 60 it goes to 0.
    const int step = width / 8;
    const int position = m_model.GetScrollPixelPos(SB_HORZ);
    if (key == VK_LEFT) {
        m_model.SetScrollPos(SB_HORZ, position - std::min(step, position));
    } else {
        // What still lies hidden on the right, and at least 0 for columns narrower than the view.
        // With 1000 pixels of columns, a view of 800 and a position of 150, 50 remain, so the step
        // is 50 and not 100.
        const int hidden = std::max(m_model.GetTotalColumnWidth() - width - position, 0);
        m_model.SetScrollPos(SB_HORZ, position + std::min(step, hidden));
    }
}

LRESULT CReportCtrl3::OnKeyDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT key = static_cast<UINT>(wParam);
    const int focus = m_model.GetFocusedPosition();
    NMREPORT record{};
    record.hdr.code = RPTN_KEYDOWN;
    record.keyFlags = key;
    record.hitFlags = HIWORD(lParam);
    // A negative focus is no shown position and can't be converted, so it goes to the owner as it
    // is.
    record.row = focus >= 0 ? m_model.PositionToIndex(focus) : focus;
    record.subitem = m_model.GetColumnAtHeaderPos(m_model.GetFocusedColumn());
    // In owner data mode lParam is left at zero instead of asking the model for item data.
    if (record.row >= 0 && !(m_model.GetStyle() & RPTS_OWNERDATA)) record.lParam = m_model.GetItemData(record.row);
    // The owner sees each key first, and a nonzero answer keeps the control from acting on it.
    if (m_model.Notify(&record.hdr) != 0) return DefWindowProc();
    const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    switch (key) {
    case VK_SPACE:
        // With Ctrl held this is the same call SelectFromPress makes for a Ctrl press; without it
        // only the fifth argument differs.
        m_model.SetSelection(focus, focus, TRUE, TRUE, ctrl, TRUE);
        return 0;
    case VK_UP:
        // Up stops at the band row where there is one, otherwise at the first row.
        if (focus > ((m_model.GetStyle() & RPTS_BANDROW) ? RPT_BANDROW : 0)) MoveFocus(focus - 1, ctrl, shift);
        return 0;
    case VK_DOWN: {
        if (focus >= m_model.GetShownCount() - 1) return 0;
        // Without a focus the first row is taken.
        const int from = focus == RPT_NOROW && !(m_model.GetStyle() & RPTS_BANDROW) ? RPT_BANDROW : focus;
        MoveFocus(from + 1, ctrl, shift);
        return 0;
    }
    case VK_PRIOR:
    case VK_NEXT:
        PageKey(key == VK_NEXT, ctrl, shift);
        return 0;
    case VK_HOME:
        if (focus > 0) {
            SendMessage(WM_VSCROLL, SB_TOP, 0);
            // The anchor has to be set before the selection call, which reads it back as the other
            // end of the range. Without Shift both ends are then row 0; with Shift the old anchor
            // stays and everything up to the top is taken. Ctrl moves only the focus, as in
            // MoveFocus.
            if (!shift) m_model.SetSelectionAnchor(0);
            m_model.SetSelection(0, m_model.GetSelectionAnchor(), ctrl ? FALSE : TRUE, FALSE, FALSE, TRUE);
        }
        break;
    case VK_END:
        if (focus < m_model.GetShownCount()) {
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
            const int last = m_model.GetShownCount() - 1;
            // As for Home, the anchor goes first so that without Shift the range is the last row
            // alone.
            if (!shift) m_model.SetSelectionAnchor(last);
            m_model.SetSelection(last, m_model.GetSelectionAnchor(), ctrl ? FALSE : TRUE, FALSE, FALSE, TRUE);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        TreeOrColumnKey(key);
        return 0;
    }
    return DefWindowProc();
}

// The owner may answer for the control; only a zero answer leads to the rules below.
LRESULT CReportCtrl3::OnGetDlgCode(UINT, WPARAM, LPARAM lParam, BOOL&) {
    NMREPORT record{};
    record.hdr.code = RPTN_GETDLGCODE;
    record.row = -1;
    record.subitem = -1;
    record.part = 1;
    record.lParam = lParam;
    if (const LRESULT answer = m_model.Notify(&record.hdr)) return answer;
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // lParam points to the message the dialog is asking about, and is null for a general question.
    // VK_LEFT to VK_DOWN are four consecutive codes, so the range test covers exactly the arrow
    // keys.
    if (msg && ((msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) || (msg->wParam >= VK_LEFT && msg->wParam <= VK_DOWN))) {
        return DLGC_WANTALLKEYS;
    }
    // Asking for no more than the arrows leaves Tab, Enter and Escape to the dialog.
    return DLGC_WANTARROWS;
}

// --- Header --------------------------------------------------------------------------------

LRESULT CReportCtrl3::OnHeaderItemChanged(const NMHEADERW* header) {
    HDITEMW hdi{};
    hdi.mask = HDI_WIDTH | HDI_LPARAM | HDI_FORMAT;
    // The values are read from the item itself, because the notice carries only the fields that
    // changed and its pitem may be null.
    if (!::SendMessageW(m_wndHeader.m_hWnd, HDM_GETITEMW, header->iItem, reinterpret_cast<LPARAM>(&hdi))) return 0;
    const int column = static_cast<int>(hdi.lParam);
    if (!m_model.Columns().IsColumn(column)) return 0;
    // Without details of the change, both width and format are taken as changed.
    const UINT changed = header->pitem ? header->pitem->mask : (HDI_WIDTH | HDI_FORMAT);
    if (changed & HDI_FORMAT) m_model.SetColumnAlignment(column, static_cast<UINT>(hdi.fmt));
    // The header keeps the column's limits: its width is taken as it comes.
    if (changed & HDI_WIDTH) m_model.SetShownColumnWidth(column, hdi.cxy);
    if (!m_wndHeader.IsFitting()) m_model.SetScrollPos(SB_HORZ, m_model.GetScrollPixelPos(SB_HORZ));
    // Sent for each change that gets this far, a change of format alone included.
    NMREPORT record = m_model.MakeNotify(RPTN_COLUMNRESIZED, RPT_NOROW, column, 0, 0);
    m_model.Notify(&record.hdr);
    return 0;
}

LRESULT CReportCtrl3::OnHeaderItemClick(const NMHEADERW* header) {
    const int column = HeaderItemColumn(header->iItem);
    // The owner hears of the click even when the item can't be clicked or sorting is off, and a
    // nonzero answer stops the sort.
    if (NotifyColumn(RPTN_COLUMNCLICK, column) != 0) return 0;
    if (!m_model.Columns().IsColumn(column) || !m_wndHeader.IsItemClickable(header->iItem)) return 0;
    if (m_model.GetStyle() & (RPTS_NOHEADERSORT | RPTS_OWNERDATA)) return 0;
    bool ascending = false;
    const bool sameItem = HeaderSortItem(&ascending) == header->iItem;
    // A click on the item that has the sort mark turns its direction round; another item starts
    // with FALSE.
    m_model.SortAllByColumn(column, sameItem ? !ascending : FALSE);
    return 0;
}

LRESULT CReportCtrl3::OnHeaderEndDrag() {
    // The end-of-drag notice comes before the header has moved the item, so its order array would
    // still be the old one. The flag marks the order as due to be read later.
    m_headerOrderChanged = true;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CReportCtrl3::OnHeaderDividerDblClick(const NMHEADERW* header) {
    const int column = HeaderItemColumn(header->iItem);
    if (NotifyColumn(RPTN_DIVIDERDBLCLICK, column) != 0) return 0;
    if ((m_model.GetStyle() & RPTS_OWNERDATA) || !m_model.Columns().IsColumn(column) || (m_model.Columns()[column].flags & RPTCF_FIXEDWIDTH) ||
        m_model.GetItemCount() == 0) {
        return 0;
    }
    // Only cells are measured, not the column title, and every row is visited, so the time taken
    // grows with the list.
    int widest = 0;
    for (int row = 0; row < m_model.GetItemCount(); ++row) {
        RECT rect;
        if (m_model.MeasureCell(row, column, &rect, FALSE)) widest = std::max(widest, static_cast<int>(rect.right - rect.left));
    }
    HDITEMW hdi{};
    hdi.mask = HDI_WIDTH;
    // The width is set on the header alone; the change notice this causes takes it to the model
    // through OnHeaderItemChanged.
    hdi.cxy = widest;
    ::SendMessageW(m_wndHeader.m_hWnd, HDM_SETITEMW, header->iItem, reinterpret_cast<LPARAM>(&hdi));
    return 0;
}

bool CReportCtrl3::IsCursorOnPart(int row, int part, const RECT& area) noexcept {
    POINT cursor{};
    // The area is in client coordinates, so the cursor is converted before the test. Checking the
    // area first spares the hit test when the mouse is elsewhere.
    if (!m_hWnd || !GetCursorPos(&cursor) || !ScreenToClient(&cursor) || !PtInRect(&area, cursor)) return false;
    RPTHITTESTINFO hit;
    hit.pt = cursor;
    m_model.HitTest(&hit);
    return hit.row == row && hit.part == part;
}
