// ECS::Score — the score table and its game clocks. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Score {

// Stage 2: the score table's two game clocks + ms. Not built yet: does nothing.
void Advance(Registry& registry, int ms);
// Stage 30: the score recomputed. Not built yet: does nothing.
void Update(Registry& registry);

} // namespace ECS::Score
