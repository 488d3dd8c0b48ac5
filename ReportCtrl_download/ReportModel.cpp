/*
 * Joins the row store, columns, item tree, shown rows and selection into the state behind the
 * report control, and calls the window side through m_sink. A row can be named by its index, by
 * its position among the shown rows or by its tree slot, and small methods here convert between
 * them. Style, height and width changes lead on to Layout or ReapplyScroll so that scrolling fits
 * the new sizes. BeginUpdate and EndUpdate bracket bulk changes: the outermost EndUpdate rebuilds
 * the rows, turns drawing back on and restores the focus.
 */
#include "ReportCtrl_download/ReportModel.h"

#include <algorithm>
#include <cwchar>

#include "platform/DebugTrace.h"

namespace {
// One shared sink stands in for a null one, so m_sink can be called everywhere without a test.
IReportModelSink* NullSink() noexcept {
    static CNullReportSink s_sink;
    return &s_sink;
}

std::wstring NumberText(int value) {
    // Enough for the longest int, -2147483648, which takes 11 characters and the terminator.
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    return text;
}
}  // namespace

// m_shown and m_selection are both given the address of the ranks in m_rows, so m_rows has to be
// constructed before them.
CReportModel::CReportModel(IReportModelSink* sink)
    : m_sink(sink ? sink : NullSink()),
      m_shown(&m_rows.Ranks()),
      m_selection(&m_rows.Ranks()),
      m_wheelLines(ReadWheelScrollLines()) {}

void CReportModel::SetSink(IReportModelSink* sink) noexcept {
    m_sink = sink ? sink : NullSink();
}

// Stores the bits and nothing more; ModifyStyle is the way to change a style with its effects on
// row height, focused column and layout.
void CReportModel::SetStyle(DWORD style) noexcept {
    m_style = style;
}

BOOL CReportModel::ModifyStyle(DWORD remove, DWORD add) noexcept {
    // Removal comes first, so a bit named in both masks ends up set.
    const DWORD style = (m_style & ~remove) | add;
    if (style == m_style) return FALSE;
    const bool tallBefore = (m_style & RPTS_TALLROWS) != 0;
    const bool tallAfter = (style & RPTS_TALLROWS) != 0;
    if (tallAfter != tallBefore) {
        // The extra pixel is added or taken only when the tall bit really flips, so repeated calls
        // do not pile up: 20 becomes 21 and later 20 again.
        m_props.itemHeight += tallAfter ? 1 : -1;
        ApplyHeights();
    }
    if ((remove & RPTS_CELLFOCUS) && (m_style & RPTS_CELLFOCUS)) m_focusedColumn = -1;
    m_style = style;
    Layout(m_clientWidth, m_clientHeight);
    return TRUE;
}

BOOL CReportModel::SetProperty(int id, LONG_PTR value) noexcept {
    ReportPropertyEffect effect;
    try {
        if (!m_props.Set(id, value, &effect)) return FALSE;
    } catch (...) {
        DebugTrace(L"[ReportCtrl] property %d not stored: out of memory", id);
        return FALSE;
    }
    // The effect filled in by Set says what else has to follow: a value meant for another target
    // is passed on through the sink, and row heights are measured again only if the property
    // touches them.
    if (effect.forward) m_sink->ForwardProperty(effect.target, effect.forwardId, value);
    if (effect.heightsChanged) ApplyHeights();
    Layout(m_clientWidth, m_clientHeight);
    return TRUE;
}

void CReportModel::SetItemHeight(int height) noexcept {
    m_props.itemHeight = height;
    ApplyHeights();
    Layout(m_clientWidth, m_clientHeight);
}

void CReportModel::ApplyHeights() noexcept {
    // Nothing is measured while redraw is off; the outermost EndUpdate runs RebuildRows instead.
    if (!IsRedrawOn()) return;
    SqueezeRows();
    m_shown.ReloadHeights([this](int row) { return GetFullRowHeight(row); });
    // Has to follow the reload, since the vertical scroll state depends on the new heights.
    SyncVerticalAfterRebuild();
}

// --- Columns -------------------------------------------------------------------------------

int CReportModel::InsertColumn(int id, const RPTCOLUMN* definition) noexcept {
    if (!definition) {
        DebugTrace(L"[ReportCtrl] InsertColumn without a definition");
        return -1;
    }
    // Out-of-range ids are clamped, not refused: with 3 columns, -5 inserts at 0 and 9 at 3.
    const int at = std::min(std::max(id, 0), m_columns.Count());
    try {
        // The rows get their new cell before the column exists, and lose it again if the column
        // cannot be stored. Cell count and column count must agree, because the cell readers below
        // check a subitem against m_columns.Count() and then index the row's cells directly.
        if (!m_rows.InsertColumn(at)) {
            DebugTrace(L"[ReportCtrl] InsertColumn %d refused: rows hold %d cells at most", id,
                       static_cast<int>(ReportCellList::kMaxCells));
            return -1;
        }
    } catch (...) {
        DebugTrace(L"[ReportCtrl] InsertColumn %d: out of memory", id);
        return -1;
    }
    try {
        m_columns.Insert(at, *definition);
    } catch (...) {
        m_rows.RemoveColumn(at);
        DebugTrace(L"[ReportCtrl] InsertColumn %d: out of memory", id);
        return -1;
    }
    return at;
}

BOOL CReportModel::SetColumn(int id, const RPTCOLUMN* definition) noexcept {
    if (!definition || !m_columns.IsColumn(id)) {
        DebugTrace(L"[ReportCtrl] SetColumn %d refused", id);
        return FALSE;
    }
    try {
        return m_columns.Set(id, *definition) ? TRUE : FALSE;
    } catch (...) {
        DebugTrace(L"[ReportCtrl] SetColumn %d: out of memory", id);
        return FALSE;
    }
}

BOOL CReportModel::GetColumn(RPTCOLUMN* out, int id) const noexcept {
    if (!m_columns.Get(id, out)) {
        DebugTrace(L"[ReportCtrl] GetColumn %d refused", id);
        return FALSE;
    }
    return TRUE;
}

BOOL CReportModel::SetColumnWidth(int id, int width) noexcept {
    int delta = 0;
    if (!m_columns.SetWidth(id, width, &delta)) return FALSE;
    // An unchanged width leaves the scroll state alone.
    if (delta != 0) ReapplyScroll();
    return TRUE;
}

void CReportModel::SetShownColumnWidth(int id, int width) noexcept {
    int delta = 0;
    if (m_columns.SetHeaderWidth(id, width, &delta) && delta != 0) ReapplyScroll();
}

// Returns the header position the column ended up at, or -1 when it was refused or memory ran out.
int CReportModel::ShowColumn(int id, int order) noexcept {
    try {
        if (!m_columns.Show(id, order)) return -1;
    } catch (...) {
        return -1;
    }
    ReapplyScroll();
    return m_columns.HeaderPos(id);
}

BOOL CReportModel::DeleteColumn(int id) noexcept {
    // m_focusedColumn is a header position, which shifts when a column before it goes, so the
    // focus is remembered by column id.
    const int focusedId = m_columns.ColumnAt(m_focusedColumn);
    if (!m_columns.Hide(id)) return FALSE;
    // With three columns shown and focus at 2, hiding the first moves the focus to 1, on the same
    // column. Hiding the focused last column gives min(2, 1) = 1, its left neighbour. The rows
    // keep their cells, as only the header entry is hidden.
    if (m_columns.ShownCount() == 0) m_focusedColumn = -1;
    else if (focusedId >= 0 && focusedId != id) m_focusedColumn = m_columns.HeaderPos(focusedId);
    else m_focusedColumn = std::min(m_focusedColumn, m_columns.ShownCount() - 1);
    ReapplyScroll();
    return TRUE;
}

void CReportModel::SetHeaderOrder(const std::vector<int>& columnIds) noexcept {
    const int focusedId = m_columns.ColumnAt(m_focusedColumn);
    try {
        m_columns.SetOrder(columnIds);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] header order not taken: out of memory");
        return;
    }
    // The new order may leave out the focused column; the focus then keeps its position, pulled
    // back to the last shown column if needed.
    if (m_columns.ShownCount() == 0) m_focusedColumn = -1;
    else if (focusedId >= 0 && m_columns.HeaderPos(focusedId) >= 0) m_focusedColumn = m_columns.HeaderPos(focusedId);
    else m_focusedColumn = std::min(m_focusedColumn, m_columns.ShownCount() - 1);
    ReapplyScroll();
}

// --- Notifications -------------------------------------------------------------------------

bool CReportModel::IsNotifyAllowed(DWORD mask, UINT code) noexcept {
    // Codes count down from -2048, each taking the next mask bit: -2048 is bit 0 and -2053 is bit
    // 5. The & 31 keeps the shift in range, so codes 32 apart share a bit.
    const int bit = (-2048 - static_cast<int>(code)) & 31;
    return (mask & (1u << bit)) != 0;
}

LRESULT CReportModel::Notify(NMHDR* record) noexcept {
    // A blocked notification answers 0, which callers cannot tell from an owner that returned 0.
    if (!record || !IsNotifyAllowed(m_props.notifyMask, record->code)) return 0;
    return m_sink->SendNotify(record);
}

LRESULT CReportModel::NotifySelCount(int oldClass, int newClass) noexcept {
    NMREPORTSELCOUNT record{};
    record.hdr.code = RPTN_SELCOUNT;
    record.oldClass = oldClass;
    record.newClass = newClass;
    // Goes straight to the sink, so the notify mask does not apply; NotifyHitTest does the same.
    return m_sink->SendNotify(&record.hdr);
}

LRESULT CReportModel::NotifyHitTest(RPTHITTESTINFO* info) noexcept {
    if (!info) return 0;
    info->hdr.code = RPTN_HITTEST;
    return m_sink->SendNotify(&info->hdr);
}

NMREPORT CReportModel::MakeNotify(UINT code, UINT keyFlags, const RPTHITTESTINFO& hit) const noexcept {
    NMREPORT record{};
    record.hdr.code = code;
    record.keyFlags = keyFlags;
    record.pt = hit.pt;
    record.hitFlags = hit.flags;
    record.row = hit.row;
    record.subitem = hit.subitem;
    record.part = hit.part;
    // Negative rows name no item, so the item handle and lParam stay zero for them.
    if (hit.row >= 0) {
        if (IsTree()) record.item = m_tree.HandleOf(SlotOfRow(hit.row));
        record.lParam = ParamOf(hit.row);
    }
    return record;
}

NMREPORT CReportModel::MakeNotify(UINT code, int row, int subitem, int value, LPARAM lParam) const noexcept {
    NMREPORT record{};
    record.hdr.code = code;
    record.row = row;
    record.subitem = subitem;
    record.value = value;
    record.lParam = lParam;
    if (row >= 0 && IsTree()) record.item = m_tree.HandleOf(SlotOfRow(row));
    return record;
}

LRESULT CReportModel::NotifyRow(UINT code, int row, int subitem, int value) noexcept {
    NMREPORT record = MakeNotify(code, row, subitem, value, ParamOf(row));
    return Notify(&record.hdr);
}

// --- Rows and cells ------------------------------------------------------------------------

int CReportModel::SlotOfRow(int row) const noexcept {
    // -1 for a row out of range, which HandleOf turns into a null handle.
    return row >= 0 && row < m_rows.Count() ? m_rows[row].node : -1;
}

// Selection, focus and expansion are kept outside the row and merged in on each call. An item
// without children gets neither the expanded nor the collapsed bit. The row must exist, as it is
// not checked here.
UINT CReportModel::StateOf(int row) const noexcept {
    UINT state = m_rows[row].state;
    if (m_selection.Contains(row)) state |= RPTIS_SELECTED;
    if (row == m_focusRow) state |= RPTIS_HOT;
    const int slot = SlotOfRow(row);
    if (slot > 0 && m_tree[slot].firstChild != -1) state |= m_tree[slot].expanded ? RPTIS_EXPANDED : RPTIS_COLLAPSED;
    return state;
}

int CReportModel::GetFullRowHeight(int row) const noexcept {
    if (!m_rows.IsRow(row)) return 0;
    const ReportRow& r = m_rows[row];
    // Summed in 64 bits: each part is an int the owner set, and their sum may not be one.
    const long long height = static_cast<long long>(m_props.itemHeight) + m_props.itemSpace +
                             (m_props.rowExtraArea ? r.RowHeight() : 0) + r.ExtraHeight();
    // With itemHeight 20, itemSpace 1, row height 30 and extra height 5 the result is 56, or 26
    // when rowExtraArea is off. Negative sums become 0 and large ones stop at kMaxRowHeight.
    return static_cast<int>(std::max<long long>(0, std::min<long long>(height, kMaxRowHeight)));
}

int CReportModel::DrawnHeight(int row) const noexcept {
    return std::max(GetFullRowHeight(row) - m_props.itemSpace, 0);
}

BOOL CReportModel::GetItem(RPTITEM* item) const noexcept {
    if (!item) return FALSE;
    const int row = item->row;
    if (row <= RPT_NOROW || !m_rows.IsRow(row) || item->subitem >= m_columns.Count()) return FALSE;
    const ReportRow& r = m_rows[row];
    // Text is copied only if the caller asked for it and gave a buffer with room. The caller's
    // mask is replaced at the end by one that names the fields found.
    const bool wantText = (item->mask & RPTIF_TEXT) && item->text && item->textMax > 0;
    CReportRowStore::ReadFields(r, item);
    const int slot = SlotOfRow(row);
    if (slot > 0) item->level = m_tree[slot].level;
    item->state = StateOf(row);
    UINT mask = RPTIF_STATE | RPTIF_PARAM | RPTIF_NUMBERS;
    if (item->bkIndex >= 0) mask |= RPTIF_BKINDEX;
    if (item->rowHeight != 0) mask |= RPTIF_ROWHEIGHT;
    if (item->level >= 0) mask |= RPTIF_LEVEL;
    if (item->extraHeight != 0) mask |= RPTIF_EXTRAHEIGHT;
    bool hasText = false;
    CReportCells::ParseCell(r.cells, item->subitem, &item->image, &item->value2, &item->check, &item->value1,
                            wantText ? item->text : nullptr, item->textMax, &hasText);
    if (wantText && hasText) mask |= RPTIF_TEXT;
    if (item->image >= 0) mask |= RPTIF_IMAGE;
    if (item->value2 >= 0) mask |= RPTIF_VALUE2;
    if (item->check >= 0) mask |= RPTIF_CHECK;
    if (item->value1 >= 0) mask |= RPTIF_VALUE1;
    item->mask = mask;
    return TRUE;
}

BOOL CReportModel::SetItem(const RPTITEM* item) noexcept {
    if (!item) return FALSE;
    const int row = item->row;
    if (!m_rows.IsRow(row) || item->subitem >= m_columns.Count()) {
        DebugTrace(L"[ReportCtrl] SetItem refused: row %d, subitem %d", row, item->subitem);
        return FALSE;
    }
    // Measured before the change, because the shown list is corrected only when the full height
    // differs afterwards.
    const int oldHeight = GetFullRowHeight(row);
    try {
        ReportRow& r = m_rows[row];
        // A negative subitem changes only the row's own fields.
        if (item->subitem >= 0) CReportRowStore::ApplyCell(r, item->subitem, *item);
        CReportRowStore::ApplyFields(r, *item);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] SetItem row %d: out of memory", row);
        return FALSE;
    }
    const int height = GetFullRowHeight(row);
    const int position = m_shown.PositionOf(row);
    if (height != oldHeight && position >= 0) {
        // The total follows every row whose full height changed, shown rows only.
        m_shown.SetHeight(position, height);
        SyncVerticalAfterRebuild();
    }
    return TRUE;
}

std::wstring CReportModel::GetItemText(int row, int subitem) const {
    if (row <= RPT_NOROW || !m_rows.IsRow(row) || subitem < 0 || subitem >= m_columns.Count()) return std::wstring();
    const ReportCell& cell = m_rows[row].cells[static_cast<size_t>(subitem)];
    return cell.hasText ? cell.text.str() : std::wstring();
}

int CReportModel::GetItemText(int row, int subitem, LPWSTR buffer, int capacity) const noexcept {
    if (!buffer || capacity <= 0) return 0;
    // Terminated before the checks, so a refused call still leaves an empty string in the buffer.
    buffer[0] = L'\0';
    if (row <= RPT_NOROW || !m_rows.IsRow(row) || subitem < 0 || subitem >= m_columns.Count()) return 0;
    bool hasText = false;
    CReportCells::ParseCell(m_rows[row].cells, subitem, nullptr, nullptr, nullptr, nullptr, buffer, capacity, &hasText);
    return hasText ? static_cast<int>(wcslen(buffer)) : 0;
}

int CReportModel::GetItemCheck(int row, int subitem) const noexcept {
    if (row <= RPT_NOROW || !m_rows.IsRow(row) || subitem < 0 || subitem >= m_columns.Count()) return -1;
    return m_rows[row].cells[static_cast<size_t>(subitem)].check;
}

BOOL CReportModel::SetItemCheck(int row, int subitem, int check) noexcept {
    // The mask limits SetItem to the check value, so the cell's text and image are not meant to
    // change.
    RPTITEM item;
    item.mask = RPTIF_CHECK;
    item.row = row;
    item.subitem = subitem;
    item.check = check;
    return SetItem(&item);
}

LPARAM CReportModel::GetItemData(int row) const noexcept {
    return row > RPT_NOROW && m_rows.IsRow(row) ? m_rows[row].lParam : 0;
}

UINT CReportModel::GetItemKey(int row) const noexcept {
    return row > RPT_NOROW && m_rows.IsRow(row) ? m_rows[row].key : 0;
}

BOOL CReportModel::SetItemExtraHeight(int row, int height) noexcept {
    RPTITEM item;
    item.mask = RPTIF_EXTRAHEIGHT;
    item.row = row;
    item.extraHeight = height;
    if (!SetItem(&item)) return FALSE;
    // SetItem adjusts heights and scrolling but makes no Invalidate call of its own, so the
    // repaint is requested here.
    m_sink->Invalidate(nullptr, true);
    return TRUE;
}

int CReportModel::GetItemRowHeight(int row) const noexcept {
    return row > RPT_NOROW && m_rows.IsRow(row) ? m_rows[row].RowHeight() : 0;
}

int CReportModel::GetItemExtraHeight(int row) const noexcept {
    return row > RPT_NOROW && m_rows.IsRow(row) ? m_rows[row].ExtraHeight() : 0;
}

int CReportModel::PositionToIndex(int position) const noexcept {
    if (position == RPT_BANDROW) return RPT_BANDROW;
    // During an update the positions may be out of date until EndUpdate rebuilds them, so no row
    // is named. The band row has no position and passes through as itself.
    if (!IsRedrawOn()) return RPT_NOROW;
    return m_shown.IndexAt(position);
}

int CReportModel::IndexToPosition(int row) const noexcept {
    if (row == RPT_BANDROW) return RPT_BANDROW;
    return m_shown.PositionOf(row);
}

int CReportModel::GetRowAtPosition(int position, RPTITEM* out) const noexcept {
    const int row = PositionToIndex(position);
    if (row == RPT_NOROW || !out) return row;
    RPTITEM item;
    item.row = row;
    GetItem(&item);
    *out = item;
    return row;
}

std::wstring CReportModel::FormatText(int row, wchar_t separator) const {
    std::wstring line;
    if (row <= RPT_NOROW || !m_rows.IsRow(row)) return line;
    const ReportRow& r = m_rows[row];
    const int slot = SlotOfRow(row);
    for (int pos = 0; pos < m_columns.ShownCount(); ++pos) {
        const ReportCell& cell = r.cells[static_cast<size_t>(m_columns.ColumnAt(pos))];
        if (pos > 0) line += separator;
        if (pos == 0 && slot > 0 && IsTree()) {
            const ReportNode& node = m_tree[slot];
            // Level 1 gets no indent and level 3 gets two. The mark that follows is a blank for a
            // leaf, so that names on one level line up.
            for (int level = 1; level < node.level; ++level) line += m_props.indent;
            line += node.firstChild == -1 ? L' ' : (node.expanded ? L'-' : L'+');
        }
        if (cell.hasText) {
            std::wstring text = cell.text.str();
            // A separator inside the text would read as an extra column, so it becomes a blank.
            std::replace(text.begin(), text.end(), separator, L' ');
            line += text;
        } else if (cell.image >= 0) {
            line += NumberText(cell.image);
        } else if (cell.check >= 0) {
            line += NumberText(cell.check);
        }
    }
    line += L'\n';
    return line;
}

// --- Updates -------------------------------------------------------------------------------

BOOL CReportModel::BeginUpdate() noexcept {
    if (m_updateDepth == 0) {
        // Only the outermost call saves the focus, as a position and before anything changes;
        // nested calls just raise the depth.
        m_savedFocus = GetFocusedPosition();
        m_sink->SetRedraw(false);
    }
    ++m_updateDepth;
    return TRUE;
}

BOOL CReportModel::EndUpdate(BOOL expandTopLevel) noexcept {
    if (m_updateDepth == 0) {
        DebugTrace(L"[ReportCtrl] EndUpdate without BeginUpdate");
        return TRUE;
    }
    // A nested call's wish to expand the top level is kept until the outermost EndUpdate, even if
    // that one passes FALSE.
    m_pendingExpandTop = m_pendingExpandTop || expandTopLevel;
    if (--m_updateDepth > 0) return TRUE;
    const bool expandTop = m_pendingExpandTop;
    m_pendingExpandTop = false;
    // Rows and scroll state are brought up to date before drawing is turned on, so that no paint
    // sees the old layout.
    RebuildRows(expandTop);
    ReapplyScroll();
    m_sink->SetRedraw(true);
    if (m_headerOwed) {
        // Cleared before the call, so that an update nested inside RowCountChanged does not report
        // the count again.
        m_headerOwed = false;
        m_sink->RowCountChanged();
    }
    m_sink->Invalidate(nullptr, true);
    m_sink->UpdateNow();
    if (m_savedFocus >= 0) {
        const int count = m_shown.Count();
        // The focus returns to the saved position, not to the same row: with 9 saved and 5 rows
        // left it goes to position 4. With no rows left it is cleared, and a negative saved
        // position leaves m_focusRow alone.
        SetFocusRow(count > 0 ? m_shown.IndexAt(std::min(m_savedFocus, count - 1)) : RPT_NOROW);
    }
    return TRUE;
}

// Only records the row; scrolling, repainting and notifying are left to the caller.
void CReportModel::SetFocusRow(int row) noexcept {
    m_focusRow = row;
}

int CReportModel::GetFocusedPosition() const noexcept {
    if (m_focusRow == RPT_BANDROW) return RPT_BANDROW;
    return m_shown.PositionOf(m_focusRow);
}
