/*
 * Answers a rule's condition by reading the turn's census, world tallies, mind and registry and
 * comparing what it finds with the node's arguments. Test answers facts about the seat itself and
 * hands the remaining numbers to PlayerFact, where Players works out whom the player argument
 * means and runs a small test on them. Script arguments arrive as plain integers, so they are
 * range-checked before they index a table. An any-wildcard that succeeds leaves its player in
 * turn.thisAny, where later variable arguments read it, so the order in which facts are evaluated
 * matters. ResourceFound likewise leaves its success in the mind.
 */
#include "ai/plan/Facts.h"

#include "ai/plan/Planners.h"
#include "ai/plan/Relics.h"
#include "ai/plan/Things.h"
#include "ai/plan/Walls.h"
#include "ai/script/Signatures.h"
#include "ai/script/Strategic.h"
#include "ai/script/Words.h"
#include "core/FixedMath.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/match/Score.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/combat/Animals.h"
#include "sim/Components.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Market.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <limits>
#include <vector>
#include <span>
#include <string_view>

namespace AI::Facts {

namespace {

namespace C = ECS::Components;
using Core::ResourceType;

// Gold and stone change places: resource 2 (gold) is slot 3 and resource 3 (stone) is slot 2.
// Callers check for 0-3 before indexing and use slot -1 for anything else.
constexpr std::array<int32_t, 4> kCommoditySlot{0, 1, 3, 2};  // resource number to attribute slot

// a - b held to the int64 range: the times of a restored brain are not trusted to keep it.
int64_t Since(int64_t a, int64_t b) {
  // The difference of two int64 values always fits in 128 bits, so the subtraction cannot overflow
  // before the clamp. The largest int64 minus -1 comes out as the largest int64 instead of
  // wrapping to a negative time.
  const __int128 d = static_cast<__int128>(a) - b;
  return static_cast<int64_t>(std::clamp<__int128>(d, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

// Saturates where a plain cast would wrap: 3,000,000,000 becomes 2,147,483,647 and still compares
// as a large number, while a cast would make it negative and turn the comparison round.
int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The operator is a raw script argument, so it is checked before it is cast to the enum; anything
// outside 0-5 makes the fact false whatever the value.
bool Cmp(int64_t value, int32_t op, int32_t n) {
  if (op < 0 || op > 5) return false;
  return Lang::Compare(Narrow(value), static_cast<Lang::RelOp>(op), n);
}

// The live player's record comes first and the game setup is the fallback for a seat that is not
// present. With neither, the answer is 0, which callers cannot tell from a real civilisation 0.
int32_t Civ(const Turn& turn) {
  if (turn.seat < turn.world.players.size() && turn.world.players[turn.seat].present) return turn.world.players[turn.seat].civ;
  if (turn.setup && turn.seat < turn.setup->players.size()) return turn.setup->players[turn.seat].civilisation;
  return 0;
}

// Rows come from script arguments. A row outside the table gives null, which the callers turn into
// a count of 0 or a false fact.
const Lang::Thing* ThingAt(int32_t row) {
  if (row < 0 || row >= Lang::kThingCount) return nullptr;
  return &Lang::Table()[static_cast<size_t>(row)];
}

// An id that is negative or past the end counts as 0, so a tally vector may be shorter than the
// highest unit id, and a missing id of -1 needs no check of its own.
int64_t Entry(const std::vector<int16_t>& v, int32_t id) {
  return id >= 0 && static_cast<size_t>(id) < v.size() ? v[static_cast<size_t>(id)] : 0;
}

// A thing's count in one per-unit-id vector; unique-unit words take the seat's civilisation.
int64_t Count(const Turn& turn, const std::vector<int16_t>& v, int32_t row) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return 0;
  switch (t->kind) {
    case Lang::ThingKind::Unit:
    case Lang::ThingKind::Building: {
      // Capped at the size of the units array, so neither the sum nor the stage look-up below can
      // read past it.
      const int n = std::min(t->unit_count, Lang::kThingUnitSlots);
      if (n <= 0) return 0;
      // A whole line adds up its members: counts of 4, 2 and 1 give 7. Otherwise only the one id
      // at the thing's stage is counted, so units of the line's other stages are left out.
      if (t->whole_line) {
        int64_t sum = 0;
        for (int i = 0; i < n; ++i) sum += Entry(v, t->units[static_cast<size_t>(i)]);
        return sum;
      }
      if (t->stage < 0 || t->stage >= n) return 0;
      return Entry(v, t->units[static_cast<size_t>(t->stage)]);
    }
    case Lang::ThingKind::MyUniqueUnit:
    case Lang::ThingKind::MyEliteUniqueUnit:
    case Lang::ThingKind::MyUniqueUnitLine: {
      // Element 0 is the unique unit and element 1 its elite form. A negative first id means there
      // is nothing to count; a negative second one leaves the line with the first count alone.
      const std::array<int32_t, 3> u = Things::Unique(turn.registry, Civ(turn));
      if (u[0] < 0) return 0;
      if (t->kind == Lang::ThingKind::MyUniqueUnit) return Entry(v, u[0]);
      if (t->kind == Lang::ThingKind::MyEliteUniqueUnit) return Entry(v, u[1]);
      return Entry(v, u[0]) + (u[1] >= 0 ? Entry(v, u[1]) : 0);
    }
    default:
      return 0;
  }
}

// Rising levels: a check runs its tests in this order and returns true once the level asked for is
// reached, so each level includes the ones before it.
enum Level { kAvailable, kAffordable, kDoable };

// Availability needs only a unit id for the seat; cost, population room and a free training place
// are looked at only for the higher levels. The escrow flag goes to Affords unchanged and affects
// nothing else here.
bool UnitCheck(const Turn& turn, int32_t row, Level level, bool escrow) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return false;
  const int32_t id = Things::Slot(turn.registry, turn.world, turn.seat, *t, Civ(turn));
  if (id < 0) return false;
  if (level == kAvailable) return true;
  const Core::Rules::UnitRules* u = ECS::Players::UnitOf(turn.registry, turn.seat, id);
  if (!u || !Things::Affords(turn.census, turn.mind, u->costs.data(), u->cost_count, escrow)) return false;
  if (level == kAffordable) return true;
  // A unit queued behind others waiting for room would take the first place freed from them.
  const int64_t used = ECS::Population::Used(turn.registry, turn.seat) + turn.census.populationWaiting;
  // The new unit has to fit on top of those in use and those waiting. With 48 used, 2 waiting and
  // a capacity of 50, a unit costing 1 makes 51 and is refused; with 1 waiting it makes 50 and
  // passes.
  if (ECS::Population::CostOf(*u) + used > ECS::Population::Capacity(turn.registry, turn.seat)) return false;
  return Things::IdleAt(turn.census, u->train_loc) != ECS::kNull;
}

// Stops at the cost: no builder or building spot is looked for, so kDoable would give the same
// answer as kAffordable.
bool BuildingCheck(const Turn& turn, int32_t row, Level level, bool escrow) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return false;
  const int32_t id = Things::Slot(turn.registry, turn.world, turn.seat, *t, Civ(turn));
  if (id < 0) return false;
  if (level == kAvailable) return true;
  const Core::Rules::UnitRules* u = ECS::Players::UnitOf(turn.registry, turn.seat, id);
  return u && Things::Affords(turn.census, turn.mind, u->costs.data(), u->cost_count, escrow);
}

bool ResearchCheck(const Turn& turn, int32_t row, Level level, bool escrow) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return false;
  const int32_t id = Things::Tech(turn.registry, turn.seat, *t, Civ(turn));
  // Having an id is not enough for a technology; it must also be available to the seat at this
  // moment, even for the lowest level.
  if (id < 0 || !ECS::Techs::Available(turn.registry, turn.seat, id)) return false;
  if (level == kAvailable) return true;
  const ECS::Players::Player* p = ECS::Players::Find(turn.registry, turn.seat);
  if (!p || static_cast<size_t>(id) >= p->techs.size()) return false;
  // The costs are read from the seat's own technology state, while the place of research further
  // down comes from the game data. The size check above keeps the id inside the seat's table.
  const ECS::Players::TechState& s = p->techs[static_cast<size_t>(id)];
  if (!Things::Affords(turn.census, turn.mind, s.costs.data(), s.costCount, escrow)) return false;
  if (level == kAffordable) return true;
  const Core::Rules::TechRules* rules = ECS::Data::Of(turn.registry).Tech(id);
  return rules && Things::IdleAt(turn.census, rules->location) != ECS::kNull;
}

// Resource 0 and any unlisted number fall to the forager, so callers must reject numbers outside
// 0-3 themselves, as DropWalk does.
C::VillagerJob JobOf(int r) {
  switch (r) {
    case 1: return C::VillagerJob::Lumberjack;
    case 2: return C::VillagerJob::GoldMiner;
    case 3: return C::VillagerJob::StoneMiner;
    default: return C::VillagerJob::Forager;
  }
}

} // namespace

// Works in two passes: first the boxes of the finished sites that accept the resource, then the
// distance from each gatherer's target to its nearest box. The result goes straight into Cmp, so
// the -1 for "no walk" also satisfies a test such as "less than 5".
int64_t DropWalk(const Turn& turn, int r) {
  if (r < 0 || r > 3) return -1;
  const ECS::Registry& reg = turn.registry;
  const ECS::Data& data = ECS::Data::Of(reg);
  const int32_t worker = ECS::Villagers::UnitId(data, JobOf(r), false);
  // The drop sites that take the resource, their boxes found once for every villager.
  std::vector<ECS::Buildings::Bounds> boxes;
  for (const Census::Site& s : turn.census.sites) {
    if (!s.complete || !ECS::DropSites::Accepts(data, s.unit, static_cast<ResourceType>(r), worker)) continue;
    if (const C::Transform* st = reg.TryGet<C::Transform>(s.entity))
      boxes.push_back(ECS::Buildings::FootprintBounds(data, st->position, s.unit));
  }
  if (boxes.empty()) return -1;
  int64_t best = -1;
  for (ECS::Entity v : turn.census.villagers) {
    const C::Worker* w = reg.TryGet<C::Worker>(v);
    // The target is checked for validity because a worker can still hold an entity that no longer
    // exists. Villagers on another resource are passed over.
    if (!w || w->kind != r || !reg.Valid(w->target)) continue;
    const C::Transform* at = reg.TryGet<C::Transform>(w->target);
    if (!at) continue;
    // Measured to the edge of the site's footprint, not to its centre, so a large building is not
    // made to look farther away than it is.
    Core::Fixed32 least = boxes.front().DistanceFrom(at->position);
    for (size_t i = 1; i < boxes.size(); ++i) least = std::min(least, boxes[i].DistanceFrom(at->position));
    // Cut to whole tiles before the comparison: nearest distances of 3.9 and 4.2 become 3 and 4,
    // and the answer is 3.
    const int64_t tiles = least.Truncated();
    if (best == -1 || best > tiles) best = tiles;
  }
  return best;
}

namespace {

// True is the answer whenever nothing suitable turns up: no sites, no accepting site, no
// resources. A single piece of qualifying food within eight tiles of a box makes it false at once.
bool SheepAndForageTooFar(const Turn& turn) {
  const ECS::Registry& reg = turn.registry;
  if (turn.census.sites.empty()) return true;
  const ECS::Data& data = ECS::Data::Of(reg);
  const int32_t forager = ECS::Villagers::UnitId(data, C::VillagerJob::Forager, false);
  std::vector<ECS::Buildings::Bounds> boxes;
  for (const Census::Site& s : turn.census.sites) {
    if (!s.complete || !ECS::DropSites::Accepts(data, s.unit, ResourceType::Food, forager)) continue;
    const Core::Rules::UnitRules* u = ECS::Players::UnitOf(reg, turn.seat, s.unit);
    // Buildings of class 49 are left out even when they accept food, so food lying near one of
    // them does not count as close on its account.
    if (u && u->unit_class == 49) continue;
    const C::Transform* st = reg.TryGet<C::Transform>(s.entity);
    if (st) boxes.push_back(ECS::Buildings::FootprintBounds(data, st->position, s.unit));
  }
  if (boxes.empty()) return true;
  const Core::Fixed32 eight = Core::Fixed32::FromInt(8);
  // Only food within eight tiles of a box counts: the box round them all, a tile wider for the root's
  // rounding, turns the rest away before any look-up.
  const int64_t wide = Core::Fixed32::FromInt(9).raw;
  // Raw fixed-point values are used so that the rejection test is plain integer comparison. Boxes
  // spanning x 10-14 and 40-42 join to 10-42, and the nine-tile margin makes that 1-51.
  int64_t x0 = boxes[0].minX.raw, y0 = boxes[0].minY.raw, x1 = boxes[0].maxX.raw, y1 = boxes[0].maxY.raw;
  for (const ECS::Buildings::Bounds& b : boxes) {
    x0 = std::min(x0, b.minX.raw); y0 = std::min(y0, b.minY.raw);
    x1 = std::max(x1, b.maxX.raw); y1 = std::max(y1, b.maxY.raw);
  }
  x0 -= wide; y0 -= wide; x1 += wide; y1 += wide;
  const ECS::Storage<C::Resource>* resources = reg.FindStorage<C::Resource>();
  const ECS::Storage<C::Identity>* identities = reg.FindStorage<C::Identity>();
  const ECS::Storage<C::Transform>* transforms = reg.FindStorage<C::Transform>();
  // Without one of these stores no entity can carry all three components, so there is no food to
  // find.
  if (!resources || !identities || !transforms) return true;
  const std::span<const ECS::Entity> entities = resources->Entities();
  const std::span<const C::Resource> values = resources->Values();
  for (size_t i = 0; i < entities.size(); ++i) {
    const C::Resource& res = values[i];
    if (res.kind != static_cast<uint8_t>(ResourceType::Food) || res.amount <= 0) continue;
    const ECS::Entity e = entities[i];
    const C::Transform* t = transforms->TryGet(e);
    // The cheap position test comes before the identity and class look-ups, since food far from
    // the town needs neither.
    if (!t || t->position.x.raw < x0 || t->position.x.raw > x1 || t->position.y.raw < y0 || t->position.y.raw > y1) continue;
    const C::Identity* id = identities->TryGet(e);
    if (!id) continue;
    const Core::Rules::UnitRules* g = data.Unit(id->unit);
    const int32_t cls = g ? g->unit_class : -1;
    // Class 7 counts whoever owns it. Class 58 counts only while herdable or already a corpse, and
    // then only if it has no owner, belongs to player 0 or belongs to this seat, so another
    // player's animals do not make food look near.
    bool counts = cls == 7;
    if (!counts && cls == 58 && (ECS::Animals::Herdable(reg, e) || reg.Has<C::Corpse>(e))) {
      const C::Owner* o = reg.TryGet<C::Owner>(e);
      counts = !o || o->player == 0 || o->player == turn.seat;
    }
    if (!counts) continue;
    // The exact test is still needed: the joined box also covers the ground between distant sites,
    // where food may be more than eight tiles from each of them.
    for (const ECS::Buildings::Bounds& b : boxes)
      if (b.DistanceFrom(t->position) <= eight) return false;
  }
  return true;
}

bool EnemyBuildingsInTown(const Turn& turn) {
  // The town is measured from the census home, and without a town centre the fact is simply false.
  if (turn.census.townCentre == ECS::kNull) return false;
  const ECS::Registry& reg = turn.registry;
  const Core::Fixed32 radius = Core::Fixed32::FromInt(turn.mind.strategic[static_cast<size_t>(Lang::FindStrategic("sn-maximum-town-size"))]);
  const ECS::Vision::Looks looks = ECS::Vision::LooksFor(reg, turn.seat);
  const ECS::Storage<C::Building>* buildings = reg.FindStorage<C::Building>();
  const ECS::Storage<C::Owner>* owners = reg.FindStorage<C::Owner>();
  const ECS::Storage<C::Transform>* transforms = reg.FindStorage<C::Transform>();
  if (!buildings || !owners || !transforms) return false;
  // A building a tile or more beyond the radius along either axis is beyond it whatever the root's
  // rounding: most walls and towns are turned away before the root.
  const int64_t tile = Core::Fixed32::FromInt(1).raw;
  // Saturates instead of adding when the radius is within a tile of the int64 limit; the sum would
  // otherwise overflow and the early rejection could turn everything away.
  const int64_t reach = radius.raw > std::numeric_limits<int64_t>::max() - tile ? std::numeric_limits<int64_t>::max() : radius.raw + tile;
  const C::Vector2D home = turn.census.home;
  const std::span<const ECS::Entity> entities = buildings->Entities();
  for (size_t i = entities.size(); i > 0; --i) {
    const ECS::Entity e = entities[i - 1];
    const C::Owner* o = owners->TryGet(e);
    // The stance is the seat's own view of the owner, where 2 is enemy. The 1-8 check must come
    // first because the owner's number indexes the stance table.
    if (!o || o->player < 1 || o->player > 8 || o->player == turn.seat || turn.mind.stances[o->player] != 2) continue;
    const C::Transform* t = transforms->TryGet(e);
    if (!t) continue;
    const int64_t dx = t->position.x.raw - home.x.raw, dy = t->position.y.raw - home.y.raw;
    // With a radius of 20 the reach is 21: an offset of 21.5 on one axis is dropped here, while
    // 20.5 goes on to the exact distance below and is dropped there.
    if (dx > reach || -dx > reach || dy > reach || -dy > reach) continue;
    if (AI::Economy::Distance(t->position, home) > radius) continue;
    // Being near is not enough: the building must also be shown to this seat, so the script does
    // not learn of buildings its player cannot see.
    if (ECS::Vision::Shows(looks, e)) return true;
  }
  return false;
}

bool ResourceFound(Turn& turn, int r) {
  if (r < 0 || r > 3) return false;
  // A find is permanent: once set, the fact stays true for this mind even if the resource is later
  // used up, and no more searching is done.
  if (turn.mind.resourceFound[static_cast<size_t>(r)]) return true;
  // Indexed by resource number. The kind alone does not decide: food counts only from class 7
  // here, so food from animals of class 58 does not make food found.
  static constexpr std::array<int32_t, 4> kClass{7, 15, 32, 8};
  const ECS::Registry& reg = turn.registry;
  const ECS::Data& data = ECS::Data::Of(reg);
  // Wood needs as many explored sources as the strategic number says, the others just one. A
  // setting of 0 or less makes wood found at once, because the count of 0 is already enough.
  const int64_t needed = r == 1 ? turn.mind.strategic[static_cast<size_t>(Lang::FindStrategic("sn-required-forest-tiles"))] : 1;
  int64_t seen = 0;
  const ECS::Vision::Map* vision = ECS::Vision::MapOf(reg);
  const ECS::Storage<C::Resource>* resources = reg.FindStorage<C::Resource>();
  const ECS::Storage<C::Identity>* identities = reg.FindStorage<C::Identity>();
  const ECS::Storage<C::Transform>* transforms = reg.FindStorage<C::Transform>();
  if (resources && identities && transforms) {
    // The count only has to reach `needed`: the walk ends there.
    const std::span<const ECS::Entity> entities = resources->Entities();
    const std::span<const C::Resource> values = resources->Values();
    for (size_t i = 0; i < entities.size() && seen < needed; ++i) {
      const C::Resource& res = values[i];
      if (res.kind != r || res.amount <= 0) continue;
      const C::Identity* id = identities->TryGet(entities[i]);
      const C::Transform* t = id ? transforms->TryGet(entities[i]) : nullptr;
      if (!t) continue;
      const Core::Rules::UnitRules* g = data.Unit(id->unit);
      if (!g || g->unit_class != kClass[static_cast<size_t>(r)]) continue;
      // The tile only has to have been explored, not be in sight now.
      if (ECS::Vision::Explored(vision, turn.seat, ECS::Components::TileOf(t->position.x), ECS::Components::TileOf(t->position.y))) ++seen;
    }
  }
  // The partial count is not kept. A failed search starts from zero at the next call, so the same
  // tree is not counted twice across calls.
  if (seen < needed) return false;
  turn.mind.resourceFound[static_cast<size_t>(r)] = 1;
  return true;
}

// Letters only, case folded: "Black Forest" matches "black-forest".
bool SameLetters(std::string_view a, std::string_view b) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Folds only A-Z by arithmetic, so the result does not depend on the locale.
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && !letter(a[i])) ++i;
    while (j < b.size() && !letter(b[j])) ++j;
    // Non-letters are skipped before this check, so trailing digits or punctuation do not matter.
    // Both texts must run out together: "Gold Rush" equals "gold-rush", but "gold" does not equal
    // "gold rush".
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (lower(a[i]) != lower(b[j])) return false;
    ++i;
    ++j;
  }
}

// Only exact sizes are known: 168 gives 2, while 170 gives -1 and not the nearest size.
int32_t MapSizeOf(int32_t tiles) {
  switch (tiles) {
    case 120: return 0;
    case 144: return 1;
    case 168: return 2;
    case 200: return 3;
    case 220: return 4;
    case 240: return 5;
    default: return -1;
  }
}

// A player outside 0-8 or without a score record counts as 0, so the comparison is still made.
int64_t Score(const Turn& turn, int p) {
  if (p < 0 || p > 8) return 0;
  const ECS::Score::Record* r = ECS::Score::Of(turn.registry, static_cast<uint8_t>(p));
  return r ? r->total : 0;
}

// Subtracted from the census totals in Test to leave the soldiers or boats that are in no attack
// group.
int64_t AttackMembers(const std::vector<Group>& groups) {
  int64_t n = 0;
  for (const Group& g : groups) n += static_cast<int64_t>(g.members.size());
  return n;
}

// The fact rule of player arguments over the per-player test T.
template <class T>
bool Players(Turn& turn, int arg, T&& test) {
  // A plain number is tested as it stands, without Matches, so it may name player 0, the seat
  // itself or a player no longer in play.
  if (arg >= 0 && arg <= 8) return test(arg);
  // Must be asked before the wildcard branch, since 200 and up is also above the wildcard base.
  // The slot's value is checked again because it may not hold a valid player.
  if (arg >= kVariableBase) {
    const int v = arg - kVariableBase;
    if (v >= kAnyRows) return false;
    const int32_t p = turn.thisAny[static_cast<size_t>(v)];
    return p >= 0 && p <= 8 && test(p);
  }
  if (arg < kWildcardBase) return false;
  const int w = arg - kWildcardBase;
  if (w < kAnyRows) {
    for (int p = 1; p <= 8; ++p)
      if (Matches(turn, arg, p) && test(p)) {
        // Remembers the lowest-numbered player that both matches and passes. If 105 (row 5,
        // enemies) finds players 3 and 6 passing, slot 5 gets 3 and the argument 205 then means
        // player 3. When nobody passes, the slot keeps its old value.
        turn.thisAny[static_cast<size_t>(w)] = p;
        return true;
      }
    return false;
  }
  // An every-wildcard needs all matching players to pass and at least one to match. With no enemy
  // left, "every enemy" is false, not true for want of a counter-example.
  bool any = false;
  for (int p = 1; p <= 8; ++p) {
    if (!Matches(turn, arg, p)) continue;
    if (!test(p)) return false;
    any = true;
  }
  return any;
}

// Does no bounds check: p must be 0-8, which Players ensures for the tests it runs.
const PlayerView& View(const Turn& turn, int p) { return turn.world.players[static_cast<size_t>(p)]; }

// The first argument is the player. A numeric fact ends with the operator and the number to
// compare with; where something must be named first, such as a thing or a resource, that stands
// between them.
bool PlayerFact(Turn& turn, const Script::Expr& n) {
  const auto& a = n.args;
  const World& w = turn.world;
  switch (n.fact) {
    case 58: return Players(turn, a[0], [&](int p) { return View(turn, p).present && View(turn, p).computer; });
    case 59: return Players(turn, a[0], [&](int p) { return View(turn, p).present && !View(turn, p).computer; });
    case 60: return Players(turn, a[0], [&](int p) { return View(turn, p).present && View(turn, p).inPlay; });
    case 61: return Players(turn, a[0], [&](int p) { return p == turn.seat; });
    case 62: return Players(turn, a[0], [&](int p) { return View(turn, p).resigned != 0; });
    case 63: return Players(turn, a[0], [&](int p) { return View(turn, p).present != 0; });
    case 66: return Players(turn, a[0], [&](int p) { return View(turn, p).civ == a[1]; });
    case 67: return Players(turn, a[0], [&](int p) { return Cmp(View(turn, p).civilians, a[1], a[2]); });
    case 68: return Players(turn, a[0], [&](int p) { return Cmp(View(turn, p).age, a[1], a[2]); });
    // Whole seconds, rounded down: a clock of 90,500 and an age reached at 30,000 give 60.
    case 69: return Players(turn, a[0], [&](int p) { return Cmp(Since(turn.clock, View(turn, p).ageTime) / 1000, a[1], a[2]); });
    case 70: return Players(turn, a[0], [&](int p) { return Cmp(View(turn, p).military, a[1], a[2]); });
    case 71: return Players(turn, a[0], [&](int p) { return Cmp(View(turn, p).populationUsed, a[1], a[2]); });
    case 72: return Players(turn, a[0], [&](int p) { return Cmp(Score(turn, p), a[1], a[2]); });
    // This is how the other player regards the seat. Fact 89 below is the other direction, the
    // seat's own stance towards that player; the two can differ.
    case 73: return Players(turn, a[0], [&](int p) { return StanceOf(turn, p) == a[1]; });
    case 89: return Players(turn, a[0], [&](int p) { return turn.mind.stances[static_cast<size_t>(p)] == a[1]; });
    case 74:
    case 75:
      // Checked before Players runs, so the table index below is in range and a bad resource
      // number cannot leave a player in a wildcard slot.
      if (a[1] < 0 || a[1] > 3) return false;
      return Players(turn, a[0], [&](int p) {
        const auto& table = n.fact == 74 ? turn.mind.tributeTotals : turn.mind.tributeMemory;
        return Cmp(table[static_cast<size_t>(p)][static_cast<size_t>(a[1])], a[2], a[3]);
      });
    case 94:
      if (a[1] < 0 || a[1] > 255) return false;
      return Players(turn, a[0], [&](int p) { return turn.mind.taunts[static_cast<size_t>(p)].Test(a[1]); });
    // The counting facts come in pairs: w.all for 27, 28, 29 and 30, and w.known for their
    // counterparts 64, 65, 76 and 77. Swapping the tables would change how much the script is told
    // about its opponents.
    case 27: return Players(turn, a[0], [&](int p) { return Cmp(w.all[static_cast<size_t>(p)].totals[3], a[1], a[2]); });
    case 64: return Players(turn, a[0], [&](int p) { return Cmp(w.known[static_cast<size_t>(p)].totals[3], a[1], a[2]); });
    case 29: return Players(turn, a[0], [&](int p) { return Cmp(w.all[static_cast<size_t>(p)].totals[0], a[1], a[2]); });
    case 76: return Players(turn, a[0], [&](int p) { return Cmp(w.known[static_cast<size_t>(p)].totals[0], a[1], a[2]); });
    case 28:
      return Players(turn, a[0], [&](int p) { return Cmp(Count(turn, w.all[static_cast<size_t>(p)].counts.buildings, a[1]), a[2], a[3]); });
    case 65:
      return Players(turn, a[0], [&](int p) { return Cmp(Count(turn, w.known[static_cast<size_t>(p)].counts.buildings, a[1]), a[2], a[3]); });
    case 30:
      return Players(turn, a[0], [&](int p) { return Cmp(Count(turn, w.all[static_cast<size_t>(p)].counts.units, a[1]), a[2], a[3]); });
    case 77:
      return Players(turn, a[0], [&](int p) { return Cmp(Count(turn, w.known[static_cast<size_t>(p)].counts.units, a[1]), a[2], a[3]); });
    default: return false;
  }
}

} // namespace

bool Matches(const Turn& turn, int arg, int p) {
  if (arg >= 0 && arg <= 8) return p == arg;
  // Only compares with the slot; filling it is left to Players. Asked before the wildcard check
  // because these numbers are above that base too.
  if (arg >= kVariableBase) {
    const int v = arg - kVariableBase;
    return v < kAnyRows && p == turn.thisAny[static_cast<size_t>(v)];
  }
  if (arg < kWildcardBase) return false;
  // Wildcards range over the other players: never the seat itself and never player 0. The next
  // check also leaves out those who are absent or out of play.
  if (p < 1 || p > 8 || p == turn.seat) return false;
  const PlayerView& view = turn.world.players[static_cast<size_t>(p)];
  if (!view.present || !view.inPlay) return false;
  int w = arg - kWildcardBase;
  // Rows 11-15 are the "every" forms of rows 0, 1, 5, 6 and 10 and use the same test. Argument 113
  // is row 13, becomes 5 and asks for stance 2. What sets "every" apart from "any" is handled by
  // Players and ForEach, not here.
  switch (w) {
    case 11: w = 0; break;
    case 12: w = 1; break;
    case 13: w = 5; break;
    case 14: w = 6; break;
    case 15: w = 10; break;
    default: break;
  }
  const uint8_t s = turn.mind.stances[static_cast<size_t>(p)];
  const bool c = view.computer != 0;
  switch (w) {
    case 0: return s == 0;
    case 1: return c;
    case 2: return c && s == 0;
    case 3: return c && s == 2;
    case 4: return c && s == 1;
    case 5: return s == 2;
    case 6: return !c;
    case 7: return !c && s == 0;
    case 8: return !c && s == 2;
    case 9: return !c && s == 1;
    case 10: return s == 1;
    // Rows from 16 on put no further condition: any other player in play matches.
    default: return true;
  }
}

// Reads p's stance towards the seat, not the reverse. A number outside 0-8 and any stored value
// above 1 are both reported as 2, so callers see only 0, 1 or 2.
std::uint8_t StanceOf(const Turn& turn, int p) {
  if (p < 0 || p > 8) return 2;
  const uint8_t s = ECS::Diplomacy::StanceOf(turn.registry, static_cast<uint8_t>(p), turn.seat);
  return s <= 1 ? s : 2;
}

// Null when the seat has no market; facts 19 and 22 then answer false before looking at prices or
// stock.
ECS::Entity OwnMarket(const Turn& turn) {
  ECS::Entity best = ECS::kNull;
  // A market is a building: the buildings alone are walked (the least value wins, whatever the order).
  turn.registry.View<C::Building, C::Owner>().Each([&](ECS::Entity e, const C::Building&, const C::Owner& o) {
    if (o.player != turn.seat || !ECS::Market::IsMarket(turn.registry, e, turn.seat)) return;
    if (best == ECS::kNull || ECS::RawOf(e) < ECS::RawOf(best)) best = e;
  });
  return best;
}

bool Test(Turn& turn, const Script::Expr& node) {
  const auto& a = node.args;
  const Census& census = turn.census;
  const Mind& mind = turn.mind;
  const World& world = turn.world;
  // A seat above 8 falls back to row 0, which keeps the index inside the table.
  const Tally& own = world.all[turn.seat <= 8 ? turn.seat : 0];
  const Core::GameSetup* setup = turn.setup;
  const auto stock = [&](ResourceType r) { return census.stock[static_cast<size_t>(r)]; };
  switch (node.fact) {
    case 0: return true;
    case 1: return false;
    case 31: return false;
    case 2: return Cmp(Military::AttackingSoldiers(turn), a[0], a[1]);
    case 3: return Cmp(Military::AttackingBoats(turn), a[0], a[1]);
    case 5: return Cmp(own.totals[2], a[0], a[1]);
    case 6: return Cmp(own.totals[3], a[0], a[1]);
    case 98: return Cmp(own.totals[0], a[0], a[1]);
    case 99: return Cmp(own.totals[1], a[0], a[1]);
    case 33:
      return Cmp(static_cast<int64_t>(census.villagers.size() + census.fishingShips.size() + census.traders.size()), a[0], a[1]);
    case 57: return Cmp(world.players[turn.seat <= 8 ? turn.seat : 0].military, a[0], a[1]);
    case 88: return Cmp(static_cast<int64_t>(census.landMilitary.size()), a[0], a[1]);
    case 105: return Cmp(static_cast<int64_t>(census.warBoats.size()), a[0], a[1]);
    case 40:
      // Land soldiers not in an attack group: 30 military with 5 war boats and 12 group members
      // leaves 13. Boats have their own groups and are counted by fact 41.
      return Cmp(static_cast<int64_t>(census.military.size()) - static_cast<int64_t>(census.warBoats.size()) -
                     AttackMembers(turn.brain.groups), a[0], a[1]);
    case 41: return Cmp(static_cast<int64_t>(census.warBoats.size()) - AttackMembers(turn.brain.boatGroups), a[0], a[1]);
    case 36: return Cmp(census.age, a[0], a[1]);
    case 37: return Cmp(Since(turn.clock, mind.ageTime) / 1000, a[0], a[1]);
    case 50: return Cmp(turn.clock / 1000, a[0], a[1]);
    case 38: return Cmp(Score(turn, turn.seat), a[0], a[1]);
    case 49: return Cmp(stock(ResourceType::Food), a[0], a[1]);
    case 106: return Cmp(stock(ResourceType::Wood), a[0], a[1]);
    case 52: return Cmp(stock(ResourceType::Gold), a[0], a[1]);
    case 92: return Cmp(stock(ResourceType::Stone), a[0], a[1]);
    case 78: return Cmp(census.populationUsed, a[0], a[1]);
    // Widened to 64 bits before subtracting, so the difference cannot overflow; it is negative
    // when more population is used than there is room for.
    case 53: return Cmp(int64_t{census.populationCapacity} - census.populationUsed, a[0], a[1]);
    case 80: return Cmp(int64_t{census.populationLimit} - census.populationCapacity, a[0], a[1]);
    case 79: return setup && Cmp(setup->population_limit, a[0], a[1]);
    case 54: return Cmp(census.idleFarms, a[0], a[1]);
    case 81: return Cmp(mind.randomNumber, a[0], a[1]);
    case 42: return setup && Cmp(setup->difficulty, a[0], a[1]);
    case 90: return setup && Cmp(setup->starting_age, a[0], a[1]);
    case 91:
      // Setup values 2 and 3 become 1 and 2 and all others become 0, so a script compares with 0-2
      // and not with the setup's own numbers.
      return setup && Cmp(setup->starting_resources == 2 ? 1 : setup->starting_resources == 3 ? 2 : 0, a[0], a[1]);
    case 47: return a[0] >= 0 && a[0] <= 3 && Cmp(mind.escrow[static_cast<size_t>(a[0])], a[1], a[2]);
    case 93: return a[0] >= 0 && a[0] < Lang::kStrategicCount && Cmp(mind.strategic[static_cast<size_t>(a[0])], a[1], a[2]);
    case 44: return Cmp(DropWalk(turn, a[0]), a[1], a[2]);
    case 34:
    case 35: {
      // An invalid resource becomes slot -1 and is passed on to the market's price functions.
      const int32_t slot = a[0] >= 0 && a[0] <= 3 ? kCommoditySlot[static_cast<size_t>(a[0])] : -1;
      const int32_t price = node.fact == 34 ? ECS::Market::BuyPrice(turn.registry, turn.seat, slot)
                                            : ECS::Market::SellPrice(turn.registry, turn.seat, slot);
      return Cmp(price, a[1], a[2]);
    }
    case 103: return Cmp(Walls::CompletedPercent(turn, a[0]), a[1], a[2]);
    case 104: return Cmp(Walls::InvisiblePercent(turn, a[0]), a[1], a[2]);

    case 100: return Cmp(Count(turn, own.counts.units, a[0]), a[1], a[2]);
    case 101: return Cmp(Count(turn, own.counts.unitsQueued, a[0]), a[1], a[2]);
    case 7: return Cmp(Count(turn, own.counts.completeBuildings, a[0]), a[1], a[2]);
    case 8: return Cmp(Count(turn, own.counts.buildings, a[0]), a[1], a[2]);

    // These facts are one check at rising levels. Facts 25 and 26 differ only in the escrow flag,
    // as do 9 and 18 for buildings and 20 and 21 for research.
    case 97: return UnitCheck(turn, a[0], kAvailable, false);
    case 12: return UnitCheck(turn, a[0], kAffordable, false);
    case 25: return UnitCheck(turn, a[0], kDoable, false);
    case 26: return UnitCheck(turn, a[0], kDoable, true);
    case 4: return BuildingCheck(turn, a[0], kAvailable, false);
    case 9: return BuildingCheck(turn, a[0], kAffordable, false);
    case 13: return BuildingCheck(turn, a[0], kAffordable, false);
    case 18: return BuildingCheck(turn, a[0], kAffordable, true);
    case 83: return ResearchCheck(turn, a[0], kAvailable, false);
    case 11: return ResearchCheck(turn, a[0], kAffordable, false);
    case 20: return ResearchCheck(turn, a[0], kDoable, false);
    case 21: return ResearchCheck(turn, a[0], kDoable, true);
    case 84: {
      const Lang::Thing* t = ThingAt(a[0]);
      const int32_t id = t ? Things::Tech(turn.registry, turn.seat, *t, Civ(turn)) : -1;
      return id >= 0 && ECS::Techs::Researched(turn.registry, turn.seat, id);
    }

    // Goals are numbered 1-40 and index the array directly, without a shift. Shared goals below
    // run 0-255 and live with the brains as a group, not in this mind.
    case 51: return a[0] >= 1 && a[0] <= 40 && mind.goals[static_cast<size_t>(a[0])] == a[1];
    case 86: return a[0] >= 0 && a[0] <= 255 && turn.brains.sharedGoals[static_cast<size_t>(a[0])] == a[1];
    case 95: {
      if (a[0] < 1 || a[0] > 10) return false;
      const Timer& t = mind.timers[static_cast<size_t>(a[0])];
      // Reading the timer does not reset it, so the fact stays true on later passes until the
      // timer is stopped or set again.
      return t.running && turn.clock >= t.due;
    }
    case 48: return a[1] >= 0 && a[1] <= 255 && mind.events.Test(a[1]);
    case 43: return mind.doctrine == a[0];
    // A negative time means no threat has been recorded. Otherwise the fact holds up to and
    // including 10,000 on the clock's scale, ten seconds by the division by 1000 used above.
    case 96: return turn.brain.threatTime >= 0 && Since(turn.clock, turn.brain.threatTime) <= 10000;
    case 85: return ResourceFound(turn, a[0]);

    case 39: return setup && setup->death_match;
    case 82: return setup && setup->regicide;
    case 102: return setup && static_cast<int32_t>(setup->victory_kind) == a[0];
    case 55: return setup && MapSizeOf(setup->map_tiles) == a[0];
    case 56: {
      if (!setup) return false;
      const std::string_view word = a[0] >= 0 && a[0] <= 15 ? Lang::kMapTypeNames[static_cast<size_t>(a[0])] : "";
      // Compared by letters alone, so spaces, hyphens and capitals in the setup's script name do
      // not matter.
      return SameLetters(setup->map_script, word);
    }
    case 32: return world.players[turn.seat <= 8 ? turn.seat : 0].civ == a[0];

    case 19:
    case 22: {
      if (OwnMarket(turn) == ECS::kNull) return false;
      // Selling needs at least 100 of the resource itself in stock; buying, below, needs gold for
      // the current price.
      if (node.fact == 22) return a[0] >= 0 && a[0] <= 3 && census.stock[static_cast<size_t>(a[0])] >= 100;
      const int32_t slot = a[0] >= 0 && a[0] <= 3 ? kCommoditySlot[static_cast<size_t>(a[0])] : -1;
      return stock(ResourceType::Gold) >= ECS::Market::BuyPrice(turn.registry, turn.seat, slot);
    }
    case 23:
    case 24: {
      // The castle's unit name comes from the setup when there is one, with a fixed name
      // otherwise. Facts 23 and 24 differ only in the last argument passed on.
      const char* castle = setup ? setup->castle_unit : "CSTL";
      return Things::SpyAt(turn.registry, census, mind, turn.seat, castle, node.fact == 24) != ECS::kNull;
    }
    case 10: return Walls::CanAffordComplete(turn, a[0], a[1]);
    case 14: return Walls::CanBuildGate(turn, a[0], false);
    case 15: return Walls::CanBuildGate(turn, a[0], true);
    case 16: return Walls::CanBuildWall(turn, a[0], a[1], false);
    case 17: return Walls::CanBuildWall(turn, a[0], a[1], true);

    case 45: return EnemyBuildingsInTown(turn);
    case 46: return Relics::EnemyCaptured(turn);
    case 87: return SheepAndForageTooFar(turn);

    // The player facts are reached only from here, and a number unknown to both switches ends as
    // false.
    default: return PlayerFact(turn, node);
  }
}

} // namespace AI::Facts
