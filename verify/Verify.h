// Verify — the verification suite that "--verify" runs without a window.
//
//   Run            the checks RSG_VERIFY_ONLY selects (all when unset), in their fixed order, one line
//                  each on standard output; 0 when every one passed, 3 otherwise
//   Stress         armies filling a world for "--stress"
//   AIGame::Trace  a computer player's state once a game minute, for RSG_AI_TRACE
#pragma once

#include <cstdint>

namespace ECS { struct Simulation; class Registry; }

namespace Verify {

// The selection: unset, every check; set (even to ""), the checks whose name framed by commas occurs in
// the value framed by commas, case for case. 3 also when the value selects nothing or holds a word that
// names no check (each said on standard error). The tick count goes to the determinism check.
int Run(int32_t ticks);

namespace Stress {
// Not built yet: says so once and leaves the world as it is.
void Populate(ECS::Simulation& world);
} // namespace Stress

namespace AIGame {
// The player's census for the minute on standard output, one line; a computer seat adds its goals, shares
// and escrow, then its buildings (unfinished ones starred). Changes nothing.
void Trace(const ECS::Registry& registry, int32_t minute, uint8_t player);
} // namespace AIGame

} // namespace Verify
