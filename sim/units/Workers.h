// ECS::Systems::WorkerSystem — the villager work loop. Only the worker fields the step reads and the
// step's call exist yet; the call does nothing until the units subsystem builds it.
#pragma once

#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// A villager's job state.
struct Worker {
    uint8_t atWork = 0;                // performs its work action at the site
    uint8_t state = 0;                 // 0 idle, 1 walking to the target, 2 gathering, 3 carrying, 4 building, 5 repairing
    uint8_t kind = 0;                  // Core::ResourceType it works
    uint8_t job = 0;                   // own job; 0 when the job follows from the resource kind
    std::array<int32_t, 4> carried{};  // the loads it carries; any above 0 is a load
    Entity target = kNull;             // work target
};

} // namespace ECS::Components

namespace ECS::Systems::WorkerSystem {

// Stage 10: build, gather, carry, deliver, farm, fell, hunt and repair. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Systems::WorkerSystem
