#include "sim/movement/Movement.h"

#include "core/FixedMath.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/ArtComponents.h"
#include "sim/UnitComponents.h"
#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <optional>

namespace ECS::Systems::MovementSystem {

namespace {

using Components::Path;
using Components::Vector2D;
using Core::Fixed32;
using Navigation::Body;
using Navigation::Traffic;

constexpr int64_t kDefaultStep = 0x346DC5D;                    // 0.8 tiles a second over 16 ms
constexpr Fixed32 kCornerCut = Fixed32::FromInt(1);
constexpr Fixed32 kSlack = Fixed32::FromRaw(0x51EB851);         // 0.02 tiles
constexpr Fixed32 kSeparation = Fixed32::FromRaw(0xC0000000);   // 0.75
constexpr Fixed32 kLattice = Fixed32::FromRaw(0xB3333333);      // 0.7 tiles
constexpr int kDetourRings = 4;
constexpr uint8_t kMostReroutes = 4;
constexpr uint8_t kMostDetours = 4;
constexpr size_t kAhead = 4;

Fixed32 Abs(Fixed32 v) { return v.raw < 0 ? -v : v; }
Fixed32 Length(Fixed32 x, Fixed32 y) { return Core::FixedMath::Sqrt(x * x + y * y); }

// A per-second rate over one 16 ms step: raw x 16 / 1000, truncated.
Fixed32 PerStep(Fixed32 perSecond) {
    // Any rate of the tables: the product fits 64 bits and truncates alike.
    constexpr int64_t kNarrow = int64_t{1} << 59;
    if (perSecond.raw > -kNarrow && perSecond.raw < kNarrow) return Fixed32::FromRaw(perSecond.raw * 16 / 1000);
    return Fixed32::FromRaw(static_cast<int64_t>(static_cast<__int128>(perSecond.raw) * 16 / 1000));
}

// fn(body) for the bodies of the 3 x 3 tiles round (tx, ty), rows of ascending y, index order within.
template <class Fn>
void Around(const Traffic& traffic, int tx, int ty, Fn&& fn) {
    const int left = std::max(tx - 1, 0), right = std::min(tx + 1, traffic.width - 1);
    if (left > right) return;
    for (int y = std::max(ty - 1, 0); y <= std::min(ty + 1, traffic.height - 1); ++y) {
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(traffic.width);
        const int end = traffic.first[base + static_cast<size_t>(right) + 1];
        for (int i = traffic.first[base + static_cast<size_t>(left)]; i < end; ++i)
            if (!fn(traffic.bodies[static_cast<size_t>(i)])) return;
    }
}

// Within 2^13 tiles of the origin no difference of two coordinates, nor its square, wraps: there the
// shortcuts below can tell exactly which bodies the plain tests would refuse. Elsewhere (a hostile save)
// every body is tested as before.
constexpr int64_t kSane = int64_t{1} << 45;
constexpr int64_t kSaneRadius = int64_t{16} << 32;
constexpr int64_t kSaneReach = 2 * kSaneRadius;

bool Sane(Vector2D p) { return p.x.raw > -kSane && p.x.raw < kSane && p.y.raw > -kSane && p.y.raw < kSane; }

// The walker's radius plus the widest body's: no body's test reaches further. Negative (test them all)
// for radii out of the ordinary.
Fixed32 ReachOf(Fixed32 radius, const Traffic& traffic) {
    if (radius.raw <= -kSaneRadius || radius.raw >= kSaneRadius || traffic.widest.raw >= kSaneRadius) return Fixed32::FromRaw(-1);
    return radius + traffic.widest;
}

// Around for tests that refuse every body not nearer than `reach` to p on both axes: only the tiles that
// can hold a nearer one are read, in Around's order. `reach` bounds the test's own reach from above.
template <class Fn>
void Near(const Traffic& traffic, Vector2D p, Fixed32 reach, Fn&& fn) {
    const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
    if (!Sane(p) || reach.raw < 0 || reach.raw >= kSaneReach) return Around(traffic, tx, ty, fn);
    // A tile holds the coordinates [t - 1/2, t + 1/2): a body nearer than reach lies in a tile between
    // those of p - reach and p + reach.
    const int left = std::max({tx - 1, 0, Components::TileOf(p.x - reach)});
    const int right = std::min({tx + 1, traffic.width - 1, Components::TileOf(p.x + reach)});
    if (left > right) return;
    const int top = std::max({ty - 1, 0, Components::TileOf(p.y - reach)});
    const int bottom = std::min({ty + 1, traffic.height - 1, Components::TileOf(p.y + reach)});
    for (int y = top; y <= bottom; ++y) {
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(traffic.width);
        const int end = traffic.first[base + static_cast<size_t>(right) + 1];
        for (int i = traffic.first[base + static_cast<size_t>(left)]; i < end; ++i)
            if (!fn(traffic.bodies[static_cast<size_t>(i)])) return;
    }
}

// Whether a walker at o that moves at most s this step can touch a body standing within reach of the
// destination (both reaches at most `reach`). Each leg's true length is under three times the root the
// walk subtracts, so the places it tests lie within 3s of o (4s allowed). True unless ruled out.
bool MayTouchNear(Vector2D o, const Path& path, Fixed32 s, Fixed32 reach) {
    if (!Sane(o) || !Sane(path.destination) || reach.raw < 0 || reach.raw >= kSaneReach) return true;
    // Only the waypoints the walk can reach this step: it cannot arrive at a sane one 4s or more from o
    // on either axis, so it never heads for those after it.
    const bool bounded = s.raw >= 0 && s.raw < (int64_t{1} << 60);
    for (uint64_t k = path.next; k < path.waypoints.size(); ++k) {
        const Vector2D w = path.waypoints[k];
        if (!Sane(w)) return true;
        const int64_t wx = w.x.raw - o.x.raw, wy = w.y.raw - o.y.raw;
        if (bounded && std::max(wx < 0 ? -wx : wx, wy < 0 ? -wy : wy) >= s.raw * 4) break;
    }
    if (!bounded) {
        const __int128 dx = static_cast<__int128>(o.x.raw) - path.destination.x.raw;
        const __int128 dy = static_cast<__int128>(o.y.raw) - path.destination.y.raw;
        const __int128 apart = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        return apart < static_cast<__int128>(s.raw) * 4 + static_cast<__int128>(reach.raw) * 2;
    }
    // Both points sane, the reach below 2^37 and s below 2^60: 64 bits hold every term.
    const int64_t dx = o.x.raw - path.destination.x.raw, dy = o.y.raw - path.destination.y.raw;
    const int64_t apart = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    return apart < s.raw * 4 + reach.raw * 2;
}

// The box's distance d from p is 0, or d + kSlack <= range; no root taken.
bool Arrived(const Buildings::Bounds& box, Vector2D p, Fixed32 range) {
    const bool reaches = range.raw >= INT64_MIN + kSlack.raw && range - kSlack > Fixed32{};
    return box.Within(p, reaches ? range - kSlack : Fixed32{});
}

void EndWalk(Path& path) {
    path.waypoints.clear();
    path.target = kNull;
    path.next = 0;
    path.reroutes = 0;
    path.destinationSet = 0;
    path.sent = 0;
}

// The push of one body nearer than t to a walker that moved by m: kept out of the walk's look at its
// neighbours, of which most are further off, so that the look stays small.
[[gnu::noinline]] void Repel(Vector2D& push, Entity e, Entity other, Fixed32 dx, Fixed32 dy, Fixed32 t, Vector2D m) {
    const Fixed32 gap = Length(dx, dy);
    if (gap.raw > 0) {
        push.x += (dx * (t - gap)) / gap;
        push.y += (dy * (t - gap)) / gap;
    } else if (const Fixed32 mLength = Length(m.x, m.y); mLength.raw > 0) {
        // Bodies exactly on top of one another go opposite ways, decided by id.
        if (RawOf(e) < RawOf(other)) {
            push.x += (-m.y * t) / mLength;
            push.y += (m.x * t) / mLength;
        } else {
            push.x += (m.y * t) / mLength;
            push.y += (-m.x * t) / mLength;
        }
    }
}

struct Walker {
    Entity entity = kNull;
    const Core::Rules::UnitRules* rules = nullptr;
    uint8_t layer = 0;
    Fixed32 radius;
};

// A free point on the 0.7-tile lattice round the destination, nearest p on the first ring that has one.
std::optional<Vector2D> FreeSpot(const Registry& registry, const Physics::Grid& grid, const Traffic& traffic,
                                 const Walker& w, Vector2D destination, Vector2D p) {
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, w.entity));
    for (int k = 1; k <= kDetourRings; ++k) {
        std::optional<Vector2D> best;
        Fixed32 bestDistance;
        for (int i = -k; i <= k; ++i) {
            for (int j = -k; j <= k; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != k) continue;
                const Vector2D point{destination.x + Fixed32::FromInt(i) * kLattice,
                                     destination.y + Fixed32::FromInt(j) * kLattice};
                const int tx = Components::TileOf(point.x), ty = Components::TileOf(point.y);
                if (!grid.OnMap(tx, ty) || !Navigation::CanStand(registry, grid, w.entity, point)) continue;
                bool taken = false;
                Around(traffic, tx, ty, [&](const Body& b) {
                    if (b.moving || b.entity == w.entity) return true;
                    const Fixed32 reach = w.radius + b.radius;
                    taken = Abs(point.x - b.position.x) < reach && Abs(point.y - b.position.y) < reach;
                    return !taken;
                });
                if (taken || !Pathfinding::AStar::MiddleClear(grid, p, point, layer)) continue;
                const Fixed32 d = Length(point.x - p.x, point.y - p.y);
                if (!best || d < bestDistance) {
                    best = point;
                    bestDistance = d;
                }
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

// The storages and the players' rules every walk reads, found once a step.
struct Looks {
    const Storage<Components::Identity>* identities = nullptr;
    const Players::RulesLook* players = nullptr;
    const Combat::Look* combat = nullptr;  // the targets' boxes
};

// One walker's step as the steps of Walk below share it: what it read at the start and what it has
// done so far.
struct Stride {
    Walker w;
    bool usable = false;                      // identity, owner and rules all found
    Vector2D o;                               // where the walker stood
    std::optional<Buildings::Bounds> goal;    // the target's box grown by the walker's radius
    const Body* occupant = nullptr;           // a body standing on the destination
    Vector2D p;                               // where it stands now
    Vector2D d{};                             // the last leg it walked, for its facing
    bool arrived = false, blocked = false, touched = false;
};

// st as a fresh Stride would have it, for the fields a walk may read before it writes them: one record
// serves every walker of the step, since clearing the whole of it for each walker took about a tenth of
// the movement stage.
void Renew(Stride& st) {
    st.goal.reset();
    st.occupant = nullptr;
    st.d = Vector2D{};
    st.arrived = st.blocked = st.touched = false;
}

// 2. Which walker this is: its rules, its layer (owner and terrain) and its radius.
void ReadBody(const Physics::Grid& grid, const Looks& looks, Entity e, Stride& st) {
    Walker& w = st.w;
    w.entity = e;
    const Components::Identity* identity = looks.identities ? looks.identities->TryGet(e) : nullptr;
    const Components::Owner* owner = looks.players->owners ? looks.players->owners->TryGet(e) : nullptr;
    w.rules = identity ? looks.players->Unit(looks.players->Player(e, owner), identity->unit) : nullptr;
    w.layer = static_cast<uint8_t>(((owner ? owner->player : 0) << 3) |
                                   (w.rules ? (grid.LayerOf(w.rules->terrain_restriction) & 7) : 0));
    w.radius = w.rules ? w.rules->size_x : Fixed32{};
    st.usable = identity && owner && w.rules;
}

// 3. Whether the walker may skip the waypoint it is about to reach for the one after.
void CutCorner(const Physics::Grid& grid, Path& path, const Stride& st) {
    const Vector2D o = st.o;
    if (path.next + 1 < path.waypoints.size()) {
        const Vector2D at = path.waypoints[path.next];
        if (Core::FixedMath::LengthBelow(at.x - o.x, at.y - o.y, kCornerCut + Fixed32::FromRaw(1)) &&
            Pathfinding::AStar::BodyClear(grid, o, path.waypoints[path.next + 1], st.w.layer, st.w.radius))
            ++path.next;
    }
}

// 4. How far the walker goes this step (tiles).
Fixed32 StepOf(const Path& path, const Stride& st) {
    Fixed32 s = st.usable ? PerStep(std::max(st.w.rules->speed, Fixed32{})) : Fixed32::FromRaw(kDefaultStep);
    if (path.speedCap.raw > 0) s = std::min(s, PerStep(path.speedCap));
    return s;
}

// 5. What ends the walk early: the target's box, or a body standing on the destination.
void FindGoal(Registry& registry, const Traffic* traffic, const Looks& looks, const Path& path, Entity e, Fixed32 s,
              Stride& st) {
    const Walker& w = st.w;
    const Vector2D o = st.o;
    if (path.target != kNull && registry.Valid(path.target) && registry.Has<Components::Transform>(path.target)) {
        Buildings::Bounds box = looks.combat->Box(path.target);
        box.minX -= w.radius;
        box.minY -= w.radius;
        box.maxX += w.radius;
        box.maxY += w.radius;
        st.goal = box;
    } else if (traffic && MayTouchNear(o, path, s, ReachOf(w.radius, *traffic))) {
        Near(*traffic, path.destination, ReachOf(w.radius, *traffic), [&](const Body& b) {
            if (b.entity == e) return true;
            const Fixed32 reach = w.radius + b.radius;
            const Fixed32 dx = path.destination.x - b.position.x, dy = path.destination.y - b.position.y;
            if (Abs(dx) < reach && Abs(dy) < reach && Core::FixedMath::LengthBelow(dx, dy, reach)) {
                st.occupant = &b;
                return false;
            }
            return true;
        });
    }
}

// 6. Where s tiles along the waypoints take the walker, and whether it arrived or was blocked on the way.
void Advance(const Physics::Grid& grid, Path& path, Fixed32 s, Stride& st) {
    const Walker& w = st.w;
    const std::optional<Buildings::Bounds>& goal = st.goal;
    const Body* occupant = st.occupant;
    Vector2D& p = st.p;
    Vector2D& d = st.d;
    p = st.o;
    Fixed32 budget = s;
    while (budget.raw > 0) {
        if (path.next >= path.waypoints.size()) break;
        if (goal && Arrived(*goal, p, path.range)) {
            st.arrived = true;
            break;
        }
        if (occupant) {
            const Fixed32 reach = w.radius + occupant->radius;
            if (Abs(p.x - occupant->position.x) <= reach && Abs(p.y - occupant->position.y) <= reach) {
                st.arrived = st.touched = true;
                break;
            }
        }
        const Vector2D wp = path.waypoints[path.next];
        const Vector2D v{wp.x - p.x, wp.y - p.y};
        const Fixed32 dist = Length(v.x, v.y);
        if (dist.raw == 0) {
            if (!Pathfinding::AStar::MiddleClear(grid, p, wp, w.layer)) {
                st.blocked = true;
                break;
            }
            ++path.next;
            continue;
        }
        if (budget < dist) {
            const Vector2D q{p.x + (v.x * budget) / dist, p.y + (v.y * budget) / dist};
            if (Pathfinding::AStar::MiddleClear(grid, p, q, w.layer)) {
                p = q;
                d = v;
            } else {
                st.blocked = true;
            }
            break;
        }
        if (!Pathfinding::AStar::MiddleClear(grid, p, wp, w.layer)) {
            st.blocked = true;
            break;
        }
        budget -= dist;
        p = wp;
        d = v;
        ++path.next;
        if (budget.raw == 0) break;
    }
}

// 7. Where the bodies the walker came too near push it, never back along its move nor further than it moved.
void Separate(const Physics::Grid& grid, const Traffic& traffic, const Path& path, Entity e, Stride& st) {
    const Walker& w = st.w;
    const Vector2D o = st.o;
    Vector2D& p = st.p;
    const Vector2D m{p.x - o.x, p.y - o.y};
    Vector2D push{};
    const Fixed32 reach = ReachOf(w.radius, traffic);
    Near(traffic, p, reach.raw < 0 ? reach : reach * kSeparation, [&](const Body& b) {
        if (b.entity == e || b.entity == path.target) return true;
        const Fixed32 t = (w.radius + b.radius) * kSeparation;
        const Fixed32 dx = p.x - b.position.x, dy = p.y - b.position.y;
        if (!(Abs(dx) < t && Abs(dy) < t) || !Core::FixedMath::LengthBelow(dx, dy, t)) return true;
        Repel(push, e, b.entity, dx, dy, t, m);
        return true;
    });
    // The move's length only for a walker pushed: most are not.
    const Fixed32 mLength = push == Vector2D{} ? Fixed32{} : Length(m.x, m.y);
    if (!(push == Vector2D{}) && mLength.raw > 0) {
        const Vector2D u{m.x / mLength, m.y / mLength};
        const Fixed32 k = push.x * u.x + push.y * u.y;
        if (k.raw < 0) {
            push.x -= u.x * k;
            push.y -= u.y * k;
            const Fixed32 g = Length(push.x, push.y);
            const Fixed32 missing = -k - g;
            if (missing.raw > 0) {
                const Vector2D side = g.raw > 0 ? Vector2D{push.x / g, push.y / g} : Vector2D{-u.y, u.x};
                push.x += side.x * missing;
                push.y += side.y * missing;
            }
        }
        const Fixed32 pushLength = Length(push.x, push.y);
        if (pushLength > mLength) {
            push.x = (push.x * mLength) / pushLength;
            push.y = (push.y * mLength) / pushLength;
        }
        const Vector2D c{p.x + push.x, p.y + push.y};
        if (grid.Passable(w.layer, Components::TileOf(c.x), Components::TileOf(c.y)) &&
            Pathfinding::AStar::MiddleClear(grid, o, c, w.layer))
            p = c;
    }
}

// 9. A blocked walker's new route from where it stands; it gives up (arrives) after kMostReroutes or
// when no route is found.
void Reroute(Registry& registry, Physics::Grid& grid, Entity e, Vector2D at, Path& path, Stride& st) {
    if (path.reroutes < kMostReroutes) {
        Path found = Navigation::Route(registry, grid, e, at, path.destination, path.target, path.range);
        if (!found.waypoints.empty()) {
            path.waypoints = std::move(found.waypoints);
            ++path.reroutes;
            path.next = 0;
        } else {
            st.arrived = true;
        }
    } else {
        st.arrived = true;
    }
}

// 10. Whether the walker, touching a body that stands on its destination, was sent to a free spot
// beside it instead (only when that body can move itself and the walker is no worker at work).
bool Detour(Registry& registry, Physics::Grid& grid, const Traffic& traffic, Entity e, Path& path, const Stride& st) {
    const Body* occupant = st.occupant;
    const Components::Identity* id = registry.TryGet<Components::Identity>(occupant->entity);
    const Core::Rules::UnitRules* theirs =
        id ? Players::UnitOf(registry, Players::RulesPlayer(registry, occupant->entity), id->unit) : nullptr;
    const Components::Worker* worker = registry.TryGet<Components::Worker>(e);
    if (theirs && theirs->speed.raw > 0 && (!worker || worker->state == 0) && path.detours < kMostDetours) {
        if (const std::optional<Vector2D> spot = FreeSpot(registry, grid, traffic, st.w, path.destination, st.p)) {
            path.waypoints.assign(1, *spot);
            path.destination = *spot;
            ++path.detours;
            path.next = 0;
            return true;
        }
    }
    return false;
}

void Walk(Registry& registry, Physics::Grid& grid, const Traffic* traffic, const Looks& looks, Entity e,
          Components::Transform& transform, Path& path, Components::Sprite& sprite, Stride& st) {
    if (path.next >= path.waypoints.size()) return;
    // 1. Destination.
    if (!path.destinationSet) {
        path.destination = path.waypoints.back();
        path.destinationSet = 1;
    }
    Renew(st);
    ReadBody(grid, looks, e, st);
    st.o = transform.position;
    CutCorner(grid, path, st);
    const Fixed32 s = StepOf(path, st);
    if (s.raw == 0) return;
    FindGoal(registry, traffic, looks, path, e, s, st);
    Advance(grid, path, s, st);
    if (traffic && !(st.p == st.o)) Separate(grid, *traffic, path, e, st);

    // 8. Position and facing.
    const Vector2D p = st.p, d = st.d;
    transform.position = p;
    if (!(d == Vector2D{})) sprite.facing = static_cast<uint8_t>(Core::FixedMath::WorldVectorToHeading(d.x, d.y));
    if (st.goal && Arrived(*st.goal, p, path.range)) st.arrived = true;

    if (st.blocked && !st.arrived) Reroute(registry, grid, e, transform.position, path, st);
    if (st.touched && traffic && Detour(registry, grid, *traffic, e, path, st)) return;

    // 11. End of walk.
    if (st.arrived || path.next >= path.waypoints.size()) EndWalk(path);
}

} // namespace

void Update(Registry& registry, Physics::Grid& grid, int ms) {
    (void)ms;  // the step is always 16 ms: speeds are turned into distances for that length
    const Traffic* traffic = Navigation::TrafficOf(registry);
    if (traffic && (traffic->first.size() != static_cast<size_t>(traffic->width) * static_cast<size_t>(traffic->height) + 1))
        traffic = nullptr;
    // A walk adds and drops no components, so what is found here stays good while they walk.
    Looks looks;
    looks.identities = registry.FindStorage<Components::Identity>();
    const Players::RulesLook players(registry);
    looks.players = &players;
    const Combat::Look combat(registry);
    looks.combat = &combat;
    // Each walker's waypoints live on the heap, a miss apiece in a big march: the walk asks early for
    // those of a walker a few places on (it goes last packed first).
    Storage<Path>* pathStorage = registry.FindStorage<Path>();
    const std::span<Path> paths = pathStorage ? pathStorage->ValuesInPlace() : std::span<Path>{};
    Stride stride;
    registry.View<Components::Transform, Path, Components::Sprite>().Each(
        [&](Entity e, Components::Transform& t, Path& path, Components::Sprite& sprite) {
            const size_t at = static_cast<size_t>(&path - paths.data());
            if (at >= kAhead && at < paths.size()) {
                const Path& ahead = paths[at - kAhead];
                if (ahead.next < ahead.waypoints.size()) __builtin_prefetch(ahead.waypoints.data() + ahead.next);
            }
            Walk(registry, grid, traffic, looks, e, t, path, sprite, stride);
        });
}

} // namespace ECS::Systems::MovementSystem
