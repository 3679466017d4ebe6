#include "tools/digest-trace/Opponents.h"

#include "ai/brain/Census.h"
#include "ai/plan/Placement.h"
#include "core/ConfigManager.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/match/Techs.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <array>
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
};

Plan PlanOf(Kind kind) {
    switch (kind) {
        case Kind::Rush: return {18, 8, 2, 10, 9, {6, 2, 2, 0}};
        case Kind::Walled: return {30, 14, 1, 6, 0, {4, 4, 0, 2}};
        case Kind::Boom: return {40, 30, 3, 25, 22, {5, 3, 2, 0}};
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
// building (foundations too).
ECS::Entity NearestEnemy(const ECS::Registry& r, uint8_t seat, const C::Vector2D& from, bool units, int reach) {
    ECS::Entity best = ECS::kNull;
    __int128 bestGap = units ? static_cast<__int128>(reach) * reach * (static_cast<__int128>(1) << 64)
                             : std::numeric_limits<__int128>::max();
    r.View<C::Owner, C::Health, C::Transform>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& t) {
            if (o.player == 0 || o.player == seat || o.player > 8 || h.hitPoints <= 0) return;
            const bool building = r.TryGet<C::Building>(e) != nullptr;
            if (units == building) return;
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

void Gather(ECS::Simulation& world, const AI::Census& c, const Plan& plan, uint8_t seat) {
    ECS::Registry& r = world.registry;
    std::array<int, 4> working{};
    for (ECS::Entity v : c.villagers) {
        const C::Worker* w = r.TryGet<C::Worker>(v);
        if (w && w->state != 0) ++working[std::min<size_t>(w->kind, 3)];
    }
    size_t spread = 0;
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

void Soldiers(ECS::Simulation& world, const AI::Census& c, const Plan& plan, State& s, uint64_t tick) {
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> army;
    for (ECS::Entity e : c.landMilitary)
        if (e != c.scout) army.push_back(e);
    const bool due = plan.sendMinute > 0 && tick >= plan.sendMinute * kMinute &&
                     static_cast<int>(army.size()) >= std::min(plan.army, 6);
    if (due && !s.sent) s.sent = 1;
    const ECS::Entity raider = NearestEnemy(r, s.seat, c.home, true, 14);
    for (ECS::Entity e : army) {
        const C::Vector2D at = PositionOf(r, e);
        ECS::Entity target = NearestEnemy(r, s.seat, at, true, 6);
        if (target == ECS::kNull) target = raider;
        if (target == ECS::kNull && s.sent) target = NearestEnemy(r, s.seat, at, false, 0);
        if (target == ECS::kNull) continue;
        const C::Combat* combat = r.TryGet<C::Combat>(e);
        if (combat && combat->target == target) continue;
        world.inbox.PushCommand(Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(target), s.seat});
    }
}

} // namespace

bool KindOf(const std::string& name, Kind& kind) {
    static constexpr std::array<std::pair<const char*, Kind>, 4> kNames{
        {{"idle", Kind::Idle}, {"rush", Kind::Rush}, {"walled", Kind::Walled}, {"boom", Kind::Boom}}};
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
        case Kind::Idle: break;
    }
    return "idle";
}

void Look(ECS::Simulation& world, State& s, uint64_t tick) {
    if (s.kind == Kind::Idle) return;
    const Ids& u = Units();
    const Plan plan = PlanOf(s.kind);
    const AI::Census c = AI::Take(world.registry, s.seat);
    if (c.villagers.empty() && c.landMilitary.empty()) return;
    const int villagers = static_cast<int>(c.villagers.size());
    const int room = c.populationCapacity - c.populationUsed;
    const bool saving = s.kind == Kind::Walled && AgeUp(world, c, s);
    if (villagers < plan.villagers && !saving) Train(world, c, s.seat, Id("RTWC"), u.villager, 1);
    const bool boomed = villagers >= plan.barracksVillagers;
    if (boomed && !saving) Train(world, c, s.seat, u.barracks, u.militia, 4);
    Gather(world, c, plan, s.seat);
    Soldiers(world, c, plan, s, tick);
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
    Camps(world, c, s.seat);
}

} // namespace Opponents
