// The step's shared routes: recording the routes ordered walks searched, and joining them (Navigation.h).
#include "sim/movement/Sharing.h"

#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/map/SearchCache.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cstdint>
#include <vector>

namespace ECS::Navigation {

using Core::Fixed32;

namespace Detail {

namespace {

// The octile length of a straight walk, in 1/65536 tiles (x 10): a ranking of join points, no more.
// Differences past 2^40 tiles (points off any map) count as that much.
[[gnu::always_inline]] inline int64_t Octile(Vector2D a, Vector2D b) {
    // Distance on one axis in 1/65536 tiles: raw values count 1/2^32 tiles, so one tile apart is
    // 2^32 >> 16 = 65536. The sign is dropped in unsigned arithmetic because the most negative
    // 64-bit value has no positive counterpart.
    const auto span = [](int64_t u, int64_t v) {
        // A difference that fits 64 bits is under the cap: the wide one only for points far off any map.
        if (int64_t d = 0; !__builtin_sub_overflow(u, v, &d))
            return static_cast<int64_t>((d < 0 ? uint64_t{0} - static_cast<uint64_t>(d) : static_cast<uint64_t>(d)) >> 16);
        const __int128 d = static_cast<__int128>(u) - v;
        // Capped before the shift, so the result is at most 2^56 and the weighted sum below, at
        // most 14 x 2^56, still fits 64 bits.
        return static_cast<int64_t>(std::min<__int128>(d < 0 ? -d : d, __int128{1} << 72) >> 16);
    };
    const int64_t dx = span(a.x.raw, b.x.raw), dy = span(a.y.raw, b.y.raw);
    // A diagonal step costs 14 and a straight one 10: 3 tiles by 1 gives 10 x 3 + 4 x 1 = 34, in
    // units of a tenth of a tile before the 65536 scale.
    return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

// A whole tile in Octile's units.
constexpr int64_t kOctileTile = int64_t{10} << 16;

} // namespace

// A box test, not a circle: each axis is compared on its own and a difference of exactly `tiles`
// counts as within. A negative `tiles` takes the wide path, where no difference can pass.
bool Within(Vector2D p, Vector2D q, int tiles) {
    const int64_t near = Fixed32::FromInt(tiles).raw;
    // Differences that fit 64 bits compare there; the wide ones only for points far off any map.
    if (int64_t x = 0, y = 0;
        near >= 0 && !__builtin_sub_overflow(p.x.raw, q.x.raw, &x) && !__builtin_sub_overflow(p.y.raw, q.y.raw, &y))
        return x <= near && x >= -near && y <= near && y >= -near;
    const __int128 reach = near;
    const __int128 dx = static_cast<__int128>(p.x.raw) - q.x.raw, dy = static_cast<__int128>(p.y.raw) - q.y.raw;
    return dx <= reach && -dx <= reach && dy <= reach && -dy <= reach;
}

// Answers the index of the waypoint to walk to first, kViaStart when only the route's start can be
// reached in a straight line, or kNoJoin. With no waypoints only the start is tested.
int JoinAt(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D p, Vector2D start,
           const std::vector<Vector2D>& waypoints, uint8_t lb, Fixed32 radius) {
    const size_t n = std::min(waypoints.size(), kJoinPoints);
    int64_t cost[kJoinPoints] = {};
    int64_t along = 0;
    // Runs backwards so `along` holds the route from waypoint k to the last candidate; what lies
    // beyond is common to all candidates and left out. For p at x = 4 and waypoints at x = 2, 5
    // and 9 on one row, the costs in tenths of a tile are 20 + 70 = 90, 10 + 40 = 50 and 50 + 0 =
    // 50.
    for (size_t k = n; k-- > 0;) {
        if (k + 1 < n) along += Octile(waypoints[k], waypoints[k + 1]);
        cost[k] = Octile(p, waypoints[k]) + along;
    }
    bool tried[kJoinPoints] = {};
    for (size_t round = 0; round < n; ++round) {
        size_t pick = n;
        // The strict comparison gives ties to the earlier waypoint: in the case above x = 5 is
        // tried before x = 9.
        for (size_t k = 0; k < n; ++k)
            if (!tried[k] && (pick == n || cost[k] < cost[pick])) pick = k;
        tried[pick] = true;
        // Going from cheapest to dearest, the first clear walk is the best one, so the remaining
        // body tests are saved.
        if (Pathfinding::AStar::BodyClearCounted(grid, closed, p, waypoints[pick], lb, radius)) return static_cast<int>(pick);
    }
    // The start is a fallback only: it is tested when none of the candidates can be walked
    // straight to, whatever the lengths.
    return Pathfinding::AStar::BodyClearCounted(grid, closed, p, start, lb, radius) ? kViaStart : kNoJoin;
}

// The cheap tests a record must pass before any straight walk is tried for a near join. `end` is
// where the route really finishes; one that stopped short of its goal is refused.
bool NearCandidate(Vector2D p, Vector2D goal, uint8_t lb, Fixed32 radius, Vector2D start, Vector2D routeGoal, uint8_t layer,
                   Fixed32 routeRadius, Vector2D end) {
    if (layer != lb || radius > routeRadius || !(end == routeGoal)) return false;
    if (!Within(p, start, kNearReach) || !Within(goal, routeGoal, kNearReach)) return false;
    // A record with the same goal and a start within kJoinReach belongs to the exact join, which
    // has been tried first. The same goal with a start 10 tiles away is still a candidate here.
    return !(routeGoal == goal && Within(p, start, kJoinReach));
}

// Picks the waypoint, from `lo` on, at which to leave the route for the goal. The cost runs from
// waypoint `lo`, not from the walker, so the answer can serve several walkers. An index equal to
// the waypoint count means no way off.
WayOff LeaveFor(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D goal,
                const std::vector<Vector2D>& waypoints, size_t lo, uint8_t lb, Fixed32 radius) {
    const size_t n = waypoints.size();
    if (lo >= n) return {n, 0};
    int64_t cost[kJoinPoints] = {};
    const size_t ways = std::min(n - lo, kJoinPoints);
    int64_t along = 0;
    // With waypoints (0,0) and (4,0) and the goal (4,3), leaving at the first costs 40 + 12 = 52
    // and at the second 40 + 30 = 70, so the first is tested first.
    for (size_t k = 0; k < ways; ++k) {
        if (k > 0) along += Octile(waypoints[lo + k - 1], waypoints[lo + k]);
        cost[k] = along + Octile(waypoints[lo + k], goal);
    }
    bool tried[kJoinPoints] = {};
    for (size_t round = 0; round < ways; ++round) {
        // Cheapest first; ties to the later waypoint, which keeps more of the route searched.
        size_t pick = ways;
        for (size_t k = 0; k < ways; ++k)
            if (!tried[k] && (pick == ways || cost[k] <= cost[pick])) pick = k;
        tried[pick] = true;
        if (Pathfinding::AStar::BodyClearCounted(grid, closed, waypoints[lo + pick], goal, lb, radius)) return {lo + pick, cost[pick]};
    }
    return {n, 0};
}

// Joins first, then finds the way off, then weighs the whole walk against the route. An empty
// result reads as kNoJoin to the caller. `leave`, when given, stands in for LeaveFor and must give
// the same answer for the same `lo`.
NearWay JoinNear(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D p, Vector2D goal,
                 Vector2D start, Vector2D routeGoal, const std::vector<Vector2D>& waypoints, uint8_t lb, Fixed32 radius,
                 const std::function<WayOff(size_t lo)>* leave) {
    const size_t n = waypoints.size();
    if (n == 0) return {};
    const int at = JoinAt(grid, closed, p, start, waypoints, lb, radius);
    if (at == kNoJoin) return {};
    // By way of the start the whole route is followed, so its length counts from waypoint 0.
    const size_t from = at >= 0 ? static_cast<size_t>(at) : 0;
    // The ways off: at waypoint k of the last few, the route from the one joined to k, then straight to
    // the goal; they do not depend on the walker, so the caller may keep them.
    const size_t lo = std::max(from, n > kJoinPoints ? n - kJoinPoints : size_t{0});
    // `lo` is never before the waypoint joined, so the walker cannot leave before it has joined:
    // of 10 waypoints, joining at 2 gives lo = 6; of 5, joining at 3 gives lo = 3, not 1.
    const WayOff off = leave ? (*leave)(lo) : LeaveFor(grid, closed, goal, waypoints, lo, lb, radius);
    if (off.off >= n) return {};
    int64_t along = 0;
    for (size_t k = from; k < lo; ++k) along += Octile(waypoints[k], waypoints[k + 1]);
    // No more roundabout than the route searched, give or take the slack.
    const int64_t onto = at >= 0 ? Octile(p, waypoints[from]) : Octile(p, start) + Octile(start, waypoints[0]);
    // The three parts meet without overlap: walker to the waypoint joined, from there to `lo`, and
    // from `lo` by the way off to the goal.
    const int64_t walk = onto + along + off.cost;
    int64_t route = Octile(start, waypoints[0]);
    for (size_t k = 0; k + 1 < n; ++k) route += Octile(waypoints[k], waypoints[k + 1]);
    // A route of 80 tiles allows 10 tiles of slack; one of 16 would give 2, so the floor of 4
    // applies.
    const int64_t slack = std::max(kNearSlack * kOctileTile, route / kNearPart);
    // A route of 24 tiles between points 20 apart has an excess of 4, and its slack is 4, so 8 is
    // allowed: a walker 18 tiles from its goal may walk up to 26.
    const int64_t excess = walk - Octile(p, goal), allowed = route - Octile(start, routeGoal) + slack;
    if (excess > allowed) return {};
    return {at, off.off};
}

} // namespace Detail

using namespace Detail;

// Notes the state of the map the records belong to; Stands compares the same four values. A value
// added to one must be added to the other.
void SharedWalks::Stamp(const Physics::Grid& grid) {
    static_assert(sizeof(changes) == sizeof(grid.layerChanges));
    serial = grid.serial;
    edits = grid.editCount;
    flips = grid.flipCount;
    std::copy(grid.layerChanges, grid.layerChanges + Physics::kMaxLayers, changes);
}

// A change to any layer ends it, not just to the layers the records use. An empty list does not
// stand.
bool SharedWalks::Stands(const Physics::Grid& grid) const {
    return !walks.empty() && serial == grid.serial && edits == grid.editCount && flips == grid.flipCount &&
           std::equal(changes, changes + Physics::kMaxLayers, grid.layerChanges);
}

bool SharedWalks::Kept(const Physics::Grid& grid) const {
    return waiting > 0 && walks.size() <= kMostKept && Stands(grid);
}

// Looks for an exact join under the very same goal first, then for a near join among goals close
// by. The answer's `path` points into the stored record, so it is good only while that record
// stays in place.
SharedJoin SharedWalkFor(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal,
                         const Pathfinding::AStar::ClosedCounts* closed) {
    const SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!shared || !transform || shared->walks.empty()) return {};
    const Frame frame = FrameOf(registry, grid, walker);
    const uint8_t layer = frame.lb;
    const Fixed32 radius = frame.radius;
    const Vector2D p = transform->position;
    // The straight-walk tests from the layer's counts of closed tiles, found on the first record near enough.
    const auto counts = [&]() -> const Pathfinding::AStar::ClosedCounts& {
        if (!closed) closed = &Pathfinding::PassageOf(grid, layer).closed;
        return *closed;
    };
    // Goals match on their raw bits, with no tolerance. Indices were appended as the walks were
    // shared, so the list is in that order.
    if (const auto found = shared->byGoal.find({goal.x.raw, goal.y.raw}); found != shared->byGoal.end())
        for (const uint32_t index : found->second) {
            const SharedWalk& walk = shared->walks[index];
            if (walk.layer != layer || radius > walk.radius || !Within(p, walk.start, kJoinReach)) continue;
            if (walk.path.waypoints.empty()) continue;
            const int at = JoinAt(grid, counts(), p, walk.start, walk.path.waypoints, layer, radius);
            if (at == kNoJoin) continue;
            SharedJoin join;
            join.path = &walk.path;
            // Index 0 here may mean the first waypoint or the way by the start; `viaStart` tells
            // them apart.
            join.at = at >= 0 ? static_cast<size_t>(at) : 0;
            join.viaStart = at == kViaStart;
            join.start = walk.start;
            return join;
        }
    // The goals within reach on x, then on y.
    const __int128 reach = Fixed32::FromInt(kNearReach).raw;
    // Clamped so that a goal near the lowest coordinate does not wrap round to the far side; the
    // upper bound is compared in 128 bits instead.
    const int64_t left = static_cast<int64_t>(std::max<__int128>(__int128{goal.x.raw} - reach, INT64_MIN));
    int tries = 0;
    for (auto it = shared->byGoal.lower_bound({left, INT64_MIN});
         it != shared->byGoal.end() && __int128{it->first.first} <= __int128{goal.x.raw} + reach; ++it) {
        const __int128 dy = __int128{it->first.second} - goal.y.raw;
        // Skips rather than stops, as keys are sorted by x first: for goal (100,50), (90,80) is
        // too far on y, yet (91,40) comes after it and is within reach.
        if (dy > reach || -dy > reach) continue;
        for (const uint32_t index : it->second) {
            const SharedWalk& walk = shared->walks[index];
            const std::vector<Vector2D>& route = walk.path.waypoints;
            if (route.empty() || !NearCandidate(p, goal, layer, radius, walk.start, walk.goal, walk.layer, walk.radius,
                                                walk.path.destination))
                continue;
            // Only records past the cheap tests count as tries; the ninth ends the search, even if
            // a later one could be joined.
            if (++tries > kNearTries) return {};
            // The ways off a route for one goal, kept for the walkers after while the map stands. The
            // closure holds one pointer, which std::function keeps in place: no allocation a candidate.
            const auto ask = [&](size_t lo) {
                ExitMemo& memo = shared->exits;
                const int change = grid.layerChanges[layer & 7];
                // The memo serves one layer byte on one state of the map at a time; a walker of
                // another layer byte empties it.
                if (memo.serial != grid.serial || memo.edits != grid.editCount || memo.change != change || memo.layer != layer) {
                    memo.offs.clear();
                    memo.serial = grid.serial;
                    memo.edits = grid.editCount;
                    memo.change = change;
                    memo.layer = layer;
                }
                // Holds what LeaveFor's answer depends on besides the map and layer. The index
                // stands for the route itself, so an entry is good only while that record keeps
                // its slot.
                const ExitMemo::Key key{index, static_cast<uint32_t>(lo), goal.x.raw, goal.y.raw, radius.raw};
                const auto kept = memo.offs.find(key);
                if (kept != memo.offs.end()) return kept->second;
                const WayOff off = LeaveFor(grid, counts(), goal, route, lo, layer, radius);
                memo.offs.emplace(key, off);
                return off;
            };
            const std::function<WayOff(size_t)> leave = [&ask](size_t lo) { return ask(lo); };
            const NearWay way = JoinNear(grid, counts(), p, goal, walk.start, walk.goal, route, layer, radius, &leave);
            if (way.at == kNoJoin) continue;
            SharedJoin join;
            join.path = &walk.path;
            join.at = way.at >= 0 ? static_cast<size_t>(way.at) : 0;
            join.viaStart = way.at == kViaStart;
            join.start = walk.start;
            join.near = true;
            join.until = way.until;
            join.goal = goal;
            return join;
        }
    }
    return {};
}

// Works on a copy, so the shared route stays whole for the next walker. `join.path` must not be
// null.
Components::Path Joined(const SharedJoin& join) {
    Components::Path path = *join.path;
    if (path.waypoints.empty()) return path;
    if (join.near) {
        // The tail is cut before the front, while `until` still counts from the route's first
        // waypoint. Joined at 7 and left at 8, a route of 10 becomes waypoints 7 and 8, then the
        // goal.
        path.waypoints.resize(std::min(join.until + 1, path.waypoints.size()));
        // No second copy of the goal when the route is left at that very point.
        if (!(path.waypoints.back() == join.goal)) path.waypoints.push_back(join.goal);
        path.destination = join.goal;
        path.destinationSet = 1;
    }
    if (join.viaStart) {
        path.waypoints.insert(path.waypoints.begin(), join.start);
        return path;
    }
    // Held to the last index, so at least one waypoint remains.
    const size_t at = std::min(join.at, path.waypoints.size() - 1);
    path.waypoints.erase(path.waypoints.begin(), path.waypoints.begin() + static_cast<std::ptrdiff_t>(at));
    return path;
}

// Every member has its own slot as goal, so the recorded route is used only up to its last corner.
// `path` is written only once a record has passed all tests.
bool MarchJoin(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal,
               const std::vector<MarchShare>& shares, Components::Path& path) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || shares.empty()) return false;
    const Frame frame = FrameOf(registry, grid, walker);
    const Vector2D p = transform->position;
    const Pathfinding::AStar::ClosedCounts* closed = nullptr;
    std::vector<Vector2D> corners;
    for (const MarchShare& share : shares) {
        const std::vector<Vector2D>& route = share.path.waypoints;
        if (share.layer != frame.lb || frame.radius > share.radius || route.size() < 2 || !Within(p, share.start, kJoinReach))
            continue;
        if (!closed) closed = &Pathfinding::PassageOf(grid, frame.lb).closed;
        // Its last corner on to the walker's own goal, then the walker onto the corners.
        if (!Pathfinding::AStar::BodyClearCounted(grid, *closed, route[route.size() - 2], goal, frame.lb, frame.radius)) continue;
        // The other member's slot is left out, so JoinAt cannot choose it. A route has two
        // waypoints or more here, so at least one corner remains.
        corners.assign(route.begin(), route.end() - 1);
        const int at = JoinAt(grid, *closed, p, share.start, corners, frame.lb, frame.radius);
        if (at == kNoJoin) continue;
        // Copied whole to carry the route's other fields; the waypoints are then rebuilt. Corners
        // c0, c1, c2 joined at 1 give c1, c2 and the walker's goal.
        path = share.path;
        path.waypoints.clear();
        if (at == kViaStart) path.waypoints.push_back(share.start);
        path.waypoints.insert(path.waypoints.end(), corners.begin() + (at >= 0 ? at : 0), corners.end());
        path.waypoints.push_back(goal);
        path.destination = goal;
        path.destinationSet = 1;
        return true;
    }
    return false;
}

// The start recorded is where the walker stands now, so this must run before it moves from the
// place its route was searched from.
void MarchShared(const Registry& registry, const Physics::Grid& grid, Entity walker, const Components::Path& path,
                 std::vector<MarchShare>& shares) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || path.waypoints.size() < 2) return;
    const Frame frame = FrameOf(registry, grid, walker);
    shares.push_back({transform->position, frame.lb, frame.radius, path});
}

// Records the walker's present position as the route's start, so it too belongs before the walker
// moves. A walker without a Transform or a route without waypoints leaves the records as they
// were.
void ShareWalk(Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal, const Components::Path& path,
               uint64_t run, int place) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || path.waypoints.empty()) return;
    SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    if (!shared) shared = &registry.Ctx().Emplace<SharedWalks>();
    if (shared->walks.empty()) shared->run = run;
    // Holds only while the records come from one non-zero run in rising places, gaps allowed:
    // after places 0 and 2, place 3 keeps it, while place 1 or a walk with run 0 ends it, and
    // later records cannot restore it here.
    shared->planned = shared->planned && place > shared->last && run != 0 && run == shared->run;
    shared->last = place;
    // Takes the size before the push below, which is the index the new record will have; the two
    // steps must keep this order.
    shared->byGoal[{goal.x.raw, goal.y.raw}].push_back(static_cast<uint32_t>(shared->walks.size()));
    const Frame frame = FrameOf(registry, grid, walker);
    shared->walks.push_back(SharedWalk{transform->position, goal, frame.lb, frame.radius, path});
    shared->Stamp(grid);
}

} // namespace ECS::Navigation
