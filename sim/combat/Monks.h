// ECS::Monks — healing and conversion. The monk's component and the step's call are here; the call
// does nothing until it is built.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// A monk's healing and conversion. A new one is {100.0, -1, 0, ...}.
struct Monk {
    Core::Fixed32 faith = Core::Fixed32::FromInt(100);  // 0 to 100.0
    Entity target = kNull;      // being healed or converted
    uint8_t converting = 0;     // 1 convert, 0 heal
    uint8_t ordered = 0;        // the target was given by a command
    int32_t progressMs = 0;     // spent converting the current target; 0 not begun
    int32_t chaseMs = 0;
    int32_t searchMs = 0;
    int32_t rollMs = 0;
    uint8_t busy = 0;           // healed or worked on a conversion in this step (its animation reads it)
};

} // namespace ECS::Components

namespace ECS::Monks {

// Stage 14: monks heal and convert. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Monks
