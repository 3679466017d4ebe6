/*
 * Builds a unit entity from its rules and art, and later reshapes it in place when its type
 * changes. Spawn and Become both look up the rules and the art name before changing anything, so
 * an unknown unit leaves the world as it was. Spawn then attaches the components the rules call
 * for and counts the unit for its player. Become swaps the counted unit and refreshes animation,
 * health and sight, but adds and removes no components, so a unit keeps the roles it was spawned
 * with.
 */
#include "sim/units/Units.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/art/Animation.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"
#include "sim/CombatService.h"
#include "sim/Registry.h"
#include "sim/Fighting.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"

#include <algorithm>
#include <climits>
#include <string>

namespace ECS::Units {

namespace {
constexpr uint8_t kSpawnFacing = 224;
constexpr int32_t kFallbackHitPoints = 25;
constexpr int32_t kFallbackSight = 5;
constexpr int32_t kVillagerClass = 4;
constexpr int32_t kGatherTask = 5, kConvertTask = 104, kHealTask = 105;
// Become passes this value both when it takes the old unit out and when it counts the new one, so
// the two calls cover the same shares. Spawn passes 3 instead.
constexpr uint8_t kPopulationShares = 2;
} // namespace

Entity Spawn(Registry& registry, int32_t unit, uint8_t player, Components::Vector2D position) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!rules) return kNull;
    const int32_t art = Players::ArtOf(registry, player, unit);
    const std::string name = (*ECS::Data::Of(registry).art).GetUnitDatName(art);
    if (name.empty()) return kNull;

    const Entity e = registry.Create();
    if (e == kNull) return kNull;
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    Components::Sprite sprite;
    sprite.facing = kSpawnFacing;
    sprite.placeholderWidth = 0;
    sprite.placeholderHeight = 0;
    sprite.oriented = 1;
    registry.Emplace<Components::Sprite>(e, sprite);
    Components::Animation animation;
    if (rules->unit_class == kVillagerClass) {
        animation.villagerJob = Components::VillagerJob::Plain;
        // The second letter of the art name tells the sex: VFBAS is female, VMBAS male. The length
        // test protects names of a single letter.
        animation.female = name.size() > 1 && name[1] == 'F' ? 1 : 0;
    }
    // The set must be loaded before its angle count is read and before the animation is copied
    // into the registry.
    Systems::AnimationSystem::LoadSet(ECS::Data::Of(registry), animation, name);
    // Turning steps by the drawn angles: a fresh unit already has its standing art's.
    registry.Get<Components::Sprite>(e).angleCount = animation.angles[Systems::AnimationSystem::kIdle];
    registry.Emplace<Components::Animation>(e, animation);
    registry.Emplace<Components::Identity>(e, Components::Identity{unit});
    registry.Emplace<Components::Selectable>(e, Components::Selectable{.selected = 0, .priority = 1, .holdsGround = 1, .group = 0});
    const int32_t hp = rules->hp < 1 ? kFallbackHitPoints : rules->hp;
    registry.Emplace<Components::Health>(e, Components::Health{hp, hp, Core::Fixed32{}});
    // Only the whole part counts, so a sight below 1 falls back to 5.
    const int64_t sight = rules->los.Whole();
    registry.Emplace<Components::Sight>(e, Components::Sight{.range = sight < 1 ? kFallbackSight : static_cast<int32_t>(sight), .unfinished = 0});
    registry.Emplace<Components::Owner>(e, Components::Owner{player});

    const int32_t tasks = std::clamp<int32_t>(rules->task_count, 0, Core::Rules::kMaxTasks);
    auto hasTask = [&](auto&& wanted) {
        for (int32_t i = 0; i < tasks; ++i)
            if (wanted(rules->tasks[static_cast<size_t>(i)].ActionType)) return true;
        return false;
    };
    // A villager gets a Worker with its default own_unit, while other gatherers record their unit
    // id there. The order handlers tell the two apart by testing own_unit for -1.
    if (rules->unit_class == kVillagerClass) {
        registry.Emplace<Components::Worker>(e);
    } else if (hasTask([](int32_t type) { return type == kGatherTask; })) {
        Components::Worker worker;
        worker.own_unit = unit;
        worker.capacity = rules->carry > 0 ? rules->carry : worker.capacity;
        registry.Emplace<Components::Worker>(e, worker);
    }
    // Attacks without a positive reload give no Combat component. FirstLook runs after the
    // component is in place.
    if (rules->attack_count > 0 && rules->reload.raw > 0) {
        registry.Emplace<Components::Combat>(e);
        Combat::FirstLook(registry, e);
    }
    if (hasTask([](int32_t type) { return type == kConvertTask || type == kHealTask; }))
        registry.Emplace<Components::Monk>(e);

    Players::Contribute(registry, player, unit, 3, 1);
    Score::UnitCreated(registry, player, unit);
    return e;
}

void Become(Registry& registry, Entity e, int32_t unit) {
    Components::Identity* identity = registry.TryGet<Components::Identity>(e);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
    // Turning into the present type ends here, so the counts aren't touched and the animation
    // doesn't restart.
    if (!identity || !owner || identity->unit == unit) return;
    // The player whose rules apply is looked up separately from the owner; rules and art follow
    // the former, the counts below the latter.
    const uint8_t rulesPlayer = Players::RulesPlayer(registry, e);
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, rulesPlayer, unit);
    if (!rules) return;
    const std::string name = (*ECS::Data::Of(registry).art).GetUnitDatName(Players::ArtOf(registry, rulesPlayer, unit));
    if (name.empty()) return;

    const uint8_t player = owner->player;
    // The old unit is taken out before identity->unit is overwritten, since that field is the only
    // record here of what was counted.
    Players::Contribute(registry, player, identity->unit, kPopulationShares, -1);
    identity->unit = unit;
    if (Animals::Unsurveyed* unsurveyed = registry.Ctx().Find<Animals::Unsurveyed>()) unsurveyed->flag = 1;
    Players::Contribute(registry, player, unit, kPopulationShares, 1);

    if (Components::Animation* animation = registry.TryGet<Components::Animation>(e)) {
        Systems::AnimationSystem::LoadSet(ECS::Data::Of(registry), *animation, name);
        animation->restart = 1;
    }
    if (Components::Health* health = registry.TryGet<Components::Health>(e)) {
        const int64_t maximum = rules->hp > 0 ? rules->hp : kFallbackHitPoints;
        const int64_t before = health->maximum > 0 ? health->maximum : 1;
        // Health keeps its proportion: 30 of 40 points with a new maximum of 60 becomes 60 x 30 /
        // 40 = 45. The division rounds down, so 1 of 100 with a maximum of 25 would give 0; the
        // clamp below lifts that to 1, and a change of type doesn't kill.
        const int64_t scaled = maximum * int64_t{health->hitPoints} / before;
        health->maximum = static_cast<int32_t>(maximum);
        health->hitPoints = static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
    }
    if (Components::Sight* sight = registry.TryGet<Components::Sight>(e)) {
        const int64_t range = rules->los.Whole();
        sight->range = range > 0 ? static_cast<int32_t>(std::min<int64_t>(range, INT32_MAX)) : kFallbackSight;
    }
}

} // namespace ECS::Units
