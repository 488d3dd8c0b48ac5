#pragma once
// A stable bottom-up merge sort that takes any comparator: an element of the right run goes
// before one of the left run only when takeRight(left, right) says so, and every answer leads
// to a permutation of the input, so owner callbacks that are not antisymmetric cannot break it.
#include <algorithm>
#include <utility>
#include <vector>

// Throws std::bad_alloc for its buffer, leaving the input as it was.
template <class T, class TakeRight>
void StableMergeSort(std::vector<T>& items, TakeRight&& takeRight) {
    const size_t n = items.size();
    if (n < 2) return;
    std::vector<T> buffer(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t middle = std::min(low + width, n);
            const size_t high = std::min(low + 2 * width, n);
            size_t left = low, right = middle, out = low;
            while (left < middle && right < high) {
                if (takeRight((*from)[left], (*from)[right])) (*to)[out++] = (*from)[right++];
                else (*to)[out++] = (*from)[left++];
            }
            while (left < middle) (*to)[out++] = (*from)[left++];
            while (right < high) (*to)[out++] = (*from)[right++];
        }
        std::swap(from, to);
    }
    if (from != &items) items.swap(buffer);
}
