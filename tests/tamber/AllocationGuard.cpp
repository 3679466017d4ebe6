/*
 * Replaces the program's global operator new and delete so that each block handed out carries its
 * size in a header, which lets a running total of live bytes be kept in atomics. Allocation goes
 * through take, which checks the armed limit, and release through give, which takes the recorded
 * size back off. Ceiling only sets and clears these globals, so one can be armed at a time.
 */
#include "tests/tamber/AllocationGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_base{0};
std::atomic<size_t> g_peak{0};
std::atomic<size_t> g_limit{0}; // 0: not armed
std::atomic<size_t> g_refused{0};

constexpr size_t kHeader = 16; // keeps malloc's 16-byte alignment

void* take(size_t size) {
    const size_t limit = g_limit.load(std::memory_order_relaxed);
    // The header is not counted: with a limit of 2048 and 2000 bytes live, a request for 48 passes
    // and one for 49 is refused.
    if (limit != 0 && g_live.load(std::memory_order_relaxed) + size > limit) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr) return nullptr;
    *static_cast<size_t*>(raw) = size;
    const size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // value or this one succeeds.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    return static_cast<char*>(raw) + kHeader;
}

void give(void* p) noexcept {
    if (p == nullptr) return;
    void* raw = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*static_cast<size_t*>(raw), std::memory_order_relaxed);
    std::free(raw);
}

void* takeOrThrow(size_t size) {
    void* p = take(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(size_t size) { return takeOrThrow(size); }
void* operator new[](size_t size) { return takeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

namespace alloc_guard {

size_t liveBytes() { return g_live.load(); }

Ceiling::Ceiling(size_t bytesAboveNow) {
    const size_t now = g_live.load();
    g_base = now;
    g_peak = now;
    g_refused = 0;
    // The limit goes in last, because a nonzero limit is what makes take begin to refuse.
    g_limit = now + bytesAboveNow;
}

Ceiling::~Ceiling() { g_limit = 0; }

size_t Ceiling::peakAbove() const { return g_peak.load() - g_base.load(); }

size_t Ceiling::refused() const { return g_refused.load(); }

} // namespace alloc_guard
