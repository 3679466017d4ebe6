#include "tools/digest-trace/Opponents.h"

#include "ai/brain/Census.h"
#include "ai/plan/Placement.h"
#include "core/ConfigManager.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/match/Techs.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <initializer_list>
#include <limits>
#include <vector>

namespace Opponents {
namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr uint64_t kMinute = 60000 / ECS::kStepMs;

int32_t Id(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

struct Ids {
    int32_t villager = Id("VMBAS"), house = Id("HOUS"), barracks = Id("BRKS"), militia = Id("SPRMN");
    int32_t farm = Id("FARM"), lumber = Id("SMIL"), mining = Id("MCAMP"), wall = Id("WALL"), tower = Id("WCTW");
    int32_t gate = Id("GTAX2");
    int32_t stable = Id("STBL"), scout = Id("SCOUT"), lightCavalry = Id("LTCAV"), knight = Id("KNGHT");
    int32_t cavalier = Id("CVLRY"), paladin = Id("PALDN");
};

const Ids& Units() {
    static const Ids ids;
    return ids;
}

// What one kind plays: villagers wanted, barracks, the army and the minute it goes, the food, wood,
// gold and stone shares of the gatherers (in tenths).
struct Plan {
    int villagers = 0;
    int barracksVillagers = 0;  // the first barracks once the town has this many
    int barracks = 0;
    int army = 0;
    uint64_t sendMinute = 0;    // 0: never sent
    std::array<int, 4> shares{};
    bool farms = false;         // fields once the wild food near home is gone, as a player sows them
    int keepWood = 0;           // wood the fields leave for a building to come
};

Plan PlanOf(Kind kind) {
    switch (kind) {
        case Kind::Rush: return {18, 8, 2, 10, 9, {6, 2, 2, 0}};
        case Kind::Walled: return {30, 14, 1, 6, 0, {4, 4, 0, 2}};
        case Kind::Boom: return {40, 30, 3, 25, 22, {5, 3, 2, 0}};
        case Kind::Raid: return {36, 14, 1, 8, 14, {5, 4, 1, 0}, true};
        case Kind::Late: return {45, 16, 1, 25, 25, {5, 4, 1, 0}, true};
        case Kind::Idle: break;
    }
    return {};
}

__int128 Gap(const C::Vector2D& a, const C::Vector2D& b) {
    const __int128 dx = a.x.raw - b.x.raw, dy = a.y.raw - b.y.raw;
    return dx * dx + dy * dy;
}

int32_t TileOf(Fixed32 v) { return static_cast<int32_t>((v.raw + 0x80000000LL) >> 32); }

C::Vector2D PositionOf(const ECS::Registry& r, ECS::Entity e) {
    const C::Transform* t = r.TryGet<C::Transform>(e);
    return t ? t->position : C::Vector2D{};
}

// The nature-owned resource of the kind nearest `from`, skipping the `skip` nearest (spreads the
// gatherers); buildings (farms) are left out.
ECS::Entity NearestResource(const ECS::Registry& r, uint8_t kind, const C::Vector2D& from, size_t skip) {
    std::vector<std::pair<__int128, ECS::Entity>> found;
    r.View<C::Resource, C::Owner, C::Transform>().Each(
        [&](ECS::Entity e, const C::Resource& res, const C::Owner& o, const C::Transform& t) {
            if (res.kind != kind || res.amount <= 0 || o.player != 0 || r.TryGet<C::Building>(e)) return;
            found.emplace_back(Gap(t.position, from), e);
        });
    if (found.empty()) return ECS::kNull;
    const size_t n = std::min(skip, found.size() - 1) + 1;
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
                      [](const auto& a, const auto& b) {
                          return a.first != b.first ? a.first < b.first : ECS::RawOf(a.second) < ECS::RawOf(b.second);
                      });
    return found[n - 1].second;
}

// The nearest living enemy object to `from`: units within `reach` tiles when units is set, else any
// building (foundations too, unless begun only is set: a site no one has begun takes no blow).
ECS::Entity NearestEnemy(const ECS::Registry& r, uint8_t seat, const C::Vector2D& from, bool units, int reach,
                         bool begunOnly = false) {
    ECS::Entity best = ECS::kNull;
    __int128 bestGap = units ? static_cast<__int128>(reach) * reach * (static_cast<__int128>(1) << 64)
                             : std::numeric_limits<__int128>::max();
    r.View<C::Owner, C::Health, C::Transform>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& t) {
            if (o.player == 0 || o.player == seat || o.player > 8 || h.hitPoints <= 0) return;
            const bool building = r.TryGet<C::Building>(e) != nullptr;
            if (units == building) return;
            if (begunOnly && building && r.Get<C::Building>(e).progress.raw == 0) return;
            if (units && !r.TryGet<C::Combat>(e) && !r.TryGet<C::Worker>(e)) return;
            const __int128 g = Gap(t.position, from);
            if (g < bestGap || (g == bestGap && ECS::RawOf(e) < ECS::RawOf(best))) {
                bestGap = g;
                best = e;
            }
        });
    return best;
}

int Count(const AI::Census& c, int32_t unit, bool completeOnly) {
    int n = 0;
    for (const AI::Census::Site& s : c.sites)
        if (s.unit == unit && (!completeOnly || s.complete)) ++n;
    return n;
}

bool Building(const AI::Census& c) {
    for (const AI::Census::Site& s : c.sites)
        if (!s.complete) return true;
    return false;
}

// A villager who is not building, the last of the list (the newest), or none.
ECS::Entity Builder(const ECS::Registry& r, const AI::Census& c) {
    for (auto it = c.villagers.rbegin(); it != c.villagers.rend(); ++it) {
        const C::Worker* w = r.TryGet<C::Worker>(*it);
        if (w && w->state != 4) return *it;
    }
    return ECS::kNull;
}

bool BuildNear(ECS::Simulation& world, const AI::Census& c, uint8_t seat, int32_t unit, const C::Vector2D& at,
               int minRing, int maxRing) {
    const ECS::Entity b = Builder(world.registry, c);
    int32_t x = 0, y = 0;
    if (b == ECS::kNull || !AI::Placement::Find(world.registry, world.grid, seat, unit, at, minRing, maxRing, x, y, true))
        return false;
    world.inbox.PushCommand(Core::BuildCommand{ECS::RawOf(b), unit, x, y, seat});
    return true;
}

void Train(ECS::Simulation& world, const AI::Census& c, uint8_t seat, int32_t building, int32_t unit, int most) {
    for (const AI::Census::Site& s : c.sites) {
        if (most <= 0) return;
        if (s.unit != building || !s.complete || !s.ready) continue;
        world.inbox.PushCommand(Core::TrainCommand{ECS::RawOf(s.entity), unit, seat, {}});
        --most;
    }
}

bool Sow(ECS::Simulation& world, const AI::Census& c, uint8_t seat, ECS::Entity v, std::vector<ECS::Entity>& taken,
         int& wood);

void Gather(ECS::Simulation& world, const AI::Census& c, const Plan& plan, uint8_t seat) {
    ECS::Registry& r = world.registry;
    std::array<int, 4> working{};
    for (ECS::Entity v : c.villagers) {
        const C::Worker* w = r.TryGet<C::Worker>(v);
        if (w && w->state != 0) ++working[std::min<size_t>(w->kind, 3)];
    }
    size_t spread = 0;
    std::vector<ECS::Entity> taken;
    int wood = c.stock[1] - plan.keepWood;
    for (ECS::Entity v : c.idle) {
        // The kind furthest below its share.
        size_t kind = 0;
        int64_t worst = std::numeric_limits<int64_t>::max();
        const int total = std::max(1, working[0] + working[1] + working[2] + working[3]);
        for (size_t k = 0; k < 4; ++k) {
            if (plan.shares[k] == 0) continue;
            const int64_t have = int64_t{working[k]} * 10 - int64_t{plan.shares[k]} * total;
            if (have < worst) {
                worst = have;
                kind = k;
            }
        }
        ECS::Entity target = ECS::kNull;
        if (kind == 0 && !c.herd.empty()) target = c.herd.front();
        if (target == ECS::kNull && kind == 0 && plan.farms && Sow(world, c, seat, v, taken, wood)) {
            ++working[0];
            continue;
        }
        if (target == ECS::kNull)
            target = NearestResource(r, static_cast<uint8_t>(kind), kind == 1 ? PositionOf(r, v) : c.home, spread++ % 4);
        if (target == ECS::kNull && kind == 0) {
            // No wild food left: a field beside the town.
            BuildNear(world, c, seat, Units().farm, c.home, 2, 10);
            continue;
        }
        if (target == ECS::kNull) target = NearestResource(r, 1, PositionOf(r, v), 0);
        if (target == ECS::kNull) continue;
        world.inbox.PushCommand(Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(target), seat});
        ++working[kind];
    }
}

// Food for an idle villager of a farming kind: wild food near home, else a field no one works, else a
// new field it builds (and then works); false when it has none of these (no wood for a field).
bool Sow(ECS::Simulation& world, const AI::Census& c, uint8_t seat, ECS::Entity v, std::vector<ECS::Entity>& taken,
         int& wood) {
    ECS::Registry& r = world.registry;
    const Ids& u = Units();
    const ECS::Entity wild = NearestResource(r, 0, c.home, 0);
    if (wild != ECS::kNull && Gap(PositionOf(r, wild), c.home) <= static_cast<__int128>(14 * 14) << 64) {
        world.inbox.PushCommand(Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(wild), seat});
        return true;
    }
    if (taken.empty())
        for (ECS::Entity e : c.villagers)
            if (const C::Worker* w = r.TryGet<C::Worker>(e); w && w->target != ECS::kNull) taken.push_back(w->target);
    for (const AI::Census::Site& s : c.sites) {
        if (s.unit != u.farm || !s.complete || std::find(taken.begin(), taken.end(), s.entity) != taken.end()) continue;
        taken.push_back(s.entity);
        world.inbox.PushCommand(Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(s.entity), seat});
        return true;
    }
    int32_t x = 0, y = 0;
    if (wood < 60 || !AI::Placement::Find(r, world.grid, seat, u.farm, c.home, 2, 12, x, y, true)) return false;
    wood -= 60;
    world.inbox.PushCommand(Core::BuildCommand{ECS::RawOf(v), u.farm, x, y, seat});
    return true;
}

// Camps beside the wood and gold its gatherers walk furthest to, once.
void Camps(ECS::Simulation& world, const AI::Census& c, uint8_t seat) {
    const Ids& u = Units();
    if (c.villagers.size() >= 10 && Count(c, u.lumber, false) == 0) {
        const ECS::Entity tree = NearestResource(world.registry, 1, c.home, 0);
        if (tree != ECS::kNull) BuildNear(world, c, seat, u.lumber, PositionOf(world.registry, tree), 1, 5);
    } else if (c.villagers.size() >= 14 && Count(c, u.mining, false) == 0) {
        const ECS::Entity gold = NearestResource(world.registry, 2, c.home, 0);
        if (gold != ECS::kNull) BuildNear(world, c, seat, u.mining, PositionOf(world.registry, gold), 1, 5);
    }
}

// The square of palisade, its gates and its towers, one step a look; true when that step was the
// look's building order (a side or a tower: a gate leaves room for another).
bool Walls(ECS::Simulation& world, const AI::Census& c, State& s) {
    constexpr int kHalf = 11;
    const Ids& u = Units();
    ECS::Registry& r = world.registry;
    if (s.wallStep == 0) {
        s.centreX = TileOf(c.home.x);
        s.centreY = TileOf(c.home.y);
    }
    const int x0 = s.centreX - kHalf, y0 = s.centreY - kHalf, x1 = s.centreX + kHalf, y1 = s.centreY + kHalf;
    std::vector<Core::EntityId> builders;
    for (size_t i = 0; i < c.villagers.size() && builders.size() < 4; i += 3) builders.push_back(ECS::RawOf(c.villagers[i]));
    if (builders.empty()) return false;
    const std::array<std::array<int, 4>, 4> sides{{{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}}};
    if (s.wallStep < 4) {
        const std::array<int, 4>& side = sides[static_cast<size_t>(s.wallStep)];
        world.inbox.PushCommand(Core::WallCommand{builders, u.wall, side[0], side[1], side[2], side[3], s.seat});
        ++s.wallStep;
        return true;
    }
    // A tower at the next corner once the second age is in: the stock is looked at first, as a refused
    // order is lost, and the corners are counted from the towers held, so a refused or razed one comes
    // again. The towers do not wait for the gates: a side that never closes holds its gate back.
    const int towers = Count(c, u.tower, false);
    if (towers < 4 && ECS::Techs::Researched(r, s.seat, ECS::Techs::kFeudalAge) && c.stock[1] >= 25 &&
        c.stock[3] >= 125) {
        const std::array<std::array<int, 2>, 4> corners{{{x0 + 2, y0 + 2}, {x1 - 2, y0 + 2}, {x1 - 2, y1 - 2}, {x0 + 2, y1 - 2}}};
        const std::array<int, 2>& k = corners[static_cast<size_t>(towers)];
        if (BuildNear(world, c, s.seat, u.tower, {Fixed32::FromInt(k[0]), Fixed32::FromInt(k[1])}, 0, 2)) return true;
    }
    if (s.wallStep < 8) {
        // A gate in the middle of each side, once the palisade under it stands.
        const std::array<std::array<int, 2>, 4> middles{{{s.centreX, y0}, {x1, s.centreY}, {s.centreX, y1}, {x0, s.centreY}}};
        const std::array<int, 2>& m = middles[static_cast<size_t>(s.wallStep - 4)];
        const int32_t gate = ECS::Walls::GateFor(r, s.seat, u.gate, m[0], m[1]);
        if (!ECS::Walls::SiteOpen(r, world.grid, s.seat, gate, m[0], m[1])) return false;  // not finished yet
        world.inbox.PushCommand(Core::BuildCommand{builders.front(), gate, m[0], m[1], s.seat});
        ++s.wallStep;
    }
    return false;
}

// Up to the second age once the palisade is ordered (its towers need it): true while it saves the food,
// training nothing until the research is queued.
bool AgeUp(ECS::Simulation& world, const AI::Census& c, const State& s) {
    if (s.wallStep < 4 || c.townCentre == ECS::kNull) return false;
    if (!ECS::Techs::Available(world.registry, s.seat, ECS::Techs::kFeudalAge)) return false;
    if (c.stock[0] < 500) return true;
    world.inbox.PushCommand(Core::ResearchCommand{ECS::RawOf(c.townCentre), ECS::Techs::kFeudalAge, s.seat, {}});
    return false;
}

std::vector<ECS::Entity> ArmyOf(const AI::Census& c) {
    std::vector<ECS::Entity> army;
    for (ECS::Entity e : c.landMilitary)
        if (e != c.scout) army.push_back(e);
    return army;
}

void Order(ECS::Simulation& world, uint8_t seat, ECS::Entity soldier, ECS::Entity target) {
    const C::Combat* combat = world.registry.TryGet<C::Combat>(soldier);
    if (combat && combat->target == target) return;
    world.inbox.PushCommand(Core::AttackCommand{ECS::RawOf(soldier), ECS::RawOf(target), seat});
}

// Each soldier at the enemy within 6 tiles of it, else at a raider within 14 of home, else, once the
// army is sent, at the enemy building nearest it (begun, with begunOnly).
void Strike(ECS::Simulation& world, const AI::Census& c, const State& s, const std::vector<ECS::Entity>& army,
            bool begunOnly = false) {
    const ECS::Registry& r = world.registry;
    const ECS::Entity raider = NearestEnemy(r, s.seat, c.home, true, 14);
    for (ECS::Entity e : army) {
        const C::Vector2D at = PositionOf(r, e);
        ECS::Entity target = NearestEnemy(r, s.seat, at, true, 6);
        if (target == ECS::kNull) target = raider;
        if (target == ECS::kNull && s.sent) target = NearestEnemy(r, s.seat, at, false, 0, begunOnly);
        if (target != ECS::kNull) Order(world, s.seat, e, target);
    }
}

void Soldiers(ECS::Simulation& world, const AI::Census& c, const Plan& plan, State& s, uint64_t tick) {
    const std::vector<ECS::Entity> army = ArmyOf(c);
    const bool due = plan.sendMinute > 0 && tick >= plan.sendMinute * kMinute &&
                     static_cast<int>(army.size()) >= std::min(plan.army, 6);
    if (due && !s.sent) s.sent = 1;
    Strike(world, c, s, army);
}

// --- The horsemen: the raid and the late army ---

bool Near(const C::Vector2D& a, const C::Vector2D& b, int tiles) {
    return Gap(a, b) <= static_cast<__int128>(tiles) * tiles * (static_cast<__int128>(1) << 64);
}

// What a rider looks at: where the enemy can hurt it (soldiers, and buildings that shoot, with the
// tiles to keep from each) and the enemy's villagers.
struct Field {
    struct Threat {
        C::Vector2D at;
        int keep = 0;
    };
    std::vector<Threat> threats;
    std::vector<std::pair<ECS::Entity, C::Vector2D>> villagers;
};

Field FieldOf(const ECS::Registry& r, uint8_t seat) {
    Field f;
    r.View<C::Owner, C::Health, C::Transform>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& t) {
            if (o.player == 0 || o.player == seat || o.player > 8 || h.hitPoints <= 0) return;
            const bool building = r.TryGet<C::Building>(e) != nullptr;
            if (const C::Worker* w = r.TryGet<C::Worker>(e); w && !building) {
                if (w->own_unit < 0) f.villagers.emplace_back(e, t.position);  // not its fishing ships
                return;
            }
            if (!r.TryGet<C::Combat>(e)) return;
            // A tower shoots 8 tiles; a soldier closes a few tiles before a rider turns.
            f.threats.push_back({t.position, building ? 10 : 6});
        });
    return f;
}

// The threat whose reach covers `at`, or null.
const Field::Threat* Covering(const Field& f, const C::Vector2D& at) {
    for (const Field::Threat& t : f.threats)
        if (Near(t.at, at, t.keep)) return &t;
    return nullptr;
}

bool Safe(const Field& f, const C::Vector2D& at) { return Covering(f, at) == nullptr; }

// Ten tiles on from `at` straight away from the threat, kept on the map (home when they stand on it).
C::Vector2D Away(const ECS::Simulation& world, const C::Vector2D& at, const C::Vector2D& threat, const C::Vector2D& home) {
    const int32_t x = TileOf(at.x), y = TileOf(at.y), dx = x - TileOf(threat.x), dy = y - TileOf(threat.y);
    const int32_t span = std::max(std::abs(dx), std::abs(dy));
    if (span == 0) return home;
    const int32_t fx = std::clamp(x + dx * 10 / span, 1, std::max(1, world.grid.width - 2));
    const int32_t fy = std::clamp(y + dy * 10 / span, 1, std::max(1, world.grid.height - 2));
    return {Fixed32::FromInt(fx), Fixed32::FromInt(fy)};
}

// The enemy villager a rider at `from` strikes: one out of every threat's reach and away from the
// place the raid last ran from, at the wood and gold first, the nearest; none when all are covered.
ECS::Entity Prey(const ECS::Registry& r, const Field& f, const State& s, const C::Vector2D& from, uint64_t tick) {
    const C::Vector2D fled{Fixed32::FromInt(s.fledX), Fixed32::FromInt(s.fledY)};
    const bool avoiding = tick < s.fledUntil;
    ECS::Entity best = ECS::kNull;
    __int128 bestScore = std::numeric_limits<__int128>::max();
    for (const auto& [e, at] : f.villagers) {
        if (avoiding && Near(at, fled, 16)) continue;
        if (!Safe(f, at)) continue;
        const C::Worker* w = r.TryGet<C::Worker>(e);
        const bool outlying = w && (w->kind == 1 || w->kind == 2);
        // Anyone else only when no woodcutter or miner is in the open.
        const __int128 score = Gap(at, from) + (outlying ? 0 : static_cast<__int128>(1) << 100);
        if (score < bestScore || (score == bestScore && ECS::RawOf(e) < ECS::RawOf(best))) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

// The strongest of a line of units the seat may train now (the upgrades' ids first), or -1.
int32_t Strongest(const ECS::Registry& r, uint8_t seat, std::initializer_list<int32_t> line) {
    for (int32_t unit : line) {
        const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, seat, unit);
        if (rules && rules->enabled) return unit;
    }
    return -1;
}

// Researches the tech at the first complete building of that kind once the stock pays for it; true
// while the seat saves for it (only when `save` is set), which holds the villagers back.
bool Research(ECS::Simulation& world, const AI::Census& c, uint8_t seat, int32_t building, int32_t tech,
              int food, int gold, bool save) {
    if (!ECS::Techs::Available(world.registry, seat, tech)) return false;
    for (const AI::Census::Site& site : c.sites) {
        if (site.unit != building || !site.complete || !site.ready) continue;
        if (c.stock[0] < food || c.stock[2] < gold) return save;
        world.inbox.PushCommand(Core::ResearchCommand{ECS::RawOf(site.entity), tech, seat, {}});
        return false;
    }
    return false;
}

// The late army's gatherers by age: food and wood for the ages, then stone for the towers and gold
// for the knights.
void LateShares(const ECS::Registry& r, uint8_t seat, Plan& plan) {
    if (ECS::Techs::Researched(r, seat, ECS::Techs::kCastleAge)) plan.shares = {4, 2, 3, 1};
    else if (ECS::Techs::Researched(r, seat, ECS::Techs::kFeudalAge)) plan.shares = {5, 3, 1, 1};
}

// The ages each horse kind goes up to and when: true while saving for one.
bool HorseAges(ECS::Simulation& world, const AI::Census& c, const State& s, uint64_t tick) {
    const ECS::Registry& r = world.registry;
    const int villagers = static_cast<int>(c.villagers.size());
    const int32_t centre = Id("RTWC");
    if (villagers >= (s.kind == Kind::Raid ? 17 : 21) &&
        Research(world, c, s.seat, centre, ECS::Techs::kFeudalAge, 500, 0, true))
        return true;
    if (!ECS::Techs::Researched(r, s.seat, ECS::Techs::kFeudalAge)) return false;
    if (s.kind == Kind::Late)
        return Research(world, c, s.seat, centre, ECS::Techs::kCastleAge, 800, 200, true);
    // The raider goes up later, out of what its villagers bank beside the scouts.
    if (tick >= 22 * kMinute) Research(world, c, s.seat, centre, ECS::Techs::kCastleAge, 800, 200, false);
    return false;
}

// The stables and their upgrades, and for the late army the towers at home: true when a building was
// ordered.
bool HorseBuildings(ECS::Simulation& world, const AI::Census& c, const State& s) {
    const Ids& u = Units();
    const ECS::Registry& r = world.registry;
    const bool castle = ECS::Techs::Researched(r, s.seat, ECS::Techs::kCastleAge);
    if (s.kind == Kind::Raid) {
        if (castle) Research(world, c, s.seat, u.stable, 254, 200, 150, false);  // light cavalry
    } else {
        Research(world, c, s.seat, u.stable, 209, 200, 150, false);  // cavaliers, then paladins
        Research(world, c, s.seat, u.stable, 265, 200, 150, false);
    }
    if (!ECS::Techs::Researched(r, s.seat, ECS::Techs::kFeudalAge)) return false;
    if (s.kind == Kind::Late && Count(c, u.tower, false) < 4 && c.stock[1] >= 25 && c.stock[3] >= 125 &&
        BuildNear(world, c, s.seat, u.tower, c.home, 5, 9))
        return true;
    const int stables = Count(c, u.stable, false);
    if (Count(c, u.barracks, true) == 0 || c.stock[1] < 150) return false;
    if (stables == 0) return BuildNear(world, c, s.seat, u.stable, c.home, 5, 12);
    return s.kind == Kind::Late && castle && stables < 2 && BuildNear(world, c, s.seat, u.stable, c.home, 5, 12);
}

// 5-8 riders from minute 14 at the enemy's villagers out of its soldiers' and towers' reach; a rider a
// threat comes near runs home, and the raid strikes elsewhere for a while. Under three the raid
// waits at home for five.
void Raid(ECS::Simulation& world, const AI::Census& c, State& s, uint64_t tick) {
    const Ids& u = Units();
    ECS::Registry& r = world.registry;
    const std::vector<ECS::Entity>& riders = c.landMilitary;
    const int32_t kind = Strongest(r, s.seat, {u.lightCavalry, u.scout});
    if (kind >= 0 && riders.size() < 8) Train(world, c, s.seat, u.stable, kind, static_cast<int>(8 - riders.size()));
    if (!s.sent && tick >= 14 * kMinute && riders.size() >= 5) s.sent = 1;
    if (s.sent && riders.size() < 3) s.sent = 0;
    const Field f = FieldOf(r, s.seat);
    const ECS::Entity raider = NearestEnemy(r, s.seat, c.home, true, 14);
    for (ECS::Entity e : riders) {
        const C::Vector2D at = PositionOf(r, e);
        if (!s.sent) {
            if (raider != ECS::kNull) Order(world, s.seat, e, raider);
            continue;
        }
        if (const Field::Threat* threat = Covering(f, at)) {
            s.fledX = TileOf(at.x);
            s.fledY = TileOf(at.y);
            s.fledUntil = tick + 90 * 1000 / ECS::kStepMs;
            const C::Vector2D to = Away(world, at, threat->at, c.home);
            world.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(e), to.x, to.y, s.seat});
            continue;
        }
        const C::Combat* combat = r.TryGet<C::Combat>(e);
        const bool busy = combat && combat->target != ECS::kNull && r.TryGet<C::Worker>(combat->target) &&
                          Safe(f, PositionOf(r, combat->target));
        if (busy) continue;
        const ECS::Entity prey = Prey(r, f, s, at, tick);
        if (prey != ECS::kNull) Order(world, s.seat, e, prey);
    }
}

// No army until the third age, then knights (their upgrades as they come) up to 25, sent once 15
// stand from minute 25, or 10 from minute 30; under five the rest come home to gather again.
void LateArmy(ECS::Simulation& world, const AI::Census& c, State& s, uint64_t tick) {
    const Ids& u = Units();
    const std::vector<ECS::Entity> army = ArmyOf(c);
    const int n = static_cast<int>(army.size());
    const int32_t kind = Strongest(world.registry, s.seat, {u.paladin, u.cavalier, u.knight});
    if (kind >= 0 && n < 25) Train(world, c, s.seat, u.stable, kind, 25 - n);
    if (!s.sent && ((tick >= 25 * kMinute && n >= 15) || (tick >= 30 * kMinute && n >= 10))) s.sent = 1;
    if (s.sent && n < 5) s.sent = 0;
    // Past an emptied town the knights would stand at a wall plan no one began.
    Strike(world, c, s, army, true);
}

} // namespace

bool KindOf(const std::string& name, Kind& kind) {
    static constexpr std::array<std::pair<const char*, Kind>, 6> kNames{
        {{"idle", Kind::Idle}, {"rush", Kind::Rush}, {"walled", Kind::Walled}, {"boom", Kind::Boom},
         {"raid", Kind::Raid}, {"late", Kind::Late}}};
    for (const auto& [n, k] : kNames)
        if (name == n) {
            kind = k;
            return true;
        }
    return false;
}

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Rush: return "rush";
        case Kind::Walled: return "walled";
        case Kind::Boom: return "boom";
        case Kind::Raid: return "raid";
        case Kind::Late: return "late";
        case Kind::Idle: break;
    }
    return "idle";
}

void Look(ECS::Simulation& world, State& s, uint64_t tick) {
    if (s.kind == Kind::Idle) return;
    const Ids& u = Units();
    Plan plan = PlanOf(s.kind);
    const AI::Census c = AI::Take(world.registry, s.seat);
    if (s.kind == Kind::Late) LateShares(world.registry, s.seat, plan);
    if ((s.kind == Kind::Raid || s.kind == Kind::Late) && Count(c, u.stable, false) == 0 &&
        ECS::Techs::Researched(world.registry, s.seat, ECS::Techs::kFeudalAge))
        plan.keepWood = 150;
    if (c.villagers.empty() && c.landMilitary.empty()) return;
    const int villagers = static_cast<int>(c.villagers.size());
    const int room = c.populationCapacity - c.populationUsed;
    const bool horse = s.kind == Kind::Raid || s.kind == Kind::Late;
    const bool saving = (s.kind == Kind::Walled && AgeUp(world, c, s)) || (horse && HorseAges(world, c, s, tick));
    if (villagers < plan.villagers && !saving) Train(world, c, s.seat, Id("RTWC"), u.villager, 1);
    const bool boomed = villagers >= plan.barracksVillagers;
    if (boomed && !saving && !horse) Train(world, c, s.seat, u.barracks, u.militia, 4);
    Gather(world, c, plan, s.seat);
    if (s.kind == Kind::Raid) Raid(world, c, s, tick);
    else if (s.kind == Kind::Late) LateArmy(world, c, s, tick);
    else Soldiers(world, c, plan, s, tick);
    // One building at a time, the house first when the room runs out.
    if (Building(c)) return;
    if (room < 4 && c.populationCapacity < c.populationLimit) {
        BuildNear(world, c, s.seat, u.house, c.home, 4, 14);
        return;
    }
    if (s.kind == Kind::Walled && villagers >= 12 && Walls(world, c, s)) return;
    if (boomed && Count(c, u.barracks, false) < plan.barracks) {
        BuildNear(world, c, s.seat, u.barracks, c.home, 4, 10);
        return;
    }
    if (horse && HorseBuildings(world, c, s)) return;
    Camps(world, c, s.seat);
}

} // namespace Opponents
