#pragma once
// The shown rows: the rows in display order, the way back from a row to its display position,
// and the rows' full heights in a Fenwick tree, so that converting between pixels and positions
// costs O(log n) however long the list is. Rows are kept by their slot in the row store and
// entries by a display slot of their own: a row that goes leaves a hole of no height, so that a
// deletion moves nothing; item indices and display positions are ranks of those slots. The
// holes close in one pass (Squeeze) before work that is linear anyway.
#include <windows.h>
#include <vector>

#include "ReportCtrl_download/ReportSlotRanks.h"

// The tallest a row may be; the sums of heights are kept in 64 bits and answered up to
// kMaxRowsExtent, so a client coordinate added to one stays an int.
constexpr int kMaxRowHeight = 16384;
constexpr int kMaxRowsExtent = 0x3FFFFFFF;

class CReportShownRows {
public:
    // rowSlots: the row store's slots, which turn row slots into item indices; borrowed, and
    // outlives this.
    explicit CReportShownRows(const CSlotRanks* rowSlots) noexcept : m_rowSlots(rowSlots) {}

    int Count() const noexcept { return m_display.Live(); }
    int Holes() const noexcept { return m_display.Holes(); }
    int Slots() const noexcept { return m_display.Slots(); }
    // Item index at a display position, -2 outside.
    int IndexAt(int position) const noexcept;
    // Display position of an item index, -2 when the row is not shown.
    int PositionOf(int index) const noexcept;
    int HeightAt(int position) const noexcept {
        const int slot = m_display.Select(position);
        return slot >= 0 ? m_heights[static_cast<size_t>(slot)] : 0;
    }
    int Total() const noexcept;

    // Replaces the shown rows: row slots in display order; heights[i] is the full height of
    // rowSlots[i] (each kept within 0 and kMaxRowHeight, as by SetHeight and ReloadHeights);
    // slotCount is the number of slots in the store. Throws std::bad_alloc, leaving the rows
    // empty.
    void Assign(std::vector<int> rowSlots, std::vector<int> heights, int slotCount);
    void Clear() noexcept;
    // Shows the row in store slot `rowSlot`, whose full height is `height`, at `position` (0 to
    // Count()), the rows from there on moving down one place; slotCount is the number of slots in
    // the store, the row's among them. At the end this costs O(log n), elsewhere O(n). Throws
    // std::bad_alloc, leaving the rows as they were.
    void Insert(int position, int rowSlot, int height, int slotCount);
    void SetHeight(int position, int height) noexcept;
    // Re-reads every height (a base height or spacing changed); heightOf takes an item index.
    template <class HeightOf>
    void ReloadHeights(HeightOf&& heightOf) noexcept {
        for (size_t d = 0; d < m_indices.size(); ++d) {
            m_heights[d] = m_display.IsLive(static_cast<int>(d)) ? Bounded(heightOf(m_rowSlots->Rank(m_indices[d]))) : 0;
        }
        BuildSums();
    }
    // The rows in store slots `rowSlots` deleted from the store: each leaves the shown rows as a
    // hole; O(log n) a row, nothing moves.
    void RemoveRows(const std::vector<int>& rowSlots) noexcept;
    // The item indices of positions low to high put in a new order (same set of rows).
    void Reorder(int low, const std::vector<int>& indices) noexcept;
    // Visits the row slots in display order.
    template <class Visit>
    void ForEachRowSlot(Visit&& visit) const {
        for (size_t d = 0; d < m_indices.size(); ++d) {
            if (m_display.IsLive(static_cast<int>(d))) visit(m_indices[d]);
        }
    }
    // The first row slot in display order that `test` accepts, -1 none.
    template <class Test>
    int FindRowSlot(Test&& test) const {
        for (size_t d = 0; d < m_indices.size(); ++d) {
            if (m_display.IsLive(static_cast<int>(d)) && test(m_indices[d])) return m_indices[d];
        }
        return -1;
    }
    // Closes the holes among the display slots. With renumberRows the row slots become the item
    // indices they stand for now, as they are once the store closes its own holes.
    void Squeeze(bool renumberRows) noexcept;

    // Sum of the full heights of the positions before `position` (0 to Count()).
    int PixelOf(int position) const noexcept;
    // The position whose rows span [PixelOf(p), PixelOf(p + 1)) contains `pixel`; -2 when the
    // pixel lies outside every row.
    int PositionAtPixel(int pixel) const noexcept;
    // Adds full heights in order until their sum reaches `pixels`: the next position when the
    // sum meets them exactly (the last at most); for a row they end inside, that row with the
    // pixels above the cut in *hidden when it is asked for, else the next position (the last
    // at most). 0 for pixels of 0 or less; -2 when the rows never reach them.
    int PositionFromPixel(int pixels, int* hidden) const noexcept;

private:
    static int Bounded(int height) noexcept { return height < 0 ? 0 : height > kMaxRowHeight ? kMaxRowHeight : height; }
    void BuildSums() noexcept;
    // Sum of the heights of the display slots before `slot`.
    long long SumBefore(int slot) const noexcept;
    // Number of display slots whose prefix sum stays below `pixels` (Fenwick descent).
    int CountBelow(long long pixels) const noexcept;

    const CSlotRanks* m_rowSlots;   // the row store's slots; borrowed
    CSlotRanks m_display;           // which display slots hold a row
    std::vector<int> m_indices;     // row slot per display slot
    std::vector<int> m_positionOf;  // display slot per row slot, -2 not shown
    std::vector<int> m_heights;     // full height per display slot, 0 for a hole
    std::vector<long long> m_sums;  // Fenwick tree over m_heights
    long long m_total = 0;          // sum of m_heights
    int m_topBit = 0;               // highest power of two not above Slots()
};
