/*
 * Keeps a bitmap of slots in use beside a Fenwick tree of set bits per 64-slot word, so that slots
 * and ranks convert both ways in logarithmic time. m_words and m_sums have the same length, and a
 * change to a single bit goes with an AddToWord call so that the two agree. While m_holes is 0,
 * Rank and Select answer valid arguments without reading either vector. Append, PopBack and Free
 * update the structures in place; Reset rebuilds them without holes.
 */
#include "ReportCtrl_download/ReportSlotRanks.h"

#include <algorithm>

namespace {
int PopCount(uint64_t bits) noexcept { return __builtin_popcountll(bits); }

// Place of the set bit with rank `rank` among the set bits of `bits` (which has more).
int NthSetBit(uint64_t bits, int rank) noexcept {
    // Halving narrows the search to one byte, then single bits are scanned. For bits 10110
    // (binary) and rank 1 the scan passes bit 1, brings rank to 0 and returns 2. The scan has no
    // end of its own: it relies on more than `rank` bits being set.
    int base = 0;
    for (int half : {32, 16, 8}) {
        const uint64_t low = bits & ((uint64_t{1} << half) - 1);
        const int lowCount = PopCount(low);
        if (rank >= lowCount) {
            rank -= lowCount;
            bits >>= half;
            base += half;
        } else {
            bits = low;
        }
    }
    for (;; bits >>= 1, ++base) {
        if ((bits & 1u) && rank-- == 0) return base;
    }
}
}  // namespace

int CSlotRanks::CountBefore(size_t word) const noexcept {
    int count = 0;
    // Clearing the lowest set bit steps to the previous range: for word 6 this adds m_sums[5]
    // (words 4 and 5), then m_sums[3] (words 0 to 3).
    for (size_t i = word; i > 0; i &= i - 1) count += m_sums[i - 1];
    return count;
}

void CSlotRanks::AddToWord(size_t word, int delta) noexcept {
    // Visits the nodes whose range includes `word`: with 8 nodes, word 4 updates nodes 4, 5 and 7.
    for (size_t i = word; i < m_sums.size(); i |= i + 1) m_sums[i] += delta;
}

int CSlotRanks::Rank(int slot) const noexcept {
    if (slot <= 0) return 0;
    if (slot >= m_slots) return Live();
    if (m_holes == 0) return slot;
    const size_t word = static_cast<size_t>(slot) / 64;
    const uint64_t below = (uint64_t{1} << (slot % 64)) - 1;
    return CountBefore(word) + PopCount(m_words[word] & below);
}

int CSlotRanks::Select(int rank) const noexcept {
    if (rank < 0 || rank >= Live()) return -1;
    if (m_holes == 0) return rank;
    // Fenwick descent: the last word whose words before it hold at most `rank` slots in use.
    size_t word = 0;
    int remaining = rank;
    size_t step = 1;
    while (step * 2 <= m_sums.size()) step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = word + step;
        if (next <= m_sums.size() && m_sums[next - 1] <= remaining) {
            word = next;
            remaining -= m_sums[next - 1];
        }
    }
    // Since rank is below Live(), `word` is a valid index here and its bits number more than
    // `remaining`, as NthSetBit requires.
    return static_cast<int>(word * 64) + NthSetBit(m_words[word], remaining);
}

void CSlotRanks::Reserve(int count) {
    const size_t words = (static_cast<size_t>(std::max(count, 0)) + 63) / 64;
    m_words.reserve(words);
    m_sums.reserve(words);
}

void CSlotRanks::Append() {
    const size_t word = static_cast<size_t>(m_slots) / 64;
    if (word == m_words.size()) {
        const auto grow = [](auto& values) {
            if (values.size() == values.capacity()) values.reserve(std::max<size_t>(16, values.capacity() * 2));
        };
        // Both vectors get their room before either is changed, so the two push_backs below cannot
        // throw and leave them with different lengths.
        grow(m_words);
        grow(m_sums);
        // Fenwick node `word` covers the words from word & (word + 1) up to itself.
        const int covered = CountBefore(word) - CountBefore(word & (word + 1));
        // A new node must start with the counts of the earlier words in its range: node 5 covers
        // words 4 and 5, so it starts with word 4's count. AddToWord then adds the new slot.
        m_words.push_back(0);
        m_sums.push_back(covered);
    }
    m_words[word] |= uint64_t{1} << (m_slots % 64);
    AddToWord(word, 1);
    ++m_slots;
}

void CSlotRanks::PopBack() noexcept {
    if (m_slots == 0) return;
    const int slot = m_slots - 1;
    const size_t word = static_cast<size_t>(slot) / 64;
    if (IsLive(slot)) {
        m_words[word] &= ~(uint64_t{1} << (slot % 64));
        AddToWord(word, -1);
    } else {
        // A hole's bit and count were already cleared by Free, so only the number of holes drops.
        --m_holes;
    }
    --m_slots;
    if (slot % 64 == 0) {
        // The last Fenwick node is covered by no other node: it can simply go.
        m_words.pop_back();
        m_sums.pop_back();
    }
}

void CSlotRanks::Free(int slot) noexcept {
    if (!IsLive(slot)) return;
    const size_t word = static_cast<size_t>(slot) / 64;
    m_words[word] &= ~(uint64_t{1} << (slot % 64));
    AddToWord(word, -1);
    ++m_holes;
}

void CSlotRanks::Reset(int count) noexcept {
    count = std::max(count, 0);
    if (count == 0) {
        // Swapping with an empty vector gives the memory back, which a resize to 0 would not.
        std::vector<uint64_t>().swap(m_words);
        std::vector<int>().swap(m_sums);
    }
    const size_t words = (static_cast<size_t>(count) + 63) / 64;
    // Shrinking never allocates; growing takes what it can and leaves the rest empty.
    try {
        m_words.resize(words);
        m_sums.resize(words);
    } catch (...) {
        m_words.clear();
        m_sums.clear();
        count = 0;
    }
    m_slots = static_cast<int>(std::min(static_cast<size_t>(count), m_words.size() * 64));
    m_holes = 0;
    for (size_t w = 0; w < m_words.size(); ++w) {
        const int inWord = std::min(64, m_slots - static_cast<int>(w * 64));
        // A full word is handled apart because shifting by 64 is undefined. For 70 slots, word 0
        // is all ones and word 1 holds 63, its six low bits.
        m_words[w] = inWord >= 64 ? ~uint64_t{0} : ((uint64_t{1} << inWord) - 1);
        m_sums[w] = inWord;
    }
    // Builds the tree in one linear pass: in ascending order a node's sum is complete before it is
    // added to its parent.
    for (size_t w = 0; w < m_sums.size(); ++w) {
        const size_t parent = w | (w + 1);
        if (parent < m_sums.size()) m_sums[parent] += m_sums[w];
    }
}
