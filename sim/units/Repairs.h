// ECS::Repairs — who may repair what. The question the orders and the work loop ask is here; the
// economy builds the answer.
#pragma once

#include "sim/Registry.h"

namespace ECS::Repairs {

// Whether the worker may repair the target. Not built yet: always false.
bool CanRepair(const Registry& registry, Entity worker, Entity target);

} // namespace ECS::Repairs
