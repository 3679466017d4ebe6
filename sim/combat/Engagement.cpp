// The combat stage: setting fighters on targets, closing in (chase plans, shared chases, surround spots,
// lanes) and striking; blows and volleys are collected during the walk and carried out after it.
#include "sim/combat/Combat.h"

#include "core/FixedMath.h"
#include "core/Threads.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Nearby.h"
#include "sim/combat/Reach.h"
#include "sim/art/Animation.h"
#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/movement/Turning.h"
#include "sim/UnitService.h"
#include "sim/Registry.h"
#include "sim/Stances.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace ECS::Combat {

using Components::Vector2D;
using Core::Fixed32;

namespace {

constexpr int32_t kTickMs = 16;
constexpr Fixed32 kOne = Fixed32::FromInt(1);
constexpr Fixed32 kShareGap = Fixed32::FromInt(5);      // chases copy and keep paths only beyond this gap
constexpr Fixed32 kShareNear = Fixed32::FromInt(2);     // a copied chase started within this on each axis
constexpr Fixed32 kSurroundGap = Fixed32::FromInt(3);
constexpr Fixed32 kLaneCrowd = Fixed32::FromInt(8);
constexpr Fixed32 kLaneNear = Fixed32::FromInt(6);
constexpr Fixed32 kLaneWidest = Fixed32::FromInt(4);
constexpr int32_t kMostChaseFailures = 2;
constexpr int kNearRings = 32;  // how far round an unreachable goal a chase looks for the nearest tile it can reach
constexpr int32_t kMeleeDeathClass = 22;

int32_t Less16(int32_t ms) { return static_cast<int32_t>(std::max<int64_t>(0, int64_t{ms} - kTickMs)); }

Fixed32 Abs(Fixed32 v) { return v.raw < 0 ? -v : v; }

bool Within(Vector2D a, Vector2D b, Fixed32 d) { return Abs(a.x - b.x) <= d && Abs(a.y - b.y) <= d; }

bool IsBuilding(const Registry& registry, Entity e) { return registry.Has<Components::Building>(e); }

bool BuildingBox(const Registry& registry, Entity e) {
    return registry.Has<Components::Building>(e) && registry.Has<Components::Identity>(e);
}

Lists& ListsOf(Registry& registry) {
    if (Lists* lists = registry.Ctx().Find<Lists>()) return *lists;
    return registry.Ctx().Emplace<Lists>();
}

// 0..599 ms, from the step and the fighter alone, so fighters taking targets together do not strike
// together.
int32_t FirstBlowDelay(const Registry& registry, Entity a) {
    const Events::Log* log = Events::Read(registry);
    const uint64_t step = log ? log->tick : 0;
    uint64_t h = (step * 0xc2b2ae3d27d4eb4full) ^ (uint64_t{RawOf(a)} * 0x9e3779b97f4a7c15ull);
    h ^= h >> 29;
    return static_cast<int32_t>(h % 600);
}

// Lists fighter a under target b, unless it is already.
void List(SetOn& s, Entity a, Entity b) {
    const uint32_t ia = IndexOf(a), ib = IndexOf(b);
    if (ia >= s.under.size()) s.under.resize(ia + 1);
    std::vector<Entity>& under = s.under[ia];
    if (std::find(under.begin(), under.end(), b) != under.end()) return;
    if (under.empty()) s.listed.push_back(ia);
    under.push_back(b);
    if (ib >= s.fighters.size()) {
        s.fighters.resize(ib + 1);
        s.target.resize(ib + 1, kNull);
    }
    if (s.target[ib] == kNull) {
        s.target[ib] = b;
        s.filled.push_back(ib);
    } else if (s.target[ib] != b) {
        s.mixed = 1;
    }
    s.fighters[ib].push_back(a);
}

// Lists every fighter under its target, for the walk about to begin.
void Refill(SetOn& s, const Registry& registry) {
    for (uint32_t i : s.filled) {
        s.fighters[i].clear();
        s.target[i] = kNull;
    }
    for (uint32_t i : s.listed) s.under[i].clear();
    s.filled.clear();
    s.listed.clear();
    s.mixed = 0;
    registry.View<const Components::Combat>().Each([&](Entity e, const Components::Combat& c) {
        if (c.target != kNull) List(s, e, c.target);
    });
}

// Calls f(fighter, its Combat, its Transform) for each fighter other than a with target b, in no order
// that a caller may depend on: what the callers make of them (whether any is near, their sum) is the
// same in every order.
template <class F>
void EachOn(const Registry& registry, const SetOn& s, Entity a, Entity b, F&& f) {
    if (!s.walking || s.mixed || s.walkAll) {
        registry.View<const Components::Combat, const Components::Transform>().Each(
            [&](Entity e, const Components::Combat& c, const Components::Transform& t) {
                if (e != a && c.target == b) f(e, c, t);
            });
        return;
    }
    const uint32_t ib = IndexOf(b);
    if (ib >= s.target.size() || s.target[ib] != b) return;
    const Storage<Components::Combat>* fighters = registry.FindStorage<Components::Combat>();
    const Storage<Components::Transform>* places = registry.FindStorage<Components::Transform>();
    if (!fighters || !places) return;
    for (Entity e : s.fighters[ib]) {
        if (e == a) continue;
        const Components::Combat* c = fighters->TryGet(e);
        if (!c || c->target != b) continue;
        if (const Components::Transform* t = places->TryGet(e)) f(e, *c, *t);
    }
}

// Every fighter other than a set on b, by where it stands or (closing on a walk) where it is going.
void SetOnIt(const Registry& registry, const SetOn& s, Entity a, Entity b, std::vector<Vector2D>& list) {
    list.clear();
    EachOn(registry, s, a, b, [&](Entity e, const Components::Combat& c, const Components::Transform& t) {
        if (c.state == 0) return;
        const Components::Path* path = registry.TryGet<Components::Path>(e);
        if (c.state == 1 && path && path->next < path->waypoints.size()) list.push_back(path->destination);
        else list.push_back(t.position);
    });
}

// Bends the path's inner waypoints sideways, by where the chaser stands in the crowd of chasers of the
// same target, so that a crowd does not funnel into one line.
void KeepLane(const Registry& registry, const Physics::Grid& grid, const SetOn& s, Entity a, Entity b,
              Vector2D from, uint8_t layer, Components::Path& path) {
    if (path.waypoints.size() <= 1) return;
    const Vector2D target = PositionOf(registry, b);
    Vector2D sum = from;
    int64_t n = 1;
    EachOn(registry, s, a, b, [&](Entity, const Components::Combat& c, const Components::Transform& t) {
        if (c.state != 1 || !Within(t.position, from, kLaneCrowd)) return;
        sum.x += t.position.x;
        sum.y += t.position.y;
        ++n;
    });
    if (n < 3) return;
    const Fixed32 count = Fixed32::FromInt(n);
    const Vector2D centre{sum.x / count, sum.y / count};
    const Fixed32 dx = target.x - centre.x, dy = target.y - centre.y;
    const Fixed32 length = Distance(target, centre);
    if (length < kOne) return;
    const Fixed32 ux = dx / length, uy = dy / length;
    const Fixed32 w = std::clamp(-uy * (from.x - centre.x) + ux * (from.y - centre.y), -kLaneWidest, kLaneWidest);
    if (w.raw == 0) return;
    const Fixed32 radius = Navigation::RadiusOf(registry, a);
    Vector2D before = from;
    for (size_t j = 0; j + 1 < path.waypoints.size(); ++j) {
        Vector2D& point = path.waypoints[j];
        const Fixed32 d = Distance(target, point);
        if (d <= kLaneNear) break;
        const Fixed32 f = std::min(kOne, (d - kLaneNear) / Fixed32::FromInt(3));
        const Fixed32 shift = w * f;
        const Vector2D moved{point.x + shift * -uy, point.y + shift * ux};
        if (grid.Passable(layer, Components::TileOf(moved.x), Components::TileOf(moved.y)) &&
            Pathfinding::AStar::BodyClear(grid, before, moved, layer, radius) &&
            Pathfinding::AStar::BodyClear(grid, moved, path.waypoints[j + 1], layer, radius))
            point = moved;
        before = point;
    }
}

// A standing spot round the box, asked once more a spacing farther out when the first answer is crowded.
Pathfinding::StandingSpot SpotRound(const Physics::Grid& grid, const Buildings::Bounds& box, Vector2D from,
                                    Fixed32 standoff, Fixed32 spacing, const std::vector<Vector2D>& taken,
                                    uint8_t layer) {
    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    request.from = from;
    request.reach = standoff;
    request.spacing = spacing;
    request.taken = taken.empty() ? nullptr : taken.data();
    request.takenCount = taken.size();
    request.layer = layer;
    Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
    if (!spot.found && spot.crowded) {
        request.reach = standoff + spacing;
        spot = Pathfinding::FindStandingSpot(grid, request);
    }
    return spot;
}

enum class Goal { AsIs, Moved, Nowhere };

// Where a chase walks. The region labels count every unlocked gate open, while a chaser's search passes
// only the gates that let its player through: a goal beyond another's gate would cost a search its
// whole budget to learn it is out of reach, and end it at the tile it came nearest. So such a goal
// moves to the tile nearest it that the chaser can reach (Nowhere: none near, or the chaser stands on
// it). Goals the labels already part from the chaser are left to the search, which refuses them at once.
Goal ChaseGoal(const Physics::Grid& grid, uint8_t layer, Vector2D from, Vector2D& goal) {
    using Components::TileOf;
    const int fx = TileOf(from.x), fy = TileOf(from.y), gx = TileOf(goal.x), gy = TileOf(goal.y);
    const int here = Pathfinding::PassableRegionAt(grid, fx, fy, layer);
    if (here < 0 || !grid.Passable(layer, gx, gy) || Pathfinding::PassableRegionAt(grid, gx, gy, layer) == here ||
        Pathfinding::RegionAt(grid, fx, fy, layer) != Pathfinding::RegionAt(grid, gx, gy, layer))
        return Goal::AsIs;
    const int t = Pathfinding::NearestInRegion(grid, here, goal, kNearRings, layer);
    if (t < 0 || t == fx + fy * grid.width) return Goal::Nowhere;
    goal = {Fixed32::FromInt(t % grid.width), Fixed32::FromInt(t / grid.width)};
    return Goal::Moved;
}

// Whether the spot a chase of b walks to is asked round the spots of the others set on b.
bool AsksRoundOthers(const Registry& registry, Entity b, bool standsOnIt, Fixed32 gap, Fixed32 reach) {
    return (BuildingBox(registry, b) || !standsOnIt) && gap <= reach + Fixed32::FromInt(3);
}

// Where a chase that does not surround its target walks (goal: the target's place, on entry): a standing
// spot round a building or round a target the chaser cannot stand on, then moved as ChaseGoal moves it;
// false when nowhere.
bool RouteGoal(const Registry& registry, const Physics::Grid& grid, Lists& lists, Entity a, Entity b, Fixed32 gap,
               Fixed32 reach, Vector2D from, uint8_t layer, Fixed32 radius, bool standsOnIt, Vector2D& goal) {
    if (BuildingBox(registry, b) || !standsOnIt) {
        const Vector2D at = goal;
        const Fixed32 half = Fixed32::FromRaw(Fixed32::FromInt(1).raw / 2);
        const Buildings::Bounds box = BuildingBox(registry, b) ? BoxOf(registry, b)
                                                               : Buildings::Bounds{at.x - half, at.y - half, at.x + half, at.y + half};
        const bool hasRules = DefendingRules(registry, a) != nullptr;
        const Fixed32 standoff = reach / Fixed32::FromInt(2) + (hasRules ? radius : Fixed32{});
        const Fixed32 spacing = hasRules ? std::max(radius + radius, half) : half;
        lists.planTaken.clear();
        if (AsksRoundOthers(registry, b, standsOnIt, gap, reach)) SetOnIt(registry, lists.setOn, a, b, lists.planTaken);
        const Pathfinding::StandingSpot spot = SpotRound(grid, box, from, standoff, spacing, lists.planTaken, layer);
        if (spot.found) goal = spot.spot;
    }
    return ChaseGoal(grid, layer, from, goal) != Goal::Nowhere;
}

// Gives the chaser a Path towards its target; false when no route was found.
bool PlanChase(Registry& registry, const Physics::Grid& grid, Lists& lists, Entity a, Entity b,
               const Core::Rules::UnitRules& rules) {
    const Fixed32 gap = Gap(registry, a, b);
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, a));
    const Fixed32 radius = Navigation::RadiusOf(registry, a);
    const Vector2D from = PositionOf(registry, a), at = PositionOf(registry, b);
    const Fixed32 reach = Reach(rules);
    const bool shares = gap > kShareGap;
    if (shares) {
        for (const SharedChase& record : lists.chases) {
            if (record.target != b || record.layer != layer || record.radius < radius ||
                !Within(record.from, from, kShareNear) || record.path.waypoints.empty() ||
                !Pathfinding::AStar::BodyClear(grid, from, record.path.waypoints.front(), layer, radius))
                continue;
            Components::Path path;
            path.waypoints = record.path.waypoints;
            path.destination = record.path.destination;
            path.destinationSet = record.path.destinationSet;
            path.target = b;
            path.range = reach;
            path.next = 0;
            KeepLane(registry, grid, lists.setOn, a, b, from, layer, path);
            registry.EmplaceOrReplace<Components::Path>(a, std::move(path));
            return true;
        }
    }
    const bool targetBuilding = IsBuilding(registry, b);
    const bool standsOnIt = Navigation::CanStand(registry, grid, a, at);
    if (!Shooter(rules) && !targetBuilding && gap <= kSurroundGap && standsOnIt) {
        SetOnIt(registry, lists.setOn, a, b, lists.surroundTaken);
        const Pathfinding::StandingSpot spot = SpotRound(grid, BoxOf(registry, b), from, radius + reach / Fixed32::FromInt(2),
                                                         radius + radius, lists.surroundTaken, layer);
        Vector2D to = spot.spot;
        if (spot.found && ChaseGoal(grid, layer, from, to) == Goal::AsIs) {
            Components::Path path = Navigation::Route(registry, grid, a, from, spot.spot, b, reach);
            if (!path.waypoints.empty()) {
                registry.EmplaceOrReplace<Components::Path>(a, std::move(path));
                return true;
            }
        }
    }
    Vector2D goal = at;
    if (!RouteGoal(registry, grid, lists, a, b, gap, reach, from, layer, radius, standsOnIt, goal)) return false;
    Components::Path path = Navigation::RouteAsked(registry, grid, lists.ahead, a, from, goal, b, reach);
    if (path.waypoints.empty()) return false;
    if (shares) lists.chases.push_back(SharedChase{b, layer, radius, from, path});
    KeepLane(registry, grid, lists.setOn, a, b, from, layer, path);
    registry.EmplaceOrReplace<Components::Path>(a, std::move(path));
    return true;
}

// 388..500 ms, by the 4-tile block the chaser stands in, so neighbouring chasers replan apart.
int32_t ChasePeriod(Vector2D p) {
    const int32_t tx = Components::TileOf(p.x) / 4, ty = Components::TileOf(p.y) / 4;
    const uint32_t mix = static_cast<uint32_t>(ty) * 3u + static_cast<uint32_t>(tx);
    return 500 - 16 * static_cast<int32_t>(mix & 7u);
}

void Chase(Registry& registry, const Physics::Grid& grid, Lists& lists, Entity t, Components::Combat& c,
           const Core::Rules::UnitRules& rules, Fixed32 gap) {
    c.replanMs = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{c.replanMs} - kTickMs));
    Components::Path* path = registry.TryGet<Components::Path>(t);
    const bool active = path && path->next < path->waypoints.size();
    if (active && c.replanMs > 0) return;
    const Vector2D here = PositionOf(registry, t);
    const int32_t period = ChasePeriod(here);
    if (active && path->target == c.target && path->destinationSet) {
        const Vector2D at = PositionOf(registry, c.target);
        const bool targetBuilding = IsBuilding(registry, c.target);
        if (gap > kShareGap && (targetBuilding || Distance(at, path->destination) <= kOne)) {
            c.replanMs = period;
            return;
        }
        if (!targetBuilding && gap > kShareGap) {
            const size_t n = path->waypoints.size();
            const Vector2D from = path->next + 1 == n ? here : path->waypoints[n - 2];
            const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, t));
            if (Navigation::CanStand(registry, grid, t, at) &&
                Pathfinding::AStar::BodyClear(grid, from, at, layer, Navigation::RadiusOf(registry, t))) {
                path->waypoints.back() = at;
                path->destination = at;
                c.replanMs = period;
                return;
            }
        }
    }
    c.replanMs = period;
    if (PlanChase(registry, grid, lists, t, c.target, rules)) {
        c.chaseFailures = 0;
        return;
    }
    if (++c.chaseFailures > kMostChaseFailures) {
        c.chaseFailures = 0;
        Disengage(registry, grid, t, c);
    }
}

// Whether the fighter chases (true) or gives up (false, disengaged) after its stance test.
bool StanceLetsChase(Registry& registry, const Physics::Grid& grid, Entity t, Components::Combat& c,
                     const Core::Rules::UnitRules& rules) {
    if (c.stance == static_cast<uint8_t>(Components::Stance::Hold) ||
        (c.stance == static_cast<uint8_t>(Components::Stance::Defensive) && c.startKept &&
         Distance(PositionOf(registry, t), c.start) > rules.search_radius + rules.search_radius)) {
        Disengage(registry, grid, t, c);
        return false;
    }
    return true;
}

void Close(Registry& registry, const Physics::Grid& grid, Lists& lists, const Look& read, Entity t,
           Components::Combat& c, const Core::Rules::UnitRules& rules, bool building) {
    const Fixed32 gap = Gap(read.Box(t), read.Box(c.target));
    if (InReach(rules, gap, Fixed32{})) {
        c.state = 2;
        registry.Remove<Components::Path>(t);
        return;
    }
    const bool still = building || rules.speed.raw <= 0;
    if (c.ordered) {
        if (!still) Chase(registry, grid, lists, t, c, rules, gap);
        return;
    }
    if (gap <= rules.los) {
        if (still) {
            Disengage(registry, grid, t, c);
            return;
        }
    } else if (Search::Hunts(registry, t)) {
        Disengage(registry, grid, t, c);
        c.searchMs = HuntWait(registry, 1000);
        return;
    } else if (still) {
        Disengage(registry, grid, t, c);
        return;
    }
    if (StanceLetsChase(registry, grid, t, c, rules)) Chase(registry, grid, lists, t, c, rules, gap);
}

// The distance from the point of impact to an entity caught in a blast: from a building's footprint box,
// else between the positions less the entity's body radius.
Fixed32 BlastDistance(const Registry& registry, Entity p, Vector2D at) {
    if (BuildingBox(registry, p)) return BoxOf(registry, p).DistanceFrom(at);
    return Distance(at, PositionOf(registry, p)) - Navigation::RadiusOf(registry, p);
}

void Strike(Registry& registry, const Physics::Grid& grid, Lists& lists, Entity t, Components::Combat& c,
            const Core::Rules::UnitRules& rules) {
    const Entity target = c.target;
    if (Shooter(rules)) {
        lists.volleys.emplace_back(t, target);
        return;
    }
    const int32_t level = LevelOf(registry, grid, t);
    if (const Core::Rules::UnitRules* defender = DefendingRules(registry, target)) {
        const int32_t damage = Damage(rules.attacks.data(), rules.attack_count, *defender);
        lists.blows.push_back(Blow{target, HeightAdjusted(damage, level, LevelOf(registry, grid, target)), t});
    }
    if (rules.blast_width.raw <= 0) return;
    if (rules.unit_class == kMeleeDeathClass) lists.spent.push_back(t);
    if (rules.blast_level > 2) return;
    const Vector2D at = PositionOf(registry, target);
    registry.View<const Components::Transform, const Components::Health>().Each([&](Entity p) {
        if (p == t || p == target || !Alive(registry, p) || Friendly(registry, t, p)) return;
        const Components::Owner* owner = registry.TryGet<Components::Owner>(p);
        if (!(owner && owner->player != 0) && !Hostile(registry, t, p)) return;
        if (BlastDistance(registry, p, at) > rules.blast_width) return;
        const Core::Rules::UnitRules* prules = DefendingRules(registry, p);
        if (!prules) return;
        const int32_t damage = Damage(rules.attacks.data(), rules.attack_count, *prules);
        lists.blows.push_back(Blow{p, HeightAdjusted(damage, level, LevelOf(registry, grid, p)), t});
    });
}

void Striking(Registry& registry, const Physics::Grid& grid, Lists& lists, const Look& read, Entity t,
              Components::Combat& c, const Core::Rules::UnitRules& rules) {
    const bool faced = Turning::Toward(registry, t, PositionOf(registry, c.target), kTickMs);
    if (c.strikeMs < 0) {
        if (!InReach(rules, Gap(read.Box(t), read.Box(c.target)), kDisengageSlack)) {
            c.state = 1;
            c.replanMs = 0;
        } else if (c.cooldownMs < 1 && faced) {
            const int64_t reload = static_cast<int64_t>((static_cast<__int128>(rules.reload.raw) * 1000) >> 32);
            c.cooldownMs = static_cast<int32_t>(std::clamp<int64_t>(reload, 1, INT32_MAX));
            c.strikeMs = 0;
            c.swingMs = 0;
            if (Components::Animation* animation = registry.TryGet<Components::Animation>(t)) {
                const size_t k = Systems::AnimationSystem::kAttack;
                if (animation->graphics[k] >= 0 && animation->frames[k] > 0) {
                    const int64_t frameMs = animation->frameMs[k];
                    c.swingMs = static_cast<int32_t>(std::clamp<int64_t>(animation->frames[k] * frameMs, 0, INT32_MAX));
                    c.strikeMs = static_cast<int32_t>(std::clamp<int64_t>(frameMs * rules.frame_delay, 0, INT32_MAX));
                    animation->restart = 1;
                }
            }
        }
        return;
    }
    if (c.strikeMs > kTickMs) {
        c.strikeMs -= kTickMs;
        return;
    }
    c.strikeMs = -1;
    Strike(registry, grid, lists, t, c, rules);
}

// The walk-on point of an ordered fighter whose target vanished: appended to its walk.
void WalkOn(Registry& registry, Entity t, Vector2D point) {
    Components::Path* path = registry.TryGet<Components::Path>(t);
    if (!path) path = &registry.Emplace<Components::Path>(t);
    if (path->next >= path->waypoints.size()) {
        path->waypoints.clear();
        path->next = 0;
    }
    path->waypoints.push_back(point);
    path->destinationSet = 1;
    path->target = kNull;
    path->range = Fixed32{};
    path->reroutes = 0;
    path->detours = 0;
    path->destination = point;
}

// The storages and the setup every fighter's first tests read, found once a step. A storage missing then
// may be made by a fighter's walk: its look-ups go through the registry.
struct FighterLook {
    const Storage<Components::Dying>* dying = nullptr;
    const Storage<Components::Health>* health = nullptr;
    const Storage<Components::Path>* paths = nullptr;
    const Storage<Components::Owner>* owners = nullptr;
    const Core::GameSetup* setup = nullptr;
    Look read;  // the boxes and rules the fighters ask of each other

    explicit FighterLook(const Registry& registry)
        : dying(registry.FindStorage<Components::Dying>()), health(registry.FindStorage<Components::Health>()),
          paths(registry.FindStorage<Components::Path>()), owners(registry.FindStorage<Components::Owner>()),
          setup(SetupIn(registry)), read(registry) {}

    // Sent, from the storages found.
    bool Sent(const Registry& registry, Entity e) const {
        const Components::Owner* owner = TryGetThrough(registry, owners, e);
        return SentWith(TryGetThrough(registry, paths, e), owner ? owner->player : 0, setup);
    }
    // Whether a and b have owners (0 without an Owner) that differ and Friendly holds: owners that
    // differ are never both missing nor equal, which leaves Friendly's stance, each Owner read once.
    bool OtherFriend(const Registry& registry, Entity a, Entity b) const {
        const Components::Owner* oa = TryGetThrough(registry, owners, a);
        const Components::Owner* ob = TryGetThrough(registry, owners, b);
        const uint8_t pa = oa ? oa->player : 0, pb = ob ? ob->player : 0;
        return pa != pb && Diplomacy::StanceOf(registry, pa, pb) == 0;
    }
};

void Fighter(Registry& registry, Physics::Grid& grid, Lists& lists, const Nearby::Buckets& buckets, const FighterLook& look,
             Entity t, Components::Combat& c) {
    if (TryGetThrough(registry, look.dying, t)) return;
    const Components::Health* health = TryGetThrough(registry, look.health, t);
    if (!health || health->hitPoints < 1) return;
    c.cooldownMs = Less16(c.cooldownMs);
    c.swingMs = Less16(c.swingMs);
    // An idle fighter on a walk its player sent it on neither looks round nor gives anything up; found
    // before its rules, since a marching army is mostly such.
    if (c.state == 0 && look.Sent(registry, t)) return;
    const Core::Rules::UnitRules* rules = look.read.Fighting(t);
    if (!rules || rules->attack_count <= 0) return;
    const bool building = IsBuilding(registry, t);

    if (c.state != 0 && !Alive(registry, c.target)) {
        const bool follow = c.state == 1 && c.ordered == 1 && c.stance != static_cast<uint8_t>(Components::Stance::Defensive);
        bool known = true;
        Vector2D last{};
        if (registry.Valid(c.target) && registry.Has<Components::Transform>(c.target)) {
            last = PositionOf(registry, c.target);
        } else if (const Components::Path* path = registry.TryGet<Components::Path>(t); path && path->destinationSet) {
            last = path->destination;
        } else {
            known = false;
        }
        Disengage(registry, grid, t, c);
        if (known) {
            if (follow) WalkOn(registry, t, last);
            if (Search::Hunts(registry, t)) c.searchMs = 0;
        }
    }
    // A target of the fighter's own owner (a converted one, say) is kept.
    if (c.state != 0 && look.OtherFriend(registry, t, c.target)) Disengage(registry, grid, t, c);
    if (building) {
        const auto [primary, secondary] = Missiles::VolleyOf(registry, t);
        if (primary == 0 && secondary == 0) {
            if (c.state != 0) Disengage(registry, grid, t, c);
            return;
        }
    }
    switch (c.state) {
    case 1: Close(registry, grid, lists, look.read, t, c, *rules, building); break;
    case 2: Striking(registry, grid, lists, look.read, t, c, *rules); break;
    case 0: LookAround(registry, grid, t, c, *rules, buckets); break;
    default: break;
    }
}

// Whether the fighter's turn of the walk is expected to route a chase beyond the share gap, and where
// to: its turn's tests read for what the walk will find, where nothing before it in the walk can change
// them but deaths and targets taken, which the routes taken from a plan are checked against. A wrong
// guess costs a search, never a different route (Navigation::RouteAsked).
bool ForeseeChase(const Registry& registry, const Physics::Grid& grid, Lists& lists, const FighterLook& look, Entity t,
                  const Components::Combat& c, ForeseenChase& f) {
    if (c.state != 1 || TryGetThrough(registry, look.dying, t)) return false;
    const Components::Health* health = TryGetThrough(registry, look.health, t);
    if (!health || health->hitPoints < 1 || !Alive(registry, c.target)) return false;
    const Core::Rules::UnitRules* rules = look.read.Fighting(t);
    if (!rules || rules->attack_count <= 0 || rules->speed.raw <= 0 || IsBuilding(registry, t)) return false;
    if (look.OtherFriend(registry, t, c.target)) return false;
    const Fixed32 gap = Gap(look.read.Box(t), look.read.Box(c.target));
    if (gap <= kShareGap || InReach(*rules, gap, Fixed32{})) return false;
    if (!c.ordered) {
        if (gap > rules->los && Search::Hunts(registry, t)) return false;
        if (c.stance == static_cast<uint8_t>(Components::Stance::Hold) ||
            (c.stance == static_cast<uint8_t>(Components::Stance::Defensive) && c.startKept &&
             Distance(PositionOf(registry, t), c.start) > rules->search_radius + rules->search_radius))
            return false;
    }
    const Components::Path* path = TryGetThrough(registry, look.paths, t);
    const bool active = path && path->next < path->waypoints.size();
    if (active && int64_t{c.replanMs} - kTickMs > 0) return false;
    const Vector2D from = PositionOf(registry, t), at = PositionOf(registry, c.target);
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, t));
    const Fixed32 radius = Navigation::RadiusOf(registry, t);
    if (active && path->target == c.target && path->destinationSet) {
        if (IsBuilding(registry, c.target) || Distance(at, path->destination) <= kOne) return false;
        const size_t n = path->waypoints.size();
        const Vector2D last = path->next + 1 == n ? from : path->waypoints[n - 2];
        if (Navigation::CanStand(registry, grid, t, at) && Pathfinding::AStar::BodyClear(grid, last, at, layer, radius))
            return false;
    }
    const Fixed32 reach = Reach(*rules);
    const bool standsOnIt = Navigation::CanStand(registry, grid, t, at);
    if (AsksRoundOthers(registry, c.target, standsOnIt, gap, reach)) return false;
    f = ForeseenChase{};
    f.chaser = t;
    f.target = c.target;
    f.layer = layer;
    f.radius = radius;
    f.from = from;
    f.goal = at;
    return RouteGoal(registry, grid, lists, t, c.target, gap, reach, from, layer, radius, standsOnIt, f.goal);
}

// The chases the walk will route beyond the share gap, foreseen in the walk's order, and the routes of
// those that will search rather than share searched on the pool before it. Whether a chase shares is
// known once the chases before it within the share's reach are: each run searches those whose sharing
// is then known not to happen, and the next tells apart the ones after them. One thread searches
// nothing ahead.
void SearchChasesAhead(Registry& registry, const Physics::Grid& grid, Lists& lists, const FighterLook& look) {
    constexpr int kMostRuns = 6;
    constexpr size_t kFewestAhead = 8;
    Navigation::RoutesAhead& ahead = lists.ahead;
    ahead.searched = false;
    ahead.asks.clear();
    if (Core::Threads::Count() < 2) return;
    std::vector<ForeseenChase>& chases = lists.foreseen;
    chases.clear();
    registry.View<const Components::Combat, const Components::Transform>().Each(
        [&](Entity t, const Components::Combat& c, const Components::Transform&) {
            ForeseenChase f;
            if (ForeseeChase(registry, grid, lists, look, t, c, f)) chases.push_back(f);
        });
    // A few chases cost less searched in the walk than a pool run's hand-over; a crowd's replan gains.
    if (chases.size() < kFewestAhead) return;
    Navigation::RoutesAhead& round = lists.round;
    for (int run = 0; run < kMostRuns; ++run) {
        round.asks.clear();
        for (size_t j = 0; j < chases.size(); ++j) {
            ForeseenChase& f = chases[j];
            if (f.fate != 0) continue;
            bool unknown = false, shares = false;
            for (size_t k = 0; k < j && !shares; ++k) {
                const ForeseenChase& e = chases[k];
                if (e.target != f.target || e.layer != f.layer || e.radius < f.radius || !Within(e.from, f.from, kShareNear) ||
                    e.fate == 1)
                    continue;
                if (e.fate != 3) unknown = true;
                else shares = e.routed && Pathfinding::AStar::BodyClear(grid, f.from, e.front, f.layer, f.radius);
            }
            if (shares) {
                f.fate = 1;
            } else if (!unknown) {
                f.fate = 2;
                Navigation::RouteAsk& ask = round.asks.emplace_back();
                ask.mover = f.chaser;
                ask.target = f.target;
                ask.from = f.from;
                ask.to = f.goal;
            }
        }
        if (round.asks.empty() || !Navigation::SearchRoutesAhead(registry, grid, round)) break;
        if (ahead.searched && (round.survey != ahead.survey || round.serial != ahead.serial || round.edits != ahead.edits ||
                               round.changes != ahead.changes))
            break;
        for (ForeseenChase& f : chases) {
            if (f.fate != 2) continue;
            const auto at = std::lower_bound(round.asks.begin(), round.asks.end(), RawOf(f.chaser),
                                             [](const Navigation::RouteAsk& a, uint32_t raw) { return RawOf(a.mover) < raw; });
            if (at == round.asks.end() || at->mover != f.chaser) break;
            f.fate = 3;
            f.routed = at->found.waypoints.empty() ? 0 : 1;
            if (f.routed) f.front = at->found.waypoints.front();
        }
        ahead.survey = round.survey;
        ahead.serial = round.serial;
        ahead.edits = round.edits;
        ahead.changes = round.changes;
        ahead.searched = true;
        std::move(round.asks.begin(), round.asks.end(), std::back_inserter(ahead.asks));
    }
    std::stable_sort(ahead.asks.begin(), ahead.asks.end(),
                     [](const Navigation::RouteAsk& a, const Navigation::RouteAsk& b) { return RawOf(a.mover) < RawOf(b.mover); });
}

} // namespace

int32_t HuntWait(Registry& registry, int32_t base) {
    HuntRandom* random = registry.Ctx().Find<HuntRandom>();
    if (!random) random = &registry.Ctx().Emplace<HuntRandom>(HuntRandom{1});
    uint64_t s = random->state;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    random->state = s;
    const uint64_t draw = s * 0x2545f4914f6cdd1dull;
    const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(base));
    const uint64_t spread = b >> 1;
    return static_cast<int32_t>(((b * 3) >> 2) + (spread ? draw % spread : 0));
}

void Disengage(Registry& registry, const Physics::Grid& grid, Entity t, Components::Combat& c) {
    c.ordered = 0;
    c.target = kNull;
    c.state = 0;
    c.strikeMs = -1;
    if (c.stance != static_cast<uint8_t>(Components::Stance::Defensive) || !c.startKept || IsBuilding(registry, t))
        return;
    const Vector2D here = PositionOf(registry, t);
    if (Distance(here, c.start) <= kOne) return;
    Components::Path path = Navigation::Route(registry, grid, t, here, c.start, kNull, Fixed32{});
    if (!path.waypoints.empty()) registry.EmplaceOrReplace<Components::Path>(t, std::move(path));
}

void Engage(Registry& registry, Entity a, Entity b, bool ordered) {
    Components::Combat* c = registry.TryGet<Components::Combat>(a);
    if (!c || a == b || !registry.Valid(b)) return;
    if (c->startKept == 0 || c->state == 0) {
        c->start = PositionOf(registry, a);
        c->startKept = 1;
    }
    if (b != c->target) c->cooldownMs = std::max(c->cooldownMs, FirstBlowDelay(registry, a));
    c->ordered = ordered ? 1 : 0;
    c->target = b;
    if (Lists* lists = registry.Ctx().Find<Lists>(); lists && lists->setOn.walking) List(lists->setOn, a, b);
    c->replanMs = 0;
    c->strikeMs = -1;
    if (const Core::Rules::UnitRules* rules = FightingRules(registry, a)) {
        const Fixed32 gap = Gap(registry, a, b);
        const bool inReach = Shooter(*rules) && rules->max_range.raw > 0
                                 ? gap <= rules->max_range && gap >= rules->min_range
                                 : gap <= Reach(*rules);
        c->state = inReach ? 2 : 1;
        if (inReach) registry.Remove<Components::Path>(a);
    } else {
        c->state = 1;
    }
    const Components::Owner* owner = registry.TryGet<Components::Owner>(b);
    if (owner && owner->player >= 1 && owner->player <= 8 && ComputerSeat(registry, owner->player) &&
        !Friendly(registry, b, a)) {
        Warnings* warnings = registry.Ctx().Find<Warnings>();
        if (!warnings) warnings = &registry.Ctx().Emplace<Warnings>();
        warnings->pairs.emplace_back(b, a);
    }
}

void FirstLook(Registry& registry, Entity entity) {
    Components::Combat* c = registry.TryGet<Components::Combat>(entity);
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!c || !identity || identity->unit == 48) return;
    const Core::Rules::UnitRules* rules =
        Players::UnitOf(registry, Players::RulesPlayer(registry, entity), identity->unit);
    if (rules && rules->unit_class == 10) c->searchMs = HuntWait(registry, 6000);
}

void Update(Registry& registry, Physics::Grid& grid, int /*ms: always the step length*/) {
    if (Warnings* warnings = registry.Ctx().Find<Warnings>(); warnings && !warnings->pairs.empty()) {
        const std::vector<std::pair<Entity, Entity>> alarms = std::move(warnings->pairs);
        warnings->pairs.clear();
        for (const auto& [victim, attacker] : alarms) Warn(registry, grid, victim, attacker);
    }
    Lists& lists = ListsOf(registry);
    lists.blows.clear();
    lists.volleys.clear();
    lists.spent.clear();
    Nearby::Buckets& buckets = Nearby::Of(registry);
    Nearby::Build(buckets, registry, grid);
    lists.chases.clear();

    const FighterLook look(registry);
    Refill(lists.setOn, registry);
    SearchChasesAhead(registry, grid, lists, look);
    lists.setOn.walking = 1;
    registry.View<Components::Combat, Components::Transform>().Each(
        [&](Entity t, Components::Combat& c, Components::Transform&) { Fighter(registry, grid, lists, buckets, look, t, c); });
    lists.setOn.walking = 0;
    lists.ahead.searched = false;

    for (const auto& [shooter, target] : lists.volleys) {
        if (!registry.Valid(shooter) || !Alive(registry, target)) continue;
        const Core::Rules::UnitRules* rules = FightingRules(registry, shooter);
        if (!rules) continue;
        const Core::Rules::UnitRules fighting = *rules;  // launches add entities; keep the rules as they were
        const uint8_t player = Players::RulesPlayer(registry, shooter);
        const auto [primary, secondary] = Missiles::VolleyOf(registry, shooter);
        if (primary > 0) {
            if (const Core::Rules::UnitRules* p = Players::UnitOf(registry, player, fighting.projectile)) {
                const Core::Rules::UnitRules projectile = *p;
                for (int32_t i = 0; i < primary; ++i)
                    Missiles::LooseOne(registry, shooter, target, fighting, fighting.projectile, projectile);
            }
        }
        if (secondary > 0) {
            const int32_t unit = fighting.secondary_projectile >= 0 ? fighting.secondary_projectile : fighting.projectile;
            if (const Core::Rules::UnitRules* p = Players::UnitOf(registry, player, unit)) {
                const Core::Rules::UnitRules projectile = *p;
                for (int32_t i = 0; i < secondary; ++i) Missiles::LooseOne(registry, shooter, target, fighting, unit, projectile);
            }
        }
    }
    for (const Blow& blow : lists.blows) Hurt(registry, grid, blow.target, blow.damage, blow.attacker, -1);
    for (Entity e : lists.spent)
        if (Alive(registry, e)) Mortality::Kill(registry, grid, e);

    lists.resuming.clear();
    registry.View<Components::Interrupted, Components::Worker>().Each([&](Entity e) {
        const Components::Combat* c = registry.TryGet<Components::Combat>(e);
        const Components::Path* path = registry.TryGet<Components::Path>(e);
        if ((!c || c->state == 0) && (!path || path->destinationSet == 0)) lists.resuming.push_back(e);
    });
    for (Entity e : lists.resuming) {
        const Components::Interrupted memory = registry.Get<Components::Interrupted>(e);
        registry.Remove<Components::Interrupted>(e);
        Orders::GoBackToWork(registry, grid, e, memory.target, memory.site);
    }
}

} // namespace ECS::Combat
