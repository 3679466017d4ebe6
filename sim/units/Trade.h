// ECS::Trade — trade units travelling between markets. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Trade {

// Stage 11: traders travel and are paid. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Trade
