// The economy planner: herding, forward builders, explorers, the boar hunt, builders on unfinished
// sites, and the gatherers shared out by the script's percentages, each villager sent where it costs
// least. Every decision is an ordinary player command.
#include "ai/plan/Economy.h"

#include "ai/plan/Numbers.h"
#include "ai/plan/Planners.h"
#include "core/FixedMath.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <array>
#include <span>

namespace AI::Economy {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;
using ECS::Components::Vector2D;

// Matched against the unit_class of the unit rules: the farm test, the boar search, and the food
// sorting in Survey each compare with one of these.
constexpr std::int32_t kFarmClass = 49, kBoarClass = 10, kForageClass = 7, kCorpseHerdClass = 58;
// How much farther than the nearest tree beyond the drop reach the others may lie and still be taken,
// when no wood lies within it.
constexpr std::int64_t kBeyondSpan = 8;

Fixed32 Tiles(std::int64_t n) { return Fixed32::FromInt(n); }
std::int32_t TileOf(Fixed32 c) { return C::TileOf(c); }

bool Contains(const std::vector<ECS::Entity>& list, ECS::Entity e) {
  return std::find(list.begin(), list.end(), e) != list.end();
}
// Explorers and forward builders are held by the Brain from think to think. The other steps skip
// them through this test, so one villager never ends up in both lists and gatherer orders do not
// pull it away.
bool Reserved(const Brain& b, ECS::Entity e) { return Contains(b.explorers, e) || Contains(b.forwardBuilders, e); }

const C::Worker* WorkerOf(const ECS::Registry& r, ECS::Entity e) { return r.Valid(e) ? r.TryGet<C::Worker>(e) : nullptr; }
// Worker state 4 is taken as building throughout this planner; Builders reads the worker's site
// together with it to count who is at which foundation.
bool Building(const ECS::Registry& r, ECS::Entity e) {
  const C::Worker* w = WorkerOf(r, e);
  return w && w->state == 4;
}
std::int64_t CarriedSum(const C::Worker& w) {
  std::int64_t s = 0;
  for (std::int32_t c : w.carried) s += c;
  return s;
}
// Without a transform the result is a default vector, not an error, so callers that must have a
// real place test for the component first, as Herd and Working do.
Vector2D PositionOf(const ECS::Registry& r, ECS::Entity e) {
  const C::Transform* t = r.TryGet<C::Transform>(e);
  return t ? t->position : Vector2D{};
}

// Keeps the order of the survivors. Both reserved lists are shortened from the back, so the
// villagers who have served longest keep their place.
void Drop(std::vector<ECS::Entity>& list, const std::vector<ECS::Entity>& villagers) {
  std::erase_if(list, [&](ECS::Entity e) { return !Contains(villagers, e); });
}

// The nearest of the entities that pass, ties to the smaller entity value.
template <class Pass>
ECS::Entity NearestOf(const ECS::Registry& r, const std::vector<ECS::Entity>& list, Vector2D spot, Pass&& pass) {
  ECS::Entity best = ECS::kNull;
  Fixed32 bestD;
  for (ECS::Entity e : list) {
    if (!pass(e)) continue;
    const Fixed32 d = Distance(PositionOf(r, e), spot);
    if (best == ECS::kNull || d < bestD || (d == bestD && ECS::RawOf(e) < ECS::RawOf(best))) {
      best = e;
      bestD = d;
    }
  }
  return best;
}

// Writes down how much the villager must deliver before Gatherers may retask it. With wood under
// the by-type rule the quota is 75: a villager whose delivered count is 120 when sent becomes free
// at 195. This keeps villagers from being moved back and forth between resources at each think.
void Tasked(Turn& turn, ECS::Entity villager, int kind, ECS::Entity target) {
  const ECS::Registry& r = turn.registry;
  std::int32_t amount = 0;
  if (Sn(turn.mind, "sn-use-by-type-max-gathering") == 1) {
    const C::Identity* id = r.Valid(target) ? r.TryGet<C::Identity>(target) : nullptr;
    if (id && id->unit == 50) amount = 50;
    else if (kind == 1) amount = 75;
    else if (kind == 2 || kind == 3) amount = 50;
    else {
      // Other food has no fixed quota: the villager is to bring in what the source still holds. A
      // target that is gone gives 0, which leaves the villager free at once.
      const C::Resource* res = r.Valid(target) ? r.TryGet<C::Resource>(target) : nullptr;
      amount = res ? res->amount : 0;
    }
  } else {
    // Without the by-type rule one quota serves for every kind, the smaller of the two script
    // numbers.
    amount = std::min(Sn(turn.mind, "sn-retask-gather-amount"), Sn(turn.mind, "sn-max-retask-gather-amount"));
  }
  const C::Worker* w = WorkerOf(r, villager);
  const std::int32_t base = w ? w->delivered : 0;
  // One record per worker, overwritten on each new task. Retasking stops at the first record it
  // finds, so a second one behind it would never be read.
  for (Brain::Gathering& g : turn.brain.gathering)
    if (g.worker == villager) {
      g.toDeliver = amount;
      g.deliveredAtSend = base;
      return;
    }
  turn.brain.gathering.push_back({villager, amount, base});
}

void Gather(Turn& turn, ECS::Entity villager, ECS::Entity target) {
  Issue(turn, Core::GatherCommand{ECS::RawOf(villager), ECS::RawOf(target), turn.seat});
}

// ---- Herding, forward builders, explorers ---------------------------------------------------------

void Herd(Turn& turn) {
  ECS::Registry& r = turn.registry;
  // Animals that a villager is already working on; walking them home would drag the food away from
  // its gatherer.
  std::vector<ECS::Entity> targeted;
  for (ECS::Entity v : turn.census.villagers)
    if (Working(r, v))
      if (const C::Worker* w = WorkerOf(r, v); w && r.Valid(w->target)) targeted.push_back(w->target);
  const Vector2D home = turn.census.home;
  const std::vector<ECS::Entity> herd = turn.census.herd;
  for (ECS::Entity a : herd) {
    if (!r.Valid(a) || !r.Has<C::Transform>(a) || !ECS::Combat::Alive(r, a)) continue;
    if (Contains(targeted, a) || Walking(r, a)) continue;
    const Vector2D p = PositionOf(r, a);
    const Fixed32 d = Distance(p, home);
    // Animals this near stay where they are. It also keeps d above zero for the division below,
    // and since the goal lies 4 tiles from home, an animal that arrives is not ordered again.
    if (d <= Tiles(5)) continue;
    // One coordinate of the point 4 tiles from home on the line towards the animal: h + (q - h) *
    // 4 / d. An animal 10 tiles due east gets 10 * 4 / 10 = 4, so home.x + 4. The factor 2^32
    // restores the fixed-point scale that dividing by a raw value removes; the product of a few
    // tiles already exceeds 64 bits, hence the 128-bit steps.
    const auto toward = [&](Fixed32 h, Fixed32 q) {
      const __int128 diff = static_cast<__int128>(q.raw) - h.raw;
      const __int128 scaled = (diff * 4) * (static_cast<__int128>(1) << 32);
      return Fixed32::FromRaw(static_cast<std::int64_t>(h.raw + scaled / d.raw));
    };
    Issue(turn, Core::MoveCommand{ECS::RawOf(a), toward(home.x, p.x), toward(home.y, p.y), turn.seat});
  }
}

void ForwardBuilders(Turn& turn) {
  Brain& b = turn.brain;
  const ECS::Registry& r = turn.registry;
  Drop(b.forwardBuilders, turn.census.villagers);
  // Clamped before the cast, since a negative script number would turn into a huge unsigned count
  // and draft the whole town.
  const std::size_t n = static_cast<std::size_t>(std::max(Sn(turn.mind, "sn-number-forward-builders"), 0));
  if (b.forwardBuilders.size() > n) b.forwardBuilders.resize(n);
  for (ECS::Entity v : turn.census.villagers) {
    if (b.forwardBuilders.size() >= n) break;
    // Villagers already building finish their site, and an explorer is not drafted as well.
    if (!Working(r, v) || Reserved(b, v) || Building(r, v)) continue;
    b.forwardBuilders.push_back(v);
    // Ends the present work, so the villager stands ready for a far site; PickWorker turns to this
    // list first for those.
    Issue(turn, Core::StopCommand{ECS::RawOf(v), turn.seat});
  }
}

// Number of villagers to keep exploring. One or two free villagers are settled by fixed cases;
// above that a percentage is reduced by the total allowed, the cap, and finally by how much of the
// map is known. Needs ForwardBuilders to have run, as its villagers are taken off the count first.
std::int32_t WantedExplorers(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const Mind& m = turn.mind;
  const std::int64_t a = static_cast<std::int64_t>(turn.census.villagers.size()) - turn.brain.forwardBuilders.size();
  const std::int32_t cap = Sn(m, "sn-cap-civilian-explorers");
  if (a <= 0) return 0;
  if (a == 1) return 1;
  if (a == 2) {
    // With two villagers one explores and one gathers, unless the script caps gatherers at 0,
    // which frees both. A negative cap means no cap, here and below.
    std::int32_t w = Sn(m, "sn-cap-civilian-gatherers") == 0 ? 2 : 1;
    if (cap >= 0) w = std::min(w, cap);
    return w;
  }
  // Rounded up, so any positive percentage gives at least one: 11 villagers at 10 percent make
  // (110 + 99) / 100 = 2.
  const std::int64_t p = (a * Sn(m, "sn-percent-civilian-explorers") + 99) / 100;
  // The scout and each exploring group that is not empty use up part of the total number of
  // explorers.
  std::int64_t groups = turn.census.scout != ECS::kNull && Sn(m, "sn-number-explore-groups") > 0 ? 1 : 0;
  for (const auto& g : turn.brain.exploreGroups) groups += g.empty() ? 0 : 1;
  const std::int64_t t = Sn(m, "sn-total-number-explorers");
  // Civilians get only what the total leaves. With p = 3, groups = 2 and a total of 4 the result
  // is 4 - 2 = 2. It can fall below zero when groups exceed the total; the clamps at the returns
  // catch that.
  std::int64_t w = t < p + groups ? t - groups : p;
  if (cap >= 0) w = std::min<std::int64_t>(w, cap);
  const ECS::Players::Player* player = ECS::Players::Find(r, turn.seat);
  const std::int64_t e = player ? ECS::Players::Resource(*player, 22).Whole() : 0;
  // Enough of the map explored is not sufficient by itself: more than the required number of enemy
  // objects must also stand on explored tiles before exploring is cut down.
  if (e >= Sn(m, "sn-percent-exploration-required")) {
    // Counted only as far as the answer needs.
    std::int64_t c = 0;
    const std::int64_t required = Sn(m, "sn-number-enemy-objects-required");
    const ECS::Vision::Map* vision = ECS::Vision::MapOf(r);
    r.View<C::Owner, C::Identity, C::Transform>().Each(
        [&](ECS::Entity, const C::Owner& o, const C::Identity&, const C::Transform& at) {
          if (c > required || o.player == 0 || o.player == turn.seat) return;
          // Only players 1 to 8 are looked up in the stances; any number above that is counted
          // without a stance, and the order of the two tests keeps the index in range.
          if (o.player <= 8 && m.stances[o.player] != 2) return;
          if (ECS::Vision::Explored(vision, turn.seat, TileOf(at.position.x), TileOf(at.position.y))) ++c;
        });
    // The script's minimum works as an upper bound here: with w = 1 and a minimum of 3 the answer
    // stays 1, with w = 4 it falls to 3.
    if (c > required)
      return static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(w, Sn(m, "sn-minimum-civilian-explorers")), 0));
  }
  // Whole division, so 3 becomes 1 and a single explorer becomes none.
  if (e >= Sn(m, "sn-percent-half-exploration")) w /= 2;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 0, INT32_MAX));
}

// Brings the explorer list to the wanted size. Villagers let go are stopped, the latest recruit
// first; new ones are only entered in the list and get no order here.
void Explorers(Turn& turn) {
  Brain& b = turn.brain;
  const ECS::Registry& r = turn.registry;
  Drop(b.explorers, turn.census.villagers);
  const std::size_t w = static_cast<std::size_t>(WantedExplorers(turn));
  while (b.explorers.size() > w) {
    const ECS::Entity v = b.explorers.back();
    b.explorers.pop_back();
    Issue(turn, Core::StopCommand{ECS::RawOf(v), turn.seat});
  }
  for (ECS::Entity v : turn.census.villagers) {
    if (b.explorers.size() >= w) break;
    if (!Working(r, v) || Building(r, v) || Reserved(b, v)) continue;
    b.explorers.push_back(v);
  }
}

// ---- The boar hunt --------------------------------------------------------------------------------

void HuntBoar(Turn& turn) {
  Brain& b = turn.brain;
  const ECS::Registry& r = turn.registry;
  if (r.Valid(b.huntTarget) && ECS::Combat::Alive(r, b.huntTarget) && !r.Has<C::Dying>(b.huntTarget)) {
    const std::vector<ECS::Entity> group = b.huntGroup;
    for (ECS::Entity v : group) {
      const C::Worker* w = WorkerOf(r, v);
      // A member already on the boar gets no repeated order, and one that is building is left to
      // finish. A dead member has no worker and is passed over.
      if (!w || w->target == b.huntTarget || w->state == 4) continue;
      Gather(turn, v, b.huntTarget);
    }
    return;
  }
  b.huntTarget = ECS::kNull;
  b.huntGroup.clear();
  const std::int32_t sn = Sn(turn.mind, "sn-minimum-boar-hunt-group-size");
  // At least one hunter, which also keeps a negative script number out of the unsigned cast.
  const std::size_t g = static_cast<std::size_t>(sn > 0 ? sn : 1);
  std::vector<ECS::Entity> candidates;
  for (ECS::Entity v : turn.census.villagers) {
    if (!Working(r, v) || Building(r, v) || Reserved(b, v)) continue;
    const C::Worker* w = WorkerOf(r, v);
    // Only villagers active on food are candidates, so a hunt takes no one from the other
    // resources. Working has already ensured that the Worker exists.
    if (w->kind == 0 && w->state != 0) candidates.push_back(v);
  }
  // At least two food gatherers must remain behind: a group of 3 needs 5 candidates. This check
  // also keeps the loop over candidates below within range.
  if (candidates.size() <= g + 1) return;
  const std::int32_t reach = Sn(turn.mind, "sn-maximum-hunt-drop-distance");
  const ECS::Data& data = ECS::Data::Of(r);
  ECS::Entity boar = ECS::kNull;
  Fixed32 bestD;
  r.View<C::Resource, C::Identity, C::Transform, C::Combat>().Each(
      [&](ECS::Entity e, const C::Resource& res, const C::Identity& id, const C::Transform& t, const C::Combat&) {
        if (res.kind != 0 || res.amount <= 0) return;
        const Core::Rules::UnitRules* u = data.Unit(id.unit);
        if (!u || u->unit_class != kBoarClass || !ECS::Combat::Alive(r, e)) return;
        const Fixed32 d = Distance(t.position, turn.census.home);
        if (reach >= 0 && d > Tiles(reach)) return;
        // Nearest to home wins, ties to the smaller entity value, so the choice does not depend on
        // the order of the view. A worse beast is rejected here before its tile is looked up in
        // the vision map.
        if (boar != ECS::kNull && (d > bestD || (d == bestD && ECS::RawOf(e) > ECS::RawOf(boar)))) return;
        if (!ECS::Vision::Explored(r, turn.seat, TileOf(t.position.x), TileOf(t.position.y))) return;
        boar = e;
        bestD = d;
      });
  if (boar == ECS::kNull) return;
  const Vector2D at = PositionOf(r, boar);
  // Stable, so villagers at equal distance keep their census order and the same state always gives
  // the same group.
  std::stable_sort(candidates.begin(), candidates.end(), [&](ECS::Entity x, ECS::Entity y) {
    return Distance(PositionOf(r, x), at) < Distance(PositionOf(r, y), at);
  });
  b.huntTarget = boar;
  for (std::size_t i = 0; i < g; ++i) {
    b.huntGroup.push_back(candidates[i]);
    Gather(turn, candidates[i], boar);
    Tasked(turn, candidates[i], 0, boar);
  }
}

// ---- Builders -------------------------------------------------------------------------------------

void Builders(Turn& turn) {
  ECS::Registry& r = turn.registry;
  Census& census = turn.census;
  const std::int64_t v = static_cast<std::int64_t>(census.villagers.size());
  // Rounded up: 7 villagers at 10 percent allow (70 + 99) / 100 = 1 builder.
  std::int64_t limit = (v * Sn(turn.mind, "sn-percent-civilian-builders") + 99) / 100;
  if (const std::int32_t cap = Sn(turn.mind, "sn-cap-civilian-builders"); cap >= 0) limit = std::min<std::int64_t>(limit, cap);
  if (census.builders >= limit) return;
  const ECS::Data& data = ECS::Data::Of(r);
  const Fixed32 town = Tiles(std::max<std::int32_t>(Sn(turn.mind, "sn-maximum-town-size"), 8));
  const std::vector<Census::Site> sites = census.sites;
  // The first pass wants one builder at every site, the second fills up the larger ones, so a big
  // building cannot take all hands while another site has none.
  for (int pass = 1; pass <= 2 && census.builders < limit; ++pass) {
    for (const Census::Site& s : sites) {
      if (s.complete || !r.Valid(s.entity)) continue;
      std::int64_t wanted = 1;
      if (pass == 2) {
        const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, s.unit);
        // One less than the longer side, from 1 to 4: a 3 by 3 footprint wants 2 builders, a side
        // of 5 or more wants 4.
        wanted = std::clamp<std::int64_t>(std::max(f.maxX - f.minX + 1, f.maxY - f.minY + 1) - 1, 1, 4);
      }
      std::int64_t present = 0;
      for (ECS::Entity e : census.villagers)
        if (const C::Worker* w = WorkerOf(r, e); w && w->state == 4 && w->site == s.entity) ++present;
      if (present >= wanted) continue;
      const Vector2D at = PositionOf(r, s.entity);
      // Sites farther from home than the town size are offered to the forward builders first.
      const ECS::Entity worker = PickWorker(turn, at, Distance(at, census.home) > town);
      if (worker == ECS::kNull) return;
      Issue(turn, Core::BuildCommand{ECS::RawOf(worker), s.unit, TileOf(at.x), TileOf(at.y), turn.seat});
      // Keeps the census in step with the order just given; otherwise Gatherers would send this
      // villager off to a resource and count one gatherer too many.
      std::erase(census.idle, worker);
      ++census.builders;
      if (census.builders >= limit) return;
    }
  }
}

// ---- Gatherers ------------------------------------------------------------------------------------

using Order = std::array<int, 4>;

// Kinds sorted by how many gatherers they lack. Targets 5, 4, 1, 0 with 5, 1, 0, 0 at work lack 0,
// 3, 1, 0, which gives wood, gold, food, stone. The stable sort leaves ties in the order food,
// wood, gold, stone.
Order Deficits(const std::array<std::int64_t, 4>& target, const std::array<std::int64_t, 4>& current) {
  Order o{0, 1, 2, 3};
  std::stable_sort(o.begin(), o.end(), [&](int a, int b) { return target[a] - current[a] > target[b] - current[b]; });
  return o;
}

// Gives the order, notes the quota, and makes the source dearer for the next pick, so villagers
// sent in the same think spread out. A farm takes a single worker and leaves the list, so indices
// into the list are stale after sending to one.
void Send(Turn& turn, ECS::Entity villager, int kind, Sources& sources, std::size_t index) {
  std::vector<Source>& list = sources[static_cast<std::size_t>(kind)];
  // A copy, because the erase below would destroy the element while its entity is still being
  // compared.
  const Source chosen = list[index];
  Gather(turn, villager, chosen.entity);
  Tasked(turn, villager, kind, chosen.entity);
  list[index].load += chosen.weight;
  if (chosen.farm) std::erase_if(list, [&](const Source& s) { return s.entity == chosen.entity; });
}

bool HasFarm(const std::vector<Source>& list) {
  return std::any_of(list.begin(), list.end(), [](const Source& s) { return s.farm; });
}

// Shares the remaining villagers out by percentage in three steps: idle ones to the kind most
// lacking, gatherers of distant food to free farms, then up to two moves from an overfull kind to
// a short one. current is updated along the way, so each decision sees the earlier ones.
void Gatherers(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  Census& census = turn.census;
  Brain& b = turn.brain;
  const Mind& m = turn.mind;
  std::int64_t forward = 0;
  // A forward builder at work on a site is left out, so that it is not taken off again beside the
  // builders.
  for (ECS::Entity e : b.forwardBuilders) forward += Working(r, e) && !Building(r, e) ? 1 : 0;
  std::int64_t G = static_cast<std::int64_t>(census.villagers.size()) - census.builders -
                   static_cast<std::int64_t>(b.explorers.size()) - forward;
  if (G < 0) G = 0;
  if (const std::int32_t cap = Sn(m, "sn-cap-civilian-gatherers"); cap >= 0) G = std::min<std::int64_t>(G, cap);
  const std::array<std::int32_t, 4> pct{Sn(m, "sn-food-gatherer-percentage"), Sn(m, "sn-wood-gatherer-percentage"),
                                        Sn(m, "sn-gold-gatherer-percentage"), Sn(m, "sn-stone-gatherer-percentage")};
  std::array<std::int64_t, 4> target{}, current{};
  for (std::size_t k = 0; k < 4; ++k) {
    // Rounded to nearest, each kind by itself: 13 gatherers at 55 percent give (715 + 50) / 100 =
    // 7. The targets need not add up to G; one gatherer at 50 and 50 gives a target of 1 for both.
    target[k] = (G * pct[k] + 50) / 100;
    current[k] = census.gatherers[k];
  }
  // The lists keep their memory from think to think: a large forest would otherwise be paid in page
  // faults every time.
  thread_local Sources sources;
  Survey(turn, sources);

  const std::vector<ECS::Entity> idle = census.idle;
  for (ECS::Entity v : idle) {
    // Explorers and forward builders may have been picked from the idle since the census was
    // taken.
    if (!Working(r, v) || Reserved(b, v)) continue;
    const Vector2D at = PositionOf(r, v);
    bool sent = false;
    std::vector<Source>& food = sources[0];
    // A free farm within 3 tiles is taken whatever the shares say, so a villager beside one does
    // not walk off to another resource.
    for (std::size_t i = 0; i < food.size() && !sent; ++i)
      if (food[i].farm && Distance(food[i].position, at) <= Tiles(3)) {
        Send(turn, v, 0, sources, i);
        ++current[0];
        sent = true;
      }
    if (sent) continue;
    // Sorted anew for each villager, since every one sent changes what is lacking.
    const Order order = Deficits(target, current);
    // First only kinds with a target above zero; if none of them has a source the villager can
    // reach, any kind will do rather than leave it idle.
    for (int strict = 1; strict >= 0 && !sent; --strict)
      for (int k : order) {
        if (strict && target[static_cast<std::size_t>(k)] <= 0) continue;
        const int best = Best(turn, sources, k, v);
        if (best < 0) continue;
        Send(turn, v, k, sources, static_cast<std::size_t>(best));
        ++current[static_cast<std::size_t>(k)];
        sent = true;
        break;
      }
  }

  // Far food to farms.
  if (HasFarm(sources[0])) {
    for (ECS::Entity v : census.villagers) {
      if (sources[0].empty() || !HasFarm(sources[0])) break;
      if (!Working(r, v) || Reserved(b, v)) continue;
      const C::Worker* w = WorkerOf(r, v);
      // Passes over builders, those whose target is a building such as a farm, and those with
      // something in hand, who deliver first.
      if (w->kind != 0 || w->state == 4 || !r.Valid(w->target) || r.Has<C::Building>(w->target) || CarriedSum(*w) > 0)
        continue;
      const C::Transform* t = r.TryGet<C::Transform>(w->target);
      // Food within 10 tiles of home is near enough to be left alone.
      if (!t || Distance(t->position, census.home) <= Tiles(10)) continue;
      const int best = Best(turn, sources, 0, v);
      // The move is made only if a farm is the cheapest food of all for this villager. It stays on
      // food, so current does not change.
      if (best >= 0 && sources[0][static_cast<std::size_t>(best)].farm) Send(turn, v, 0, sources, static_cast<std::size_t>(best));
    }
  }

  // Retasking: at most two moves.
  for (int move = 0; move < 2; ++move) {
    int from = -1, to = -1;
    std::int64_t most = 0, least = 0;
    // Finds the kind most above its target and the one most below it that still has sources. With
    // targets 6, 4, 1, 1 and 8, 3, 1, 0 at work the differences are 2, -1, 0, -1: one goes from
    // food to wood, since a tie keeps the earlier kind.
    for (int k = 0; k < 4; ++k) {
      const std::int64_t s = current[static_cast<std::size_t>(k)] - target[static_cast<std::size_t>(k)];
      if (s > 0 && (from < 0 || s > most)) { from = k; most = s; }
      if (s < 0 && !sources[static_cast<std::size_t>(k)].empty() && (to < 0 || s < least)) { to = k; least = s; }
    }
    if (from < 0 || to < 0) return;
    ECS::Entity chosen = ECS::kNull;
    for (ECS::Entity v : census.villagers) {
      if (!Working(r, v) || Reserved(b, v)) continue;
      const C::Worker* w = WorkerOf(r, v);
      if (w->state == 0 || w->state == 4 || w->kind != from || CarriedSum(*w) > 0) continue;
      const auto g = std::find_if(b.gathering.begin(), b.gathering.end(), [&](const Brain::Gathering& x) { return x.worker == v; });
      // A villager still short of its quota stays. One with no record was not sent by Tasked and
      // may be moved.
      if (g != b.gathering.end() && std::int64_t{w->delivered} - g->deliveredAtSend < g->toDeliver) continue;
      chosen = v;
      break;
    }
    if (chosen == ECS::kNull) return;
    const int best = Best(turn, sources, to, chosen);
    if (best < 0) return;
    Send(turn, chosen, to, sources, static_cast<std::size_t>(best));
    --current[static_cast<std::size_t>(from)];
    ++current[static_cast<std::size_t>(to)];
  }
}

struct DropSite {
  ECS::Buildings::Bounds box;
  std::array<bool, 4> takes{};
};

// The seat's finished sites that take a resource; woodCamp: one of them takes wood but not food (the
// town centre takes everything).
std::vector<DropSite> DropSitesOf(const Turn& turn, bool& woodCamp) {
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  std::vector<DropSite> drops;
  woodCamp = false;
  for (const Census::Site& s : turn.census.sites) {
    if (!s.complete || !r.Valid(s.entity)) continue;
    const C::Transform* t = r.TryGet<C::Transform>(s.entity);
    if (!t) continue;
    DropSite d{ECS::Buildings::FootprintBounds(data, t->position, s.unit), {}};
    bool any = false;
    // The assignment is evaluated first and its value then joined into any. takes is indexed by
    // resource kind, in the same order as the source lists.
    for (int k = 0; k < 4; ++k) any |= d.takes[static_cast<std::size_t>(k)] =
                                     ECS::DropSites::Accepts(data, s.unit, static_cast<Core::ResourceType>(k), -1);
    woodCamp |= d.takes[1] && !d.takes[0];
    if (any) drops.push_back(d);
  }
  return drops;
}

// A finished site that takes gold and not food (no town centre): a mining camp the town has mined from.
bool GoldCamp(const Turn& turn) {
  const ECS::Data& data = ECS::Data::Of(turn.registry);
  for (const Census::Site& s : turn.census.sites)
    if (s.complete && ECS::DropSites::Accepts(data, s.unit, Core::ResourceType::Gold, -1) &&
        !ECS::DropSites::Accepts(data, s.unit, Core::ResourceType::Food, -1))
      return true;
  return false;
}

// Gold nearer a known enemy building than home is dropped: its miners would walk into the enemy's town.
void NearerHome(const Turn& turn, std::vector<Source>& gold) {
  if (gold.empty()) return;
  const ECS::Registry& r = turn.registry;
  const ECS::Vision::Map* vision = ECS::Vision::MapOf(r);
  std::vector<Vector2D> foes;
  r.View<C::Owner, C::Building, C::Transform>().Each(
      [&](ECS::Entity, const C::Owner& o, const C::Building&, const C::Transform& at) {
        // The range test comes before the stance lookup and keeps the index valid.
        if (o.player < 1 || o.player > 8 || o.player == turn.seat || turn.mind.stances[o.player] != 2) return;
        if (ECS::Vision::Explored(vision, turn.seat, TileOf(at.position.x), TileOf(at.position.y)))
          foes.push_back(at.position);
      });
  // Gold 20 tiles from home and 15 from an enemy building is removed; at equal distance it stays.
  // With no enemy building known, nothing is removed.
  std::erase_if(gold, [&](const Source& s) {
    const Fixed32 home = Distance(s.position, turn.census.home);
    return std::any_of(foes.begin(), foes.end(), [&](Vector2D f) { return Distance(s.position, f) < home; });
  });
}

// bounded means that the kind has a limited reach, any that at least one drop site takes it.
// Bounded without any leaves nothing in reach, while an unbounded kind skips the box test
// altogether.
struct Box { std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1; bool any = false, bounded = false; };

// Every kind whose sources all have a reach takes only those inside the box round its drop sites
// widened by the longest reach (a tile more for the root's rounding): a source outside it fails its
// reach, so the test comes before any look-up. Whatever passes meets every test of the survey as before.
std::array<Box, 4> ReachBoxes(const std::vector<DropSite>& drops, const std::array<std::int32_t, 4>& limits,
                              std::int32_t hunt) {
  std::array<Box, 4> boxes{};
  for (int k = 0; k < 4; ++k) {
    // Food is measured against either the food or the hunt limit, so the box must hold the longer
    // one. If either is negative, some food has no limit and the box cannot be used.
    const std::int32_t reach = k == 0 ? (limits[0] >= 0 && hunt >= 0 ? std::max(limits[0], hunt) : -1)
                                      : limits[static_cast<std::size_t>(k)];
    Box& box = boxes[static_cast<std::size_t>(k)];
    if (reach < 0) continue;
    box.bounded = true;
    const std::int64_t wide = Tiles(std::int64_t{reach} + 1).raw;
    for (const DropSite& d : drops) {
      if (!d.takes[static_cast<std::size_t>(k)]) continue;
      const std::int64_t x0 = d.box.minX.raw - wide, y0 = d.box.minY.raw - wide;
      const std::int64_t x1 = d.box.maxX.raw + wide, y1 = d.box.maxY.raw + wide;
      box.x0 = box.any ? std::min(box.x0, x0) : x0;
      box.y0 = box.any ? std::min(box.y0, y0) : y0;
      box.x1 = box.any ? std::max(box.x1, x1) : x1;
      box.y1 = box.any ? std::max(box.y1, y1) : y1;
      box.any = true;
    }
  }
  return boxes;
}

} // namespace

// A villager sent at an enemy is left to its fight; hunting is an ordered fight too, at an ownerless beast.
bool Working(const ECS::Registry& registry, ECS::Entity e) {
  // Callers rely on this: once it returns true, the villager has a transform and a worker, and the
  // pointer from WorkerOf is used without a test.
  if (!registry.Valid(e) || !registry.Has<C::Transform>(e) || !ECS::Combat::Alive(registry, e) || !registry.Has<C::Worker>(e))
    return false;
  const C::Combat* combat = registry.TryGet<C::Combat>(e);
  // Only an ordered fight with a living target can take a villager out of the economy; one without
  // an order still counts as working.
  if (!combat || combat->state == 0 || !combat->ordered || !ECS::Combat::Alive(registry, combat->target)) return true;
  const C::Owner* foe = registry.TryGet<C::Owner>(combat->target);
  const C::Owner* own = registry.TryGet<C::Owner>(e);
  return !foe || foe->player == 0 || (own && foe->player == own->player);
}

// Fills one list per kind with the sources worth walking to. The first walk takes what lies within
// reach; a second runs only for wood or gold that came up empty and gathers what lies farther out.
// With no finished drop site all lists stay empty.
void Survey(Turn& turn, Sources& out) {
  const ECS::Registry& r = turn.registry;
  const ECS::Data& data = ECS::Data::Of(r);
  const Mind& m = turn.mind;
  for (std::vector<Source>& list : out) list.clear();
  bool woodCamp = false;  // a site for wood alone
  const std::vector<DropSite> drops = DropSitesOf(turn, woodCamp);
  if (drops.empty()) return;

  std::vector<std::uint32_t> claimed;
  for (ECS::Entity v : turn.census.villagers)
    if (Working(r, v))
      if (const C::Worker* w = WorkerOf(r, v); r.Valid(w->target)) claimed.push_back(ECS::RawOf(w->target));
  // Duplicates are kept on purpose: the length of an equal range is the number of villagers on
  // that source.
  std::sort(claimed.begin(), claimed.end());

  const std::array<std::int32_t, 4> limits{Sn(m, "sn-maximum-food-drop-distance"), Sn(m, "sn-maximum-wood-drop-distance"),
                                           Sn(m, "sn-maximum-gold-drop-distance"), Sn(m, "sn-maximum-stone-drop-distance")};
  const std::int32_t hunt = Sn(m, "sn-maximum-hunt-drop-distance");
  // Starting value for the drop distance. A source whose kind no site accepts keeps it and is
  // rejected by the whole-tile test further down.
  const Fixed32 far = Tiles(std::int64_t{1} << 20);
  const ECS::Vision::Map* vision = ECS::Vision::MapOf(r);
  // Wood beyond the drop reach, kept for a town with no lumber camp and no wood within it: a long
  // walk beats a town with no wood for the camp that would shorten it.
  thread_local std::vector<Source> beyond;
  beyond.clear();
  // Gold beyond the reach, walked for only once a mining camp stands with none within it: the spent
  // camp's miners walk to the next gold, and their long walk is what has the script put a camp there.
  // Only gold a camp may yet be put by is taken, so no miner walks off to the other side of the map.
  thread_local std::vector<Source> farGold;
  farGold.clear();
  std::array<bool, 4> beyondOf{};
  const Fixed32 campReach = Tiles(std::int64_t{Sn(m, "sn-camp-max-distance")} + 5);
  const int homeRegion = Pathfinding::RegionAt(turn.grid, TileOf(turn.census.home.x) + 3, TileOf(turn.census.home.y) + 3, 0);

  const std::array<Box, 4> boxes = ReachBoxes(drops, limits, hunt);

  const ECS::Storage<C::Resource>* resources = r.FindStorage<C::Resource>();
  const ECS::Storage<C::Identity>* identities = r.FindStorage<C::Identity>();
  const ECS::Storage<C::Transform>* transforms = r.FindStorage<C::Transform>();
  if (!resources || !identities || !transforms) return;
  const ECS::Storage<C::Building>* buildings = r.FindStorage<C::Building>();

  // One source, as the walk meets it; `boxed` drops what lies outside its kind's box.
  const auto consider = [&](ECS::Entity e, const C::Resource& res, bool boxed) {
    // The second walk looks only at the kinds flagged in beyondOf, and without the box, because
    // what it seeks lies outside it.
    if (res.amount <= 0 || res.kind > 3 || (!boxed && !beyondOf[res.kind])) return;
    const C::Transform* at = transforms->TryGet(e);
    if (!at) return;
    const C::Transform& t = *at;
    const Box& box = boxes[res.kind];
    if (boxed && box.bounded &&
        (!box.any || t.position.x.raw < box.x0 || t.position.x.raw > box.x1 || t.position.y.raw < box.y0 ||
         t.position.y.raw > box.y1))
      return;
    const C::Identity* identity = identities->TryGet(e);
    if (!identity) return;
    const C::Identity& id = *identity;
    // Most sources lie in the fog early on: the tile test before any look-up.
    const bool building = buildings && buildings->Contains(e);
    if (!building && !ECS::Vision::Explored(vision, turn.seat, TileOf(t.position.x), TileOf(t.position.y)))
      return;
    const Core::Rules::UnitRules* u = data.Unit(id.unit);
    const std::int32_t cls = u ? u->unit_class : -1;
    if (cls == 5 || cls == 33) return;
    const int kind = res.kind;
    const std::uint32_t raw = ECS::RawOf(e);
    Source s{e, t.position, far, Fixed32{}, Fixed32{}, false};
    std::int32_t limit = limits[static_cast<std::size_t>(kind)];
    if (building) {
      const C::Owner* o = r.TryGet<C::Owner>(e);
      const C::Building& b = r.Get<C::Building>(e);
      if (!o || o->player != turn.seat || cls != kFarmClass || !b.complete) return;
      // A farm that already has a worker is not offered again.
      if (std::binary_search(claimed.begin(), claimed.end(), raw)) return;
      s.farm = true;
      limit = limits[0];
    } else {
      const int tx = TileOf(t.position.x), ty = TileOf(t.position.y);
      // weight is what each worker adds to the cost, in tiles of walking. At 4 a tile trees push
      // villagers apart, while at 1 a mine can be shared by many.
      if (kind == 1) s.weight = Tiles(4);
      else if (kind >= 2) s.weight = Tiles(1);
      else {
        const bool corpse = r.Has<C::Corpse>(e);
        const bool herdable = ECS::Animals::Herdable(r, e);
        // Living beasts that can fight and are not herdable are no ordinary food source; boars
        // among them are left to HuntBoar.
        if (r.Has<C::Combat>(e) && !corpse && !herdable) return;
        // Animals and carcasses on tiles that land units cannot enter are out of a villager's
        // reach.
        if ((corpse || herdable || r.Has<C::Health>(e)) &&
            (!turn.grid.OnMap(tx, ty) || turn.grid.GetTile(tx, ty).landPassable != 1))
          return;
        const C::Owner* o = r.TryGet<C::Owner>(e);
        const bool foreign = o && o->player != 0 && o->player != turn.seat;
        if (foreign && (herdable || (corpse && cls == kCorpseHerdClass))) return;
        // A carcass starts 4 tiles cheaper than its distance, so opened food is used up before a
        // new animal is killed. Live prey starts 4 dearer, and its weight of 30 keeps a second
        // villager off it: with one worker it costs 34 extra, a carcass with one costs -4 + 2 =
        // -2.
        if (corpse) { limit = limits[0]; s.load = -Tiles(4); s.weight = Tiles(2); }
        else if (ECS::Animals::Prey(r, e)) { limit = hunt; s.load = Tiles(4); s.weight = Tiles(30); }
        else if (herdable) { limit = limits[0]; s.weight = Tiles(8); }
        else if (cls == kForageClass) { limit = limits[0]; s.weight = Tiles(2); }
        else { limit = hunt; s.weight = Tiles(30); }
      }
      const auto [lo, hi] = std::equal_range(claimed.begin(), claimed.end(), raw);
      // Charges for villagers already there: 3 on one tree add 12 tiles.
      s.load += Fixed32::FromRaw(s.weight.raw * static_cast<std::int64_t>(hi - lo));
    }
    // Distance to the nearest site that takes this kind, measured from its bounds and not from its
    // centre.
    for (const DropSite& d : drops)
      if (d.takes[static_cast<std::size_t>(kind)]) s.drop = std::min(s.drop, d.box.DistanceFrom(t.position));
    if (s.drop.Whole() > 524287) return;
    if (limit >= 0 && s.drop > Tiles(limit)) {
      // The second walk keeps only what fails the limit; a source within it was already handled by
      // the first walk.
      if (!boxed && kind == 1 && !woodCamp) beyond.push_back(s);
      if (!boxed && kind == 2 && Distance(t.position, turn.census.home) <= campReach &&
          Pathfinding::Approachable(turn.grid, homeRegion, TileOf(t.position.x), TileOf(t.position.y), 0))
        farGold.push_back(s);
      return;
    }
    if (boxed) out[static_cast<std::size_t>(kind)].push_back(s);
  };
  // The walk of the resources' own storage, last first, as a view of them would walk when it is the
  // smallest of the three (it always is in a game).
  const bool driven = resources->Size() <= identities->Size() && resources->Size() <= transforms->Size();
  const auto walk = [&](bool boxed) {
    if (!driven) {
      r.View<C::Resource, C::Identity, C::Transform>().Each(
          [&](ECS::Entity e, const C::Resource& res, const C::Identity&, const C::Transform&) { consider(e, res, boxed); });
      return;
    }
    const std::span<const ECS::Entity> entities = resources->Entities();
    const std::span<const C::Resource> values = resources->Values();
    for (std::size_t i = entities.size(); i > 0; --i) consider(entities[i - 1], values[i - 1], boxed);
  };
  walk(true);
  // The wood beyond the reach matters only when none lies within it: walked for it then alone.
  beyondOf[1] = out[1].empty() && !woodCamp && boxes[1].bounded;
  // Far gold is sought only if the script wants gold gatherers, allows camps at some distance, and
  // already has a gold camp standing.
  beyondOf[2] = out[2].empty() && boxes[2].bounded && Sn(m, "sn-gold-gatherer-percentage") > 0 &&
           Sn(m, "sn-camp-max-distance") >= 0 && GoldCamp(turn);
  if (beyondOf[1] || beyondOf[2]) walk(false);
  // Keeps the sources at most 8 tiles farther from a drop site than the nearest one: if that lies
  // at 30, everything up to 38 is taken.
  const auto nearestOf = [&](const std::vector<Source>& list, std::vector<Source>& into) {
    if (list.empty()) return;
    Fixed32 nearest = list.front().drop;
    for (const Source& s : list) nearest = std::min(nearest, s.drop);
    for (const Source& s : list)
      if (s.drop <= nearest + Tiles(kBeyondSpan)) into.push_back(s);
  };
  if (out[1].empty()) nearestOf(beyond, out[1]);
  // Filtered before the nearest is sought; otherwise gold by an enemy town could set the span and
  // shut out the gold that remains.
  NearerHome(turn, farGold);
  if (out[2].empty()) nearestOf(farGold, out[2]);
}

// Index of the cheapest source for this villager, or -1. The cost is the walk there plus three
// times the drop distance plus the load. A tree 10 away with drop 2 and one worker costs 10 + 6 +
// 4 = 20 and loses to a free one 14 away with drop 1, at 14 + 3 = 17.
int Best(const Turn& turn, const Sources& sources, int kind, ECS::Entity villager) {
  if (kind < 0 || kind > 3) return -1;
  const ECS::Registry& r = turn.registry;
  const Vector2D at = PositionOf(r, villager);
  const int region = Pathfinding::RegionAt(turn.grid, TileOf(at.x), TileOf(at.y), 0);
  const std::vector<Source>& list = sources[static_cast<std::size_t>(kind)];
  int best = -1;
  Fixed32 bestCost;
  std::uint32_t bestRaw = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Source& s = list[i];
    const Fixed32 rest = Fixed32::FromRaw(s.drop.raw * 3) + s.load;
    if (best >= 0) {
      // A forest holds thousands of sources and most lose: the squared walk tells so without the root.
      const Fixed32 room = bestCost - rest;
      // A source can win only if its walk is shorter than what the best cost leaves: best 17 with
      // a rest of 10 leaves 7. The smallest fixed-point step is added when the entity value is
      // lower, so that an equal cost still gets through to win the tie.
      const Fixed32 below = ECS::RawOf(s.entity) < bestRaw ? room + Fixed32::FromRaw(1) : room;
      if (!Core::FixedMath::LengthBelow(s.position.x - at.x, s.position.y - at.y, below)) continue;
    }
    const Fixed32 cost = Distance(s.position, at) + rest;
    if (best >= 0 && !(cost < bestCost ||
                       (cost == bestCost && ECS::RawOf(s.entity) < ECS::RawOf(list[static_cast<std::size_t>(best)].entity))))
      continue;
    if (!r.Valid(s.entity)) continue;
    // Reachability is asked last, only for a source that would otherwise win. Farms are exempt
    // from it; a villager standing in no region can therefore be given only a farm.
    if (!s.farm && !(region >= 0 && Pathfinding::Approachable(turn.grid, region, TileOf(s.position.x),
                                                              TileOf(s.position.y), 0)))
      continue;
    best = static_cast<int>(i);
    bestCost = cost;
    bestRaw = ECS::RawOf(s.entity);
  }
  return best;
}

// Tries forward builders for a far spot, then idle villagers, then anyone not building or
// reserved, which may pull a gatherer from its work. Each group is searched to its end before the
// next, so a distant idle villager goes ahead of a gatherer close by. The null entity means that
// nobody is free.
ECS::Entity PickWorker(Turn& turn, Vector2D spot, bool far) {
  const ECS::Registry& r = turn.registry;
  const Brain& b = turn.brain;
  if (far) {
    const ECS::Entity e = NearestOf(r, b.forwardBuilders, spot, [&](ECS::Entity v) { return Working(r, v) && !Building(r, v); });
    if (e != ECS::kNull) return e;
  }
  const ECS::Entity e = NearestOf(r, turn.census.idle, spot, [&](ECS::Entity v) { return Working(r, v) && !Reserved(b, v); });
  if (e != ECS::kNull) return e;
  return NearestOf(r, turn.census.villagers, spot,
                   [&](ECS::Entity v) { return Working(r, v) && !Building(r, v) && !Reserved(b, v); });
}

Fixed32 Distance(Vector2D a, Vector2D b) {
  const Fixed32 dx = a.x - b.x, dy = a.y - b.y;
  return Core::FixedMath::Sqrt(dx * dx + dy * dy);
}

// The order matters: forward builders are settled before the explorers counted from the rest, both
// lists before any step that skips reserved villagers, and Builders before Gatherers, which
// divides what is left.
void Run(Turn& turn) {
  Brain& b = turn.brain;
  Census& census = turn.census;
  // Done ahead of the early return, so records of lost villagers go even when none are left.
  std::erase_if(b.gathering, [&](const Brain::Gathering& g) { return !Contains(census.villagers, g.worker); });
  if (census.villagers.empty()) return;
  // Herding and hunting measure from home and are skipped without a town centre; building and
  // gathering go on without one.
  if (census.townCentre != ECS::kNull && !census.herd.empty()) Herd(turn);
  ForwardBuilders(turn);
  Explorers(turn);
  if (census.townCentre != ECS::kNull) HuntBoar(turn);
  Builders(turn);
  Gatherers(turn);
}

} // namespace AI::Economy
