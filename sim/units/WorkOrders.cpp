// The economic orders; each handler is built with the economy, walls and buildings.
#include "sim/units/OrderHandlers.h"
#include "sim/units/Orders.h"

#include "core/FixedMath.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Walls.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <vector>

namespace ECS::Orders::Handlers {

namespace {

// The unit id a worker builds as: the male builder for a villager, else its own unit.
int32_t BuilderUnit(const Registry& registry, Entity worker) {
    const Components::Worker& w = registry.Get<Components::Worker>(worker);
    if (w.own_unit == -1) return Villagers::UnitId(Components::VillagerJob::Builder, false);
    const Components::Identity* id = registry.TryGet<Components::Identity>(worker);
    return id ? id->unit : -1;
}

} // namespace

void OnGather(Registry&, Physics::Grid&, const Core::GatherCommand&) {}
// Only the gate variant is carried out yet: the plain foundation comes with the worker loop.
void OnBuild(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command) {
    if (BuildGate(registry, grid, command)) return;
}

bool BuildGate(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command) {
    const Core::Rules::UnitRules* global = Core::Rules::Unit(command.unit_id);
    if (!global || !Walls::IsGate(command.unit_id) || global->stack_unit < 0) return false;
    const Entity w = Named(command.builder);
    const uint8_t p = command.player;
    if (!Commands(registry, w, p) || !registry.Has<Components::Worker>(w)) return true;
    const int32_t x = command.tile_x, y = command.tile_y;
    const int32_t gate = Walls::GateFor(registry, p, command.unit_id, x, y);
    const int32_t placed = Buildings::PlacedUnit(gate);

    Entity planned = kNull;
    registry.View<Components::Building, Components::Transform, Components::Identity, Components::Owner>().Each(
        [&](Entity e, const auto& b, const auto& t, const auto& id, const auto& o) {
            if (planned == kNull && b.complete == 0 && o.player == p && id.unit == placed &&
                Components::TileOf(t.position.x) == x && Components::TileOf(t.position.y) == y)
                planned = e;
        });
    if (planned != kNull) {
        PutToWork(registry, w, planned);
        return true;
    }

    const Core::Rules::UnitRules* found = Players::UnitOf(registry, p, command.unit_id);
    if (!found || found->enabled == 0) return true;
    const Core::Rules::UnitRules rules = *found;
    if (BuilderUnit(registry, w) != rules.train_loc) return true;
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
    if (command.builders.size() > kMaxCommandUnits) return;
    std::vector<Entity> builders;
    for (Core::EntityId raw : command.builders) {
        const Entity b = Named(raw);
        if (!Commands(registry, b, p)) continue;
        const Components::Worker* w = registry.TryGet<Components::Worker>(b);
        if (w && w->own_unit == -1) builders.push_back(b);
    }
    if (builders.empty()) return;
    const int32_t u = command.unit_id;
    if (!Walls::IsWall(u)) return;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, p, u);
    if (!rules || rules->enabled == 0 || rules->train_loc != Villagers::UnitId(Components::VillagerJob::Builder, false))
        return;
    if (!Players::Find(registry, p)) return;
    const std::vector<Entity> pieces =
        Walls::Lay(registry, grid, p, u, command.tile_x0, command.tile_y0, command.tile_x1, command.tile_y1);
    if (pieces.empty()) return;
    for (Entity b : builders) {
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
    Walls::SetLocked(registry, grid, g, command.locked != 0);
}

void OnRepair(Registry&, Physics::Grid&, const Core::RepairCommand&) {}
void OnDropOff(Registry&, Physics::Grid&, const Core::DropOffCommand&) {}
void OnBackToWork(Registry&, Physics::Grid&, const Core::BackToWorkCommand&) {}

} // namespace ECS::Orders::Handlers
