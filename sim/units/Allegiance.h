// ECS::Allegiance — change of owner and capture. The capture tag and the step's call are here; the
// call does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Components {

// On a nature-owned object that the first player who sees it takes (scenario placement gives it).
struct Capturable {};

} // namespace ECS::Components

namespace ECS::Allegiance {

// Stage 29: nature's capturable entities go to the first player 1 to 8 who sees them. Not built yet: does nothing.
void Capture(Registry& registry, Physics::Grid& grid);

} // namespace ECS::Allegiance
