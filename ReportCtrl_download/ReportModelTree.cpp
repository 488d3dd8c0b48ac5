// The item tree of the report model: inserting, deleting, expanding and walking items, and the
// rebuild of the shown rows from the tree.
#include "ReportCtrl_download/ReportModel.h"

#include <algorithm>
#include <utility>

#include "platform/DebugTrace.h"
#include "platform/WindowImpl.h"

namespace {
constexpr int kPlaceFirst = -1;  // ResolveInsertPlace answers: link first,
constexpr int kPlaceLast = -2;   // last,
constexpr int kPlaceSorted = -3; // or at the sorted place; >= 0 after that sibling

bool IsPseudoHandle(HRPTITEM handle) noexcept {
    return reinterpret_cast<UINT_PTR>(handle) >= 0xFFFF0000u;
}
}  // namespace

bool CReportModel::ResolveInsertPlace(HRPTITEM insertAfter, int parent, int* after) const noexcept {
    if (insertAfter == RPTI_FIRST) *after = kPlaceFirst;
    else if (insertAfter == RPTI_SORT) *after = kPlaceSorted;
    else if (insertAfter == RPTI_LAST || IsPseudoHandle(insertAfter)) *after = kPlaceLast;
    else {
        const int sibling = m_tree.Resolve(insertAfter, false);
        if (sibling < 0 || m_tree[sibling].parent != parent) {
            DebugTrace(L"[ReportCtrl] InsertItem refused: the place is not a child of the parent");
            return false;
        }
        *after = sibling;
    }
    return true;
}

int CReportModel::SortedPlace(int parent, int slot, int column, bool ascending) const noexcept {
    const ReportNode& node = m_tree[slot];
    const int subitem = node.spanSubitem >= 0 ? node.spanSubitem : column;
    for (int child = m_tree[parent].firstChild; child != -1; child = m_tree[child].next) {
        const ReportNode& sibling = m_tree[child];
        const int result = CompareItems(RowOfSlot(slot), subitem, RowOfSlot(child),
                                        sibling.spanSubitem >= 0 ? sibling.spanSubitem : column);
        if (ascending ? result < 1 : result >= 0) return child;
    }
    return -1;
}

HRPTITEM CReportModel::InsertItem(const RPTITEM* item, HRPTITEM parent, HRPTITEM insertAfter, int spanSubitem) noexcept {
    if (!item || !CanEditTree()) return nullptr;
    if (m_deleting) {
        DebugTrace(L"[ReportCtrl] InsertItem refused while rows are being deleted");
        return nullptr;
    }
    const int parentSlot = m_tree.Resolve(parent, true);
    int place = kPlaceLast;
    if (parentSlot < 0 || !ResolveInsertPlace(insertAfter, parentSlot, &place)) return nullptr;

    int slot = -1;
    int row = -1;
    bool selectionGrown = false;
    try {
        slot = m_tree.Allocate();
        row = m_rows.Append(m_columns.Count());
        m_selection.AppendRow();
        selectionGrown = true;
        RPTITEM fields = *item;
        fields.row = row;
        fields.subitem = 0;
        if (m_columns.Count() > 0) CReportRowStore::ApplyCell(m_rows[row], 0, fields);
        CReportRowStore::ApplyFields(m_rows[row], fields);
    } catch (...) {
        if (selectionGrown) m_selection.PopRow();
        if (row >= 0) m_rows.PopBack();
        if (slot >= 0) m_tree.Free(slot);
        DebugTrace(L"[ReportCtrl] InsertItem: out of memory");
        return nullptr;
    }
    m_tree[slot].index = m_rows.Slots() - 1;
    m_tree[slot].spanSubitem = spanSubitem;
    m_rows[row].node = slot;
    if (place == kPlaceFirst) {
        m_tree.LinkFirst(parentSlot, slot);
    } else if (place == kPlaceSorted) {
        const int before = SortedPlace(parentSlot, slot, 0, true);
        if (before >= 0) m_tree.LinkBefore(before, slot);
        else m_tree.LinkLast(parentSlot, slot);
    } else if (place == kPlaceLast) {
        m_tree.LinkLast(parentSlot, slot);
    } else {
        m_tree.LinkAfter(place, slot);
    }
    if (!IsRedrawOn()) {
        // Inside an update the rows are placed once at its end; the header is told then.
        RebuildRows(false);
        m_headerOwed = true;
        return m_tree.HandleOf(slot);
    }
    // A row placed among the shown rows costs no more than moving the rows after it; one
    // added at the end costs almost nothing, however long the list.
    int position = -1;
    if (!ShowInsertedRow(slot, &position)) RebuildRows(false);
    else SyncVerticalAfterInsert(parentSlot == CReportItemTree::kRoot ? position : -1);
    m_sink->RowCountChanged();
    return m_tree.HandleOf(slot);
}

bool CReportModel::ShowInsertedRow(int slot, int* shownAt) noexcept {
    *shownAt = -1;
    const ReportNode& node = m_tree[slot];
    for (int p = node.parent; p > CReportItemTree::kRoot; p = m_tree[p].parent) {
        if (!m_tree[p].expanded) return true;  // under a collapsed item: nothing more is shown
    }
    int position = 0;
    if (node.prev != -1) {
        // After the previous sibling's last shown descendant.
        int last = node.prev;
        while (m_tree[last].expanded && m_tree[last].lastChild != -1) last = m_tree[last].lastChild;
        position = m_shown.PositionOf(RowOfSlot(last)) + 1;
    } else if (node.parent != CReportItemTree::kRoot) {
        position = m_shown.PositionOf(RowOfSlot(node.parent)) + 1;
    }
    if (position < 0 || position > m_shown.Count()) return false;  // the shown rows are not whole: rebuild
    try {
        m_shown.Insert(position, node.index, GetFullRowHeight(RowOfSlot(slot)), m_rows.Slots());
    } catch (...) {
        return false;
    }
    *shownAt = position;
    return true;
}

void CReportModel::RebuildRows(bool expandTopLevel) noexcept {
    if (!IsRedrawOn()) {
        // While updates are suspended nothing resolves; EndUpdate rebuilds once.
        m_shown.Clear();
        return;
    }
    SqueezeRows();  // the walk is linear anyway, and afterwards a row's slot is its item index
    try {
        std::vector<int> indices, heights;
        indices.reserve(static_cast<size_t>(m_rows.Count()));
        heights.reserve(static_cast<size_t>(m_rows.Count()));
        m_tree.WalkPreOrder(CReportItemTree::kRoot, [&](int slot) {
            ReportNode& node = m_tree[slot];
            if (expandTopLevel && node.parent == CReportItemTree::kRoot && node.firstChild != -1) node.expanded = true;
            indices.push_back(node.index);
            heights.push_back(GetFullRowHeight(m_rows.RowOfSlot(node.index)));
            return node.expanded;
        });
        m_shown.Assign(std::move(indices), std::move(heights), m_rows.Slots());
    } catch (...) {
        m_shown.Clear();
        DebugTrace(L"[ReportCtrl] shown rows not rebuilt: out of memory");
    }
    SyncVerticalAfterRebuild();
}

bool CReportModel::DeleteRows(int topSlot, bool includeTop) noexcept {
    const int rowCount = m_rows.Count();
    std::vector<int> slots, gone, goneRows;
    try {
        m_tree.WalkPostOrder(topSlot, [&](int slot) { slots.push_back(slot); });
        if (includeTop) slots.push_back(topSlot);
        gone.reserve(slots.size());
        goneRows.reserve(slots.size());
    } catch (...) {
        DebugTrace(L"[ReportCtrl] rows not deleted: out of memory");
        return true;
    }
    if (slots.empty()) return true;
    const int classBefore = m_selection.CountClass();
    const int anchorRow = m_shown.IndexAt(m_anchor);

    // Every row still exists while its owner hears of it.
    m_deleting = true;
    for (int slot : slots) NoticeDeletion(RowOfSlot(slot));
    m_deleting = false;
    if (m_clearOwed) {
        ClearAllRows();
        return false;
    }

    // Read after the notices: an owner's sort meanwhile may have closed the holes.
    for (int slot : slots) {
        gone.push_back(m_tree[slot].index);
        goneRows.push_back(RowOfSlot(slot));
    }
    std::sort(goneRows.begin(), goneRows.end());
    // New item index of a row: lowered by the deleted rows below it, -2 for a deleted one;
    // -1 and -2 stay what they are.
    auto remap = [&](int row) {
        if (row < 0 || row >= rowCount) return row;
        const auto at = std::lower_bound(goneRows.begin(), goneRows.end(), row);
        return at != goneRows.end() && *at == row ? RPT_NOROW : row - static_cast<int>(at - goneRows.begin());
    };

    if (includeTop) m_tree.Unlink(topSlot);
    else m_tree[topSlot].firstChild = m_tree[topSlot].lastChild = -1;
    for (int slot : slots) m_tree.Free(slot);
    // The rows leave holes: nothing after them moves or is renumbered, their item indices being
    // ranks.
    m_rows.Remove(gone);
    m_selection.RemoveRows(gone);
    m_hotRow = remap(m_hotRow);
    m_focusRow = remap(m_focusRow);
    const int anchorAfter = remap(anchorRow);

    if (IsRedrawOn()) {
        // The rows left are shown as before, less the deleted ones: no walk of the tree.
        m_shown.RemoveRows(gone);
        SqueezeIfDue();
        SyncVerticalAfterRebuild();
    } else {
        RebuildRows(false);
    }
    // The anchor is a display position: it follows its row, and goes with it.
    if (anchorRow >= 0) m_anchor = anchorAfter >= 0 ? m_shown.PositionOf(anchorAfter) : RPT_NOROW;
    m_sink->RowCountChanged();
    NotifySelCount(classBefore, m_selection.CountClass());
    return true;
}

void CReportModel::SqueezeIfDue() noexcept {
    // At an eighth of holes the pass that closes them costs a few row moves per deletion that
    // made them, and a list that only shrinks keeps its memory in step with its rows.
    if (m_rows.Holes() * 8 > m_rows.Slots() || m_shown.Holes() * 8 > m_shown.Slots()) SqueezeRows();
}

void CReportModel::SqueezeRows() noexcept {
    if (m_rows.Holes() == 0 && m_shown.Holes() == 0) return;
    // What keeps row slots takes the item indices they stand for while the store still has
    // its holes to rank them by.
    m_shown.Squeeze(true);
    m_selection.Squeeze();
    if (m_rows.Holes() == 0) return;
    m_rows.Squeeze();
    for (int row = 0; row < m_rows.Count(); ++row) m_tree[m_rows[row].node].index = row;
}

BOOL CReportModel::DeleteItem(HRPTITEM item, BOOL childrenOnly) noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    if (!CanEditTree()) return FALSE;
    if (m_deleting) {
        DebugTrace(L"[ReportCtrl] DeleteItem refused while rows are being deleted");
        return FALSE;
    }
    const int slot = m_tree.Resolve(item, true);
    if (slot < 0) return FALSE;
    const bool includeTop = !childrenOnly && slot != CReportItemTree::kRoot;

    int head = RPT_NOROW;
    if (GetPinnedRow(&head, nullptr) && head == RowOfSlot(slot)) SetScrollPos(SB_VERT, m_shown.PositionOf(head));

    // A focus inside what goes moves to the item's next sibling, else its parent; an item that
    // loses only its children keeps the focus itself.
    const int focusSlot = SlotOfRow(m_focusRow);
    int focusNext = focusSlot;
    if (focusSlot > 0 && (m_tree.IsAncestor(slot, focusSlot) || (focusSlot == slot && includeTop))) {
        if (!includeTop) focusNext = slot;
        else if (m_tree[slot].next != -1) focusNext = m_tree[slot].next;
        else focusNext = m_tree[slot].parent != CReportItemTree::kRoot ? m_tree[slot].parent : -1;
    }
    if (!DeleteRows(slot, includeTop)) return TRUE;
    SetFocusRow(focusNext > 0 ? RowOfSlot(focusNext) : (focusSlot > 0 ? RPT_NOROW : m_focusRow));
    return TRUE;
}

void CReportModel::NoticeDeletion(int row) noexcept {
    if (!m_rows.IsRow(row) || row < 0 || m_rows[row].deleteNoticed) return;
    m_rows[row].deleteNoticed = true;
    NotifyRow(RPTN_DELETEITEM, row, 0, 0);
}

void CReportModel::NoticeEveryDeletion() noexcept {
    // The tree stays as it is meanwhile: insertions and deletions are refused while m_deleting.
    if (!IsTree()) {
        for (int row = 0; row < m_rows.Count(); ++row) NoticeDeletion(row);
    } else {
        m_tree.WalkPostOrder(CReportItemTree::kRoot, [&](int slot) { NoticeDeletion(RowOfSlot(slot)); });
    }
}

BOOL CReportModel::DeleteAllItems() noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    if (m_deleting) {
        // The deletion under way ends by deleting every row, and nobody is left unheard: an
        // owner that destroys the control from RPTN_DELETEITEM still releases every row's data.
        m_clearOwed = true;
        NoticeEveryDeletion();
        return TRUE;
    }
    SqueezeRows();  // every row is told by item index: without holes that costs nothing
    m_deleting = true;
    NoticeEveryDeletion();
    m_deleting = false;
    ClearAllRows();
    return TRUE;
}

void CReportModel::ClearAllRows() noexcept {
    m_clearOwed = false;
    const int rowCount = m_rows.Count();
    const int classBefore = m_selection.CountClass();
    m_tree.FreeAllButRoot();
    m_rows.Clear();
    m_selection.Reset(0);
    m_shown.Clear();
    m_focusRow = m_hotRow = m_anchor = RPT_NOROW;
    RebuildRows(false);
    SetScrollPos(SB_VERT, 0);
    if (rowCount > 0) {
        m_sink->RowCountChanged();
        NotifySelCount(classBefore, 0);
    }
}

int CReportModel::VisibleAncestor(int slot) const noexcept {
    int visible = slot;
    for (int p = m_tree[slot].parent; p > CReportItemTree::kRoot; p = m_tree[p].parent) {
        if (!m_tree[p].expanded) visible = p;
    }
    return visible;
}

void CReportModel::DeselectDescendants(int slot) noexcept {
    m_tree.WalkPreOrder(slot, [&](int child) {
        m_selection.Remove(RowOfSlot(child));
        return true;
    });
}

BOOL CReportModel::Expand(HRPTITEM item, int code, BOOL notify) noexcept {
    const platform::HandlerScope running;  // the owner may let go of the control when told
    if (!IsTree()) return FALSE;
    const int slot = m_tree.Resolve(item, false);
    if (slot < 0) return FALSE;
    const bool current = m_tree[slot].expanded;
    bool expand;
    switch (code) {
    case 0: expand = false; break;
    case 1: expand = true; break;
    case 2: expand = !current; break;
    default: return FALSE;
    }
    if (expand == current) return FALSE;
    const int row = RowOfSlot(slot);
    const int span = m_tree[slot].spanSubitem;
    if (expand && notify && NotifyRow(RPTN_ITEMEXPANDING, row, span, 0) != 0) return FALSE;

    int hidden = 0;
    const int topRow = m_shown.IndexAt(FirstVisible(&hidden));
    int pinnedHead = RPT_NOROW;
    const bool pinned = GetPinnedRow(&pinnedHead, nullptr);
    m_tree[slot].expanded = expand;
    RebuildRows(false);
    if (pinned && pinnedHead == row) {
        SetScrollPos(SB_VERT, m_shown.PositionOf(row));
    } else if (topRow >= 0) {
        // The row at the top stays there; when it went under a collapsed item, that item takes its place.
        int topPosition = m_shown.PositionOf(topRow);
        if (topPosition < 0) {
            topPosition = m_shown.PositionOf(RowOfSlot(VisibleAncestor(m_rows[topRow].node)));
            hidden = 0;
        }
        if (topPosition >= 0) SetScrollPixelPos(SB_VERT, m_shown.PixelOf(topPosition) + hidden);
    }
    const int focusSlot = SlotOfRow(m_focusRow);
    if (focusSlot > 0) {
        const int visible = VisibleAncestor(focusSlot);
        SetFocusRow(RowOfSlot(visible));
        DeselectDescendants(visible);
    }
    if (!expand) DeselectDescendants(slot);
    if (expand && notify) NotifyRow(RPTN_ITEMEXPANDED, row, span, 0);
    return TRUE;
}

BOOL CReportModel::ExpandToItem(HRPTITEM item) noexcept {
    const int slot = m_tree.Resolve(item, false);
    if (slot < 0) return FALSE;
    for (int p = m_tree[slot].parent; p > CReportItemTree::kRoot; p = m_tree[p].parent) {
        Expand(m_tree.HandleOf(p), 1, TRUE);
    }
    const int position = m_shown.PositionOf(RowOfSlot(slot));
    if (position < 0) return FALSE;
    SetScrollPos(SB_VERT, position);
    return TRUE;
}

HRPTITEM CReportModel::GetNextItem(HRPTITEM item, int code) noexcept {
    if (code == RPTGN_FOCUSED) return m_tree.HandleOf(SlotOfRow(m_focusRow));
    const int slot = m_tree.Resolve(item, true);
    if (slot < 0) return nullptr;
    const ReportNode& node = m_tree[slot];
    switch (code) {
    case RPTGN_TOPLEVEL: {
        if (slot == CReportItemTree::kRoot) return nullptr;
        int top = slot;
        while (m_tree[top].parent != CReportItemTree::kRoot) top = m_tree[top].parent;
        return m_tree.HandleOf(top);
    }
    case RPTGN_NEXT: return slot == CReportItemTree::kRoot ? nullptr : m_tree.HandleOf(node.next);
    case RPTGN_PREVIOUS: return slot == CReportItemTree::kRoot ? nullptr : m_tree.HandleOf(node.prev);
    case RPTGN_PARENT: return node.parent > CReportItemTree::kRoot ? m_tree.HandleOf(node.parent) : nullptr;
    case RPTGN_CHILD: return m_tree.HandleOf(node.firstChild);
    default: return nullptr;
    }
}

HRPTITEM CReportModel::GetItemHandle(int row) const noexcept {
    if (row < 0) return nullptr;
    if (row >= m_rows.Count()) {
        DebugTrace(L"[ReportCtrl] GetItemHandle: row %d past the end", row);
        return nullptr;
    }
    return m_tree.HandleOf(m_rows[row].node);
}

int CReportModel::GetItemIndex(HRPTITEM item) const noexcept {
    const int slot = m_tree.Resolve(item, true);
    return slot < 0 ? RPT_NOROW : RowOfSlot(slot);
}

int CReportModel::GetItemLevel(int row) const noexcept {
    const int slot = SlotOfRow(row);
    return slot > 0 ? m_tree[slot].level : 0;
}

int CReportModel::GetSpanSubitem(int row) const noexcept {
    const int slot = SlotOfRow(row);
    return slot > 0 && !(m_style & RPTS_OWNERDATA) ? m_tree[slot].spanSubitem : -1;
}

BOOL CReportModel::IsItemExpanded(int row) const noexcept {
    const int slot = SlotOfRow(row);
    return slot > 0 && m_tree[slot].expanded;
}

BOOL CReportModel::ItemHasChildren(HRPTITEM item) const noexcept {
    const int slot = m_tree.Resolve(item, true);
    return slot >= 0 && m_tree[slot].firstChild != -1;
}

BOOL CReportModel::IsItemAncestor(HRPTITEM ancestor, HRPTITEM item) const noexcept {
    return m_tree.IsAncestor(m_tree.Resolve(ancestor, true), m_tree.Resolve(item, false));
}

HRPTITEM CReportModel::GetSecondLevelAncestor(HRPTITEM item) const noexcept {
    const int slot = m_tree.Resolve(item, false);
    return slot < 0 ? nullptr : m_tree.HandleOf(m_tree.SecondLevelAncestor(slot));
}

int CReportModel::GetChildCount(HRPTITEM item, BOOL recursive) const noexcept {
    return m_tree.CountChildren(m_tree.Resolve(item, true), recursive != FALSE, false);
}

int CReportModel::GetVisibleChildCount(HRPTITEM item, BOOL recursive) const noexcept {
    return m_tree.CountChildren(m_tree.Resolve(item, true), recursive != FALSE, true);
}

void CReportModel::SetItemFlags(HRPTITEM item, UINT bits) noexcept {
    const int slot = m_tree.Resolve(item, true);
    if (slot >= 0) m_tree[slot].flags |= bits;
}

void CReportModel::ClearItemFlags(HRPTITEM item, UINT bits) noexcept {
    const int slot = m_tree.Resolve(item, true);
    if (slot >= 0) m_tree[slot].flags &= ~bits;
}

UINT CReportModel::GetItemFlags(HRPTITEM item) const noexcept {
    const int slot = m_tree.Resolve(item, true);
    return slot >= 0 ? m_tree[slot].flags : 0;
}

HRPTITEM CReportModel::FindItemByKey(UINT key) const noexcept {
    const int row = FindIndexByKey(key);
    return row >= 0 ? m_tree.HandleOf(m_rows[row].node) : nullptr;
}

int CReportModel::FindIndexByKey(UINT key) const noexcept {
    // By slot: no item index is worked out but the one found.
    const int slot = m_shown.FindRowSlot([&](int rowSlot) { return m_rows.AtSlot(rowSlot).key == key; });
    return slot >= 0 ? m_rows.RowOfSlot(slot) : RPT_NOROW;
}
