// ECS::Walls — wall lines and gates. The step's two calls are here; the buildings subsystem fills them.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Walls {

// Stage 6: each player's gate pass mask in the grid from the current diplomacy. Not built yet: does
// nothing.
void SetAllies(Registry& registry, Physics::Grid& grid);
// Stage 21: gates open and close for nearby units of their owner and its allies. Not built yet: does
// nothing.
void Update(Registry& registry, const Physics::Grid& grid);

} // namespace ECS::Walls
