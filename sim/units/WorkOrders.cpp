// The economic orders: they check the issuer, charge what they plan and set workers on their work; the
// worker stage carries the work out.
#include "sim/Data.h"
#include "sim/units/OrderHandlers.h"
#include "sim/units/Orders.h"

#include "core/FixedMath.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/art/WallPieces.h"
#include "sim/BuildingService.h"
#include "sim/Footprints.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/movement/Navigation.h"
#include "sim/units/DropSites.h"
#include "sim/units/Repairs.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <vector>

namespace ECS::Orders::Handlers {

namespace {

// The unit id a worker builds as: the male builder for a villager, else its own unit.
int32_t BuilderUnit(const Registry& registry, Entity worker) {
    // The Worker is read without a test, so callers must first make sure the entity has one. A
    // female villager also gives the male builder's id, which is what the rules' train_loc is
    // compared with.
    const Components::Worker& w = registry.Get<Components::Worker>(worker);
    if (w.own_unit == -1) return Villagers::UnitId(ECS::Data::Of(registry), Components::VillagerJob::Builder, false);
    const Components::Identity* id = registry.TryGet<Components::Identity>(worker);
    return id ? id->unit : -1;
}

// The player's first unfinished building of the placed unit standing at the tile; null when none.
Entity PlannedSite(Registry& registry, uint8_t player, int32_t placed, int32_t x, int32_t y) {
    // Positions are compared by tile, so a building standing anywhere within the tile matches.
    // Finished buildings are passed over, so an order on one doesn't count as joining a plan.
    Entity planned = kNull;
    registry.View<Components::Building, Components::Transform, Components::Identity, Components::Owner>().Each(
        [&](Entity e, const auto& b, const auto& t, const auto& id, const auto& o) {
            if (planned == kNull && b.complete == 0 && o.player == player && id.unit == placed &&
                Components::TileOf(t.position.x) == x && Components::TileOf(t.position.y) == y)
                planned = e;
        });
    return planned;
}

constexpr int32_t kVillagerClass = 4;
// The worker state that OnDropOff sets to send a worker off with its load.
constexpr uint8_t kCarrying = 3;

} // namespace

void OnGather(Registry& registry, Physics::Grid&, const Core::GatherCommand& command) {
    const Entity w = Named(command.worker);
    // The issuer's right over the worker is settled before the target is looked at; a refused
    // order changes nothing.
    if (!Commands(registry, w, command.player)) return;
    GatherFrom(registry, w, Named(command.target));
}

void OnBuild(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command) {
    // BuildGate answers true for refused gate orders as well, so a gate that can't be built isn't
    // tried again as an ordinary building.
    if (BuildGate(registry, grid, command)) return;
    const Entity w = Named(command.builder);
    const uint8_t p = command.player;
    if (!Commands(registry, w, p) || !registry.Has<Components::Worker>(w)) return;
    const int32_t u = command.unit_id;
    const int32_t x = command.tile_x, y = command.tile_y;
    // Only a unit that builds this building may join a planned one, so the builder is checked first.
    const Core::Rules::UnitRules* found = Players::UnitOf(registry, p, u);
    if (!found || found->enabled == 0) return;
    // Copied by value so that the charge and a later refund use the same costs, whatever the calls
    // in between do to the tables or the registry.
    const Core::Rules::UnitRules rules = *found;
    if (BuilderUnit(registry, w) != rules.train_loc) return;

    // The unit that ends up standing may differ from the one ordered. Enabling, builder and cost
    // follow the ordered unit, while the search for a planned site must use the placed one.
    const int32_t placed = Buildings::PlacedUnit(ECS::Data::Of(registry), u);
    const Entity planned = PlannedSite(registry, p, placed, x, y);
    if (planned != kNull) {
        // Joining returns before the payment, so a second builder sent to the same foundation
        // costs nothing more.
        PutToWork(registry, w, planned);
        return;
    }

    if (!Walls::SiteOpen(registry, grid, p, u, x, y)) return;
    // The unit really placed must have rules of its own before anything is paid.
    if (!Players::UnitOf(registry, p, placed)) return;
    Players::Player* record = Players::Find(registry, p);
    const int costs = std::clamp<int>(rules.cost_count, 0, Core::Rules::kMaxCosts);
    if (!record || !Players::CanPay(*record, rules.costs.data(), costs)) return;
    // The last argument is the sign: -1 takes the costs, and 1 in the refund below gives the same
    // list back.
    Players::Pay(*record, rules.costs.data(), costs, -1);
    const Entity site = Buildings::Place(registry, grid, u, p, x, y, false);
    if (!registry.Valid(site)) {
        // The record is looked up again rather than reusing the earlier pointer, since Place has
        // worked on the registry in the meantime.
        Players::Pay(*Players::Find(registry, p), rules.costs.data(), costs, 1);
        return;
    }
    PutToWork(registry, w, site);
}

// The result says whether the order was a gate's, not whether a gate was built. False is returned
// only before the builder is examined, when the unit is no gate or has no stack_unit; from there
// on each way out gives true, and OnBuild stops.
bool BuildGate(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command) {
    const Core::Rules::UnitRules* global = ECS::Data::Of(registry).Unit(command.unit_id);
    if (!global || !Walls::IsGate(ECS::Data::Of(registry), command.unit_id) || global->stack_unit < 0) return false;
    const Entity w = Named(command.builder);
    const uint8_t p = command.player;
    if (!Commands(registry, w, p) || !registry.Has<Components::Worker>(w)) return true;
    const int32_t x = command.tile_x, y = command.tile_y;
    // As for any building, only a unit that builds the gate may join a planned one.
    const Core::Rules::UnitRules* found = Players::UnitOf(registry, p, command.unit_id);
    if (!found || found->enabled == 0) return true;
    // The copy keeps the cost list steady while walls are cleared and the gate is placed.
    const Core::Rules::UnitRules rules = *found;
    if (BuilderUnit(registry, w) != rules.train_loc) return true;

    // GateFor picks the gate for this tile, and that id is used to find a planned site, to clear
    // the wall and to place. The checks for enabling, builder, open site and cost stay with the
    // ordered unit.
    const int32_t gate = Walls::GateFor(registry, p, command.unit_id, x, y);
    const int32_t placed = Buildings::PlacedUnit(ECS::Data::Of(registry), gate);
    const Entity planned = PlannedSite(registry, p, placed, x, y);
    if (planned != kNull) {
        PutToWork(registry, w, planned);
        return true;
    }

    if (!Walls::SiteOpen(registry, grid, p, command.unit_id, x, y)) return true;
    // Everything the placing needs is known before a wall comes down: a gate that cannot be placed, or
    // paid, leaves the wall standing.
    if (!Players::UnitOf(registry, p, placed)) return true;
    Players::Player* record = Players::Find(registry, p);
    const int costs = std::clamp<int>(rules.cost_count, 0, Core::Rules::kMaxCosts);
    if (!record || !Players::CanPay(*record, rules.costs.data(), costs)) return true;
    Players::Pay(*record, rules.costs.data(), costs, -1);
    Walls::ClearForGate(registry, grid, p, gate, x, y);
    const Entity site = Buildings::Place(registry, grid, gate, p, x, y, false);
    if (registry.Valid(site)) PutToWork(registry, w, site);
    return true;
}

void OnWall(Registry& registry, Physics::Grid& grid, const Core::WallCommand& command) {
    const uint8_t p = command.player;
    // Too long a list refuses the whole order instead of being cut short.
    if (command.builders.size() > kMaxCommandUnits) return;
    std::vector<Entity> builders;
    for (Core::EntityId raw : command.builders) {
        const Entity b = Named(raw);
        if (!Commands(registry, b, p)) continue;
        const Components::Worker* w = registry.TryGet<Components::Worker>(b);
        // Other workers have their own unit id in own_unit, so only villagers are kept. Unsuitable
        // entries are skipped one by one, and the rest of the group still builds.
        if (w && w->own_unit == -1) builders.push_back(b);
    }
    // Tested before Lay, so no wall is planned without someone to build it.
    if (builders.empty()) return;
    const int32_t u = command.unit_id;
    if (!Walls::IsWall(ECS::Data::Of(registry), u)) return;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, p, u);
    // One comparison serves the whole group, because the villagers kept above all build as the
    // male builder whatever their sex.
    if (!rules || rules->enabled == 0 || rules->train_loc != Villagers::UnitId(ECS::Data::Of(registry), Components::VillagerJob::Builder, false))
        return;
    if (!Players::Find(registry, p)) return;
    const std::vector<Entity> pieces =
        Walls::Lay(registry, grid, p, u, command.tile_x0, command.tile_y0, command.tile_x1, command.tile_y1);
    if (pieces.empty()) return;
    for (Entity b : builders) {
        // Each builder starts at the piece nearest to itself: from x = 0, with pieces at x = 3 and
        // x = 5 on the same row, it takes the one at 3. At equal distance the earlier piece in the
        // list stays. Two builders may get the same piece.
        const Components::Vector2D from = registry.Get<Components::Transform>(b).position;
        Entity nearest = kNull;
        Core::Fixed32 best;
        for (Entity piece : pieces) {
            const Components::Vector2D to = registry.Get<Components::Transform>(piece).position;
            const Core::Fixed32 dx = to.x - from.x, dy = to.y - from.y;
            const Core::Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
            if (nearest == kNull || d < best) {
                nearest = piece;
                best = d;
            }
        }
        PutToWork(registry, b, nearest);
    }
}

void OnGate(Registry& registry, Physics::Grid& grid, const Core::GateCommand& command) {
    const Entity g = Named(command.gate);
    if (!Owns(registry, g, command.player)) return;
    // A nonzero value locks and zero unlocks, so repeating an order asks for the same state again
    // rather than toggling it.
    Walls::SetLocked(registry, grid, g, command.locked != 0);
}

void OnRepair(Registry& registry, Physics::Grid&, const Core::RepairCommand& command) {
    const Entity t = Named(command.target);
    if (!registry.Valid(t) || command.units.size() > kMaxCommandUnits) return;
    const Components::Building* building = registry.TryGet<Components::Building>(t);
    // Worked out once, before the loop, so the whole group is treated alike even if the first
    // worker's order changes the building.
    const bool foundation = building && building->complete == 0;
    for (Core::EntityId raw : command.units) {
        const Entity unit = Named(raw);
        if (!Commands(registry, unit, command.player)) continue;
        const Components::Worker* worker = registry.TryGet<Components::Worker>(unit);
        if (!worker || worker->own_unit != -1) continue;
        // An unfinished building is built on, not repaired, and only by its owner's villagers. For
        // another player's foundation nothing happens, as the repair branch isn't tried. For other
        // targets CanRepair decides for each unit.
        if (foundation) {
            if (Owns(registry, t, command.player)) PutToWork(registry, unit, t);
        } else if (Repairs::CanRepair(registry, unit, t)) {
            Repair(registry, unit, t);
        }
    }
}

void OnDropOff(Registry& registry, Physics::Grid&, const Core::DropOffCommand& command) {
    const Entity w = Named(command.worker);
    const Entity d = Named(command.drop_site);
    // Both tests come before any change, so a worker sent to a site that doesn't take its load
    // carries on with its present job.
    if (!Commands(registry, w, command.player) || !DropSites::Takes(registry, w, d)) return;
    // The old job is dropped while target and site still hold it; the assignments below then
    // overwrite them. The Worker is fetched after this call and the path removal, so the reference
    // is fresh.
    DropCurrentJob(registry, w);
    registry.Remove<Components::Path>(w);
    Components::Worker& worker = registry.Get<Components::Worker>(w);
    worker.felling = kNull;
    worker.felling_ms = 0;
    worker.target = kNull;
    worker.site = kNull;
    worker.drop_site = d;
    // Set along with the site, so that a drop-off by order can be told from one the worker chose
    // itself.
    worker.drop_ordered = 1;
    worker.state = kCarrying;
}

void OnBackToWork(Registry& registry, Physics::Grid& grid, const Core::BackToWorkCommand& command) {
    const Entity b = Named(command.building);
    if (!Owns(registry, b, command.player) || !registry.Has<Components::Garrison, Components::Building>(b)) return;
    // The list is moved out so that units which must stay can be pushed back into the garrison
    // during the loop without disturbing it. The clear is needed because a moved-from vector has
    // no guaranteed content.
    const std::vector<Entity> inside = std::move(registry.Get<Components::Garrison>(b).inside);
    registry.Get<Components::Garrison>(b).inside.clear();
    for (Entity unit : inside) {
        // Entities that no longer exist are not put back, so they drop out of the garrison here.
        if (!registry.Valid(unit)) continue;
        const Core::Rules::UnitRules* rules = Combat::DefendingRules(registry, unit);
        const Components::Garrisoned* held = registry.TryGet<Components::Garrisoned>(unit);
        // A unit without its holder's mark is left where it is, as if it were no villager.
        if (!rules || rules->unit_class != kVillagerClass || !held) {
            registry.Get<Components::Garrison>(b).inside.push_back(unit);
            continue;
        }
        // Copied before the removal, because held points into the component being removed; the
        // copy supplies the old work target and site afterwards.
        const Components::Garrisoned memory = *held;
        registry.Remove<Components::Garrisoned>(unit);
        Components::Vector2D door;
        // Without a free doorstep the villager keeps its place: the mark and the list entry are
        // both restored, and a later order can try again. With two soldiers and three villagers
        // inside and room for two, three units remain.
        if (Buildings::Doorstep(registry, grid, b, door, static_cast<uint8_t>(Navigation::LayerOf(registry, grid, unit)))) {
            registry.EmplaceOrReplace<Components::Transform>(unit, Components::Transform{door, door});
            GoBackToWork(registry, grid, unit, memory.workTarget, memory.workSite);
        } else {
            registry.Emplace<Components::Garrisoned>(unit, memory);
            registry.Get<Components::Garrison>(b).inside.push_back(unit);
        }
    }
}

} // namespace ECS::Orders::Handlers
