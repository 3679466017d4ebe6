// Raw memory for large blocks of records. A loaded rules file is mostly unit records written once and
// read once, so the cost of a block is largely the first touch of each page: blocks of at least
// kLargePageBytes are aligned to that size and, where the system offers it, asked to be backed by
// large pages (one fault per 2 MiB instead of one per 4 KiB). Pages are only taken as they are
// touched, so an aligned block uses no more resident memory than a plain one.
//
//   allocateRecordBlock   bytes of raw room (throws std::bad_alloc)
//   releaseRecordBlock    gives back what allocateRecordBlock returned, with the same byte count
#pragma once

#include <cstddef>

namespace tamber {

// Size and alignment of a large page (bytes).
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// `bytes` of raw room aligned for any record; blocks of kLargePageBytes or more are aligned to it and
// advised for large pages.
void* allocateRecordBlock(size_t bytes);
// Releases `block` (null: nothing), allocated by allocateRecordBlock(bytes).
void releaseRecordBlock(void* block, size_t bytes) noexcept;

} // namespace tamber
