#pragma once
// Takes back, filled with a pattern, the heap blocks of one size that were just freed, so that
// a use after free reads the pattern (and a virtual call through it faults) instead of the old
// values that freed memory happens to keep. Handed back when the object goes.
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testing_support {

class FreedMemoryRefill {
public:
    FreedMemoryRefill(size_t blockSize, int blocks) {
        for (int i = 0; i < blocks; ++i) {
            void* block = std::malloc(blockSize);
            if (!block) break;
            std::memset(block, 0xDD, blockSize);
            m_blocks.push_back(block);
        }
    }
    ~FreedMemoryRefill() {
        for (void* block : m_blocks) std::free(block);
    }
    FreedMemoryRefill(const FreedMemoryRefill&) = delete;
    FreedMemoryRefill& operator=(const FreedMemoryRefill&) = delete;

private:
    std::vector<void*> m_blocks;  // owned
};

}  // namespace testing_support
