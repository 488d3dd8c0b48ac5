#pragma once
// The shown rows: the item indices in display order, the way back from an item index to its
// display position, and the rows' full heights in a Fenwick tree, so that converting between
// pixels and positions costs O(log n) however long the list is.
#include <windows.h>
#include <vector>

// The tallest a row may be; the sums of heights are kept in 64 bits and answered up to
// kMaxRowsExtent, so a client coordinate added to one stays an int.
constexpr int kMaxRowHeight = 16384;
constexpr int kMaxRowsExtent = 0x3FFFFFFF;

class CReportShownRows {
public:
    int Count() const noexcept { return static_cast<int>(m_indices.size()); }
    // Item index at a display position, -2 outside.
    int IndexAt(int position) const noexcept;
    // Display position of an item index, -2 when the row is not shown.
    int PositionOf(int index) const noexcept;
    int HeightAt(int position) const noexcept { return m_heights[static_cast<size_t>(position)]; }
    int Total() const noexcept;
    int Largest() const noexcept { return m_largest; }

    // Replaces the shown rows; heights[i] is the full height of indices[i] (each kept within 0
    // and kMaxRowHeight, as by SetHeight and ReloadHeights); rowCount is the
    // number of rows in the store. Throws std::bad_alloc, leaving the rows empty.
    void Assign(std::vector<int> indices, std::vector<int> heights, int rowCount);
    void Clear() noexcept;
    // Shows item index `index`, whose full height is `height`, at `position` (0 to Count()),
    // the rows from there on moving down one place; rowCount is the number of rows in the store,
    // the index among them. At the end this costs O(log n), elsewhere O(n). Throws
    // std::bad_alloc, leaving the rows as they were.
    void Insert(int position, int index, int height, int rowCount);
    void SetHeight(int position, int height) noexcept;
    // Re-reads every height (a base height or spacing changed).
    template <class HeightOf>
    void ReloadHeights(HeightOf&& heightOf) noexcept {
        for (size_t p = 0; p < m_indices.size(); ++p) m_heights[p] = Bounded(heightOf(m_indices[p]));
        BuildSums();
    }
    // The rows `gone` (item indices in ascending order) deleted from the store: they leave the
    // shown rows, and every other index is lowered by the deleted indices below it, as the
    // store renumbers its rows; rowCount is the store's new row count. One pass, no allocation.
    void RemoveRows(const std::vector<int>& gone, int rowCount) noexcept;
    // The indices of positions low to high put in a new order (same set of rows).
    void Reorder(int low, const std::vector<int>& indices) noexcept;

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
    long long SumBefore(int position) const noexcept;
    // Number of positions whose prefix sum stays below `pixels` (Fenwick descent).
    int CountBelow(long long pixels) const noexcept;

    std::vector<int> m_indices;     // item index per display position
    std::vector<int> m_positionOf;  // display position per item index, -2 not shown
    std::vector<int> m_heights;     // full height per display position
    std::vector<long long> m_sums;  // Fenwick tree over m_heights
    long long m_total = 0;          // sum of m_heights
    int m_largest = 0;              // largest of m_heights
    int m_topBit = 0;               // highest power of two not above Count()
};
