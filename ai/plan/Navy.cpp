// AI::Navy: idle fishing ships back to work, empty transports out looking for an enemy shore none has
// been seen, and the ferry that carries a land army across in round trips. War boats belong to the
// military planner, villagers to the economy planner.
#include "ai/plan/Planners.h"

#include "ai/plan/Weigh.h"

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
#include "sim/CombatComponents.h"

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

// Some enemy building the test passes stands on a tile the seat (or a sharing ally) has explored.
template <class Test>
bool KnownEnemyBuilding(const Turn& turn, Test&& test) {
  const ECS::Registry& r = turn.registry;
  bool found = false;
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building&, const C::Owner& o, const C::Transform& t) {
        if (found || o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
        if (!ECS::Combat::Alive(r, e)) return;
        found = Knowledge::Explored(turn, C::TileOf(t.position.x), C::TileOf(t.position.y)) && test(e);
      });
  return found;
}

bool EnemyBuildingKnown(const Turn& turn) {
  return KnownEnemyBuilding(turn, [](ECS::Entity) { return true; });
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


// ---- The ferry --------------------------------------------------------------------------------------

constexpr std::int32_t kBoardRounds = 90, kLandRounds = 240;
constexpr std::int32_t kWallClass = 27, kGateClass = 39, kFarmClass = 49;
// Soldiers a crossing waits for on its own shore, unless the population has no room for more.
constexpr std::size_t kMuster = 10;
constexpr std::int32_t kMostTrips = 16;
// Soldiers left at home while a beaten side is razed over the water who are worth a crossing.
constexpr std::size_t kStrandedParty = 5;
constexpr std::int32_t kResendRounds = 8;

bool Placed(const ECS::Registry& r, ECS::Entity e) { return r.Valid(e) && r.Has<C::Transform>(e); }

std::int32_t RegionOf(const Turn& turn, ECS::Entity e) { return ECS::Navigation::RegionOf(turn.registry, turn.grid, e); }

// Still on the shore the crossing set out from: while a group is ferried, its otherwise unused spare
// holds 1 + the land region it set out from. A crossing with no
// shore recorded is carried in one trip: those on the map are at home while it boards, across after.
bool AtHome(const Turn& turn, const Group& g, ECS::Entity e) {
  if (!Placed(turn.registry, e)) return false;
  if (g.spare <= 0) return g.ferry == 1;
  return RegionOf(turn, e) == g.spare - 1;
}

// The known enemy building nearest the point that keeps its owner in the game (walls, gates and fields
// do not): the first shore a crossing meets is most often a dock's. One that can be walked to from
// the home shore (a castle raised on home's own island the army will not storm) is no crossing's
// target: a trip aimed at it lands on home's shore again, trip after trip. Smaller entity on a tie;
// null when none is known.
ECS::Entity NearestEnemyBuilding(const Turn& turn, C::Vector2D from, std::int32_t home = -1, std::uint8_t layer = 0) {
  const ECS::Registry& r = turn.registry;
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building&, const C::Owner& o, const C::Transform& t) {
        if (o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
        if (!ECS::Combat::Alive(r, e)) return;
        const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, e);
        const std::int32_t cls = rules ? rules->unit_class : -1;
        if (cls == kWallClass || cls == kGateClass || cls == kFarmClass) return;
        const Fixed32 d = Economy::Distance(from, t.position);
        if (best != ECS::kNull && (d > bestD || (d == bestD && ECS::RawOf(e) > ECS::RawOf(best)))) return;
        if (!Knowledge::Explored(turn, C::TileOf(t.position.x), C::TileOf(t.position.y))) return;
        if (home >= 0 && Military::Reaches(turn, layer, home, e)) return;
        best = e;
        bestD = d;
      });
  return best;
}

// Whether some known enemy building that keeps its owner in the game can be walked to from the region.
bool ReachesAnEnemyBuilding(const Turn& turn, std::uint8_t layer, std::int32_t region) {
  return KnownEnemyBuilding(turn, [&](ECS::Entity e) {
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(turn.registry, e);
    const std::int32_t cls = rules ? rules->unit_class : -1;
    return cls != kWallClass && cls != kGateClass && cls != kFarmClass && Military::Reaches(turn, layer, region, e);
  });
}

// Members still on the home shore and not on their way aboard, and those a trip put on a bar of land
// that reaches neither our town nor anything of the enemy's: they stood there for the rest of the game
// (eight of a finish's soldiers, seven minutes) while the trips went by.
std::vector<ECS::Entity> StillHome(const Turn& turn, const Group& g) {
  const ECS::Registry& r = turn.registry;
  std::vector<std::pair<std::int32_t, bool>> bars;  // land regions looked at: whether each is a bar
  const auto onBar = [&](ECS::Entity e) {
    if (g.spare <= 0 || g.gatherTries <= 0 || !Placed(r, e) || !Placed(r, g.target)) return false;
    const std::int32_t region = RegionOf(turn, e);
    if (region < 0) return false;
    for (const auto& [seen, bar] : bars)
      if (seen == region) return bar;
    const auto layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, e));
    const ECS::Entity centre = turn.census.townCentre;
    const bool bar = (centre == ECS::kNull || !Military::Reaches(turn, layer, region, centre)) &&
                     !ReachesAnEnemyBuilding(turn, layer, region);
    bars.emplace_back(region, bar);
    return bar;
  };
  std::vector<ECS::Entity> out;
  for (ECS::Entity e : g.members)
    if ((AtHome(turn, g, e) || onBar(e)) && !r.Has<C::Boarding>(e)) out.push_back(e);
  return out;
}

// The members still on their way into the transport.
std::int64_t Called(const ECS::Registry& r, const Group& g, ECS::Entity t) {
  return std::count_if(g.members.begin(), g.members.end(), [&](ECS::Entity e) {
    const C::Boarding* b = r.Valid(e) ? r.TryGet<C::Boarding>(e) : nullptr;
    return b && b->holder == t;
  });
}

// Every member still on the home shore that is not on its way aboard is sent into the nearest of the
// group's transports with room (the first listed on a tie), so that each hull fetches those beside it
// and none sails the length of the shore for one soldier; the count sent. With emptyOnly, only hulls
// with nobody aboard and no landing under way take anyone: the others are carrying a trip over.
std::size_t BoardTrip(Turn& turn, Group& g, bool emptyOnly = false) {
  const ECS::Registry& r = turn.registry;
  std::vector<std::int64_t> room;
  for (ECS::Entity t : g.transports) {
    const Core::Rules::UnitRules* rules = ECS::Combat::Alive(r, t) ? ECS::Combat::DefendingRules(r, t) : nullptr;
    std::int64_t free = (rules ? rules->garrison : 0) - ECS::Garrisons::Count(r, t);
    if (emptyOnly && (ECS::Garrisons::Count(r, t) > 0 || r.Has<C::Landing>(t))) free = 0;
    room.push_back(free - Called(r, g, t));
  }
  std::size_t sent = 0;
  for (ECS::Entity e : StillHome(turn, g)) {
    const C::Vector2D at = r.Get<C::Transform>(e).position;
    std::size_t pick = room.size();
    Fixed32 best;
    for (std::size_t i = 0; i < room.size(); ++i) {
      if (room[i] <= 0 || !Placed(r, g.transports[i])) continue;
      const Fixed32 d = Economy::Distance(at, r.Get<C::Transform>(g.transports[i]).position);
      if (pick == room.size() || d < best) {
        pick = i;
        best = d;
      }
    }
    if (pick == room.size()) break;
    Issue(turn, Core::GarrisonCommand{ECS::RawOf(e), ECS::RawOf(g.transports[pick]), turn.seat});
    --room[pick];
    ++sent;
  }
  return sent;
}

bool Boarding(const ECS::Registry& r, const Group& g) {
  return std::any_of(g.members.begin(), g.members.end(), [&](ECS::Entity e) {
    const C::Boarding* b = r.Valid(e) ? r.TryGet<C::Boarding>(e) : nullptr;
    return b && std::find(g.transports.begin(), g.transports.end(), b->holder) != g.transports.end();
  });
}

bool Loaded(const ECS::Registry& r, const Group& g) {
  return std::any_of(g.transports.begin(), g.transports.end(), [&](ECS::Entity t) { return ECS::Garrisons::Count(r, t) > 0; });
}

// The carrying is over: those across stay the group's and form again there, those at home go free.
Ferried Finish(const Turn& turn, Group& g) {
  const ECS::Registry& r = turn.registry;
  std::vector<ECS::Entity> across, home;
  for (ECS::Entity e : g.members) {
    if (AtHome(turn, g, e)) home.push_back(e);
    else if (Placed(r, e)) across.push_back(e);
  }
  g.transports.clear();
  g.ferry = 0;
  g.ferryRounds = 0;
  g.spare = 0;
  if (across.empty()) {
    g.members = std::move(home);
    return Ferried::Failed;
  }
  g.members = std::move(across);
  g.size = static_cast<std::int32_t>(g.members.size());
  g.target = ECS::kNull;
  return Ferried::Landed;
}

// Every group on the shore of the region not yet under way, and the free soldiers there, join the
// crossing: the army sails as one, and soldiers trained while it is ferried follow on its next trip.
void TakeIn(Turn& turn, Group& g, std::int32_t region) {
  const ECS::Registry& r = turn.registry;
  const auto here = [&](ECS::Entity e) { return Placed(r, e) && RegionOf(turn, e) == region; };
  for (Group& other : turn.brain.groups) {
    if (&other == &g || other.ferry != 0 || other.state == 1) continue;
    std::vector<ECS::Entity> stay;
    for (ECS::Entity e : other.members) (here(e) ? g.members : stay).push_back(e);
    other.members = std::move(stay);
  }
  for (ECS::Entity e : Military::Free(turn, false))
    if (here(e) && e != turn.census.scout) g.members.push_back(e);
  g.size = static_cast<std::int32_t>(g.members.size());
}

// Every transport of the seat no other group holds, with room, joins the group's: those trained while
// the army crosses carry it too. An empty transport out looking for the enemy's shore is called back.
void TakeTransports(const Turn& turn, Group& g) {
  const ECS::Registry& r = turn.registry;
  const auto taken = [&](ECS::Entity t) {
    return std::any_of(turn.brain.groups.begin(), turn.brain.groups.end(), [&](const Group& o) {
      return std::find(o.transports.begin(), o.transports.end(), t) != o.transports.end();
    });
  };
  for (ECS::Entity t : turn.census.transports) {
    if (!Placed(r, t) || (!Military::Idle(r, t) && ECS::Garrisons::Count(r, t) > 0) || taken(t)) continue;
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, t);
    if ((rules ? rules->garrison : 0) - ECS::Garrisons::Count(r, t) > 0) g.transports.push_back(t);
  }
}

// Board, with the muster given.
bool BoardWith(Turn& turn, Group& g, std::size_t muster) {
  const ECS::Registry& r = turn.registry;
  const ECS::Entity lead = Military::Lead(turn, g);
  if (lead == ECS::kNull) return false;
  g.transports.clear();
  TakeTransports(turn, g);
  if (g.transports.empty()) return false;

  // The army crosses as one: every group on this shore not yet under way, and the free soldiers here,
  // join the one that sails first.
  const std::int32_t region = RegionOf(turn, lead);
  TakeIn(turn, g, region);

  const bool capped = turn.census.populationUsed >= std::min(turn.census.populationCapacity, turn.census.populationLimit);
  if (g.members.size() < muster && !capped) {
    g.transports.clear();
    g.since = turn.clock;  // forms again at home rather than wandering off
    return false;
  }
  const auto layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, lead));
  const ECS::Entity shore = NearestEnemyBuilding(turn, r.Get<C::Transform>(lead).position, region, layer);
  if (shore != ECS::kNull) g.target = shore;
  g.spare = region + 1;
  g.gatherTries = 0;
  g.ferry = 1;
  g.ferryRounds = 0;
  if (BoardTrip(turn, g) > 0) return true;
  g.ferry = 0;
  g.spare = 0;
  g.transports.clear();
  return false;
}

// The land regions other than home that a soldier can walk to the target from: those round a
// building's footprint, a unit's own.
std::vector<int> TargetLand(const Turn& turn, ECS::Entity target, std::int32_t home) {
  const ECS::Registry& r = turn.registry;
  const C::Transform& t = r.Get<C::Transform>(target);
  const int tx = C::TileOf(t.position.x), ty = C::TileOf(t.position.y);
  int lo = -1, hi = 1;
  if (r.Has<C::Building>(target)) {
    const C::Identity* id = r.TryGet<C::Identity>(target);
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(ECS::Data::Of(r), id ? id->unit : -1);
    lo = f.minX - 1;
    hi = f.maxX + 1;
    if (hi - lo > 16) return {};
  }
  std::vector<int> out;
  for (int dy = lo; dy <= hi; ++dy)
    for (int dx = lo; dx <= hi; ++dx) {
      const int region = Pathfinding::RegionAt(turn.grid, tx + dx, ty + dy, 0);
      if (region >= 0 && region != home && std::find(out.begin(), out.end(), region) == out.end()) out.push_back(region);
    }
  return out;
}

// The tiles within 30 of a point on either axis, nearest first, ties in row order: the first that
// passes a test is the one a scan of the square in rows keeping the strictly nearer would keep, and
// a landing found near its target stops there (after a failed trip the square was read twice whole).
struct Offset {
  int dx = 0, dy = 0;
};
constexpr int kLandingReach = 30;

const std::vector<Offset>& NearestFirst() {
  static const std::vector<Offset> order = [] {
    std::vector<Offset> out;
    for (int dy = -kLandingReach; dy <= kLandingReach; ++dy)
      for (int dx = -kLandingReach; dx <= kLandingReach; ++dx) out.push_back({dx, dy});
    const auto d = [](const Offset& o) { return o.dx * o.dx + o.dy * o.dy; };
    std::stable_sort(out.begin(), out.end(), [&](const Offset& a, const Offset& b) { return d(a) < d(b); });
    return out;
  }();
  return order;
}

// A strait can be narrow enough that the water nearest the target touches home's own shore too, and
// a landing aimed at the target then puts the trip back at home, trip after trip. There, once a trip
// has landed and nobody is over, the next is aimed at the shore tile of the target's land nearest it,
// away from home's land, on the transports' water; the target's point when none lies within 30 tiles.
C::Vector2D AwayFromHome(const Turn& turn, const Group& g, C::Vector2D point) {
  const ECS::Registry& r = turn.registry;
  if (g.spare <= 0 || g.gatherTries <= 0 || !Placed(r, g.target)) return point;
  ECS::Entity hull = ECS::kNull;
  for (ECS::Entity t : g.transports)
    if (Placed(r, t)) {
      hull = t;
      break;
    }
  if (hull == ECS::kNull) return point;
  const std::int32_t home = g.spare - 1;
  const std::vector<int> land = TargetLand(turn, g.target, home);
  if (land.empty()) return point;
  const auto water = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, hull));
  const int sea = RegionOf(turn, hull);
  if (sea < 0) return point;
  const C::Transform& at = r.Get<C::Transform>(g.target);
  const int px = C::TileOf(at.position.x), py = C::TileOf(at.position.y);
  const auto any = [](int x, int y, int reach, auto&& test) {
    for (int j = -reach; j <= reach; ++j)
      for (int i = -reach; i <= reach; ++i)
        if (test(x + i, y + j)) return true;
    return false;
  };
  const auto onSea = [&](int x, int y) { return Pathfinding::RegionAt(turn.grid, x, y, water) == sea; };
  const auto atHome = [&](int x, int y) { return Pathfinding::RegionAt(turn.grid, x, y, 0) == home; };
  const auto onLand = [&](int x, int y) { return Pathfinding::RegionAt(turn.grid, x, y, 0) >= 0; };
  // Where a landing at the target comes ashore: the sea tile nearest it beside land. Away from home's
  // land, nobody over means the trip died there, and it is sent where it was.
  const std::vector<Offset>& near = NearestFirst();
  const auto drop = std::find_if(near.begin(), near.end(), [&](const Offset& o) {
    return onSea(px + o.dx, py + o.dy) && any(px + o.dx, py + o.dy, 1, onLand);
  });
  if (drop == near.end() || !any(px + drop->dx, py + drop->dy, 2, atHome)) return point;
  const auto shore = std::find_if(near.begin(), near.end(), [&](const Offset& o) {
    const int x = px + o.dx, y = py + o.dy;
    const int region = Pathfinding::RegionAt(turn.grid, x, y, 0);
    if (region < 0 || std::find(land.begin(), land.end(), region) == land.end()) return false;
    return any(x, y, 1, onSea) && !any(x, y, 3, atHome);
  });
  if (shore == near.end()) return point;
  return {Fixed32::FromInt(px + shore->dx), Fixed32::FromInt(py + shore->dy)};
}

// Every trip lands beside those already over who can walk to the target: a landing put on a bar of
// land by the target's shore is not followed there. With no target known, beside any over.
C::Vector2D LandingPoint(const Turn& turn, const Group& g, C::Vector2D point) {
  const ECS::Registry& r = turn.registry;
  const bool aimed = Placed(r, g.target);
  for (ECS::Entity e : g.members) {
    if (g.spare <= 0 || !Placed(r, e) || AtHome(turn, g, e)) continue;
    const auto layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, e));
    if (aimed && !Military::Reaches(turn, layer, RegionOf(turn, e), g.target)) continue;
    return r.Get<C::Transform>(e).position;
  }
  return AwayFromHome(turn, g, point);
}

} // namespace

bool Board(Turn& turn, Group& g) { return BoardWith(turn, g, kMuster); }

bool FerryStranded(Turn& turn, const std::vector<ECS::Entity>& stranded) {
  if (stranded.size() < kStrandedParty || turn.census.transports.empty()) return false;
  for (const Group& g : turn.brain.groups)
    if (g.ferry != 0) return false;
  // Listed first, so that the free soldiers the boarding takes in are not these again.
  std::vector<Group>& groups = turn.brain.groups;
  groups.emplace_back();
  Group& g = groups.back();
  g.members = stranded;
  g.size = static_cast<std::int32_t>(stranded.size());
  g.since = turn.clock;
  if (!BoardWith(turn, g, kStrandedParty)) {
    groups.pop_back();
    return false;
  }
  g.state = 1;
  g.charging = 1;
  return true;
}

Ferried Ferry(Turn& turn, Group& g) {
  const ECS::Registry& r = turn.registry;
  ++g.ferryRounds;
  std::erase_if(g.transports, [&](ECS::Entity t) { return !ECS::Combat::Alive(r, t); });
  if (!ECS::Combat::Alive(r, g.target) || !Military::Hostile(turn, g.target)) {
    ECS::Entity from = g.transports.empty() ? Military::Lead(turn, g) : g.transports.front();
    for (ECS::Entity e : g.members)
      if (g.spare > 0 && Placed(r, e) && !AtHome(turn, g, e)) {
        from = e;
        break;
      }
    const ECS::Entity lead = Military::Lead(turn, g);
    const auto layer = static_cast<std::uint8_t>(Placed(r, lead) ? ECS::Navigation::LayerOf(r, turn.grid, lead) : 0);
    g.target = Placed(r, from) ? NearestEnemyBuilding(turn, r.Get<C::Transform>(from).position, g.spare - 1, layer) : ECS::kNull;
  }
  C::Vector2D point;
  if (g.target != ECS::kNull && Placed(r, g.target)) point = r.Get<C::Transform>(g.target).position;
  else if (g.spotX >= 0 && g.spotY >= 0) point = {Fixed32::FromInt(g.spotX), Fixed32::FromInt(g.spotY)};
  else return Finish(turn, g);

  if (g.ferry == 1) {
    // Those who gave up on a transport still at sea are sent again.
    BoardTrip(turn, g);
    const bool full = std::all_of(g.transports.begin(), g.transports.end(), [&](ECS::Entity t) {
      const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, t);
      return ECS::Garrisons::Count(r, t) >= (rules ? rules->garrison : 0);
    });
    if (Boarding(r, g) && !full && g.ferryRounds <= kBoardRounds) return Ferried::Waiting;
    if (!Loaded(r, g)) return Finish(turn, g);
    const C::Vector2D at = LandingPoint(turn, g, point);
    for (ECS::Entity t : g.transports)
      if (ECS::Garrisons::Count(r, t) > 0) Issue(turn, Core::UnloadCommand{ECS::RawOf(t), at.x, at.y, turn.seat});
    g.ferry = 2;
    g.ferryRounds = 0;
    return Ferried::Waiting;
  }
  // One that took a late boarder after the others sailed, or stopped short, sails again: the trip
  // waits on every transport with someone aboard. While a trip is carried, a full hull's worth still
  // at home boards the hulls left empty (the seat's idle ones join), and each sails once all it called
  // are in: the crossing goes back and forth rather than a trip at a time.
  if (g.ferryRounds % kResendRounds == 0) {
    if (g.spare > 0) TakeIn(turn, g, g.spare - 1);
    TakeTransports(turn, g);
    std::int64_t hull = 0;
    for (ECS::Entity t : g.transports)
      if (const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, t)) hull = std::max<std::int64_t>(hull, rules->garrison);
    if (hull > 0 && static_cast<std::int64_t>(StillHome(turn, g).size()) >= hull) BoardTrip(turn, g, true);
    const C::Vector2D at = LandingPoint(turn, g, point);
    for (ECS::Entity t : g.transports)
      if (ECS::Garrisons::Count(r, t) > 0 && Military::Idle(r, t) && Called(r, g, t) == 0)
        Issue(turn, Core::UnloadCommand{ECS::RawOf(t), at.x, at.y, turn.seat});
  }
  if (Loaded(r, g) && g.ferryRounds <= kLandRounds) return Ferried::Waiting;
  // One trip more than a full army needs is a landing that puts nobody over (a shore of home's own
  // land by the target): the trips are counted in gatherTries, unused while a group is under way.
  if (g.spare <= 0 || ++g.gatherTries > kMostTrips) return Finish(turn, g);
  // Landed: the transports go back for those still at home, and those trained since, who cross to the
  // same shore.
  g.ferry = 1;
  g.ferryRounds = 0;
  TakeIn(turn, g, g.spare - 1);
  TakeTransports(turn, g);
  if (!g.transports.empty() && BoardTrip(turn, g) > 0) return Ferried::Waiting;
  return Finish(turn, g);
}

namespace {

// The land tile nearest the point, within 30 tiles, that lies in another land region than home; false
// when none.
bool LandAcross(const Turn& turn, std::int32_t home, std::int32_t px, std::int32_t py, std::int32_t& x, std::int32_t& y) {
  std::int64_t best = -1;
  for (std::int32_t ty = py - 30; ty <= py + 30; ++ty)
    for (std::int32_t tx = px - 30; tx <= px + 30; ++tx) {
      if (!turn.grid.OnMap(tx, ty) || turn.grid.GetTile(tx, ty).landPassable != 1) continue;
      const int region = Pathfinding::RegionAt(turn.grid, tx, ty, 0);
      if (region < 0 || region == home) continue;
      const std::int64_t d = std::int64_t{tx - px} * (tx - px) + std::int64_t{ty - py} * (ty - py);
      if (best >= 0 && d >= best) continue;
      best = d;
      x = tx;
      y = ty;
    }
  return best >= 0;
}

// No enemy building is known and none may ever be from the sea (a town inland, no dock): the army
// sails blind to the land across the map from home, where the enemy of a two-sided map most likely
// stands, and searches from there.
void CrossBlind(Turn& turn) {
  if (turn.census.transports.empty() || EnemyBuildingKnown(turn)) return;
  for (const Group& g : turn.brain.groups)
    if (g.ferry != 0) return;
  for (Group& g : turn.brain.groups) {
    if (g.members.empty() || g.state == 1 || (!g.urgent && !turn.brain.attacksAllowed)) continue;
    const ECS::Entity lead = Military::Lead(turn, g);
    if (lead == ECS::kNull) continue;
    // Only from home: a party already landed searches the land it stands on.
    const auto layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(turn.registry, turn.grid, lead));
    if (turn.census.townCentre == ECS::kNull || !Military::Reaches(turn, layer, RegionOf(turn, lead), turn.census.townCentre))
      continue;
    const std::int32_t px = turn.grid.width - 1 - static_cast<std::int32_t>(turn.census.home.x.Whole());
    const std::int32_t py = turn.grid.height - 1 - static_cast<std::int32_t>(turn.census.home.y.Whole());
    std::int32_t x = 0, y = 0;
    if (!LandAcross(turn, RegionOf(turn, lead), px, py, x, y)) return;
    g.target = ECS::kNull;
    g.spotX = x;
    g.spotY = y;
    if (Board(turn, g)) {
      g.state = 1;
      g.charging = 1;
      g.gatherTries = 0;
      g.since = turn.clock;
    }
    return;
  }
}

// A ship with nothing to fish waits where it stands, and ships idle at a dock fill the water its
// transports and galleys come out on: one within kDoorstep tiles of a dock sails kStandOff tiles off,
// to the first of eight directions (east, then clockwise) that ends farthest from every dock on water it
// reaches.
constexpr std::int32_t kDoorstep = 3, kStandOff = 6;
void ClearDoorstep(Turn& turn, ECS::Entity ship, const C::Transform& at, const std::vector<ECS::Buildings::Bounds>& docks,
                   std::uint8_t layer, int region) {
  const auto nearest = [&](C::Vector2D p) {
    Fixed32 d = Fixed32::FromRaw(std::int64_t{1} << 52);
    for (const ECS::Buildings::Bounds& box : docks) d = std::min(d, box.DistanceFrom(p));
    return d;
  };
  if (nearest(at.position) > Fixed32::FromInt(kDoorstep)) return;
  constexpr std::int32_t kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  const std::int32_t sx = C::TileOf(at.position.x), sy = C::TileOf(at.position.y);
  Fixed32 best = Fixed32::FromInt(kDoorstep);
  std::int32_t bx = -1, by = -1;
  for (const auto& step : kSteps) {
    const std::int32_t x = sx + step[0] * kStandOff, y = sy + step[1] * kStandOff;
    if (!turn.grid.OnMap(x, y) || Pathfinding::RegionAt(turn.grid, x, y, layer) != region) continue;
    const Fixed32 d = nearest({Fixed32::FromInt(x), Fixed32::FromInt(y)});
    if (d <= best) continue;
    best = d;
    bx = x;
    by = y;
  }
  if (bx < 0) return;
  Issue(turn, Core::MoveCommand{ECS::RawOf(ship), Fixed32::FromInt(bx), Fixed32::FromInt(by), turn.seat});
}

// A side with no army left on land stays in the game while its boats float: fishing ships idle off its
// razed docks, its transports. Each idle war boat of the seat (none of an attacking boat group) sails at
// the nearest boat of such a side on the water it reaches; smaller entity on a tie.
constexpr std::int32_t kBeatenOnLand = 2, kLookCloser = 24;
constexpr std::int32_t kBoatClasses[] = {2, 20, 21, 22, 53};
void SinkTheBeatensBoats(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  std::vector<ECS::Entity> hunters;
  for (ECS::Entity b : turn.census.warBoats) {
    if (!Placed(r, b) || !Military::Idle(r, b)) continue;
    const bool attacking = std::any_of(turn.brain.boatGroups.begin(), turn.brain.boatGroups.end(), [&](const Group& g) {
      return g.state == 1 && std::find(g.members.begin(), g.members.end(), b) != g.members.end();
    });
    if (!attacking) hunters.push_back(b);
  }
  if (hunters.empty()) return;
  // The world view's count of what is no villager, boats among it: a side with more is not looked at.
  bool someLow = false;
  for (std::uint8_t p = 1; p <= 8; ++p) {
    const PlayerView& v = turn.world.players[p];
    someLow |= p != turn.seat && turn.mind.stances[p] == 2 && v.inPlay && !v.resigned && v.military <= kLookCloser;
  }
  if (!someLow) return;
  std::int32_t fighters[9] = {};
  std::vector<std::pair<ECS::Entity, std::uint8_t>> boats;
  r.View<C::Owner, C::Transform, C::Identity>().Each([&](ECS::Entity e, const C::Owner& o, const C::Transform&, const C::Identity&) {
    if (o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
    if (r.Has<C::Building>(e) || !ECS::Combat::Alive(r, e)) return;
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, e);
    const std::int32_t cls = rules ? rules->unit_class : -1;
    if (std::find(std::begin(kBoatClasses), std::end(kBoatClasses), cls) != std::end(kBoatClasses)) {
      boats.emplace_back(e, o.player);
      return;
    }
    const Core::Rules::UnitRules* fight = ECS::Combat::FightingRules(r, e);
    if (!r.Has<C::Worker>(e) && fight && fight->attack_count > 0 && fight->reload.raw > 0) ++fighters[o.player];
  });
  std::erase_if(boats, [&](const auto& b) {
    const PlayerView& v = turn.world.players[b.second];
    return fighters[b.second] > kBeatenOnLand || !v.inPlay || v.resigned;
  });
  if (boats.empty()) return;
  for (ECS::Entity h : hunters) {
    const auto layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, h));
    const std::int32_t region = RegionOf(turn, h);
    const C::Vector2D at = r.Get<C::Transform>(h).position;
    ECS::Entity best = ECS::kNull;
    Fixed32 bestD;
    for (const auto& [e, owner] : boats) {
      const Fixed32 d = Economy::Distance(at, r.Get<C::Transform>(e).position);
      if (best != ECS::kNull && (d > bestD || (d == bestD && ECS::RawOf(e) > ECS::RawOf(best)))) continue;
      if (!Military::Reaches(turn, layer, region, e)) continue;
      best = e;
      bestD = d;
    }
    if (best != ECS::kNull) Issue(turn, Core::AttackCommand{ECS::RawOf(h), ECS::RawOf(best), turn.seat});
  }
}

} // namespace

void Run(Turn& turn) {
  CrossBlind(turn);
  SinkTheBeatensBoats(turn);
  ScoutWithTransports(turn);
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  const std::int32_t reach = turn.mind.strategic[static_cast<std::size_t>(kDropReach)];
  // Farther than any map, so the first reachable shoal always beats it.
  const Fixed32 far = Fixed32::FromRaw(std::int64_t{1} << 52);

  // Copied: a gather order may change the census's view of the ship.
  const std::vector<ECS::Entity> ships = turn.census.idleFishingShips;
  std::vector<ECS::Buildings::Bounds> docks;
  // A ship with no fish left to reach holds a place the army wants: at the limit one goes a think.
  bool room = turn.census.populationLimit > 0 && turn.census.populationUsed >= turn.census.populationLimit;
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
    if (chosen != ECS::kNull) {
      Issue(turn, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(chosen), turn.seat});
    } else if (room) {
      Issue(turn, Core::DeleteCommand{ECS::RawOf(ship), turn.seat});
      room = false;
    } else {
      ClearDoorstep(turn, ship, *at, docks, layer, region);
    }
  }
}

} // namespace AI::Navy
