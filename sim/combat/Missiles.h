// ECS::Missiles — projectiles in flight and their hits. A shooter's strike looses a volley (one entity per
// projectile, with Projectile, Transform and Sprite) aimed at its target or, after a missed accuracy roll,
// at a scattered point; each flies straight at its speed on a drawn parabola and, on arrival, hurts what
// is there: everything within its blast, else its target within a quarter tile, else the first foe it
// lands on at half damage.
#pragma once

#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Missiles {

// 1024 x sine and cosine of k x 22.5 degrees, k = 0..15, rounded: the scatter directions.
inline constexpr std::array<int32_t, 16> kSin{0, 392, 724, 946, 1024, 946, 724, 392, 0, -392, -724, -946, -1024, -946, -724, -392};
inline constexpr std::array<int32_t, 16> kCos{1024, 946, 724, 392, 0, -392, -724, -946, -1024, -946, -724, -392, 0, 392, 724, 946};
// A target this near the aim (plus its body size) is hit (tiles).
inline constexpr Core::Fixed32 kHitSlack = Core::Fixed32::FromRaw(0x40000000);
// The least height factor of a flight.
inline constexpr Core::Fixed32 kLeastArc = Core::Fixed32::FromRaw(0x19999999);

struct Volley {
    int32_t primary = 0;
    int32_t secondary = 0;
};
// The projectiles of one shot of the entity (its fighting rules): one primary when it names a projectile;
// a building adds secondaries from its missiles and the firepower of the units inside, at most
// max_missiles - 1. (0, 0) without rules or attacks.
Volley VolleyOf(const Registry& registry, Entity entity);

// Stage 18: projectiles fly; those that arrive hurt their victims (after the walk, through Combat::Hurt),
// fell trees under a low blast and leave their one-shot picture. ms is the step length.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Missiles
