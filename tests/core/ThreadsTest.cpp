#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Sets the pool's threads for one test and leaves them as they were.
struct PoolOf {
    int was = Core::Threads::Count();
    explicit PoolOf(int threads) { Core::Threads::SetCount(threads); }
    ~PoolOf() { Core::Threads::SetCount(was); }
};

// Every item ran exactly once and no slot was used by two threads at once.
void ExpectWhole(size_t n) {
    std::vector<std::atomic<int>> ran(n);
    std::atomic<int> inSlot[Core::Threads::kMost] = {};
    std::atomic<bool> shared{false};
    Core::Threads::Run(n, [&](size_t i, int slot) {
        if (inSlot[slot].fetch_add(1) != 0) shared = true;
        ran[i].fetch_add(1);
        inSlot[slot].fetch_sub(1);
    });
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(ran[i].load(), 1) << "item " << i;
    EXPECT_FALSE(shared);
}

TEST(Threads, ARunAfterARouseRunsEveryItemOnce) {
    PoolOf pool(8);
    // Roused and run at once, roused and run while the helpers wait awake, roused with no run to follow
    // (the helpers go back to sleep), then a run long after.
    Core::Threads::Rouse();
    ExpectWhole(1000);
    Core::Threads::Rouse();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ExpectWhole(3);
    Core::Threads::Rouse();
    Core::Threads::Rouse();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ExpectWhole(500);
}

TEST(Threads, ARouseFromInsideARunOrOnOneThreadChangesNothing) {
    {
        PoolOf pool(8);
        std::atomic<int> ran{0};
        Core::Threads::Run(16, [&](size_t, int) {
            Core::Threads::Rouse();
            Core::Threads::Run(4, [&](size_t, int slot) {
                EXPECT_EQ(slot, 0);  // a nested run stays on its caller
                ran.fetch_add(1);
            });
        });
        EXPECT_EQ(ran.load(), 64);
    }
    PoolOf pool(1);
    Core::Threads::Rouse();
    Core::Threads::Run(8, [](size_t, int slot) { EXPECT_EQ(slot, 0); });
}

} // namespace
