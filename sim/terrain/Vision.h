// ECS::Vision — every player's sight. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Vision {

// Stage 27: every player's sight recomputed. Not built yet: does nothing.
void Update(Registry& registry);

} // namespace ECS::Vision
