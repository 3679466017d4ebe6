// ECS::Combat — engagement, target choice, chasing, retaliation and damage. The fighter's component
// and the shared queries (which rules an entity fights and defends with, whether it is alive, the box
// it occupies) are here; the step's call does nothing until the combat subsystem builds it.
#pragma once

#include "core/Fixed32.h"
#include "core/Rules.h"
#include "sim/Registry.h"
#include "sim/buildings/Buildings.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// The combat stance of a fighter, kept as Combat's `stance`; a new fighter is aggressive.
enum class Stance : uint8_t {
    Aggressive = 0,   // searches its search radius, chases freely, comes to help from its sight
    Defensive = 1,    // gives up far chases it was not ordered into and walks back
    Hold = 2,         // searches only within its reach and never chases unordered
    Passive = 3,      // picks no target, is never called to help, does not fight back
};
inline constexpr uint8_t kStanceCount = 4;

// Every unit or building that can fight. A fresh one has every field 0 but target, strikeMs and
// lastAnswered, which are -1.
struct Combat {
    uint8_t state = 0;          // 0 idle, 1 closing, 2 striking
    uint8_t stance = 0;         // 0 aggressive, 1 defensive, 2 hold, 3 passive
    Entity target = kNull;
    uint8_t ordered = 0;        // the fight was ordered
    int32_t cooldownMs = 0;     // until the next attack may start
    int32_t strikeMs = -1;      // until the started attack strikes; -1 none under way
    int32_t swingMs = 0;        // the attack animation still runs (the animation shows the attack art)
    int32_t replanMs = 0;
    int32_t searchMs = 0;
    int32_t chaseFailures = 0;
    Vector2D start{};           // where it stood when the current fight began
    uint8_t startKept = 0;
    Entity lastAnswered = kNull;
};

} // namespace ECS::Components

namespace ECS::Combat {

// Stage 17: fights advance. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Called when a fighter is made: a hunter gets its first search wait. Not built yet: does nothing.
void FirstLook(Registry& registry, Entity entity);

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

} // namespace ECS::Combat
