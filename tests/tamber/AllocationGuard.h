// Counts the bytes held through operator new in this test program and, while a Ceiling is armed,
// refuses any allocation that would hold more than the ceiling above the level at arming: throwing
// new throws std::bad_alloc, nothrow new (zlib's allocator) answers null. Works under the address
// sanitizer, which a memory rlimit does not.
#pragma once

#include <cstddef>

namespace alloc_guard {

// Bytes held now through operator new.
size_t liveBytes();

class Ceiling {
public:
    explicit Ceiling(size_t bytesAboveNow);
    ~Ceiling();
    Ceiling(const Ceiling&) = delete;
    Ceiling& operator=(const Ceiling&) = delete;
    // Most bytes held above the arming level while armed.
    size_t peakAbove() const;
    // Allocations refused so far.
    size_t refused() const;
};

} // namespace alloc_guard
