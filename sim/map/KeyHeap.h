// Open lists of 64-bit search keys, popped smallest first.
//
//   KeyHeap      a plain min-heap; four children per node keeps it shallow and each node's children in
//                one cache line
//   KeyBuckets   the route search's open list: keys grouped by their top 24 bits (the estimated total),
//                so that a push to a later group is one append and only the lowest group is kept in
//                order, in TieBuckets by the next 20 bits (the heuristic), each a small KeyHeap
//
// Since a key holds its tile, equal keys are equal entries: any of these pops the same sequence.
#pragma once

#include <cstdint>
#include <vector>

namespace Pathfinding {

struct KeyHeap {
    std::vector<uint64_t> keys;

    bool Empty() const { return keys.empty(); }
    void Clear() { keys.clear(); }
    // The smallest key, left in place. The heap must not be empty.
    uint64_t Top() const { return keys[0]; }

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
        if (!keys.empty()) SiftDown(0, last);
        return top;
    }

    // Puts keys in heap order, whatever order they were appended in.
    void Order() {
        const size_t n = keys.size();
        if (n < 2) return;
        for (size_t i = (n - 2) / 4 + 1; i-- > 0;) SiftDown(i, keys[i]);
    }

private:
    // Places `key` at or below slot i, moving smaller children up.
    void SiftDown(size_t i, uint64_t key) {
        const size_t n = keys.size();
        uint64_t* k = keys.data();
        for (;;) {
            const size_t first = 4 * i + 1;
            if (first >= n) break;
            size_t best = first;
            if (first + 4 <= n) {
                const size_t a = k[first + 1] < k[first] ? first + 1 : first;
                const size_t b = k[first + 3] < k[first + 2] ? first + 3 : first + 2;
                best = k[b] < k[a] ? b : a;
            } else {
                for (size_t c = first + 1; c < n; ++c)
                    if (k[c] < k[best]) best = c;
            }
            if (k[best] >= key) break;
            k[i] = k[best];
            i = best;
        }
        k[i] = key;
    }
};

// The keys of one group, ordered by their middle 20 bits (the heuristic) in buckets found through a
// bitmap, and within a bucket by a KeyHeap of their own; keys whose middle bits fall outside the window
// wait in a heap beside it.
struct TieBuckets {
    static constexpr int kMid = 20;
    static constexpr uint64_t kSpan = 4096;
    static constexpr uint64_t kBelow = 2048;

    bool Empty() const { return size == 0; }

    void Clear() {
        // Empty, no bucket holds a key and no bit is set: nothing to look through.
        if (size != 0) {
            for (size_t w = 0; w < kSpan / 64; ++w)
                while (bits[w]) {
                    buckets[w * 64 + static_cast<size_t>(__builtin_ctzll(bits[w]))].Clear();
                    bits[w] &= bits[w] - 1;
                }
            spill.Clear();
        }
        size = 0;
        low = kSpan;
    }

    // Takes every key of `keys` (left empty); the window is set round the smallest middle bits.
    void Load(std::vector<uint64_t>& keys) {
        Clear();
        if (buckets.size() < kSpan) buckets.resize(kSpan);
        uint64_t least = UINT64_MAX;
        for (uint64_t k : keys) least = Mid(k) < least ? Mid(k) : least;
        base = least > kBelow ? least - kBelow : 0;
        for (uint64_t k : keys) Push(k);
        keys.clear();
    }

    // Moves every key to the end of `into`, leaving this empty.
    void Unload(std::vector<uint64_t>& into) {
        for (size_t w = 0; w < kSpan / 64; ++w)
            for (uint64_t b = bits[w]; b; b &= b - 1) {
                const std::vector<uint64_t>& from = buckets[w * 64 + static_cast<size_t>(__builtin_ctzll(b))].keys;
                into.insert(into.end(), from.begin(), from.end());
            }
        into.insert(into.end(), spill.keys.begin(), spill.keys.end());
        Clear();
    }

    [[gnu::always_inline]] void Push(uint64_t key) {
        ++size;
        const uint64_t m = Mid(key);
        if (m < base || m - base >= kSpan) {
            spill.Push(key);
            return;
        }
        const uint64_t i = m - base;
        buckets[i].Push(key);
        bits[i >> 6] |= uint64_t{1} << (i & 63);
        if (i < low) low = i;
    }

    // The smallest key; must not be empty.
    uint64_t Top() {
        Settle();
        if (low < kSpan && (spill.Empty() || buckets[low].Top() < spill.Top())) return buckets[low].Top();
        return spill.Top();
    }

    // The smallest key, removed; must not be empty.
    [[gnu::always_inline]] uint64_t Pop() {
        Settle();
        --size;
        if (low < kSpan && (spill.Empty() || buckets[low].Top() < spill.Top())) {
            KeyHeap& from = buckets[low];
            const uint64_t key = from.Pop();
            if (from.Empty()) bits[low >> 6] &= ~(uint64_t{1} << (low & 63));
            return key;
        }
        return spill.Pop();
    }

private:
    static uint64_t Mid(uint64_t key) { return (key >> kMid) & ((uint64_t{1} << kMid) - 1); }

    // Moves `low` onto the first bucket holding keys (kSpan: none).
    void Settle() {
        if (low < kSpan && (bits[low >> 6] >> (low & 63)) & 1) return;
        size_t w = low < kSpan ? static_cast<size_t>(low >> 6) : kSpan / 64;
        if (w < kSpan / 64) {
            const uint64_t here = bits[w] & (~uint64_t{0} << (low & 63));
            if (here) {
                low = w * 64 + static_cast<uint64_t>(__builtin_ctzll(here));
                return;
            }
            for (++w; w < kSpan / 64; ++w)
                if (bits[w]) {
                    low = w * 64 + static_cast<uint64_t>(__builtin_ctzll(bits[w]));
                    return;
                }
        }
        low = kSpan;
    }

    std::vector<KeyHeap> buckets;  // middle bits base + i at i
    uint64_t bits[kSpan / 64] = {};
    uint64_t base = 0;
    uint64_t low = kSpan;  // no bucket below this holds keys
    uint64_t size = 0;
    KeyHeap spill;
};

struct KeyBuckets {
    static constexpr int kShift = 40;        // a key's group is key >> kShift
    static constexpr uint64_t kSpan = 4096;  // groups kept side by side, from `base` on
    static constexpr uint64_t kBelow = 256;  // room left under the first key's group

    // Empties the list; the next push sets the window of groups round its own.
    void Clear() {
        for (uint64_t g = 0; g < used; ++g) groups[g].clear();
        ties.Clear();
        active = kNone;
        used = 0;
        lowest = 0;
        size = 0;
        started = false;
        spill.Clear();
    }

    bool Empty() const { return size == 0; }

    [[gnu::always_inline]] void Push(uint64_t key) {
        const uint64_t group = key >> kShift;
        if (!started) {
            if (groups.size() < kSpan) groups.resize(kSpan);
            base = group > kBelow ? group - kBelow : 0;
            started = true;
        }
        ++size;
        if (group < base || group - base >= kSpan) {
            spill.Push(key);
            return;
        }
        const uint64_t g = group - base;
        if (g >= used) used = g + 1;
        if (g < lowest) lowest = g;
        if (g == active) ties.Push(key);
        else groups[g].push_back(key);
    }

    // The smallest key, removed. The list must not be empty.
    [[gnu::always_inline]] uint64_t Pop() {
        --size;
        while (lowest < used && (lowest == active ? ties.Empty() : groups[lowest].empty())) {
            if (lowest == active) active = kNone;
            ++lowest;
        }
        if (lowest < used) {
            // Only the lowest group is kept in order: one that is no longer the lowest goes back to a list.
            if (active != lowest) {
                if (active != kNone) ties.Unload(groups[active]);
                ties.Load(groups[lowest]);
                active = lowest;
            }
            if (spill.Empty() || ties.Top() < spill.Top()) return ties.Pop();
        }
        return spill.Pop();
    }

private:
    static constexpr uint64_t kNone = UINT64_MAX;

    std::vector<std::vector<uint64_t>> groups;  // group base + g at g, in no order (but `active`)
    TieBuckets ties;                            // the keys of group `active`
    uint64_t active = kNone;
    uint64_t base = 0;
    uint64_t used = 0;    // groups at and past this are empty
    uint64_t lowest = 0;  // groups below this are empty
    uint64_t size = 0;
    bool started = false;
    KeyHeap spill;  // keys outside the window
};

} // namespace Pathfinding
