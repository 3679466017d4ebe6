// ECS::Felling — standing trees, which must be felled before they are gathered.
#pragma once

#include "sim/Registry.h"

namespace ECS::Felling {

// True for a valid entity without Felled that has a Resource and an Identity whose global rules are of
// class 15 (trees) with a dying graphic of 0 or more; false for anything else (kNull included).
bool Standing(const Registry& registry, Entity entity);

} // namespace ECS::Felling
