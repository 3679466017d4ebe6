/*
 * Runs the computer players: Update advances a shared clock by 16 ms a call, notes when a player's
 * age changes and lets a brain think about once a second. A think takes a census, brings stances,
 * goals, taunts, world view and escrow up to date, and then hands one Turn to the script's rules
 * and to the planners in a fixed order. News, relic errands and exploring are worked out here,
 * while economy, scouting claims, military and navy are called from elsewhere. The steps share the
 * census and the brain, so what an earlier one records or removes shapes what a later one does.
 * Orders leave through Issue.
 */
#include "ai/plan/Planners.h"

#include "ai/plan/Economy.h"
#include "sim/match/Chat.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Upcalls.h"
#include "sim/match/Standing.h"
#include "sim/match/Victory.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Relics.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace AI {

namespace C = ECS::Components;

namespace {

constexpr int kTick = 16;
constexpr int kPeriodGain = 1000 - kTick;

// The 16 directions of the exploring rings: round(1024 cos, 1024 sin) of 22.5 degrees steps.
constexpr std::array<std::array<int32_t, 2>, 16> kDirections{{
    {1024, 0}, {946, 392}, {724, 724}, {392, 946}, {0, 1024}, {-392, 946}, {-724, 724}, {-946, 392},
    {-1024, 0}, {-946, -392}, {-724, -724}, {-392, -946}, {0, -1024}, {392, -946}, {724, -724}, {946, -392},
}};

// Resource slots of the rules (food, wood, stone, gold) to Core::ResourceType (food, wood, gold, stone).
constexpr std::array<int, 4> kSlotToType{0, 1, 3, 2};

int32_t ThinkSn(const Mind& mind, Lang::SN id) { return mind.strategic[static_cast<size_t>(id)]; }

int32_t Nearest(Core::Fixed32 c) { return static_cast<int32_t>((c + Core::Fixed32::FromRaw(int64_t{1} << 31)).Whole()); }

// Strategic number 45 is the least wait in seconds between two sendings, held against a clock in
// milliseconds: with 30, a walk sent at 10000 may be followed by another from 40000 on. kNever
// passes at once, so a new group needs no wait.
bool Allows(int64_t sent, int64_t clock, const Mind& mind) {
  // Wide: a restored brain's times are not trusted to keep the difference in range.
  return sent == kNever || static_cast<__int128>(clock) - sent >= static_cast<__int128>(ThinkSn(mind, 45)) * 1000;
}

void Move(Turn& turn, ECS::Entity e, Core::Fixed32 x, Core::Fixed32 y) {
  Issue(turn, Core::MoveCommand{ECS::RawOf(e), x, y, turn.seat});
}

// ---- News -----------------------------------------------------------------------------------------

void News(Turn& turn) {
  // Reads the event log in three passes, tributes, blows from allies and blows near home, against
  // one mark. The mark moves to the log's tick before the passes, but they compare with the old
  // value kept in mark, so an event is counted in one think and not again in the next.
  const ECS::Events::Log* log = ECS::Events::Read(turn.registry);
  if (!log) return;
  Brain& brain = turn.brain;
  const int64_t mark = brain.newsMark;
  brain.newsMark = static_cast<int64_t>(log->tick);
  if (log->events.empty()) return;
  const auto fresh = [&](const ECS::Events::Event& ev) { return static_cast<int64_t>(ev.tick) > mark; };

  for (const ECS::Events::Event& ev : log->events) {
    if (!fresh(ev) || ev.kind != ECS::Events::Kind::TributePaid || ev.player != turn.seat) continue;
    // Both values index fixed tables below, so they are held to players 0 to 8 and slots 0 to 3
    // first.
    if (ev.otherPlayer > 8 || ev.value < 0 || ev.value > 3) continue;
    // The event counts resources in the rules' order and the mind in Core's: slot 2, stone, lands
    // in index 3, and slot 3, gold, in index 2.
    const size_t r = static_cast<size_t>(kSlotToType[static_cast<size_t>(ev.value)]);
    int32_t& total = turn.mind.tributeTotals[ev.otherPlayer][r];
    int32_t& memory = turn.mind.tributeMemory[ev.otherPlayer][r];
    // The sum is made in 64 bits and held to the 32-bit range, so a very large tribute stops at
    // the limit and does not wrap round.
    total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + ev.amount, INT32_MIN, INT32_MAX));
    memory = static_cast<int32_t>(std::clamp<int64_t>(int64_t{memory} + ev.amount, INT32_MIN, INT32_MAX));
  }

  for (const ECS::Events::Event& ev : log->events) {
    if (!fresh(ev) || ev.kind != ECS::Events::Kind::Attacked || ev.player != turn.seat) continue;
    if (!turn.registry.Valid(ev.other)) continue;
    const C::Owner* owner = turn.registry.TryGet<C::Owner>(ev.other);
    if (!owner || owner->player < 1 || owner->player > 8 || owner->player == turn.seat) continue;
    const uint8_t c = owner->player;
    // Stance 0 is an ally. Blows from players already neutral or hostile are no betrayal and are
    // not counted.
    if (turn.mind.stances[c] != 0) continue;
    brain.allyHits[c] += 1;
    // With strategic number 115 at 3, two blows from an ally are borne and the third breaks the
    // alliance. The count is kept in the brain, so the blows may fall in different thinks.
    if (brain.allyHits[c] < ThinkSn(turn.mind, 115)) continue;
    if (turn.setup && !turn.setup->lock_teams) {
      brain.allyHits[c] = 0;
      Issue(turn, Core::DiplomacyCommand{c, 3, turn.seat});
      // The mind's stance changes along with the order, so further blows from the same player in
      // this pass meet the ally test above and are skipped. Think folds the command's 3 to this
      // same 2 when it next reads the stances.
      turn.mind.stances[c] = 2;
    }
  }

  if (turn.census.townCentre == ECS::kNull) return;
  // The town is taken as at least 8 tiles wide plus a margin of 4: a setting of 5 gives 12 tiles,
  // one of 20 gives 24.
  const Core::Fixed32 radius = Core::Fixed32::FromInt(std::max<int32_t>(ThinkSn(turn.mind, 43), 8) + 4);
  for (const ECS::Events::Event& ev : log->events) {
    if (!fresh(ev) || ev.kind != ECS::Events::Kind::Attacked) continue;
    // Either side may have died since the blow was logged. Without both entities there is no owner
    // to compare, so the event is passed over.
    if (!turn.registry.Valid(ev.entity) || !turn.registry.Valid(ev.other)) continue;
    const C::Owner* victim = turn.registry.TryGet<C::Owner>(ev.entity);
    const C::Owner* attacker = turn.registry.TryGet<C::Owner>(ev.other);
    if (!victim || !attacker || victim->player != turn.seat) continue;
    const bool inTown = Economy::Distance(ev.position, turn.census.home) <= radius;
    const uint8_t a = attacker->player;
    if (a == turn.seat || a > 8) continue;
    turn.census.attacks.push_back({ev.entity, ev.other, ev.position, static_cast<uint8_t>(inTown)});
    // Blows from player 0 are kept in the census list but raise no alarm. The threat and its time
    // are set by players 1 to 8 striking inside the town, and the town bell measures its quiet
    // spell from that time.
    if (a >= 1) {
      turn.brain.attacked = 1;
      if (inTown) {
        turn.brain.threatTime = turn.clock;
        turn.brain.threat = ev.other;
      }
    }
  }
}

// ---- Relic errands --------------------------------------------------------------------------------

bool InGroupAway(const Brain& brain, ECS::Entity e) {
  // The first group that holds the unit decides. Members of a group with state 0 and no ferry
  // count as being at home, and so does a unit in no group.
  for (const Group& g : brain.groups)
    if (std::find(g.members.begin(), g.members.end(), e) != g.members.end()) return !(g.state == 0 && g.ferry == 0);
  return false;
}

// Sends relic bearers to the nearest site that will take the relic and idle monks to relics nobody
// of this seat is fetching yet. It must run before the military planner, because it takes those
// units off the census lists at the end.
void RelicErrands(Turn& turn) {
  ECS::Registry& r = turn.registry;
  Census& census = turn.census;
  std::vector<ECS::Entity> busy, targeted;
  r.View<C::RelicErrand, C::Owner>().Each([&](ECS::Entity e, const C::RelicErrand& errand, const C::Owner& o) {
    if (o.player != turn.seat) return;
    busy.push_back(e);
    if (errand.relic != ECS::kNull) targeted.push_back(errand.relic);
  });

  // Deposits are gathered first and ordered after the view has been walked, so issuing a command
  // cannot disturb the components being iterated.
  std::vector<std::pair<ECS::Entity, ECS::Entity>> deposits;
  r.View<C::RelicBearer, C::Owner, C::Transform>().Each(
      [&](ECS::Entity b, const C::RelicBearer&, const C::Owner& o, const C::Transform& t) {
        if (o.player != turn.seat) return;
        busy.push_back(b);
        // A bearer already on an errand or walking keeps its present order. It still counts as
        // busy, so it is withheld from the soldiers.
        if (r.Has<C::RelicErrand>(b) || Walking(r, b)) return;
        ECS::Entity best = ECS::kNull;
        Core::Fixed32 bestD;
        for (const Census::Site& s : census.sites) {
          if (!s.complete || !ECS::Relics::CanDeposit(r, b, s.entity)) continue;
          const C::Transform* st = r.TryGet<C::Transform>(s.entity);
          if (!st) continue;
          const Core::Fixed32 d = Economy::Distance(st->position, t.position);
          if (best == ECS::kNull || d < bestD) { best = s.entity; bestD = d; }
        }
        if (best != ECS::kNull) deposits.emplace_back(b, best);
      });
  for (const auto& [b, s] : deposits) Issue(turn, Core::RelicCommand{ECS::RawOf(b), ECS::RawOf(s), turn.seat});

  const int32_t monastery = MonasteryUnit();
  const ECS::Victory::State* victory = ECS::Victory::Read(r);
  const int32_t relic = victory ? victory->relicUnit : -1;
  bool haveMonastery = false;
  // A relic is fetched when the seat has a complete monastery to bring it to; a site still going
  // up does not count.
  for (const Census::Site& s : census.sites) haveMonastery |= s.complete && monastery >= 0 && s.unit == monastery;
  if (haveMonastery && relic >= 0) {
    struct Candidate { Core::Fixed32 d; ECS::Entity e; };
    std::vector<Candidate> candidates;
    r.View<C::Identity, C::Transform>().Each([&](ECS::Entity e, const C::Identity& id, const C::Transform& t) {
      if (id.unit != relic || std::find(targeted.begin(), targeted.end(), e) != targeted.end()) return;
      // Relics on ground the seat has not explored are left out, so the player does not act on
      // what it has not seen.
      if (!ECS::Vision::Explored(r, turn.seat, Nearest(t.position.x), Nearest(t.position.y))) return;
      candidates.push_back({Economy::Distance(t.position, census.home), e});
    });
    // Nearest to home first. Equal distances fall back to the entity's raw number, which gives the
    // same order on each run, since std::sort promises none for ties.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.d != b.d ? a.d < b.d : ECS::RawOf(a.e) < ECS::RawOf(b.e);
    });
    std::vector<ECS::Entity> monks;
    for (ECS::Entity m : census.idleMilitary)
      if (r.Has<C::Monk>(m) && !InGroupAway(turn.brain, m)) monks.push_back(m);
    // The relic nearest home chooses first among the monks and takes the closest one able to fetch
    // it. A chosen monk leaves the list, so it is not sent to two relics, and a relic that no monk
    // can fetch is passed over.
    for (const Candidate& c : candidates) {
      const C::Transform* rt = r.TryGet<C::Transform>(c.e);
      if (!rt) continue;
      auto best = monks.end();
      Core::Fixed32 bestD;
      for (auto it = monks.begin(); it != monks.end(); ++it) {
        if (!ECS::Relics::CanFetch(r, *it, c.e)) continue;
        const C::Transform* mt = r.TryGet<C::Transform>(*it);
        if (!mt) continue;
        const Core::Fixed32 d = Economy::Distance(mt->position, rt->position);
        if (best == monks.end() || d < bestD) { best = it; bestD = d; }
      }
      if (best == monks.end()) continue;
      Issue(turn, Core::RelicCommand{ECS::RawOf(*best), ECS::RawOf(c.e), turn.seat});
      busy.push_back(*best);
      monks.erase(best);
    }
  }
  // Unit by unit, the busy ones leave both lists, so planners that draw on them later in this
  // think do not call them away. A unit entered twice, as errand and as bearer, does no harm here.
  for (ECS::Entity e : busy) {
    std::erase(census.military, e);
    std::erase(census.idleMilitary, e);
  }
}

// ---- Exploring ------------------------------------------------------------------------------------

// Whether e's walk to tile (x, y) may end there. False only for a tile the land labels join to e's own
// while the gates e's player may pass do not (another's gate stands between): its search would spend
// its whole budget to learn that, and end wherever it came nearest. Tiles the labels part from e's are
// refused by the search at once and left to it.
bool WithinReach(const Turn& turn, ECS::Entity e, std::int32_t x, std::int32_t y) {
  const C::Transform* t = turn.registry.TryGet<C::Transform>(e);
  if (!t) return true;
  const std::uint8_t lb = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(turn.registry, turn.grid, e));
  const int fx = C::TileOf(t->position.x), fy = C::TileOf(t->position.y);
  if (Pathfinding::RegionAt(turn.grid, fx, fy, lb) != Pathfinding::RegionAt(turn.grid, x, y, lb)) return true;
  const int here = Pathfinding::PassableRegionAt(turn.grid, fx, fy, lb);
  // A label below 0 means the unit's own tile belongs to no passable region, so there is nothing
  // to compare and the walk is allowed.
  return here < 0 || Pathfinding::PassableRegionAt(turn.grid, x, y, lb) == here;
}

void ExploreLand(Turn& turn) {
  Brain& brain = turn.brain;
  ECS::Registry& r = turn.registry;
  const size_t m = static_cast<size_t>(std::max<int32_t>(ThinkSn(turn.mind, 23), 1));
  // The times run parallel to the groups by index. Places added by growth start at kNever, so a
  // new group may set out in this think.
  brain.exploreTimes.resize(brain.exploreGroups.size(), kNever);
  for (size_t i = 0; i < brain.exploreGroups.size(); ++i) {
    const std::vector<ECS::Entity>& group = brain.exploreGroups[i];
    if (group.size() < m) continue;
    bool stirring = false;
    for (ECS::Entity e : group) {
      const C::Combat* combat = r.TryGet<C::Combat>(e);
      stirring |= Walking(r, e) || (combat && combat->state != 0);
    }
    if (stirring || !Allows(brain.exploreTimes[i], turn.clock, turn.mind)) continue;
    // Stamped before the search, so a group that finds nowhere to go also waits out the interval
    // and does not search the rings again next think.
    brain.exploreTimes[i] = turn.clock;
    const int32_t W = turn.grid.width, H = turn.grid.height, R = std::max(W, H);
    if (R <= 7) return;
    const int32_t hx = Nearest(turn.census.home.x), hy = Nearest(turn.census.home.y);
    bool found = false;
    int32_t tx = 0, ty = 0;
    // Rings grow outward from home by 8 tiles, and the first unexplored, passable tile the group's
    // leader can reach wins, so ground close to home is uncovered first.
    for (int32_t radius = 8; radius <= R && !found; radius += 8) {
      for (const auto& d : kDirections) {
        // The table holds cosines and sines times 1024. At radius 8 the direction (946, 392) gives
        // 7568 / 1024 and 3136 / 1024, cut to 7 and 3 tiles from home. Division cuts towards zero,
        // so opposite directions stay symmetrical.
        tx = hx + d[0] * radius / 1024;
        ty = hy + d[1] * radius / 1024;
        if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
        if (turn.grid.GetTile(tx, ty).landPassable != 1 || ECS::Vision::Explored(r, turn.seat, tx, ty)) continue;
        if (!WithinReach(turn, group.front(), tx, ty)) continue;
        found = true;
        break;
      }
    }
    // Finding no tile ends the search for the groups after this one as well. Their times are not
    // stamped, so they stay free to try next think.
    if (!found) return;
    const Core::Fixed32 x = Core::Fixed32::FromInt(tx), y = Core::Fixed32::FromInt(ty);
    if (group.size() == 1) {
      Move(turn, group.front(), x, y);
    } else {
      Core::FormationMoveCommand f;
      for (ECS::Entity e : group) f.units.push_back(ECS::RawOf(e));
      f.x = x;
      f.y = y;
      f.player = turn.seat;
      Issue(turn, f);
    }
  }
}

void ExploreWalks(Turn& turn) {
  Brain& brain = turn.brain;
  ExploreLand(turn);

  const size_t m = static_cast<size_t>(std::max<int32_t>(ThinkSn(turn.mind, 35), 1));
  brain.boatExploreTimes.resize(brain.boatExploreGroups.size(), kNever);
  for (size_t i = 0; i < brain.boatExploreGroups.size(); ++i) {
    // A copy, so the loop over the members does not depend on the brain's own list while orders go
    // out.
    const std::vector<ECS::Entity> group = brain.boatExploreGroups[i];
    if (group.size() < m) continue;
    if (std::any_of(group.begin(), group.end(), [&](ECS::Entity e) { return Scouting::Busy(turn.registry, e); })) continue;
    if (!Allows(brain.boatExploreTimes[i], turn.clock, turn.mind)) continue;
    brain.boatExploreTimes[i] = turn.clock;
    int32_t x = 0, y = 0;
    // Unlike the land search, a failure here moves on to the next boat group, since the water
    // sought depends on where the group's first boat lies.
    if (!Scouting::NearestUnexploredWater(turn, group.front(), x, y)) continue;
    for (ECS::Entity e : group) Move(turn, e, Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y));
  }

  const ECS::Entity scout = turn.census.scout;
  if (scout != ECS::kNull && ThinkSn(turn.mind, 22) > 0 && !Scouting::Busy(turn.registry, scout) &&
      Allows(brain.scoutSentTime, turn.clock, turn.mind)) {
    // The time is set even if no point is found or the point lies out of reach, so a fruitless try
    // costs the scout the full interval.
    brain.scoutSentTime = turn.clock;
    int32_t x = 0, y = 0;
    if (Scouting::NextPoint(turn, x, y) && WithinReach(turn, scout, x, y))
      Move(turn, scout, Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y));
  }

  const std::vector<ECS::Entity> explorers = brain.explorers;
  for (ECS::Entity e : explorers) {
    const C::Worker* w = turn.registry.TryGet<C::Worker>(e);
    // No interval holds these explorers back. They get a new point as soon as they are not busy,
    // but one whose worker state is above 1 is left to its work.
    if ((w && w->state > 1) || Scouting::Busy(turn.registry, e)) continue;
    int32_t x = 0, y = 0;
    if (Scouting::NextPoint(turn, x, y) && WithinReach(turn, e, x, y))
      Move(turn, e, Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y));
  }
}

// The route search one think may spend on its explorers' walks: a far point behind a town's buildings
// took 6 000 to 9 600 tiles (over a millisecond). Past it each walk may still search enough to set
// off; one whose search runs out goes to the searched tile nearest its point, and a later turn walks
// on from there.
constexpr int kExploreTiles = 4000, kLeastExploreTiles = 256;

// The budget sits in the registry's context for just as long as the exploring walks are ordered.
// It has to be erased afterwards, or walks ordered later would be held to it too. With the walks
// in a function of their own, an early return among them still comes back to the erase.
void Explore(Turn& turn) {
  ECS::Navigation::WalkBudget held;
  held.left = kExploreTiles;
  held.least = kLeastExploreTiles;
  turn.registry.Ctx().Emplace<ECS::Navigation::WalkBudget>(std::move(held));
  ExploreWalks(turn);
  turn.registry.Ctx().Erase<ECS::Navigation::WalkBudget>();
}

// ---- The think ------------------------------------------------------------------------------------

void Taunts(ECS::Registry& registry, const Core::GameSetup* setup, Brain& brain) {
  const ECS::Chat::Log* log = ECS::Chat::Read(registry);
  if (!log) return;
  int64_t newest = brain.chatMark;
  for (const ECS::Chat::Line& line : log->lines) {
    const int64_t stamp = static_cast<int64_t>(line.tick);
    // Compared with the old mark, not with newest, so several lines spoken on the same tick are
    // all heard.
    if (stamp <= brain.chatMark) continue;
    newest = std::max(newest, stamp);
    // Recipients are a bit mask by seat: seat 3 hears a line when bit 3 is set. The player's own
    // lines are skipped, and senders above 8 have no place in the taunt table.
    if (line.sender == brain.seat || line.sender > 8 || ((line.recipients >> brain.seat) & 1u) == 0) continue;
    if (setup && line.sender < setup->players.size() && setup->players[line.sender].computer) continue;
    const int n = TauntNumber(line.text);
    if (n >= 0) brain.mind.taunts[line.sender].Set(n);
  }
  brain.chatMark = newest;
}

void Mark(const ThinkProbe* probe, uint8_t seat, ThinkPart part) {
  if (probe && probe->fn) probe->fn(seat, static_cast<int>(part), probe->context);
}

// One full turn of thought for one player. The order matters: stances come before the allies drawn
// from them, escrow before the rules that may spend, and News before the planners that look at its
// attacks and threat.
void Think(ECS::Registry& registry, Physics::Grid& grid, Brains& brains, Brain& brain) {
  const ThinkProbe* probe = registry.Ctx().Find<ThinkProbe>();
  Mark(probe, brain.seat, ThinkPart::Census);
  Census census = Take(registry, brain.seat);
  census.queuesAhead = brain.queuesAhead;
  // With no villagers, soldiers, sites, fishing ships or scout there is nothing to command.
  // Leaving here also leaves goals, chat and news unread, since their marks have not moved.
  if (census.villagers.empty() && census.military.empty() && census.sites.empty() && census.fishingShips.empty() &&
      census.scout == ECS::kNull) {
    Mark(probe, brain.seat, ThinkPart::End);
    return;
  }
  Mind& mind = brain.mind;
  const uint8_t seat = brain.seat;
  for (uint8_t j = 0; j <= 8; ++j) {
    if (j == seat) { mind.stances[j] = 0; continue; }
    const uint8_t s = ECS::Diplomacy::StanceOf(registry, seat, j);
    // The mind knows three stances, so 2 and above become 2. The seat's own entry is 0, which
    // makes it one of its own allies below.
    mind.stances[j] = s <= 1 ? s : 2;
  }
  // The goals the scenario's triggers set for this seat arrive as events, taken once.
  const std::array<uint32_t, 8> goals = ECS::Upcalls::TakeAiGoals(registry, seat);
  // The 256 goals come packed in eight 32-bit words: goal 37 is bit 5 of word 1.
  for (int i = 0; i < 256; ++i)
    if ((goals[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u) mind.events.Set(i);

  const Core::GameSetup* setup = ECS::Standing::SetupOf(registry);
  Taunts(registry, setup, brain);

  std::array<bool, 9> allies{};
  for (size_t j = 0; j < 9; ++j) allies[j] = mind.stances[j] == 0;
  Mark(probe, seat, ThinkPart::WorldView);
  Take(registry, seat, allies.data(), brains.ageTimes.data(), brains.world);
  for (const Brain& b : brains.brains)
    if (b.seat >= 1 && b.seat <= 8) brains.world.players[b.seat].resigned = b.resigned;

  for (size_t r = 0; r < 4; ++r) {
    if (mind.baselineTaken) {
      // Income is measured against the stock kept at the end of the last think. With 200 then, 260
      // now and 50 percent set aside, 30 goes to the escrow. A fall in stock adds nothing, and the
      // first think has no baseline, so the starting stock is not taken for income.
      const int64_t gain = int64_t{census.stock[r]} - mind.stockBaseline[r];
      if (gain > 0)
        mind.escrow[r] = static_cast<int32_t>(std::clamp<int64_t>(mind.escrow[r] + gain * mind.escrowPercent[r] / 100,
                                                                  INT32_MIN, INT32_MAX));
    }
    // The escrow is a part of the stock, so it may neither be negative nor exceed it: 30 set aside
    // with 20 left in stock becomes 20.
    mind.escrow[r] = std::min(std::max(mind.escrow[r], 0), census.stock[r]);
  }
  // This is the time the think noticed the new age, which may be up to a second after the time
  // Update keeps in ageTimes.
  if (census.age != mind.age) {
    mind.age = census.age;
    mind.ageTime = brains.clock;
  }

  Turn turn{registry, grid, brains, brain, brain.program, mind, brains.world, census, setup, seat, brains.clock, {}};
  Mark(probe, seat, ThinkPart::Rules);
  Pass(turn);
  Prune(registry, census);
  Mark(probe, seat, ThinkPart::News);
  News(turn);
  Mark(probe, seat, ThinkPart::Economy);
  Economy::Run(turn);
  Mark(probe, seat, ThinkPart::Claims);
  Scouting::Claim(turn);
  Mark(probe, seat, ThinkPart::Relics);
  if (!setup || setup->difficulty != 4) RelicErrands(turn);
  Mark(probe, seat, ThinkPart::Military);
  Military::Run(turn);
  Military::Uproot(turn);
  Mark(probe, seat, ThinkPart::Navy);
  Navy::Run(turn);
  Mark(probe, seat, ThinkPart::Explore);
  // The land search sends its rings out from home, so exploring waits until there is a town
  // centre.
  if (census.townCentre != ECS::kNull) Explore(turn);
  Mark(probe, seat, ThinkPart::Refresh);
  Refresh(turn);
  mind.baselineTaken = 1;
  // The next think counts its income from here. Taken last, it reflects the stock as this whole
  // turn left it in the census.
  mind.stockBaseline = census.stock;
  Mark(probe, seat, ThinkPart::End);
}

} // namespace

void Update(ECS::Registry& registry, Physics::Grid& grid, int) {
  Brains* brains = registry.Ctx().Find<Brains>();
  if (!brains || brains->brains.empty()) return;
  // The clock moves on each call that finds brains, whether or not one is due to think, so waits
  // measured on it do not depend on the countdowns.
  brains->clock += kTick;
  for (uint8_t p = 1; p <= 8; ++p) {
    const ECS::Players::Player* record = ECS::Players::Find(registry, p);
    const int32_t a = record ? static_cast<int32_t>(ECS::Players::Resource(*record, 6).Whole()) : 0;
    // Just a change is stamped. If the clock starts at 0, an age held from the outset is stamped
    // 16, and the town bell treats a time no later than that as an age given, not reached.
    if (a != brains->ages[p]) {
      brains->ages[p] = a;
      brains->ageTimes[p] = brains->clock;
    }
  }
  for (Brain& b : brains->brains) {
    if (b.countdown - kTick > 0) {
      b.countdown -= kTick;
      continue;
    }
    // This call's own 16 is already taken off the 1000, which leaves 984 to add, and the remainder
    // carries over: a countdown of 8 becomes 992, thinks again after 62 calls, becomes 1000 and
    // then takes 63. The mean stays at 62.5 calls, exactly one second. A resigned brain keeps
    // counting but does not think.
    b.countdown += kPeriodGain;
    if (!b.resigned) Think(registry, grid, *brains, b);
  }
}

} // namespace AI
