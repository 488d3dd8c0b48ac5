#pragma once
// The selected rows: membership per row slot of the row store beside a doubly linked list in
// the order the rows were selected, so that adding, removing and testing a row cost O(1) (and
// turning an item index into its slot O(log n) while the store has holes). Rows are kept by
// slot, so a deletion takes out only the rows that go.
#include <windows.h>
#include <vector>

#include "ReportCtrl_download/ReportSlotRanks.h"

class CReportSelection {
public:
    // rowSlots: the row store's slots, which turn item indices into row slots; borrowed, and
    // outlives this.
    explicit CReportSelection(const CSlotRanks* rowSlots) noexcept : m_rowSlots(rowSlots) {}

    int Count() const noexcept { return m_count; }
    // 0 none, 1 one row, 2 more than one.
    int CountClass() const noexcept { return m_count == 0 ? 0 : (m_count == 1 ? 1 : 2); }
    bool Contains(int row) const noexcept { return m_count > 0 && Listed(m_rowSlots->Select(row)); }

    // Room for one more row slot at the end; throws std::bad_alloc.
    void AppendRow();
    void PopRow() noexcept;
    // Appends the row (item index) to the list; false when it is already in it.
    bool Add(int row) noexcept;
    bool Remove(int row) noexcept;
    // Add by the row's slot in the store, for walks that have it already.
    bool AddRowSlot(int slot) noexcept;
    void Clear() noexcept;
    // Drops every row, keeping room for rowCount row slots.
    void Reset(int rowCount) noexcept;

    // The list in selection order: First() then Next(row); -2 at the end.
    int First() const noexcept { return IndexOf(m_head); }
    int Next(int row) const noexcept;
    // The next selected row after `row` in row order, -2 none.
    int NextInRowOrder(int row) const noexcept;

    // The rows in store slots `rowSlots` removed from the store: they leave the list, which
    // keeps its order. Costs the removed rows only.
    void RemoveRows(const std::vector<int>& rowSlots) noexcept;
    // The row slots become the item indices they stand for now, as they are once the store
    // closes its holes; the list keeps its order.
    void Squeeze() noexcept;

private:
    static constexpr int kOut = -3;   // link value of a row that is not selected
    static constexpr int kEnd = -2;   // link value at the ends of the list

    bool Listed(int slot) const noexcept {
        return slot >= 0 && static_cast<size_t>(slot) < m_next.size() && m_next[static_cast<size_t>(slot)] != kOut;
    }
    int IndexOf(int slot) const noexcept { return slot >= 0 ? m_rowSlots->Rank(slot) : -2; }
    bool RemoveSlot(int slot) noexcept;

    const CSlotRanks* m_rowSlots;  // the row store's slots; borrowed
    std::vector<int> m_prev;  // previous selected row slot per row slot, kEnd first, kOut not selected
    std::vector<int> m_next;  // next selected row slot per row slot, kEnd last, kOut not selected
    int m_head = kEnd;        // first selected row slot
    int m_tail = kEnd;        // last selected row slot
    int m_count = 0;          // rows in the list
};
