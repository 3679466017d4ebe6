#include "deps/tamberutils/src/core/RecordMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tamber {

void* allocateRecordBlock(size_t bytes) {
    if (bytes < kLargePageBytes) return ::operator new(bytes);
    void* block = ::operator new(bytes, std::align_val_t{kLargePageBytes});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the block; a refusal just leaves small pages.
    (void)madvise(block, bytes / kLargePageBytes * kLargePageBytes, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseRecordBlock(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    // The unsized forms: clang does not declare the sized ones without -fsized-deallocation.
    if (bytes < kLargePageBytes) ::operator delete(block);
    else ::operator delete(block, std::align_val_t{kLargePageBytes});
}

RecordArena::~RecordArena() {
    for (const Block& block : blocks_) releaseRecordBlock(block.base, block.bytes);
}

void* RecordArena::allocate(size_t bytes, size_t align) {
    // Blocks start on a large page, so aligning the offset aligns the address.
    size_t used = blocks_.empty() ? 0 : static_cast<size_t>(next_ - blocks_.back().base);
    size_t at = (used + align - 1) & ~(align - 1);
    if (blocks_.empty() || at > blocks_.back().bytes || blocks_.back().bytes - at < bytes) {
        const size_t grown = blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * blocks_.back().bytes);
        const size_t size = std::max(grown, bytes);
        blocks_.reserve(blocks_.size() + 1);
        char* base = static_cast<char*>(allocateRecordBlock(size));
        blocks_.push_back({base, size});
        at = 0;
    }
    char* piece = blocks_.back().base + at;
    next_ = piece + bytes;
    return piece;
}

} // namespace tamber
