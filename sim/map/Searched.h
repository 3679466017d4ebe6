// The searched-tile counter: tiles expanded by every tile search of the process (FindRoute and its kin,
// the searches ahead on helper threads, FindPath), never reset; readers take the difference over what
// they measure. Only the verification checks read it; nothing a world computes depends on it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Pathfinding {

extern std::atomic<int64_t> g_searched;

} // namespace Pathfinding
