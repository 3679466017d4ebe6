// ECS::Duties — patrol, guard and follow. A patrol walks back and forth between two points, a guard stays
// by its charge and attacks whoever attacks it, a follower stays by the unit it follows. A fight of the
// unit's own (its Combat not idle) comes first; the duty waits meanwhile and resumes afterwards.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// A unit's patrol, guard or follow order: a plain record, stored by saved games as its 56 raw bytes.
struct Duty {
    uint8_t kind = 0;          // 0 patrol, 1 guard, 2 follow
    Vector2D from;             // the patrol's first point (where the unit stood when ordered)
    Vector2D to;               // the patrol's second point (the ordered point)
    uint8_t outbound = 1;      // 1 while a patrol heads for `to`, 0 while it heads back
    Entity target = kNull;     // guarded or followed; null for a patrol
    int32_t countdown = 0;     // ms until a guard or follower may plan a new route
};
static_assert(sizeof(Duty) == 56 && offsetof(Duty, from) == 8 && offsetof(Duty, to) == 24 &&
                  offsetof(Duty, outbound) == 40 && offsetof(Duty, target) == 44 && offsetof(Duty, countdown) == 48,
              "the duty keeps its saved-game layout");

} // namespace ECS::Components

namespace ECS::Duties {

// Sets the entity's Duty (added or replaced) and removes its Path; nothing without a Transform.
void Begin(Registry& registry, Entity entity, const Components::Duty& duty);
// Stage 13: patrols turn within half a tile of their goal, guards engage the nearest enemy within 6
// tiles of themselves whose attack is aimed at their charge, guards and followers keep within 1.5 to 2.5
// tiles of their charge (a new route at most every 500 ms while walking); duties of dead units, or
// whose charge died or left the map, end. Routes and engagements are made after the walk, in order.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Duties
