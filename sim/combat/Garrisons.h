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

// On a unit on its way into a holder.
struct Boarding {
    Entity holder = kNull;
    int32_t attempts = 0;      // re-routes towards a building, or retries towards a moving holder
    int32_t retryMs = 0;       // until the next retry towards a moving holder
    uint8_t backToWork = 0;    // sent by the town bell; copied into Garrisoned on entry
    Entity workTarget = kNull;
    Entity workSite = kNull;
};

// On a transport ordered to unload.
struct Landing {
    Vector2D point;            // where the party goes ashore
    uint8_t shoreSearched = 0; // the landing-tile search has run
    int32_t tries = 0;         // unload passes that left someone inside
};

} // namespace ECS::Components

namespace ECS::Garrisons {

// Stage 12: garrisons heal, load and unload. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Garrisons
