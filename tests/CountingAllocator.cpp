/*
 * Replaces the global new and delete so that tests can measure heap use. Each block carries its
 * requested size in a header before the pointer handed out, which lets a delete subtract exactly
 * what its new added. Mark starts a measurement and Peak reads its high point: with 1000 bytes
 * live at Mark, taking 300 and freeing them leaves Peak at 1300 and Live at 1000.
 */
#include "tests/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

constexpr size_t kHeader = 16;  // keeps malloc's 16-byte alignment

void* Take(size_t size) {
    void* raw = std::malloc(size + kHeader);
    // A failed allocation leaves before the counters are touched.
    if (raw == nullptr) return nullptr;
    *static_cast<size_t*>(raw) = size;
    const size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a value at
    // least as high as live.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    return static_cast<char*>(raw) + kHeader;
}

void* TakeOrThrow(size_t size) {
    void* p = Take(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void Give(void* p) noexcept {
    // Deleting null is legal and has no header to read.
    if (p == nullptr) return;
    void* raw = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*static_cast<size_t*>(raw), std::memory_order_relaxed);
    std::free(raw);
}

} // namespace

void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
// The size passed in is ignored; the header holds the one that was counted.
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }

namespace Counting {

size_t Live() { return g_live.load(); }

size_t Mark() {
    const size_t now = g_live.load();
    g_peak = now;
    return now;
}

size_t Peak() { return g_peak.load(); }

} // namespace Counting
