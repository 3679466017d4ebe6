// The open lists against a sorted oracle: every pop must be the smallest key pushed and not yet popped,
// whatever order the keys arrive in, wherever their total and heuristic fall relative to the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "sim/map/KeyHeap.h"

namespace {

using Pathfinding::KeyBuckets;
using Pathfinding::KeyHeap;

uint64_t Key(uint64_t total, uint64_t low) { return (total << KeyBuckets::kShift) | (low & ((uint64_t{1} << 40) - 1)); }

struct Pattern {
    const char* name;
    // The total of the n-th key pushed, given the total of the last key popped.
    std::function<uint64_t(std::mt19937_64&, int n, uint64_t lastPopped)> total;
    int popEvery;  // pop after this many pushes
};

const Pattern kPatterns[] = {
    {"totals that only grow from the last pop, as a consistent search pushes",
     [](std::mt19937_64& r, int, uint64_t at) { return at + r() % 40; }, 3},
    {"one total for every key: the tie keys alone decide",
     [](std::mt19937_64&, int, uint64_t) { return uint64_t{5000}; }, 2},
    {"totals below the last pop, down past the room under the first group",
     [](std::mt19937_64& r, int n, uint64_t at) { return n == 0 ? 100000 : at - std::min<uint64_t>(at, r() % 600); }, 2},
    {"totals far past the window of groups, and back",
     [](std::mt19937_64& r, int n, uint64_t) { return n % 5 == 0 ? 900000 + r() % 100000 : 20000 + r() % 3000; }, 3},
    {"totals anywhere in 24 bits",
     [](std::mt19937_64& r, int, uint64_t) { return r() % ((uint64_t{1} << 24) - 100000); }, 2},
    {"a total of zero beside large ones",
     [](std::mt19937_64& r, int n, uint64_t) { return n % 3 == 0 ? 0 : 7000 + r() % 9000; }, 4},
};

TEST(OpenList, PopsAsASortedListForEveryPatternOfKeys) {
    for (const Pattern& p : kPatterns) {
        SCOPED_TRACE(p.name);
        std::mt19937_64 rng(7);
        KeyBuckets buckets;
        KeyHeap heap;
        for (int round = 0; round < 3; ++round) {  // cleared and used again, with another window
            buckets.Clear();
            heap.Clear();
            std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> oracle;
            uint64_t lastPopped = round * 40000;
            for (int n = 0; n < 4000; ++n) {
                // The heuristic mostly drifts down as a search nears its goal, sometimes jumps far
                // past the tie window or to nothing; few tiles, so equal keys are pushed too.
                const int pick = static_cast<int>(rng() % 20);
                const uint64_t h = pick < 14 ? 9000 - static_cast<uint64_t>(n) - rng() % 50
                                             : (pick < 17 ? rng() % (uint64_t{1} << 20) : rng() % 3);
                const uint64_t key = Key(p.total(rng, n, lastPopped) + round * 40000, (h << 20) | (rng() % 16));
                buckets.Push(key);
                heap.Push(key);
                oracle.push(key);
                if (n % p.popEvery == 0) {
                    ASSERT_FALSE(buckets.Empty());
                    const uint64_t want = oracle.top();
                    oracle.pop();
                    ASSERT_EQ(buckets.Pop(), want) << "pop after push " << n << ", round " << round;
                    ASSERT_EQ(heap.Pop(), want);
                    lastPopped = want >> KeyBuckets::kShift;
                }
            }
            while (!oracle.empty()) {
                ASSERT_FALSE(buckets.Empty());
                ASSERT_EQ(buckets.Pop(), oracle.top());
                ASSERT_EQ(heap.Pop(), oracle.top());
                oracle.pop();
            }
            EXPECT_TRUE(buckets.Empty());
            EXPECT_TRUE(heap.Empty());
        }
    }
}

// Keys die as a search's do (for good, any time after their push): whatever dead keys the list still
// hands out, passed over, the live ones come in the oracle's order.
TEST(OpenList, LiveKeysPopInOrderAmongDeadOnes) {
    for (const Pattern& p : kPatterns) {
        SCOPED_TRACE(p.name);
        std::mt19937_64 rng(5);
        KeyBuckets buckets;
        std::set<uint64_t> dead;
        std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> oracle;
        std::vector<uint64_t> pushed;
        auto live = [&](uint64_t key) { return dead.count(key) == 0; };
        uint64_t lastPopped = 0;
        auto popLive = [&] {
            while (!oracle.empty() && dead.count(oracle.top())) oracle.pop();
            uint64_t key = 0;
            do {
                if (!buckets.PopLive(key, live)) {
                    EXPECT_TRUE(oracle.empty());
                    return false;
                }
            } while (!live(key));
            EXPECT_FALSE(oracle.empty());
            if (oracle.empty()) return false;
            EXPECT_EQ(key, oracle.top());
            oracle.pop();
            lastPopped = key >> KeyBuckets::kShift;
            return true;
        };
        for (int n = 0; n < 4000; ++n) {
            const uint64_t h = rng() % 8 == 0 ? rng() % (uint64_t{1} << 20) : 9000 - static_cast<uint64_t>(n) - rng() % 50;
            const uint64_t key = Key(p.total(rng, n, lastPopped), (h << 20) | static_cast<uint64_t>(n));
            buckets.Push(key);
            oracle.push(key);
            pushed.push_back(key);
            if (rng() % 3 == 0) dead.insert(pushed[rng() % pushed.size()]);
            if (n % p.popEvery == 0) ASSERT_TRUE(popLive()) << "pop after push " << n;
        }
        while (popLive()) {
        }
        EXPECT_TRUE(buckets.Empty());
    }
}

// Keys dead when their group becomes the lowest never come out, not even as the last ones left.
TEST(OpenList, KeysDeadAtTheirGroupsTurnNeverComeOut) {
    KeyBuckets buckets;
    std::set<uint64_t> dead;
    auto live = [&](uint64_t key) { return dead.count(key) == 0; };
    for (uint64_t total : {100, 120, 140})
        for (uint64_t t = 0; t < 6; ++t) buckets.Push(Key(total, t));
    dead = {Key(100, 4), Key(120, 0), Key(120, 3), Key(140, 0), Key(140, 1), Key(140, 2), Key(140, 3), Key(140, 4),
            Key(140, 5)};
    std::vector<uint64_t> out;
    uint64_t key = 0;
    while (buckets.PopLive(key, live)) out.push_back(key);
    const std::vector<uint64_t> want{Key(100, 0), Key(100, 1), Key(100, 2), Key(100, 3), Key(100, 5),
                                     Key(120, 1), Key(120, 2), Key(120, 4), Key(120, 5)};
    EXPECT_EQ(out, want);
    EXPECT_TRUE(buckets.Empty());
}

// A heap made of keys appended in any order pops them sorted.
TEST(OpenList, OrderingAppendedKeysMakesAHeap) {
    std::mt19937_64 rng(3);
    for (size_t n : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{21}, size_t{22}, size_t{1000}}) {
        KeyHeap heap;
        std::vector<uint64_t> keys;
        for (size_t i = 0; i < n; ++i) keys.push_back(rng() % 50);
        heap.keys = keys;
        heap.Order();
        std::sort(keys.begin(), keys.end());
        for (uint64_t k : keys) ASSERT_EQ(heap.Pop(), k) << n << " keys";
        EXPECT_TRUE(heap.Empty());
    }
}

} // namespace
