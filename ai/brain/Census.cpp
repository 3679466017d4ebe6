/*
 * Reads the registry into the two snapshots a think works from, without changing any entity. The
 * first Take walks the seat's buildings, then its units, and sorts them into lists by role; Prune
 * later removes what has died from those lists. The other Take refills a World in place: it resets
 * the tallies, works out which id each unit counts under, then walks the owned entities once and
 * adds each to the full tally and, if the seat may know of it, to the known one. Both rest on the
 * small helpers at the top.
 */
#include "ai/brain/Census.h"

#include "ai/script/Things.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/match/Standing.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Monks.h"
#include "sim/Components.h"
#include "sim/sight/Vision.h"
#include "sim/units/Duties.h"
#include "sim/units/Mortality.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <climits>
#include <span>
#include <vector>

namespace AI {

namespace C = ECS::Components;

namespace {

// A think comes at least this often (Think.cpp's period): a unit due within it is seen due by one think.
constexpr int32_t kDueMs = 1000;

// True when the queue holds one started unit with at most kDueMs left. With a duration of 25000
// and a progress of 24200, 800 remain and the unit is due; at 23900, 1100 remain and it is not. A
// second queued item or a tech makes it false.
bool Due(const ECS::Registry& registry, std::uint8_t seat, const C::ProductionQueue& q) {
  if (q.count != 1 || !q.started || q.items[0].tech) return false;
  return ECS::Production::DurationMs(registry, seat, q.items[0]) - q.progress <= kDueMs;
}

int32_t ClassOf(const ECS::Registry& registry, std::uint8_t player, int32_t unit) {
  const Core::Rules::UnitRules* r = ECS::Players::UnitOf(registry, player, unit);
  return r ? r->unit_class : -1;
}

bool Usable(const ECS::Registry& registry, ECS::Entity e) {
  return registry.Valid(e) && registry.Has<C::Transform>(e) && ECS::Combat::Alive(registry, e);
}

void Keep(const ECS::Registry& registry, std::vector<ECS::Entity>& list) {
  std::erase_if(list, [&](ECS::Entity e) { return !Usable(registry, e); });
}

void Drop(std::vector<ECS::Entity>& list, ECS::Entity e) {
  std::erase(list, e);
}

void Clear(Tally& t, size_t n) {
  for (std::vector<int16_t>* v : {&t.counts.units, &t.counts.unitsQueued, &t.counts.completeBuildings, &t.counts.buildings})
    v->assign(n, 0);
  t.totals = {};
}

// Tallies stop at the largest int16 rather than wrapping.
void Add(std::vector<int16_t>& v, int32_t i) {
  if (i >= 0 && static_cast<size_t>(i) < v.size() && v[static_cast<size_t>(i)] < INT16_MAX) ++v[static_cast<size_t>(i)];
}

// fn(entity, identity, owner, transform) for the seat's entities, in the order a view of the three
// walks them (its driver, the smallest storage, the first named on equal sizes, last element first),
// the owner read before the other look-ups so that the other seats' and nature's objects cost less.
template <class Fn>
void EachOfSeat(const ECS::Registry& registry, std::uint8_t seat, Fn&& fn) {
  const ECS::Storage<C::Identity>* identities = registry.FindStorage<C::Identity>();
  const ECS::Storage<C::Owner>* owners = registry.FindStorage<C::Owner>();
  const ECS::Storage<C::Transform>* transforms = registry.FindStorage<C::Transform>();
  if (!identities || !owners || !transforms) return;
  std::span<const ECS::Entity> driver = identities->Entities();
  if (owners->Size() < driver.size()) driver = owners->Entities();
  if (transforms->Size() < driver.size()) driver = transforms->Entities();
  for (std::size_t i = driver.size(); i > 0; --i) {
    const ECS::Entity e = driver[i - 1];
    const C::Owner* o = owners->TryGet(e);
    if (!o || o->player != seat) continue;
    const C::Identity* id = identities->TryGet(e);
    const C::Transform* t = id ? transforms->TryGet(e) : nullptr;
    if (t) fn(e, *id, *o, *t);
  }
}

} // namespace

bool Walking(const ECS::Registry& registry, ECS::Entity e) {
  const C::Path* p = registry.TryGet<C::Path>(e);
  return p && p->next < p->waypoints.size();
}

// Works in two passes whose order matters: the buildings first, which gather the finished farms,
// then the units, whose targets cross those farms off. Anything not alive is left out of both.
Census Take(const ECS::Registry& registry, std::uint8_t seat) {
  Census c;
  c.seat = seat;
  c.age = ECS::Techs::Age(registry, seat);
  if (const ECS::Players::Player* p = ECS::Players::Find(registry, seat))
    for (int r = 0; r < 4; ++r)
      c.stock[static_cast<size_t>(r)] =
          static_cast<int32_t>(std::clamp<int64_t>(ECS::Players::Stock(*p, static_cast<Core::ResourceType>(r)), INT32_MIN, INT32_MAX));
  c.populationUsed = ECS::Population::Used(registry, seat);
  c.populationCapacity = ECS::Population::Capacity(registry, seat);
  c.populationLimit = ECS::Players::PopulationLimit(registry);

  const ECS::Data& data = ECS::Data::Of(registry);
  const Core::Rules::UnitRules* villager =
      ECS::Players::UnitOf(registry, seat, ECS::Villagers::UnitId(data, ECS::Components::VillagerJob::None, false));

  std::vector<ECS::Entity> farms;
  registry.View<C::Building, C::Identity, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building& b, const C::Identity& id, const C::Owner& o, const C::Transform& t) {
        if (o.player != seat || !ECS::Combat::Alive(registry, e)) return;
        const C::ProductionQueue* q = registry.TryGet<C::ProductionQueue>(e);
        c.sites.push_back({e, id.unit, static_cast<uint8_t>(b.complete == 1), static_cast<uint8_t>(!q || q->count <= 0),
                           static_cast<uint8_t>(q && Due(registry, seat, *q))});
        // Only the head of the queue is counted, and only while it has not started: three waiting
        // units of cost 1 add 1, not 3.
        if (q && q->count > 0 && !q->started && !q->items[0].tech)
          if (const Core::Rules::UnitRules* u = ECS::Players::UnitOf(registry, seat, q->items[0].id))
            c.populationWaiting += ECS::Population::CostOf(*u);
        if (b.complete != 1) return;
        // The first finished match in view order wins and sets home; later town centres are listed
        // in sites only.
        if (c.townCentre == ECS::kNull && villager && id.unit == villager->train_loc) {
          c.townCentre = e;
          const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(data, t.position, id.unit);
          // Home is the middle of the footprint, so bounds of 10 and 14 give 12.
          c.home.x = Core::Fixed32::FromRaw((box.minX.raw + box.maxX.raw) / 2);
          c.home.y = Core::Fixed32::FromRaw((box.minY.raw + box.maxY.raw) / 2);
        }
        if (ClassOf(registry, seat, id.unit) == 49) farms.push_back(e);
      });

  EachOfSeat(registry, seat,
      [&](ECS::Entity e, const C::Identity& id, const C::Owner& o, const C::Transform&) {
        if (o.player != seat || registry.Has<C::Building>(e) || !ECS::Combat::Alive(registry, e)) return;
        const bool walking = AI::Walking(registry, e);
        // Every worker returns inside this block, so villagers and fishing ships never reach the
        // military lists.
        if (const C::Worker* w = registry.TryGet<C::Worker>(e)) {
          if (w->own_unit >= 0) {
            c.fishingShips.push_back(e);
            if (w->state == 0 && !walking) c.idleFishingShips.push_back(e);
            return;
          }
          c.villagers.push_back(e);
          // A boarding villager stays in villagers but is not counted as idle, builder or
          // gatherer, nor does it occupy a farm.
          if (registry.Has<C::Boarding>(e)) return;
          // State 0 counts as idle only when standing still; a walking villager in state 0 falls
          // into none of the three groups.
          if (w->state == 0) {
            if (!walking) c.idle.push_back(e);
          } else if (w->state == 4) {
            ++c.builders;
          } else if (w->kind < 4) {
            ++c.gatherers[w->kind];
          }
          // Each farm leaves the list at the first worker that targets it, so a second worker
          // there finds nothing to remove. Filling the gap with the last element changes the
          // order, which does not matter because only the size is read afterwards: five farms with
          // three of them targeted leave idleFarms at 2.
          if (auto it = std::find(farms.begin(), farms.end(), w->target); it != farms.end()) {
            *it = farms.back();
            farms.pop_back();
          }
          return;
        }
        if (ECS::Animals::Herdable(registry, e)) {
          c.herd.push_back(e);
          return;
        }
        const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(registry, seat, id.unit);
        const int32_t cls = rules ? rules->unit_class : -1;
        if (cls == 2 || cls == 19) { c.traders.push_back(e); return; }
        if (cls == 20) { c.transports.push_back(e); return; }
        const C::Combat* combat = registry.TryGet<C::Combat>(e);
        if (!combat && !registry.Has<C::Monk>(e)) return;
        // Military takes every unit that gets this far; each also goes to exactly one of warBoats
        // (class 22) or landMilitary.
        c.military.push_back(e);
        (cls == 22 ? c.warBoats : c.landMilitary).push_back(e);
        if ((!combat || combat->state == 0) && !walking && !registry.Has<C::Duty>(e)) c.idleMilitary.push_back(e);
        // The first unit outside class 22 with a sight of at least 4 and a speed of at least 1
        // becomes the scout; one that falls short on either is passed over.
        if (c.scout == ECS::kNull && cls != 22 && rules && rules->los >= Core::Fixed32::FromInt(4) &&
            rules->speed >= Core::Fixed32::FromInt(1))
          c.scout = e;
      });
  c.idleFarms = static_cast<int32_t>(farms.size());
  // The scout is withheld from military and idleMilitary, so a reader of those lists does not meet
  // it, but it remains in landMilitary.
  if (c.scout != ECS::kNull) {
    Drop(c.military, c.scout);
    Drop(c.idleMilitary, c.scout);
  }
  return c;
}

// Only lists and handles are corrected. Stock, population, gatherers, builders and idleFarms keep
// the values they had, and attacks are not touched, so an attack may still name a dead entity.
void Prune(const ECS::Registry& registry, Census& c) {
  for (std::vector<ECS::Entity>* list : {&c.villagers, &c.idle, &c.fishingShips, &c.idleFishingShips, &c.traders,
                                         &c.military, &c.idleMilitary, &c.landMilitary, &c.warBoats, &c.transports,
                                         &c.herd})
    Keep(registry, *list);
  std::erase_if(c.sites, [&](const Census::Site& s) { return s.entity != ECS::kNull && !Usable(registry, s.entity); });
  // No substitute is chosen here, and home keeps the lost town centre's position.
  if (c.townCentre != ECS::kNull && !Usable(registry, c.townCentre)) c.townCentre = ECS::kNull;
  if (c.scout != ECS::kNull && !Usable(registry, c.scout)) c.scout = ECS::kNull;
}

void Take(const ECS::Registry& registry, std::uint8_t seat, const bool* allies, const std::int64_t* ageTimes,
          World& world) {
  world.seat = seat;
  const Core::GameSetup* setup = ECS::Standing::SetupOf(registry);
  const ECS::Victory::State* victory = ECS::Victory::Read(registry);
  const ECS::Data& data = ECS::Data::Of(registry);
  const size_t n = data.rules->units.size();
  const std::array<Lang::Thing, Lang::kThingCount>& things = Lang::Table();

  for (uint8_t p = 0; p <= 8; ++p) {
    world.players[p] = PlayerView{};
    Clear(world.all[p], n);
    Clear(world.known[p], n);
    std::vector<int16_t>& shown = world.shown[p];
    shown.resize(n);
    for (size_t u = 0; u < n; ++u) shown[u] = static_cast<int16_t>(std::min<size_t>(u, INT16_MAX));
    if (const ECS::Players::Player* record = ECS::Players::Find(registry, p)) {
      // For whole lines, the first unit's id is shown as its art when that art belongs to the same
      // line. If a line holds 10, 11 and 12 and art[10] is 11, then shown[10] becomes 11; if
      // art[10] is 50, shown[10] stays 10.
      for (const Lang::Thing& t : things) {
        if (!t.whole_line || t.unit_count <= 1) continue;
        const int32_t b = t.units[0];
        if (b < 0 || static_cast<size_t>(b) >= n) continue;
        // As Players::ArtOf, the player's record found once.
        const int32_t a = static_cast<size_t>(b) < record->art.size() ? record->art[static_cast<size_t>(b)] : b;
        for (int32_t k = 0; k < t.unit_count && k < static_cast<int32_t>(t.units.size()); ++k)
          if (t.units[static_cast<size_t>(k)] == a) { shown[static_cast<size_t>(b)] = static_cast<int16_t>(a); break; }
      }
    }
    // Player 0 gets no view, so its present stays 0 and the count below passes over it.
    if (p >= 1 && setup && p < setup->players.size() && setup->players[p].present) {
      const Core::PlayerSetup& slot = setup->players[p];
      PlayerView& v = world.players[p];
      v.present = 1;
      v.computer = slot.computer;
      v.civ = slot.civilisation;
      v.team = slot.team;
      // Bit p of defeated marks player p: a value of 4 puts player 2 out of play. Without a
      // victory state everyone present is in play.
      v.inPlay = (victory && ((victory->defeated >> p) & 1u)) ? 0 : 1;
      v.age = ECS::Techs::Age(registry, p);
      v.ageTime = ageTimes ? ageTimes[p] : 0;
      v.populationUsed = ECS::Population::Used(registry, p);
    }
  }

  // The seat's look at the world, its storages found once for the whole walk; each player's unit
  // classes looked up once a unit (INT32_MIN: not yet).
  const ECS::Vision::Looks looks = ECS::Vision::LooksFor(registry, seat);
  std::vector<int32_t> classes(9 * n, INT32_MIN);
  // One row of n entries per player: with n at 1000, unit 4 of player 2 sits at 2004. ClassOf's -1
  // for a missing unit differs from INT32_MIN, so that answer is remembered too.
  const auto classOf = [&](uint8_t L, int32_t u) {
    int32_t& c = classes[L * n + static_cast<size_t>(u)];
    if (c == INT32_MIN) c = ClassOf(registry, L, u);
    return c;
  };
  // The storages asked of every entity, found once; a unit's herding looked up once per rules player
  // and unit (-1: not yet).
  const auto* dying = registry.FindStorage<C::Dying>();
  const auto* corpses = registry.FindStorage<C::Corpse>();
  const auto* parts = registry.FindStorage<C::PartOf>();
  const auto* projectiles = registry.FindStorage<C::Projectile>();
  const auto* buildings = registry.FindStorage<C::Building>();
  const auto* workers = registry.FindStorage<C::Worker>();
  const auto* queues = registry.FindStorage<C::ProductionQueue>();
  const auto* rulesOf = registry.FindStorage<C::RulesOf>();
  const auto in = [](const auto* storage, ECS::Entity e) { return storage && storage->Contains(e); };
  // Pieces were passed over before this is asked.
  const auto Shown = [&](ECS::Entity e, const C::Owner& o, const C::Building* b) {
    // A copy is judged by its player alone: it counts for the seat it belongs to and for no other,
    // and the sight test is not asked.
    if (const C::Doppelganger* copy = looks.copies ? looks.copies->TryGet(e) : nullptr) return copy->player == seat;
    return ECS::Vision::ShowsWhole(looks, e, &o, b);
  };
  std::vector<int8_t> herded(static_cast<size_t>(Core::kMaxPlayers) * n, -1);
  // What follows only counts, so the walk's order is free: it goes down the owners' own array and reads
  // an owner in place before anything else, since nature's trees, mines and animals outnumber the
  // players' entities and need no other look-up.
  const ECS::Storage<C::Owner>* owners = registry.FindStorage<C::Owner>();
  const ECS::Storage<C::Health>* healths = registry.FindStorage<C::Health>();
  const ECS::Storage<C::Identity>* identities = registry.FindStorage<C::Identity>();
  if (!owners || !healths || !identities) return;
  const std::span<const ECS::Entity> owned = owners->Entities();
  const std::span<const C::Owner> ownerValues = owners->Values();
  const auto each = [&](auto&& fn) {
    for (size_t k = owned.size(); k > 0; --k) {
      const uint8_t L = ownerValues[k - 1].player;
      if (L < 1 || L > 8 || !world.players[L].present) continue;
      const ECS::Entity e = owned[k - 1];
      const C::Health* h = healths->TryGet(e);
      if (!h) continue;
      const C::Identity* id = identities->TryGet(e);
      if (id) fn(e, *h, ownerValues[k - 1], *id);
    }
  };
  each([&](ECS::Entity e, const C::Health& h, const C::Owner& o, const C::Identity& id) {
        const uint8_t L = o.player;
        if (L < 1 || L > 8 || !world.players[L].present || h.hitPoints <= 0) return;
        if (in(dying, e) || in(corpses, e) || in(parts, e) || in(projectiles, e)) return;
        const int32_t u = id.unit;
        if (u < 0 || static_cast<size_t>(u) >= n) return;
        const C::Building* buildingOf = buildings ? buildings->TryGet(e) : nullptr;
        const bool building = buildingOf != nullptr;
        if (!building) {
          // As Animals::Herdable: the task list of the rules of the entity's rules player.
          const C::RulesOf* ruled = rulesOf ? rulesOf->TryGet(e) : nullptr;
          const uint8_t rp = ruled ? ruled->player : L;
          // Answers are kept under the rules player, not the owner, since RulesOf may name another
          // player. A rules player beyond the table is asked afresh each time.
          int8_t* known = rp < Core::kMaxPlayers ? &herded[rp * n + static_cast<size_t>(u)] : nullptr;
          const bool herdable = known && *known >= 0 ? *known == 1 : ECS::Animals::Herdable(registry, e);
          if (known) *known = herdable ? 1 : 0;
          if (herdable) return;
        }
        const C::Worker* w = workers ? workers->TryGet(e) : nullptr;
        // Villagers of every job share one slot; a worker with its own unit, such as a fishing
        // ship, counts under its shown id.
        const int32_t i = (w && w->own_unit < 0) ? kVillagerSlot : world.shown[L][static_cast<size_t>(u)];
        // The full tally is always written, the known one only for the seat itself, an ally or
        // something shown.
        Tally* records[2] = {&world.all[L], nullptr};
        if (L == seat || (allies && allies[L]) || Shown(e, o, buildingOf)) records[1] = &world.known[L];
        for (Tally* t : records) {
          if (!t) continue;
          if (building) {
            Add(t->counts.buildings, i);
            ++t->totals[3];
            if (buildingOf->complete == 1) {
              Add(t->counts.completeBuildings, i);
              ++t->totals[2];
            }
          } else {
            Add(t->counts.units, i);
            // Living units go into unitsQueued as well, so that list is living plus queued: two
            // alive and three in queues read 2 and 5.
            Add(t->counts.unitsQueued, i);
            ++t->totals[0];
            ++t->totals[1];
          }
        }
        if (!building) {
          const int32_t cls = classOf(L, u);
          if (w || cls == 19 || cls == 2) ++world.players[L].civilians;
          else ++world.players[L].military;
        }
        if (const C::ProductionQueue* q = queues ? queues->TryGet(e) : nullptr) {
          const int32_t count = std::min<int32_t>(q->count, static_cast<int32_t>(q->items.size()));
          for (int32_t k = 0; k < count; ++k) {
            const C::QueueItem& item = q->items[static_cast<size_t>(k)];
            if (item.tech != 0 || item.id < 0 || static_cast<size_t>(item.id) >= n) continue;
            // A queued unit has no Worker to look at yet, so class 4 stands in as the villager
            // test.
            const int32_t j = classOf(L, item.id) == 4 ? kVillagerSlot : world.shown[L][static_cast<size_t>(item.id)];
            // The queue follows its building: whatever a known building trains is known too.
            for (Tally* t : records) {
              if (!t) continue;
              Add(t->counts.unitsQueued, j);
              ++t->totals[1];
            }
          }
        }
      });
}

} // namespace AI
