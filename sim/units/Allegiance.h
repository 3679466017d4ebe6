// ECS::Allegiance — change of owner and capture. Change is the one way an entity passes to another
// player: it keeps its place, moves the shares, stops what it did and keeps a converted unit under
// its former owner's rules.
#pragma once

#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Allegiance {

// Stage 29: nature's capturable entities go to the first player 1 to 8 who sees them.
void Capture(Registry& registry, Physics::Grid& grid);

} // namespace ECS::Allegiance
