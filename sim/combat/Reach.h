// How far a fighter reaches and whether it may act: the combat area's own queries, shared by its
// engagement, target search and damage code (and their tests), not by the rest of the game.
#pragma once

#include "core/Fixed32.h"
#include "core/Rules.h"
#include "sim/Registry.h"

namespace Physics { struct Grid; }

namespace ECS::Combat {

// The slack a fighter keeps striking within once it has started (tiles).
inline constexpr Core::Fixed32 kDisengageSlack = Core::FromThousandths(300);

// A shooter names a projectile or a secondary projectile.
bool Shooter(const Core::Rules::UnitRules& rules);
// The largest work range among the attack (7) and hunt (110) task slots; never below 0.
Core::Fixed32 TaskReach(const Core::Rules::UnitRules& rules);
// A shooter with a range: its maximum range; anyone else its maximum range plus its task reach.
Core::Fixed32 Reach(const Core::Rules::UnitRules& rules);
// Whether a box gap (tiles) is within reach plus slack; a ranged shooter also not inside its minimum.
bool InReach(const Core::Rules::UnitRules& rules, Core::Fixed32 gap, Core::Fixed32 slack);
// Whether a melee fighter can stand next to the target: a passable tile on its layer in the target's
// tile box grown by one; always true for a shooter.
bool CanReach(const Registry& registry, const Physics::Grid& grid, Entity fighter, Entity target,
              const Core::Rules::UnitRules& rules);
// Walking a player's walk order that it neither searches nor fights back during: a human's unit (or any
// unit without a game setup or above player 8), a computer's unit never.
bool Sent(const Registry& registry, Entity entity);

} // namespace ECS::Combat
