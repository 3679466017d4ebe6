#include "core/Threads.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// The race detector follows no thread started after a fork (clang names it only through __has_feature).
#if defined(__SANITIZE_THREAD__)
#define FM_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FM_UNDER_TSAN 1
#endif
#endif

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

// A run the caller goes on beside: the caller's own items and work between them, every item once, each
// slot on one thread at a time; and the cases where Start runs everything itself and Help and Finish
// then have nothing to do.
TEST(Threads, AStartedRunRunsEveryItemOnceBesideTheCaller) {
    PoolOf pool(8);
    constexpr size_t kItems = 2000;
    std::vector<std::atomic<int>> ran(kItems);
    std::atomic<int> inSlot[Core::Threads::kMost] = {};
    std::atomic<bool> shared{false};
    std::atomic<size_t> finished{0};
    const std::function<void(size_t, int)> work = [&](size_t i, int slot) {
        if (inSlot[slot].fetch_add(1) != 0) shared = true;
        ran[i].fetch_add(1);
        inSlot[slot].fetch_sub(1);
        finished.fetch_add(1);
    };
    ASSERT_TRUE(Core::Threads::Start(kItems, work));
    // The caller helps until nothing is left to hand out; the helpers' items may still be running.
    size_t helped = 0;
    while (Core::Threads::Help()) ++helped;
    Core::Threads::Finish();
    EXPECT_EQ(finished.load(), kItems);
    for (size_t i = 0; i < kItems; ++i) EXPECT_EQ(ran[i].load(), 1) << "item " << i;
    EXPECT_FALSE(shared);
    EXPECT_LE(helped, kItems);
    EXPECT_FALSE(Core::Threads::Help());  // the run is over
    Core::Threads::Finish();              // and a second Finish does nothing
    ExpectWhole(100);                     // the pool is free again
}

TEST(Threads, AStartThatCannotHaveThePoolRunsEverythingAtOnce) {
    // `alone`: the caller has no run of its own under way, so Help and Finish have nothing to do.
    const auto expectRanAtStart = [](const char* when, bool alone = true) {
        SCOPED_TRACE(when);
        std::vector<int> ran(50, 0);
        std::vector<int> slots;
        EXPECT_FALSE(Core::Threads::Start(ran.size(), [&](size_t i, int slot) {
            ++ran[i];
            slots.push_back(slot);
        }));
        for (int r : ran) EXPECT_EQ(r, 1);
        for (int slot : slots) EXPECT_EQ(slot, 0);
        if (!alone) return;
        EXPECT_FALSE(Core::Threads::Help());
        Core::Threads::Finish();
    };
    {
        PoolOf pool(1);
        expectRanAtStart("one thread");
    }
    PoolOf pool(8);
    // Inside a run, from its items on the caller and on the helpers.
    Core::Threads::Run(4, [&](size_t, int) { expectRanAtStart("inside a run"); });
    // While the caller's own started run holds the pool: a second Start, between its Helps.
    std::atomic<int> outer{0};
    const std::function<void(size_t, int)> count = [&](size_t, int) { outer.fetch_add(1); };
    ASSERT_TRUE(Core::Threads::Start(64, count));
    expectRanAtStart("beside the caller's own run", false);
    Core::Threads::Finish();
    EXPECT_EQ(outer.load(), 64);
    // While another thread's started run holds it.
    std::atomic<bool> holding{false}, release{false};
    std::thread other([&] {
        const std::function<void(size_t, int)> wait = [&](size_t, int) {
            while (!release.load()) std::this_thread::yield();
        };
        EXPECT_TRUE(Core::Threads::Start(2, wait));
        holding = true;
        while (!release.load()) std::this_thread::yield();
        Core::Threads::Finish();
    });
    while (!holding.load()) std::this_thread::yield();
    expectRanAtStart("while another thread's run holds the pool");
    release = true;
    other.join();
}

// A caller awaiting what its helpers make: each item's mark in turn, the items taking long enough (some
// far longer than the wait spins) that the caller runs out of items of its own and sleeps; it must wake
// for every one, and it runs items itself meanwhile. Without a run of its own, it waits for another
// thread.
TEST(Threads, AnAwaitReturnsOnceWhatItWaitsForIsMade) {
    PoolOf pool(4);
    constexpr size_t kItems = 24;
    std::vector<std::atomic<uint8_t>> made(kItems);
    const std::function<void(size_t, int)> work = [&](size_t i, int) {
        std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 3000 : 200));
        made[i].store(1, std::memory_order_release);
    };
    ASSERT_TRUE(Core::Threads::Start(kItems, work));
    for (size_t i = 0; i < kItems; ++i) {
        Core::Threads::Await([&] { return made[i].load(std::memory_order_acquire) != 0; });
        EXPECT_EQ(made[i].load(), 1) << "item " << i;
    }
    Core::Threads::Finish();
    ExpectWhole(100);

    std::atomic<bool> flag{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        flag = true;
    });
    Core::Threads::Await([&] { return flag.load(); });
    EXPECT_TRUE(flag.load());
    other.join();
}

// An item that makes its results one by one and goes on only once the caller has taken each: the
// caller, asleep in Await (the item pauses longer than the wait spins), must wake at each Signal and
// not only when the item ends, or the two wait for each other until the item gives up.
TEST(Threads, AnAwaitWakesForWhatAnItemSignalsBeforeItEnds) {
    PoolOf pool(2);
    Core::Threads::Ready();
    constexpr int kMarks = 4;
    std::atomic<int> made{0}, taken{0};
    std::atomic<bool> started{false}, gaveUp{false};
    const std::function<void(size_t, int)> work = [&](size_t i, int) {
        if (i != 0) return;
        started = true;
        for (int k = 1; k <= kMarks; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            made.store(k, std::memory_order_release);
            Core::Threads::Signal();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (taken.load() < k && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            if (taken.load() < k) {
                gaveUp = true;
                return;
            }
        }
    };
    ASSERT_TRUE(Core::Threads::Start(2, work));
    // Item 0 is the first handed out: once a helper has it, the caller awaits it and never runs it.
    while (!started.load()) std::this_thread::yield();
    for (int k = 1; k <= kMarks; ++k) {
        Core::Threads::Await([&] { return made.load(std::memory_order_acquire) >= k || gaveUp.load(); });
        taken = k;
    }
    Core::Threads::Finish();
    EXPECT_FALSE(gaveUp.load());
    EXPECT_EQ(made.load(), kMarks);
}

// A caller with work of its own toward what it awaits: once the items are all handed out it does that
// work, here the very thing a helper's item waits for (the item gives up after 10 s without it).
TEST(Threads, AnAwaitDoesTheCallersOwnWorkOnceNoItemIsLeft) {
    PoolOf pool(2);
    Core::Threads::Ready();
    std::atomic<bool> started{false}, freed{false}, done{false}, gaveUp{false};
    std::atomic<int> ownCalls{0};
    const std::function<void(size_t, int)> work = [&](size_t i, int) {
        if (i != 0) return;
        started = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!freed.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        gaveUp = !freed.load();
        done.store(true, std::memory_order_release);
        Core::Threads::Signal();
    };
    ASSERT_TRUE(Core::Threads::Start(2, work));
    while (!started.load()) std::this_thread::yield();
    Core::Threads::Await([&] { return done.load(std::memory_order_acquire); },
                         [&] {
                             ++ownCalls;
                             return !freed.exchange(true);
                         });
    Core::Threads::Finish();
    EXPECT_FALSE(gaveUp.load());
    EXPECT_GE(ownCalls.load(), 1);
}

// A child of fork has none of the parent's helpers, and their locks may have been copied mid-use: its
// runs must still run every item and end (the child stops itself after 20 s instead of hanging).
TEST(Threads, AForkedChildRunsOnAPoolOfItsOwn) {
#if defined(FM_UNDER_TSAN)
    GTEST_SKIP() << "threads made after a fork are not followed by ThreadSanitizer";
#else
    PoolOf pool(8);
    // The parent's helpers all started first: forked while one is still starting, the child may copy a
    // lock of AddressSanitizer's allocator held (it has no fork handler), and its own threads hang on it.
    Core::Threads::Ready();
    // Forked while the parent's helpers sleep, wake, or wait awake after a rouse.
    for (int fork_ = 0; fork_ < 24; ++fork_) {
        SCOPED_TRACE(fork_);
        ExpectWhole(64);
        if (fork_ % 2) Core::Threads::Rouse();
        if (fork_ % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(50 * fork_));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            std::atomic<int> ran{0};
            // The child's helpers made at once, as a program starting makes them, or by its first run.
            if (fork_ % 4 == 0) Core::Threads::Ready();
            Core::Threads::Rouse();
            Core::Threads::Run(500, [&](size_t, int) { ran.fetch_add(1); });
            const std::function<void(size_t, int)> count = [&](size_t, int) { ran.fetch_add(1); };
            if (Core::Threads::Start(500, count)) Core::Threads::Finish();
            _exit(ran.load() == 1000 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child hung or died";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ExpectWhole(64);  // and the parent's pool is as it was
#endif
}

} // namespace
