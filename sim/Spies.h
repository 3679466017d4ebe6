// ECS::Spies — spies and treason. Only the step's call exists yet, and it
// does nothing until it is built.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Spies {

// Stage 22: treason marks and the spies' sight. Not built yet: does nothing.
void Update(Registry& registry);

} // namespace ECS::Spies
