// ECS::Trade — trade units travelling between markets. The trader's component, the pay of a trip, the two
// calls that start a trip and the step's call are here; starting, the question and the stage do nothing yet.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// A trade unit's trip: a plain record, stored by saved games as its 32 raw bytes.
struct Trader {
    Entity home = kNull;          // the own trade site it returns to
    Entity destination = kNull;   // the foreign trade site
    Core::Fixed32 gold;           // carried home
    uint8_t loaded = 0;           // 1 while it carries gold home
    uint8_t active = 0;           // 1 while the trip goes on
    int32_t baseUnit = -1;        // unit id of the empty form; -1 until the first trip
    int32_t retries = 0;          // failed attempts to find a way to the current goal
};
static_assert(sizeof(Trader) == 32 && offsetof(Trader, destination) == 4 && offsetof(Trader, gold) == 8 &&
                  offsetof(Trader, loaded) == 16 && offsetof(Trader, active) == 17 &&
                  offsetof(Trader, baseUnit) == 20 && offsetof(Trader, retries) == 24,
              "the trader keeps its saved-game layout");

} // namespace ECS::Components

namespace ECS::Trade {

// Whether the unit may trade with the target. Not built yet: always false.
bool CanTrade(const Registry& registry, Entity unit, Entity target);
// Starts or restarts a trip to the target (after CanTrade). Not built yet: does nothing.
void Start(Registry& registry, Physics::Grid& grid, Entity unit, Entity target);

// Gold of one trip between two sites: with D the distance of their footprint box centres, each axis less
// 4 tiles (not below 0), and W the grid width (1 when not above 0): 0.46 x D x (D / W + 0.3) + 0.5; 0 unless
// both are valid.
Core::Fixed32 Pay(const Registry& registry, const Physics::Grid& grid, Entity a, Entity b);

// Stage 11: traders travel and are paid. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Trade
