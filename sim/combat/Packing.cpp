/*
 * Switches units between two counterpart forms over a timed change, and walks packed attackers to
 * where they can unpack. Start strips the unit of its path, fight and assault and attaches
 * Transforming; Update counts that down, swaps the unit type, rearms the unit through ArmFor and,
 * after an unpacking, engages the target kept in thenAttack if it still lives. Update then steers
 * Assaulting units towards the other form's range band and calls Start for those inside it, so a
 * change begun there loses its first 16 ms on the next step.
 */
#include "sim/combat/Packing.h"

#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ECS::Packing {

using Components::Vector2D;
using Core::Fixed32;
using Core::Rules::UnitRules;

namespace {

constexpr int32_t kPackedClass = 51;
constexpr int32_t kReplanMs = 1000;
// Failed routes in a row that an assault survives: the third one drops the order, and a route that
// succeeds sets the count back to 0.
constexpr int32_t kMostFailures = 2;

const UnitRules* RulesOf(const Registry& registry, Entity e) { return ECS::Combat::DefendingRules(registry, e); }

// Where a packed assaulter walks to: a spot about its unpacked reach less a tile from the target's box,
// else the target itself.
Vector2D GoalFor(const Registry& registry, const Physics::Grid& grid, Entity u, Entity target, const UnitRules& unpacked) {
    const Vector2D there = registry.Get<Components::Transform>(target).position;
    // Half a tile to each side of the position, a box of one tile; a building replaces it with its
    // real footprint below.
    Buildings::Bounds box{there.x - Fixed32::FromRaw(0x80000000), there.y - Fixed32::FromRaw(0x80000000),
                          there.x + Fixed32::FromRaw(0x80000000), there.y + Fixed32::FromRaw(0x80000000)};
    const Components::Identity* id = registry.TryGet<Components::Identity>(target);
    if (registry.Has<Components::Building>(target) && id) box = Buildings::FootprintBounds(ECS::Data::Of(registry), there, id->unit);
    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    request.from = registry.Get<Components::Transform>(u).position;
    // Aiming a tile short of the maximum leaves a margin, so small errors in the stop still end in
    // range: with a maximum of 8 the spot is sought about 7 tiles from the box.
    request.reach = unpacked.max_range - Fixed32::FromInt(1);
    request.spacing = Fixed32::FromRaw(0x80000000);
    request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, u));
    const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
    return spot.found ? spot.spot : there;
}

} // namespace

// Start relies on this check: once it has passed, the rules are known to exist and transform_unit
// to be a usable id.
bool Packs(const Registry& registry, Entity entity) {
    if (!registry.Valid(entity) || registry.Has<Components::Building>(entity)) return false;
    const UnitRules* r = RulesOf(registry, entity);
    return r && r->transform_unit >= 0;
}

bool Packed(const Registry& registry, Entity entity) {
    const UnitRules* r = RulesOf(registry, entity);
    return r && r->unit_class == kPackedClass;
}

bool Busy(const Registry& registry, Entity entity) {
    return registry.Valid(entity) && registry.Has<Components::Transforming>(entity);
}

// Returns false and changes nothing for a unit with no counterpart or no position, one already
// changing, or one already in the wanted form. On success thenAttack is empty; a caller that wants
// a fight afterwards sets it on the new component, as Update does.
bool Start(Registry& registry, Entity entity, bool packed) {
    if (!Packs(registry, entity) || registry.Has<Components::Transforming>(entity) ||
        !registry.Has<Components::Transform>(entity) || Packed(registry, entity) == packed)
        return false;
    const int32_t counterpart = RulesOf(registry, entity)->transform_unit;
    registry.Remove<Components::Path>(entity);
    registry.Remove<Components::Assaulting>(entity);
    registry.Remove<Components::Combat>(entity);
    registry.Emplace<Components::Transforming>(
        entity, Components::Transforming{.counterpart = counterpart, .msLeft = kChangeMs, .msTotal = kChangeMs,
                                         .toPacked = static_cast<uint8_t>(packed), .thenAttack = kNull});
    return true;
}

void ArmFor(Registry& registry, Entity entity) {
    if (!registry.Valid(entity)) return;
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(registry, entity);
    // A form needs both an attack and a reload time above 0 to fight. A Combat already present is
    // left as it is, so its state survives a repeated call.
    if (rules && rules->attack_count > 0 && rules->reload.raw > 0) {
        if (!registry.Has<Components::Combat>(entity)) registry.Emplace<Components::Combat>(entity);
        return;
    }
    registry.Remove<Components::Combat>(entity);
}

void Update(Registry& registry, Physics::Grid& grid, int) {
    using namespace Components;
    // Holds copies, because each Transforming is removed before its counterpart and thenAttack are
    // used.
    std::vector<std::pair<Entity, Transforming>> done;
    registry.Storage<Transforming>().Each([&](Entity e, Transforming& change) {
        if (!ECS::Combat::Alive(registry, e)) return;
        // A step counts as 16 ms whatever the caller passes, so a change of 4000 ms takes 250
        // steps. The dead are skipped above and their count stands still.
        change.msLeft -= 16;
        if (change.msLeft <= 0) done.emplace_back(e, change);
    });
    // Storage order depends on how components were added and removed; sorting by id gives the
    // changes, and the notices they emit, a fixed order.
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return RawOf(a.first) < RawOf(b.first); });
    for (const auto& [e, change] : done) {
        registry.Remove<Transforming>(e);
        Units::Become(registry, e, change.counterpart);
        // Must follow Become, since it judges the unit by the rules of its present form.
        ArmFor(registry, e);
        registry.Remove<Path>(e);
        Events::Event notice;
        notice.kind = change.toPacked ? Events::Kind::Packed : Events::Kind::Unpacked;
        notice.entity = e;
        notice.player = OwnerOf(registry, e);
        notice.value = change.counterpart;
        if (const Transform* t = registry.TryGet<Transform>(e)) notice.position = t->position;
        Events::Emit(registry, notice);
        // The target was chosen a whole change earlier and may have died since, so it is tested
        // again.
        if (!change.toPacked && ECS::Combat::Alive(registry, change.thenAttack))
            ECS::Combat::Engage(registry, e, change.thenAttack, true);
    }

    std::vector<Entity> dropped;
    std::vector<std::pair<Entity, Entity>> ready;
    auto assaults = registry.View<Assaulting, Transform>();
    assaults.Each([&](Entity u, Assaulting& a, Transform& t) {
        if (!ECS::Combat::Alive(registry, u)) return;
        const UnitRules* own = RulesOf(registry, u);
        // The range that matters is that of the form the unit will shoot in, not of the packed one
        // it has now.
        const UnitRules* unpacked = own && own->transform_unit >= 0
                                        ? Players::UnitOf(registry, Players::RulesPlayer(registry, u), own->transform_unit)
                                        : nullptr;
        if (!ECS::Combat::Alive(registry, a.target) || !unpacked) {
            dropped.push_back(u);
            return;
        }
        const Fixed32 gap = ECS::Combat::Gap(registry, u, a.target);
        // Both ends of the band count as inside. A unit nearer than the minimum is sent walking
        // just like one that is too far away.
        if (unpacked->min_range <= gap && gap <= unpacked->max_range) {
            ready.emplace_back(u, a.target);
            return;
        }
        a.replanMs -= 16;
        // A walking unit plans again on the 63rd step (62 x 16 = 992 ms is not yet enough), which
        // follows a moving target; one standing still plans at once.
        if (Walking(registry, u) && a.replanMs > 0) return;
        a.replanMs = kReplanMs;
        const Vector2D goal = GoalFor(registry, grid, u, a.target, *unpacked);
        Path path = Navigation::Route(registry, grid, u, t.position, goal, kNull, Fixed32{});
        if (!path.waypoints.empty()) {
            registry.EmplaceOrReplace<Path>(u, std::move(path));
            a.failures = 0;
        } else if (++a.failures > kMostFailures) {
            dropped.push_back(u);
        }
    });
    for (Entity u : dropped) registry.Remove<Assaulting>(u);
    for (const auto& [u, target] : ready) {
        registry.Remove<Assaulting>(u);
        registry.Remove<Path>(u);
        // Start removes the components of the old order, so the target comes from the copied pair.
        // If Start refuses, the assault is over all the same.
        if (Start(registry, u, false)) registry.Get<Transforming>(u).thenAttack = target;
    }
}

} // namespace ECS::Packing
