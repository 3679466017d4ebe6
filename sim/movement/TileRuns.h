// ECS::Navigation::Detail — the traffic index's tables of the whole map, written a run at a time:
//   FillRun     std::fill of ints, eight at a time
//   CountOn     a body counted on its tile, the tile marked as holding one
//   SumMarked   the running sums of the counts, filled between the marked tiles
// Each step's index holds a few thousand bodies on tens of thousands of tiles: the tables are filled
// in runs and the counts read only where a body stands, not cleared and added up tile by tile.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ECS::Navigation::Detail {

// The plain loop stays scalar at -O2; blocks of eight the compiler stores a vector at a time.
inline void FillRun(int* p, int* end, int value) {
    for (; end - p >= 8; p += 8)
        for (int k = 0; k < 8; ++k) p[k] = value;
    for (; p < end; ++p) *p = value;
}

// One more body on `tile`, counted at entry tile + 2 of `counts` (whatever it held before the tile's
// bit was set); the tile's count so far.
inline int CountOn(std::vector<int>& counts, std::vector<uint64_t>& marked, uint32_t tile) {
    uint64_t& word = marked[tile >> 6];
    const uint64_t bit = uint64_t{1} << (tile & 63);
    if (word & bit) return ++counts[tile + 2];
    word |= bit;
    return counts[tile + 2] = 1;
}

// Every entry of `counts` made the sum of the counts up to it, where only the entries of marked tiles
// (bit u for entry u + 2) hold counts and every other counts none, whatever it holds.
inline void SumMarked(std::vector<int>& counts, const std::vector<uint64_t>& marked) {
    int* table = counts.data();
    size_t k = 0;  // the sums are in place below k
    int run = 0;
    for (size_t w = 0; w < marked.size(); ++w)
        for (uint64_t bits = marked[w]; bits != 0; bits &= bits - 1) {
            const size_t j = w * 64 + static_cast<size_t>(std::countr_zero(bits)) + 2;
            FillRun(table + k, table + j, run);
            run += table[j];
            table[j] = run;
            k = j + 1;
        }
    FillRun(table + k, table + counts.size(), run);
}

} // namespace ECS::Navigation::Detail
