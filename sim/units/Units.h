// ECS::Units — making units and giving them a new shape. Spawn is the one way a unit comes into the
// world and Become the one way it changes its type in place.
#pragma once

#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Units {


} // namespace ECS::Units
