/*
 * Converts between display positions, item indices and pixel offsets for the rows on show. Two
 * sets of ranks are involved: m_display maps positions to display slots, and m_rowSlots maps item
 * indices to the store's row slots. m_indices, m_heights and m_sums run in parallel by display
 * slot, while m_positionOf leads back from a row slot. A single height change, a removal or an
 * insertion at the end updates the Fenwick tree in place; bulk changes end in BuildSums. Insertion
 * in the middle and reordering first close the display holes, so that positions and display slots
 * coincide.
 */
#include "ReportCtrl_download/ReportShownRows.h"

#include <algorithm>
#include <new>
#include <utility>

int CReportShownRows::IndexAt(int position) const noexcept {
    const int slot = m_display.Select(position);
    return slot >= 0 ? m_rowSlots->Rank(m_indices[static_cast<size_t>(slot)]) : -2;
}

int CReportShownRows::PositionOf(int index) const noexcept {
    const int rowSlot = m_rowSlots->Select(index);
    // The table may be shorter than the store, as rows that are not shown need no entry.
    if (rowSlot < 0 || static_cast<size_t>(rowSlot) >= m_positionOf.size()) return -2;
    const int slot = m_positionOf[static_cast<size_t>(rowSlot)];
    return slot >= 0 ? m_display.Rank(slot) : -2;
}

// rowSlots must hold distinct slots below slotCount, with one height for each.
void CReportShownRows::Assign(std::vector<int> rowSlots, std::vector<int> heights, int slotCount) {
    Clear();
    try {
        m_positionOf.assign(static_cast<size_t>(slotCount), -2);
        m_sums.resize(rowSlots.size());
        m_display.Reset(static_cast<int>(rowSlots.size()));
        // A Reset that ends with the wrong number of slots is treated like any other failed
        // allocation.
        if (m_display.Slots() != static_cast<int>(rowSlots.size())) throw std::bad_alloc();
    } catch (...) {
        Clear();
        throw;
    }
    for (size_t p = 0; p < rowSlots.size(); ++p) m_positionOf[static_cast<size_t>(rowSlots[p])] = static_cast<int>(p);
    // The vectors are moved, not copied, so nothing after the try block allocates.
    m_indices = std::move(rowSlots);
    m_heights = std::move(heights);
    // CountBelow relies on heights that are not negative, so they are bounded before being summed.
    for (int& height : m_heights) height = Bounded(height);
    BuildSums();
}

// The row must not be shown already, because m_positionOf has room for one display slot per row.
void CReportShownRows::Insert(int position, int rowSlot, int height, int slotCount) {
    if (position < 0 || position > Count() || rowSlot < 0 || rowSlot >= slotCount) return;
    // In the middle everything after the place moves anyway: the holes close on the way.
    if (position < Count() && Holes() > 0) Squeeze(false);
    const size_t count = m_indices.size();  // display slots
    // Every allocation first, so that nothing below can throw half way.
    const auto grow = [](auto& values, size_t size) {
        // At least doubling the capacity keeps repeated insertions from reallocating each time: a
        // capacity of 8 asked for 9 becomes 16.
        if (values.capacity() < size) values.reserve(std::max(size, values.capacity() * 2));
    };
    grow(m_indices, count + 1);
    grow(m_heights, count + 1);
    grow(m_sums, count + 1);
    grow(m_positionOf, static_cast<size_t>(slotCount));
    // Taken before Append, which raises Count().
    const bool atEnd = position == Count();
    // The last step that can throw. Until here the vectors have gained capacity but no elements,
    // so a failure leaves the rows as they were.
    m_display.Append();
    if (m_positionOf.size() < static_cast<size_t>(slotCount)) m_positionOf.resize(static_cast<size_t>(slotCount), -2);
    height = Bounded(height);
    if (atEnd) {
        // At the end, after any holes. Fenwick node `count` covers the slots from
        // count & (count + 1) up to itself.
        const size_t low = count & (count + 1);
        // For count 5, low is 5 & 6 = 4, so the node holds the new height plus that of slot 4. For
        // count 7, low is 0 and the node covers all eight slots.
        m_sums.push_back(height + SumBefore(static_cast<int>(count)) - SumBefore(static_cast<int>(low)));
        m_indices.push_back(rowSlot);
        m_heights.push_back(height);
        m_positionOf[static_cast<size_t>(rowSlot)] = static_cast<int>(count);
        m_total += height;
        // One doubling is enough because the number of slots grows by one: the eighth slot takes
        // m_topBit from 4 to 8.
        if (m_topBit == 0) m_topBit = 1;
        else if (static_cast<size_t>(m_topBit) * 2 <= count + 1) m_topBit *= 2;
        return;
    }
    // No holes here: display slots are positions.
    m_indices.insert(m_indices.begin() + position, rowSlot);
    m_heights.insert(m_heights.begin() + position, height);
    // A placeholder that makes m_sums as long as m_heights; BuildSums fills in the values.
    m_sums.push_back(0);
    // The new row and those behind it have new places, so their way back is rewritten.
    for (size_t p = static_cast<size_t>(position); p < m_indices.size(); ++p) {
        m_positionOf[static_cast<size_t>(m_indices[p])] = static_cast<int>(p);
    }
    BuildSums();
}

void CReportShownRows::RemoveRows(const std::vector<int>& rowSlots) noexcept {
    for (int rowSlot : rowSlots) {
        // Rows that are not shown are skipped. Nothing here asks the store's ranks, so the slots
        // may already be freed there.
        if (rowSlot < 0 || static_cast<size_t>(rowSlot) >= m_positionOf.size()) continue;
        const int slot = m_positionOf[static_cast<size_t>(rowSlot)];
        if (slot < 0) continue;
        m_positionOf[static_cast<size_t>(rowSlot)] = -2;
        const int delta = -m_heights[static_cast<size_t>(slot)];
        m_heights[static_cast<size_t>(slot)] = 0;
        m_indices[static_cast<size_t>(slot)] = -2;
        m_total += delta;
        // i |= i + 1 climbs to the next node covering the slot: from 2 to 3, then 7, then 15,
        // until past the end.
        for (size_t i = static_cast<size_t>(slot); i < m_sums.size(); i |= i + 1) m_sums[i] += delta;
        m_display.Free(slot);
    }
}

void CReportShownRows::Squeeze(bool renumberRows) noexcept {
    if (Holes() == 0 && !(renumberRows && m_rowSlots->Holes() > 0)) return;
    size_t out = 0;
    for (size_t slot = 0; slot < m_indices.size(); ++slot) {
        if (!m_display.IsLive(static_cast<int>(slot))) continue;
        // Rank must still see the store's holes, so renumbering comes before the store's own
        // Squeeze. With store slot 1 a hole, row slots 4 and 2 become 3 and 1.
        m_indices[out] = renumberRows ? m_rowSlots->Rank(m_indices[slot]) : m_indices[slot];
        m_heights[out] = m_heights[slot];
        ++out;
    }
    m_indices.resize(out);
    m_heights.resize(out);
    m_sums.resize(out);
    // Comes after the loop, which needs the old display slots to tell rows from holes.
    m_display.Reset(static_cast<int>(out));
    // Shrinking only: rows added under collapsed items may have no entry yet.
    if (renumberRows && m_positionOf.size() > static_cast<size_t>(m_rowSlots->Live())) {
        m_positionOf.resize(static_cast<size_t>(m_rowSlots->Live()));
    }
    // Old entries name display slots from before the move, so all are wiped before the shown rows
    // are entered again. A rank is never above its slot, so a table shorter than the store still
    // has room for the new numbers.
    std::fill(m_positionOf.begin(), m_positionOf.end(), -2);
    for (size_t p = 0; p < out; ++p) m_positionOf[static_cast<size_t>(m_indices[p])] = static_cast<int>(p);
    BuildSums();
}

void CReportShownRows::Clear() noexcept {
    m_indices.clear();
    m_positionOf.clear();
    m_heights.clear();
    m_sums.clear();
    m_display.Reset(0);
    m_total = m_topBit = 0;
}

// m_sums must already have the length of m_heights, as it is written by index.
void CReportShownRows::BuildSums() noexcept {
    const size_t n = m_heights.size();
    m_total = 0;
    for (size_t i = 0; i < n; ++i) {
        m_sums[i] = m_heights[i];
        m_total += m_heights[i];
    }
    // Linear Fenwick construction: each node passes its sum to the next node covering it.
    for (size_t i = 0; i < n; ++i) {
        // Heights 10, 20, 30, 40 give sums 10, 30, 30, 100: node 0 adds to 1, then nodes 1 and 2
        // add to 3.
        const size_t parent = i | (i + 1);
        if (parent < n) m_sums[parent] += m_sums[i];
    }
    // Six slots give 4. No slots give 0, which keeps CountBelow from entering its loop.
    m_topBit = 1;
    while (static_cast<size_t>(m_topBit) * 2 <= n) m_topBit *= 2;
    if (n == 0) m_topBit = 0;
}

void CReportShownRows::SetHeight(int position, int height) noexcept {
    const int slot = m_display.Select(position);
    if (slot < 0) return;
    height = Bounded(height);
    // Compares the bounded height, so a value cut back to the present one changes nothing.
    const int delta = height - m_heights[static_cast<size_t>(slot)];
    if (delta == 0) return;
    m_heights[static_cast<size_t>(slot)] = height;
    m_total += delta;
    for (size_t i = static_cast<size_t>(slot); i < m_sums.size(); i |= i + 1) m_sums[i] += delta;
}

void CReportShownRows::Reorder(int low, const std::vector<int>& indices) noexcept {
    if (Holes() > 0) Squeeze(false);
    const size_t start = static_cast<size_t>(low);
    // Display slots equal positions by now, so the range can be checked against m_indices
    // directly.
    if (low < 0 || start + indices.size() > m_indices.size()) return;
    std::vector<int> rowSlots, heights;
    try {
        rowSlots.reserve(indices.size());
        heights.reserve(indices.size());
    } catch (...) {
        // The rows keep their old order when there is no memory for the copies.
        return;
    }
    for (int index : indices) {
        const int rowSlot = m_rowSlots->Select(index);
        rowSlots.push_back(rowSlot);
        // Heights are all read before any is written, since the places being filled still hold
        // heights of rows to come. Each index must belong to a row shown in this range.
        heights.push_back(m_heights[static_cast<size_t>(m_positionOf[static_cast<size_t>(rowSlot)])]);
    }
    for (size_t i = 0; i < rowSlots.size(); ++i) {
        m_indices[start + i] = rowSlots[i];
        m_heights[start + i] = heights[i];
        m_positionOf[static_cast<size_t>(rowSlots[i])] = static_cast<int>(start + i);
    }
    BuildSums();
}

int CReportShownRows::Total() const noexcept { return static_cast<int>(std::min<long long>(m_total, kMaxRowsExtent)); }

long long CReportShownRows::SumBefore(int slot) const noexcept {
    long long sum = 0;
    // i &= i - 1 drops the lowest set bit: for 6 it adds m_sums[5], covering slots 4 and 5, then
    // m_sums[3], covering 0 to 3.
    for (int i = std::min(slot, Slots()); i > 0; i &= i - 1) sum += m_sums[static_cast<size_t>(i - 1)];
    return sum;
}

int CReportShownRows::PixelOf(int position) const noexcept {
    if (position <= 0) return 0;
    // Past the last row there is no slot to select, so all slots are summed; holes add nothing.
    const int slot = position >= Count() ? Slots() : m_display.Select(position);
    return static_cast<int>(std::min<long long>(SumBefore(slot), kMaxRowsExtent));
}

int CReportShownRows::CountBelow(long long pixels) const noexcept {
    int count = 0;
    long long remaining = pixels;
    for (int step = m_topBit; step > 0; step /= 2) {
        const int next = count + step;
        // With sums 10, 30, 30, 100 and 35 pixels, step 4 fails (100), step 2 is taken (30,
        // leaving 5) and step 1 fails (30), so the result is 2. The strict comparison also passes
        // over slots of no height while the sum is still below.
        if (next <= Slots() && m_sums[static_cast<size_t>(next - 1)] < remaining) {
            count = next;
            remaining -= m_sums[static_cast<size_t>(next - 1)];
        }
    }
    return count;
}

int CReportShownRows::PositionAtPixel(int pixel) const noexcept {
    // Heights are whole pixels, so searching for pixel + 1 finds the row containing the pixel:
    // with heights 10 and 20, pixel 10 belongs to the second row.
    if (pixel < 0 || pixel >= m_total) return -2;
    // The slots before the answer sum to at most `pixel`; a row of no height, and so a hole,
    // never contains it.
    return m_display.Rank(CountBelow(pixel + 1));
}

int CReportShownRows::PositionFromPixel(int pixels, int* hidden) const noexcept {
    if (hidden) *hidden = 0;
    if (pixels <= 0) return 0;
    const int before = CountBelow(pixels);  // slots whose running sum stays below the pixels
    // Even all heights together stay below the pixels.
    if (before >= Slots()) return -2;
    // The slot the sum reaches the pixels in has a height, so it is no hole.
    const int position = m_display.Rank(before);
    const int last = Count() - 1;
    const long long sumBefore = SumBefore(before);
    const long long sumWith = sumBefore + m_heights[static_cast<size_t>(before)];
    // With three rows of 20 and 40 pixels, the second row ends exactly at the cut, so the answer
    // is position 2 and *hidden stays 0.
    if (sumWith == pixels) return std::min(position + 1, last);
    // With the same rows and 30 pixels, the cut falls inside position 1, which is returned with 10
    // hidden; without hidden the answer is 2.
    if (hidden) {
        *hidden = static_cast<int>(pixels - sumBefore);
        return position;
    }
    return std::min(position + 1, last);
}
