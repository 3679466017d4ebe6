// The orders that move units or set how they move and fight, and the walks the other orders share.
#include "sim/units/OrderHandlers.h"
#include "sim/units/Orders.h"

#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Registry.h"
#include "sim/movement/Formations.h"
#include "sim/movement/Navigation.h"
#include "sim/movement/Sharing.h"
#include "sim/units/Trade.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace ECS::Orders {

namespace {

using Components::Path;
using Components::Vector2D;
using Slots = std::vector<std::pair<Entity, Vector2D>>;

bool Before(Entity a, Entity b) { return RawOf(a) < RawOf(b); }

bool IsVillager(const Registry& registry, Entity e) {
    const Components::Worker* worker = registry.TryGet<Components::Worker>(e);
    return worker && worker->own_unit == -1;
}

// A Formation byte from a command may hold any value; only the four kinds lay slots.
bool KnownFormation(Core::Formation f) { return static_cast<uint8_t>(f) <= static_cast<uint8_t>(Core::Formation::Split); }

// A unit list a handler may read: not empty and not longer than any army.
bool UsableList(const std::vector<Core::EntityId>& units) { return !units.empty() && units.size() <= kMaxCommandUnits; }

// The slowest "speed" above 0 among the slots' units (rules of the unit each shows, under its rules
// player); 0 when none has one.
Core::Fixed32 GroupCap(const Registry& registry, const Slots& slots) {
    Core::Fixed32 cap;
    for (const auto& [e, spot] : slots) {
        const int32_t shown = Villagers::DisplayUnit(registry, e);
        if (shown < 0) continue;
        const Core::Rules::UnitRules* rules = Players::UnitOf(registry, Players::RulesPlayer(registry, e), shown);
        if (!rules || rules->speed.raw <= 0) continue;
        if (cap.raw == 0 || rules->speed < cap) cap = rules->speed;
    }
    return cap;
}

void CapPath(Registry& registry, Entity e, Core::Fixed32 cap) {
    if (Path* path = registry.TryGet<Path>(e)) path->speedCap = cap;
}

// Walking a plain move: a walk under way that is not a worker's approach or a fighter's chase.
bool WalkingPlainMove(const Registry& registry, Entity e) {
    const Path* path = registry.TryGet<Path>(e);
    if (!path || !path->destinationSet) return false;
    if (const Components::Worker* worker = registry.TryGet<Components::Worker>(e); worker && worker->state > 1)
        return false;
    const Components::Combat* combat = registry.TryGet<Components::Combat>(e);
    return !combat || combat->target == kNull;
}

} // namespace

namespace {

Navigation::SharedWalks& StepWalks(Registry& registry) {
    Navigation::SharedWalks* shared = registry.Ctx().Find<Navigation::SharedWalks>();
    return shared ? *shared : registry.Ctx().Emplace<Navigation::SharedWalks>();
}

// A walk put off: it stands with its order kept until WalkOnWaiting sends it.
Path Waiting(Vector2D point) {
    Path path;
    path.destination = point;
    path.destinationSet = 1;
    return path;
}

// The walk of WalkTo once the unit's job is dropped.
void Send(Registry& registry, Physics::Grid& grid, Entity u, Vector2D start, Vector2D point,
          const std::vector<Entity>* marching, std::vector<Navigation::MarchShare>* march) {
    WalkTally* tally = registry.Ctx().Find<WalkTally>();
    // Once the step's search is spent a walk waits untried (a march still joins its own): the routes of
    // this step stay for it to join in the next (Survey), where it comes first.
    Navigation::SharedWalks& step = StepWalks(registry);
    const bool spent = step.spent >= kStepSearchTiles;
    const auto wait = [&] {
        Path path = Waiting(point);
        ++step.waiting;
        Navigation::HaltAhead(registry);  // spent before this step's plan began, too
        if (tally) ++tally->waited;
        path.sent = 1;
        registry.EmplaceOrReplace<Path>(u, std::move(path));
    };
    if (spent && !march) return wait();
    // A plain walk planned ahead knows its goal, and maybe its route searched.
    const Navigation::Foreseen seen = marching ? Navigation::Foreseen{} : Navigation::Foresee(registry, grid, u, point);
    // A walk the plan does not answer for searches the map itself: never beside the searches still running.
    if (!seen.known) Navigation::FinishAhead(registry);
    const Vector2D goal = seen.known ? seen.goal : Navigation::Toward(registry, grid, u, point);
    if (tally && seen.known) ++tally->foreseen;
    Path path;
    if (const Navigation::SharedJoin join = spent      ? Navigation::SharedJoin{}
                                            : seen.exact ? seen.shared
                                                         : Navigation::SharedWalkFor(registry, grid, u, goal, seen.closed);
        join.path) {
        path = Navigation::Joined(join);
        if (tally) ++tally->shared;
    } else if (march && Navigation::MarchJoin(registry, grid, u, goal, *march, path)) {
        if (tally) ++tally->shared;
    } else if (spent) {
        return wait();
    } else {
        if (!seen.searched) Navigation::FinishAhead(registry);
        path = Navigation::Route(registry, grid, u, start, goal, kNull, Core::Fixed32{}, marching);
        step.spent += Navigation::LastExpansions(registry);
        if (step.spent >= kStepSearchTiles) Navigation::HaltAhead(registry);
        if (tally) ++tally->routed;
        if (!path.waypoints.empty())
            Navigation::ShareWalk(registry, grid, u, goal, path, seen.exact ? seen.run : 0, seen.exact ? seen.place : -1);
        if (march) Navigation::MarchShared(registry, grid, u, path, *march);
    }
    path.sent = 1;
    registry.EmplaceOrReplace<Path>(u, std::move(path));
}

} // namespace

bool WalkTo(Registry& registry, Physics::Grid& grid, Entity u, Vector2D point, const std::vector<Entity>* marching,
            std::vector<Navigation::MarchShare>* march) {
    const Components::Transform* at = registry.TryGet<Components::Transform>(u);
    if (!at || registry.Has<Components::Building>(u) || Packing::Busy(registry, u)) return false;
    DropCurrentJob(registry, u);
    Send(registry, grid, u, at->position, point, marching, march);
    return true;
}

void WalkOnWaiting(Registry& registry, Physics::Grid& grid) {
    std::vector<Entity> waiting;
    registry.View<Components::Transform, Path>().Each([&](Entity e, Components::Transform&, Path& path) {
        if (Components::PutOff(path)) waiting.push_back(e);
    });
    if (waiting.empty()) return;
    // Mostly in order already (the store keeps the order walks first had paths in), and thousands long
    // after a large order: tried before it is sorted, each step.
    const auto before = [](Entity a, Entity b) { return RawOf(a) < RawOf(b); };
    if (!std::is_sorted(waiting.begin(), waiting.end(), before)) std::sort(waiting.begin(), waiting.end(), before);
    // Past their share the rest wait on, untried: their next try meets this step's routes kept. Not
    // planned ahead: a plan of every walk waiting, each step, costs more than the few searches it takes.
    for (size_t k = 0; k < waiting.size(); ++k) {
        Navigation::SharedWalks& step = StepWalks(registry);
        if (step.spent >= kWaitingSearchTiles) {
            step.waiting += static_cast<int>(waiting.size() - k);
            break;
        }
        const Entity e = waiting[k];
        const Path& path = registry.Get<Path>(e);
        const Vector2D point = path.destination;
        const Core::Fixed32 cap = path.speedCap;
        Send(registry, grid, e, registry.Get<Components::Transform>(e).position, point, nullptr, nullptr);
        CapPath(registry, e, cap);
    }
}

namespace {

// The walk of a plain Move command: an admissible order to a unit of the issuer's, not in a formation.
std::optional<std::pair<Entity, Vector2D>> PlainWalk(const Registry& registry, const Physics::Grid& grid,
                                                     const Core::Command& command) {
    const Core::MoveCommand* move = std::get_if<Core::MoveCommand>(&command);
    if (!move || !Admissible(grid, command)) return std::nullopt;
    const Entity unit = Named(move->unit);
    if (!Commands(registry, unit, move->player) || registry.Has<Components::InFormation>(unit)) return std::nullopt;
    return std::pair{unit, Vector2D{move->x, move->y}};
}

} // namespace

void StartAhead(Registry& registry, const Physics::Grid& grid, const std::vector<Core::Command>& commands) {
    std::vector<std::pair<Entity, Vector2D>> walks;
    for (const Core::Command& command : commands)
        if (const auto walk = PlainWalk(registry, grid, command)) walks.push_back(*walk);
    // Past the step's allowance the walks wait untried: nothing to search ahead for them.
    const int left = kStepSearchTiles - StepWalks(registry).spent;
    if (left > 0) Navigation::StartAhead(registry, grid, walks, left);
}

void AwaitAhead(Registry& registry, const Physics::Grid& grid, const Core::Command& command) {
    if (!Navigation::AheadUnderway(registry)) return;
    // A plain Move command planned as it stands is carried out from the plan; anything else may read or
    // change what the searches read.
    const auto walk = PlainWalk(registry, grid, command);
    if (walk && Navigation::AwaitWalk(registry, walk->first, walk->second)) return;
    Navigation::FinishAhead(registry);
}

void MarchInFormation(Registry& registry, Physics::Grid& grid, const std::vector<Core::EntityId>& units, Vector2D point,
                      Core::Formation formation, uint8_t player) {
    if (!UsableList(units)) return;
    std::vector<Entity> expanded;
    std::vector<int32_t> groupsMet;
    Core::Formation groupKind = formation;
    for (Core::EntityId id : units) {
        const Entity e = Named(id);
        const Components::InFormation* member = registry.Valid(e) ? registry.TryGet<Components::InFormation>(e) : nullptr;
        if (!member) {
            expanded.push_back(e);
            continue;
        }
        if (std::find(groupsMet.begin(), groupsMet.end(), member->group) != groupsMet.end()) continue;
        groupsMet.push_back(member->group);
        groupKind = member->formation;
        const std::vector<Entity> all = Formations::Members(registry, e);
        expanded.insert(expanded.end(), all.begin(), all.end());
    }
    const Core::Formation kind = groupsMet.size() == 1 ? groupKind : formation;
    std::sort(expanded.begin(), expanded.end(), Before);
    expanded.erase(std::unique(expanded.begin(), expanded.end()), expanded.end());

    std::vector<Entity> villagers, others, kept;
    for (Entity e : expanded) {
        if (!Commands(registry, e, player)) continue;
        (IsVillager(registry, e) ? villagers : others).push_back(e);
        kept.push_back(e);
    }
    if (kept.empty()) return;
    // Route searches ignore the marchers' own bodies; kept is in ascending order, as Route asks.

    // The members follow one another's routes to their own slots where they can.
    std::vector<Navigation::MarchShare> routes;
    for (const auto& [e, spot] : Formations::Layout(registry, villagers, point, Core::Formation::Line))
        WalkTo(registry, grid, e, spot, &kept, &routes);
    const Slots slots = Formations::Layout(registry, others, point, kind);
    const Core::Fixed32 cap = GroupCap(registry, slots);
    for (const auto& [e, spot] : slots)
        if (WalkTo(registry, grid, e, spot, &kept, &routes)) CapPath(registry, e, cap);
}

void WalkOnToWaypoints(Registry& registry, Physics::Grid& grid) {
    const Storage<Components::Waypoints>* storage = registry.FindStorage<Components::Waypoints>();
    if (!storage || storage->Empty()) return;
    std::vector<Entity> queued(storage->Entities().begin(), storage->Entities().end());
    std::sort(queued.begin(), queued.end(), Before);
    for (Entity e : queued) {
        const Components::Waypoints* found = registry.TryGet<Components::Waypoints>(e);
        if (!found) continue;
        if (const Path* path = registry.TryGet<Path>(e); path && path->destinationSet) continue;
        Components::Waypoints queue = *found;
        // A count read from a saved game may exceed the array.
        queue.count = std::min(queue.count, Components::Waypoints::kMax);
        if (queue.count == 0) {
            registry.Remove<Components::Waypoints>(e);
            continue;
        }
        const Vector2D next = queue.points[0];
        std::move(queue.points.begin() + 1, queue.points.begin() + queue.count, queue.points.begin());
        --queue.count;
        queue.points[queue.count] = Vector2D{};
        WalkTo(registry, grid, e, next);
        CapPath(registry, e, queue.speed_cap);
        registry.EmplaceOrReplace<Components::Waypoints>(e, queue);
    }
}

void FollowRally(Registry& registry, Physics::Grid& grid, Entity unit, Vector2D point, Entity target) {
    if (!registry.Valid(unit)) return;
    if (GatherFrom(registry, unit, target)) return;
    if (Trade::CanTrade(registry, unit, target)) {
        Trade::Start(registry, grid, unit, target);
        const Components::Trader* trader = registry.TryGet<Components::Trader>(unit);
        if (trader && trader->active) return;
    }
    WalkTo(registry, grid, unit, point);
}

namespace Handlers {

void OnMove(Registry& registry, Physics::Grid& grid, const Core::MoveCommand& command) {
    const Entity unit = Named(command.unit);
    if (!Commands(registry, unit, command.player)) return;
    const Vector2D point{command.x, command.y};
    if (const Components::InFormation* member = registry.TryGet<Components::InFormation>(unit)) {
        std::vector<Core::EntityId> group;
        for (Entity e : Formations::Members(registry, unit)) group.push_back(RawOf(e));
        MarchInFormation(registry, grid, group, point, member->formation, command.player);
        return;
    }
    WalkTo(registry, grid, unit, point, Navigation::Marching(registry));
}

void OnFormationMove(Registry& registry, Physics::Grid& grid, const Core::FormationMoveCommand& command) {
    if (!KnownFormation(command.formation)) return;
    MarchInFormation(registry, grid, command.units, {command.x, command.y}, command.formation, command.player);
}

void OnWaypoint(Registry& registry, Physics::Grid& grid, const Core::WaypointCommand& command) {
    if (!UsableList(command.units) || !KnownFormation(command.formation)) return;
    const Vector2D point{command.x, command.y};
    std::vector<Entity> villagers, others, seen;
    for (Core::EntityId id : command.units) {
        const Entity e = Named(id);
        if (!Commands(registry, e, command.player)) continue;
        // A unit named twice queues the point once.
        if (std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
        seen.push_back(e);
        (IsVillager(registry, e) ? villagers : others).push_back(e);
    }
    const Slots villagerSlots = Formations::Layout(registry, villagers, point, Core::Formation::Line);
    Slots otherSlots;
    Core::Fixed32 cap;
    if (others.size() == 1) {
        otherSlots.emplace_back(others.front(), point);
    } else if (others.size() > 1) {
        otherSlots = Formations::Layout(registry, others, point, command.formation);
        if (otherSlots.size() >= 2) cap = GroupCap(registry, otherSlots);
    }
    auto queue = [&](Entity u, Vector2D spot, Core::Fixed32 slotCap, bool capped) {
        if (Components::Waypoints* waypoints = registry.TryGet<Components::Waypoints>(u)) {
            if (waypoints->count < Components::Waypoints::kMax) waypoints->points[waypoints->count++] = spot;
            if (capped) waypoints->speed_cap = slotCap;
            return;
        }
        Components::Waypoints made;
        made.speed_cap = slotCap;
        if (WalkingPlainMove(registry, u)) {
            made.points[0] = spot;
            made.count = 1;
        } else {
            if (!WalkTo(registry, grid, u, spot)) return;
            if (capped) CapPath(registry, u, slotCap);
        }
        registry.EmplaceOrReplace<Components::Waypoints>(u, made);
    };
    for (const auto& [u, spot] : villagerSlots) queue(u, spot, Core::Fixed32{}, false);
    for (const auto& [u, spot] : otherSlots) queue(u, spot, cap, true);
}

void OnStop(Registry& registry, Physics::Grid&, const Core::StopCommand& command) {
    const Entity unit = Named(command.unit);
    if (!Commands(registry, unit, command.player)) return;
    if (registry.Has<Components::Transforming>(unit)) {
        registry.Remove<Components::Transforming>(unit);
        Packing::ArmFor(registry, unit);
    } else {
        registry.Remove<Components::Assaulting>(unit);
    }
    DropCurrentJob(registry, unit);
    registry.Remove<Path>(unit);
}

void OnStance(Registry& registry, Physics::Grid&, const Core::StanceCommand& command) {
    const Entity unit = Named(command.unit);
    if (command.stance >= Components::kStanceCount || !Owns(registry, unit, command.player)) return;
    Components::Combat* combat = registry.TryGet<Components::Combat>(unit);
    if (!combat) return;
    combat->stance = command.stance;
    if (command.stance == static_cast<uint8_t>(Components::Stance::Passive)) {
        combat->state = 0;
        combat->target = kNull;
        combat->ordered = 0;
    }
}

void OnRally(Registry& registry, Physics::Grid&, const Core::RallyCommand& command) {
    const Entity building = Named(command.building);
    if (!Owns(registry, building, command.player) || !registry.Has<Components::Building>(building)) return;
    const Entity target = Named(command.target);
    if (target == building) {
        registry.Remove<Components::RallyPoint>(building);
        return;
    }
    registry.EmplaceOrReplace<Components::RallyPoint>(
        building, Components::RallyPoint{.point = {command.x, command.y}, .target = registry.Valid(target) ? target : kNull});
}

} // namespace Handlers

} // namespace ECS::Orders
