// The military planner's finishing mode: a side left without an army is razed, building by building.
#include "ai/plan/Planners.h"
#include "ai/plan/Walk.h"

#include "ai/plan/Weigh.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/Data.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Regions.h"
#include "sim/match/Victory.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace AI::Military {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr std::int32_t kBeatenArmy = 2;   // fighters of a side with nothing to fight with (its scout and rams aside)
constexpr std::int64_t kAtOurTown = 30;   // tiles from home within which a ram or rider is an attack, beaten or not
constexpr std::int32_t kOutnumbered = 5;  // or a fifth of the seat's soldiers at most
constexpr std::int32_t kSoldierWants = 3; // soldiers sent at an enemy fighter
constexpr std::int32_t kNotFighting = 12; // units a side may keep that fight no one: sheep, boats, carts
constexpr std::int32_t kFinishArmy = 10;  // soldiers that spread out; fewer keep together in their groups
constexpr std::int32_t kFewFinishers = 2; // but for a side with no fighter at all and a few hands, razed with our villagers
constexpr std::size_t kKeepWorking = 20;  // villagers kept at work while the rest help raze
constexpr std::size_t kKeepAtTheEnd = 10; // and once the beaten side has no one left to rebuild with
constexpr std::size_t kKeepOpen = 5;      // or a few hands in a town open to ours
constexpr std::size_t kOpenTown = 30;     // our villagers at least for that
constexpr std::int32_t kNearLimit = 3;     // a town this near its population limit has no room for soldiers
constexpr std::size_t kGrownTown = 40;     // villagers of a town that trains no more of them
constexpr std::int64_t kShotMargin = 4;    // tiles past a tower's reach a villager keeps
constexpr std::int64_t kRazeSeconds = 40;  // soldiers are sent at a building until they would raze it in this time
constexpr std::int64_t kStormSeconds = 90; // villagers go at a shooting building they would raze in this time
constexpr std::int64_t kSlowRaze = 240;    // seconds the soldiers alone would take to raze it all, past which villagers help
constexpr std::int32_t kFewCivilians = 10; // a beaten side's civilians at most for that help
constexpr std::int64_t kAtTheWall = 3;      // half tiles from a wall piece within which a unit standing still is stopped by it
constexpr std::int32_t kWeakBlow = 3;       // damage a blow below which a soldier is meant for men, not walls
constexpr std::int32_t kWallClass = 27, kGateClass = 39, kSiegeClass = 13, kBuildingArmour = 21;
constexpr std::int32_t kBoatClasses[] = {2, 20, 21, 22, 53};
constexpr std::int32_t kShoreShot = 2;      // tiles off the shore a boat is shot at from the land, by shooters of twice that reach

bool Boat(std::int32_t cls) { return std::find(std::begin(kBoatClasses), std::end(kBoatClasses), cls) != std::end(kBoatClasses); }

bool Fighter(const Core::Rules::UnitRules* rules) { return rules && rules->attack_count > 0 && rules->reload.raw > 0; }

// Fast and far-seeing, as the rider every side keeps for its scout.
bool Rider(const Core::Rules::UnitRules* rules) {
  return rules && rules->los >= Fixed32::FromInt(4) && rules->speed >= Fixed32::FromInt(1);
}

// Whether the unit stands on ground that reaches our town centre.
bool OnOurLand(const Turn& turn, ECS::Entity e) {
  const std::uint8_t layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(turn.registry, turn.grid, e));
  const std::int32_t region = ECS::Navigation::RegionOf(turn.registry, turn.grid, e);
  return region >= 0 && turn.registry.Valid(turn.census.townCentre) && Reaches(turn, layer, region, turn.census.townCentre);
}

// A ram: its blows are meant for buildings and barely touch a man.
bool RazesOnly(const Core::Rules::UnitRules& rules) {
  if (rules.unit_class != kSiegeClass) return false;
  const std::int32_t n = std::clamp<std::int32_t>(rules.attack_count, 0, static_cast<std::int32_t>(rules.attacks.size()));
  for (std::int32_t i = 0; i < n; ++i)
    if (rules.attacks[static_cast<std::size_t>(i)].unit_class == kBuildingArmour) return true;
  return false;
}

// Squared distance in 1/65536 tile: exact and far inside 64 bits on any map.
std::int64_t Apart(C::Vector2D a, C::Vector2D b) {
  const std::int64_t dx = (a.x - b.x).raw >> 16, dy = (a.y - b.y).raw >> 16;
  return dx * dx + dy * dy;
}

struct Mark {
  ECS::Entity e = ECS::kNull;
  const Core::Rules::UnitRules* rules = nullptr;
  C::Vector2D at;
  Fixed32 want;  // damage a second it takes: a unit takes one soldier, whatever he strikes
  Fixed32 have;  // of the soldiers at it
  bool building = false;
  bool breach = false;    // a wall or gate piece: struck only to open a way to the rest
  bool boat = false;      // shot at from the shore, by shooters only
};

// The soldier's damage a blow against the mark's rules, and a second.
std::int32_t Blow(const Core::Rules::UnitRules& soldier, const Core::Rules::UnitRules* target) {
  if (!target) return 0;
  const std::int32_t n = std::clamp<std::int32_t>(soldier.attack_count, 0, static_cast<std::int32_t>(soldier.attacks.size()));
  return ECS::Combat::Damage(soldier.attacks.data(), n, *target);
}
Fixed32 PerSecond(const Core::Rules::UnitRules& soldier, const Mark& m) {
  if (!m.building) return Fixed32::FromInt(1);
  return Fixed32::FromInt(Blow(soldier, m.rules)) / soldier.reload;
}

// Whether an enemy in play keeps more fighters than tolerated, stopping at the first past it, before
// any building is read: most sides a late think looks at are not beaten, and reading all they hold for
// the marks cost it 0.15-0.4 ms.
bool Outgunned(const Turn& turn, std::uint16_t inPlay, std::int32_t tolerated) {
  const ECS::Registry& r = turn.registry;
  std::int32_t armed[9] = {};
  std::uint16_t scouted = 0;
  bool over = false;
  const auto wanted = [&](const C::Owner& o) { return !over && o.player <= 8 && ((inPlay >> o.player) & 1u); };
  // A ram strikes only buildings and a lone scout wins no fight: neither keeps a side from its end on
  // the land our town stands on. At our town, though, they are an attack, and the town is defended
  // rather than left to be finished; over water they count as ever, the war there being the ferries'.
  // The walk is ReadBeaten's, in its order: the first rider of a side is its scout.
  Walk::EachOwned<C::Transform, C::Identity>(r, wanted, [&](ECS::Entity e, const C::Owner& o, const C::Transform& t,
                                                            const C::Identity&) {
    if (!ECS::Combat::Alive(r, e) || r.Has<C::Building>(e) || r.Has<C::Worker>(e)) return;
    const Core::Rules::UnitRules* fights = ECS::Combat::FightingRules(r, e);
    if (!Fighter(fights)) return;
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, e);
    if (Boat(rules ? rules->unit_class : -1)) return;
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << o.player);
    const bool away = Apart(t.position, turn.census.home) > (kAtOurTown << 16) * (kAtOurTown << 16);
    const bool ram = RazesOnly(*fights), scout = !ram && !(scouted & bit) && Rider(rules);
    const bool aside = away && (ram || scout) && OnOurLand(turn, e);
    if (aside && scout) scouted |= bit;
    if (!aside && ++armed[o.player] > tolerated) over = true;
  });
  return over;
}

// Who of the enemies in play is beaten, and what each keeps that the conquest rule counts (and whether
// a finished town centre is among it, and the latest age among them). False when some enemy in play is
// not beaten, or none is in play.
bool ReadBeaten(const Turn& turn, std::int32_t soldiers, std::vector<Mark>& marks, bool& centre, std::int32_t& civilians,
                std::int32_t& age) {
  const ECS::Registry& r = turn.registry;
  // A small army finishes only a side without a single fighter: two militia would send it home again.
  const std::int32_t tolerated = soldiers < kFinishArmy ? 0 : std::max(kBeatenArmy, soldiers / kOutnumbered);
  std::uint16_t inPlay = 0;
  for (std::uint8_t p = 1; p <= 8; ++p) {
    const PlayerView& v = turn.world.players[p];
    if (p == turn.seat || turn.mind.stances[p] != 2 || !v.present || !v.inPlay || v.resigned) continue;
    // The census counts every unit that is no villager, sheep and boats too: a side with a dozen more
    // than a beaten one may have is looked at no closer.
    if (v.military > tolerated + kNotFighting) return false;
    inPlay |= static_cast<std::uint16_t>(1u << p);
    civilians = std::max(civilians, v.civilians);
    age = std::max(age, v.age);
  }
  if (inPlay == 0 || Outgunned(turn, inPlay, tolerated)) return false;
  const ECS::Data& data = ECS::Data::Of(r);
  const std::int32_t centreUnit =
      r.Valid(turn.census.townCentre) && r.Has<C::Identity>(turn.census.townCentre) ? r.Get<C::Identity>(turn.census.townCentre).unit : -1;
  const auto wanted = [&](const C::Owner& o) { return o.player <= 8 && ((inPlay >> o.player) & 1u); };
  Walk::EachOwned<C::Transform, C::Identity>(r, wanted, [&](ECS::Entity e, const C::Owner&, const C::Transform& t,
                                                            const C::Identity& id) {
    if (!ECS::Combat::Alive(r, e)) return;
    const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, e);
    const std::int32_t cls = rules ? rules->unit_class : -1;
    const C::Building* site = r.TryGet<C::Building>(e);
    const Core::Rules::UnitRules* fights = site || r.Has<C::Worker>(e) ? nullptr : ECS::Combat::FightingRules(r, e);
    const bool fighter = Fighter(fights);
    Mark m;
    m.e = e;
    m.rules = rules;
    m.at = t.position;
    m.want = Fixed32::FromInt(fighter ? kSoldierWants : 1);
    m.building = site != nullptr;
    m.boat = Boat(cls);
    if (cls == kWallClass || cls == kGateClass) {
      if (site && site->footprintHeld == 0) return;
      m.breach = true;
    } else if (ECS::Victory::Planned(r, e) || !ECS::Victory::Counted(data, id.unit)) {
      return;
    }
    if (m.building) {
      centre |= id.unit == centreUnit && site->complete == 1;
      const C::Health* h = r.TryGet<C::Health>(e);
      m.want = Fixed32::FromInt(std::max(1, h ? h->hitPoints : 0)) / Fixed32::FromInt(kRazeSeconds);
    }
    marks.push_back(m);
  });
  // The conquest rule counts war boats: a side left with nothing else keeps its game open with them,
  // and they are shot at from the shore. Until then they are the ferries' war.
  const bool boatsOnly = std::all_of(marks.begin(), marks.end(), [](const Mark& m) { return m.boat || m.breach; });
  if (!boatsOnly) std::erase_if(marks, [](const Mark& m) { return m.boat; });
  return true;
}

// Whether a land tile of the region lies within kShoreShot of the point (a boat's): a shooter there
// reaches it, as a chase plans its standing spot at half the shooter's reach.
bool FromShore(const Turn& turn, std::uint8_t layer, std::int32_t region, C::Vector2D at) {
  if (region < 0) return false;
  const int tx = C::TileOf(at.x), ty = C::TileOf(at.y);
  for (int dy = -kShoreShot; dy <= kShoreShot; ++dy)
    for (int dx = -kShoreShot; dx <= kShoreShot; ++dx)
      if (Pathfinding::RegionAt(turn.grid, tx + dx, ty + dy, layer) == region) return true;
  return false;
}

bool ShootsOffShore(const Core::Rules::UnitRules& rules) { return rules.max_range >= Fixed32::FromInt(2 * kShoreShot); }

// Whether a soldier of these rules, on the ground of `reach`, has a mark to strike.
bool StrikesAny(const std::vector<std::uint8_t>& reach, const std::vector<Mark>& marks, const Core::Rules::UnitRules& rules) {
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (reach[i] && (!marks[i].boat || ShootsOffShore(rules))) return true;
  return false;
}

// The seat's land soldiers that can strike (no monks, none aboard, none of a group being ferried still
// on the shore it sets out from: those already over raze while the transports fetch the rest).
std::vector<ECS::Entity> Finishers(const Turn& turn) {
  const ECS::Registry& r = turn.registry;
  std::vector<ECS::Entity> out;
  for (ECS::Entity e : turn.census.military) {
    if (!r.Valid(e) || !r.Has<C::Transform>(e) || r.Has<C::Monk>(e)) continue;
    if (std::find(turn.census.warBoats.begin(), turn.census.warBoats.end(), e) != turn.census.warBoats.end()) continue;
    const Core::Rules::UnitRules* rules = ECS::Combat::FightingRules(r, e);
    if (!Fighter(rules) || Boat(rules->unit_class)) continue;
    if (const Group* g = GroupOf(turn, e);
        g && g->ferry != 0 && (g->spare <= 0 || ECS::Navigation::RegionOf(r, turn.grid, e) == g->spare - 1))
      continue;
    out.push_back(e);
  }
  return out;
}

// Whether the soldiers' blows alone would take longer than kSlowRaze to bring down all that stands (the
// buildings alike in armour: the first one stands for them all).
bool SlowRaze(const ECS::Registry& r, const std::vector<ECS::Entity>& soldiers, const std::vector<Mark>& marks) {
  const Mark* like = nullptr;
  Fixed32 wanted;
  for (const Mark& m : marks)
    if (m.building && !m.breach) {
      wanted += m.want;
      if (!like) like = &m;
    }
  if (!like) return false;
  Fixed32 power;
  for (ECS::Entity e : soldiers) power += PerSecond(*ECS::Combat::FightingRules(r, e), *like);
  return wanted * Fixed32::FromInt(kRazeSeconds) > power * Fixed32::FromInt(kSlowRaze);
}

// A town of a few hands open to our villagers: no wall round it, no fighter (a fighter wants more than
// one soldier) and no more than one building that shoots; and ours past its first age and grown to
// thirty, its gatherers no longer its way ahead (razing an idle neighbour with all but five, a town of
// twenty stayed in the first age, or had no one on food).
bool Open(const Census& census, const std::vector<Mark>& marks, std::int32_t civilians) {
  if (civilians > kFewCivilians || census.age < 1 || census.villagers.size() < kOpenTown) return false;
  std::int32_t shooters = 0;
  for (const Mark& m : marks)
    if (m.breach || (!m.building && m.want > Fixed32::FromInt(1)) || (m.building && Fighter(m.rules) && ++shooters > 1)) return false;
  return true;
}

// Whether any of our villagers already strikes one of the beaten side's buildings (marks in entity order).
bool HandsAtIt(const ECS::Registry& r, const std::vector<ECS::Entity>& villagers, const std::vector<Mark>& marks) {
  return std::any_of(villagers.begin(), villagers.end(), [&](ECS::Entity v) {
    const C::Combat* combat = r.Valid(v) ? r.TryGet<C::Combat>(v) : nullptr;
    if (!combat || combat->state == 0 || !combat->ordered) return false;
    const auto it = std::lower_bound(marks.begin(), marks.end(), combat->target,
                                     [](const Mark& m, ECS::Entity x) { return ECS::RawOf(m.e) < ECS::RawOf(x); });
    return it != marks.end() && it->e == combat->target && it->building && !it->breach;
  });
}

// Where the villagers may go: out of reach of whatever still shoots, the soldiers taking that down first;
// but the last one, empty, they take themselves if they would bring it down within kStormSeconds: its one
// arrow costs them a hand or two where the soldiers' arrows alone would keep the town standing for
// minutes. (Where towers cover a walled town, the villagers storming them one by one were shot to half.)
std::vector<std::uint8_t> SafeForHands(const ECS::Registry& r, const std::vector<Mark>& marks, const std::vector<ECS::Entity>& hands,
                                       const std::vector<ECS::Entity>& busy) {
  std::vector<std::uint8_t> safe(marks.size(), 1), storm(marks.size(), 0);
  const auto shooters = std::count_if(marks.begin(), marks.end(), [](const Mark& m) { return m.building && Fighter(m.rules); });
  for (std::size_t j = 0; j < marks.size(); ++j) {
    const Mark& s = marks[j];
    if (!s.building || !Fighter(s.rules)) continue;
    Fixed32 hammers;
    for (const std::vector<ECS::Entity>* of : {&hands, &busy})
      for (ECS::Entity v : *of) hammers += PerSecond(*ECS::Combat::FightingRules(r, v), s);
    storm[j] = shooters == 1 && ECS::Garrisons::Count(r, s.e) == 0 &&
               hammers * Fixed32::FromInt(kStormSeconds) >= s.want * Fixed32::FromInt(kRazeSeconds);
    const std::int64_t reach = (s.rules->max_range.raw >> 16) + (kShotMargin << 16);
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (Apart(marks[i].at, s.at) <= reach * reach) safe[i] = 0;
  }
  for (std::size_t j = 0; j < marks.size(); ++j) safe[j] |= storm[j];
  return safe;
}

// The wall piece, within reach of a unit standing still at `from`, that lies between it and its pick
// `pick` (nearer the pick than the unit is), nearest the unit; the pick itself when none is. A
// villager strikes only where it is safe, a soldier only a piece that feels his blows: archers stood
// six minutes at a stone gate of 2 700 hit points, an arrow taking a point off it, by a way in.
std::size_t PieceInTheWay(const std::vector<Mark>& marks, std::size_t pick, C::Vector2D from, const Core::Rules::UnitRules& rules,
                          const std::vector<std::uint8_t>& reach, const std::vector<std::uint8_t>& safe, bool villager) {
  if (pick >= marks.size() || marks[pick].breach) return pick;
  const std::int64_t beyond = Apart(from, marks[pick].at);
  std::int64_t nearest = (kAtTheWall << 15) * (kAtTheWall << 15);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (!m.breach || !reach[i] || (villager && !safe[i]) || Apart(m.at, marks[pick].at) >= beyond) continue;
    if (const std::int64_t d = Apart(from, m.at); d <= nearest && (villager || Blow(rules, m.rules) >= kWeakBlow)) {
      nearest = d;
      pick = i;
    }
  }
  return pick;
}

// Whether a building the villagers would raze lies within reach of one that shoots: then the soldiers
// take the shooting ones first (two towers kept 36 hands at home for six minutes while the soldiers razed
// houses).
bool KeptOff(const std::vector<Mark>& marks, const std::vector<std::uint8_t>& safe) {
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i].building && !marks[i].breach && !safe[i]) return true;
  return false;
}

// The mark a unit at `from` goes for, nearest first: a shooting building while our hands are kept off
// (soldiers only), a mark that still wants soldiers and feels his blows, any mark, a piece of wall;
// marks.size() when none. A hand strikes only buildings it may safely reach, and no wall.
std::size_t NearestMark(const std::vector<Mark>& marks, C::Vector2D from, const Core::Rules::UnitRules& rules,
                        const std::vector<std::uint8_t>& reach, const std::vector<std::uint8_t>& safe, bool razer, bool hand,
                        bool heldOut) {
  std::size_t best[4] = {marks.size(), marks.size(), marks.size(), marks.size()};
  std::int64_t bestD[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (!reach[i] || (razer && !m.building) || (hand && (m.breach || !safe[i]))) continue;
    if (m.boat && !ShootsOffShore(rules)) continue;
    const bool felt = !m.building || Blow(rules, m.rules) >= kWeakBlow;
    const bool wanted = m.have < m.want && felt;
    const int kind = m.breach ? 2 : wanted && !hand && heldOut && Fighter(m.rules) ? 3 : wanted ? 0 : 1;
    const std::int64_t d = Apart(from, m.at);
    if (best[kind] == marks.size() || d < bestD[kind]) {
      best[kind] = i;
      bestD[kind] = d;
    }
  }
  for (const int kind : {3, 0, 1})
    if (best[kind] < marks.size()) return best[kind];
  return best[2];
}

} // namespace

bool Finish(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const Census& census = turn.census;
  std::vector<ECS::Entity> soldiers = Finishers(turn);
  const bool few = static_cast<std::int32_t>(soldiers.size()) < kFinishArmy;
  if (static_cast<std::int32_t>(soldiers.size()) < kFewFinishers) return false;
  std::vector<Mark> marks;
  bool centre = false;
  std::int32_t civilians = 0, age = 0;
  if (!ReadBeaten(turn, static_cast<std::int32_t>(soldiers.size()), marks, centre, civilians, age)) return false;
  // A rusher beaten by towers and villagers stood a quarter of an hour while the first soldiers trickled
  // in to fill a group: the few there are go now, with the villagers to spare doing the razing. Against
  // more hands than that, up to half ours (a beaten rusher keeps its 18, starving), the soldiers go
  // alone: our villagers sent among them lost 15 of 39. Not past a tower, though: a mirror's loser's
  // four cut them down to four. A side with no one left rebuilds nothing, nor one of a few hands with
  // nothing but its centre to meet ours, no wall round it: more of ours raze.
  const std::size_t keep = civilians == 0 ? kKeepAtTheEnd : Open(census, marks, civilians) ? kKeepOpen : kKeepWorking;
  const auto shooters = std::count_if(marks.begin(), marks.end(), [](const Mark& m) { return m.building && Fighter(m.rules); });
  const bool alone = few && civilians > kFewCivilians;
  if (alone && shooters > 1) return false;
  // A side an age behind ours, no wall round it (a rusher never leaves its first), has its hands taken whatever ours.
  const bool behind = alone && age < census.age && std::none_of(marks.begin(), marks.end(), [](const Mark& m) { return m.breach; });
  const std::int32_t ours = static_cast<std::int32_t>(census.villagers.size());
  if (few && !behind && (civilians > std::max(kFewCivilians, ours / 2) || census.villagers.size() <= keep)) return false;

  // Marks in entity order, for the look-up of what each soldier already strikes.
  std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return ECS::RawOf(a.e) < ECS::RawOf(b.e); });
  const auto markOf = [&](ECS::Entity e) -> Mark* {
    const auto it = std::lower_bound(marks.begin(), marks.end(), e, [](const Mark& m, ECS::Entity x) { return ECS::RawOf(m.e) < ECS::RawOf(x); });
    return it != marks.end() && it->e == e ? &*it : nullptr;
  };
  // Whom each ground reaches, worked out once per ground.
  struct Reach {
    std::uint8_t layer;
    std::int32_t region;
    std::vector<std::uint8_t> of;
  };
  std::vector<Reach> reaches;
  const auto reachFor = [&](ECS::Entity e) -> const std::vector<std::uint8_t>& {
    const std::uint8_t layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, e));
    const std::int32_t region = ECS::Navigation::RegionOf(r, turn.grid, e);
    for (const Reach& k : reaches)
      if (k.layer == layer && k.region == region) return k.of;
    Reach k{layer, region, std::vector<std::uint8_t>(marks.size())};
    for (std::size_t i = 0; i < marks.size(); ++i)
      k.of[i] = (marks[i].boat ? FromShore(turn, layer, region, marks[i].at) : Reaches(turn, layer, region, marks[i].e)) ? 1 : 0;
    reaches.push_back(std::move(k));
    return reaches.back().of;
  };

  // What the beaten side holds may all lie over water: then the groups stay, to be ferried across.
  if (std::none_of(soldiers.begin(), soldiers.end(),
                   [&](ECS::Entity e) { return StrikesAny(reachFor(e), marks, *ECS::Combat::FightingRules(r, e)); }))
    return false;

  std::vector<ECS::Entity> free;
  for (ECS::Entity e : soldiers) {
    const C::Combat* combat = r.TryGet<C::Combat>(e);
    Mark* at = combat && combat->state != 0 ? markOf(combat->target) : nullptr;
    if (at && !at->breach) at->have += PerSecond(*ECS::Combat::FightingRules(r, e), *at);
    else free.push_back(e);
  }

  // The villagers beyond those kept at work raze too, buildings only: a beaten side has nothing left to
  // meet them but its towers, a town at its limit has no room for more soldiers, once no centre of the
  // enemy stands to train an army again a grown town's gatherers are wanted less than an end, and an
  // army of archers would scratch for a quarter of an hour at a town with too few hands left to rebuild.
  // (A beaten side with a working town rebuilds an army while ours is away from its work.) A town of a few
  // hands open to ours is razed by them at whatever pace the soldiers go, and those already at such a
  // town stay: the few soldiers grown past ten sent them home mid-way, for up to four minutes.
  const bool full = few || civilians == 0 || (census.populationLimit > 0 && census.populationUsed + kNearLimit >= census.populationLimit) ||
                    (census.villagers.size() >= kGrownTown && !centre) ||
                    Open(census, marks, civilians) || (civilians <= kFewCivilians && (SlowRaze(r, soldiers, marks) || HandsAtIt(r, census.villagers, marks)));
  std::size_t spare = full && !alone && census.villagers.size() > keep ? census.villagers.size() - keep : 0;
  std::vector<ECS::Entity> hands, busy;
  for (int pass = 0; pass < 2; ++pass)
    for (ECS::Entity v : turn.census.villagers) {
      if (spare == 0) break;
      if (!r.Valid(v) || !r.Has<C::Transform>(v) || !Fighter(ECS::Combat::FightingRules(r, v))) continue;
      const C::Combat* combat = r.TryGet<C::Combat>(v);
      Mark* at = combat && combat->state != 0 && combat->ordered ? markOf(combat->target) : nullptr;
      const bool striking = at && at->building && !at->breach;
      if (pass == 0 && striking) {
        at->have += PerSecond(*ECS::Combat::FightingRules(r, v), *at);
        busy.push_back(v);
      }
      if (pass == 1 && !striking) hands.push_back(v);
      if (striking == (pass == 0)) --spare;
    }
  const std::size_t soldierCount = free.size();
  free.insert(free.end(), hands.begin(), hands.end());
  const std::vector<std::uint8_t> safe = SafeForHands(r, marks, hands, busy);
  // A few soldiers are no finishing army: with nothing the villagers may safely raze (a manned centre
  // covering the town, walls round it), or no man for them to take when they go alone, the groups go
  // on as groups.
  if (few) {
    bool work = false;
    for (std::size_t i = 0; i < marks.size() && !work; ++i)
      work = alone ? !marks[i].building : safe[i] && marks[i].building && !marks[i].breach;
    if (!work || (!alone && hands.size() + busy.size() == 0)) return false;
  }

  // The groups give way, but for those being ferried: every soldier ashore is sent below, and those on
  // a shore that reaches none of it are carried over.
  std::erase_if(turn.brain.groups, [](const Group& g) { return g.ferry == 0; });
  std::vector<ECS::Entity> stranded;
  for (ECS::Entity e : soldiers) {
    const std::vector<std::uint8_t>& reach = reachFor(e);
    if (std::find(reach.begin(), reach.end(), std::uint8_t{1}) == reach.end()) stranded.push_back(e);
  }
  Navy::FerryStranded(turn, stranded);

  // Nearest first: a mark that still wants soldiers and feels his blows, else any mark, else a piece of
  // wall in the way. Archers' arrows barely scratch a building: they go for the men first.
  const bool heldOut = !hands.empty() && KeptOff(marks, safe);
  for (std::size_t k = 0; k < free.size(); ++k) {
    const ECS::Entity e = free[k];
    const C::Vector2D from = r.Get<C::Transform>(e).position;
    const Core::Rules::UnitRules& rules = *ECS::Combat::FightingRules(r, e);
    const bool razer = RazesOnly(rules) || k >= soldierCount;
    const std::vector<std::uint8_t>& reach = reachFor(e);
    // The beaten side's gates let its own through, so the ground inside its walls reads as ours: a unit
    // sent at a mark in there stops at the wall and stands (26 villagers for minutes). Standing by a piece
    // between it and its mark, it strikes that piece, and keeps at it until it falls (an archer does not).
    const C::Combat* now = r.TryGet<C::Combat>(e);
    if (const Mark* at = now && now->state != 0 ? markOf(now->target) : nullptr; at && at->breach && (k >= soldierCount || Blow(rules, at->rules) >= kWeakBlow)) continue;
    const bool stopped = Military::Idle(r, e);
    std::size_t pick = NearestMark(marks, from, rules, reach, safe, razer, k >= soldierCount, heldOut);
    if (stopped) pick = PieceInTheWay(marks, pick, from, rules, reach, safe, k >= soldierCount);
    if (pick == marks.size()) continue;
    marks[pick].have += PerSecond(rules, marks[pick]);
    const C::Combat* combat = r.TryGet<C::Combat>(e);
    if (combat && combat->state != 0 && combat->target == marks[pick].e) continue;
    Issue(turn, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(marks[pick].e), turn.seat});
  }
  return true;
}

} // namespace AI::Military
