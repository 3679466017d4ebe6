// ECS::Allegiance — change of owner and capture. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Allegiance {

// Stage 29: nature's capturable entities go to the first player 1 to 8 who sees them. Not built yet: does nothing.
void Capture(Registry& registry, Physics::Grid& grid);

} // namespace ECS::Allegiance
