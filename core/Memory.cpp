#include "core/Memory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdint>

// Under a sanitizer the allocator is the sanitizer's own: it keeps freed memory in its quarantine and
// poisons every byte touched, so a reserve costs seconds of start-up and keeps nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FM_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FM_SANITIZER_HEAP 1
#endif
#endif

namespace Core::Memory {

namespace {

// Pieces well under the threshold below, so that the reserve comes from the thread's own heap and
// stays there once freed.
constexpr size_t kPiece = size_t{1} << 20;
constexpr size_t kPage = 4096;
// Blocks this large or larger are still mapped apart, and handed back when freed.
constexpr int kMapApart = 32 << 20;
// Free memory at the top of a heap goes back to the system only past this much.
constexpr int kTrimPast = 512 << 20;

std::once_flag kept;
std::atomic<size_t> perThreadBytes{0};

// One write a page through a volatile pointer: a compiler may drop a plain fill of memory freed right
// after.
void WritePages(volatile char* at, size_t bytes) {
    for (size_t done = 0; done < bytes; done += kPage) at[done] = 0;
    if (bytes > 0) at[bytes - 1] = 0;
}

void Touch(size_t bytes) {
    // Nothing asked: a helper starting allocates nothing.
#if defined(FM_SANITIZER_HEAP)
    bytes = 0;
#endif
    if (bytes == 0) return;
    std::vector<void*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    for (size_t done = 0; done < bytes; done += kPiece) {
        void* piece = std::malloc(kPiece);
        if (!piece) break;
        // Populated first: on a virtual machine the kernel's fault a page is half of what a fresh page
        // costs. The writes still matter: a page's first write from the program costs the other half.
        Populate(piece, kPiece);
        WritePages(static_cast<volatile char*>(piece), kPiece);
        pieces.push_back(piece);
    }
    for (void* piece : pieces) std::free(piece);
}

} // namespace

bool Populate(void* at, size_t bytes) {
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const uintptr_t inner = (start + kPage - 1) & ~uintptr_t{kPage - 1};
    const uintptr_t end = (start + bytes) & ~uintptr_t{kPage - 1};
    if (!at || end <= inner) return true;
    return madvise(reinterpret_cast<void*>(inner), end - inner, MADV_POPULATE_WRITE) == 0;
#else
    (void)at, (void)bytes;
    return false;
#endif
}

void Keep(Reserve reserve) {
    std::call_once(kept, [&] {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, kMapApart);
        mallopt(M_TRIM_THRESHOLD, kTrimPast);
#endif
        perThreadBytes.store(reserve.perThread);
        Touch(reserve.main);
    });
}

void Warm() { Touch(perThreadBytes.load()); }

} // namespace Core::Memory
