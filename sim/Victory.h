// ECS::Victory — who is out, who won, and when the game is over. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Victory {

// Stage 26: conditions checked, players put out, winners declared. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Victory
