// ECS::Navigation — between the units of the world and the route search: the small questions every
// walking unit needs answered, reachable goals, routes that step round bodies standing still, and the
// per-step traffic index of every body on the map.
//
//   Transform, Path   the components of every entity that has a place / walks
//   Body, Traffic     the traffic index: bodies sorted by (tile, entity) with a per-tile start table,
//                     rebuilt by Survey at the start of every step (never saved)
//   Queries           LayerOfUnit, LayerOf, CanStand, RadiusOf, GapAt, RegionOf
//   Toward, Route     a reachable goal near a point; a route for a mover
//   Marching, March   the sorted members of a group sent together, not obstacles to one another
//                     (passed to Route by the code that sends the group; March while Move orders do)
//   Shared walks      routes ordered walks found in this step, reused by walkers sent to the same goal
//   SearchAhead       the searches a list of walks will ask for, made beforehand on several threads
//   StartAhead        the same searches left running while the walks are carried out (AwaitWalk,
//                     FinishAhead)
//
// Positions and radii in tiles; a position's tile is each coordinate rounded, halves up (TileOf). The
// movement layer byte: bits 0-2 the layer, bits 3+ the player whose gates the walker may pass.
#pragma once

#include <climits>

#include "core/Fixed32.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "sim/map/RouteSearch.h"

namespace Physics { struct Grid; }
namespace Pathfinding::AStar { struct ClosedCounts; }

namespace ECS::Navigation {

using Components::Vector2D;

// One body of the traffic index.
struct Body {
    Entity entity = kNull;
    uint8_t moving = 0;      // had a Path with waypoints ahead when the step began
    Vector2D position;       // when the step began
    Core::Fixed32 radius;    // as RadiusOf
};
// Every walker reads the bodies round it each step: kept to half a cache line.
static_assert(sizeof(Body) == 32);

// Registry context, made by the first Survey.
struct Traffic {
    int width = 0, height = 0;   // the grid's size when the index was built
    std::vector<Body> bodies;    // by tile index (x + y x width), then entity ascending (unsigned)
    std::vector<int> first;      // width x height + 1: bodies of tile t are [first[t], first[t + 1])
    uint64_t survey = 0;         // counts the Surveys
    Core::Fixed32 widest;        // no body's radius is larger (0 at least); the largest value when a
                                 // radius lies 16 tiles or more from 0
    // Scratch of Survey and Route, kept for its capacity (not part of the index).
    std::vector<uint32_t> tileOf;      // the tile of each body of the index, in its order
    std::vector<uint32_t> madeTiles;   // of each body made
    std::vector<uint32_t> crowded;     // the tiles of two bodies or more, each once
    std::vector<uint64_t> marked;      // a bit a tile: whether it holds a body
    std::vector<Body> made;
    mutable std::vector<Pathfinding::Standing> standing;
    // The boxes of the bodies standing still, filed by the first Route after a Survey; usable when each
    // box is filed under its body's tile.
    mutable Pathfinding::StandingFile still;
    mutable uint64_t stillSurvey = 0;
    mutable bool stillUsable = false;
    mutable std::vector<uint32_t> marchingIds;
    // The last Route's tile search (on this thread or ahead): what the orders' allowance counts.
    mutable Pathfinding::AStar::Trace trace;
    mutable int lastExpansions = 0;
    // The walks planned ahead (SearchAhead) for the survey `aheadSurvey` on the map as it stood then,
    // by mover ascending: the goal Toward the point, and the route searched when the plan foresaw that
    // the walk would search rather than join a route shared before it.
    struct Ahead {
        Entity mover = kNull;
        Vector2D from, to;
        uint8_t lb = 0;
        Core::Fixed32 radius;
        Pathfinding::Route found;
        Vector2D point;      // the point the walk was sent to; `to` is Toward it
        uint8_t searched = 0;
        int expansions = 0;  // of its tile search
        uint32_t group = 0;  // its bunch (the walks that may share with one another) in the run
        uint32_t place = 0;  // its place in the bunch, worked out in list order
        int shares = -1;     // the walk before it whose route it joins, as SharedWalkFor would; -1: none
        struct Join {
            int at = 0;        // as JoinAt: a waypoint, or -1 by way of the route's start
            size_t until = 0;  // a near join's way off
            bool near = false;
        } join;
    };
    // Of the plan carried out in turn: the routes its walks before walk j searched and found, for the j
    // worked out so far (Foresee).
    mutable std::vector<uint32_t> counted;
    // While a StartAhead's searches run, the pool's threads write `found` and `searched` of each walk
    // until its bunch's searches are done; the other fields and the list's order stay.
    std::vector<Ahead> ahead;
    // A member a copy of the index starts without.
    template <class T>
    struct Uncopied {
        T value{};
        Uncopied() = default;
        Uncopied(const Uncopied&) {}
        Uncopied& operator=(const Uncopied&) {
            value = T{};
            return *this;
        }
        Uncopied(Uncopied&&) = default;
        Uncopied& operator=(Uncopied&&) = default;
    };
    // The scratch of the searches made ahead, one per slot of the process's pool: the world's own, so
    // two worlds never search in the same buffers.
    Uncopied<std::vector<std::shared_ptr<Pathfinding::SearchScratch>>> aheadScratch;
    // The searches ahead under way, and what they read that the world does not hold elsewhere: the
    // world's own, kept for its capacity.
    struct AheadWork;
    Uncopied<std::shared_ptr<AheadWork>> aheadWork;
    uint64_t aheadSurvey = 0;
    uint64_t aheadRun = 0;  // counts the SearchAheads that planned
    uint32_t aheadSerial = 0;
    int aheadEdits = 0;
    std::vector<int> aheadChanges;
};

// The world's traffic index; null before the first Survey.
const Traffic* TrafficOf(const Registry& registry);

// Registry context only while a burst of Move orders sends a group together: its members, ascending
// (unsigned), which the walks of those orders do not step round.
struct March {
    std::vector<Entity> members;
};
// The members of the group being sent now, or null.
inline const std::vector<Entity>* Marching(const Registry& registry) {
    const March* march = registry.Ctx().Find<March>();
    return march ? &march->members : nullptr;
}
// Registry context only while a burst of orders shares an allowance of route search: each search
// expands at most what the searches before it left (`left`, which each search's expansions lower), and
// never held under `least`. A walk whose search runs out ends at the searched tile nearest its goal, to
// be walked on from there by a later order; the searches made ahead (on their whole budget) answer no
// such walk.
struct WalkBudget {
    mutable int left = 0;
    int least = 0;
    mutable Pathfinding::AStar::Trace trace;  // the last search's, for its expansions
};
// The tiles the next route search may expand: what the context's WalkBudget allows, or no bound.
inline int WalkBudgetOf(const Registry& registry) {
    const WalkBudget* held = registry.Ctx().Find<WalkBudget>();
    return held ? std::max(held->left, held->least) : Pathfinding::AStar::kMostTiles;
}
// Where the next search counts its expansions; none without a budget.
inline Pathfinding::AStar::Trace* TraceOf(const WalkBudget* held) {
    if (!held) return nullptr;
    held->trace.expansions = 0;
    return &held->trace;
}
// Takes the last search's expansions off what is left.
inline void Spend(const WalkBudget* held) {
    if (held) held->left = std::max(held->left - held->trace.expansions, 0);
}

// The grid layer of the terrain restriction of that player's rules for the unit (no player bits); 0
// without rules or for a restriction that is negative, unknown or unmapped.
int LayerOfUnit(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit);
// Low byte: the entity's movement layer byte (Owner << 3 | layer of its rules' restriction); 0 without
// an Identity; player bits only without rules.
int LayerOf(const Registry& registry, const Physics::Grid& grid, Entity entity);
// Physics::Grid::Passable of the entity's layer byte at the point's tile.
bool CanStand(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D point);
// The first size value of the entity's rules; 0 without Identity or rules.
Core::Fixed32 RadiusOf(const Registry& registry, Entity entity);
// Distance from the point to the target's box grown by the mover's radius; 0 inside it.
Core::Fixed32 GapAt(const Registry& registry, Entity mover, Vector2D point, Entity target);
// Region label of the entity's tile in its layer; -1 without a Transform or on a tile with no region.
int RegionOf(const Registry& registry, const Physics::Grid& grid, Entity entity);
// A goal near the point that the entity can reach: the point itself when it lies in the entity's
// region (or the entity stands in none, or has no Transform); else the nearest tile of its region on
// the first of rings 1 to 32 that has one (ties: first in row, then column order), or a standing spot
// next to the point found from there; the point unchanged when no ring has one.
Vector2D Toward(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D point);
// The route from `from` to `to` for the mover's layer and radius, round the bodies of the traffic index
// that stand still within 3 tiles of the two points' rectangle (not the mover, the target, walking
// bodies or the members of `marching`, sorted ascending, null for none); target and range copied in.
// No waypoints: no route.
Components::Path Route(const Registry& registry, const Physics::Grid& grid, Entity mover, Vector2D from, Vector2D to,
                       Entity target, Core::Fixed32 range, const std::vector<Entity>* marching = nullptr);
// The tiles the last Route's search expanded, wherever it ran; 0 for a straight walk or before any.
int LastExpansions(const Registry& registry);
// Stage 3, after the landmark tables: empties the step's shared walks and rebuilds the traffic index
// from every entity with Transform and Animation that is not a Building, Dying, a Corpse or a Flier and
// stands on the grid.
void Survey(Registry& registry, const Physics::Grid& grid);

// Searches ahead, on the process's threads (core/Threads.h), the routes that plain walks (WalkTo without
// a marching group) of these walkers to these points, ordered one after the other in this order, are
// expected to search rather than share: each as Route finds it from the walker's place to Toward the
// point, with no target. Route then answers a request equal to one searched ahead from that search while
// the map and the index are as they were when it ran, so every answer is what it would be without;
// ForgetAhead drops them.
void SearchAhead(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks);
// SearchAhead, its searches left running on the pool's helpers while the caller carries the walks out in
// the list's order, each after AwaitWalk. Until FinishAhead nothing may change the map, the traffic
// index or the caches of the grid's searches, nor search a route: a walk AwaitWalk does not answer
// for, and anything else that may, comes after FinishAhead. When the walks are not listed by walker
// ascending, once each, this is SearchAhead. `allowance`: the tiles the walks may yet search; the
// helpers start no search once those searched ahead have expanded that many (a walk then searches as
// it is carried out, if it still may).
void StartAhead(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks,
                int allowance = INT_MAX);
// Waits until the searches of the walker's plan, the walks to its goal, are done (running others
// meanwhile): true for a walk planned from where the walker stands, which WalkTo may then carry out
// while the rest run (it calls FinishAhead itself when the plan does not answer for it after all);
// false for a walk not planned.
bool AwaitWalk(Registry& registry, Entity walker, Vector2D point);
// Whether a StartAhead's searches are under way; FinishAhead waits for them all.
bool AheadUnderway(const Registry& registry);
void FinishAhead(Registry& registry);
// The walks planned ahead that are not yet worked out search nothing more: their walks will not search
// (the step's allowance is spent); what the plan answers stays exact.
void HaltAhead(Registry& registry);
// Drops the searches made ahead, once any under way are done (FinishAhead).
void ForgetAhead(Registry& registry);
// Makes at the start the scratch of the searches made ahead, for the pool's threads as many as it has
// now, so that the first orders of a game do not pay for fresh memory.
void ReadyAhead(Registry& registry, const Physics::Grid& grid);

// Routes a pass will ask Route for one by one (the combat stage's chases), searched before it on the
// process's threads: each Route's answer for its mover, start, goal and target as the map, the index
// and the mover stand then. RouteAsked answers from them while those are unchanged, so a route asked
// that was not foreseen, or foreseen wrong, is searched as it is asked and every answer is Route's.
struct RouteAsk {
    Entity mover = kNull, target = kNull;
    Vector2D from, to;
    uint8_t lb = 0;
    Core::Fixed32 radius;
    Pathfinding::Route found;
    int expansions = -1;  // of its tile search, when one ran (counted when the answer is taken)
};
struct RoutesAhead {
    std::vector<RouteAsk> asks;  // by mover ascending once searched, a mover once
    bool searched = false;
    uint64_t survey = 0;
    uint32_t serial = 0;
    int edits = 0;
    std::vector<int> changes;
};
// Searches the asks (mover, target, from, to given) on the pool: false, nothing searched and every ask
// dropped, with one thread or when the searches cannot run apart (the caches of one layer byte push out
// another's). Waits first for the walks' searches ahead under way (FinishAhead).
bool SearchRoutesAhead(Registry& registry, const Physics::Grid& grid, RoutesAhead& ahead);
// Route(registry, grid, mover, from, to, target, range), taken from an ask searched ahead when one was
// asked for exactly that on the map and the index as they still are.
Components::Path RouteAsked(const Registry& registry, const Physics::Grid& grid, const RoutesAhead& ahead, Entity mover,
                            Vector2D from, Vector2D to, Entity target, Core::Fixed32 range);

// Walkers sent to one goal together share one search: a walker whose goal and layer equal a record's,
// whose radius is at most the record's and which stands within kJoinReach tiles of the record's start on
// each axis joins that route at one of its first kJoinPoints waypoints, the one that makes its walk
// shortest among those it can walk straight to (BodyClear), and follows the rest; failing those, it
// walks straight to where the route starts and follows all of it. The first record in the order
// shared that it can join.
//
// Failing those, walkers sent together to places near one another share too (a near join): a record of
// the same layer, a radius at least the walker's, a start within kNearReach tiles of the walker and a
// goal within kNearReach tiles of its goal on each axis, whose route reached that goal, is joined as
// above and left at whichever of its last kJoinPoints waypoints (none before the one joined) makes the
// walk shortest among those from which the walker can walk straight to its own goal; it then walks
// there. Only a walk no more roundabout than the route searched: its length over the straight distance
// from the walker to its goal exceeds the route's own such excess by at most kNearSlack tiles or a
// kNearPart-th of the route's length, whichever is more (octile lengths). Records are tried by goal (x, then y), then in the order shared, at most kNearTries of them.
// A walker with no such way on searches on its own.
inline constexpr int kJoinReach = 6;
inline constexpr size_t kJoinPoints = 4;
inline constexpr int kNearReach = 16;
inline constexpr int kNearSlack = 4;
inline constexpr int kNearPart = 8;
inline constexpr int kNearTries = 8;
struct SharedJoin {
    const Components::Path* path = nullptr;  // null: none to join
    size_t at = 0;                           // the waypoint joined
    bool viaStart = false;                   // by way of the route's start, then the whole route
    Vector2D start;                          // where the route starts
    bool near = false;                       // a near join: the route is left at `until` for `goal`
    size_t until = 0;
    Vector2D goal;
};
// `closed`: the counts of closed tiles of the walker's layer byte to test with (PassageOf's when null).
SharedJoin SharedWalkFor(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal,
                         const Pathfinding::AStar::ClosedCounts* closed = nullptr);
// The walk of a walker that joins a shared route: the route from the waypoint joined on.
Components::Path Joined(const SharedJoin& join);

// The routes searched so far for the members of one march, each to its own slot: a later member whose
// layer equals a record's, whose radius is at most the record's and which stands within kJoinReach
// tiles of its start joins it as SharedWalkFor joins a shared walk, follows it to its last corner and
// walks straight on from there to its own goal (BodyClear). Routes without a corner, that run straight
// to their slot, serve no one: a member's own search finds its straight walk at once.
struct MarchShare {
    Vector2D start;
    uint8_t layer = 0;
    Core::Fixed32 radius;
    Components::Path path;
};
// The walk to the goal along the first record the walker can join; false, the path untouched, when none.
bool MarchJoin(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal,
               const std::vector<MarchShare>& shares, Components::Path& path);
// Records a member's route with at least one corner.
void MarchShared(const Registry& registry, const Physics::Grid& grid, Entity walker, const Components::Path& path,
                 std::vector<MarchShare>& shares);
// Records a route with waypoints found for the walker to the goal; emptied by the next Survey. `run` and
// `place` from an exact Foreseen of the walk mark it as the plan's; 0 and -1 for any other.
void ShareWalk(Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal, const Components::Path& path,
               uint64_t run = 0, int place = -1);

// A plain walk as SearchAhead planned it, when the map, the index and the walker are as the plan had
// them and its searches are done: its goal (Toward's answer), the counts of closed tiles its joins are
// tested with, and whether the plan searched its route (Route then answers from that search, so it may
// be asked while other searches ahead still run). Not known otherwise. Whether the walk joins a shared
// route is still SharedWalkFor's to answer: the plan's guess only saves searches.
struct Foreseen {
    bool known = false;
    bool searched = false;
    Vector2D goal;
    const Pathfinding::AStar::ClosedCounts* closed = nullptr;
    // For walks carried out in turn (StartAhead) while the step's shared routes are exactly the routes
    // its walks before searched: the join SharedWalkFor would answer (none: `shared.path` null), and
    // what to pass ShareWalk so that the walks after it know the same.
    bool exact = false;
    SharedJoin shared;
    uint64_t run = 0;
    int place = -1;
};
Foreseen Foresee(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D point);

} // namespace ECS::Navigation
