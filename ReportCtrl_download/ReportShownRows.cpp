#include "ReportCtrl_download/ReportShownRows.h"

#include <algorithm>
#include <utility>

int CReportShownRows::IndexAt(int position) const noexcept {
    return position >= 0 && position < Count() ? m_indices[static_cast<size_t>(position)] : -2;
}

int CReportShownRows::PositionOf(int index) const noexcept {
    return index >= 0 && static_cast<size_t>(index) < m_positionOf.size() ? m_positionOf[static_cast<size_t>(index)] : -2;
}

void CReportShownRows::Assign(std::vector<int> indices, std::vector<int> heights, int rowCount) {
    Clear();
    try {
        m_positionOf.assign(static_cast<size_t>(rowCount), -2);
        m_sums.resize(indices.size());
    } catch (...) {
        Clear();
        throw;
    }
    for (size_t p = 0; p < indices.size(); ++p) m_positionOf[static_cast<size_t>(indices[p])] = static_cast<int>(p);
    m_indices = std::move(indices);
    m_heights = std::move(heights);
    for (int& height : m_heights) height = Bounded(height);
    BuildSums();
}

void CReportShownRows::Insert(int position, int index, int height, int rowCount) {
    const size_t count = m_indices.size();
    if (position < 0 || static_cast<size_t>(position) > count || index < 0 || index >= rowCount) return;
    // Every allocation first, so that nothing below can throw half way.
    const auto grow = [](auto& values, size_t size) {
        if (values.capacity() < size) values.reserve(std::max(size, values.capacity() * 2));
    };
    grow(m_indices, count + 1);
    grow(m_heights, count + 1);
    grow(m_sums, count + 1);
    grow(m_positionOf, static_cast<size_t>(rowCount));
    if (m_positionOf.size() < static_cast<size_t>(rowCount)) m_positionOf.resize(static_cast<size_t>(rowCount), -2);
    height = Bounded(height);
    if (static_cast<size_t>(position) == count) {
        // Fenwick node `count` covers the positions from count & (count + 1) up to itself.
        const size_t low = count & (count + 1);
        m_sums.push_back(height + SumBefore(static_cast<int>(count)) - SumBefore(static_cast<int>(low)));
        m_indices.push_back(index);
        m_heights.push_back(height);
        m_positionOf[static_cast<size_t>(index)] = position;
        m_total += height;
        m_largest = std::max(m_largest, height);
        if (m_topBit == 0) m_topBit = 1;
        else if (static_cast<size_t>(m_topBit) * 2 <= count + 1) m_topBit *= 2;
        return;
    }
    m_indices.insert(m_indices.begin() + position, index);
    m_heights.insert(m_heights.begin() + position, height);
    m_sums.push_back(0);
    for (size_t p = static_cast<size_t>(position); p < m_indices.size(); ++p) {
        m_positionOf[static_cast<size_t>(m_indices[p])] = static_cast<int>(p);
    }
    BuildSums();
}

void CReportShownRows::RemoveRows(const std::vector<int>& gone, int rowCount) noexcept {
    if (gone.empty()) return;
    size_t out = 0;
    for (size_t p = 0; p < m_indices.size(); ++p) {
        const int index = m_indices[p];
        const auto at = std::lower_bound(gone.begin(), gone.end(), index);
        if (at != gone.end() && *at == index) continue;
        m_indices[out] = index - static_cast<int>(at - gone.begin());
        m_heights[out] = m_heights[p];
        ++out;
    }
    m_indices.resize(out);
    m_heights.resize(out);
    m_sums.resize(out);
    // Shrinking only: rows added under collapsed items may have no entry yet.
    if (m_positionOf.size() > static_cast<size_t>(std::max(rowCount, 0))) m_positionOf.resize(static_cast<size_t>(std::max(rowCount, 0)));
    std::fill(m_positionOf.begin(), m_positionOf.end(), -2);
    for (size_t p = 0; p < out; ++p) m_positionOf[static_cast<size_t>(m_indices[p])] = static_cast<int>(p);
    BuildSums();
}

void CReportShownRows::Clear() noexcept {
    m_indices.clear();
    m_positionOf.clear();
    m_heights.clear();
    m_sums.clear();
    m_total = m_largest = m_topBit = 0;
}

void CReportShownRows::BuildSums() noexcept {
    const size_t n = m_heights.size();
    m_total = 0;
    m_largest = 0;
    for (size_t i = 0; i < n; ++i) {
        m_sums[i] = m_heights[i];
        m_total += m_heights[i];
        m_largest = std::max(m_largest, m_heights[i]);
    }
    // Linear Fenwick construction: each node passes its sum to the next node covering it.
    for (size_t i = 0; i < n; ++i) {
        const size_t parent = i | (i + 1);
        if (parent < n) m_sums[parent] += m_sums[i];
    }
    m_topBit = 1;
    while (static_cast<size_t>(m_topBit) * 2 <= n) m_topBit *= 2;
    if (n == 0) m_topBit = 0;
}

void CReportShownRows::SetHeight(int position, int height) noexcept {
    if (position < 0 || position >= Count()) return;
    height = Bounded(height);
    const int delta = height - m_heights[static_cast<size_t>(position)];
    if (delta == 0) return;
    m_heights[static_cast<size_t>(position)] = height;
    m_total += delta;
    for (size_t i = static_cast<size_t>(position); i < m_sums.size(); i |= i + 1) m_sums[i] += delta;
    if (height > m_largest) m_largest = height;
    else if (height - delta == m_largest) m_largest = *std::max_element(m_heights.begin(), m_heights.end());
}

void CReportShownRows::Reorder(int low, const std::vector<int>& indices) noexcept {
    const size_t start = static_cast<size_t>(low);
    if (low < 0 || start + indices.size() > m_indices.size()) return;
    std::vector<int> heights;
    try {
        heights.reserve(indices.size());
    } catch (...) {
        return;
    }
    for (int index : indices) heights.push_back(m_heights[static_cast<size_t>(m_positionOf[static_cast<size_t>(index)])]);
    for (size_t i = 0; i < indices.size(); ++i) {
        m_indices[start + i] = indices[i];
        m_heights[start + i] = heights[i];
        m_positionOf[static_cast<size_t>(indices[i])] = static_cast<int>(start + i);
    }
    BuildSums();
}

int CReportShownRows::Total() const noexcept { return static_cast<int>(std::min<long long>(m_total, kMaxRowsExtent)); }

long long CReportShownRows::SumBefore(int position) const noexcept {
    long long sum = 0;
    for (int i = std::min(position, Count()); i > 0; i &= i - 1) sum += m_sums[static_cast<size_t>(i - 1)];
    return sum;
}

int CReportShownRows::PixelOf(int position) const noexcept {
    return static_cast<int>(std::min<long long>(SumBefore(position), kMaxRowsExtent));
}

int CReportShownRows::CountBelow(long long pixels) const noexcept {
    int count = 0;
    long long remaining = pixels;
    for (int step = m_topBit; step > 0; step /= 2) {
        const int next = count + step;
        if (next <= Count() && m_sums[static_cast<size_t>(next - 1)] < remaining) {
            count = next;
            remaining -= m_sums[static_cast<size_t>(next - 1)];
        }
    }
    return count;
}

int CReportShownRows::PositionAtPixel(int pixel) const noexcept {
    if (pixel < 0 || pixel >= m_total) return -2;
    // The rows before the answer sum to at most `pixel`; a row of no height never contains it.
    return CountBelow(pixel + 1);
}

int CReportShownRows::PositionFromPixel(int pixels, int* hidden) const noexcept {
    if (hidden) *hidden = 0;
    if (pixels <= 0) return 0;
    const int before = CountBelow(pixels);  // rows whose running sum stays below the pixels
    if (before >= Count()) return -2;
    const int last = Count() - 1;
    const long long sumBefore = SumBefore(before);
    const long long sumWith = sumBefore + m_heights[static_cast<size_t>(before)];
    if (sumWith == pixels) return std::min(before + 1, last);
    if (hidden) {
        *hidden = static_cast<int>(pixels - sumBefore);
        return before;
    }
    return std::min(before + 1, last);
}
