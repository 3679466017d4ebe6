#include "bench/sim/Skirmish.h"

#include "bench/sim/EightSeats.h"
#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace Bench::Skirmish {
namespace {

namespace C = ECS::Components;
using ECS::Entity;

constexpr int kVillagers = 60;     // villagers a seat trains; the rest of its population are spearmen
constexpr int kHouses = 39;        // the town centre's 5 and 39 houses of 5 make 200
constexpr int kBarracks = 4;
constexpr int kQueue = 5;          // units kept queued at each building
constexpr int kSitesPerLook = 3;   // new building sites a seat lays out in one look
constexpr int kArmy = 40;          // spearmen a seat gathers before it sends them
constexpr int kSpacing = 4;        // tiles between building places
constexpr int kFarthest = 30;      // tiles: a resource farther than this is passed over for trees
constexpr uint8_t kInstantCheat = 7;

struct Ids {
    int32_t centre = -1, villager = -1, house = -1, barracks = -1, spearman = -1;
    int32_t forage = -1, trees = -1, gold = -1, stone = -1;
};

const Ids& UnitIds() {
    static const Ids ids = [] {
        const Core::ConfigManager& cm = Core::ConfigManager::Get();
        Ids i;
        i.centre = cm.GetUnitIdByName("RTWC");
        i.villager = cm.GetUnitIdByName("VMBAS");
        i.house = cm.GetUnitIdByName("HOUS");
        i.barracks = cm.GetUnitIdByName("BRKS");
        i.spearman = cm.GetUnitIdByName("SPRMN");
        i.forage = cm.GetUnitIdByName("FORAG");
        i.trees = cm.GetUnitIdByName("TREES");
        i.gold = cm.GetUnitIdByName("GOLDM");
        i.stone = cm.GetUnitIdByName("STONM");
        return i;
    }();
    return ids;
}

bool IsVillager(int32_t unit) {
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(unit);
    return rules && rules->type == 70 && rules->unit_class == 4;
}

__int128 Gap(const C::Vector2D& a, const C::Vector2D& b) {
    const __int128 dx = a.x.raw - b.x.raw, dy = a.y.raw - b.y.raw;
    return dx * dx + dy * dy;
}

__int128 Tiles(int n) {
    const __int128 t = static_cast<__int128>(n) << 32;
    return t * t;
}

struct Thing {
    Entity entity = ECS::kNull;
    C::Vector2D at;
};

// The nearest of the list to the point (smallest gap, then the earlier in the list); null for none.
const Thing* Nearest(const std::vector<Thing>& list, const C::Vector2D& from, __int128* gap = nullptr) {
    const Thing* best = nullptr;
    __int128 bestGap = std::numeric_limits<__int128>::max();
    for (const Thing& t : list) {
        const __int128 g = Gap(t.at, from);
        if (g < bestGap) {
            bestGap = g;
            best = &t;
        }
    }
    if (gap) *gap = bestGap;
    return best;
}

// What one look needs of the world, every list in identifier order.
struct View {
    std::array<std::vector<Thing>, 9> centres, villagers, spearmen, units, buildings;
    std::array<int32_t, 9> houses{}, barracks{};
    std::array<std::vector<Entity>, 9> barracksDone;
    std::vector<Thing> forage, trees, gold, stone;
};

void Read(ECS::Simulation& world, View& v) {
    const Ids& ids = UnitIds();
    std::vector<Entity> all;
    world.registry.View<C::Identity, C::Transform>().Each(
        [&](Entity e, C::Identity&, C::Transform&) { all.push_back(e); });
    std::sort(all.begin(), all.end(), [](Entity a, Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    ECS::Registry& r = world.registry;
    for (Entity e : all) {
        if (r.Has<C::Dying>(e) || r.Has<C::Corpse>(e)) continue;
        const int32_t unit = r.Get<C::Identity>(e).unit;
        const C::Owner* owner = r.TryGet<C::Owner>(e);
        const uint8_t p = owner ? owner->player : 0;
        const Thing t{e, r.Get<C::Transform>(e).position};
        if (p == 0) {
            if (unit == ids.forage) v.forage.push_back(t);
            else if (unit == ids.trees) v.trees.push_back(t);
            else if (unit == ids.gold) v.gold.push_back(t);
            else if (unit == ids.stone) v.stone.push_back(t);
            continue;
        }
        if (p > kSeats) continue;
        if (const C::Building* b = r.TryGet<C::Building>(e)) {
            v.buildings[p].push_back(t);
            if (unit == ids.centre && b->complete) v.centres[p].push_back(t);
            if (unit == ids.house) ++v.houses[p];
            if (unit == ids.barracks) {
                ++v.barracks[p];
                if (b->complete) v.barracksDone[p].push_back(e);
            }
            continue;
        }
        if (!r.Has<C::Health>(e)) continue;
        v.units[p].push_back(t);
        if (IsVillager(unit) && r.Has<C::Worker>(e)) v.villagers[p].push_back(t);
        else if (unit == ids.spearman && r.Has<C::Combat>(e)) v.spearmen[p].push_back(t);
    }
}

bool Walking(const ECS::Registry& r, Entity e) {
    const C::Path* path = r.TryGet<C::Path>(e);
    return path && path->next < path->waypoints.size();
}

int32_t Queued(const ECS::Registry& r, Entity building) {
    const C::ProductionQueue* q = r.TryGet<C::ProductionQueue>(building);
    return q ? q->count : 0;
}

void Give(ECS::Simulation& world, Game& game, Core::Command command, const Expect& expect) {
    world.inbox.PushCommand(std::move(command));
    game.pending.push_back(expect);
    ++game.tally.commands;
}

// Queues units at the building up to kQueue, at most `room` of them (which it lessens).
void Train(ECS::Simulation& world, Game& game, uint8_t p, Entity building, int32_t unit, int32_t& room) {
    const int32_t queued = Queued(world.registry, building);
    const int32_t add = std::min(kQueue - queued, room);
    if (add <= 0) return;
    for (int i = 0; i < add; ++i)
        world.inbox.PushCommand(Core::TrainCommand{ECS::RawOf(building), unit, p, {}});
    game.pending.push_back({Expect::Train, p, building, ECS::kNull, queued, add});
    game.tally.commands += static_cast<uint64_t>(add);
    room -= add;
}

void LookAt(ECS::Simulation& world, Game& game, Seat& seat, const View& v) {
    ECS::Registry& r = world.registry;
    const Ids& ids = UnitIds();
    const uint8_t p = seat.player;
    if (v.centres[p].empty()) return;
    const Thing& centre = v.centres[p].front();
    const int32_t population = Population(world, p);

    // Instant building until the seat first stands at the goal.
    const uint8_t wantInstant = seat.reached == 0 ? 1 : 0;
    if (wantInstant != seat.instant) {
        Give(world, game, Core::CheatCommand{kInstantCheat, p}, {Expect::Cheat, p, ECS::kNull, ECS::kNull, wantInstant, 0});
        seat.instant = wantInstant;
    }

    std::vector<uint8_t> taken(v.villagers[p].size(), 0);
    for (size_t i = 0; i < taken.size(); ++i) {
        const C::Worker& w = r.Get<C::Worker>(v.villagers[p][i].entity);
        if (w.state == 4 || w.state == 5 || r.Valid(w.site)) taken[i] = 1;
    }

    // Building sites on the nearest free places: eight houses, then a barracks after every three more
    // until there are four, and houses up to the goal's room.
    int32_t houses = v.houses[p], barracks = v.barracks[p];
    int laid = 0;
    for (const auto& [x, y] : seat.spots) {
        if (laid >= kSitesPerLook) break;
        int32_t unit = -1;
        if (houses < kHouses && (barracks >= kBarracks || houses < 8 || houses % 4 != 0)) unit = ids.house;
        else if (barracks < kBarracks) unit = ids.barracks;
        if (unit < 0) break;
        if (ECS::Buildings::Check(r, world.grid, p, unit, x, y, ECS::Buildings::Ask::Layout, ECS::kNull) !=
            ECS::Buildings::kPlaceable)
            continue;
        const C::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)};
        size_t best = taken.size();
        __int128 bestGap = std::numeric_limits<__int128>::max();
        for (size_t i = 0; i < taken.size(); ++i)
            if (!taken[i]) {
                const __int128 g = Gap(v.villagers[p][i].at, at);
                if (g < bestGap) bestGap = g, best = i;
            }
        if (best == taken.size()) break;
        taken[best] = 1;
        const Entity builder = v.villagers[p][best].entity;
        Give(world, game, Core::BuildCommand{ECS::RawOf(builder), unit, x, y, p}, {Expect::Build, p, builder, ECS::kNull, unit, 0});
        ++laid;
        if (unit == ids.house) ++houses;
        else ++barracks;
    }

    // Training: villagers first, spearmen for the rest of the goal.
    int32_t queuedAll = 0;
    for (const Thing& c : v.centres[p]) queuedAll += Queued(r, c.entity);
    for (Entity b : v.barracksDone[p]) queuedAll += Queued(r, b);
    int32_t room = kGoal - population - queuedAll;
    const int32_t villagersWanted =
        kVillagers - static_cast<int32_t>(v.villagers[p].size()) - Queued(r, centre.entity);
    if (villagersWanted > 0) {
        int32_t share = std::min(room, villagersWanted);
        room -= share;
        Train(world, game, p, centre.entity, ids.villager, share);
        room += share;  // what the centre did not take
    }
    for (Entity b : v.barracksDone[p]) Train(world, game, p, b, ids.spearman, room);

    // Idle villagers gather, the kind by identifier (food, food, wood, gold, stone); trees when the
    // nearest of the kind is far or none is left.
    for (size_t i = 0; i < taken.size(); ++i) {
        if (taken[i]) continue;
        const Entity e = v.villagers[p][i].entity;
        if (r.Get<C::Worker>(e).state != 0 || Walking(r, e)) continue;
        const std::vector<Thing>* kinds[5] = {&v.forage, &v.forage, &v.trees, &v.gold, &v.stone};
        __int128 gap = 0;
        const Thing* target = Nearest(*kinds[ECS::RawOf(e) % 5], v.villagers[p][i].at, &gap);
        if (!target || gap > Tiles(kFarthest)) target = Nearest(v.trees, v.villagers[p][i].at);
        if (!target) continue;
        Give(world, game, Core::GatherCommand{ECS::RawOf(e), ECS::RawOf(target->entity), p},
             {Expect::Gather, p, e, target->entity, 0, 0});
    }

    // The spearmen go once there are enough of them, then every idle one: the enemy's nearest unit, else
    // its nearest building.
    if (static_cast<int>(v.spearmen[p].size()) >= kArmy || seat.reached) seat.fighting = 1;
    if (!seat.fighting) return;
    const std::vector<Thing>& prey = v.units[seat.enemy].empty() ? v.buildings[seat.enemy] : v.units[seat.enemy];
    for (const Thing& s : v.spearmen[p]) {
        const C::Combat& combat = r.Get<C::Combat>(s.entity);
        if (combat.state != 0 || r.Valid(combat.target) || Walking(r, s.entity)) continue;
        const Thing* target = Nearest(prey, s.at);
        if (!target) break;
        Give(world, game, Core::AttackCommand{ECS::RawOf(s.entity), ECS::RawOf(target->entity), p},
             {Expect::Attack, p, s.entity, target->entity, 0, 0});
    }
}

bool Carried(const ECS::Simulation& world, const Expect& e, const std::array<int32_t, 9>& trained) {
    const ECS::Registry& r = world.registry;
    switch (e.kind) {
    case Expect::Gather: {
        const C::Worker* w = r.Valid(e.unit) ? r.TryGet<C::Worker>(e.unit) : nullptr;
        return w && (w->target == e.target || w->state != 0);
    }
    case Expect::Build: {
        const C::Worker* w = r.Valid(e.unit) ? r.TryGet<C::Worker>(e.unit) : nullptr;
        return w && (r.Valid(w->site) || w->state == 4);
    }
    case Expect::Train: {
        // A building lets at most one unit out in a step, and the seat's arrivals say whether one came.
        if (!r.Valid(e.unit)) return false;
        return Queued(r, e.unit) + std::min(1, trained[e.player % 9]) >= e.count + e.added;
    }
    case Expect::Attack: {
        if (!r.Valid(e.unit)) return true;  // fell before it could strike: the order was taken
        const C::Combat* c = r.TryGet<C::Combat>(e.unit);
        const C::Path* path = r.TryGet<C::Path>(e.unit);
        return (c && c->target == e.target) || (path && path->target == e.target) || !r.Valid(e.target);
    }
    case Expect::Cheat: return ECS::Cheats::Aegis(r, e.player) == (e.count != 0);
    }
    return false;
}

} // namespace

Core::GameSetup Setup() {
    Core::GameSetup setup = EightSeats();
    setup.starting_resources = 4;
    setup.population_limit = kGoal;
    setup.cheats = 1;
    return setup;
}

int32_t Population(const ECS::Simulation& world, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    return p ? static_cast<int32_t>(ECS::Players::Resource(*p, 11).Whole()) : 0;
}

bool Start(ECS::Simulation& world, Game& game) {
    View v;
    Read(world, v);
    game.seats.clear();
    for (int p = 1; p <= kSeats; ++p) {
        if (v.centres[p].empty()) return false;
        Seat seat;
        seat.player = static_cast<uint8_t>(p);
        __int128 nearest = std::numeric_limits<__int128>::max();
        for (int q = 1; q <= kSeats; ++q) {
            if (q == p || v.centres[q].empty()) continue;
            const __int128 g = Gap(v.centres[q].front().at, v.centres[p].front().at);
            if (g < nearest) nearest = g, seat.enemy = static_cast<uint8_t>(q);
        }
        // A lattice round the centre, ring by ring from the second (the first would crowd its door).
        const int cx = C::TileOf(v.centres[p].front().at.x), cy = C::TileOf(v.centres[p].front().at.y);
        for (int ring = 2; ring <= 7; ++ring)
            for (int j = -ring; j <= ring; ++j)
                for (int i = -ring; i <= ring; ++i)
                    if (std::max(std::abs(i), std::abs(j)) == ring)
                        seat.spots.emplace_back(cx + i * kSpacing, cy + j * kSpacing);
        game.seats.push_back(std::move(seat));
    }
    return true;
}

void Look(ECS::Simulation& world, Game& game) {
    const uint64_t next = world.tick + 1;  // the step these commands go into
    std::vector<Seat*> turn;
    for (Seat& seat : game.seats)
        if (next % kLook == static_cast<uint64_t>(2 * (seat.player - 1)) % kLook) turn.push_back(&seat);
    if (turn.empty()) return;
    View v;
    Read(world, v);
    for (Seat* seat : turn) LookAt(world, game, *seat, v);
}

void Check(ECS::Simulation& world, Game& game) {
    const ECS::Registry& r = world.registry;
    const ECS::Events::Log* log = ECS::Events::Read(r);
    std::array<int32_t, 9> trained{};
    if (log) {
        uint64_t last = game.logRead;
        for (const ECS::Events::Event& e : log->events) {
            if (e.tick <= game.logRead) continue;
            last = std::max(last, e.tick);
            if (e.player < 1 || e.player > kSeats) continue;
            if (e.kind == ECS::Events::Kind::Died) {
                // Herds a seat owns are food, not fighters: only units that take population count.
                const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, e.player, e.value);
                if (rules && rules->type == 80) ++game.tally.buildingKills;
                else if (rules && ECS::Population::CostOf(*rules) > 0) ++game.tally.unitKills;
            } else if (e.kind == ECS::Events::Kind::Trained) {
                ++game.tally.trained;
                ++trained[e.player];
            } else if (e.kind == ECS::Events::Kind::BuildingFinished) {
                ++game.tally.builtBuildings;
            }
        }
        game.logRead = last;
    }
    // Train orders to one building in one look are checked together: the queue must have taken them all.
    std::vector<std::pair<uint32_t, int32_t>> asked;  // (building, units it must have taken), by building
    for (const Expect& e : game.pending)
        if (e.kind == Expect::Train) asked.emplace_back(ECS::RawOf(e.unit), e.added);
    std::stable_sort(asked.begin(), asked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (Expect e : game.pending) {
        if (e.kind == Expect::Train) {
            e.added = 0;
            for (const auto& [building, n] : asked)
                if (building == ECS::RawOf(e.unit)) e.added += n;
        }
        if (!Carried(world, e, trained)) {
            ++game.tally.skipped;
            ++game.tally.skippedByKind[e.kind];
        }
    }
    game.pending.clear();
    for (Seat& seat : game.seats) {
        const int32_t pop = Population(world, seat.player);
        if (pop >= kGoal && seat.reached == 0) seat.reached = world.tick;
    }
}

} // namespace Bench::Skirmish
