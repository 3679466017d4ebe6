#include "tools/digest-trace/Opponents.h"
#include "tools/digest-trace/OpponentParts.h"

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
#include <array>
#include <limits>
#include <vector>

namespace Opponents {
namespace Parts {

int32_t Id(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

const Ids& Units() {
    static const Ids ids;
    return ids;
}


Plan PlanOf(Kind kind) {
    switch (kind) {
        case Kind::Rush: return {18, 8, 2, 10, 9, {6, 2, 2, 0}};
        case Kind::Walled: return {30, 14, 1, 6, 0, {4, 4, 0, 2}};
        case Kind::Boom: return {40, 30, 3, 25, 22, {5, 3, 2, 0}};
        case Kind::Archers: return {36, 12, 1, 10, 15, {5, 4, 1, 0}, 20, true, 0, true};
        case Kind::Towers: return {26, 10, 1, 8, 30, {6, 3, 0, 1}, 17, false, 4, true};
        case Kind::Raid: return {36, 14, 1, 8, 14, {5, 4, 1, 0}, 0, false, 0, false, 1 << 30, true};
        case Kind::Late: return {45, 16, 1, 25, 25, {5, 4, 1, 0}, 0, false, 0, false, 1 << 30, true};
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
// gatherers); buildings (farms) are left out, and with a unit given everything else.
ECS::Entity NearestResource(const ECS::Registry& r, uint8_t kind, const C::Vector2D& from, size_t skip,
                            int32_t unit) {
    std::vector<std::pair<__int128, ECS::Entity>> found;
    r.View<C::Resource, C::Owner, C::Transform>().Each(
        [&](ECS::Entity e, const C::Resource& res, const C::Owner& o, const C::Transform& t) {
            if (res.kind != kind || res.amount <= 0 || o.player != 0 || r.TryGet<C::Building>(e)) return;
            const C::Identity* id = unit >= 0 ? r.TryGet<C::Identity>(e) : nullptr;
            if (unit >= 0 && (!id || id->unit != unit)) return;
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
                         bool begunOnly) {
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

// An unfinished site; the skipped unit's (the towers at the other town) do not hold the town's back.
bool Building(const AI::Census& c, int32_t skip) {
    for (const AI::Census::Site& s : c.sites)
        if (!s.complete && s.unit != skip) return true;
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
               int minRing, int maxRing, ECS::Entity builder) {
    const ECS::Entity b = builder != ECS::kNull ? builder : Builder(world.registry, c);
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

// What a villager of a tended town gathers: food from its sheep, its idle fields, the forage bushes near
// home, then new fields (none: the caller lays one), as hunted game flees and far food starves the town;
// wood by its lumber camp.
ECS::Entity Tended(const ECS::Registry& r, const AI::Census& c, size_t kind, ECS::Entity v, size_t spread) {
    const Ids& u = Units();
    if (kind == 0) {
        // A field of its own no one works, first.
        for (const AI::Census::Site& s : c.sites) {
            if (s.unit != u.farm || !s.complete) continue;
            bool worked = false;
            for (ECS::Entity other : c.villagers) {
                const C::Worker* w = r.TryGet<C::Worker>(other);
                worked = worked || (w && w->state != 0 && w->target == s.entity);
            }
            if (!worked) return s.entity;
        }
        const ECS::Entity bush = NearestResource(r, 0, c.home, 0, u.forage);
        const bool near = bush != ECS::kNull && Gap(PositionOf(r, bush), c.home) <= (__int128{18 * 18} << 64);
        return near ? bush : ECS::kNull;
    }
    C::Vector2D from = kind == 1 ? PositionOf(r, v) : c.home;
    for (const AI::Census::Site& s : c.sites)
        if (kind == 1 && s.unit == u.lumber && s.complete) from = PositionOf(r, s.entity);
    // The wood spread over the six trees nearest the camp: a crowd at one tree waits its turn.
    return NearestResource(r, static_cast<uint8_t>(kind), from, kind == 1 ? ECS::RawOf(v) % 6 : spread);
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
            target = plan.ownFields ? Tended(r, c, kind, v, spread++ % 4)
                                    : NearestResource(r, static_cast<uint8_t>(kind), kind == 1 ? PositionOf(r, v) : c.home,
                                                      spread++ % 4);
        if (target == ECS::kNull && kind == 0) {
            // No wild food left: a field beside the town; a tended town short of wood, or with food put
            // by, cuts wood instead.
            const bool enough = plan.ownFields && c.stock[0] >= plan.enoughFood;
            const bool laid = !enough && BuildNear(world, c, seat, Units().farm, c.home, 2, 10, plan.ownFields ? v : ECS::kNull);
            if (!plan.ownFields || (laid && c.stock[1] >= 60)) continue;
            kind = 1;
        }
        if (target == ECS::kNull) target = NearestResource(r, 1, PositionOf(r, v), 0);
        if (target == ECS::kNull) continue;
        world.inbox.PushCommand(Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(target), seat});
        ++working[kind];
    }
}

// A tended town moves one gatherer a look from the kind most above its share to the one most below,
// when each is more than one and a half villagers off: the census with that villager idle.
AI::Census Rebalanced(const ECS::Registry& r, const AI::Census& c, const Plan& plan) {
    std::array<int, 4> working{};
    for (ECS::Entity v : c.villagers) {
        const C::Worker* w = r.TryGet<C::Worker>(v);
        if (w && w->state != 0 && w->state < 4) ++working[std::min<size_t>(w->kind, 3)];
    }
    const int total = std::max(1, working[0] + working[1] + working[2] + working[3]);
    size_t over = 0, under = 0;
    std::array<int64_t, 4> off{};
    for (size_t k = 0; k < 4; ++k) {
        off[k] = int64_t{working[k]} * 10 - int64_t{plan.shares[k]} * total;
        if (off[k] > off[over]) over = k;
        if (off[k] < off[under]) under = k;
    }
    AI::Census moved = c;
    if (off[over] <= 15 || off[under] >= -15) return moved;
    for (auto it = c.villagers.rbegin(); it != c.villagers.rend(); ++it) {
        const C::Worker* w = r.TryGet<C::Worker>(*it);
        if (!w || w->state == 0 || w->state >= 4 || w->kind != over) continue;
        moved.idle.push_back(*it);
        break;
    }
    return moved;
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

// The land soldiers but the scout.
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
            bool begunOnly) {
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

// ---- The second age, the archers and the towers ----------------------------------------------------

// Up to the second age once the town has the plan's villagers: true while it saves the food for it,
// training nothing (the research neither queued nor done).
bool QuickAge(ECS::Simulation& world, const AI::Census& c, const Plan& plan, const State& s) {
    if (plan.ageVillagers == 0 || c.townCentre == ECS::kNull) return false;
    if (static_cast<int>(c.villagers.size()) < plan.ageVillagers) return false;
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, s.seat);
    const auto age = static_cast<size_t>(ECS::Techs::kFeudalAge);
    if (!p || p->techs.size() <= age || p->techs[age].state != 0) return false;
    if (c.stock[0] < 500 || !ECS::Techs::Available(world.registry, s.seat, ECS::Techs::kFeudalAge)) return true;
    world.inbox.PushCommand(Core::ResearchCommand{ECS::RawOf(c.townCentre), ECS::Techs::kFeudalAge, s.seat, {}});
    return false;
}

bool Soldier(const ECS::Registry& r, ECS::Entity e) {
    return r.TryGet<C::Combat>(e) && !r.TryGet<C::Worker>(e) && !r.TryGet<C::Building>(e);
}

bool Enemy(const C::Owner& o, const C::Health& h, uint8_t seat) {
    return o.player != 0 && o.player != seat && o.player <= 8 && h.hitPoints > 0;
}

// The other sides' shooting buildings (town centres and towers) and their soldiers.
struct Threats {
    std::vector<C::Vector2D> shooters, soldiers;
};

Threats ThreatsTo(const ECS::Registry& r, uint8_t seat) {
    Threats t;
    r.View<C::Owner, C::Health, C::Transform>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& tr) {
            if (!Enemy(o, h, seat)) return;
            const C::Building* b = r.TryGet<C::Building>(e);
            if (b && b->complete && r.TryGet<C::Combat>(e)) t.shooters.push_back(tr.position);
            else if (!b && Soldier(r, e)) t.soldiers.push_back(tr.position);
        });
    return t;
}

int Within(const std::vector<C::Vector2D>& points, const C::Vector2D& at, int tiles) {
    const __int128 reach = static_cast<__int128>(tiles) * tiles * (static_cast<__int128>(1) << 64);
    int n = 0;
    for (const C::Vector2D& p : points)
        if (Gap(p, at) <= reach) ++n;
    return n;
}

// The other sides' villager nearest `from` that no shooting building covers; none when all are covered.
ECS::Entity OpenVillager(const ECS::Registry& r, uint8_t seat, const C::Vector2D& from, const Threats& t) {
    ECS::Entity best = ECS::kNull;
    __int128 bestGap = std::numeric_limits<__int128>::max();
    r.View<C::Owner, C::Health, C::Transform, C::Worker>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& tr, const C::Worker&) {
            if (!Enemy(o, h, seat) || Within(t.shooters, tr.position, 9) > 0) return;
            const __int128 g = Gap(tr.position, from);
            if (g < bestGap || (g == bestGap && ECS::RawOf(e) < ECS::RawOf(best))) {
                bestGap = g;
                best = e;
            }
        });
    return best;
}

C::Vector2D Middle(const ECS::Registry& r, const std::vector<ECS::Entity>& units) {
    int64_t x = 0, y = 0;
    for (ECS::Entity e : units) {
        const C::Vector2D p = PositionOf(r, e);
        x += p.x.raw;
        y += p.y.raw;
    }
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(units.size()));
    C::Vector2D m;
    m.x.raw = static_cast<decltype(m.x.raw)>(x / n);
    m.y.raw = static_cast<decltype(m.y.raw)>(y / n);
    return m;
}

// The archers at home answer raiders; once ten (at least eight from minute 17) stand ready from minute
// 15 they go at the villagers no tower or town centre covers, all at one. An archer with soldiers near
// falls back toward the town unless the group outnumbers them three to one; near home it fights.
void Skirmish(ECS::Simulation& world, const AI::Census& c, const Plan& plan, State& s, uint64_t tick) {
    ECS::Registry& r = world.registry;
    const std::vector<ECS::Entity> army = ArmyOf(c);
    const int size = static_cast<int>(army.size());
    if (!s.sent && tick >= plan.sendMinute * kMinute &&
        (size >= plan.army || (tick >= (plan.sendMinute + 2) * kMinute && size >= 8)))
        s.sent = 1;
    const Threats threats = ThreatsTo(r, s.seat);
    const ECS::Entity raider = NearestEnemy(r, s.seat, c.home, true, 14);
    const C::Vector2D middle = Middle(r, army);
    ECS::Entity quarry = s.sent ? OpenVillager(r, s.seat, middle, threats) : ECS::kNull;
    // No villager in the open: a large group takes what is nearest, a small one waits at the other town's edge.
    if (s.sent && quarry == ECS::kNull && size >= 2 * plan.army) quarry = NearestEnemy(r, s.seat, middle, false, 0);
    const bool outnumber = Within(threats.soldiers, middle, 10) * 3 <= size;
    for (ECS::Entity e : army) {
        const C::Vector2D at = PositionOf(r, e);
        const bool home = Within({c.home}, at, 16) > 0;
        ECS::Entity target = NearestEnemy(r, s.seat, at, true, 5);
        const bool pressed = target != ECS::kNull && Soldier(r, target);
        if (pressed && !home && !outnumber) {
            world.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(e), c.home.x, c.home.y, s.seat});
            continue;
        }
        if (target == ECS::kNull) target = raider;
        if (target == ECS::kNull) target = quarry;
        if (target != ECS::kNull) Order(world, s.seat, e, target);
    }
}

// The nearest building of the unit of another side to `from`, or none.
ECS::Entity EnemyBuilding(const ECS::Registry& r, uint8_t seat, int32_t unit, const C::Vector2D& from) {
    ECS::Entity best = ECS::kNull;
    __int128 bestGap = std::numeric_limits<__int128>::max();
    r.View<C::Owner, C::Health, C::Transform, C::Identity, C::Building>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Health& h, const C::Transform& t, const C::Identity& id,
            const C::Building&) {
            if (!Enemy(o, h, seat) || id.unit != unit) return;
            const __int128 g = Gap(t.position, from);
            if (g < bestGap || (g == bestGap && ECS::RawOf(e) < ECS::RawOf(best))) {
                bestGap = g;
                best = e;
            }
        });
    return best;
}

// The builders still alive at their work (or on their way), their list pruned.
std::vector<ECS::Entity> Forward(const ECS::Registry& r, State& s) {
    std::vector<ECS::Entity> alive;
    std::vector<uint32_t> kept;
    for (uint32_t raw : s.forward) {
        const ECS::Entity e = ECS::EntityFromRaw(raw);
        const C::Health* h = r.Valid(e) ? r.TryGet<C::Health>(e) : nullptr;
        if (!h || h->hitPoints <= 0 || !r.TryGet<C::Worker>(e)) continue;
        alive.push_back(e);
        kept.push_back(raw);
    }
    s.forward = kept;
    return alive;
}

// Where the next tower goes: by the other town's wood line, its gold, then its town centre, in turn.
bool TowerSpot(const ECS::Registry& r, uint8_t seat, const C::Vector2D& home, int towers, C::Vector2D& spot) {
    const Ids& u = Units();
    const ECS::Entity centre = EnemyBuilding(r, seat, u.centre, home);
    if (centre == ECS::kNull) return false;
    const C::Vector2D town = PositionOf(r, centre);
    ECS::Entity anchor = ECS::kNull;
    if (towers % 3 == 0) anchor = EnemyBuilding(r, seat, u.lumber, town);
    if (towers % 3 == 1) anchor = EnemyBuilding(r, seat, u.mining, town);
    if (towers % 3 == 1 && anchor == ECS::kNull) anchor = NearestResource(r, 2, town, 0);
    if (towers % 3 == 0 && anchor == ECS::kNull) anchor = NearestResource(r, 1, town, 0);
    spot = anchor != ECS::kNull ? PositionOf(r, anchor) : town;
    return true;
}

// Three villagers walk to the other town from minute 7 (one more while fewer than two live, up to six
// sent); once the second age is in, all of them lay and build one tower at a time, the next when the
// last stands, six at most. Their militia keep by them.
void TowerRush(ECS::Simulation& world, const AI::Census& c, State& s, uint64_t tick) {
    const Ids& u = Units();
    ECS::Registry& r = world.registry;
    if (tick < 7 * kMinute) return;
    std::vector<ECS::Entity> forward = Forward(r, s);
    size_t goal = forward.size();
    if (s.sentBuilders == 0) goal = 3;
    else if (forward.size() < 2 && s.sentBuilders < 6) goal = forward.size() + 1;
    for (auto it = c.villagers.begin(); it != c.villagers.end() && forward.size() < goal && c.villagers.size() > 8;
         ++it) {
        const uint32_t raw = ECS::RawOf(*it);
        if (std::find(s.forward.begin(), s.forward.end(), raw) != s.forward.end()) continue;
        s.forward.push_back(raw);
        forward.push_back(*it);
        ++s.sentBuilders;
    }
    if (forward.empty()) return;
    const int towers = Count(c, u.tower, false);
    const bool raising = towers > Count(c, u.tower, true);
    C::Vector2D spot;
    if (!TowerSpot(r, s.seat, c.home, towers, spot)) return;
    const bool aged = ECS::Techs::Researched(r, s.seat, ECS::Techs::kFeudalAge);
    int32_t x = 0, y = 0;
    if (aged && !raising && towers < 6 && c.stock[1] >= 25 && c.stock[3] >= 125 &&
        AI::Placement::Find(r, world.grid, s.seat, u.tower, spot, 2, 6, x, y, true)) {
        for (ECS::Entity v : forward)
            world.inbox.PushCommand(Core::BuildCommand{ECS::RawOf(v), u.tower, x, y, s.seat});
    } else if (raising) {
        // Any builder knocked off the site goes back to it.
        for (const AI::Census::Site& site : c.sites) {
            if (site.unit != u.tower || site.complete) continue;
            const C::Vector2D p = PositionOf(r, site.entity);
            for (ECS::Entity v : forward) {
                const C::Worker* w = r.TryGet<C::Worker>(v);
                if (w && w->state == 0)
                    world.inbox.PushCommand(Core::BuildCommand{ECS::RawOf(v), u.tower, TileOf(p.x), TileOf(p.y), s.seat});
            }
            break;
        }
    } else {
        // Waiting for the age or the stone: by the spot, out of the town centre's reach.
        for (ECS::Entity v : forward) {
            const C::Worker* w = r.TryGet<C::Worker>(v);
            if (w && w->state == 0 && Within({spot}, PositionOf(r, v), 4) == 0)
                world.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(v), spot.x, spot.y, s.seat});
        }
    }
}

// The towers' militia keep by the first builder and fight what comes near it.
void Escort(ECS::Simulation& world, const AI::Census& c, State& s) {
    ECS::Registry& r = world.registry;
    const std::vector<ECS::Entity> forward = Forward(r, s);
    if (forward.empty()) return;
    const C::Vector2D lead = PositionOf(r, forward.front());
    const ECS::Entity near = NearestEnemy(r, s.seat, lead, true, 8);
    for (ECS::Entity e : c.landMilitary) {
        if (e == c.scout) continue;
        const C::Vector2D at = PositionOf(r, e);
        ECS::Entity target = NearestEnemy(r, s.seat, at, true, 5);
        if (target == ECS::kNull) target = near;
        if (target == ECS::kNull) {
            if (Within({lead}, at, 5) == 0) world.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(e), lead.x, lead.y, s.seat});
            continue;
        }
        Order(world, s.seat, e, target);
    }
}

// A mill by the nearest wild food once the town has eight villagers (its fields need one, and with the
// lumber camp it opens the second age); a camp by the stone for the towers.
bool Mill(ECS::Simulation& world, const AI::Census& c, const State& s) {
    const Ids& u = Units();
    if (s.kind == Kind::Towers && c.villagers.size() >= 15 && Count(c, u.lumber, false) > 0 &&
        Count(c, u.mining, false) == 1) {
        const ECS::Entity stone = NearestResource(world.registry, 3, c.home, 0);
        if (stone != ECS::kNull && BuildNear(world, c, s.seat, u.mining, PositionOf(world.registry, stone), 1, 5))
            return true;
    }
    const uint8_t seat = s.seat;
    if (c.villagers.size() < 8 || Count(c, u.mill, false) > 0) return false;
    const ECS::Entity food = NearestResource(world.registry, 0, c.home, 0);
    const C::Vector2D at = food != ECS::kNull ? PositionOf(world.registry, food) : c.home;
    return BuildNear(world, c, seat, u.mill, at, food != ECS::kNull ? 1 : 3, food != ECS::kNull ? 5 : 8);
}

// A tended town's next lumber camp once no camp has six trees within five tiles: by the nearest tree
// to the town with a dozen others round it (a forest, not a lone tree).
bool Woodline(ECS::Simulation& world, const AI::Census& c, uint8_t seat) {
    const Ids& u = Units();
    const ECS::Registry& r = world.registry;
    std::vector<C::Vector2D> trees;
    r.View<C::Resource, C::Owner, C::Transform>().Each(
        [&](ECS::Entity e, const C::Resource& res, const C::Owner& o, const C::Transform& t) {
            if (res.kind == 1 && res.amount > 0 && o.player == 0 && !r.TryGet<C::Building>(e)) trees.push_back(t.position);
        });
    bool camp = false;
    for (const AI::Census::Site& s : c.sites) {
        if (s.unit != u.lumber) continue;
        if (!s.complete || Within(trees, PositionOf(r, s.entity), 5) >= 6) return false;
        camp = true;
    }
    if (!camp) return false;  // the first comes with the other camps
    std::sort(trees.begin(), trees.end(), [&](const C::Vector2D& a, const C::Vector2D& b) {
        const __int128 ga = Gap(a, c.home), gb = Gap(b, c.home);
        return ga != gb ? ga < gb : (a.x.raw != b.x.raw ? a.x.raw < b.x.raw : a.y.raw < b.y.raw);
    });
    for (size_t i = 0; i < trees.size() && i < 400; ++i)
        if (Within(trees, trees[i], 4) >= 12) return BuildNear(world, c, seat, u.lumber, trees[i], 1, 5);
    return false;
}

// Two archery ranges once the second age is in.
bool Ranges(ECS::Simulation& world, const AI::Census& c, uint8_t seat) {
    const Ids& u = Units();
    if (!ECS::Techs::Researched(world.registry, seat, ECS::Techs::kFeudalAge) || Count(c, u.range, false) >= 2) return false;
    if (c.stock[1] < 150) return true;  // the wood is kept for them
    BuildNear(world, c, seat, u.range, c.home, 4, 10);
    return true;
}

// A tended town's unfinished site that no one at home builds gets a builder (one whose builder was
// called off would hold every later building back).
void Resume(ECS::Simulation& world, const AI::Census& c, const State& s, int32_t skip) {
    const ECS::Registry& r = world.registry;
    for (ECS::Entity v : c.villagers) {
        const C::Worker* w = r.TryGet<C::Worker>(v);
        if (w && w->state == 4) return;
    }
    for (const AI::Census::Site& site : c.sites) {
        if (site.complete || site.unit == skip) continue;
        const ECS::Entity b = Builder(r, c);
        const C::Identity* id = r.TryGet<C::Identity>(site.entity);
        if (b == ECS::kNull || !id) return;
        const C::Vector2D p = PositionOf(r, site.entity);
        world.inbox.PushCommand(Core::BuildCommand{ECS::RawOf(b), id->unit, TileOf(p.x), TileOf(p.y), s.seat});
        return;
    }
}

// The census without the builders sent forward, so the town's own work never calls them home.
AI::Census AtHome(const AI::Census& c, const State& s) {
    if (s.forward.empty()) return c;
    AI::Census home = c;
    const auto away = [&](ECS::Entity e) {
        return std::find(s.forward.begin(), s.forward.end(), ECS::RawOf(e)) != s.forward.end();
    };
    home.villagers.erase(std::remove_if(home.villagers.begin(), home.villagers.end(), away), home.villagers.end());
    home.idle.erase(std::remove_if(home.idle.begin(), home.idle.end(), away), home.idle.end());
    return home;
}

} // namespace Parts

using namespace Parts;

bool KindOf(const std::string& name, Kind& kind) {
    static constexpr std::array<std::pair<const char*, Kind>, 8> kNames{
        {{"idle", Kind::Idle}, {"rush", Kind::Rush}, {"walled", Kind::Walled}, {"boom", Kind::Boom},
         {"archers", Kind::Archers}, {"towers", Kind::Towers}, {"raid", Kind::Raid}, {"late", Kind::Late}}};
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
        case Kind::Archers: return "archers";
        case Kind::Towers: return "towers";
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
    const AI::Census all = AI::Take(world.registry, s.seat);
    if (s.kind == Kind::Late) LateShares(world.registry, s.seat, plan);
    const bool horse = s.kind == Kind::Raid || s.kind == Kind::Late;
    const bool aged = ECS::Techs::Researched(world.registry, s.seat, ECS::Techs::kFeudalAge);
    if (horse && Count(all, u.stable, false) == 0 && aged) plan.keepWood = 150;  // the stable's wood
    if (all.villagers.empty() && all.landMilitary.empty()) return;
    if (s.kind == Kind::Towers) TowerRush(world, all, s, tick);
    const AI::Census c = AtHome(all, s);
    if (plan.ranges && aged) plan.shares = {3, 5, 2, 0};  // the archers' wood and gold
    if (s.kind == Kind::Towers && aged) plan.shares = {4, 2, 1, 3};  // the towers' stone
    if (plan.ownFields && aged) plan.enoughFood = 400;                // the age's 500 saved, only villagers eat
    const int villagers = static_cast<int>(c.villagers.size());
    const int room = c.populationCapacity - c.populationUsed;
    const bool saving = (s.kind == Kind::Walled && AgeUp(world, c, s)) || QuickAge(world, c, plan, s) ||
                        (horse && HorseAges(world, c, s, tick));
    // The archers' town holds at 26 until they are sent: the wood goes to the ranges and the bows.
    const int wanted = plan.ranges && !s.sent ? std::min(plan.villagers, 26) : plan.villagers;
    if (villagers < wanted && !saving) Train(world, c, s.seat, u.centre, u.villager, 1);
    const bool boomed = villagers >= plan.barracksVillagers;
    const int soldiers = static_cast<int>(c.landMilitary.size()) - (c.scout != ECS::kNull ? 1 : 0);
    const bool escorting = s.kind == Kind::Towers && !s.forward.empty() && tick < 25 * kMinute;
    if (boomed && !saving && !plan.ranges && !horse && (!escorting || soldiers < plan.militiaCap))
        Train(world, c, s.seat, u.barracks, u.militia, 4);
    // The wood of a field is kept back from the archers.
    if (plan.ranges && aged && c.stock[1] >= 85) Train(world, c, s.seat, u.range, u.archer, 2);
    Gather(world, plan.ownFields ? Rebalanced(world.registry, c, plan) : c, plan, s.seat);
    if (s.kind == Kind::Archers) Skirmish(world, c, plan, s, tick);
    else if (escorting) Escort(world, c, s);
    else if (s.kind == Kind::Raid) Raid(world, c, s, tick);
    else if (s.kind == Kind::Late) LateArmy(world, c, s, tick);
    else Soldiers(world, c, plan, s, tick);
    // One building at a time, the house first when the room runs out.
    if (Building(c, s.kind == Kind::Towers ? u.tower : -1)) {
        if (plan.ownFields) Resume(world, c, s, u.tower);
        return;
    }
    if (room < 4 && c.populationCapacity < c.populationLimit) {
        BuildNear(world, c, s.seat, u.house, c.home, 4, 14);
        return;
    }
    if (s.kind == Kind::Walled && villagers >= 12 && Walls(world, c, s)) return;
    if (plan.ranges && Ranges(world, c, s.seat)) return;
    if (plan.ownFields && (Mill(world, c, s) || Woodline(world, c, s.seat))) return;
    if (boomed && Count(c, u.barracks, false) < plan.barracks) {
        BuildNear(world, c, s.seat, u.barracks, c.home, 4, 10);
        return;
    }
    if (horse && HorseBuildings(world, c, s)) return;
    Camps(world, c, s.seat);
}

} // namespace Opponents
