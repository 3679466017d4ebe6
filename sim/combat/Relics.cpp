/*
 * Runs relic errands from the walk to the hand-over, and pays the owners of buildings that keep
 * relics. Update tests each errand again with CanFetch or CanDeposit, sorts the units into
 * arrived, walking and given up, and settles the arrivals after the walk: pick-ups, then deposits,
 * then fallen carriers, then income. A relic's place is told by its components: taking it removes
 * its Transform, and LayDown gives that back for both Drop and Release. Resource 7 of the owner
 * rises by one with each deposit and falls by the whole list in Release.
 */
#include "sim/Data.h"
#include "sim/combat/Relics.h"

#include "core/FixedMath.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/Registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ECS::Relics {

using Components::Vector2D;
using Core::Fixed32;
using Core::Rules::UnitRules;

namespace {

// Action types of the pick-up and deposit tasks, the unit class of carriers, and the player
// resource that counts relics kept.
constexpr int32_t kPicksUp = 132, kDeposits = 136, kCarrierClass = 43, kRelicCount = 7;
// Wider than kStandoff on purpose: a unit sent to stand 0.3 tile from a building may stop up to
// half a tile short and still count as arrived.
constexpr Fixed32 kArrived = Fixed32::FromRaw(0xCCCCCCCC);   // 0.8 tile
constexpr Fixed32 kStandoff = Fixed32::FromRaw(0x4CCCCCCC);  // 0.3 tile
// Routes one errand may ask for: attempts of 0 to 7 go ahead, and a unit found standing still
// short of its target with 8 gives up.
constexpr int32_t kMostReroutes = 8;

const UnitRules* RulesOf(const Registry& registry, Entity e) { return ECS::Combat::DefendingRules(registry, e); }

// True if a task has both this action and this exact unit id. The count is clamped to the table's
// size, so a bad task_count cannot read past it; null rules name nothing.
bool Names(const UnitRules* r, int32_t action, int32_t unit) {
    if (!r) return false;
    const int32_t n = std::clamp<int32_t>(r->task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < n; ++i) {
        const Core::Rules::UnitTask& t = r->tasks[static_cast<size_t>(i)];
        if (t.ActionType == action && t.UnitID == unit) return true;
    }
    return false;
}

bool Lists(const UnitRules& r, int32_t action) {
    const int32_t n = std::clamp<int32_t>(r.task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < n; ++i)
        if (r.tasks[static_cast<size_t>(i)].ActionType == action) return true;
    return false;
}

// A building without a position gets a box round the map's origin.
Buildings::Bounds BoxOf(const Registry& registry, Entity building) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(building);
    return Buildings::FootprintBounds(ECS::Data::Of(registry), t ? t->position : Vector2D{}, UnitOf(registry, building));
}

// The first unit id of the global rules that is a carrier (class 43) with a deposit task; -1 none.
int32_t CarrierUnit(const ECS::Data& data) {
    const std::vector<UnitRules>& units = (*data.rules).units;
    for (size_t u = 0; u < units.size(); ++u)
        if (units[u].present && units[u].unit_class == kCarrierClass && Lists(units[u], kDeposits))
            return static_cast<int32_t>(u);
    return -1;
}

// Puts a relic on the map under player 0 (nature), whether it was carried or kept before. Having a
// Transform again is what lets CanFetch accept it.
void LayDown(Registry& registry, Entity relic, Vector2D at) {
    registry.EmplaceOrReplace<Components::Transform>(relic, Components::Transform{at, at});
    registry.EmplaceOrReplace<Components::Owner>(relic).player = 0;
}

// Holds a coordinate within 0 to size - 1: on a map 120 wide, 120.5 becomes 119. A size of 0 gives
// 0.
Fixed32 HeldIn(Fixed32 v, int32_t size) {
    const Fixed32 top = Fixed32::FromInt(std::max(0, size - 1));
    return std::clamp(v, Fixed32{}, top);
}

} // namespace

// A relic without a Transform is already carried or kept, so it is refused here, as is a unit that
// bears one already.
bool CanFetch(const Registry& registry, Entity unit, Entity relic) {
    if (!registry.Valid(relic) || !registry.Has<Components::Transform>(relic)) return false;
    if (registry.Has<Components::RelicBearer>(unit) || !ECS::Combat::Alive(registry, unit)) return false;
    return Names(RulesOf(registry, unit), kPicksUp, UnitOf(registry, relic));
}

// A bearer qualifies whatever its tasks are, since picking up turned it into another unit type
// with tasks of its own.
bool MayHandle(const Registry& registry, Entity unit) {
    if (registry.Has<Components::RelicBearer>(unit)) return true;
    const UnitRules* r = RulesOf(registry, unit);
    return r && Lists(*r, kPicksUp);
}

// The building must be alive, finished, of the bearer's own player and named by a deposit task of
// the bearer's present unit type.
bool CanDeposit(const Registry& registry, Entity bearer, Entity building) {
    if (!registry.Has<Components::RelicBearer>(bearer) || !ECS::Combat::Alive(registry, building)) return false;
    if (OwnerOf(registry, bearer) != OwnerOf(registry, building)) return false;
    const Components::Building* b = registry.TryGet<Components::Building>(building);
    if (!b || b->complete != 1) return false;
    return Names(RulesOf(registry, bearer), kDeposits, UnitOf(registry, building));
}

int Held(const Registry& registry, Entity building) {
    const Components::RelicShrine* s = registry.TryGet<Components::RelicShrine>(building);
    return s ? static_cast<int>(s->relics.size()) : 0;
}

void Release(Registry& registry, const Physics::Grid& grid, Entity building) {
    if (!registry.Valid(building) || !registry.Has<Components::RelicShrine>(building)) return;
    // A copy, so the list does not depend on the component while relics are laid down, and its
    // size still serves for the count below.
    const std::vector<Entity> relics = registry.Get<Components::RelicShrine>(building).relics;
    const Buildings::Bounds box = BoxOf(registry, building);
    const Fixed32 half = Fixed32::FromRaw(0x80000000);
    for (size_t k = 0; k < relics.size(); ++k) {
        // The relics lie in a row half a tile beyond the box's high y edge, running back from its
        // high x edge: with maxX 12, three of them get x 12.5, 11.5 and 10.5.
        if (!registry.Valid(relics[k])) continue;
        // A building on the map's edge would lay them off the map, where nothing could reach them.
        const Vector2D at{HeldIn(box.maxX + half - Fixed32::FromInt(static_cast<int64_t>(k)), grid.width),
                          HeldIn(box.maxY + half, grid.height)};
        LayDown(registry, relics[k], at);
    }
    // Takes off the full list, entries no longer valid included, because each deposit added one
    // regardless. The player charged is the building's owner at the time of the call.
    if (Players::Player* p = Players::Find(registry, OwnerOf(registry, building)))
        Players::AddResource(*p, kRelicCount, Fixed32::FromInt(-static_cast<int64_t>(relics.size())));
    registry.Remove<Components::RelicShrine>(building);
}

// Does nothing for a unit that bears no relic. The carrier keeps its carrier unit type; only the
// relic and the bearing end here.
void Drop(Registry& registry, Entity carrier, Vector2D at) {
    const Components::RelicBearer* bearer = registry.TryGet<Components::RelicBearer>(carrier);
    if (!bearer) return;
    const Entity relic = bearer->relic;
    if (registry.Valid(relic)) LayDown(registry, relic, at);
    registry.Remove<Components::RelicBearer>(carrier);
}

void Update(Registry& registry, Physics::Grid& grid, int) {
    using namespace Components;
    std::vector<Entity> gaveUp;
    std::vector<std::pair<Entity, Entity>> pickUps, deposits;
    auto errands = registry.View<RelicErrand, Transform>();
    errands.Each([&](Entity u, RelicErrand& errand, Transform& t) {
        // An errand without a relic is a deposit and heads for its shrine; otherwise it heads for
        // the relic.
        const bool depositing = errand.relic == kNull;
        const Entity target = depositing ? errand.shrine : errand.relic;
        // Asked on every step, so an errand ends as soon as the relic is taken by another or the
        // building falls.
        if (depositing ? !CanDeposit(registry, u, target) : !CanFetch(registry, u, target)) {
            gaveUp.push_back(u);
            return;
        }
        const bool building = registry.Has<Building>(target);
        const Vector2D there = registry.Get<Transform>(target).position;
        const Fixed32 dx = there.x - t.position.x, dy = there.y - t.position.y;
        // A building is measured from the edge of its footprint, as its centre cannot be walked
        // to; a relic from its own position.
        const Fixed32 gap = building ? BoxOf(registry, target).DistanceFrom(t.position)
                                     : Core::FixedMath::Sqrt(dx * dx + dy * dy);
        if (gap <= kArrived) {
            (depositing ? deposits : pickUps).emplace_back(u, target);
            return;
        }
        // A new route is asked for only once the unit has stopped short, so attempts counts halts
        // and not steps.
        if (Walking(registry, u)) return;
        if (errand.attempts++ >= kMostReroutes) {
            gaveUp.push_back(u);
            return;
        }
        Path path;
        if (building) {
            const Buildings::Bounds box = BoxOf(registry, target);
            Pathfinding::ApproachRequest request;
            request.min = {box.minX, box.minY};
            request.max = {box.maxX, box.maxY};
            request.from = t.position;
            request.reach = kStandoff;
            request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, u));
            const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
            if (!spot.found) {
                gaveUp.push_back(u);
                return;
            }
            path = Navigation::Route(registry, grid, u, t.position, spot.spot, kNull, Fixed32{});
        } else {
            path = Navigation::Route(registry, grid, u, t.position, there, target, Fixed32{});
        }
        if (path.waypoints.empty()) gaveUp.push_back(u);
        else registry.EmplaceOrReplace<Path>(u, std::move(path));
    });
    // Errands are removed after the walk over them, not during it.
    for (Entity u : gaveUp) registry.Remove<RelicErrand>(u);

    // Looked up only when someone has arrived. Without a carrier type the pick-up errands still
    // end, but no relic is taken.
    const int32_t carrier = pickUps.empty() ? -1 : CarrierUnit(ECS::Data::Of(registry));
    for (const auto& [u, relic] : pickUps) {
        registry.Remove<RelicErrand>(u);
        registry.Remove<Path>(u);
        // Two arriving in one step: the first takes it, the second finds it gone.
        if (carrier < 0 || !registry.Has<Transform>(relic)) continue;
        Events::Event notice;
        notice.kind = Events::Kind::RelicPickedUp;
        notice.entity = u;
        notice.other = relic;
        notice.player = OwnerOf(registry, u);
        // Read before the Transform is removed below; afterwards the relic has no position to
        // report.
        notice.position = registry.Get<Transform>(relic).position;
        Events::Emit(registry, notice);
        registry.Remove<Transform>(relic);
        if (Selectable* s = registry.TryGet<Selectable>(relic)) s->selected = 0;
        // The present unit id has to be stored before Become overwrites it: the deposit below
        // turns the carrier back into formerUnit.
        registry.EmplaceOrReplace<RelicBearer>(u, RelicBearer{relic, UnitOf(registry, u)});
        Units::Become(registry, u, carrier);
    }

    for (const auto& [u, b] : deposits) {
        registry.Remove<RelicErrand>(u);
        registry.Remove<Path>(u);
        const RelicBearer* bearer = registry.TryGet<RelicBearer>(u);
        if (!bearer) continue;
        // A copy, since RelicBearer is removed before formerUnit is used.
        const RelicBearer carried = *bearer;
        const uint8_t owner = OwnerOf(registry, b);
        // The first deposit makes the shrine; later ones join its list and share its goldCarry.
        if (!registry.Has<RelicShrine>(b)) registry.Emplace<RelicShrine>(b);
        registry.Get<RelicShrine>(b).relics.push_back(carried.relic);
        if (registry.Valid(carried.relic)) registry.EmplaceOrReplace<Owner>(carried.relic).player = owner;
        registry.Remove<RelicBearer>(u);
        Units::Become(registry, u, carried.formerUnit);
        if (Players::Player* p = Players::Find(registry, owner)) Players::AddResource(*p, kRelicCount, Fixed32::FromInt(1));
    }

    // Gathered first because Drop removes the RelicBearer this view walks over. Coming after the
    // deposits, it no longer sees units that have just handed theirs in.
    std::vector<Entity> fallen;
    for (Entity u : registry.View<RelicBearer, Transform>())
        if (!ECS::Combat::Alive(registry, u)) fallen.push_back(u);
    for (Entity u : fallen) Drop(registry, u, registry.Get<Transform>(u).position);

    auto shrines = registry.View<RelicShrine, Transform>();
    shrines.Each([&](Entity b, RelicShrine& shrine, Transform&) {
        Players::Player* p = Players::Find(registry, OwnerOf(registry, b));
        if (!p || shrine.relics.empty()) return;
        // Half a gold a second per relic, in raw units where 1 << 32 is one gold, so one relic is
        // 1 << 31.
        const int64_t half = static_cast<int64_t>(shrine.relics.size()) << 31;
        // A step is 16 ms, so one relic adds about 0.008 gold. The division rounds down: from an
        // empty carry, 125 steps fall just short of a whole gold and the 126th pays it.
        shrine.goldCarry += Fixed32::FromRaw(half * 16 / 1000);
        if (shrine.goldCarry < Fixed32::FromInt(1)) return;
        // Only whole gold is paid and the fraction stays for later steps: a carry of 1.2 pays 1 to
        // each of the resources below and keeps 0.2.
        const Fixed32 whole = Fixed32::FromInt(shrine.goldCarry.raw >> 32);
        if (p->resources.size() > 3) Players::AddResource(*p, 3, whole);
        Players::AddResource(*p, 169, whole);
        Players::AddResource(*p, 100, whole);
        shrine.goldCarry = Fixed32::FromRaw(shrine.goldCarry.raw & 0xFFFFFFFF);
    });
}

} // namespace ECS::Relics
