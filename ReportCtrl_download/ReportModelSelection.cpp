// Selection, focus and sorting of the report model.
#include "ReportCtrl_download/ReportModel.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "ReportCtrl_download/ReportMergeSort.h"
#include "platform/DebugTrace.h"
#include "platform/WindowImpl.h"

namespace {
// Compares instead of subtracting, so two values far apart cannot overflow into the wrong sign.
int Sign(int a, int b) noexcept { return a < b ? -1 : (a > b ? 1 : 0); }

// The built-in order of two cells: texts ordinally when either has one (none counts as
// empty), else check values when either has one, else image values.
int CompareCells(bool hasText1, const wchar_t* text1, size_t length1, int check1, int image1, bool hasText2,
                 const wchar_t* text2, size_t length2, int check2, int image2) noexcept {
    // Check and image values count only when neither cell has text. A check of -1 means the cell
    // has none, and it sorts below the others: checks -1 and 0 give -1 whatever the images are,
    // while -1 and -1 fall through to the images.
    if (!hasText1 && !hasText2) {
        if (check1 == -1 && check2 == -1) return Sign(image1, image2);
        return Sign(check1, check2);
    }
    // The text pointer may be null when the flag is false, so an empty literal with length 0 takes
    // its place. A cell without text therefore equals one with empty text and comes before any
    // other.
    const std::wstring_view a(hasText1 ? text1 : L"", hasText1 ? length1 : 0);
    const std::wstring_view b(hasText2 ? text2 : L"", hasText2 ? length2 : 0);
    // The comparison goes by character code, not by language or number: "10" comes before "9", and
    // "B" before "a".
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CompareCells(const ReportCell& a, const ReportCell& b) noexcept {
    return CompareCells(a.hasText, a.text.data(), a.text.size(), a.check, a.image, b.hasText, b.text.data(),
                        b.text.size(), b.check, b.image);
}
}  // namespace

// --- Selection -----------------------------------------------------------------------------

bool CReportModel::ChangeRowSelection(int row, bool selected, bool notify) noexcept {
    // Returns true only when the row really changed, which ApplySelection uses to decide on
    // repainting. A row already in the wanted state causes no notifications.
    if (row < 0 || m_selection.Contains(row) == selected) return false;
    const UINT state = selected ? (StateOf(row) | RPTIS_SELECTED) : (StateOf(row) & ~RPTIS_SELECTED);
    // The owner is asked before anything changes and gets the state the row would have; any
    // nonzero answer keeps the row as it is.
    if (notify && NotifyRow(RPTN_SELCHANGING, row, -1, static_cast<int>(state)) != 0) return false;
    if (selected) m_selection.Add(row);
    else m_selection.Remove(row);
    if (notify) NotifyRow(RPTN_SELCHANGED, row, -1, static_cast<int>(state));
    return true;
}

// Works on display positions and turns them into rows as it goes. The order is focus, then the
// range itself, then the rows outside it, then painting and the count notification. With select
// false only the focus and the painting are affected.
void CReportModel::ApplySelection(int first, int last, bool select, bool keep, bool toggle, bool notify,
                                  bool moveFocus) noexcept {
    if (first < 0 || last < 0 || !IsRedrawOn()) return;
    const int classBefore = m_selection.CountClass();
    // Single selection shrinks the range to its first position and drops what was selected
    // elsewhere, whatever the caller passed.
    if (m_style & RPTS_SINGLESEL) {
        last = first;
        keep = false;
    }
    if (moveFocus) {
        const int focus = m_shown.IndexAt(first);
        // The old focus row is repainted here, while m_focusRow still names it; after SetFocusRow
        // its position could no longer be found.
        if (m_focusRow != focus && m_focusRow >= 0) {
            const int old = m_shown.PositionOf(m_focusRow);
            InvalidateRows(old, old, FALSE);
        }
        SetFocusRow(focus);
    }
    // The range may run backwards, and the focus belongs to the end passed as first. With first 7
    // and last 3 the focus goes to position 7, while the loop covers 3 to 7.
    const int focusPosition = first;
    if (first > last) std::swap(first, last);
    last = std::min(last, m_shown.Count() - 1);
    if (select) {
        for (int position = first; position <= last; ++position) {
            const int row = m_shown.IndexAt(position);
            // With toggle each row flips on its own, so a mixed range stays mixed. Without it,
            // rows already selected pass through ChangeRowSelection unchanged.
            ChangeRowSelection(row, toggle ? !m_selection.Contains(row) : true, notify);
        }
        InvalidateRows(first, last, FALSE);
    } else {
        InvalidateRows(focusPosition, focusPosition, FALSE);
    }
    // Only rows outside the range are dropped here, so a row just toggled off stays off and the
    // range keeps what the loop above gave it. A row the owner refuses to release stays selected.
    if (select && !keep) {
        for (int row = m_selection.First(); row != RPT_NOROW;) {
            // The successor is fetched first, because ChangeRowSelection may take the row out of
            // the list being walked.
            const int next = m_selection.Next(row);
            const int position = m_shown.PositionOf(row);
            if ((position < first || position > last) && ChangeRowSelection(row, false, notify)) {
                InvalidateRows(position, position, FALSE);
            }
            row = next;
        }
    }
    m_sink->UpdateNow();
    // Reached even when notify is false: that flag silences only the row-by-row notifications. The
    // class from before the first change is compared with the one after the last.
    NotifySelCount(classBefore, m_selection.CountClass());
}

void CReportModel::SetSelection(int first, int last, BOOL select, BOOL keep, BOOL toggle, BOOL notify) noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    ApplySelection(first, last, select != FALSE, keep != FALSE, toggle != FALSE, notify != FALSE, true);
}

void CReportModel::ClearSelection(BOOL notify) noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    if (m_selection.Count() == 0) return;
    const int classBefore = m_selection.CountClass();
    // The rows are marked for repainting while the list still names them. Nobody is asked row by
    // row, so the owner cannot hold on to a row here.
    for (int row = m_selection.First(); row != RPT_NOROW; row = m_selection.Next(row)) {
        const int position = m_shown.PositionOf(row);
        InvalidateRows(position, position, FALSE);
    }
    m_selection.Clear();
    // Told once the rows are clear, so that an owner asking for the selection sees the new one.
    if (notify) NotifySelCount(classBefore, 0);
}

void CReportModel::SelectAll() noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    if (m_shown.Count() == 0 || !IsRedrawOn()) return;
    if (m_style & RPTS_SINGLESEL) {
        // One row at most: the first, offered to the owner as any single selection is.
        ApplySelection(0, 0, true, false, false, true, false);
        return;
    }
    // Selecting everything asks nobody row by row: a million rows would cost a million
    // round trips to the owner. Owners hear of it through RPTN_SELCOUNT. The selection list
    // ends in display order, and the focus stays where it was.
    const int classBefore = m_selection.CountClass();
    // Starting from an empty selection leaves exactly the shown rows in it, each added once.
    m_selection.Clear();
    m_shown.ForEachRowSlot([this](int rowSlot) { m_selection.AddRowSlot(rowSlot); });
    InvalidateRows(0, m_shown.Count() - 1, FALSE);
    m_sink->UpdateNow();
    NotifySelCount(classBefore, m_selection.CountClass());
}

// An item without a display position leaves selection and focus untouched. Otherwise the focus
// moves to the item as well.
void CReportModel::SelectItem(HRPTITEM item, BOOL keep) noexcept {
    const int position = m_shown.PositionOf(GetItemIndex(item));
    if (position >= 0) SetSelection(position, position, TRUE, keep, FALSE, FALSE);
}

void CReportModel::ToggleItemSelection(HRPTITEM item, BOOL keep) noexcept {
    const int position = m_shown.PositionOf(GetItemIndex(item));
    if (position >= 0) SetSelection(position, position, TRUE, keep, TRUE, FALSE);
}

// Goes by row number, starting before row 0, unlike GetSelectionList, which follows the
// selection's own order.
int CReportModel::GetFirstSelectedItem() const noexcept {
    return m_selection.NextInRowOrder(-1);
}

int CReportModel::GetNextSelectedItem(int row) const noexcept {
    return m_selection.NextInRowOrder(row);
}

// Returns the full count even when the buffer is null or too small, so a caller can ask for the
// size first. With 5 rows selected and a capacity of 3, three rows are filled in and 5 is
// returned.
int CReportModel::GetSelectedItems(int* rows, int capacity) const noexcept {
    int filled = 0;
    if (rows) {
        for (int row = GetFirstSelectedItem(); row != RPT_NOROW && filled < capacity; row = GetNextSelectedItem(row)) {
            rows[filled++] = row;
        }
    }
    return m_selection.Count();
}

HRPTITEM CReportModel::GetFirstSelectedTopItem() const noexcept {
    for (int child = m_tree[CReportItemTree::kRoot].firstChild; child != -1; child = m_tree[child].next) {
        if (m_selection.Contains(RowOfSlot(child))) return m_tree.HandleOf(child);
    }
    return nullptr;
}

HRPTITEM CReportModel::GetNextSelectedTopItem(HRPTITEM item) const noexcept {
    const int slot = m_tree.Resolve(item, false);
    if (slot < 0) return nullptr;
    // The search starts behind the given item among its siblings, so that item need not be
    // selected itself.
    for (int child = m_tree[slot].next; child != -1; child = m_tree[child].next) {
        if (m_selection.Contains(RowOfSlot(child))) return m_tree.HandleOf(child);
    }
    return nullptr;
}

std::vector<int> CReportModel::GetSelectionList() const {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(m_selection.Count()));
    for (int row = m_selection.First(); row != RPT_NOROW; row = m_selection.Next(row)) rows.push_back(row);
    return rows;
}

void CReportModel::SetItemState(int position, UINT value, UINT mask) noexcept {
    const int row = PositionToIndex(position);
    if (row == RPT_NOROW) return;
    ReportRow& r = m_rows[row];
    const UINT ownerMask = mask & ~RPTIS_CONTROLBITS;
    // Only bits in the mask change, less those the control keeps for itself. For example state
    // 0101 with owner mask 0011 and value 0010 becomes 0110.
    r.state = (r.state & ~ownerMask) | (value & ownerMask);
    // The control's bits stand for the selection and the focus: changing them changes those.
    if ((mask & RPTIS_SELECTED) && row >= 0) {
        // Goes straight to the selection instead of through ChangeRowSelection, so the owner is
        // neither asked nor told.
        if (value & RPTIS_SELECTED) m_selection.Add(row);
        else m_selection.Remove(row);
    }
    if (mask & RPTIS_HOT) {
        // Clearing the bit drops the focus only if this row holds it; otherwise another row would
        // lose its focus.
        if (value & RPTIS_HOT) SetFocusRow(row);
        else if (m_focusRow == row) SetFocusRow(RPT_NOROW);
    }
    InvalidateRows(position, position, FALSE);
}

// --- Sorting -------------------------------------------------------------------------------

BOOL CReportModel::SetSortCallback(PFNRPTCOMPARE compare, LPARAM context) noexcept {
    // Takes effect at the next comparison or sort; rows already in place do not move. A null
    // callback brings back the built-in order.
    m_compare = compare;
    m_compareContext = context;
    return TRUE;
}

int CReportModel::CompareItems(int row1, int subitem1, int row2, int subitem2) const noexcept {
    if (m_compare) return m_compare(row1, subitem1, row2, subitem2, m_compareContext);
    return CompareCells(CellAt(row1, subitem1), CellAt(row2, subitem2));
}

// Always uses the built-in order, even when a callback is set. A missing item counts as equal. The
// mask is consulted for text only, so check and image must be filled in when neither item has
// text.
int CReportModel::CompareItemData(const RPTITEM* item1, const RPTITEM* item2) const noexcept {
    if (!item1 || !item2) return 0;
    const bool hasText1 = (item1->mask & RPTIF_TEXT) && item1->text;
    const bool hasText2 = (item2->mask & RPTIF_TEXT) && item2->text;
    return CompareCells(hasText1, item1->text, hasText1 ? wcslen(item1->text) : 0, item1->check, item1->image,
                        hasText2, item2->text, hasText2 ? wcslen(item2->text) : 0, item2->check, item2->image);
}

ReportCell CReportModel::CellAt(int row, int subitem) const noexcept {
    // A row or subitem out of range yields a default cell, so callers can compare without checking
    // first.
    if (!m_rows.IsRow(row) || subitem < 0 || subitem >= m_columns.Count()) return ReportCell();
    return m_rows[row].cells[static_cast<size_t>(subitem)];
}

void CReportModel::SortByCells(std::vector<int>& items, bool slots, int column, bool ascending) const {
    // Both directions ask whether one item is strictly below the other, so items that compare
    // equal keep their order whichever sign a callback gives equal rows.
    auto rowOf = [&](int item) { return slots ? RowOfSlot(item) : item; };
    // A tree item with a span subitem of its own is sorted by that cell, whichever column was
    // asked for.
    auto subitemOf = [&](int item) {
        return slots && m_tree[item].spanSubitem >= 0 ? m_tree[item].spanSubitem : column;
    };
    if (m_compare) {
        // The predicate says whether the right item must move ahead of the left. Ascending, 5
        // before 3 gives true and they swap; 5 before 5 gives false and they stay.
        StableMergeSort(items, [&](int left, int right) {
            return ascending ? CompareItems(rowOf(right), subitemOf(right), rowOf(left), subitemOf(left)) < 0
                             : CompareItems(rowOf(left), subitemOf(left), rowOf(right), subitemOf(right)) < 0;
        });
        return;
    }
    // The built-in order finds each cell once instead of at every comparison.
    std::vector<std::pair<ReportCell, int>> keys;
    keys.reserve(items.size());
    for (int item : items) keys.emplace_back(CellAt(rowOf(item), subitemOf(item)), item);
    StableMergeSort(keys, [&](const std::pair<ReportCell, int>& left, const std::pair<ReportCell, int>& right) {
        return ascending ? CompareCells(right.first, left.first) < 0 : CompareCells(left.first, right.first) < 0;
    });
    for (size_t i = 0; i < keys.size(); ++i) items[i] = keys[i].second;
}

void CReportModel::SortSiblings(int parent, int column, bool ascending) noexcept {
    try {
        // The sort works on a copy of the child list, and Relink comes only after it succeeds. If
        // memory runs out while copying or sorting, these siblings keep their old order.
        std::vector<int> children = m_tree.Children(parent);
        SortByCells(children, true, column, ascending);
        m_tree.Relink(parent, children);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] children not sorted: out of memory");
    }
}

// Changes only the links of the tree. The shown rows follow once RebuildRows runs, which SortItems
// does afterwards.
HRPTITEM CReportModel::SortChildren(int column, HRPTITEM parent, BOOL ascending, BOOL recursive) noexcept {
    const int top = m_tree.Resolve(parent, true);
    if (top < 0) return nullptr;
    SqueezeRows();  // sorting is linear at least: owners' callbacks then get rows without holes to find
    SortSiblings(top, column, ascending != FALSE);
    if (recursive) {
        // Each list of siblings sorts on its own, so the order of the lists does not matter.
        m_tree.WalkPreOrder(top, [&](int slot) {
            if (m_tree[slot].firstChild != -1) SortSiblings(slot, column, ascending != FALSE);
            return true;
        });
    }
    return parent;
}

BOOL CReportModel::SortItems(int column, HRPTITEM parent, BOOL ascending, BOOL recursive) noexcept {
    if (m_columns.HeaderPos(column) < 0) return FALSE;
    m_sink->ShowSortMark(column, ascending != FALSE);
    // Outside tree mode only the sort mark changes and the result is FALSE; SortPositions is what
    // orders a flat list.
    if (!IsTree()) return FALSE;
    if (!SortChildren(column, parent, ascending, recursive)) return FALSE;
    RebuildRows(false);
    return TRUE;
}

BOOL CReportModel::ReverseChildren(HRPTITEM parent, BOOL recursive) noexcept {
    const int top = m_tree.Resolve(parent, true);
    if (top < 0) return FALSE;
    try {
        // The parents are collected before any list is relinked, so the walk never runs over links
        // that are changing. Each must be listed once, since reversing twice would restore the old
        // order.
        std::vector<int> parents{top};
        if (recursive) {
            m_tree.WalkPreOrder(top, [&](int slot) {
                if (m_tree[slot].firstChild != -1) parents.push_back(slot);
                return true;
            });
        }
        for (int slot : parents) {
            std::vector<int> children = m_tree.Children(slot);
            std::reverse(children.begin(), children.end());
            m_tree.Relink(slot, children);
        }
    } catch (...) {
        DebugTrace(L"[ReportCtrl] children not reversed: out of memory");
        return FALSE;
    }
    RebuildRows(false);
    return TRUE;
}

BOOL CReportModel::SortAllByColumn(int column, BOOL ascending) noexcept {
    BOOL sorted = FALSE;
    if (IsTree()) {
        sorted = SortItems(column, RPTI_ROOT, ascending, TRUE);
    } else if (m_shown.Count() > 0) {
        SortPositions(column, 0, m_shown.Count() - 1, ascending);
        ReapplyScroll();
        sorted = TRUE;
    }
    m_sink->Invalidate(nullptr, true);
    return sorted;
}

void CReportModel::SortPositions(int column, int low, int high, BOOL ascending) noexcept {
    // The range is cut to the positions that exist: -2 to 50 with 10 rows becomes 0 to 9. Fewer
    // than two positions leave nothing to sort.
    low = std::max(low, 0);
    high = std::min(high, m_shown.Count() - 1);
    if (low >= high) return;
    // Must come before the rows are collected, so that the row numbers gathered below are those
    // valid after squeezing.
    SqueezeRows();
    try {
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(high - low + 1));
        for (int position = low; position <= high; ++position) rows.push_back(m_shown.IndexAt(position));
        SortByCells(rows, false, column, ascending != FALSE);
        // Puts the sorted rows back from position low onwards. Selection and focus are held by
        // row, not position, so they stay with their rows.
        m_shown.Reorder(low, rows);
    } catch (...) {
        DebugTrace(L"[ReportCtrl] positions not sorted: out of memory");
        return;
    }
    m_sink->RowsMoved();
}
