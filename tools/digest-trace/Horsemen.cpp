#include "tools/digest-trace/OpponentParts.h"

#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/match/Techs.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace Opponents::Parts {
namespace {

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

} // namespace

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

} // namespace Opponents::Parts
