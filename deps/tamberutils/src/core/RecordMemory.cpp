#include "deps/tamberutils/src/core/RecordMemory.h"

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

} // namespace tamber
