// ECS::Duties — patrol, guard and follow. A patrol walks back and forth between two points, a guard stays
// by its charge and attacks whoever attacks it, a follower stays by the unit it follows. A fight of the
// unit's own (its Combat not idle) comes first; the duty waits meanwhile and resumes afterwards.
#pragma once

#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Duties {

// Sets the entity's Duty (added or replaced) and removes its Path; nothing without a Transform.
void Begin(Registry& registry, Entity entity, const Components::Duty& duty);
// Stage 13: patrols turn within half a tile of their goal, guards engage the nearest enemy within 6
// tiles of themselves whose attack is aimed at their charge, guards and followers keep within 1.5 to 2.5
// tiles of their charge (a new route at most every 500 ms while walking); duties of dead units, or
// whose charge died or left the map, end. Routes and engagements are made after the walk, in order.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Duties
