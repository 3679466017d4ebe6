// ECS::Duties — patrol, guard and follow. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Duties {

// Stage 13: patrol, guard and follow duties. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Duties
