// How far a fighter reaches and whether it may act: the combat area's own queries, shared by its
// engagement, target search and damage code (and their tests), not by the rest of the game.
#pragma once

#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "core/GameSetup.h"
#include "sim/Registry.h"
#include "sim/combat/Nearby.h"

namespace Physics { struct Grid; }
namespace ECS::Components { struct Combat; struct Path; }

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
// Walking a player's walk order, or waiting to (Components::PutOff), that it neither searches nor fights
// back during: a human's unit (or any unit without a game setup or above player 8), a computer's unit never.
bool Sent(const Registry& registry, Entity entity);
// Sent, given the entity's path (null: none), its owner's player and the world's setup.
bool SentWith(const Components::Path* path, uint8_t player, const Core::GameSetup* setup);

// The setup of the world (Standing::SetupOf: the world's own copy); null before the start.
const Core::GameSetup* SetupIn(const Registry& registry);
// Whether that player's seat is a computer player's: a setup exists, the player is 1..8 and the seat
// is flagged a computer.
bool ComputerSeat(const Registry& registry, uint8_t player);

// A randomised wait from the hunting generator (made with state 1 when missing): base x 3 / 4 plus a
// draw below base / 2 (ms).
int32_t HuntWait(Registry& registry, int32_t base);
// Drops the fight; a defensive unit more than a tile from where it began walks back there.
void Disengage(Registry& registry, const Physics::Grid& grid, Entity fighter, Components::Combat& combat);
// The idle step of a fighter (rules: its fighting rules): counts its search down, then picks the most
// dangerous reachable enemy within its search radius (a hunter: its prey) and engages it.
void LookAround(Registry& registry, const Physics::Grid& grid, Entity fighter, Components::Combat& combat,
            const Core::Rules::UnitRules& rules, const Nearby::Buckets& buckets);
// A hunter's prey within its sight: the nearest villager (on the easier difficulties only when it comes
// close), else the nearest other prey within a third of its sight; kNull for none.
Entity FindPrey(const Registry& registry, Entity hunter, const Core::Rules::UnitRules& rules,
                const Nearby::Buckets& buckets);

} // namespace ECS::Combat

namespace ECS::Missiles {

// Looses one projectile of unit `unit` (rules: its rules for the shooter's player) from the shooter at
// the target, with the shooter's fighting rules: aimed at the target, or scattered after a missed roll.
void LooseOne(Registry& registry, Entity shooter, Entity target, const Core::Rules::UnitRules& rules,
              int32_t unit, const Core::Rules::UnitRules& projectile);

} // namespace ECS::Missiles
