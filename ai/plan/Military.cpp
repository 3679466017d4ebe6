#include "ai/plan/Planners.h"

#include "ai/plan/Weigh.h"
#include "ai/script/Strategic.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/Villagers.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

namespace AI {

namespace C = ECS::Components;
using Core::Fixed32;

namespace Knowledge {
template <class Ask>
bool Shared(const Turn& turn, Ask&& ask);
} // namespace Knowledge

namespace {

template <std::size_t N>
constexpr Lang::SN Id(const char (&name)[N]) {
  const Lang::SN id = Lang::FindStrategic(std::string_view(name, N - 1));
  return id;
}
#define FM_SN(var, name)                        \
  constexpr Lang::SN var = Id(name);            \
  static_assert(var >= 0, "a strategic number")

FM_SN(kDelayType, "sn-initial-attack-delay-type");
FM_SN(kDelay, "sn-initial-attack-delay");
FM_SN(kMinBoatSize, "sn-minimum-boat-attack-group-size");
FM_SN(kMaxBoatSize, "sn-maximum-boat-attack-group-size");
FM_SN(kBoatGroups, "sn-number-boat-attack-groups");
FM_SN(kMinExploreSize, "sn-minimum-explore-group-size");
FM_SN(kExploreGroups, "sn-number-explore-groups");
FM_SN(kMinSize, "sn-minimum-attack-group-size");
FM_SN(kMaxSize, "sn-maximum-attack-group-size");
FM_SN(kGroups, "sn-number-attack-groups");
FM_SN(kRandomness, "sn-attack-group-size-randomness");
FM_SN(kFormDistance, "sn-group-form-distance");
FM_SN(kSpacing, "sn-attack-group-gather-spacing");
FM_SN(kShareInformation, "sn-coop-share-information");
FM_SN(kShareAttacking, "sn-coop-share-attacking");
FM_SN(kShareInterval, "sn-coop-share-attacking-interval");
FM_SN(kIgnoreGroupAttacks, "sn-ignore-attack-group-under-attack");
FM_SN(kResponsePercent, "sn-percent-enemy-sighted-response");
FM_SN(kResponseDistance, "sn-enemy-sighted-response-distance");
FM_SN(kTownSize, "sn-maximum-town-size");
FM_SN(kGatherDefense, "sn-gather-defense-units");
#undef FM_SN

constexpr std::int64_t kSeaGuard = 14;     // tiles an idle war boat's guard reaches
constexpr std::int64_t kHomeRadius = 7;    // tiles: gathering round home, a disbanded party's retreat
constexpr std::int64_t kGiveUpMs = 5000;   // a launched group without a target waits this long to explore
constexpr std::int32_t kExploreTries = 32;
constexpr std::int64_t kStrikerReach = 12;  // tiles from a struck member's striker that its fellows answer
constexpr std::int64_t kSlowKill = 120;      // seconds at a building a land group spends only if nothing is quicker
constexpr std::int32_t kWallClass = 27;

std::int64_t MilitarySn(const Turn& turn, Lang::SN id) { return turn.mind.strategic[static_cast<std::size_t>(id)]; }
Fixed32 Tiles(std::int64_t n) { return Fixed32::FromInt(std::clamp<std::int64_t>(n, -(1 << 30), 1 << 30)); }
bool Contains(const std::vector<ECS::Entity>& list, ECS::Entity e) { return std::find(list.begin(), list.end(), e) != list.end(); }
bool Null(ECS::Entity e) { return ECS::IndexOf(e) == ECS::kIndexMask; }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

const C::Transform* Placed(const ECS::Registry& r, ECS::Entity e) { return r.Valid(e) ? r.TryGet<C::Transform>(e) : nullptr; }

// What a unit walks on: its movement layer byte and its region there (-1 unknown).
struct Ground {
  std::uint8_t layer = 0;
  std::int32_t region = -1;
};

Ground GroundOf(const Turn& turn, ECS::Entity e) {
  if (Null(e) || !Placed(turn.registry, e)) return {};
  return {static_cast<std::uint8_t>(ECS::Navigation::LayerOf(turn.registry, turn.grid, e)),
          ECS::Navigation::RegionOf(turn.registry, turn.grid, e)};
}

bool Launched(const Group& g) { return g.state != 0 || g.ferry != 0; }

void Move(Turn& turn, ECS::Entity e, Fixed32 x, Fixed32 y) { Issue(turn, Core::MoveCommand{ECS::RawOf(e), x, y, turn.seat}); }
void Attack(Turn& turn, ECS::Entity e, ECS::Entity target) {
  Issue(turn, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(target), turn.seat});
}

// The units walk to the point one after another, in ascending entity order, as one march: none of
// them steps round another that has not set off yet. Given `tiles`, the march stops sending once its
// walks have searched that many tiles (each walk still searches its whole way); the rest stay for a
// later think. Given `least` too, every unit is sent and a walk searches no more than the tiles left or
// `least`: one whose search runs out walks to the searched tile nearest the point.
void SendTogether(Turn& turn, const std::vector<ECS::Entity>& units, C::Vector2D point, int tiles = 0, int least = 0) {
  std::vector<ECS::Entity> sorted = units;
  std::sort(sorted.begin(), sorted.end(), [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
  ECS::Context& context = turn.registry.Ctx();
  context.Emplace<ECS::Navigation::March>(ECS::Navigation::March{sorted});
  const ECS::Navigation::WalkBudget* spent = nullptr;
  if (tiles > 0) {
    ECS::Navigation::WalkBudget held;
    held.left = tiles;
    held.least = least > 0 ? least : Pathfinding::AStar::kMostTiles;
    spent = &context.Emplace<ECS::Navigation::WalkBudget>(std::move(held));
  }
  for (ECS::Entity e : sorted) {
    if (spent && spent->left == 0 && least == 0) break;
    Move(turn, e, point.x, point.y);
  }
  if (spent) context.Erase<ECS::Navigation::WalkBudget>();
  context.Erase<ECS::Navigation::March>();
}

bool GroundReaches(const Turn& turn, const Ground& ground, ECS::Entity e) { return Military::Reaches(turn, ground.layer, ground.region, e); }

bool Enemy(const Turn& turn, std::uint8_t p) { return p >= 1 && p <= 8 && p != turn.seat && turn.mind.stances[p] == 2; }

// fn(entity, transform) for every placed entity of an enemy seat, the owners read before any other
// look-up (most entities are the seat's own, its allies' or nature's), until fn answers false. The
// walk's order is the owners' storage's; its callers' answers do not depend on it.
template <class Fn>
void EachEnemy(const Turn& turn, Fn&& fn) {
  const ECS::Storage<C::Owner>* owners = turn.registry.FindStorage<C::Owner>();
  const ECS::Storage<C::Transform>* transforms = turn.registry.FindStorage<C::Transform>();
  if (!owners || !transforms) return;
  const std::span<const ECS::Entity> entities = owners->Entities();
  const std::span<const C::Owner> values = owners->Values();
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (!Enemy(turn, values[i].player)) continue;
    const C::Transform* t = transforms->TryGet(entities[i]);
    if (t && !fn(entities[i], *t)) return;
  }
}

// Knowledge::Sees and Knowledge::Explored over every enemy, with the sharing seats and their looks
// found once rather than for each entity.
bool KnowsEnemy(const Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const std::vector<ECS::Vision::Looks> looks = Knowledge::SharedLooks(turn);
  const ECS::Vision::Map* map = ECS::Vision::MapOf(r);
  bool found = false;
  const ECS::Storage<C::Building>* buildings = r.FindStorage<C::Building>();
  const ECS::Storage<C::Doppelganger>* copies = r.FindStorage<C::Doppelganger>();
  const ECS::Storage<C::PartOf>* parts = r.FindStorage<C::PartOf>();
  EachEnemy(turn, [&](ECS::Entity e, const C::Transform& t) {
    // Most enemies stand where no sharing seat sees or has seen: their tile tells before any other
    // look-up. A copy or a part shows by another's rules, and without a map everything shows.
    if (map && !(copies && copies->Contains(e)) && !(parts && parts->Contains(e))) {
      const int x = C::TileOf(t.position.x), y = C::TileOf(t.position.y);
      const std::uint8_t owner = r.Get<C::Owner>(e).player;
      bool maybe = false;
      for (const ECS::Vision::Looks& l : looks)
        maybe = maybe || owner == l.player || ECS::Vision::Explored(map, l.player, x, y) ||
                ECS::Vision::Visible(map, l.player, x, y);
      if (!maybe) return true;
    }
    if (!ECS::Combat::Alive(r, e)) return true;
    if (buildings && buildings->Contains(e)) {
      const int x = C::TileOf(t.position.x), y = C::TileOf(t.position.y);
      for (const ECS::Vision::Looks& l : looks) found = found || ECS::Vision::Explored(map, l.player, x, y);
    } else if (r.Valid(e)) {
      for (const ECS::Vision::Looks& l : looks) found = found || ECS::Vision::Shows(l, e);
    }
    return !found;
  });
  return found;
}

// Asked at most once a military pass: its orders change no vision, stance or life. The weighings of the
// pass share one read of the enemy side for the same reason.
struct EnemyKnown {
  std::int8_t known = -1;
  std::shared_ptr<Military::EnemyRead> read;
  bool Of(const Turn& turn) {
    if (known < 0) known = KnowsEnemy(turn) ? 1 : 0;
    return known == 1;
  }
};

// The enemy the seat sees nearest to the point within reach tiles (and reachable over ground when
// given); the smaller entity value on equal distance; null when none.
ECS::Entity NearestEnemy(const Turn& turn, C::Vector2D point, Fixed32 reach, const Ground* ground) {
  const ECS::Registry& r = turn.registry;
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  // An enemy a tile or more beyond the reach along either axis is beyond it whatever the root's rounding.
  const std::int64_t tile = Tiles(1).raw;
  const std::int64_t wide = reach.raw > std::numeric_limits<std::int64_t>::max() - tile ? std::numeric_limits<std::int64_t>::max() : reach.raw + tile;
  EachEnemy(turn, [&](ECS::Entity e, const C::Transform& t) {
    const std::int64_t dx = t.position.x.raw - point.x.raw, dy = t.position.y.raw - point.y.raw;
    if (dx > wide || -dx > wide || dy > wide || -dy > wide) return true;
    const Fixed32 d = Economy::Distance(point, t.position);
    if (d > reach || !ECS::Combat::Alive(r, e)) return true;
    if (!Null(best) && (d > bestD || (d == bestD && ECS::RawOf(e) > ECS::RawOf(best)))) return true;
    if (!Knowledge::Sees(turn, e) || (ground && !GroundReaches(turn, *ground, e))) return true;
    best = e;
    bestD = d;
    return true;
  });
  return best;
}

std::int32_t ClassOf(const ECS::Registry& r, ECS::Entity e) {
  const Core::Rules::UnitRules* rules = r.Valid(e) ? ECS::Combat::DefendingRules(r, e) : nullptr;
  return rules ? rules->unit_class : -1;
}

// Every placed member (only the idle ones with onlyIdle) attacks the group's target.
void Charge(Turn& turn, const Group& group, bool onlyIdle) {
  const std::vector<ECS::Entity> members = group.members;
  for (ECS::Entity e : members)
    if (Placed(turn.registry, e) && (!onlyIdle || Military::Idle(turn.registry, e))) Attack(turn, e, group.target);
}

// An attack-now group is never refilled, so it waits only for the members it still has: without that,
// one loss would keep it forming for good.
void ResetGroup(Group& g) {
  if (g.urgent) g.size = static_cast<std::int32_t>(g.members.size());
  g.state = 0;
  g.charging = 0;
  g.target = ECS::kNull;
  g.gatherTries = 0;
}

void PruneGroup(const Turn& turn, Group& g) {
  const ECS::Registry& r = turn.registry;
  std::erase_if(g.transports, [&](ECS::Entity t) { return !ECS::Combat::Alive(r, t); });
  std::erase_if(g.members, [&](ECS::Entity e) { return !ECS::Combat::Alive(r, e) && !Military::Aboard(r, g, e); });
}

// ---- Set-up -------------------------------------------------------------------------------------

void SetupGroups(Turn& turn, bool boats) {
  Brain& b = turn.brain;
  std::vector<Group>& list = boats ? b.boatGroups : b.groups;
  std::erase_if(list, [](const Group& g) { return g.members.empty() && (g.urgent || g.state != 0); });

  const Census& c = turn.census;
  std::int64_t c_wanted = 0, minSize = 1, maxSize = 0;
  if (boats) {
    std::int64_t n = static_cast<std::int64_t>(c.warBoats.size());
    for (const std::vector<ECS::Entity>& g : b.boatExploreGroups) n += static_cast<std::int64_t>(g.size());
    minSize = std::max<std::int64_t>(1, MilitarySn(turn, kMinBoatSize));
    maxSize = MilitarySn(turn, kMaxBoatSize);
    c_wanted = std::min(std::max<std::int64_t>(0, MilitarySn(turn, kBoatGroups)), CeilDiv(n, minSize));
  } else {
    std::int64_t n = 0;
    for (ECS::Entity e : c.military) n += Contains(c.warBoats, e) ? 0 : 1;
    // A party afloat is off the census (no Transform) but still the seat's: without it a group being
    // ferried would be trimmed away the moment its last member boarded.
    for (const Group& g : list)
      for (ECS::Entity e : g.members) n += Military::Aboard(turn.registry, g, e) ? 1 : 0;
    if (!Null(c.scout)) ++n;
    for (const std::vector<ECS::Entity>& g : b.exploreGroups) n += static_cast<std::int64_t>(g.size());
    const std::int64_t g = std::max<std::int64_t>(1, MilitarySn(turn, kMinExploreSize));
    const std::int64_t k = std::max<std::int64_t>(0, MilitarySn(turn, kExploreGroups));
    n -= g * std::min(k, CeilDiv(n, g));
    if (n >= 1) {
      minSize = std::max<std::int64_t>(1, MilitarySn(turn, kMinSize));
      maxSize = MilitarySn(turn, kMaxSize);
      c_wanted = std::min(std::max<std::int64_t>(0, MilitarySn(turn, kGroups)), CeilDiv(n, minSize));
    }
  }

  std::int64_t h = 0;
  for (const Group& g : list) h += g.urgent ? 0 : 1;
  for (std::size_t i = list.size(); i-- > 0 && h > c_wanted;)
    if (!list[i].urgent && !Launched(list[i])) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      --h;
    }
  for (std::size_t i = list.size(); i-- > 0 && h > c_wanted;)
    if (!list[i].urgent) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      --h;
    }
  const std::int64_t spread = std::max<std::int64_t>(0, MilitarySn(turn, kRandomness));
  for (; h < c_wanted; ++h) {
    Group g;
    const std::int64_t r = b.random.NextInt(static_cast<std::uint32_t>(std::min<std::int64_t>(spread + 1, UINT32_MAX)));
    g.size = static_cast<std::int32_t>(std::min(std::max(minSize, maxSize), minSize + r));
    g.since = turn.clock;
    list.push_back(std::move(g));
  }
}

// ---- Finding an enemy out of sight ----------------------------------------------------------------

// gatherTries of a land group out looking for an enemy it does not know: past the gathering rounds,
// which a launch zeroes. Such a group turns back to charge as soon as an enemy is known.
constexpr std::int32_t kSearching = 255;
constexpr std::int32_t kBeatenArmy = 2;  // soldiers (the scout among them) of a side with nothing to fight with

void Explore(Turn& turn, Group& g);

// A group's walk to a far point: two searches of 12 000 tiles each for one group of three took a
// think over 2 ms, and 12 000 then 4 000 still 2.1 ms. Cut short, the walk ends at the searched tile
// nearest the point, and the group, all standing, is free for its next move from there.
constexpr int kWalkToTiles = 6000, kLeastWalkToTiles = 1000;

void WalkTo(Turn& turn, Group& g, std::int32_t x, std::int32_t y) {
  g.state = 2;
  g.charging = 0;
  g.spotX = x;
  g.spotY = y;
  g.since = turn.clock;
  g.gatherTries = kSearching;
  SendTogether(turn, g.members, C::Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, kWalkToTiles, kLeastWalkToTiles);
}

// An attack-now party that knows no enemy walks first to the map's point opposite its home, where the
// enemy of a two-sided map most likely stands, then to random points of its ground.
void Search(Turn& turn, Group& g) {
  const ECS::Entity lead = Military::Lead(turn, g);
  if (Null(lead)) return;
  const std::int32_t x = turn.grid.width - 1 - static_cast<std::int32_t>(turn.census.home.x.Whole());
  const std::int32_t y = turn.grid.height - 1 - static_cast<std::int32_t>(turn.census.home.y.Whole());
  const int region = ECS::Navigation::RegionOf(turn.registry, turn.grid, lead);
  const bool across = g.spotX < 0 && turn.grid.OnMap(x, y) && turn.grid.GetTile(x, y).landPassable == 1 &&
                      Pathfinding::RegionAt(turn.grid, x, y, 0) == region;
  if (across) {
    WalkTo(turn, g, x, y);
    return;
  }
  Explore(turn, g);
  if (g.state == 2) g.gatherTries = kSearching;
}

// An enemy in the game with no army left (a scout or two at most: the seat's view of the players
// counts every soldier) and no working town centre cannot hide what it still holds: the group walks to
// the nearest of it that keeps the enemy in the game, buildings before units, and charges once it is
// in sight. False, and nothing done, when there is no such enemy or nothing to walk to.
bool Hunt(Turn& turn, Group& g) {
  // Its town centre down too, or left without villagers: a town whose scout alone was lost early is
  // not beaten.
  const ECS::Data& data = ECS::Data::Of(turn.registry);
  const Core::Rules::UnitRules* villager = data.Unit(ECS::Villagers::UnitId(data, C::VillagerJob::None, false));
  const std::int32_t centre = villager ? villager->train_loc : -1;
  std::uint16_t beaten = 0;
  for (std::uint8_t p = 1; p <= 8; ++p) {
    const PlayerView& v = turn.world.players[p];
    const std::vector<std::int16_t>& held = turn.world.all[p].counts.buildings;
    const std::size_t at = static_cast<std::size_t>(centre);
    const bool town = centre >= 0 && at < held.size() && held[at] > 0;
    const bool unarmed = v.military <= kBeatenArmy && (!town || v.civilians == 0);
    if (Enemy(turn, p) && v.present && v.inPlay && !v.resigned && unarmed) beaten |= static_cast<std::uint16_t>(1u << p);
  }
  if (beaten == 0) return false;
  const ECS::Entity lead = Military::Lead(turn, g);
  if (Null(lead)) return false;
  const ECS::Registry& r = turn.registry;
  const Ground ground = GroundOf(turn, lead);
  const C::Vector2D from = r.Get<C::Transform>(lead).position;
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  bool bestBuilding = false;
  r.View<C::Owner, C::Transform, C::Identity>().Each([&](ECS::Entity e, const C::Owner& o, const C::Transform& t,
                                                        const C::Identity&) {
    if (o.player > 8 || !((beaten >> o.player) & 1u) || !ECS::Combat::Alive(r, e)) return;
    const std::int32_t cls = ClassOf(r, e);
    if (cls == kWallClass || cls == 39 || cls == 49) return;  // walls, gates and fields keep no one in the game
    const C::Building* site = r.TryGet<C::Building>(e);
    if (site && site->complete == 0 && site->footprintHeld == 0) return;  // a bare plan neither counts nor takes blows
    const bool building = site != nullptr;
    const Fixed32 d = Economy::Distance(from, t.position);
    if (!Null(best) && bestBuilding && !building) return;
    const bool farther = d > bestD || (d == bestD && ECS::RawOf(e) > ECS::RawOf(best));
    if (!Null(best) && bestBuilding == building && farther) return;
    if (!GroundReaches(turn, ground, e)) return;
    best = e;
    bestD = d;
    bestBuilding = building;
  });
  if (Null(best)) return false;
  const C::Vector2D at = r.Get<C::Transform>(best).position;
  g.urgent = 1;
  WalkTo(turn, g, C::TileOf(at.x), C::TileOf(at.y));
  return true;
}

// ---- Gathering and the charge ---------------------------------------------------------------------

// The route search a group's stragglers may spend in one think on their walks to its leader: two far
// apart took 2 870 and 2 091 tiles (over a millisecond). The ones left set off at its next think.
constexpr int kStragglerTiles = 2000;

void GatherAndLaunch(Turn& turn, std::vector<Group>& list, bool boats, bool enemyKnown) {
  const ECS::Registry& r = turn.registry;
  for (Group& g : list) {
    if (g.state != 0 || g.ferry != 0 || g.members.empty()) continue;
    if (g.gatherTries <= 10) {
      const ECS::Entity lead = Military::Lead(turn, g);
      if (Null(lead)) {
        g.gatherTries = std::min(255, g.gatherTries + 1);
        continue;
      }
      const C::Vector2D at = r.Get<C::Transform>(lead).position;
      const Fixed32 spacing = Tiles(MilitarySn(turn, kSpacing) + 1);
      bool spread = false;
      for (ECS::Entity e : g.members)
        if (const C::Transform* t = Placed(r, e)) spread |= Economy::Distance(t->position, at) > spacing;
      if (spread) {
        g.gatherTries = std::min(255, g.gatherTries + 1);
        std::vector<ECS::Entity> stragglers;
        for (ECS::Entity e : g.members) {
          const C::Transform* t = Placed(r, e);
          if (e != lead && t && Military::Idle(r, e) && Economy::Distance(t->position, at) > spacing) stragglers.push_back(e);
        }
        SendTogether(turn, stragglers, at, kStragglerTiles);
        continue;
      }
    }
    // A beaten side is hunted by every gathered group, full or not: a few soldiers finish it.
    const bool hunt = !enemyKnown && !boats && turn.brain.attacksAllowed && Hunt(turn, g);
    if (!hunt && static_cast<std::int64_t>(g.members.size()) < g.size) continue;
    g.size = static_cast<std::int32_t>(g.members.size());
    if (hunt) continue;
    if (enemyKnown) {
      g.state = 1;
      g.charging = 0;
      g.gatherTries = 0;
    } else if (boats) {
      g.state = 3;
      g.charging = 0;
    } else if (g.urgent) {
      Search(turn, g);
    }
  }
}

// The first prospect of the one or two weighings (the favoured player's, then anyone's) with reach,
// and the first of any; null when none. Both come of the same weighings, which are not made twice.
struct Picked {
  ECS::Entity reach = ECS::kNull, any = ECS::kNull;
};
Picked Pick(const Turn& turn, const Group& g, bool boats, EnemyKnown& enemy) {
  Picked out;
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint8_t player = pass == 0 ? turn.brain.targetPlayer : 0;
    if (pass == 0 && player == 0) continue;
    // A building of minutes kept whole armies battering under towers: it waits for want of a quicker one,
    // unless the game or the script puts it first.
    ECS::Entity slowAny = ECS::kNull, slowReach = ECS::kNull;
    for (const Military::Prospect& p : Military::Weigh(turn, g, boats, player, enemy.read)) {
      const bool slow = !boats && !p.special && p.killTime.raw > Fixed32::FromInt(kSlowKill).raw &&
                        turn.registry.Has<C::Building>(p.target);
      if (Null(out.any) && !slow) out.any = p.target;
      if (Null(out.any) && slow && Null(slowAny)) slowAny = p.target;
      if (p.reach && Null(out.reach)) {
        if (!slow) {
          out.reach = p.target;
          return out;
        }
        if (Null(slowReach)) slowReach = p.target;
      }
    }
    if (Null(out.any)) out.any = slowAny;
    if (Null(out.reach)) out.reach = slowReach;
    if (!Null(out.reach)) return out;
  }
  return out;
}

// Up to 32 random land tiles of the lead's region; the group walks to the first found.
void Explore(Turn& turn, Group& g) {
  const ECS::Entity lead = Military::Lead(turn, g);
  const int region = Null(lead) ? -1 : ECS::Navigation::RegionOf(turn.registry, turn.grid, lead);
  const std::int32_t w = turn.grid.width, h = turn.grid.height;
  for (int i = 0; i < kExploreTries; ++i) {
    const std::int32_t x = w > 0 ? static_cast<std::int32_t>(turn.brain.random.NextInt(static_cast<std::uint32_t>(w))) : 0;
    const std::int32_t y = h > 0 ? static_cast<std::int32_t>(turn.brain.random.NextInt(static_cast<std::uint32_t>(h))) : 0;
    if (!turn.grid.OnMap(x, y) || turn.grid.GetTile(x, y).landPassable != 1) continue;
    if (Pathfinding::RegionAt(turn.grid, x, y, 0) != region) continue;
    g.state = 2;
    g.spotX = x;
    g.spotY = y;
    const std::vector<ECS::Entity> members = g.members;
    for (ECS::Entity e : members) Move(turn, e, Fixed32::FromInt(x), Fixed32::FromInt(y));
    g.since = turn.clock;
    return;
  }
  g.state = 0;
  g.since = turn.clock;
}

// A failed boarding: the party walks back 7 tiles from home toward the map's centre and breaks up.
void Disband(Turn& turn, Group& g) {
  const C::Vector2D home = turn.census.home;
  const C::Vector2D centre{Fixed32::FromInt(turn.grid.width / 2), Fixed32::FromInt(turn.grid.height / 2)};
  C::Vector2D point = home;
  const Fixed32 d = Economy::Distance(home, centre);
  if (d.raw > 0) {
    const Fixed32 seven = Fixed32::FromInt(kHomeRadius);
    point = {home.x + (centre.x - home.x) * seven / d, home.y + (centre.y - home.y) * seven / d};
  }
  std::vector<ECS::Entity> placed;
  for (ECS::Entity e : g.members)
    if (Placed(turn.registry, e)) placed.push_back(e);
  SendTogether(turn, placed, point);
  g.members.clear();
  g.transports.clear();
  g.target = ECS::kNull;
  g.ferry = 0;
}

// A member struck by a soldier while the group batters a building: the members near the striker turn
// on it. Only the struck one answers of itself, so a lone rider could pick a group off one by one as
// it battered a building. Members already fighting a soldier keep at it.
void TurnOnStriker(Turn& turn, const Group& g) {
  const ECS::Registry& r = turn.registry;
  if (!r.Has<C::Building>(g.target)) return;
  for (const Census::Attack& a : turn.census.attacks) {
    if (!Contains(g.members, a.victim) || !ECS::Combat::Alive(r, a.attacker) || r.Has<C::Building>(a.attacker)) continue;
    const C::Transform* foe = Placed(r, a.attacker);
    if (!foe || !Military::Hostile(turn, a.attacker)) continue;
    // A shooter falls back as they come and draws them off into its town: the building goes on.
    const Core::Rules::UnitRules* shooter = ECS::Combat::FightingRules(r, a.attacker);
    if (shooter && shooter->max_range.raw > Fixed32::FromInt(1).raw) return;
    for (ECS::Entity e : g.members) {
      const C::Transform* t = Placed(r, e);
      if (!t || Economy::Distance(t->position, foe->position) > Tiles(kStrikerReach)) continue;
      const C::Combat* c = r.TryGet<C::Combat>(e);
      if (c && c->state != 0 && ECS::Combat::Alive(r, c->target) && !r.Has<C::Building>(c->target)) continue;
      Attack(turn, e, a.attacker);
    }
    return;
  }
}

void Attacking(Turn& turn, Group& g, bool boats, EnemyKnown& enemy) {
  const ECS::Registry& r = turn.registry;
  if (!g.charging) {
    if (!turn.brain.attacksAllowed && !g.urgent) return;
    const Picked picked = Pick(turn, g, boats, enemy);
    const ECS::Entity found = picked.reach;
    if (!Null(found)) {
      g.target = found;
      g.charging = 1;
      g.since = turn.clock;
      Charge(turn, g, false);
      return;
    }
    g.target = ECS::kNull;
    if (boats) {
      g.state = 3;
      return;
    }
    const ECS::Entity across = picked.any;
    if (!Null(across)) {
      g.target = across;
      if (Navy::Board(turn, g)) {
        g.charging = 1;
        g.since = turn.clock;
        return;
      }
    }
    g.target = ECS::kNull;
    if (turn.clock - g.since <= kGiveUpMs) {
      g.state = 0;
      g.since = turn.clock;
      return;
    }
    Explore(turn, g);
    return;
  }

  if (g.ferry != 0) {
    const Navy::Ferried f = Navy::Ferry(turn, g);
    if (f == Navy::Ferried::Waiting) return;
    if (f == Navy::Ferried::Failed) Disband(turn, g);
  }
  if (ECS::Combat::Alive(r, g.target) && Military::Hostile(turn, g.target) && !Null(Military::Lead(turn, g))) {
    Charge(turn, g, true);
    if (!boats) TurnOnStriker(turn, g);
    return;
  }
  ResetGroup(g);
}

void ActGroups(Turn& turn, std::vector<Group>& list, bool boats, EnemyKnown& enemy) {
  const bool enemyKnown = boats && enemy.Of(turn);
  for (std::size_t i = 0; i < list.size(); ++i) {
    Group& g = list[i];
    PruneGroup(turn, g);
    if (g.members.empty()) {
      ResetGroup(g);
      g.ferry = 0;
      g.transports.clear();
      continue;
    }
    const auto allIdle = [&] {
      return std::all_of(g.members.begin(), g.members.end(), [&](ECS::Entity e) { return Military::Idle(turn.registry, e); });
    };
    switch (g.state) {
      case 1: Attacking(turn, g, boats, enemy); break;
      case 2:
        if (allIdle() || (!boats && g.gatherTries == kSearching && enemy.Of(turn))) ResetGroup(g);
        break;
      case 3:
        if (enemyKnown) {
          ResetGroup(g);
        } else if (allIdle()) {
          const ECS::Entity lead = Military::Lead(turn, g);
          std::int32_t x = 0, y = 0;
          if (!Null(lead) && Scouting::NearestUnexploredWater(turn, lead, x, y)) {
            const std::vector<ECS::Entity> members = g.members;
            for (ECS::Entity e : members) Move(turn, e, Fixed32::FromInt(x), Fixed32::FromInt(y));
          }
        }
        break;
      default: break;
    }
  }
}

void MilitaryPass(Turn& turn, bool boats, EnemyKnown& enemy) {
  SetupGroups(turn, boats);
  std::vector<ECS::Entity> free = Military::Free(turn, boats);
  std::vector<Group>& list = boats ? turn.brain.boatGroups : turn.brain.groups;
  for (Group& g : list) {
    if (g.urgent || g.state != 0 || g.ferry != 0 || static_cast<std::int64_t>(g.members.size()) >= g.size) continue;
    if (free.empty()) continue;
    const std::vector<ECS::Entity> joined =
        Military::Cluster(turn, free, static_cast<std::size_t>(g.size - static_cast<std::int64_t>(g.members.size())));
    g.members.insert(g.members.end(), joined.begin(), joined.end());
  }
  GatherAndLaunch(turn, list, boats, enemy.Of(turn));
  ActGroups(turn, list, boats, enemy);
}

// ---- Town defence ---------------------------------------------------------------------------------

bool InExploreGroup(const Brain& b, ECS::Entity e) {
  for (const std::vector<ECS::Entity>& g : b.exploreGroups)
    if (Contains(g, e)) return true;
  for (const std::vector<ECS::Entity>& g : b.boatExploreGroups)
    if (Contains(g, e)) return true;
  return false;
}

bool InLaunchedGroup(const Turn& turn, ECS::Entity e) {
  const Group* g = Military::GroupOf(turn, e);
  return g && Launched(*g);
}

// Allies both ways with this seat hear of the attack: a computer player whose attacks are allowed
// turns on the attacker and sends its forming groups out as they are.
void Share(Turn& turn, std::uint8_t attackerOwner) {
  Brains& all = turn.brains;
  if (all.brains.empty()) return;
  if (turn.brain.lastShareTime >= 0 &&
      static_cast<__int128>(turn.clock) - turn.brain.lastShareTime < static_cast<__int128>(MilitarySn(turn, kShareInterval)) * 1000)
    return;
  turn.brain.lastShareTime = turn.clock;
  if (all.shareLeader < 0)
    all.shareLeader = all.brains[turn.brain.random.NextInt(static_cast<std::uint32_t>(all.brains.size()))].seat;
  const bool leader = all.shareLeader == turn.seat;
  for (Brain& other : all.brains) {
    if (&other == &turn.brain || other.seat == turn.seat) continue;
    if (ECS::Diplomacy::StanceOf(turn.registry, other.seat, turn.seat) != 0 ||
        ECS::Diplomacy::StanceOf(turn.registry, turn.seat, other.seat) != 0)
      continue;
    if (!leader && !(other.seat > turn.seat && other.seat != all.shareLeader)) continue;
    if (!other.attacksAllowed) continue;
    other.targetPlayer = attackerOwner;
    for (Group& g : other.groups) g.size = std::min<std::int32_t>(g.size, static_cast<std::int32_t>(g.members.size()));
  }
}

void AnswerAttacks(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const Census& c = turn.census;
  std::vector<ECS::Entity> responders, answered;
  bool townSeen = false;
  const std::vector<ECS::Entity> defenders = Military::Defenders(turn);
  for (const Census::Attack& a : c.attacks) {
    if (Contains(answered, a.attacker) || !ECS::Combat::Alive(r, a.attacker)) continue;
    const C::Owner* owner = r.TryGet<C::Owner>(a.attacker);
    if (!owner || (owner->player != 0 && !Military::Hostile(turn, a.attacker))) continue;
    if (a.victim == c.scout || InExploreGroup(turn.brain, a.victim)) continue;
    if (MilitarySn(turn, kIgnoreGroupAttacks) == 1 && InLaunchedGroup(turn, a.victim)) continue;
    townSeen = townSeen || a.inTown;
    if (townSeen && !a.inTown) continue;
    answered.push_back(a.attacker);
    if (owner->player != 0 && MilitarySn(turn, kShareAttacking) == 1) Share(turn, owner->player);

    // Defenders do not fall back on one another across layers they cannot share, and do not cross to
    // another island: only the layer itself counts, not the owner bits of the layer byte.
    const Ground foe = GroundOf(turn, a.attacker);
    std::vector<ECS::Entity> candidates;
    for (ECS::Entity e : defenders) {
      if (e == a.victim || Contains(responders, e) || !Placed(r, e)) continue;
      const C::Combat* combat = r.TryGet<C::Combat>(e);
      if (combat && combat->state != 0) {
        if (ECS::Combat::Alive(r, combat->target) && ClassOf(r, combat->target) != kWallClass && combat->ordered) continue;
      } else if (!Military::Idle(r, e)) {
        continue;
      }
      const Ground mine = GroundOf(turn, e);
      if ((mine.layer & 7) != (foe.layer & 7) || mine.region == foe.region) candidates.push_back(e);
    }
    if (a.inTown || r.Has<C::Building>(a.victim)) {
      for (ECS::Entity e : candidates) {
        Attack(turn, e, a.attacker);
        responders.push_back(e);
      }
      continue;
    }
    const std::int64_t n = std::max<std::int64_t>(0, MilitarySn(turn, kResponsePercent)) * static_cast<std::int64_t>(candidates.size()) / 100;
    if (n < 1) continue;
    const Fixed32 reach = Tiles(MilitarySn(turn, kResponseDistance));
    std::int64_t sent = 0;
    for (ECS::Entity e : candidates) {
      if (sent >= n) break;
      if (Economy::Distance(r.Get<C::Transform>(e).position, a.position) > reach) continue;
      Attack(turn, e, a.attacker);
      responders.push_back(e);
      ++sent;
    }
  }
}

void TownThreat(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  Brain& b = turn.brain;
  const std::int64_t town = std::max<std::int64_t>(8, MilitarySn(turn, kTownSize));
  const C::Transform* t = ECS::Combat::Alive(r, b.threat) ? Placed(r, b.threat) : nullptr;
  if (!t || Economy::Distance(t->position, turn.census.home) > Tiles(town + 6)) {
    b.threat = NearestEnemy(turn, turn.census.home, Tiles(town), nullptr);
    t = Null(b.threat) ? nullptr : Placed(r, b.threat);
  }
  if (!t) return;
  const C::Vector2D at = t->position;
  const Fixed32 reach = Tiles(town + MilitarySn(turn, kResponseDistance));
  std::vector<ECS::Entity> candidates;
  for (ECS::Entity e : Military::Defenders(turn)) {
    const C::Transform* p = Placed(r, e);
    if (p && Military::Idle(r, e) && Economy::Distance(p->position, at) <= reach) candidates.push_back(e);
  }
  const std::int64_t n = CeilDiv(std::max<std::int64_t>(0, MilitarySn(turn, kResponsePercent)) * static_cast<std::int64_t>(candidates.size()), 100);
  for (std::size_t i = 0; i < candidates.size() && static_cast<std::int64_t>(i) < n; ++i) Attack(turn, candidates[i], b.threat);
}

void BoatGuard(Turn& turn) {
  const std::vector<ECS::Entity> boats = turn.census.warBoats;
  for (ECS::Entity e : boats) {
    const C::Transform* t = Placed(turn.registry, e);
    if (!t || InLaunchedGroup(turn, e) || !Military::Idle(turn.registry, e)) continue;
    const Ground ground = GroundOf(turn, e);
    const ECS::Entity foe = NearestEnemy(turn, t->position, Tiles(kSeaGuard), &ground);
    if (!Null(foe)) Attack(turn, e, foe);
  }
}

void GatherDefense(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  Brain& b = turn.brain;
  if (MilitarySn(turn, kGatherDefense) != 1) return;
  if (b.lastGatherTime >= 0 && turn.clock - b.lastGatherTime <= 59999) return;
  b.lastGatherTime = turn.clock;
  const std::int64_t town = MilitarySn(turn, kTownSize);
  if (!Null(NearestEnemy(turn, turn.census.home, Tiles(town < 8 ? 12 : town + 4), nullptr))) return;
  const int region = ECS::Navigation::RegionOf(r, turn.grid, turn.census.townCentre);
  std::vector<ECS::Entity> strays;
  for (ECS::Entity e : Military::Defenders(turn)) {
    const C::Transform* t = Placed(r, e);
    if (!t || Military::GroupOf(turn, e) || !Military::Idle(r, e)) continue;
    if (Economy::Distance(t->position, turn.census.home) <= Tiles(kHomeRadius)) continue;
    if (region >= 0 && ECS::Navigation::RegionOf(r, turn.grid, e) != region) continue;
    strays.push_back(e);
  }
  SendTogether(turn, strays, turn.census.home);
}

// The groups of the list, walked for members.
const Group* FindGroup(const std::vector<Group>& list, ECS::Entity e) {
  for (const Group& g : list)
    if (Contains(g.members, e)) return &g;
  return nullptr;
}

} // namespace

// ---- Knowledge ------------------------------------------------------------------------------------

namespace Knowledge {

template <class Ask>
bool Shared(const Turn& turn, Ask&& ask) {
  if (ask(turn.seat)) return true;
  for (const Brain& other : turn.brains.brains) {
    if (other.seat == turn.seat || other.mind.strategic[static_cast<std::size_t>(kShareInformation)] != 1) continue;
    if (ECS::Diplomacy::StanceOf(turn.registry, other.seat, turn.seat) != 0 ||
        ECS::Diplomacy::StanceOf(turn.registry, turn.seat, other.seat) != 0)
      continue;
    if (ask(other.seat)) return true;
  }
  return false;
}

bool Sees(const Turn& turn, ECS::Entity e) {
  if (!turn.registry.Valid(e)) return false;
  return Shared(turn, [&](std::uint8_t seat) { return ECS::Vision::Shows(turn.registry, seat, e); });
}

bool Explored(const Turn& turn, int x, int y) {
  return Shared(turn, [&](std::uint8_t seat) { return ECS::Vision::Explored(turn.registry, seat, x, y); });
}

std::vector<ECS::Vision::Looks> SharedLooks(const Turn& turn) {
  std::vector<ECS::Vision::Looks> looks;
  Shared(turn, [&](std::uint8_t seat) {
    looks.push_back(ECS::Vision::LooksFor(turn.registry, seat));
    return false;
  });
  return looks;
}

} // namespace Knowledge

// ---- The planner ----------------------------------------------------------------------------------

namespace Military {

void Run(Turn& turn) {
  Brain& b = turn.brain;
  if (!b.attacksAllowed) {
    const std::int64_t type = MilitarySn(turn, kDelayType);
    if (type == 0 || type == 1) b.attacksAllowed = 1;
    else if (type == 2) b.attacksAllowed = turn.clock / 1000 >= MilitarySn(turn, kDelay) ? 1 : 0;
    else if (type == 3) b.attacksAllowed = b.attacked ? 1 : 0;
  }
  EnemyKnown enemy;
  // A beaten side is finished: only the groups being ferried go on as groups.
  const bool finishing = b.attacksAllowed && Finish(turn);
  if (finishing) ActGroups(turn, b.groups, false, enemy);
  else MilitaryPass(turn, false, enemy);
  MilitaryPass(turn, true, enemy);

  if (!Null(turn.census.townCentre)) {
    AnswerAttacks(turn);
    TownThreat(turn);
    Military::Bell(turn);
  }
  BoatGuard(turn);
  if (!Null(turn.census.townCentre) && !finishing) GatherDefense(turn);
}

std::vector<ECS::Entity> Free(const Turn& turn, bool boats) {
  std::vector<ECS::Entity> out;
  const bool noMonks = turn.setup && turn.setup->difficulty > 2;
  for (ECS::Entity e : turn.census.military) {
    if (Contains(turn.census.warBoats, e) != boats || GroupOf(turn, e)) continue;
    if (!Placed(turn.registry, e)) continue;
    if (noMonks && turn.registry.Has<C::Monk>(e)) continue;
    out.push_back(e);
  }
  return out;
}

std::vector<ECS::Entity> Cluster(const Turn& turn, std::vector<ECS::Entity>& free, std::size_t n) {
  const ECS::Registry& r = turn.registry;
  const std::size_t count = std::min<std::size_t>(free.size(), 40);
  const Fixed32 d = Tiles(std::max<std::int64_t>(0, MilitarySn(turn, kFormDistance)));
  std::vector<int> regions(count);
  std::vector<C::Vector2D> at(count);
  for (std::size_t i = 0; i < count; ++i) {
    regions[i] = ECS::Navigation::RegionOf(r, turn.grid, free[i]);
    const C::Transform* t = Placed(r, free[i]);
    at[i] = t ? t->position : C::Vector2D{};
  }
  const auto near = [&](std::size_t i, std::size_t j) { return regions[i] == regions[j] && Economy::Distance(at[i], at[j]) <= d; };
  std::size_t seed = 0, most = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t c = 0;
    for (std::size_t j = 0; j < count; ++j) c += j != i && near(i, j) ? 1 : 0;
    if (i == 0 || c > most) {
      seed = i;
      most = c;
    }
  }
  std::vector<ECS::Entity> out;
  if (n == 0 || count == 0) return out;
  std::vector<bool> taken(free.size(), false);
  out.push_back(free[seed]);
  taken[seed] = true;
  for (std::size_t j = 0; j < count && out.size() < n; ++j)
    if (j != seed && near(seed, j)) {
      out.push_back(free[j]);
      taken[j] = true;
    }
  std::vector<ECS::Entity> rest;
  for (std::size_t i = 0; i < free.size(); ++i)
    if (!taken[i]) rest.push_back(free[i]);
  free = std::move(rest);
  return out;
}

bool Idle(const ECS::Registry& registry, ECS::Entity e) { return !Scouting::Busy(registry, e); }

bool Reaches(const Turn& turn, std::uint8_t layer, std::int32_t region, ECS::Entity e) {
  if (region < 0) return true;
  const ECS::Registry& r = turn.registry;
  const C::Transform* t = Placed(r, e);
  if (!t) return false;
  const int tx = C::TileOf(t->position.x), ty = C::TileOf(t->position.y);
  if (r.Has<C::Building>(e)) {
    // The footprint taken as a square of its x offsets, as building placement takes it.
    const C::Identity* id = r.TryGet<C::Identity>(e);
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(ECS::Data::Of(r), id ? id->unit : -1);
    const int lo = f.minX - 1, hi = f.maxX + 1;
    if (hi - lo > 256) return false;  // no real footprint is this wide; a hostile table's
    for (int dy = lo; dy <= hi; ++dy)
      for (int dx = lo; dx <= hi; ++dx)
        if ((dx == lo || dx == hi || dy == lo || dy == hi) && Pathfinding::RegionAt(turn.grid, tx + dx, ty + dy, layer) == region)
          return true;
    return false;
  }
  if (Pathfinding::RegionAt(turn.grid, tx, ty, layer) == region) return true;
  return Pathfinding::Approachable(turn.grid, region, tx, ty, layer);
}

ECS::Entity Lead(const Turn& turn, const Group& group) {
  for (ECS::Entity e : group.members)
    if (Placed(turn.registry, e)) return e;
  return ECS::kNull;
}

const Group* GroupOf(const Turn& turn, ECS::Entity e) {
  if (const Group* g = FindGroup(turn.brain.groups, e)) return g;
  return FindGroup(turn.brain.boatGroups, e);
}

bool Aboard(const ECS::Registry& registry, const Group& group, ECS::Entity e) {
  const C::Garrisoned* in = registry.Valid(e) ? registry.TryGet<C::Garrisoned>(e) : nullptr;
  return in && Contains(group.transports, in->holder) && ECS::Combat::Alive(registry, in->holder);
}

bool Hostile(const Turn& turn, ECS::Entity e) {
  const C::Owner* o = turn.registry.Valid(e) ? turn.registry.TryGet<C::Owner>(e) : nullptr;
  return o && Enemy(turn, o->player);
}

std::vector<ECS::Entity> Defenders(const Turn& turn) {
  std::vector<ECS::Entity> out;
  for (ECS::Entity e : turn.census.military)
    if (!Contains(turn.census.warBoats, e) && !InLaunchedGroup(turn, e)) out.push_back(e);
  return out;
}

std::int64_t AttackingSoldiers(const Turn& turn) {
  std::int64_t n = 0;
  for (const Group& g : turn.brain.groups) n += static_cast<std::int64_t>(g.members.size());
  return n;
}

std::int64_t AttackingBoats(const Turn& turn) {
  std::int64_t n = 0;
  for (const Group& g : turn.brain.boatGroups) n += static_cast<std::int64_t>(g.members.size());
  return n;
}

} // namespace Military

} // namespace AI
