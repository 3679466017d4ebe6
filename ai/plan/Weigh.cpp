/*
 * Ranks the enemies a seat knows of as targets for one attack group, best first. Weigh reads the
 * group, then the enemies, and measures each candidate's kill time, distance and exposure;
 * ScoreAndTier turns these into a score relative to the other candidates, and a stable sort puts
 * lower tiers first and higher scores first within a tier. The steps pass on OwnSide and
 * EnemySide, whose lists refer to one another by index, so they must run in this order. What is
 * read of the enemy does not depend on the group, so a caller can keep it and weigh several groups
 * against it.
 */
#include "ai/plan/Weigh.h"

#include "ai/plan/Planners.h"
#include "ai/plan/Walk.h"

#include "ai/script/Strategic.h"
#include "sim/Components.h"
#include "sim/match/Victory.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Relics.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <array>
#include <map>

namespace AI::Military {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;
using Rules = Core::Rules::UnitRules;

// These count as economic only together with class 3 or 49, as Measured tests.
constexpr std::array<std::int32_t, 7> kEconomicUnits{70, 562, 584, 103, 50, 209, 68};
constexpr std::array<std::int32_t, 5> kBoatClasses{2, 20, 21, 22, 53};
constexpr std::int32_t kDock = 45, kMonastery = 104, kWonder = 276;
constexpr std::int32_t kWallClass = 27, kGateClass = 39, kRelicCarrierClass = 43, kKingClass = 59;
// The largest raw value below 100: 0x63 is 99, and the 32 fraction bits are all set. A score above
// it is therefore 100 or more.
constexpr std::int64_t kCapRaw = 0x63ffffffffLL;

template <class List>
bool In(const List& list, std::int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Gives zero for an entity without Health, so Measured asks for the component separately to tell
// that from having no hit points left.
Fixed32 HitPoints(const ECS::Registry& r, ECS::Entity e) {
  const C::Health* h = r.TryGet<C::Health>(e);
  return h ? Fixed32::FromInt(h->hitPoints) - h->carried : Fixed32{};
}

// The reload test guards Rate, which divides by the attacker's reload; rules must pass here before
// they are tallied as fighters on either side.
bool Fighter(const Rules* rules) { return rules && rules->attack_count > 0 && rules->reload.raw > 0; }

// count x damage of the rules' attacks on the defender per second of reload.
Fixed32 Rate(const Rules& attacker, const Rules& defender, std::int64_t count) {
  // The count is held to the array's size before it is passed on. Three attackers doing 4 damage
  // each with a reload of 2 give 12 / 2 = 6.
  const std::int32_t n = std::clamp<std::int32_t>(attacker.attack_count, 0, static_cast<std::int32_t>(attacker.attacks.size()));
  return Fixed32::FromInt(count * ECS::Combat::Damage(attacker.attacks.data(), n, defender)) / attacker.reload;
}

// Finds v or appends it, and gives its place. The lists only grow while they are indexed, so
// places handed out earlier stay right.
template <class T>
std::size_t IndexOf(std::vector<T>& list, const T& v) {
  const auto it = std::find(list.begin(), list.end(), v);
  if (it != list.end()) return static_cast<std::size_t>(it - list.begin());
  list.push_back(v);
  return list.size() - 1;
}

// A member as a target of the enemy. The type is an index into OwnSide's memberTypes, and bit k of
// convertMask stands for enemyConverters[k]. The count rises above 1 only when MergedBodies joins
// equal bodies.
struct Body {
  std::int32_t type = 0;
  Fixed32 hitPoints;
  std::uint32_t convertMask = 0;
  std::int32_t count = 1;
};

struct Threat {
  ECS::Buildings::Bounds box;
  Fixed32 range;
  // A threat that is kept has exactly one of these two indices set; AddExposure takes a negative
  // fighterType to mean a converter.
  std::int32_t fighterType = -1;   // among the enemy fighter rules
  std::int32_t converter = -1;     // among the enemy converting players
};

bool Covers(const Threat& t, C::Vector2D p) {
  const auto gap = [](Fixed32 v, Fixed32 lo, Fixed32 hi) {
    // Zero when the value lies between the box's edges, otherwise the distance to the nearer edge.
    return v.raw < lo.raw ? lo - v : v.raw > hi.raw ? v - hi : Fixed32{};
  };
  const Fixed32 gx = gap(p.x, t.box.minX, t.box.maxX), gy = gap(p.y, t.box.minY, t.box.maxY);
  // Leaving here keeps the squares small: with a range of at most 32767 their sum stays below
  // 2^31, which the whole part can hold. A negative range covers nothing.
  if (gx.raw > t.range.raw || gy.raw > t.range.raw) return false;
  // Compares squares, so no root is needed, and the limit itself is covered: gaps of 3 and 4
  // against a range of 5 give 25 <= 25.
  return (gx * gx + gy * gy).raw <= (t.range * t.range).raw;
}

} // namespace

// For measures where less is better: lo earns the whole kPart and hi nothing. With lo 10 and hi
// 30, a value of 15 loses a quarter of kPart. When all values are equal, each earns the whole
// part.
Fixed32 PartOf(Fixed32 v, Fixed32 lo, Fixed32 hi) {
  if (hi.raw - lo.raw < 1) return kPart;
  // kNone is a marker and not a length, so scaling against it would say nothing about the others:
  // they share full marks and the marked one gets zero.
  if (hi.raw == kNone.raw) return v.raw == kNone.raw ? Fixed32{} : kPart;
  // The product of two raw values can pass 64 bits, hence the wider type until the division is
  // done.
  const __int128 scaled = static_cast<__int128>(kPart.raw) * (v.raw - lo.raw) / (hi.raw - lo.raw);
  return kPart - Fixed32::FromRaw(static_cast<std::int64_t>(scaled));
}

// The mirror of PartOf, for a measure where more is better: with lo 10 and hi 30, a value of 15
// earns a quarter of kPart, and kNone earns it all.
Fixed32 ExposurePart(Fixed32 v, Fixed32 lo, Fixed32 hi) {
  if (hi.raw - lo.raw < 1) return kPart;
  if (hi.raw == kNone.raw) return v.raw == kNone.raw ? kPart : Fixed32{};
  return Fixed32::FromRaw(static_cast<std::int64_t>(static_cast<__int128>(kPart.raw) * (v.raw - lo.raw) / (hi.raw - lo.raw)));
}

namespace {

// Members sharing one rules pointer are counted together, so damage is worked out once per kind.
struct FighterTally { const Rules* rules; std::int64_t count; };

// The attack group as the weighing reads it.
struct OwnSide {
  std::vector<FighterTally> fighters;
  // The owner and how many converters it has in the group; the owner matters because Convertible
  // is asked per player.
  std::vector<std::pair<std::uint8_t, std::int64_t>> converters;
  std::vector<const Rules*> memberTypes;
  std::vector<Body> bodies;
  std::vector<ECS::Entity> bodyOf;  // the member each body came from, for the convert masks below
  C::Vector2D centre;
  std::uint8_t layer = 0;
  int region = -1;
};

// The enemies the seat knows of and may strike, and those among them that threaten.
struct EnemySide {
  const ECS::Victory::State* victory = nullptr;
  std::vector<ECS::Entity> candidates;
  std::vector<Threat> threats;
  std::vector<const Rules*> enemyFighters;
  std::vector<std::uint8_t> enemyConverters;
};

// 1. The group: fighters by rules, converters by owner, the centre, the leader's ground and bodies;
// false when no member stands on the map.
bool ReadOwnSide(const Turn& turn, const Group& group, OwnSide& own) {
  const ECS::Registry& r = turn.registry;
  std::vector<FighterTally>& fighters = own.fighters;
  std::vector<std::pair<std::uint8_t, std::int64_t>>& converters = own.converters;
  std::vector<const Rules*>& memberTypes = own.memberTypes;
  std::vector<Body>& bodies = own.bodies;
  std::vector<ECS::Entity>& bodyOf = own.bodyOf;
  std::int64_t sumX = 0, sumY = 0, placed = 0;
  ECS::Entity lead = ECS::kNull;
  for (ECS::Entity e : group.members) {
    if (!r.Valid(e) || !ECS::Combat::Alive(r, e)) continue;
    const Rules* fighting = ECS::Combat::FightingRules(r, e);
    // Fighters and converters are told apart here, but a member that is neither still counts for
    // the centre and the bodies below.
    if (Fighter(fighting)) {
      auto it = std::find_if(fighters.begin(), fighters.end(), [&](const FighterTally& t) { return t.rules == fighting; });
      if (it == fighters.end()) fighters.push_back({fighting, 1}); else ++it->count;
    } else if ((!fighting || fighting->attack_count <= 0) && ECS::Monks::Converts(r, e)) {
      const C::Owner* o = r.TryGet<C::Owner>(e);
      const std::uint8_t p = o ? o->player : 0;
      auto it = std::find_if(converters.begin(), converters.end(), [&](const auto& c) { return c.first == p; });
      if (it == converters.end()) converters.push_back({p, 1}); else ++it->second;
    }
    if (const C::Transform* t = r.TryGet<C::Transform>(e)) {
      sumX += t->position.x.raw;  // members stand within the map: the sum of 40 stays far inside 64 bits
      sumY += t->position.y.raw;
      ++placed;
      // The first living member with a position leads: its layer and region stand for the whole
      // group in the reach tests.
      if (lead == ECS::kNull) lead = e;
    }
    if (const Rules* mine = ECS::Combat::DefendingRules(r, e)) {
      bodies.push_back({static_cast<std::int32_t>(IndexOf(memberTypes, mine)), HitPoints(r, e), 0, 1});
      bodyOf.push_back(e);
    }
  }
  if (placed == 0) return false;
  own.centre = C::Vector2D{Fixed32::FromRaw(sumX / placed), Fixed32::FromRaw(sumY / placed)};
  own.layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(r, turn.grid, lead));
  own.region = ECS::Navigation::RegionOf(r, turn.grid, lead);
  return true;
}

// 2. Candidates and threats, in the registry's order.
void ReadEnemySide(const Turn& turn, EnemySide& enemy) {
  const ECS::Registry& r = turn.registry;
  const ECS::Victory::State* victory = enemy.victory = ECS::Victory::Read(r);
  const std::vector<ECS::Vision::Looks> looks = Knowledge::SharedLooks(turn);
  const ECS::Vision::Map* map = ECS::Vision::MapOf(r);
  const auto hostile = [&](const C::Owner& o) {
    const std::uint8_t p = o.player;
    // The range test comes before the stances are indexed, and it also passes over player 0.
    return p >= 1 && p <= 8 && p != turn.seat && turn.mind.stances[p] == 2;
  };
  Walk::EachOwned<C::Transform>(r, hostile, [&](ECS::Entity e, const C::Owner& o, const C::Transform& t) {
    const std::uint8_t p = o.player;
    if (!ECS::Combat::Alive(r, e)) return;
    if (victory && ((victory->defeated >> p) & 1u)) return;
    // A plan no builder has begun takes no blows and shoots no arrows: a group sent at one stands by it.
    if (const C::Building* site = r.TryGet<C::Building>(e); site && site->complete == 0 && site->footprintHeld == 0) return;
    const int tx = C::TileOf(t.position.x), ty = C::TileOf(t.position.y);
    // Knowledge::Explored for a building, Knowledge::Sees for the rest, over the looks taken above.
    bool known = false;
    if (r.Has<C::Building>(e)) {
      for (const ECS::Vision::Looks& l : looks) known = known || ECS::Vision::Explored(map, l.player, tx, ty);
    } else if (r.Valid(e)) {
      for (const ECS::Vision::Looks& l : looks) known = known || ECS::Vision::Shows(l, e);
    }
    if (!known) return;
    // Entered before the threat tests, so harmless enemies are still targets.
    enemy.candidates.push_back(e);
    const Rules* fighting = ECS::Combat::FightingRules(r, e);
    if (!fighting) return;
    // A range past the widest map is no wider in effect, and its square stays inside 64 bits.
    Threat threat{ECS::Combat::BoxOf(r, e), std::min(fighting->max_range, Fixed32::FromInt(32767))};
    // The index is handed out at first sight of the rules, and AddExposure sizes its counters by
    // the finished list.
    if (Fighter(fighting)) threat.fighterType = static_cast<std::int32_t>(IndexOf(enemy.enemyFighters, fighting));
    else if (fighting->attack_count <= 0 && ECS::Monks::Converts(r, e)) threat.converter = static_cast<std::int32_t>(IndexOf(enemy.enemyConverters, p));
    else return;
    enemy.threats.push_back(threat);
  });
}

// The group's bodies, with the enemy converters who may turn each, sorted and merged.
std::vector<Body> MergedBodies(const Turn& turn, OwnSide& own, const EnemySide& enemy) {
  const ECS::Registry& r = turn.registry;
  std::vector<Body>& bodies = own.bodies;
  const std::vector<std::uint8_t>& enemyConverters = enemy.enemyConverters;
  // The mask has 32 bits, so k stops there. Masks must be set before the sort below, which moves
  // bodies but not bodyOf and so breaks the pairing by index.
  for (std::size_t i = 0; i < bodies.size(); ++i)
    for (std::size_t k = 0; k < enemyConverters.size() && k < 32; ++k)
      if (ECS::Monks::Convertible(r, enemyConverters[k], own.bodyOf[i])) bodies[i].convertMask |= 1u << k;
  std::sort(bodies.begin(), bodies.end(), [](const Body& a, const Body& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.hitPoints.raw != b.hitPoints.raw) return a.hitPoints.raw < b.hitPoints.raw;
    return a.convertMask < b.convertMask;
  });
  std::vector<Body> merged;
  // Equal bodies stand side by side after the sort, so comparing with the last one is enough: ten
  // unhurt members of one type become one Body with count 10.
  for (const Body& b : bodies) {
    if (!merged.empty() && merged.back().type == b.type && merged.back().hitPoints.raw == b.hitPoints.raw &&
        merged.back().convertMask == b.convertMask)
      merged.back().count += b.count;
    else
      merged.push_back(b);
  }
  return merged;
}

// 3, 4. The candidates that pass the filters, each with its reach, flags, distance and kill time.
std::vector<Prospect> Measured(const Turn& turn, const OwnSide& own, const EnemySide& enemy, bool boats,
                               std::uint8_t player) {
  const ECS::Registry& r = turn.registry;
  const int region = own.region;
  const std::uint8_t layer = own.layer;
  std::vector<Prospect> out;
  std::map<const Rules*, Fixed32> fighterRate;  // looked up only, never walked
  const Fixed32 ten = Fixed32::FromInt(10);
  for (ECS::Entity e : enemy.candidates) {
    const C::Owner& o = r.Get<C::Owner>(e);
    // Player 0 asks for every enemy's entities.
    if (player != 0 && o.player != player) continue;
    const Rules* rules = ECS::Combat::DefendingRules(r, e);
    const std::int32_t cls = rules ? rules->unit_class : -1;
    const C::Identity* id = r.TryGet<C::Identity>(e);
    const std::int32_t unit = id ? id->unit : -1;
    const bool boat = In(kBoatClasses, cls);
    if (!boats && boat) continue;
    // A boat group weighs boats, docks and those walls that have a tile of the group's own region
    // within 3 tiles, a square of 7 by 7. Gates have another class and are passed over.
    if (boats && !boat && unit != kDock) {
      if (cls != kWallClass) continue;
      const C::Transform& t = r.Get<C::Transform>(e);
      const int tx = C::TileOf(t.position.x), ty = C::TileOf(t.position.y);
      bool near = false;
      for (int dy = -3; dy <= 3 && !near; ++dy)
        for (int dx = -3; dx <= 3 && !near; ++dx) near = region >= 0 && Pathfinding::RegionAt(turn.grid, tx + dx, ty + dy, layer) == region;
      if (!near) continue;
    }
    Prospect p;
    p.target = e;
    p.reach = Reaches(turn, layer, region, e) ? 1 : 0;
    // For a boat group a building is never marked attackable, even within reach, which costs it
    // one part of the score and puts it in a later tier.
    p.attackable = p.reach && !(r.Has<C::Building>(e) && boats) ? 1 : 0;
    p.economic = (cls == 3 || cls == 49) && In(kEconomicUnits, unit) ? 1 : 0;
    p.wall = cls == kWallClass || cls == kGateClass ? 1 : 0;
    // Measured from the group's centre to the edge of the target's box, so a large building is not
    // counted as farther off for its size.
    p.distance = ECS::Combat::BoxOf(r, e).DistanceFrom(own.centre);
    if (rules) {
      // The fighters' rate depends on the target's rules alone, so it is summed once per kind of
      // target. Converters are added per entity below, as their share depends on its hit points.
      auto it = fighterRate.find(rules);
      if (it == fighterRate.end()) {
        Fixed32 sum;
        for (const FighterTally& f : own.fighters) sum += Rate(*f.rules, *rules, f.count);
        it = fighterRate.emplace(rules, sum).first;
      }
      Fixed32 rate = it->second;
      const bool health = r.Has<C::Health>(e);
      const Fixed32 hp = HitPoints(r, e);
      if (health)
        for (const auto& c : own.converters)
          if (ECS::Monks::Convertible(r, c.first, e)) rate += Fixed32::FromInt(c.second) * (hp / ten);
      // Each converter adds a tenth of the hit points to the rate, so one alone takes 10 whatever
      // the target has: 60 / 6. Fighters adding another 6 halve that to 5. Without any rate the
      // target cannot be brought down and gets kNone.
      p.killTime = rate.raw <= 0 ? kNone : !health ? Fixed32{} : hp / rate;
    }
    out.push_back(p);
  }
  return out;
}

// 5. Exposure: the group's staying power against the threats that cover the target.
void AddExposure(const Turn& turn, const OwnSide& own, const EnemySide& enemy, const std::vector<Body>& merged,
                 std::vector<Prospect>& out) {
  const ECS::Registry& r = turn.registry;
  const std::vector<Threat>& threats = enemy.threats;
  const std::vector<const Rules*>& enemyFighters = enemy.enemyFighters;
  const std::vector<const Rules*>& memberTypes = own.memberTypes;
  const Fixed32 ten = Fixed32::FromInt(10);
  std::vector<std::int64_t> coveringFighters(enemyFighters.size()), coveringConverters(enemy.enemyConverters.size());
  std::vector<Fixed32> danger(memberTypes.size());
  // Each threat is filed under the cells of kCell tiles its reach overlaps, so a target only checks
  // the threats of its own cell; points off the map fall to the edge cells on both sides.
  constexpr std::int64_t kCell = 8;
  // Rounded up so that the last, partial cell exists: a map 100 tiles wide gets 107 / 8 = 13
  // cells.
  const std::int64_t cellsX = std::max<std::int64_t>(1, (turn.grid.width + kCell - 1) / kCell);
  const std::int64_t cellsY = std::max<std::int64_t>(1, (turn.grid.height + kCell - 1) / kCell);
  const auto cellOf = [](Fixed32 v, std::int64_t cells) { return std::clamp<std::int64_t>(v.Whole() / kCell, 0, cells - 1); };
  std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(cellsX * cellsY));
  for (std::size_t i = 0; i < threats.size(); ++i) {
    const Threat& t = threats[i];
    // A negative range is filed as 0, which keeps the first cell from lying past the last.
    const Fixed32 reach = t.range.raw > 0 ? t.range : Fixed32{};
    const std::int64_t x0 = cellOf(t.box.minX - reach, cellsX), x1 = cellOf(t.box.maxX + reach, cellsX);
    const std::int64_t y0 = cellOf(t.box.minY - reach, cellsY), y1 = cellOf(t.box.maxY + reach, cellsY);
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx) cells[static_cast<std::size_t>(cy * cellsX + cx)].push_back(static_cast<std::uint32_t>(i));
  }
  for (Prospect& p : out) {
    const C::Vector2D at = r.Get<C::Transform>(p.target).position;
    std::fill(coveringFighters.begin(), coveringFighters.end(), 0);
    std::fill(coveringConverters.begin(), coveringConverters.end(), 0);
    bool covered = false;
    for (std::uint32_t i : cells[static_cast<std::size_t>(cellOf(at.y, cellsY) * cellsX + cellOf(at.x, cellsX))]) {
      const Threat& t = threats[i];
      // Sharing a cell only makes a threat possible; the exact distance decides.
      if (!Covers(t, at)) continue;
      covered = true;
      if (t.fighterType >= 0) ++coveringFighters[static_cast<std::size_t>(t.fighterType)];
      else ++coveringConverters[static_cast<std::size_t>(t.converter)];
    }
    // A target no threat covers keeps the exposure its Prospect started with.
    if (!covered) continue;
    for (std::size_t m = 0; m < memberTypes.size(); ++m) {
      // The sums are reused from target to target and must start again at zero.
      danger[m] = Fixed32{};
      for (std::size_t k = 0; k < enemyFighters.size(); ++k)
        if (coveringFighters[k] > 0) danger[m] += Rate(*enemyFighters[k], *memberTypes[m], coveringFighters[k]);
    }
    Fixed32 exposure;
    for (const Body& b : merged) {
      std::int64_t monks = 0;
      for (std::size_t k = 0; k < coveringConverters.size() && k < 32; ++k)
        if ((b.convertMask >> k) & 1u) monks += coveringConverters[k];
      // An enemy converter counts as in Measured, a tenth of the body's hit points, and only
      // against bodies it may turn.
      const Fixed32 d = danger[static_cast<std::size_t>(b.type)] + Fixed32::FromInt(monks) * (b.hitPoints / ten);
      // Adds how long these bodies last: 3 of 40 hit points under a danger of 8 give 120 / 8 = 15.
      // The test keeps a danger of zero out of the division.
      if (d.raw > 0) exposure += Fixed32::FromInt(b.count) * b.hitPoints / d;
    }
    p.exposure = exposure;
  }
}

// 6-10. Each prospect's score and tier: the parts, the specials, the cap and the tiers (out not empty).
void ScoreAndTier(const Turn& turn, const ECS::Victory::State* victory, std::vector<Prospect>& out) {
  const ECS::Registry& r = turn.registry;
  // Finds the lowest and highest of one measure over the whole list, so a score only compares
  // candidates of the same call.
  const auto range = [&](Fixed32 Prospect::*m) {
    Fixed32 lo = out.front().*m, hi = lo;
    for (const Prospect& p : out) {
      if ((p.*m).raw < lo.raw) lo = p.*m;
      if ((p.*m).raw > hi.raw) hi = p.*m;
    }
    return std::pair{lo, hi};
  };
  const auto [minA, maxA] = range(&Prospect::killTime);
  const auto [minB, maxB] = range(&Prospect::distance);
  const auto [minC, maxC] = range(&Prospect::exposure);
  const bool specialMonastery = turn.mind.strategic[Lang::FindStrategic("sn-special-attack-type1")] == 1;
  // Attackable targets take tiers 1, 2 for economic and 3 for walls and gates; the same kinds out
  // of attack take 4, 5 and 6.
  const auto tierByFlags = [](const Prospect& p) {
    if (p.wall) return p.attackable ? 3 : 6;
    return p.economic + (p.attackable ? 0 : 3) + 1;
  };
  for (Prospect& p : out) {
    const std::uint8_t owner = r.Get<C::Owner>(p.target).player;
    const Rules* rules = ECS::Combat::DefendingRules(r, p.target);
    const std::int32_t cls = rules ? rules->unit_class : -1;
    const C::Identity* id = r.TryGet<C::Identity>(p.target);
    const std::int32_t unit = id ? id->unit : -1;
    bool special = false, decided = false;
    if (victory) {
      const bool wonderRuns = unit == kWonder && ((victory->wonderRunning >> owner) & 1u);
      // The order of the tests matters: a king outside regicide falls through to the relic
      // holder's rules, like anything else of that owner.
      if (cls == kKingClass && victory->setup.regicide) special = true;
      else if (victory->relicHolder != 0 && owner == victory->relicHolder) {
        if (cls == kRelicCarrierClass || wonderRuns) special = true;
        else if (unit == kMonastery) {
          if (ECS::Relics::Held(r, p.target) > 0) special = true;
          else {
            // This is 99.9, just under the specials. The target keeps its ordinary tier, and
            // decided stops the monastery setting below from making it special.
            p.score = Fixed32::FromRaw((std::int64_t{999} << 32) / 10);
            p.tier = tierByFlags(p);
            decided = true;
          }
        }
      } else if (wonderRuns) special = true;
    }
    if (!special && !decided && unit == kMonastery && specialMonastery) special = true;
    if (special) {
      p.score = Fixed32::FromInt(100);
      p.tier = 0;
      p.special = 1;
      continue;
    }
    if (decided) continue;
    const Fixed32 partC = maxC.raw == minC.raw ? kPart : ExposurePart(p.exposure, minC, maxC);
    // Kill time, exposure and distance each give up to one kPart, and being attackable gives a
    // fourth.
    p.score = PartOf(p.killTime, minA, maxA) + partC + PartOf(p.distance, minB, maxB) + (p.attackable ? kPart : Fixed32{});
    if (p.score.raw > kCapRaw) {
      // A gate is a piece of wall: full marks must not lift it into the tier of the game's deciders.
      if (p.wall) {
        p.score = Fixed32::FromInt(99);
        p.tier = tierByFlags(p);
      } else {
        // Full marks share tier 0 with the specials, but p.special is left as it was.
        p.tier = 0;
      }
    } else {
      p.tier = tierByFlags(p);
    }
  }
}

} // namespace

// Wraps EnemySide, which is local to this source file, so that callers can hold a read by pointer
// without knowing what is in it.
struct EnemyRead {
  EnemySide side;
};

std::vector<Prospect> Weigh(const Turn& turn, const Group& group, bool boats, std::uint8_t player) {
  // Starts with an empty pointer, so the enemies are read anew on each call.
  std::shared_ptr<EnemyRead> read;
  return Weigh(turn, group, boats, player, read);
}

std::vector<Prospect> Weigh(const Turn& turn, const Group& group, bool boats, std::uint8_t player,
                            std::shared_ptr<EnemyRead>& read) {
  OwnSide own;
  // A group with nobody on the map ends here, before the enemies are read, so read may still be
  // empty afterwards.
  if (!ReadOwnSide(turn, group, own)) return {};
  // A read kept from an earlier call is used as it stands. Its candidates are looked up again in
  // the registry, so it must not outlive a change to those entities.
  if (!read) {
    read = std::make_shared<EnemyRead>();
    ReadEnemySide(turn, read->side);
  }
  const EnemySide& enemy = read->side;
  const std::vector<Body> merged = MergedBodies(turn, own, enemy);
  std::vector<Prospect> out = Measured(turn, own, enemy, boats, player);
  AddExposure(turn, own, enemy, merged, out);
  // ScoreAndTier starts from the first prospect and needs at least one.
  if (out.empty()) return out;
  ScoreAndTier(turn, enemy.victory, out);

  // 11. Tier ascending, then score descending; ties keep the candidate order.
  std::stable_sort(out.begin(), out.end(), [](const Prospect& a, const Prospect& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    return a.score.raw > b.score.raw;
  });
  return out;
}

} // namespace AI::Military
