#pragma once
// Which of a run of slots are in use, with the rank of a slot (the slots in use before it) and
// the slot of a rank, in O(log n) each. Lists keep their entries in slots that never move while
// they exist, so that taking one out leaves a hole instead of renumbering everything after it;
// the number an owner sees is the slot's rank. Without holes a slot is its own rank, at no cost.
#include <windows.h>
#include <cstdint>
#include <vector>

class CSlotRanks {
public:
    int Slots() const noexcept { return m_slots; }
    int Live() const noexcept { return m_slots - m_holes; }
    int Holes() const noexcept { return m_holes; }
    bool IsLive(int slot) const noexcept {
        if (slot < 0 || slot >= m_slots) return false;
        return m_holes == 0 || ((m_words[static_cast<size_t>(slot) / 64] >> (slot % 64)) & 1u) != 0;
    }

    // Slots in use before `slot` (0 to Slots()); the slot's own rank when it is in use.
    int Rank(int slot) const noexcept;
    // The slot in use with rank `rank`, -1 when there is none.
    int Select(int rank) const noexcept;

    // A new slot in use after the others; throws std::bad_alloc, leaving the slots as they were.
    void Append();
    // Takes back the last slot (which must be in use).
    void PopBack() noexcept;
    // The slot becomes a hole; nothing else moves.
    void Free(int slot) noexcept;
    // Every slot in use, `count` of them: what the list looks like once its holes are closed.
    void Reset(int count) noexcept;
    // Room for `count` slots, so that later Append calls do not allocate; throws std::bad_alloc.
    void Reserve(int count);

private:
    // Slots in use in the words before `word`.
    int CountBefore(size_t word) const noexcept;
    void AddToWord(size_t word, int delta) noexcept;

    std::vector<uint64_t> m_words;  // one bit per slot, set while the slot is in use
    std::vector<int> m_sums;        // Fenwick tree over the words' counts of set bits
    int m_slots = 0;                // slots in use or holes
    int m_holes = 0;                // slots not in use
};
