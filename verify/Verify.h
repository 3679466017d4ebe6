// Verify — the verification suite that "--verify" runs without a window.
//
//   Run            the selected checks for a number of ticks, one line each; 0 when all passed, 3 otherwise
//   Stress         armies filling a world for "--stress"
//   AIGame::Trace  a computer player's state once a game minute, for RSG_AI_TRACE
#pragma once

#include <cstdint>

namespace ECS { struct Simulation; class Registry; }

namespace Verify {

// Not built yet: says so and answers -1, the failed start-up.
int Run(int32_t ticks);

namespace Stress {
// Not built yet: says so once and leaves the world as it is.
void Populate(ECS::Simulation& world);
} // namespace Stress

namespace AIGame {
// Not built yet: says so once (on standard output, where the trace would go) and prints nothing else.
void Trace(const ECS::Registry& registry, int32_t minute, uint8_t player);
} // namespace AIGame

} // namespace Verify
