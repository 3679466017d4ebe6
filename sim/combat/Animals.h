// ECS::Animals — animals that graze, fly, flee and hunt. The bird's component and the step's call are
// here; the call does nothing until it is built.
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// On birds; the traffic index leaves them out.
struct Flier {
    uint8_t phase = 0;      // 0 landed, 1 or 2 flying with the first or second flight graphic
    int32_t phaseMs = 0;    // until the next change of flight graphic
};

} // namespace ECS::Components

namespace ECS::Animals {

// Stage 16: animals graze, flee and hunt. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Animals
