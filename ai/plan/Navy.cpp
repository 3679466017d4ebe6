// AI::Navy: idle fishing ships back to work, and empty transports out looking for an enemy shore
// none has been seen. War boats belong to the military planner, villagers to the economy planner.
#include "ai/plan/Planners.h"

#include "ai/script/Strategic.h"
#include "core/RuleTables.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/units/DropSites.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace AI::Navy {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr std::int32_t kGatherTask = 5;
constexpr Lang::SN kDropReach = Lang::FindStrategic("sn-maximum-fish-boat-drop-distance");
static_assert(kDropReach >= 0);

// The ship's gather tasks name the resource: by unit id, or, for a task without one, by class.
bool Gathers(const Core::Rules::UnitRules& ship, std::int32_t unit, const Core::Rules::UnitRules* resource) {
  const std::int32_t n = std::clamp<std::int32_t>(ship.task_count, 0, Core::Rules::kMaxTasks);
  for (std::int32_t i = 0; i < n; ++i) {
    const Core::Rules::UnitTask& t = ship.tasks[static_cast<std::size_t>(i)];
    if (t.ActionType != kGatherTask) continue;
    if (t.UnitID == unit) return true;
    if (t.UnitID < 0 && resource && t.ClassID == resource->unit_class) return true;
  }
  return false;
}

// Some enemy building stands on a tile the seat (or a sharing ally) has explored.
bool EnemyBuildingKnown(const Turn& turn) {
  const ECS::Registry& r = turn.registry;
  bool found = false;
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building&, const C::Owner& o, const C::Transform& t) {
        if (found || o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
        if (!ECS::Combat::Alive(r, e)) return;
        found = Knowledge::Explored(turn, C::TileOf(t.position.x), C::TileOf(t.position.y));
      });
  return found;
}

// Across water no land search finds the enemy, and the army's ferry waits on a target: an idle empty
// transport sails to the nearest water nobody has seen until an enemy building has been.
void ScoutWithTransports(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const auto ferrying = [&](ECS::Entity t) {
    return std::any_of(turn.brain.groups.begin(), turn.brain.groups.end(), [&](const Group& g) {
      return std::find(g.transports.begin(), g.transports.end(), t) != g.transports.end();
    });
  };
  std::vector<ECS::Entity> idle;
  for (ECS::Entity t : turn.census.transports)
    if (r.Valid(t) && r.Has<C::Transform>(t) && Military::Idle(r, t) && ECS::Garrisons::Count(r, t) == 0 && !ferrying(t))
      idle.push_back(t);
  if (idle.empty() || EnemyBuildingKnown(turn)) return;
  for (ECS::Entity t : idle) {
    std::int32_t x = 0, y = 0;
    if (Scouting::NearestUnexploredWater(turn, t, x, y))
      Issue(turn, Core::MoveCommand{ECS::RawOf(t), Fixed32::FromInt(x), Fixed32::FromInt(y), turn.seat});
  }
}

} // namespace

void Run(Turn& turn) {
  ScoutWithTransports(turn);
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  const std::int32_t reach = turn.mind.strategic[static_cast<std::size_t>(kDropReach)];
  // Farther than any map, so the first reachable shoal always beats it.
  const Fixed32 far = Fixed32::FromRaw(std::int64_t{1} << 52);

  // Copied: a gather order may change the census's view of the ship.
  const std::vector<ECS::Entity> ships = turn.census.idleFishingShips;
  std::vector<ECS::Buildings::Bounds> docks;
  for (ECS::Entity ship : ships) {
    if (!r.Valid(ship)) continue;
    const C::Identity* id = r.TryGet<C::Identity>(ship);
    const C::Worker* worker = r.TryGet<C::Worker>(ship);
    const C::Transform* at = r.TryGet<C::Transform>(ship);
    if (!id || !worker || !at) continue;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, turn.seat, id->unit);
    if (!rules) continue;

    const std::int32_t boat = worker->own_unit;
    docks.clear();
    for (const Census::Site& s : turn.census.sites) {
      if (!s.complete || !ECS::DropSites::Accepts(data, s.unit, Core::ResourceType::Food, boat)) continue;
      const C::Transform* st = r.Valid(s.entity) ? r.TryGet<C::Transform>(s.entity) : nullptr;
      if (st) docks.push_back(ECS::Buildings::FootprintBounds(data, st->position, s.unit));
    }
    if (docks.empty()) continue;

    const std::uint8_t layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, ship));
    const int region = ECS::Navigation::RegionOf(r, turn.grid, ship);
    Fixed32 best = far;
    ECS::Entity chosen = ECS::kNull;
    r.View<C::Resource, C::Identity, C::Transform>().Each(
        [&](ECS::Entity e, const C::Resource& res, const C::Identity& rid, const C::Transform& t) {
          if (res.amount <= 0) return;
          if (!Gathers(*rules, rid.unit, data.Unit(rid.unit))) return;
          if (const C::Owner* o = r.TryGet<C::Owner>(e); o && o->player != 0 && o->player != turn.seat) return;
          Fixed32 drop = far;
          for (const ECS::Buildings::Bounds& box : docks) drop = std::min(drop, box.DistanceFrom(t.position));
          if (reach >= 0 && drop > Fixed32::FromInt(reach)) return;
          // Both roots are capped below 2^48 raw, so the sum cannot overflow.
          const Fixed32 cost = Economy::Distance(at->position, t.position) + Fixed32::FromRaw(drop.raw * 3);
          if (cost > best) return;
          if (!(cost < best) && chosen != ECS::kNull && ECS::RawOf(e) >= ECS::RawOf(chosen)) return;
          if (!Pathfinding::Approachable(turn.grid, region, C::TileOf(t.position.x), C::TileOf(t.position.y), layer))
            return;
          best = cost;
          chosen = e;
        });
    if (chosen != ECS::kNull) Issue(turn, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(chosen), turn.seat});
  }
}

} // namespace AI::Navy
