#pragma once
// The selected rows: membership per item index beside a doubly linked list in the order the
// rows were selected, so that adding, removing and testing a row cost O(1).
#include <windows.h>
#include <vector>

class CReportSelection {
public:
    int Count() const noexcept { return m_count; }
    // 0 none, 1 one row, 2 more than one.
    int CountClass() const noexcept { return m_count == 0 ? 0 : (m_count == 1 ? 1 : 2); }
    bool Contains(int row) const noexcept {
        return row >= 0 && static_cast<size_t>(row) < m_next.size() && m_next[static_cast<size_t>(row)] != kOut;
    }

    // Room for one more row at the end; throws std::bad_alloc.
    void AppendRow();
    void PopRow() noexcept;
    // Appends the row to the list; false when it is already in it.
    bool Add(int row) noexcept;
    bool Remove(int row) noexcept;
    void Clear() noexcept;
    // Drops every row, keeping room for rowCount rows.
    void Reset(int rowCount) noexcept;

    // The list in selection order: First() then Next(row); -2 at the end.
    int First() const noexcept { return m_head; }
    int Next(int row) const noexcept;
    // The next selected row after `row` in row order, -2 none.
    int NextInRowOrder(int row) const noexcept;

    // The rows `gone` (ascending) removed from the store, every later row one lower per removed
    // row before it; the list keeps its order. Costs the selected rows plus moving the entries
    // after the first removed row.
    void RemoveRows(const std::vector<int>& gone) noexcept;

private:
    static constexpr int kOut = -3;   // link value of a row that is not selected
    static constexpr int kEnd = -2;   // link value at the ends of the list

    std::vector<int> m_prev;  // previous selected row per item index, kEnd first, kOut not selected
    std::vector<int> m_next;  // next selected row per item index, kEnd last, kOut not selected
    int m_head = kEnd;        // first selected row
    int m_tail = kEnd;        // last selected row
    int m_count = 0;          // rows in the list
};
