#include "core/Memory.h"
#include "core/Threads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Under a sanitizer the allocator is the sanitizer's own: nothing here to measure.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FM_KEPT_HEAP_UNMEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FM_KEPT_HEAP_UNMEASURED 1
#endif
#endif

namespace {

#if !defined(FM_KEPT_HEAP_UNMEASURED)

long FaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The fresh pages the calling thread meets allocating and writing `bytes` in 64 KB blocks, as a step's
// tables and routes come.
long FaultsToTake(size_t bytes) {
    constexpr size_t kBlock = 64 << 10;
    std::vector<char*> blocks;
    blocks.reserve(bytes / kBlock);
    const long before = FaultsOfThisThread();
    for (size_t done = 0; done < bytes; done += kBlock) {
        char* block = static_cast<char*>(std::malloc(kBlock));
        for (size_t at = 0; at < kBlock; at += 512) reinterpret_cast<volatile char*>(block)[at] = 1;
        blocks.push_back(block);
    }
    const long faults = FaultsOfThisThread() - before;
    for (char* block : blocks) std::free(block);
    return faults;
}

struct Faults {
    long main = -1, helper = -1;
};

// In a child of its own (Keep holds for the whole process): the faults of 4 MB on the calling thread,
// then of 1 MB on a helper of a two-thread pool, with or without the heap kept.
Faults InAChild(bool keep) {
    int pipe_[2];
    if (pipe(pipe_) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        alarm(20);
        close(pipe_[0]);
        if (keep) Core::Memory::Keep({size_t{16} << 20, size_t{2} << 20});
        Core::Threads::SetCount(2);
        Core::Threads::Ready();
        Faults got;
        got.main = FaultsToTake(size_t{4} << 20);
        std::atomic<long> helper{-1};
        // Items enough, and slow enough on the caller, that the helper takes one.
        Core::Threads::Run(64, [&](size_t, int slot) {
            if (slot == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            long none = -1;
            const long faults = FaultsToTake(size_t{1} << 20);
            helper.compare_exchange_strong(none, faults);
        });
        got.helper = helper.load();
        const bool written = write(pipe_[1], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
        _exit(written ? 0 : 1);
    }
    close(pipe_[1]);
    Faults got;
    if (read(pipe_[0], &got, sizeof got) != static_cast<ssize_t>(sizeof got)) got = {};
    close(pipe_[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got;
}
#endif

// With the heap kept, what the steps ask for first is memory already touched, on the stepping thread and
// on the pool's helpers; without it, the same blocks are fresh pages (which shows the count is right).
TEST(Memory, AKeptHeapHandsOutTouchedMemoryOnTheCallerAndTheHelpers) {
#if defined(FM_KEPT_HEAP_UNMEASURED)
    GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
#else
    const Faults plain = InAChild(false);
    const Faults kept = InAChild(true);
    ASSERT_GE(plain.main, 0) << "the child did not report";
    ASSERT_GE(kept.main, 0) << "the child did not report";
    ASSERT_GE(kept.helper, 0) << "no item ran on the helper";
    // 4 MB is 1 024 pages, 1 MB 256.
    EXPECT_GT(plain.main, 512);
    EXPECT_GT(plain.helper, 128);
    EXPECT_LT(kept.main, 32);
    EXPECT_LT(kept.helper, 32);
#endif
}

} // namespace

#undef FM_KEPT_HEAP_UNMEASURED
