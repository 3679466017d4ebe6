// ECS::Duties — patrol, guard and follow. The duty's component and the step's call are here; the call
// does nothing until it is built.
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

// Stage 13: patrol, guard and follow duties. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Duties
