// ECS::Systems::MovementSystem — units walking their paths. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Systems::MovementSystem {

// Stage 9: units move along their paths. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Systems::MovementSystem
