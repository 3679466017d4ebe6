// ECS::Combat's shared questions, which every stage asks of an entity it may meet or fight: the rules it
// fights and defends with, whether it is alive, the box it occupies, and whether two entities are
// friends, foes or how far apart. Kept in the kernel: they read components, the players' rules, the
// footprints and the stances, and nothing of the combat stage.
//
//   FightingRules, DefendingRules   the rules it attacks and reaches with / is damaged and sized with
//   Alive, BoxOf                    alive and placed; the box it occupies
//   Friendly, Hostile, Gap          friends, foes, the distance between two boxes
#pragma once

#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "sim/Footprints.h"
#include "sim/Registry.h"

namespace ECS::Components { struct Animation; struct Building; struct Identity; struct Owner; struct RulesOf; struct Transform; }
namespace ECS::Players { struct Table; }

namespace ECS::Combat {

// The rules of the unit the entity shows now (Villagers::DisplayUnit) under its rules player; null
// when there are none. An entity attacks, reaches and is timed with these.
const Core::Rules::UnitRules* FightingRules(const Registry& registry, Entity entity);
// The rules of the entity's Identity unit under its rules player; null without Identity or rules. An
// entity is damaged, sized and classed with these.
const Core::Rules::UnitRules* DefendingRules(const Registry& registry, Entity entity);
// Valid, not Dying, with a Transform and a Health above 0 hit points.
bool Alive(const Registry& registry, Entity entity);
// The box the entity occupies: a Building with Identity its footprint's box; otherwise its position
// minus and plus its defending rules' second size value along x and first along y; the point itself
// without rules. The entity must have a Transform (without one: the box at (0, 0)).
Buildings::Bounds BoxOf(const Registry& registry, Entity entity);

// Neither has an Owner, the owners (0 without one) are equal, or a's stance towards b is ally.
bool Friendly(const Registry& registry, Entity a, Entity b);
// Whether a may fight b on its own: enemies between players; nature's side only when its defending
// rules attack with combat level 4 and it has a Combat; two of nature never.
bool Hostile(const Registry& registry, Entity a, Entity b);
// The distance between the boxes of a and b (tiles); 0 when they touch or overlap.
Core::Fixed32 Gap(const Registry& registry, Entity a, Entity b);
// The same with a's box already found (a walk measuring one entity against many), and of two boxes.
Core::Fixed32 Gap(const Buildings::Bounds& a, const Registry& registry, Entity b);
Core::Fixed32 Gap(const Buildings::Bounds& a, const Buildings::Bounds& b);
// Gap(a, b) <= t, without the root: a search turns most of its candidates away by it.
bool GapAtMost(const Buildings::Bounds& a, const Buildings::Bounds& b, Core::Fixed32 t);
// BoxOf for an entity that is no Building, standing at p, whose defending rules are given.
Buildings::Bounds UnitBox(Components::Vector2D p, const Core::Rules::UnitRules* rules);

// BoxOf, DefendingRules and FightingRules with the storages and the players' table they read found
// once, for a pass that asks them of many entities and changes no player's rules: a storage missing
// then is read through the registry (the pass may make it).
struct Look {
    explicit Look(const Registry& registry);
    Buildings::Bounds Box(Entity entity) const;
    const Core::Rules::UnitRules* Defending(Entity entity) const;
    const Core::Rules::UnitRules* Fighting(Entity entity) const;

    const Registry* registry = nullptr;
    const Storage<Components::Transform>* transforms = nullptr;
    const Storage<Components::Building>* buildings = nullptr;
    const Storage<Components::Identity>* identities = nullptr;
    const Storage<Components::Animation>* animations = nullptr;
    const Storage<Components::RulesOf>* rulesOf = nullptr;
    const Storage<Components::Owner>* owners = nullptr;
    const Players::Table* table = nullptr;

private:
    // UnitOf under the entity's rules player.
    const Core::Rules::UnitRules* Rules(Entity entity, int32_t unit) const;
};

} // namespace ECS::Combat
