// Raw memory for large blocks of records. A loaded rules file is mostly unit records written once and
// read once, so the cost of a block is largely the first touch of each page: blocks of at least
// kLargePageBytes are aligned to that size and, where the system offers it, asked to be backed by
// large pages (one fault per 2 MiB instead of one per 4 KiB). Pages are only taken as they are
// touched, so an aligned block uses no more resident memory than a plain one.
//
//   allocateRecordBlock   bytes of raw room (throws std::bad_alloc)
//   releaseRecordBlock    gives back what allocateRecordBlock returned, with the same byte count
//   RecordArena           room for many small records of one read, shared by their owners
#pragma once

#include <cstddef>
#include <vector>

namespace tamber {

// Size and alignment of a large page (bytes).
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// `bytes` of raw room aligned for any record; blocks of kLargePageBytes or more are aligned to it and
// advised for large pages.
void* allocateRecordBlock(size_t bytes);
// Releases `block` (null: nothing), allocated by allocateRecordBlock(bytes).
void releaseRecordBlock(void* block, size_t bytes) noexcept;

// Room for the many small records one read makes (a rules file's units and their parts), cut in order
// from large blocks that are asked for large pages, so the records cost a large-page fault per 2 MiB
// rather than a small-page fault per 4 KiB each. Pieces are never given back on their own: their
// owners destroy the records in place and keep the arena alive (a shared pointer) until none is left.
// A block is only touched as it is cut, so the room not yet used is not resident.
class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena();

    // `bytes` of raw room aligned to `align` (a power of two up to 16; throws std::bad_alloc).
    void* allocate(size_t bytes, size_t align);

    // The arena records are made in on this thread now; null when they come from the heap.
    static RecordArena* active() { return active_; }
    // Makes `arena` the active one for the scope's life, and the one before again after.
    struct Scope {
        explicit Scope(RecordArena* arena) : saved(active_) { active_ = arena; }
        ~Scope() { active_ = saved; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        RecordArena* saved;
    };

private:
    struct Block {
        char* base;
        size_t bytes;
    };
    // First block, and the largest one growth makes (a larger request gets a block of its own size).
    static constexpr size_t kFirstBlock = kLargePageBytes;
    static constexpr size_t kLargestBlock = size_t{32} << 20;

    std::vector<Block> blocks_;
    char* next_ = nullptr;
    static inline thread_local RecordArena* active_ = nullptr;
};

} // namespace tamber
