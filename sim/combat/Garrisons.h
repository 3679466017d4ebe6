// ECS::Garrisons — units inside buildings and transports. The holder's and the sheltered unit's
// components are here (victory, mortality and the score read them); the step's call does nothing until
// garrisons are built.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Components {

// On a holder: the units inside, in the order they entered.
struct Garrison {
    std::vector<Entity> inside;
    uint8_t bellRung = 0;      // the town bell was rung here
};

// On a unit inside a holder; such a unit has no Transform and no Path meanwhile.
struct Garrisoned {
    Entity holder = kNull;
    Core::Fixed32 healCarry;   // healing below one hit point
    uint8_t backToWork = 0;    // came in by the town bell
    Entity workTarget = kNull; // the earlier gather target
    Entity workSite = kNull;   // the earlier build or repair site
};

} // namespace ECS::Components

namespace ECS::Garrisons {

// Stage 12: garrisons heal, load and unload. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Garrisons
