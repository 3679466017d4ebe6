// ECS::Animals — animals that graze, fly, flee and hunt. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Animals {

// Stage 16: animals graze, flee and hunt. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Animals
