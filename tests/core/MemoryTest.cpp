#include "core/Memory.h"
#include "core/Threads.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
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

// Populated pages are resident and then written without a fault each, and what a page held before is
// still there; the part pages at the ends are left alone.
TEST(Memory, PopulateMakesTheWholePagesResidentWithoutAFaultEach) {
    constexpr size_t kPage = 4096, kPages = 1024;
    void* mapped = mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* base = static_cast<char*>(mapped);
    base[3 * kPage + 7] = 42;
    // From the middle of the first page to the middle of the last: pages 1 .. kPages - 2 are whole.
    const bool done = Core::Memory::Populate(base + kPage / 2, (kPages - 1) * kPage);
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    for (size_t page = 1; page + 1 < kPages; ++page) reinterpret_cast<volatile char*>(base)[page * kPage + 1] = 1;
    getrusage(RUSAGE_THREAD, &after);
    std::vector<unsigned char> resident(kPages);
    ASSERT_EQ(mincore(base, kPages * kPage, resident.data()), 0);
    const char kept = base[3 * kPage + 7];
    const bool first_page = resident.front() & 1, last_page = resident.back() & 1;
    munmap(mapped, kPages * kPage);
    if (!done) GTEST_SKIP() << "this kernel cannot populate pages";
    // An address sanitizer's shadow of the pages faults in once an eighth of them; unpopulated, 1 022.
    EXPECT_LT(after.ru_minflt - before.ru_minflt, 200);
    EXPECT_EQ(kept, 42);
    EXPECT_FALSE(first_page);
    EXPECT_FALSE(last_page);
}

} // namespace

#undef FM_KEPT_HEAP_UNMEASURED
