// ECS::Missiles — projectiles in flight and their hits. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Missiles {

// Stage 18: projectiles fly and hit. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Missiles
