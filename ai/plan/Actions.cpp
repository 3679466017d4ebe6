// The actions of a firing rule: those on the mind, and those that give orders, each one command of
// the kind a player gives, carried out at once; and the computer players' chat.
#include "ai/plan/Actions.h"

#include "ai/plan/Economy.h"
#include "ai/plan/Facts.h"
#include "ai/plan/Numbers.h"
#include "ai/plan/Placement.h"
#include "ai/plan/Planners.h"
#include "ai/plan/Things.h"
#include "ai/plan/Walls.h"
#include "core/Strings.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/Upcalls.h"
#include "sim/buildings/Population.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <string>

namespace AI::Actions {

namespace {

namespace C = ECS::Components;

// Core::ResourceType (food, wood, gold, stone) to the rules' attribute slot (food, wood, stone, gold).
constexpr std::array<std::uint8_t, 4> kTypeToSlot{0, 1, 3, 2};

// Script arguments come unchecked, so this must hold before one is used as an index into escrow,
// tributeMemory or kTypeToSlot.
bool IsResource(std::int32_t r) { return r >= 0 && r <= 3; }

// The world view comes first, the match setup second when the view does not show the seat as
// present, and 0 is the answer when neither knows the seat.
std::int32_t Civ(const Turn& turn) {
  if (turn.seat < turn.world.players.size() && turn.world.players[turn.seat].present) return turn.world.players[turn.seat].civ;
  if (turn.setup && turn.seat < turn.setup->players.size()) return turn.setup->players[turn.seat].civilisation;
  return 0;
}

// Rows arrive as raw script arguments, so one outside the table gives null, and the callers then
// do nothing.
const Lang::Thing* ThingAt(std::int32_t row) {
  if (row < 0 || row >= Lang::kThingCount) return nullptr;
  return &Lang::Table()[static_cast<std::size_t>(row)];
}

// The entry of the seat's shown table for the unit, or the unit itself beyond it.
std::int32_t Shown(const Turn& turn, std::int32_t unit) {
  if (turn.seat >= turn.world.shown.size()) return unit;
  const std::vector<std::int16_t>& t = turn.world.shown[turn.seat];
  // A negative unit comes back unchanged, and Raise then finds no slot for it.
  return unit >= 0 && static_cast<std::size_t>(unit) < t.size() ? t[static_cast<std::size_t>(unit)] : unit;
}

// The slot and the total each stop at their type's limit instead of wrapping. The total rises even
// when the unit has no slot, so it can exceed the sum of the slots.
void Raise(std::vector<std::int16_t>& counts, std::int32_t& total, std::int32_t at) {
  if (at >= 0 && static_cast<std::size_t>(at) < counts.size() && counts[static_cast<std::size_t>(at)] < INT16_MAX)
    ++counts[static_cast<std::size_t>(at)];
  if (total < INT32_MAX) ++total;
}

// Refresh does not touch the idle list or the builder count, so both are changed by hand here.
// Otherwise a later rule in the same think would still see this villager as idle.
void Ordered(Turn& turn, ECS::Entity villager) {
  std::erase(turn.census.idle, villager);
  ++turn.census.builders;
}

// The unit a thing resolves to, with its rules, when the stock pays for it without the escrow.
const Core::Rules::UnitRules* Payable(Turn& turn, std::int32_t row, std::int32_t& unit) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return nullptr;
  // unit is written before the rules and cost are checked, so callers may rely on it only when the
  // result is not null.
  unit = Things::Slot(turn.registry, turn.world, turn.seat, *t, Civ(turn));
  if (unit < 0) return nullptr;
  const Core::Rules::UnitRules* u = ECS::Players::UnitOf(turn.registry, turn.seat, unit);
  if (!u || !Things::Affords(turn.census, turn.mind, u->costs.data(), u->cost_count, false)) return nullptr;
  return u;
}

// The tests run first and each one can end the action with nothing changed: the price, the
// unfinished sites, a place, a villager. Only after the order do the census and the tally change,
// so that rules later in the pass count the new building.
void Build(Turn& turn, std::int32_t row, bool forward) {
  std::int32_t unit = -1;
  if (!Payable(turn, row, unit)) return;
  const ECS::Data& data = ECS::Data::Of(turn.registry);
  // The census lists sites by the unit that is placed, which can differ from the unit ordered. The
  // site count and the tally therefore use placed, while the command carries unit.
  const std::int32_t placed = ECS::Buildings::PlacedUnit(data, unit);
  const Core::Rules::UnitRules* placedRules = ECS::Players::UnitOf(turn.registry, turn.seat, placed);
  // Keeps a rule that fires on every pass from opening site after site. With one unfinished site
  // of the same unit, class 49 may start a second and any other class waits; a unit without rules
  // gets the limit of 1.
  const int limit = placedRules && placedRules->unit_class == 49 ? 2 : 1;
  int open = 0;
  for (const Census::Site& s : turn.census.sites) open += s.unit == placed && !s.complete ? 1 : 0;
  if (open >= limit) return;
  std::int32_t x = 0, y = 0;
  if (!Placement::Site(turn, unit, forward, x, y)) return;
  const ECS::Entity villager = Economy::PickWorker(turn, {Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}, forward);
  if (villager == ECS::kNull) return;
  Issue(turn, Core::BuildCommand{ECS::RawOf(villager), unit, x, y, turn.seat});
  // The new site has no known entity here, so it is entered with a null one. Without this entry
  // the count of open sites above would miss it if another rule asks for the same building.
  turn.census.sites.push_back({ECS::kNull, placed, 0, 1});
  Ordered(turn, villager);
  Tally& tally = turn.world.all[turn.seat];
  // Slot 3 of the totals goes with the buildings counts, as slot 1 goes with unitsQueued in Train.
  Raise(tally.counts.buildings, tally.totals[3], Shown(turn, placed));
  Refresh(turn);
}

// GateSite chooses the gate unit as well as its tile, so the price can only be checked once a site
// is known, the reverse of the order in Build.
void BuildGate(Turn& turn, std::int32_t perimeter) {
  std::int32_t gate = -1, x = 0, y = 0;
  if (!Walls::GateSite(turn, perimeter, gate, x, y) || gate < 0) return;
  const Core::Rules::UnitRules* u = ECS::Players::UnitOf(turn.registry, turn.seat, gate);
  if (!u || !Things::Affords(turn.census, turn.mind, u->costs.data(), u->cost_count, false)) return;
  const ECS::Entity villager = Economy::PickWorker(turn, {Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}, false);
  if (villager == ECS::kNull) return;
  Issue(turn, Core::BuildCommand{ECS::RawOf(villager), gate, x, y, turn.seat});
  Ordered(turn, villager);
  Refresh(turn);
}

// Orders at most one stretch of wall per call: the first run of open tiles on the first side that
// has one. The rest of the ring waits for the rule to fire again.
void BuildWall(Turn& turn, std::int32_t perimeter, std::int32_t row) {
  if (row < 0) return;
  std::int32_t unit = -1;
  if (!Payable(turn, row, unit)) return;
  ECS::Buildings::LayoutWorld world;  // read once for the ring's checks: nothing changes between them
  world.player = turn.seat;
  const auto open = [&](const Walls::Tile& t) {
    return ECS::Buildings::CheckLayout(turn.registry, turn.grid, world, unit, t.x, t.y) == ECS::Buildings::kPlaceable;
  };
  for (const std::vector<Walls::Tile>& side : Walls::Sides(turn, perimeter)) {
    std::size_t i = 0;
    while (i < side.size() && !open(side[i])) ++i;
    // No tile of this side is open, or the side is empty, so the next side is tried.
    if (i == side.size()) continue;
    // The stretch grows to at most 12 tiles, from i to i + 11, and ends early at the first tile
    // that is not open. With i at 3 on a long open side, j stops at 14.
    std::size_t j = i;
    while (j + 1 < side.size() && j < i + 11 && open(side[j + 1])) ++j;
    const ECS::Entity villager =
        Economy::PickWorker(turn, {Core::Fixed32::FromInt(side[i].x), Core::Fixed32::FromInt(side[i].y)}, false);
    // Gives up on the whole ring, not just this side, when no villager is to be had.
    if (villager == ECS::kNull) return;
    Issue(turn, Core::WallCommand{{ECS::RawOf(villager)}, unit, side[i].x, side[i].y, side[j].x, side[j].y, turn.seat});
    Ordered(turn, villager);
    Refresh(turn);
    return;
  }
}

// The pointer leads into census.sites, so it must not be kept across anything that adds or removes
// sites. Train and Research use it only around Issue, which is not given the census.
Census::Site* ReadySite(Census& census, std::int32_t unit) {
  const std::ptrdiff_t i = Things::FreeSite(census, unit);
  return i < 0 ? nullptr : &census.sites[static_cast<std::size_t>(i)];
}

// Population is read live from the registry, not from the census, before a training building is
// looked for.
void Train(Turn& turn, std::int32_t row) {
  std::int32_t unit = -1;
  const Core::Rules::UnitRules* u = Payable(turn, row, unit);
  if (!u) return;
  // Filling the capacity exactly is allowed: with 48 of 50 used, a unit costing 2 passes and one
  // costing 3 does not. The sum is made in 64 bits so that it cannot overflow.
  if (std::int64_t{ECS::Population::CostOf(*u)} + ECS::Population::Used(turn.registry, turn.seat) >
      ECS::Population::Capacity(turn.registry, turn.seat))
    return;
  Census::Site* site = ReadySite(turn.census, u->train_loc);
  if (!site) return;
  Issue(turn, Core::TrainCommand{ECS::RawOf(site->entity), unit, turn.seat, {}});
  // Marks the building as taken in the census by hand, because Refresh leaves the site list alone
  // and a later rule would otherwise see it as it was before this order.
  site->ready = site->due = 0;
  Tally& tally = turn.world.all[turn.seat];
  // Units of class 4 are counted together in the villager slot, whatever their own unit id; Delete
  // matches its workers by the same slot.
  Raise(tally.counts.unitsQueued, tally.totals[1], u->unit_class == 4 ? kVillagerSlot : Shown(turn, unit));
  Refresh(turn);
}

// Works like Train, with the availability of the technology in place of the population test.
void Research(Turn& turn, std::int32_t row) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return;
  const std::int32_t tech = Things::Tech(turn.registry, turn.seat, *t, Civ(turn));
  if (tech < 0) return;
  const Core::Rules::TechRules* rules = ECS::Data::Of(turn.registry).Tech(tech);
  if (!rules || !ECS::Techs::Available(turn.registry, turn.seat, tech)) return;
  const ECS::Players::Player* p = ECS::Players::Find(turn.registry, turn.seat);
  if (!p || static_cast<std::size_t>(tech) >= p->techs.size()) return;
  // The price comes from the player's own state of the technology, which may differ from the
  // general rules; only the location is taken from those rules.
  const ECS::Players::TechState& s = p->techs[static_cast<std::size_t>(tech)];
  if (!Things::Affords(turn.census, turn.mind, s.costs.data(), s.costCount, false)) return;
  Census::Site* site = ReadySite(turn.census, rules->location);
  if (!site) return;
  Issue(turn, Core::ResearchCommand{ECS::RawOf(site->entity), tech, turn.seat, {}});
  site->ready = site->due = 0;
  Refresh(turn);
}

// Turns the thing into a list of unit ids, looks for the seat's living entities that match, and
// deletes one of them. building selects between buildings and everything else.
void Delete(Turn& turn, std::int32_t row, bool building) {
  const Lang::Thing* t = ThingAt(row);
  if (!t) return;
  // Only the first count entries are compared. A stage of -1 accepts any of them; a stage of 0 or
  // more accepts only the id at that place.
  std::array<std::int32_t, Lang::kThingUnitSlots> ids{-1, -1, -1, -1, -1};
  int count = 0, stage = -1;
  switch (t->kind) {
    case Lang::ThingKind::Unit:
    case Lang::ThingKind::Building:
      count = std::clamp(t->unit_count, 0, Lang::kThingUnitSlots);
      if (count == 0) return;
      ids = t->units;
      stage = t->whole_line ? -1 : t->stage;
      break;
    case Lang::ThingKind::MyUniqueUnit:
    case Lang::ThingKind::MyEliteUniqueUnit:
    case Lang::ThingKind::MyUniqueUnitLine: {
      // Of the three ids only the first two are used: the unique unit is stage 0, its elite form
      // stage 1, and the line accepts both.
      const std::array<std::int32_t, 3> u = Things::Unique(turn.registry, Civ(turn));
      ids[0] = u[0];
      ids[1] = u[1];
      count = 2;
      stage = t->kind == Lang::ThingKind::MyUniqueUnit ? 0 : t->kind == Lang::ThingKind::MyEliteUniqueUnit ? 1 : -1;
      break;
    }
    default:
      return;
  }
  // The thing names a stage it has no id for; going on would compare against an unused slot or
  // read past the array.
  if (stage >= count) return;
  ECS::Registry& r = turn.registry;
  ECS::Entity best = ECS::kNull;
  r.View<C::Health, C::Owner, C::Identity>().Each(
      [&](ECS::Entity e, const C::Health& h, const C::Owner& o, const C::Identity& id) {
        if (o.player != turn.seat || r.Has<C::Building>(e) != building || h.hitPoints < 1) return;
        const C::Worker* w = r.TryGet<C::Worker>(e);
        // Entities are compared under the ids the counts use: a worker whose own_unit is negative
        // counts as a villager, anything else as its shown unit.
        const std::int32_t counted = w && w->own_unit < 0 ? kVillagerSlot : Shown(turn, id.unit);
        bool match = false;
        if (stage >= 0) match = counted == ids[static_cast<std::size_t>(stage)];
        else
          for (int i = 0; i < count; ++i) match |= counted == ids[static_cast<std::size_t>(i)];
        // The highest raw id wins, so the choice does not depend on the order in which the view is
        // walked.
        if (match && (best == ECS::kNull || ECS::RawOf(e) > ECS::RawOf(best))) best = e;
      });
  if (best == ECS::kNull) return;
  // The order is given after the walk has ended, because it acts on the registry at once and would
  // change what the view is going through.
  Issue(turn, Core::DeleteCommand{ECS::RawOf(best), turn.seat});
  // The census may still list what was just deleted, and Refresh would not remove it.
  Prune(r, turn.census);
  Refresh(turn);
}

// Gives no order itself: it forms urgent groups and adds them to the brain's lists, soldiers first
// and then boats, each with its own percentage.
void AttackNow(Turn& turn) {
  for (const bool boats : {false, true}) {
    // The members of groups still forming are free for the order: it is for every soldier, a group one
    // short would otherwise hold them at home for good, and each group sent as it was would go out in
    // ones and twos.
    for (Group& g : boats ? turn.brain.boatGroups : turn.brain.groups)
      if (g.state == 0 && g.ferry == 0 && !g.urgent) g.members.clear();
    // Must come after the clearing above, so that the members let go there can be counted as free.
    std::vector<ECS::Entity> free = Military::Free(turn, boats);
    const std::int64_t share = Sn(turn.mind, boats ? SnName("sn-percent-attack-boats") : SnName("sn-percent-attack-soldiers"));
    if (share < 1) continue;
    // The share is rounded up, so a small force still sends someone: 25 percent of 5 is (125 + 99)
    // / 100 = 2, and 1 percent of 3 is 1.
    std::int64_t wanted = (share * static_cast<std::int64_t>(free.size()) + 99) / 100;
    while (wanted > 0 && !free.empty()) {
      std::vector<ECS::Entity> cluster = Military::Cluster(turn, free, static_cast<std::size_t>(wanted));
      // An empty cluster would leave wanted unchanged, and the loop would never end.
      if (cluster.empty()) break;
      Group g;
      // The size is read before the members are moved out of cluster, which has no dependable
      // contents afterwards.
      g.size = static_cast<std::int32_t>(cluster.size());
      g.members = std::move(cluster);
      // Also protects the group from the clearing at the top if this action fires again while it
      // is still forming.
      g.urgent = 1;
      g.since = turn.clock;
      wanted -= g.size;
      (boats ? turn.brain.boatGroups : turn.brain.groups).push_back(std::move(g));
    }
  }
}

// A stance other than 0 or 1 is ordered as 3 and kept in the mind as 2, so asking for 2 sends 3
// and stores 2.
void SetStance(Turn& turn, std::int32_t arg, std::int32_t stance) {
  Facts::ForEach(turn, arg, [&](int p) {
    if (p < 0 || p > 8 || p == turn.seat) return;
    const auto other = static_cast<std::uint8_t>(p);
    Issue(turn, Core::DiplomacyCommand{other, static_cast<std::uint8_t>(stance == 0 || stance == 1 ? stance : 3), turn.seat});
    // A pass without a world's diplomacy (a bench) has only the mind to keep what was asked.
    const bool kept = turn.registry.Ctx().Contains<ECS::Diplomacy::Table>();
    // Reads the stance back after the order, so the mind holds what the table now says and not
    // merely what was asked.
    const std::uint8_t now = kept ? ECS::Diplomacy::StanceOf(turn.registry, turn.seat, other)
                                  : static_cast<std::uint8_t>(stance == 0 || stance == 1 ? stance : 3);
    turn.mind.stances[other] = now <= 1 ? now : 2;
  });
}

// ---- Chat -----------------------------------------------------------------------------------------

// The players 1-8 other than the seat that the world view shows present.
std::uint16_t Present(const Turn& turn) {
  std::uint16_t h = 0;
  for (int p = 1; p <= 8; ++p)
    if (p != turn.seat && turn.world.players[static_cast<std::size_t>(p)].present) h |= static_cast<std::uint16_t>(1u << p);
  return h;
}

// Bit s of stanceMask selects the players towards whom the mind holds stance s, and stances above
// 2 count as 2. Mask 7 takes every present player, 1 only stance 0, and 6 (binary 110) stances 1
// and 2.
std::uint16_t Others(const Turn& turn, unsigned stanceMask) {
  std::uint16_t out = 0;
  for (int p = 1; p <= 8; ++p) {
    if (p == turn.seat || !turn.world.players[static_cast<std::size_t>(p)].present) continue;
    const unsigned s = turn.mind.stances[static_cast<std::size_t>(p)];
    if ((stanceMask >> std::min(s, 2u)) & 1u) out |= static_cast<std::uint16_t>(1u << p);
  }
  return out;
}

// Unlike Others, this may include the seat itself and players who are not present; Chat leaves
// those out of the command it sends.
std::uint16_t Seats(Turn& turn, std::int32_t arg) {
  std::uint16_t out = 0;
  Facts::ForEach(turn, arg, [&](int p) { if (p >= 0 && p <= 8) out |= static_cast<std::uint16_t>(1u << p); });
  return out;
}

// With a range of 1 or less the random generator is not drawn from, so its sequence stays where it
// was.
std::int32_t RandomId(Turn& turn, std::int32_t first, std::int32_t range) {
  // A script's first may sit at the top of the range: the sum wraps rather than overflows.
  if (range > 1) return static_cast<std::int32_t>(std::int64_t{first} + turn.brain.random.NextInt(static_cast<std::uint32_t>(range)));
  return first;
}

// The empty string is static because a reference is returned and has to outlive the call. An index
// outside the program's strings says an empty line.
const std::string& Text(const Turn& turn, std::int32_t index) {
  static const std::string none;
  const std::vector<std::string>& s = turn.program.strings;
  return index >= 0 && static_cast<std::size_t>(index) < s.size() ? s[static_cast<std::size_t>(index)] : none;
}

// The text is left empty because an id of 0 or more takes its words from the string table; a
// negative id therefore says an empty line.
void ChatId(Turn& turn, std::uint16_t audience, std::int32_t id) { Chat(turn, audience, id, std::string()); }

} // namespace

// The line takes three paths in turn: into the taunt memory of listening brains, into the brains'
// chat list, and out as a command. An audience of 0 ends after the list, heard and sent to nobody.
void Chat(Turn& turn, std::uint16_t audience, std::int32_t id, const std::string& text) {
  ChatLine line{turn.clock, turn.seat, audience, id, text};
  const std::string& said = id >= 0 ? Core::Strings::Get(id) : text;
  // Taunts are stored under the speaker's seat. The audience bits alone decide who hears, whether
  // or not the world view shows the listener as present.
  if (const int n = TauntNumber(said); n >= 0)
    for (Brain& b : turn.brains.brains)
      if (b.seat != turn.seat && b.seat <= 8 && ((audience >> b.seat) & 1u)) {
        // The brain that speaks may sit in the list too: its own mind is the turn's.
        b.mind.taunts[turn.seat].Set(n);
      }
  std::vector<ChatLine>& chat = turn.brains.chat;
  chat.push_back(std::move(line));
  // One line is added per call, so removing the oldest one is enough to hold the list at 64.
  if (chat.size() > 64) chat.erase(chat.begin());
  const std::uint16_t h = Present(turn);
  const std::uint16_t c = audience & h;
  if (c == 0) return;
  Core::ChatCommand command;
  // Say players 2, 3 and 5 are present, so h is 4 + 8 + 32 = 44. An audience of all three gives 0;
  // player 3 alone, c = 8, gives 2 with recipient 3; players 2 and 3, c = 12, give 1. This test
  // comes first, so a sole other player counts as everyone.
  if (c == h) {
    command.audience = 0;
  } else if ((c & (c - 1)) == 0) {
    // Clearing the lowest set bit left nothing, so exactly one player is addressed: 8 & 7 is 0,
    // while 12 & 11 is 8.
    command.audience = 2;
    for (int p = 1; p <= 8; ++p)
      if ((c >> p) & 1u) command.recipient = static_cast<std::uint8_t>(p);
  } else {
    command.audience = 1;
  }
  command.text = said;
  command.player = turn.seat;
  Issue(turn, command);
}

// The arguments are raw script numbers, so the cases that index an array with one check its range
// first and do nothing when it fails. disable is only ever set, never cleared, so the caller must
// start it as false.
void Run(Turn& turn, const Script::Act& act, bool& disable) {
  Mind& mind = turn.mind;
  const auto& a = act.args;
  switch (act.action) {
    case 30: disable = true; break;
    case 1: if (a[1] >= 0 && a[1] <= 255) mind.events.Clear(a[1]); break;
    case 2:
      if (a[1] >= 0 && a[1] <= 255)
        Facts::ForEach(turn, a[0], [&](int p) { if (p >= 0 && p <= 8) mind.taunts[static_cast<std::size_t>(p)].Clear(a[1]); });
      break;
    case 27:
      if (IsResource(a[1]))
        Facts::ForEach(turn, a[0], [&](int p) {
          if (p >= 0 && p <= 8) mind.tributeMemory[static_cast<std::size_t>(p)][static_cast<std::size_t>(a[1])] = 0;
        });
      break;
    // Timers are numbered 1 to 10 and indexed by that number, so these actions never use slot 0.
    case 31: if (a[0] >= 1 && a[0] <= 10) mind.timers[static_cast<std::size_t>(a[0])].running = 0; break;
    case 32:
      // The argument times 1000 is added to the clock: at 60000, an argument of 30 is due at
      // 90000. The 128-bit sum cannot overflow before it is clamped. Assigning a whole new Timer
      // also puts its other fields back to their defaults.
      if (a[0] >= 1 && a[0] <= 10)
        mind.timers[static_cast<std::size_t>(a[0])] = Timer{
            .running = 1, .due = static_cast<std::int64_t>(std::clamp<__int128>(static_cast<__int128>(turn.clock) + std::int64_t{a[1]} * 1000,
                                                             INT64_MIN, INT64_MAX))};
      break;
    case 33: if (a[0] == 1 || a[0] == 2) turn.brain.wallPerimeter = a[0]; break;
    case 34:
      // The test keeps a negative bound from turning into a huge unsigned one; with 0 or less the
      // old random number stays.
      if (a[0] > 0) mind.randomNumber = 1 + static_cast<std::int32_t>(turn.brain.random.NextInt(static_cast<std::uint32_t>(a[0])));
      break;
    case 37: if (IsResource(a[0])) mind.escrow[static_cast<std::size_t>(a[0])] = 0; break;
    case 42: mind.doctrine = a[0]; break;
    case 43: if (IsResource(a[0])) mind.escrowPercent[static_cast<std::size_t>(a[0])] = std::clamp(a[1], 0, 100); break;
    case 44: if (a[0] >= 1 && a[0] <= 40) mind.goals[static_cast<std::size_t>(a[0])] = a[1]; break;
    case 45: if (a[0] >= 0 && a[0] <= 255) turn.brains.sharedGoals[static_cast<std::size_t>(a[0])] = a[1]; break;
    // The scenario's triggers see the signal too.
    case 46:
      if (a[0] >= 0 && a[0] <= 255) {
        mind.signals.Set(a[0]);
        ECS::Upcalls::AiSignal(turn.registry, a[0]);
      }
      break;
    // The low 16 bits name the number; SetStrategic stores nothing for one beyond the 130.
    case 48: SetStrategic(mind, static_cast<Lang::SN>(a[0] & 0xFFFF), a[1], turn.setup); break;

    case 4: Build(turn, a[0], false); break;
    case 5: Build(turn, a[0], true); break;
    case 6: BuildGate(turn, a[0]); break;
    case 7: BuildWall(turn, a[0], a[1]); break;
    case 52: Train(turn, a[0]); break;
    case 38: Research(turn, a[0]); break;
    case 28: Delete(turn, a[0], true); break;
    case 29: Delete(turn, a[0], false); break;
    // Both ids trade a single batch at the seat's own market: 8 buys and 40 sells. The resource is
    // renumbered for the command, so gold goes from 2 to 3 and stone from 3 to 2.
    case 8:
    case 40:
      if (IsResource(a[0])) {
        const ECS::Entity market = Facts::OwnMarket(turn);
        if (market == ECS::kNull) break;
        Issue(turn, Core::MarketCommand{ECS::RawOf(market), kTypeToSlot[static_cast<std::size_t>(a[0])], 1,
                                        static_cast<std::uint8_t>(act.action == 8 ? 1 : 0), turn.seat});
        Refresh(turn);
      }
      break;
    case 9:
      if (a[1] > 0) {
        Issue(turn, Core::ComputerResourceCommand{a[0], a[1], turn.seat});
        Refresh(turn);
      }
      break;
    case 53:
      // Each matching player gets an order for the full amount: 100 to three players is three
      // orders of 100. The stock is re-read once, after the last.
      if (IsResource(a[1]) && a[2] >= 1) {
        Facts::ForEach(turn, a[0], [&](int p) {
          if (p < 0 || p > 8 || p == turn.seat) return;
          Issue(turn, Core::TributeCommand{static_cast<std::uint8_t>(p), kTypeToSlot[static_cast<std::size_t>(a[1])], a[2],
                                           turn.seat});
        });
        Refresh(turn);
      }
      break;
    case 47: SetStance(turn, a[0], a[1]); break;
    case 41:
      if (a[0] == 0 || a[0] == 1) {
        // Clamped before the narrowing to 8 bits, so the mind and the command hold the same value.
        const std::int32_t v = std::clamp(a[1], 0, 100);
        mind.difficultyParameters[static_cast<std::size_t>(a[0])] = v;
        Issue(turn, Core::DifficultyCommand{static_cast<std::uint8_t>(a[0]), static_cast<std::uint8_t>(v), turn.seat});
      }
      break;
    case 39:
      // The flag makes resigning a one-time order, even if the rule fires on every pass.
      if (!turn.brain.resigned) {
        turn.brain.resigned = 1;
        Issue(turn, Core::ResignCommand{turn.seat});
        // Resigning can take away entities the census still lists, so they are pruned before the
        // next rule.
        Prune(turn.registry, turn.census);
      }
      break;
    case 49: {
      const ECS::Entity castle = Things::SpyAt(turn.registry, turn.census, mind, turn.seat, nullptr, false);
      if (castle == ECS::kNull) break;
      Issue(turn, Core::TreasonCommand{ECS::RawOf(castle), turn.seat});
      Refresh(turn);
      break;
    }
    case 3: AttackNow(turn); break;

    // Audience 0 makes these lines a record only: they enter the chat list but are neither heard
    // as taunts nor sent.
    case 10:
    case 13: Chat(turn, 0, -1, Text(turn, a[0])); break;
    case 11: ChatId(turn, 0, a[0]); break;
    case 12: ChatId(turn, 0, RandomId(turn, a[0], a[1])); break;
    // From here the ids come in threes for each audience: a text of the program, a fixed string
    // id, and a string id picked at random from a range.
    case 14: Chat(turn, Others(turn, 7), -1, Text(turn, a[0])); break;
    case 15: ChatId(turn, Others(turn, 7), a[0]); break;
    case 16: ChatId(turn, Others(turn, 7), RandomId(turn, a[0], a[1])); break;
    case 17: Chat(turn, Others(turn, 1), -1, Text(turn, a[0])); break;
    case 18: ChatId(turn, Others(turn, 1), a[0]); break;
    case 19: ChatId(turn, Others(turn, 1), RandomId(turn, a[0], a[1])); break;
    case 20: Chat(turn, Others(turn, 6), -1, Text(turn, a[0])); break;
    case 21: ChatId(turn, Others(turn, 6), a[0]); break;
    case 22: ChatId(turn, Others(turn, 6), RandomId(turn, a[0], a[1])); break;
    // The first argument names the players here, so the text or id arguments move up by one.
    case 23: Chat(turn, Seats(turn, a[0]), -1, Text(turn, a[1])); break;
    case 24: ChatId(turn, Seats(turn, a[0]), a[1]); break;
    case 25: ChatId(turn, Seats(turn, a[0]), RandomId(turn, a[1], a[2])); break;
    // A number said as text still goes through the taunt test in Chat: 12 is heard as taunt 12 by
    // the computer players addressed, while 300 is only a line of chat.
    case 50: Chat(turn, Others(turn, 7), -1, std::to_string(a[0])); break;
    case 51: Chat(turn, Others(turn, 7), -1, std::to_string(RandomId(turn, a[0], a[1]))); break;
    default: break;
  }
}

} // namespace AI::Actions
