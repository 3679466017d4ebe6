// Core::Memory — the process's heap held ready for the steps. A big order can ask for a megabyte or two
// of memory the process never touched before, and on a virtual machine each fresh page costs tens of
// microseconds: a fresh step over the frame for no work of its own. Keep makes the allocator keep what is
// freed for what comes next rather than hand it back, and touches a reserve of the heap at once; the
// pool's helpers touch one of their own as they start. Nothing here changes what any step computes.
//
//   Keep        asked once, at the start of the process (the game, a benchmark): later calls do nothing
//   Warm        the calling thread's own reserve, when Keep asked for one (the pool's helpers)
//   Populate    pages of memory the caller is about to fill made resident at once
#pragma once

#include <cstddef>

namespace Core::Memory {

struct Reserve {
    size_t main = 0;       // bytes of the calling thread's heap, touched by Keep
    size_t perThread = 0;  // bytes each helper touches of its own as it starts
};

// What the game keeps: room for the world of a big game and the first orders to thousands of units, and
// the route searches' results of one step on each helper.
inline constexpr Reserve kGame{size_t{64} << 20, size_t{4} << 20};

void Keep(Reserve reserve);
void Warm();

// The whole pages within [at, at + bytes) made resident and writable in one call to the kernel rather
// than a fault a page; what they hold is kept, and the part pages at the ends are left as they are.
// False when the kernel cannot (nothing done). On a virtual machine a fresh page costs about 10 us at
// its first write, of which the kernel's fault is half: the other half stays with that write.
bool Populate(void* at, size_t bytes);

} // namespace Core::Memory
