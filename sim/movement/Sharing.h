// Inside ECS::Navigation: the step's shared routes and the tests by which a walker joins one, used both
// by the walks as they are carried out (Sharing.cpp) and by the searches planned ahead (Navigation.cpp),
// which must foresee the same joins to search only the routes the walks will ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <tuple>
#include <map>
#include <utility>
#include <vector>

#include "core/Fixed32.h"
#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/map/Clearance.h"

namespace Physics { struct Grid; }

namespace ECS::Navigation {

struct SharedWalk {
    Components::Vector2D start;
    Components::Vector2D goal;
    uint8_t layer = 0;
    Core::Fixed32 radius;
    Components::Path path;
};

namespace Detail {
// The way off a route for a goal: of its waypoints from lo on (the last few) the one that makes the walk
// from waypoint lo (along the route, then straight to the goal) shortest, among those from which the
// goal can be walked to straight; off = the count of waypoints when none. cost: that walk's octile length.
struct WayOff {
    size_t off = 0;
    int64_t cost = 0;
};
} // namespace Detail

// The ways off the shared routes found for the goals of near joins (Detail::LeaveFor), for one layer
// byte on the map as it stood: by (walk, first waypoint looked at, goal, radius).
struct ExitMemo {
    using Key = std::tuple<uint32_t, uint32_t, int64_t, int64_t, int64_t>;
    uint32_t serial = 0;
    int edits = -1, change = -1;
    uint8_t layer = 0;
    std::map<Key, Detail::WayOff> offs;
};

// Registry context (listed in sim/world/WorldTypes.h): this step's shared routes.
struct SharedWalks {
    std::vector<SharedWalk> walks;
    // The walks by goal, each goal's in the order they were shared.
    std::map<std::pair<int64_t, int64_t>, std::vector<uint32_t>> byGoal;
    mutable ExitMemo exits;
    // Whether every walk recorded is one of the plan of Traffic::aheadRun `run`, in its order.
    bool planned = true;
    uint64_t run = 0;
    int last = -1;
    // Tiles the searches of the step's ordered walks expanded (ECS::Orders::kStepSearchTiles bounds it).
    int spent = 0;
    // Walks left waiting for a later step's search: while there are any and the map stands as it stood
    // when the last route was recorded, the next Survey keeps the routes for them to join (Carry).
    int waiting = 0;
    uint32_t serial = 0;
    int edits = -1;
    uint64_t flips = 0;
    int changes[8] = {};

    void Clear() {
        spent = 0;
        waiting = 0;
        walks.clear();
        byGoal.clear();
        exits.offs.clear();
        planned = true;
        run = 0;
        last = -1;
    }
    // A new step over the routes kept: none of them is a plan's.
    void Carry() {
        spent = 0;
        waiting = 0;
        planned = false;
        run = 0;
        last = -1;
    }
    void Stamp(const Physics::Grid& grid);
    // Whether the routes recorded still answer on the map as it is.
    bool Stands(const Physics::Grid& grid) const;
    // Whether the next step keeps the routes (Survey): walks wait on them, the map stands, and there are
    // no more than kMostKept. A saved game carries them exactly then.
    bool Kept(const Physics::Grid& grid) const;
    static constexpr size_t kMostKept = 4096;
};

namespace Detail {

using Components::Vector2D;

// An entity's layer byte and radius (LayerOf, RadiusOf) from one look-up of its rules.
struct Frame {
    uint8_t lb = 0;
    Core::Fixed32 radius;
};
Frame FrameOf(const Registry& registry, const Physics::Grid& grid, Entity entity);

// Whether p lies within `tiles` tiles of q on each axis.
bool Within(Vector2D p, Vector2D q, int tiles);

// Toward for a walker standing at `at` with layer byte lb.
Vector2D TowardFrom(const Physics::Grid& grid, Vector2D at, uint8_t lb, Vector2D p);

inline constexpr int kViaStart = -1, kNoJoin = -2;

// Where a walker at p joins the route that starts at `start`: of its first waypoints the one that makes
// the walk (straight there, then along the route) shortest, among those it can walk straight to; ties
// to the earlier. Failing those, kViaStart when it can walk straight to the start; else kNoJoin.
int JoinAt(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D p, Vector2D start,
           const std::vector<Vector2D>& waypoints, uint8_t lb, Core::Fixed32 radius);

WayOff LeaveFor(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D goal,
                const std::vector<Vector2D>& waypoints, size_t lo, uint8_t lb, Core::Fixed32 radius);

// A walk along a route searched for a goal near the walker's own (the near join of Navigation.h): where
// it joins (at, as JoinAt) and the waypoint it leaves by (until); at is kNoJoin when there is none.
// `leave`, when given, answers LeaveFor for the route, the goal, lb and radius.
struct NearWay {
    int at = kNoJoin;
    size_t until = 0;
};
NearWay JoinNear(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D p, Vector2D goal,
                 Vector2D start, Vector2D routeGoal, const std::vector<Vector2D>& waypoints, uint8_t lb,
                 Core::Fixed32 radius, const std::function<WayOff(size_t lo)>* leave = nullptr);

// The cheap half of a near join's test: whether a route of layer `layer`, for a body of `routeRadius`,
// started at `start` for `routeGoal` and ending at `end`, is one a walker at p of layer byte lb and radius
// `radius` going to `goal` may try (NearJoin); one the same-goal join has tried already is not.
bool NearCandidate(Vector2D p, Vector2D goal, uint8_t lb, Core::Fixed32 radius, Vector2D start, Vector2D routeGoal,
                   uint8_t layer, Core::Fixed32 routeRadius, Vector2D end);

} // namespace Detail

} // namespace ECS::Navigation
