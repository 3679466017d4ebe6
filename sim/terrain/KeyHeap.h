// KeyHeap — the min-heap of 64-bit search keys that route search and landmark measuring share. Four
// children per node keeps the heap shallow and each node's children in one cache line; since a key
// holds its tile, equal keys are equal entries and any min-heap pops the same sequence.
#pragma once

#include <cstdint>
#include <vector>

namespace Pathfinding {

struct KeyHeap {
    std::vector<uint64_t> keys;

    bool Empty() const { return keys.empty(); }
    void Clear() { keys.clear(); }

    void Push(uint64_t key) {
        size_t i = keys.size();
        keys.push_back(key);
        while (i > 0) {
            const size_t parent = (i - 1) >> 2;
            if (keys[parent] <= key) break;
            keys[i] = keys[parent];
            i = parent;
        }
        keys[i] = key;
    }

    // The smallest key, removed. The heap must not be empty.
    uint64_t Pop() {
        const uint64_t top = keys[0];
        const uint64_t last = keys.back();
        keys.pop_back();
        const size_t n = keys.size();
        if (n == 0) return top;
        size_t i = 0;
        for (;;) {
            const size_t first = 4 * i + 1;
            if (first >= n) break;
            size_t best = first;
            const size_t end = first + 4 < n ? first + 4 : n;
            for (size_t c = first + 1; c < end; ++c)
                if (keys[c] < keys[best]) best = c;
            if (keys[best] >= last) break;
            keys[i] = keys[best];
            i = best;
        }
        keys[i] = last;
        return top;
    }
};

} // namespace Pathfinding
