// ECS::Resources — resource objects: trees, mines, forage, farms and carcasses.
#pragma once

#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Resources {


} // namespace ECS::Resources
