// ECS::Missiles — projectiles in flight and their hits. The projectile's component is here (the score
// and population counts pass projectiles by); the step's call does nothing until it is built.
#pragma once

#include "core/Fixed32.h"
#include "core/Rules.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// One projectile in flight.
struct Projectile {
    Entity shooter = kNull;
    Entity target = kNull;
    uint8_t owner = 0;                 // the shooter's at launch
    int32_t projectileUnit = -1;       // unit id of the projectile's own rules
    Vector2D from;                     // the shooter's position at launch
    Vector2D aim;                      // where it lands
    Core::Fixed32 length;              // |aim - from|, tiles
    Core::Fixed32 travelled;           // tiles flown so far
    Core::Fixed32 speed;               // tiles per second
    Core::Fixed32 arc;                 // height factor, at least 0.1
    uint8_t rolledHit = 0;
    std::array<Core::Rules::ClassAmount, Core::Rules::kMaxClassAmounts> attacks{};
    int32_t attackCount = 0;
    Core::Fixed32 blastWidth;
    int32_t blastLevel = 0;
};

} // namespace ECS::Components

namespace ECS::Missiles {

// Stage 18: projectiles fly and hit. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Missiles
