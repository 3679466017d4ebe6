// ECS::Combat — engagement, target choice, chasing, retaliation and damage. The fighter's component,
// the shared queries (which rules an entity fights and defends with, whether it is alive, the box it
// occupies), the combat stage and the one way to set a fighter on a target are here.
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "core/Fixed32.h"
#include "core/RuleTables.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/movement/Navigation.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Combat {

// Registry context, saved with the game: the alarms Engage raised for computer players' units, as
// (victim, attacker) in the order raised; the next combat stage answers and empties them.
struct Warnings {
    std::vector<std::pair<Entity, Entity>> pairs;
};

// Registry context, saved with the game: the hunting generator (xorshift64*, as Core::Random), seeded
// at the game start; the waits of hunters come from it.
struct HuntRandom {
    uint64_t state = 1;
};

// A chase route of this stage that later chasers of the same target, starting near it, may copy.
struct SharedChase {
    Entity target = kNull;
    uint8_t layer = 0;
    Core::Fixed32 radius;        // body radius of the chaser it was routed for
    Components::Vector2D from;   // where that chaser stood
    Components::Path path;       // as routed, before it was bent into a lane
};

// A melee blow or blast hit collected during the walk over the fighters.
struct Blow {
    Entity target = kNull;
    Core::Fixed32 damage;
    Entity attacker = kNull;
};

// Who is set on whom while the combat stage walks its fighters: per target (by entity index) each
// fighter that held it when the walk began or took it since, once. A listed fighter may have dropped or
// changed its target since: readers test its Combat as it stands. Filled from the fighters every stage.
struct SetOn {
    uint8_t walking = 0;                        // Engage lists only while the walk runs
    uint8_t mixed = 0;                          // two versions of one index were targets: walk them all
    uint8_t walkAll = 0;                        // walk them all anyway (to hold the lists against)
    std::vector<std::vector<Entity>> fighters;  // by the target's index
    std::vector<Entity> target;                 // whose list each of `fighters` holds, by index
    std::vector<std::vector<Entity>> under;     // the targets a fighter is listed under, by its index
    std::vector<uint32_t> filled, listed;       // the indices of those filled, to empty them
};

// Registry context, derived: the combat stage's lists, kept for their storage and emptied by every
// stage, so nothing in them outlives the stage that filled them.
// A chase the walk is expected to route beyond the share gap, foreseen before it: whether it will share
// a chase routed before it or search its own (its route then searched on the pool ahead of the walk).
struct ForeseenChase {
    Entity chaser = kNull, target = kNull;
    uint8_t layer = 0;
    Core::Fixed32 radius;
    Components::Vector2D from, goal;
    uint8_t fate = 0;             // 0 not yet known, 1 shares, 2 searches in the coming run, 3 searched
    uint8_t routed = 0;           // searched and found a route, whose first waypoint is `front`
    Components::Vector2D front;
};

struct Lists {
    std::vector<Blow> blows;
    std::vector<std::pair<Entity, Entity>> volleys;   // (shooter, target)
    std::vector<Entity> spent;                        // fighters that die after their blow
    std::vector<Entity> resuming;                     // workers sent back to work
    std::vector<SharedChase> chases;
    std::vector<Components::Vector2D> surroundTaken, planTaken;  // spots other chasers of a target hold
    SetOn setOn;
    std::vector<ForeseenChase> foreseen;
    Navigation::RoutesAhead ahead, round;  // the chases' routes searched ahead of the walk; one run's
};

// Stage 17: alarms answered, then every fighter idles (searching), closes in or strikes; blows, volleys
// and deaths after blows are carried out after the walk; workers whose fight is over go back to work.
// ms is the step length: every timer counts 16 per call.
void Update(Registry& registry, Physics::Grid& grid, int ms);

// The elevation level of the tile under the entity; 0 without a Transform.
int32_t LevelOf(const Registry& registry, const Physics::Grid& grid, Entity entity);
// The damage of one attack of `count` entries against the defender's armours: each entry less the
// defender's first armour of its class (base armour when none), never below 0; at least 1 in all.
int32_t Damage(const Core::Rules::ClassAmount* attacks, int32_t count, const Core::Rules::UnitRules& defender);
// The damage of a blow from the attacker's level onto the victim's: a quarter more from above, a quarter
// less from below, at least 1.0.
Core::Fixed32 HeightAdjusted(int32_t damage, int32_t attackerLevel, int32_t victimLevel);

// Takes the damage (above 0) off the victim's hit points, the fraction below one point carried to the
// next hit; posts the attack notice for a valid attacker; on the last hit point books the kill for the
// killer player (-1: the attacker's owner) and the victim's owner, then kills. A victim that lives
// answers the attacker (Answer), and wounded prey runs from it. Nothing when the victim is not alive.
void Hurt(Registry& registry, Physics::Grid& grid, Entity victim, Core::Fixed32 damage, Entity attacker,
          int32_t killer);
// The victim's answer to an attacker: idle friends within their help reach come, then the victim fights
// back, flees (a villager hit by a player's unit) or keeps what it does. Nothing unless both are alive
// and the victim is not friendly towards the attacker.
void Answer(Registry& registry, Physics::Grid& grid, Entity victim, Entity attacker);
// The alarm of a computer player's unit that a foe has just set itself on: against a ranged foe it may
// answer at once (its player's first percentage decides), and a ranged unit of its own may step back to
// its full range (the second percentage).
void Warn(Registry& registry, Physics::Grid& grid, Entity victim, Entity attacker);

} // namespace ECS::Combat

namespace ECS::Search {

// A hunter: an Identity other than unit 48 whose defending rules have class 10.
bool Hunts(const Registry& registry, Entity entity);
// The unit classes (bit k for class k, 0..63) the entity takes on by itself, by its defending rules'
// class; computer players' ordinary units add class 10. 0 without Identity or rules.
uint64_t Sought(const Registry& registry, Entity entity);

} // namespace ECS::Search
