// ECS::Garrisons — units inside buildings and transports. The component of a unit inside a holder and
// the step's call are here; the call does nothing until the combat subsystem builds it.
#pragma once

#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Components {

// On a unit inside a holder; such a unit has no Transform meanwhile.
struct Garrisoned {
    Entity holder = kNull;
};

} // namespace ECS::Components

namespace ECS::Garrisons {

// Stage 12: garrisons heal, load and unload. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Garrisons
