// AI — the computer players that play inside the step. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace AI {

// Stage 5: the computer players' clocks and thinking; their commands apply at once through ECS::Orders::Execute. Not built yet: does nothing.
void Update(ECS::Registry& registry, Physics::Grid& grid, int ms);

} // namespace AI
