// Geometry of the report model: layout, the vertical scroll model in pixels, row and cell
// rectangles, hit testing, the pinned group row, the wheel and repaint requests.
#include "ReportCtrl_download/ReportModel.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "ReportCtrl_download/CoolSBGeometry.h"
#include "platform/UniqueHandle.h"

namespace {
// The control keeps no image list, so the image part of a cell has no width of its own.
constexpr int kImageWidth = 0;

int Height(const RECT& rect) noexcept { return rect.bottom - rect.top; }
int Width(const RECT& rect) noexcept { return rect.right - rect.left; }
}  // namespace

// The setting is a string that is parsed as a decimal number. Failing to open the key, failing to
// read the value, or finding a type other than the two string types gives 3 lines.
UINT ReadWheelScrollLines(HKEY root, const wchar_t* subkey) noexcept {
    constexpr UINT kDefaultLines = 3;
    platform::UniqueRegKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return kDefaultLines;
    wchar_t text[129] = {};  // 256 bytes of value and room for the terminator it may lack
    DWORD type = 0;
    // Counted in bytes: the room offered on the way in, the bytes stored on the way out. A longer
    // value makes the query fail and so gives the default.
    DWORD size = 256;
    if (RegQueryValueExW(key.get(), L"WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return kDefaultLines;
    }
    // A registry string may come without its terminator, so one is set after the stored
    // characters: "3" stored as 2 bytes ends at index 1. The limit of 128 keeps the index inside
    // the array.
    text[std::min<DWORD>(size / sizeof(wchar_t), 128)] = L'\0';
    // Text that does not begin with a number gives 0 lines, so the wheel then scrolls nothing.
    // "-1" becomes the largest UINT, which is WHEEL_PAGESCROLL.
    return static_cast<UINT>(wcstol(text, nullptr, 10));
}

// A positive delta scrolls up, a negative one down. What is left of a division by the notch size
// is dropped here and not carried to the next message.
ReportWheelScroll WheelScrollCommand(int delta, UINT lines) noexcept {
    if (lines == WHEEL_PAGESCROLL) {
        const int pages = delta / WHEEL_DELTA;
        // A delta of -240 gives SB_PAGEDOWN twice; 60, half a notch, gives SB_PAGEDOWN with a
        // count of 0, which does nothing.
        return pages > 0 ? ReportWheelScroll{SB_PAGEUP, pages} : ReportWheelScroll{SB_PAGEDOWN, -pages};
    }
    // Signed and wide: a negative delta times an unsigned line count must not wrap.
    const long long steps = static_cast<long long>(delta) * static_cast<long long>(lines) / WHEEL_DELTA;
    // The lower bound is -INT_MAX and not INT_MIN, because the count is negated below and -INT_MIN
    // does not fit an int. A delta of -120 at 3 lines gives -3 here, so SB_LINEDOWN three times.
    const int count = static_cast<int>(std::min<long long>(std::max<long long>(steps, -INT_MAX), INT_MAX));
    return count > 0 ? ReportWheelScroll{SB_LINEUP, count} : ReportWheelScroll{SB_LINEDOWN, -count};
}

// The corners may come in either order: (10,2) and (4,8) give left 4, top 2, right 10, bottom 8.
bool NormaliseSliderRect(POINT a, POINT b, RECT* out) noexcept {
    if (!out) return false;
    *out = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (out->right >= 1 && out->bottom >= 1) return true;
    SetRectEmpty(out);
    return false;
}

// The areas are stacked from the top, each starting where the one above ends. With a header of 20,
// items of 16 and a frame of 3, a client 200 high gets the header at 0 to 20, the band row at 20
// to 42 and the rows at 42 to 200.
void CReportModel::Layout(int width, int height) noexcept {
    m_clientWidth = width;
    m_clientHeight = height;
    RECT rows{0, 0, width, height};
    const int headerHeight = (m_style & RPTS_NOHEADER) ? 0 : std::max(m_props.headerHeight, 0);
    m_headerRect = RECT{0, 0, width, headerHeight};
    rows.top = headerHeight;
    if (m_style & RPTS_BANDROW) {
        // The band row has a frame above and below its item; HitTest takes the same frame off
        // again before it looks for the point.
        const int band = m_props.itemHeight + 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
        m_bandRect = RECT{0, rows.top, width, rows.top + band};
        rows.top += band;
    } else {
        SetRectEmpty(&m_bandRect);
    }
    // In a client lower than header and band together the rows area gets height 0, not a negative
    // one, which would turn into a huge page when cast to UINT for the scroll bar.
    rows.bottom = std::max(rows.bottom, rows.top);
    // Stored before ReapplyScroll, which takes its page sizes from this member.
    m_rowsArea = rows;
    ReapplyScroll();
}

bool CReportModel::RowsAreaEmpty() const noexcept {
    return Width(m_rowsArea) <= 0 || Height(m_rowsArea) <= 0;
}

// --- Scrolling -----------------------------------------------------------------------------

int CReportModel::FirstVisible(int* hidden) const noexcept {
    int cut = 0;
    // The cut is the part of that row above the top of the view: with rows of 20 and a scroll
    // position of 50, row 2 comes first with 10 pixels hidden.
    int position = m_shown.PositionFromPixel(m_vPixel, &cut);
    if (position < 0) {
        // Past the end: the scroll position is clamped after every change, so only an empty
        // list gets here; the first position is still a position, never -2.
        position = std::max(m_shown.Count() - 1, 0);
        cut = 0;
    }
    if (hidden) *hidden = cut;
    return position;
}

// The client y of a row's top edge, which may lie outside the rows area: with the area at 40 and a
// scroll position of 50, a row at pixel 60 is at 50 and one at pixel 0 is at -10.
int CReportModel::RowsTop(int position) const noexcept {
    return m_rowsArea.top + m_shown.PixelOf(position) - m_vPixel;
}

// The window fields of the header stay zero here because the sink fills them. The record goes
// through Notify, so the owner's notify mask can hold it back.
void CReportModel::NotifyScroll(int bar, int position, int page, int maximum) noexcept {
    NMREPORTSCROLL record{};
    record.hdr.code = RPTN_SCROLL;
    record.bar = bar;
    record.position = position;
    record.page = page;
    record.maximum = maximum;
    Notify(&record.hdr);
}

void CReportModel::InvalidateRowsArea() noexcept {
    // The band row lies above m_rowsArea, so it needs a request of its own.
    if (m_style & RPTS_BANDROW) m_sink->Invalidate(&m_bandRect, true);
    m_sink->Invalidate(&m_rowsArea, true);
}

// A hash over what decides where things are drawn. The shown row count is part of it, so even a
// row added out of view changes the input and the next scroll paints the area anew instead of
// moving old pixels.
unsigned long long CReportModel::ViewKey() const noexcept {
    unsigned long long key = 0x9E3779B97F4A7C15ull;
    auto mix = [&key](long long value) {
        key ^= static_cast<unsigned long long>(value) + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2);
    };
    for (long long value : {static_cast<long long>(m_vPixel), static_cast<long long>(m_hPixel),
                            static_cast<long long>(m_rowsArea.left), static_cast<long long>(m_rowsArea.top),
                            static_cast<long long>(m_rowsArea.right), static_cast<long long>(m_rowsArea.bottom),
                            static_cast<long long>(m_style), static_cast<long long>(m_props.itemSpace),
                            static_cast<long long>(m_props.rowExtraArea), static_cast<long long>(m_shown.Count())}) {
        mix(value);
    }
    // Ids go in by header position together with widths, so a moved column counts as a change just
    // as a resized one does.
    for (int headerPos = 0; headerPos < m_columns.ShownCount(); ++headerPos) {
        const int column = m_columns.ColumnAt(headerPos);
        mix(column);
        if (column >= 0) mix(m_columns[column].width);
    }
    int hidden = 0;
    int position = FirstVisible(&hidden);
    // Starts above the top edge by the hidden pixels, so the walk ends at the first row beyond the
    // bottom edge. The cost follows the rows in view, not the length of the list.
    for (int y = -hidden; position < m_shown.Count() && y < Height(m_rowsArea); ++position) {
        mix(m_shown.IndexAt(position));
        mix(m_shown.HeightAt(position));
        y += m_shown.HeightAt(position);
    }
    return key;
}

// Called with the new scroll position already in place; dx and dy say how far the picture travels,
// so scrolling down gives a negative dy. `pinnedBefore` is where the pinned row was before the
// scroll, null for none.
void CReportModel::RepaintScrolled(int dx, int dy, bool kept, const RECT* pinnedBefore) noexcept {
    if (m_style & RPTS_BANDROW) m_sink->Invalidate(&m_bandRect, true);
    // A scroll that does not move (a bar at its end, a call for the current position) is the
    // owners' way of asking for the rows again.
    const bool moved = kept && (dx != 0 || dy != 0) && m_shown.Count() > 0 && !RowsAreaEmpty() &&
                       m_sink->MoveRows(m_rowsArea, dx, dy);
    // MoveRows stands last in the condition because calling it already moves the pixels. Once it
    // has answered true, just the pinned row is left to put right.
    if (!moved) {
        m_sink->Invalidate(&m_rowsArea, true);
        return;
    }
    // The pinned row stays at the top while the rows move under it: where its pixels went and
    // where it is drawn now are painted again.
    if (pinnedBefore) {
        RECT went = *pinnedBefore;
        // With the rows area at 40 and a pinned row at 40 to 60, scrolling up by 30 leaves a copy
        // of it at 70 to 90, which is painted over. Scrolling down by 30 puts the copy at 10 to
        // 30, outside the area, and nothing is asked for.
        OffsetRect(&went, dx, dy);
        if (IntersectRect(&went, &went, &m_rowsArea)) m_sink->Invalidate(&went, true);
    }
    RECT pinned;
    // Worked out from the new scroll position, so this may be the head of another group, or the
    // same head pushed up by the next group.
    if (PinnedRect(&pinned, nullptr) && IntersectRect(&pinned, &pinned, &m_rowsArea)) m_sink->Invalidate(&pinned, true);
}

// The order matters: the comparison of keys and the old pinned rectangle depend on m_vPixel and
// must be taken before it changes; the window and the repaint need the new value.
void CReportModel::ApplyVerticalPixel(int pixels, bool notify, bool move) noexcept {
    const int total = m_shown.Total();
    const int view = Height(m_rowsArea);
    // Moving the pixels on the screen is right only while they show the rows where the last
    // scroll put them: a rebuild or a new height since then repaints everything.
    const bool kept = move && m_viewKey != 0 && m_viewKey == ViewKey();
    RECT pinnedBefore{};
    const bool pinned = kept && PinnedRect(&pinnedBefore, nullptr);
    // From 100 to 130 the difference passed on below is -30: the picture moves up as the position
    // grows.
    const int before = m_vPixel;
    // The same bounds the scroll bar keeps, so that the model and the bar never disagree.
    const UINT page = CoolSB_ClampPage(0, total, static_cast<UINT>(view));
    m_vPixel = CoolSB_ClampPos(0, total, page, pixels);
    m_sink->ScrollStateChanged(SB_VERT, m_vPixel, view, total);
    m_sink->RowsMoved();
    RepaintScrolled(0, before - m_vPixel, kept, pinned ? &pinnedBefore : nullptr);
    // Taken before the owner is notified. A handler may change rows or columns, and a key taken
    // after it could claim that the screen shows a layout nobody has painted.
    m_viewKey = ViewKey();
    // Last, so that a handler calling back into the model finds position, bar and key in
    // agreement.
    if (notify) NotifyScroll(SB_VERT, m_vPixel, view, total);
}

// Takes the same steps in the same order as ApplyVerticalPixel, but without RowsMoved, since the
// same rows stay under the mouse.
void CReportModel::ApplyHorizontalPixel(int pixels, bool notify, bool move) noexcept {
    const int total = m_columns.TotalWidth();
    const int view = Width(m_rowsArea);
    const bool kept = move && m_viewKey != 0 && m_viewKey == ViewKey();
    RECT pinnedBefore{};
    const bool pinned = kept && PinnedRect(&pinnedBefore, nullptr);
    const int before = m_hPixel;
    // The outer max comes last because total - view is negative when the columns are narrower than
    // the view. Columns of 500 in a view of 300 allow at most 200; columns of 200 give 0.
    m_hPixel = std::max(0, std::min(pixels, total - view));
    m_sink->ScrollStateChanged(SB_HORZ, m_hPixel, view, total);
    RepaintScrolled(before - m_hPixel, 0, kept, pinned ? &pinnedBefore : nullptr);
    m_viewKey = ViewKey();
    // For the horizontal bar the record says that it scrolled and no more: position, page and
    // maximum are 0. GetScrollPos gives the position.
    if (notify) NotifyScroll(SB_HORZ, 0, 0, 0);
}

// Sends both positions through the clamping again and paints the whole area, as after a resize the
// old pixels cannot be reused. Inside an update, or without a rows area, the positions stay as
// they are.
void CReportModel::ReapplyScroll() noexcept {
    if (RowsAreaEmpty() || !IsRedrawOn()) return;
    ApplyHorizontalPixel(m_hPixel, true, false);
    ApplyVerticalPixel(m_vPixel, true, false);
}

// Keeps the vertical position valid after the total height changed. Inside an update it does
// nothing, so whoever ends the update has to bring the scroll state up to date.
void CReportModel::SyncVerticalAfterRebuild() noexcept {
    if (!IsRedrawOn()) return;
    const int total = m_shown.Total();
    const UINT page = CoolSB_ClampPage(0, total, static_cast<UINT>(Height(m_rowsArea)));
    const int clamped = CoolSB_ClampPos(0, total, page, m_vPixel);
    if (RowsAreaEmpty()) {
        // Without a view there is nothing to paint and no page for the bar, so just the position
        // is kept in range for a later Layout.
        m_vPixel = clamped;
    } else if (clamped != m_vPixel) {
        ApplyVerticalPixel(clamped, true, false);
    } else {
        // The bar still has to learn the new total although the position holds. m_viewKey is not
        // renewed here, so a scroll that comes before the next full paint compares against the old
        // layout.
        m_sink->ScrollStateChanged(SB_VERT, m_vPixel, Height(m_rowsArea), total);
        m_sink->RowsMoved();
        // The shown rows changed under an unchanged position: what the view shows is new.
        InvalidateRowsArea();
    }
}

void CReportModel::SyncVerticalAfterInsert(int position) noexcept {
    if (!IsRedrawOn()) return;
    // A row below the view (a list filled at its end) moves nothing that is shown: only the
    // bar learns of the longer list. A row of the tree may change its parent's box, which
    // may be in view, and one above the view moves every row shown.
    if (position >= 0 && !RowsAreaEmpty() && RowsTop(position) >= m_rowsArea.bottom) {
        // Reached for a row starting at or below the bottom edge: in an area from 40 to 240 at
        // scroll position 0, row 10 of rows 20 high starts at 240 and qualifies.
        const int total = m_shown.Total();
        const UINT page = CoolSB_ClampPage(0, total, static_cast<UINT>(Height(m_rowsArea)));
        // If the position is out of range even for the longer list, the shortcut does not hold and
        // the full path below moves the view.
        if (CoolSB_ClampPos(0, total, page, m_vPixel) == m_vPixel) {
            m_sink->ScrollStateChanged(SB_VERT, m_vPixel, Height(m_rowsArea), total);
            return;
        }
    }
    SyncVerticalAfterRebuild();
}

// Unlike FirstVisible, this answers the row count, one past the last row, when the position lies
// beyond the rows; an empty list gives 0. FirstVisible is the one to use where a row is then
// looked up.
int CReportModel::GetScrollPos(int bar, int* hidden) const noexcept {
    // Limited again on reading, because m_hPixel is clamped when it is applied and the columns may
    // have become narrower since.
    if (bar == SB_HORZ) return std::min(m_hPixel, m_columns.TotalWidth());
    int position = m_shown.PositionFromPixel(m_vPixel, hidden);
    if (position < 0) {
        if (hidden) *hidden = 0;
        position = m_shown.Count();
    }
    return std::min(position, m_shown.Count());
}

// The unit depends on the bar: pixels for the horizontal one, a display position for the vertical
// one, whose row is then put at the top of the view as far as the end of the list allows.
void CReportModel::SetScrollPos(int bar, int position) noexcept {
    if (RowsAreaEmpty() || !IsRedrawOn()) return;
    if (bar == SB_HORZ) {
        ApplyHorizontalPixel(position, true, true);
    } else if (position < m_shown.Count()) {
        ApplyVerticalPixel(m_shown.PixelOf(std::max(position, 0)), true, true);
    } else {
        // A position past the last row moves nothing; the owner gets a record of zeros and the
        // rows are painted again.
        NotifyScroll(SB_VERT, 0, 0, 0);
        InvalidateRowsArea();
    }
}

// Any pixel value may be passed, since both calls clamp it.
void CReportModel::SetScrollPixelPos(int bar, int pixels) noexcept {
    if (RowsAreaEmpty() || !IsRedrawOn()) return;
    if (bar == SB_HORZ) ApplyHorizontalPixel(pixels, true, true);
    else ApplyVerticalPixel(pixels, true, true);
}

// Spends the height of the view row by row. A view of 100 with rows of 30 goes to 70, 40, 10 and
// -20: four rows, or three with excludePartial. Nothing here scrolls or repaints.
int CReportModel::CountRowsInView(bool excludePartial, int* first, int* last, bool backwards) const noexcept {
    const int count = m_shown.Count();
    int space = Height(m_rowsArea);
    int rows = 0;
    // Counting backwards needs both pointers, one to start from and one for the result; with
    // either missing the count runs forwards.
    if (backwards && first && last) {
        int position = std::min(*last, count - 1);
        while (position >= 0 && space >= 1) {
            space -= m_shown.HeightAt(position);
            // A row that uses up the last pixel is left out as well. If already the first one does
            // not fit, *first ends up one past *last.
            if (excludePartial && space < 1) break;
            ++rows;
            --position;
        }
        *first = position + 1;
        return rows;
    }
    int position;
    int hidden = 0;
    if (first && *first >= 0) {
        // A row named by the caller is counted from its full height as if it stood at the top of
        // the view, whatever the scroll position is.
        position = *first;
    } else {
        position = FirstVisible(&hidden);
        // The first row's hidden pixels are added to the space because its full height is taken
        // off below. With a view of 100, rows of 30 and 10 hidden, the space is 110.
        space += hidden;
    }
    // Kept apart from `position` because *first reports where the view starts even when that row
    // is partly hidden and not counted.
    const int start = position;
    if (excludePartial && hidden > 0 && position < count) {
        // A first row with hidden pixels is partly out of view.
        space -= m_shown.HeightAt(position);
        ++position;
    }
    while (position < count && space >= 1) {
        space -= m_shown.HeightAt(position);
        // A row ending exactly on the bottom edge counts as partial.
        if (excludePartial && space < 1) break;
        ++rows;
        ++position;
    }
    if (first) *first = start;
    // With no rows this gives -1 against a first of 0, an empty range that callers can compare
    // without a special case.
    if (last) *last = position - 1;
    return rows;
}

int CReportModel::GetCountPerPage(bool excludePartial) const noexcept {
    return CountRowsInView(excludePartial, nullptr, nullptr, false);
}

// Works out the target without moving anything. The result is at least 0 but may lie past the end,
// as with a tracking position; the scroll calls clamp it.
int CReportModel::VScrollTarget(int code, int trackPosition) const noexcept {
    const int cur = m_vPixel;
    const int view = Height(m_rowsArea);
    const int total = m_shown.Total();
    const int count = m_shown.Count();
    auto heightOf = [this](int position) { return m_shown.HeightAt(position); };
    int target;
    switch (code) {
    case SB_LINEUP: {
        const int top = FirstVisible(nullptr);
        // With the first row at the top the step goes to 0 and uncovers its hidden pixels. Further
        // down the step is the height of the row above: rows of 20 at position 50 go to 30.
        target = 0;
        if (top > 0 && cur >= heightOf(top - 1)) {
            target = cur - heightOf(top - 1);
            if (top >= 2 && target < heightOf(top - 2)) target = 0;
        }
        break;
    }
    case SB_LINEDOWN: {
        int last = -1;
        // The step is the height of the first row not wholly in view. In a view of 100 with rows
        // of 30, rows 0 to 2 fit, so the step is the height of row 3.
        CountRowsInView(true, nullptr, &last, false);
        if (last >= count - 1) {
            target = total - view;
        } else {
            target = cur + heightOf(last + 1);
            // A step that would reach the end stops exactly on it: with a total of 600, a view of
            // 100 and rows of 30, position 480 goes to 500 and not to 510.
            if (cur + heightOf(last + 1) + view >= total) target = total - view;
            if (last < count - 2 && cur + heightOf(last + 2) + view >= total) target = total - view;
        }
        break;
    }
    case SB_PAGEUP: target = cur - view > 0 ? cur - view : 0; break;
    // With less than a whole page left below the view, it goes to the end: for a total of 500 and
    // a view of 200, position 50 goes to 250 and 150 goes to 300.
    case SB_PAGEDOWN: target = cur + 2 * view > total ? total - view : cur + view; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = trackPosition; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = total - view; break;
    default: return -1;
    }
    // total - view is negative for a list shorter than the view. Raising it to 0 also keeps -1
    // free as the sign for a code that does nothing.
    return std::max(target, 0);
}

// m_vPixel serves as the running position, since VScrollTarget reads it, and is put back before
// returning. Nothing is painted or notified in between; the caller applies the result with one
// scroll.
int CReportModel::WheelScrollTarget(int delta, UINT lines) noexcept {
    const ReportWheelScroll scroll = WheelScrollCommand(delta, lines);
    const int total = m_shown.Total();
    const UINT page = CoolSB_ClampPage(0, total, static_cast<UINT>(Height(m_rowsArea)));
    // Each step is the one a WM_VSCROLL of the code would take from where the last one ended.
    const int start = m_vPixel;
    for (int step = 0; step < scroll.count; ++step) {
        const int target = VScrollTarget(scroll.code, 0);
        const int next = target < 0 ? m_vPixel : CoolSB_ClampPos(0, total, page, target);
        // The first step that changes nothing ends the loop. The count can be as large as INT_MAX,
        // so without this the loop could run on at the end of the list.
        if (next == m_vPixel) break;
        m_vPixel = next;
    }
    const int reached = m_vPixel;
    m_vPixel = start;
    return reached;
}

// Passes the request to the window and leaves m_updateDepth alone, so it neither opens nor closes
// a BeginUpdate pair.
void CReportModel::SetRedraw(BOOL on) noexcept {
    m_sink->SetRedraw(on != FALSE);
    if (on) m_sink->UpdateNow();
}

void CReportModel::EnsureColumnVisible(int headerPos) noexcept {
    const int column = m_columns.ColumnAt(headerPos);
    if (column < 0) return;
    const int left = m_columns.LeftOf(headerPos);
    const int right = left + m_columns[column].width;
    // The left edge is brought to the left side of the view in both cases, so a column wider than
    // the view shows its beginning.
    if (right > m_hPixel + Width(m_rowsArea) || left < m_hPixel) SetScrollPos(SB_HORZ, left);
}

// FALSE means that the row is not among the shown rows, for example inside a collapsed item. A row
// already in view gives TRUE without a scroll.
BOOL CReportModel::EnsureVisible(int row, BOOL partialAllowed) noexcept {
    const int position = m_shown.PositionOf(row);
    if (position < 0) return FALSE;
    int hidden = 0;
    const int first = FirstVisible(&hidden);
    // A row above the view, or one cut off by its top edge when that is not allowed, becomes the
    // first row.
    if (position < first || (position == first && hidden > 0 && !partialAllowed)) {
        SetScrollPos(SB_VERT, position);
        return TRUE;
    }
    int last = -1;
    CountRowsInView(!partialAllowed, nullptr, &last, false);
    if (position > last) {
        // Counted backwards from the row, so that it ends wholly inside the view.
        int top = 0;
        int bottom = position;
        CountRowsInView(true, &top, &bottom, true);
        // For a row taller than the view the backwards count takes no row and leaves `top` one
        // past it; the minimum goes back to the row itself, so its top edge is shown.
        SetScrollPos(SB_VERT, std::min(top, position));
    }
    return TRUE;
}

void CReportModel::ClampPointToClient(POINT* point) const noexcept {
    const RECT client{0, 0, m_clientWidth, m_clientHeight};
    if (!point || IsRectEmpty(&client) || PtInRect(&client, *point)) return;
    // A point outside is moved 3 pixels inside the edge it passed: in a client 200 wide, x = 250
    // becomes 197.
    if (point->x >= client.right) point->x = client.right - 3;
    else if (point->x < client.left) point->x = client.left + 3;
    // A point above the client lands below the header, not in it: with a header of 20, y = -5
    // becomes 23.
    if (point->y >= client.bottom) point->y = client.bottom - 3;
    else if (point->y < client.top) point->y = client.top + Height(m_headerRect) + 3;
}

// --- Rectangles and hit testing ------------------------------------------------------------

BOOL CReportModel::GetCellRect(int position, int headerPos, RECT* rect, int code) const noexcept {
    // A negative header position asks for the whole row and is accepted with code 0 alone.
    if (!rect || (headerPos < 0 && code != 0)) return FALSE;
    RECT row;
    if (position == RPT_BANDROW) {
        if (!(m_style & RPTS_BANDROW)) return FALSE;
        row = m_bandRect;
    } else {
        const int first = FirstVisible(nullptr);
        int last = -1;
        CountRowsInView(false, nullptr, &last, false);
        // A row partly in view passes, so the rectangle may reach beyond the rows area. In an
        // empty list `last` is -1 and any row position fails.
        if (position < first || position > last || position >= m_shown.Count()) return FALSE;
        row.top = RowsTop(position);
        // The drawn height leaves out the spacing below the row, so adjoining rectangles can have
        // a gap between them.
        row.bottom = row.top + DrawnHeight(m_shown.IndexAt(position));
    }
    row.left = m_rowsArea.left - m_hPixel;
    row.right = m_rowsArea.right - m_hPixel;
    if (headerPos < 0) {
        *rect = row;
        return TRUE;
    }
    const int column = m_columns.ColumnAt(headerPos);
    if (column < 0) return FALSE;
    rect->top = row.top;
    rect->bottom = row.bottom;
    // Header offsets count from the left end of the content and row.left already holds the
    // horizontal scroll: at scroll position 50 a column at 100 with width 80 covers 50 to 130.
    rect->left = row.left + m_columns.LeftOf(headerPos);
    rect->right = code == 4 ? row.left + m_columns.TotalWidth() : rect->left + m_columns[column].width;
    return TRUE;
}

BOOL CReportModel::GetItemRect(int row, int subitem, RECT* rect, int code) const noexcept {
    if (!rect || code < 0 || code > 4) return FALSE;
    const int position = IndexToPosition(row);
    const int headerPos = code == 4 ? 0 : m_columns.HeaderPos(subitem);
    RECT cell;
    if (!GetCellRect(position, headerPos, &cell, code)) {
        // The pinned head row is drawn at the top although its own place has scrolled out of view.
        // Its whole rectangle is the answer then, whichever code was asked for.
        int head = RPT_NOROW;
        RECT pinned;
        if (row >= 0 && PinnedRect(&pinned, &head) && head == row) {
            *rect = pinned;
            return TRUE;
        }
        return FALSE;
    }
    if (code == 0) {
        *rect = cell;
        return TRUE;
    }
    if (headerPos == 0 && SlotOfRow(row) > 0 && cell.left > cell.right) return FALSE;
    // A span row's text lies over all columns, but the image and check box that push it to the
    // right are those of the first shown column.
    const int cellSubitem = code == 4 ? m_columns.ColumnAt(0) : subitem;
    // -1 stands for no image and no check box, and stays so when the row does not exist.
    int image = -1, check = -1;
    if (m_rows.IsRow(row)) {
        CReportCells::ParseCell(m_rows[row].cells, cellSubitem, &image, nullptr, &check, nullptr, nullptr, 0, nullptr);
    }
    const int pad = m_props.cellPadding;
    // The parts follow each other from the left with one padding before each. With padding 4, box
    // width 13, no image and a cell from 0 to 100, the check box is at 4 to 17 and the text at 21
    // to 96.
    int left = cell.left + pad;
    int right;
    switch (code) {
    case 1:
        if (image < 0) return FALSE;
        right = left + kImageWidth;
        if (right > cell.right - pad) return FALSE;
        break;
    case 2:
        if (check < 0) return FALSE;
        if (image >= 0) left += kImageWidth + pad;
        right = left + m_props.boxWidth;
        // A box that would run into the right padding is reported as absent, not cut to fit.
        if (right > cell.right - pad) return FALSE;
        break;
    default:
        if (image >= 0) left += kImageWidth + pad;
        if (check >= 0) left += m_props.boxWidth + pad;
        right = cell.right - pad;
        if (left >= right) return FALSE;
        break;
    }
    *rect = RECT{left, cell.top, right, cell.bottom};
    return TRUE;
}

// Uses the same order and widths as GetItemRect, but the padding around a part counts as that
// part: with padding 4 and a box of 13, x from 0 to 20 is the check box. The row is looked up
// unchecked, so it must exist or be the band row.
int CReportModel::CellPart(const RECT& cell, int row, int subitem, int x) const noexcept {
    int image = -1, check = -1;
    CReportCells::ParseCell(m_rows[row].cells, subitem, &image, nullptr, &check, nullptr, nullptr, 0, nullptr);
    const int pad = m_props.cellPadding;
    int edge = cell.left + pad;
    if (image >= 0) {
        edge += kImageWidth + pad;
        if (x < edge) return RPTHT_ONIMAGE;
    }
    if (check >= 0) {
        edge += m_props.boxWidth + pad;
        if (x < edge) return RPTHT_ONCHECK;
    }
    // The right padding belongs to nothing, and neither does the left one when the cell has no
    // image or check box.
    if (x >= cell.left + pad && x < cell.right - pad && x >= edge) return RPTHT_ONTEXT;
    return RPTHT_NOWHERE;
}

// Reads just the point and resets the other results first, except the rectangle, which is written
// when a cell or the extra area is hit and is otherwise left as passed in.
int CReportModel::HitTest(RPTHITTESTINFO* info) noexcept {
    if (!info) return RPT_NOROW;
    info->flags = 0;
    info->row = info->position = RPT_NOROW;
    info->subitem = info->headerPos = -1;
    info->item = nullptr;
    const POINT pt = info->pt;
    RECT bandInner = m_bandRect;
    // A point on the band row's frame is not on the band; it falls through to the test below and
    // counts as above the rows.
    InflateRect(&bandInner, 0, -GetSystemMetrics(SM_CYFIXEDFRAME));
    const bool inBand = (m_style & RPTS_BANDROW) && PtInRect(&bandInner, pt);
    RECT rowRect{};  // the hit row, full height, or the band row
    int row = RPT_NOROW;
    if (inBand) {
        row = RPT_BANDROW;
        info->row = info->position = RPT_BANDROW;
        info->flags = RPTHT_ONBANDROW;
        rowRect = bandInner;
    } else if (!PtInRect(&m_rowsArea, pt)) {
        // The flags combine: a point beyond a corner gets one vertical and one horizontal flag.
        if (pt.y < m_rowsArea.top) info->flags |= RPTHT_ABOVE;
        if (pt.y >= m_rowsArea.bottom) info->flags |= RPTHT_BELOW;
        if (pt.x < m_rowsArea.left) info->flags |= RPTHT_TOLEFT;
        if (pt.x >= m_rowsArea.right) info->flags |= RPTHT_TORIGHT;
    } else {
        // Inside an update the shown rows may be out of date, so no row is reported. Otherwise the
        // point is turned into a pixel of the whole list: area top 40, scroll position 50 and y =
        // 45 give pixel 55, which is row 2 of rows 20 high.
        int position = IsRedrawOn() ? m_shown.PositionAtPixel(m_vPixel + pt.y - m_rowsArea.top) : RPT_NOROW;
        int head = RPT_NOROW;
        RECT pinned;
        const bool onPinned = position >= 0 && PinnedRect(&pinned, &head) && PtInRect(&pinned, pt);
        if (position < 0) {
            info->flags = RPTHT_NOWHERE;
        } else {
            if (onPinned) {
                // The pinned head row covers the top of the view: the point is on it.
                position = m_shown.PositionOf(head);
                // The head's own place may be far above the view, so the cell below is measured
                // from where the pinned row is drawn.
                rowRect = pinned;
            } else {
                rowRect.top = RowsTop(position);
                rowRect.bottom = rowRect.top + m_shown.HeightAt(position);
            }
            row = m_shown.IndexAt(position);
            info->position = position;
            info->row = row;
            if (IsTree()) info->item = m_tree.HandleOf(SlotOfRow(row));
        }
    }
    if (row != RPT_NOROW) {
        const ReportRow& r = m_rows[row];
        rowRect.left = m_rowsArea.left - m_hPixel;
        rowRect.right = rowRect.left + m_columns.TotalWidth();
        const int base = m_props.itemHeight;
        const int slot = SlotOfRow(row);
        // Below the item height the row belongs to its owner's extra area, which has no cells:
        // subitem and header position stay -1.
        if (row >= 0 && m_props.rowExtraArea && r.RowHeight() != 0 && pt.y >= rowRect.top + base) {
            info->flags = RPTHT_ONEXTRA;
            info->rect = RECT{rowRect.left, rowRect.top + base, rowRect.right, rowRect.top + DrawnHeight(row)};
        } else {
            // The cell ends with the item and extra height or with the drawn row, whichever is
            // less: 16 and 10 in a row drawn 20 high give 20. The sum is made in 64 bits so that a
            // large extra height cannot overflow it.
            RECT cell{0, rowRect.top, 0, rowRect.top + static_cast<int>(std::min<long long>(static_cast<long long>(base) + std::max(r.ExtraHeight(), 0), DrawnHeight(row)))};
            if (slot > 0 && m_tree[slot].spanSubitem >= 0) {
                info->subitem = m_tree[slot].spanSubitem;
                info->headerPos = 0;
                cell.left = rowRect.left;
                cell.right = rowRect.right;
            } else {
                // The client x becomes an offset into the whole header by adding the scroll
                // position back.
                info->headerPos = m_columns.HeaderPosFromX(pt.x + m_hPixel - m_rowsArea.left);
                info->subitem = m_columns.ColumnAt(info->headerPos);
                if (info->subitem >= 0) {
                    cell.left = rowRect.left + m_columns.LeftOf(info->headerPos);
                    cell.right = cell.left + m_columns[info->subitem].width;
                }
            }
            if (info->subitem < 0) {
                // Beside the last column there is no cell, but the row found above stays in the
                // result; RowFromPoint depends on that.
                info->flags = RPTHT_NOWHERE;
            } else {
                info->rect = cell;
                // Added to the flags, so a cell of the band row reports both the band and the part
                // that was hit.
                info->flags |= static_cast<UINT>(CellPart(cell, row, info->subitem, pt.x));
            }
        }
    }
    // Sent for misses too, and for hits through RowFromPoint. The row is read from the record
    // after the call, so a change made to it meanwhile is what the caller gets.
    NotifyHitTest(info);
    return info->row;
}

int CReportModel::RowFromPoint(int x, int y) noexcept {
    if (m_shown.Count() == 0 || RowsAreaEmpty()) return RPT_NOROW;
    int first = -1;
    int last = -1;
    CountRowsInView(false, &first, &last, false);
    last = std::max(last, first);
    // A point above the rows in view takes the middle of the first, one below them the last.
    if (y < RowsTop(first)) y = RowsTop(first) + m_shown.HeightAt(first) / 2;
    else if (y >= RowsTop(last) + m_shown.HeightAt(last)) y = RowsTop(last) + m_shown.HeightAt(last) / 2;
    // The row does not depend on x as long as x is inside the area, so the middle is taken and the
    // caller's x does not matter.
    x = (m_rowsArea.left + m_rowsArea.right) / 2;
    RPTHITTESTINFO info;
    // The middle of a partly hidden row can lie outside: with the area at 40 and 15 of 20 pixels
    // hidden, the row starts at 25 and its middle is at 35, which is raised to 40.
    info.pt = POINT{x, std::max(static_cast<int>(m_rowsArea.top), std::min(y, static_cast<int>(m_rowsArea.bottom) - 1))};
    return HitTest(&info);
}

BOOL CReportModel::IsItemVisible(int row, BOOL wholly) const noexcept {
    const int position = IndexToPosition(row);
    if (position == RPT_BANDROW) return (m_style & RPTS_BANDROW) != 0;
    if (position < 0) return FALSE;
    int hidden = 0;
    const int first = FirstVisible(&hidden);
    // A row cut off by the top edge does not count as visible even when `wholly` is not asked for;
    // one cut off by the bottom edge does.
    const int firstWhole = hidden > 0 ? first + 1 : first;
    int last = -1;
    CountRowsInView(wholly != FALSE, nullptr, &last, false);
    if (position < firstWhole || position > last) return FALSE;
    RECT pinned;
    int head = RPT_NOROW;
    if (PinnedRect(&pinned, &head)) {
        const int top = RowsTop(position);
        const int bottom = top + DrawnHeight(row);
        // A row entirely behind the pinned row cannot be seen. One partly behind it, say 50 to 70
        // under a pinned 40 to 60, fails only when it must be wholly visible.
        if (pinned.top <= top && pinned.bottom >= bottom) return FALSE;
        if (pinned.bottom > top && pinned.top < bottom && wholly) return FALSE;
    }
    return TRUE;
}

// Gives the size a cell would need, with its left edge at 0, and not its place on the screen.
BOOL CReportModel::MeasureCell(int row, int subitem, RECT* rect, BOOL textOnly) const noexcept {
    if (!rect) return FALSE;
    *rect = RECT{0, 0, RPT_DEFAULT_COLUMN_WIDTH, m_props.itemHeight};
    // Subitem -1 asks for no cell in particular and gets the default size, whatever the row is.
    if (subitem == -1) return TRUE;
    if (row <= RPT_NOROW || !m_rows.IsRow(row) || subitem < 0 || subitem >= m_columns.Count()) return FALSE;
    const ReportRow& r = m_rows[row];
    const ReportCell& cell = r.cells[static_cast<size_t>(subitem)];
    const int pad = m_props.cellPadding;
    // One padding leads and one follows each part: padding 4, a check box of 13 and a text of 50
    // give 4 + 17 + 54 = 75.
    int width = pad;
    if (!textOnly) {
        if (cell.image >= 0) width += kImageWidth + pad;
        if (cell.check >= 0) width += m_props.boxWidth + pad;
    }
    if (cell.hasText && !cell.text.empty()) {
        // The model has no font, so the window measures, in bold for a bold row because that text
        // is wider or narrower than the normal one. Without a window the text counts as 0.
        width += m_sink->MeasureText(cell.text.data(), static_cast<int>(cell.text.size()), (r.state & RPTIS_BOLD) != 0) + pad;
    }
    rect->right = width;
    return TRUE;
}

// --- The pinned group row ------------------------------------------------------------------

int CReportModel::GetGroupHeadIndex(int position) const noexcept {
    const int slot = SlotOfRow(m_shown.IndexAt(position));
    // Neither a row outside the tree nor the root belongs to a group.
    if (slot <= 0) return RPT_NOROW;
    const int head = m_tree.SecondLevelAncestor(slot);
    if (head != slot) return RowOfSlot(head);
    const ReportNode& node = m_tree[slot];
    // A head row at the top stands for its own group just when it is open and has children;
    // otherwise no rows below it need a heading.
    return node.firstChild != -1 && node.expanded ? RowOfSlot(slot) : RPT_NOROW;
}

bool CReportModel::GetPinnedRow(int* head, int* top) const noexcept {
    if (!m_props.pinGroup || m_shown.Count() == 0 || !IsRedrawOn()) return false;
    int hidden = 0;
    const int first = FirstVisible(&hidden);
    const int headRow = GetGroupHeadIndex(first);
    // Both results are written before the decision, so on a false answer they may hold a row that
    // is not pinned.
    if (head) *head = headRow;
    if (top) *top = first;
    // A head standing wholly at the top is its own heading and needs no pinned copy; from its
    // first hidden pixel on it does.
    return headRow != RPT_NOROW && !(headRow == m_shown.IndexAt(first) && hidden == 0);
}

HRPTITEM CReportModel::GetPinnedItem() const noexcept {
    int head = RPT_NOROW;
    return GetPinnedRow(&head, nullptr) ? m_tree.HandleOf(SlotOfRow(head)) : nullptr;
}

// Zero while the group still fills the pinned row's height, negative once the next group pushes it
// up. With a pinned height of 20 and a last group row of 20 with 10 hidden, the sum is -10 + 20 =
// 10 and the offset -10.
int CReportModel::GetPinnedRowOffset() const noexcept {
    int head = RPT_NOROW;
    int top = 0;
    if (!GetPinnedRow(&head, &top)) return 0;
    const int pinnedHeight = GetFullRowHeight(head);
    const int headSlot = SlotOfRow(head);
    int hidden = 0;
    FirstVisible(&hidden);
    // What is left in view of the head's group, measured from the top of the rows area.
    int sum = -hidden;
    // Stops as soon as the pinned height is covered, so a large group costs no more than a few
    // rows.
    for (int position = top; position < m_shown.Count() && sum < pinnedHeight; ++position) {
        if (m_tree.SecondLevelAncestor(SlotOfRow(m_shown.IndexAt(position))) != headSlot) break;
        sum += m_shown.HeightAt(position);
    }
    return sum < pinnedHeight ? sum - pinnedHeight : 0;
}

bool CReportModel::PinnedRect(RECT* rect, int* head) const noexcept {
    int headRow = RPT_NOROW;
    if (!GetPinnedRow(&headRow, nullptr)) return false;
    // With a negative offset the rectangle starts above the rows area, so callers that repaint cut
    // it to the area first.
    const int top = m_rowsArea.top + GetPinnedRowOffset();
    *rect = RECT{m_rowsArea.left, top, m_rowsArea.right, top + GetFullRowHeight(headRow)};
    if (head) *head = headRow;
    return true;
}

// --- Repaint requests ----------------------------------------------------------------------

void CReportModel::InvalidateRows(int firstPosition, int lastPosition, BOOL update) noexcept {
    if (!IsRedrawOn()) {
        // Positions may be out of date inside an update, so the whole client area is asked for
        // instead of single rows.
        m_sink->Invalidate(nullptr, true);
        return;
    }
    if (firstPosition > lastPosition) std::swap(firstPosition, lastPosition);
    // The band row's position -1 sorts before the first row, so a range from -1 to 5 covers the
    // band and rows 0 to 5.
    if (firstPosition == RPT_BANDROW && (m_style & RPTS_BANDROW)) m_sink->Invalidate(&m_bandRect, true);
    int last = -1;
    const int first = FirstVisible(nullptr);
    CountRowsInView(false, nullptr, &last, false);
    // Cut to the rows in view; a range wholly outside turns out reversed and asks for nothing.
    const int from = std::max(firstPosition, first);
    const int to = std::min(lastPosition, last);
    if (from <= to && !RowsAreaEmpty()) {
        RECT rect{m_rowsArea.left, RowsTop(from), m_rowsArea.right, RowsTop(to) + m_shown.HeightAt(to)};
        // The first and last row may reach beyond the area, and without the cut the request would
        // cover the header or the band row too.
        IntersectRect(&rect, &rect, &m_rowsArea);
        if (!IsRectEmpty(&rect)) m_sink->Invalidate(&rect, true);
    }
    if (update) m_sink->UpdateNow();
}

void CReportModel::RedrawItems(int first, int last) noexcept {
    if (!IsRedrawOn()) {
        m_sink->Invalidate(nullptr, true);
        return;
    }
    if (last == RPT_NOROW || first == last) {
        const int position = IndexToPosition(first);
        if (position != RPT_NOROW) InvalidateRows(position, position, FALSE);
        return;
    }
    // Rows next to each other by item index can be far apart on the screen after a sort, so a
    // range repaints the whole rows area.
    m_sink->Invalidate(&m_rowsArea, true);
}
