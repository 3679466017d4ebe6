#include "core/Threads.h"

#include "core/Memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace Core::Threads {

namespace {

// How long a roused helper waits awake for the run.
constexpr std::chrono::microseconds kAwake{2000};
// How long a caller waiting on another thread's item spins before it sleeps: a helper preempted in the
// middle of an item would otherwise have the caller burn its core until the helper runs again.
constexpr std::chrono::microseconds kSpin{20};

// The threads the process may run on at once (its affinity, which a shared machine or a launcher may
// narrow below the machine's cores), at most kMost: the caller and one helper per further core.
int CoresAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMost);
}

struct Pool {
    std::mutex lock;
    std::condition_variable wake, done;
    std::vector<std::thread> helpers;
    // The run under way: its items, how many helpers may join it, how many are in it.
    const std::function<void(size_t, int)>* work = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    int joining = 0;
    int inside = 0;
    size_t ready = 0;  // helpers past their start, their heap reserve touched
    uint64_t run = 0;
    std::atomic<uint64_t> posted{0};  // `run`, for helpers that wait without the lock
    uint64_t rouse = 0;               // counts the Rouses
    bool stop = false;
    std::atomic<int> wanted{CoresAllowed()};
    // Items the helpers ended, and the callers asleep until one does (Await).
    std::atomic<uint32_t> ended{0};
    std::atomic<int> sleepers{0};
    std::mutex busy;  // held by the thread whose run owns the pool

    Pool() { pthread_atfork(nullptr, nullptr, [] { ThePoolForked(); }); }

    // In the child of a fork none of the helpers exists and the locks may have been copied mid-use: the
    // child starts with fresh locks and no helpers. The helpers' handles are let go of unjoined (there
    // is nothing to join), so that neither a later run nor the end of the process waits for them.
    static void ThePoolForked();
    void Forked() {
        new (&lock) std::mutex();
        new (&busy) std::mutex();
        new (&wake) std::condition_variable();
        new (&done) std::condition_variable();
        new std::vector<std::thread>(std::move(helpers));
        helpers.clear();
        work = nullptr;
        count = 0;
        joining = inside = 0;
        ready = 0;
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : helpers) t.join();
    }

    // Helpers enough for a run on `threads`, the caller's own included; under `lock`.
    void Staff(int threads) {
        while (static_cast<int>(helpers.size()) < threads - 1) {
            const int index = static_cast<int>(helpers.size());
            helpers.emplace_back([this, index] { Help(index); });
        }
    }

    void Help(int index) {
        Memory::Warm();
        uint64_t seen = 0, roused = 0;
        std::unique_lock<std::mutex> hold(lock);
        ++ready;
        done.notify_all();
        for (;;) {
            wake.wait(hold, [&] { return stop || run != seen || rouse != roused; });
            if (stop) return;
            if (run == seen) {
                // Roused ahead of a run: wait for it awake, for a while, so that it finds this thread
                // running; a sleeping core of a virtual machine can take a millisecond to wake. Between
                // looks it gives way, so that on a busy machine the wait does not take the core from the
                // stepping thread or anyone else.
                roused = rouse;
                hold.unlock();
                const auto until = std::chrono::steady_clock::now() + kAwake;
                while (posted.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until) {
                    for (int k = 0; k < 64; ++k) Relax();
                    std::this_thread::yield();
                }
                hold.lock();
                continue;
            }
            seen = run;
            roused = rouse;  // a rouse ahead of this run is spent
            // A run that ended before this helper woke has no items left: count is 0 then.
            if (index >= joining || count == 0) continue;
            const std::function<void(size_t, int)>* items = work;
            const size_t n = count;
            ++inside;
            hold.unlock();
            for (size_t i; (i = next.fetch_add(1)) < n;) {
                (*items)(i, index + 1);
                ended.fetch_add(1);
                if (sleepers.load() > 0) ended.notify_all();
            }
            hold.lock();
            if (--inside == 0) done.notify_all();
        }
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void Pool::ThePoolForked() { ThePool().Forked(); }

thread_local bool running = false;  // this thread's run holds the pool, not yet finished
thread_local bool inItem = false;   // this thread is running an item of a run

// Runs one item on the caller: from inside it, Help and Finish leave the caller's run alone.
void OnCaller(const std::function<void(size_t, int)>& work, size_t i) {
    const bool was = inItem;
    inItem = true;
    work(i, 0);
    inItem = was;
}

} // namespace

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

int Count() { return ThePool().wanted.load(); }

void SetCount(int threads) { ThePool().wanted.store(std::clamp(threads, 1, kMost)); }

void Ready() {
    Pool& pool = ThePool();
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.Staff(pool.wanted.load());
    pool.done.wait(hold, [&] { return pool.ready == pool.helpers.size(); });
}

void Rouse() {
    Pool& pool = ThePool();
    const int threads = pool.wanted.load();
    std::unique_lock<std::mutex> owner(pool.busy, std::defer_lock);
    if (threads <= 1 || running || !owner.try_lock()) return;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.Staff(threads);
        ++pool.rouse;
    }
    pool.wake.notify_all();
}

bool Start(size_t n, const std::function<void(size_t, int)>& work) {
    Pool& pool = ThePool();
    const int threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(pool.wanted.load()), n));
    if (threads <= 1 || running || !pool.busy.try_lock()) {
        for (size_t i = 0; i < n; ++i) OnCaller(work, i);
        return false;
    }
    running = true;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.Staff(threads);
        pool.work = &work;
        pool.count = n;
        pool.next.store(0);
        pool.joining = threads - 1;
        ++pool.run;
        pool.posted.store(pool.run, std::memory_order_release);
    }
    pool.wake.notify_all();
    return true;
}

bool Help() {
    if (!running || inItem) return false;
    Pool& pool = ThePool();
    // `work` and `count` were set by this thread in Start and stay until its Finish.
    const size_t i = pool.next.fetch_add(1);
    if (i >= pool.count) return false;
    OnCaller(*pool.work, i);
    return true;
}

void Finish() {
    if (!running || inItem) return;
    Pool& pool = ThePool();
    while (Help()) {}
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.done.wait(hold, [&] { return pool.inside == 0; });
        pool.work = nullptr;
        pool.count = 0;
    }
    running = false;
    pool.busy.unlock();
}

void Await(const std::function<bool()>& ready) {
    Await(ready, [] { return false; });
}

void Await(const std::function<bool()>& ready, const std::function<bool()>& own) {
    Pool& pool = ThePool();
    auto spinUntil = std::chrono::steady_clock::now() + kSpin;
    while (!ready()) {
        // Items not yet handed out first: each runs beside the helpers' instead of after them.
        if (Help() || own()) {
            spinUntil = std::chrono::steady_clock::now() + kSpin;
            continue;
        }
        if (std::chrono::steady_clock::now() < spinUntil) {
            for (int k = 0; k < 16; ++k) Relax();
            continue;
        }
        // Without a run of its own under way the caller has no helper to wake it: it gives way instead.
        if (!running || inItem) {
            std::this_thread::yield();
            continue;
        }
        // Asleep until a helper ends an item. Counted a sleeper before it reads the count, so that a
        // helper ending the awaited item after that read sees it and wakes it.
        pool.sleepers.fetch_add(1);
        const uint32_t seen = pool.ended.load();
        if (!ready()) pool.ended.wait(seen);
        pool.sleepers.fetch_sub(1);
    }
}

void Signal() {
    Pool& pool = ThePool();
    // The item's store made before the sleepers are read: a caller counted a sleeper after this read
    // sees the store and does not sleep; one counted before is woken. Without sleepers nothing is
    // written, so that items signalling often share no counter.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (pool.sleepers.load() == 0) return;
    pool.ended.fetch_add(1);
    pool.ended.notify_all();
}

void Run(size_t n, const std::function<void(size_t, int)>& work) {
    if (Start(n, work)) Finish();
}

} // namespace Core::Threads
