// ECS::Relics — relics picked up, carried and kept. The carrier's and the keeping building's components
// are here (victory reads them); the step's call does nothing until relics are built.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Components {

// On a unit carrying a relic; the relic has no Transform meanwhile.
struct RelicBearer {
    Entity relic = kNull;
    int32_t formerUnit = -1;   // unit id before it took the relic
};

// On a building keeping relics.
struct RelicShrine {
    std::vector<Entity> relics;  // in deposit order
    Core::Fixed32 goldCarry;     // earned, not yet credited
};

// On a unit sent to fetch a relic or to put one into a building.
struct RelicErrand {
    Entity relic = kNull;      // to fetch; null when depositing
    Entity shrine = kNull;     // to deposit in; null when fetching
    int32_t attempts = 0;      // re-routes made
};

} // namespace ECS::Components

namespace ECS::Relics {

// Stage 15: relics carried and kept. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Relics
