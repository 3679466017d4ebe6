// ECS::Triggers — the triggers of a scenario running inside the world. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Triggers {

// Stage 25: trigger timers advance; effects apply commands at once through ECS::Orders::Execute. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Triggers
