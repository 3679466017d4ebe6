// ECS::Resources — resource objects: trees, mines, forage, farms and carcasses.
#pragma once

#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Resources {

// A resource object ran out and leaves the map: a farm or fish trap (a Building) emits event 20 and is
// destroyed as a building; a carcass is spent; any other frees its tile and leaves its dead unit's remains
// (a stump) when that unit has object art, then is destroyed. Nothing for an invalid entity.
void Exhaust(Registry& registry, Physics::Grid& grid, Entity entity);

} // namespace ECS::Resources
