// Open lists of 64-bit search keys, popped smallest first.
//
//   KeyHeap      a plain min-heap; four children per node keeps it shallow and each node's children in
//                one cache line
//   KeyBuckets   the route search's open list: keys grouped by their top 24 bits (the estimated total),
//                so that a push to a later group is one append and only the lowest group is kept in
//                order, sorted once when it becomes the lowest (SortedRun); PopLive drops the keys its
//                caller calls dead as their group becomes the lowest, before that sort
//
// Since a key holds its tile, equal keys are equal entries: any of these pops the same sequence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The keys of one group, kept sorted with the smallest last, so that a pop takes the back. A search
// pushes into the group it pops from only tiles nearer the goal than the one just taken, so nearly every
// such key goes on at the back or a few places before it; one that would go deeper waits in a heap.
struct SortedRun {
    static constexpr size_t kReach = 16;  // places looked back for a key's slot before the heap takes it

    bool Empty() const { return keys.empty() && late.Empty(); }

    void Clear() {
        keys.clear();
        late.Clear();
    }

    // Takes the keys of `from` (left empty) for which live(key) holds; answers how many it dropped.
    template <class Live>
    size_t Load(std::vector<uint64_t>& from, const Live& live) {
        Clear();
        keys.swap(from);
        size_t kept = 0;
        for (const uint64_t k : keys)
            if (live(k)) keys[kept++] = k;
        const size_t dropped = keys.size() - kept;
        keys.resize(kept);
        std::sort(keys.begin(), keys.end(), std::greater<uint64_t>());
        return dropped;
    }

    // Moves every key to the end of `into`, leaving this empty.
    void Unload(std::vector<uint64_t>& into) {
        into.insert(into.end(), keys.begin(), keys.end());
        into.insert(into.end(), late.keys.begin(), late.keys.end());
        Clear();
    }

    [[gnu::always_inline]] void Push(uint64_t key) {
        size_t at = keys.size();
        if (at == 0 || key < keys[at - 1]) {
            keys.push_back(key);
            return;
        }
        const size_t stop = at > kReach ? at - kReach : 0;
        while (at > stop && keys[at - 1] < key) --at;
        if (at > 0 && keys[at - 1] < key) {
            late.Push(key);
            return;
        }
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    }

    // The smallest key; must not be empty.
    uint64_t Top() const {
        if (late.Empty()) return keys.back();
        if (keys.empty()) return late.Top();
        return keys.back() < late.Top() ? keys.back() : late.Top();
    }

    // The smallest key, removed, when no key waits in the heap (false: none taken).
    [[gnu::always_inline]] bool TakeBack(uint64_t& key) {
        if (!late.Empty() || keys.empty()) return false;
        key = keys.back();
        keys.pop_back();
        return true;
    }

    // The smallest key, removed; must not be empty.
    [[gnu::always_inline]] uint64_t Pop() {
        if (late.Empty() || (!keys.empty() && keys.back() < late.Top())) {
            const uint64_t key = keys.back();
            keys.pop_back();
            return key;
        }
        return late.Pop();
    }

private:
    std::vector<uint64_t> keys;  // descending
    KeyHeap late;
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
        uint64_t key = 0;
        PopLive(key, [](uint64_t) { return true; });
        return key;
    }

    // The smallest key for which live(key) holds, removed, into `key`; false when none is left. A group's
    // keys are asked once, as it becomes the lowest, and those not live leave the list then; keys
    // outside the window are not asked. For a search whose dead keys would only be passed over.
    template <class Live>
    [[gnu::always_inline]] bool PopLive(uint64_t& key, const Live& live) {
        // Most pops take the back of the lowest group, already in order.
        if (lowest == active && spill.Empty() && ties.TakeBack(key)) {
            --size;
            return true;
        }
        for (;;) {
            if (size == 0) return false;
            while (lowest < used && (lowest == active ? ties.Empty() : groups[lowest].empty())) {
                if (lowest == active) active = kNone;
                ++lowest;
            }
            // Only the lowest group is kept in order: one that is no longer the lowest goes back to a list.
            if (lowest < used && active != lowest) {
                if (active != kNone) ties.Unload(groups[active]);
                size -= ties.Load(groups[lowest], live);
                active = lowest;
                continue;
            }
            --size;
            key = lowest < used && (spill.Empty() || ties.Top() < spill.Top()) ? ties.Pop() : spill.Pop();
            return true;
        }
    }

private:
    static constexpr uint64_t kNone = UINT64_MAX;

    std::vector<std::vector<uint64_t>> groups;  // group base + g at g, in no order (but `active`)
    SortedRun ties;                             // the keys of group `active`
    uint64_t active = kNone;
    uint64_t base = 0;
    uint64_t used = 0;    // groups at and past this are empty
    uint64_t lowest = 0;  // groups below this are empty
    uint64_t size = 0;
    bool started = false;
    KeyHeap spill;  // keys outside the window
};

} // namespace Pathfinding
