// ECS::Production — the training and research queues of buildings. The queue component is here; the
// step's production update comes with the buildings subsystem and until then changes nothing.
#pragma once

#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// One queued unit or technology.
struct QueueItem {
    int32_t id = -1;   // unit or technology id
    uint8_t tech = 0;  // 1 for a technology
};

// Up to 15 items, item 0 the head.
struct ProductionQueue {
    std::array<QueueItem, 15> items{};
    int32_t count = 0;
    uint8_t begun = 0;  // training of the head has begun (its population is taken)
};

} // namespace ECS::Components

namespace ECS::Production {

// Stage 23 of the step: queue heads advance, units emerge, technologies complete. Not built yet: does
// nothing.
void Update(Registry& registry, const Physics::Grid& grid, int ms);

} // namespace ECS::Production
