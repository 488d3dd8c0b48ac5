/*
 * Tracks the selected rows in a doubly linked list threaded through two vectors indexed by row
 * slot, so the links are slot numbers, not pointers. Public calls mostly take item indices, which
 * m_rowSlots turns into slots and back. Both vectors must stay the same length, and a slot counts
 * as selected when its m_next entry is not kOut. Squeeze depends on the store's ranks still
 * showing the holes, so it has to run before the store closes them.
 */
#include "ReportCtrl_download/ReportSelection.h"

#include <algorithm>

void CReportSelection::AppendRow() {
    // Both vectors grow or neither does, since the other methods index them with the same slot.
    m_prev.push_back(kOut);
    try {
        m_next.push_back(kOut);
    } catch (...) {
        m_prev.pop_back();
        throw;
    }
}

void CReportSelection::PopRow() noexcept {
    if (m_next.empty()) return;
    // Unlinks the slot first; otherwise a neighbour, the head or the tail could still point at an
    // entry that is gone.
    RemoveSlot(static_cast<int>(m_next.size() - 1));
    m_prev.pop_back();
    m_next.pop_back();
}

bool CReportSelection::Add(int row) noexcept {
    return AddRowSlot(m_rowSlots->Select(row));
}

bool CReportSelection::Remove(int row) noexcept {
    return m_count > 0 && RemoveSlot(m_rowSlots->Select(row));
}

bool CReportSelection::AddRowSlot(int slot) noexcept {
    // Linking a listed slot a second time would break the chain and the count.
    if (slot < 0 || static_cast<size_t>(slot) >= m_next.size() || Listed(slot)) return false;
    // Selecting slot 4 and then slot 1 gives head 4, m_next[4] = 1, m_prev[1] = 4 and tail 1.
    m_prev[static_cast<size_t>(slot)] = m_tail;
    m_next[static_cast<size_t>(slot)] = kEnd;
    if (m_tail != kEnd) m_next[static_cast<size_t>(m_tail)] = slot;
    else m_head = slot;
    m_tail = slot;
    ++m_count;
    return true;
}

bool CReportSelection::RemoveSlot(int slot) noexcept {
    if (!Listed(slot)) return false;
    const int prev = m_prev[static_cast<size_t>(slot)];
    const int next = m_next[static_cast<size_t>(slot)];
    // A missing neighbour means the slot was at an end, so head or tail moves instead. Taking 1
    // out of 4, 1, 7 joins 4 and 7 directly.
    if (prev != kEnd) m_next[static_cast<size_t>(prev)] = next;
    else m_head = next;
    if (next != kEnd) m_prev[static_cast<size_t>(next)] = prev;
    else m_tail = prev;
    m_prev[static_cast<size_t>(slot)] = m_next[static_cast<size_t>(slot)] = kOut;
    --m_count;
    return true;
}

void CReportSelection::Clear() noexcept {
    for (int slot = m_head; slot != kEnd;) {
        // The successor is read before the links are wiped. Just the selected slots are visited,
        // not all of them.
        const int next = m_next[static_cast<size_t>(slot)];
        m_prev[static_cast<size_t>(slot)] = m_next[static_cast<size_t>(slot)] = kOut;
        slot = next;
    }
    m_head = m_tail = kEnd;
    m_count = 0;
}

void CReportSelection::Reset(int rowCount) noexcept {
    m_head = m_tail = kEnd;
    m_count = 0;
    // Never grows, so never allocates.
    const size_t rows = std::min(m_prev.size(), static_cast<size_t>(std::max(rowCount, 0)));
    // With 10 slots present, a rowCount of 4 leaves 4 and one of 20 leaves 10; further slots come
    // from AppendRow.
    m_prev.assign(rows, kOut);
    m_next.assign(rows, kOut);
}

int CReportSelection::Next(int row) const noexcept {
    const int slot = m_rowSlots->Select(row);
    // A row that is not selected answers like the end of the list, so a walk that removes rows
    // must fetch the next one first.
    return Listed(slot) ? IndexOf(m_next[static_cast<size_t>(slot)]) : kEnd;
}

int CReportSelection::NextInRowOrder(int row) const noexcept {
    if (m_count == 0) return -2;
    int from = 0;
    if (row >= 0) {
        const int slot = m_rowSlots->Select(row);
        if (slot < 0) return -2;
        from = slot + 1;
    }
    // Slots lie in item order, so the first listed slot found is the next row whatever the order
    // of selection.
    for (size_t s = static_cast<size_t>(from); s < m_next.size(); ++s) {
        if (m_next[s] != kOut) return IndexOf(static_cast<int>(s));
    }
    return -2;
}

void CReportSelection::RemoveRows(const std::vector<int>& rowSlots) noexcept {
    if (m_count == 0) return;
    // Uses the links alone, not the ranks, so it works whether or not the store has freed these
    // slots yet.
    for (int slot : rowSlots) RemoveSlot(slot);
}

void CReportSelection::Squeeze() noexcept {
    if (m_rowSlots->Holes() == 0) return;
    const int newCount = m_rowSlots->Live();
    // The list in order, under the slots the rows get.
    std::vector<int> order;
    try {
        order.reserve(static_cast<size_t>(m_count));
    } catch (...) {
        // Without memory for the new order the selection is lost, but the vectors still fit the
        // new slot numbers.
        Reset(newCount);
        return;
    }
    // With a hole at slot 1, selected slots 3 and 0 become 2 and 0. All are collected before Reset
    // wipes the links being followed.
    for (int slot = m_head; slot != kEnd; slot = m_next[static_cast<size_t>(slot)]) order.push_back(m_rowSlots->Rank(slot));
    Reset(newCount);
    for (int slot : order) AddRowSlot(slot);
}
