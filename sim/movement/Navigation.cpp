#include "sim/movement/Navigation.h"

#include "core/Costs.h"
#include "core/FixedMath.h"
#include "core/Threads.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/ArtComponents.h"
#include "sim/UnitComponents.h"
#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/SearchCache.h"
#include "sim/map/StandingSpots.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace ECS::Navigation {

namespace {

using Core::Fixed32;

struct SharedWalk {
    Vector2D start;
    Vector2D goal;
    uint8_t layer = 0;
    Fixed32 radius;
    Components::Path path;
    uint64_t run = 0;  // the plan of Traffic::aheadRun `run` made it, as the rank-th of its goal
    int rank = -1;
};

} // namespace

// Registry context (listed in sim/world/WorldTypes.h): this step's shared routes.
struct SharedWalks {
    std::vector<SharedWalk> walks;
    // The walks by goal, each goal's in the order they were shared.
    std::map<std::pair<int64_t, int64_t>, std::vector<uint32_t>> byGoal;

    void Clear() {
        walks.clear();
        byGoal.clear();
    }
};

namespace {

const Core::Rules::UnitRules* RulesOf(const Registry& registry, Entity e) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(e);
    if (!identity) return nullptr;
    return Players::UnitOf(registry, Players::RulesPlayer(registry, e), identity->unit);
}

// The storages and the players' rules RulesOf reads, found once for a walk over many entities; Rules
// answers what RulesOf answers.
struct RulesLook {
    const Storage<Components::Identity>* identities = nullptr;
    Players::RulesLook players;

    explicit RulesLook(const Registry& registry)
        : identities(registry.FindStorage<Components::Identity>()), players(registry) {}

    const Core::Rules::UnitRules* Rules(Entity e) const {
        const Components::Identity* identity = identities ? identities->TryGet(e) : nullptr;
        if (!identity) return nullptr;
        return players.Unit(players.Player(e), identity->unit);
    }
};

bool Marches(const std::vector<Entity>* marching, Entity e) {
    return marching && std::binary_search(marching->begin(), marching->end(), e,
                                          [](Entity a, Entity b) { return RawOf(a) < RawOf(b); });
}

} // namespace

const Traffic* TrafficOf(const Registry& registry) { return registry.Ctx().Find<Traffic>(); }

int LayerOfUnit(const Registry& registry, const Physics::Grid& grid, uint8_t player, int32_t unit) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    return rules ? grid.LayerOf(rules->terrain_restriction) : 0;
}

int LayerOf(const Registry& registry, const Physics::Grid& grid, Entity entity) {
    if (!registry.Has<Components::Identity>(entity)) return 0;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const int player = owner ? owner->player : 0;
    const Core::Rules::UnitRules* rules = RulesOf(registry, entity);
    const int layer = rules ? (grid.LayerOf(rules->terrain_restriction) & 7) : 0;
    return (player << 3) | layer;
}

bool CanStand(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D point) {
    return grid.Passable(static_cast<uint8_t>(LayerOf(registry, grid, entity)), Components::TileOf(point.x),
                         Components::TileOf(point.y));
}

Fixed32 RadiusOf(const Registry& registry, Entity entity) {
    const Core::Rules::UnitRules* rules = RulesOf(registry, entity);
    return rules ? rules->size_x : Fixed32{};
}

Fixed32 GapAt(const Registry& registry, Entity mover, Vector2D point, Entity target) {
    Buildings::Bounds box = Combat::BoxOf(registry, target);
    const Fixed32 r = RadiusOf(registry, mover);
    box.minX -= r;
    box.minY -= r;
    box.maxX += r;
    box.maxY += r;
    return box.DistanceFrom(point);
}

int RegionOf(const Registry& registry, const Physics::Grid& grid, Entity entity) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return -1;
    return Pathfinding::RegionAt(grid, Components::TileOf(transform->position.x), Components::TileOf(transform->position.y),
                                 static_cast<uint8_t>(LayerOf(registry, grid, entity)));
}

namespace {

// An entity's layer byte and radius (LayerOf, RadiusOf) from one look-up of its rules.
struct Frame {
    uint8_t lb = 0;
    Fixed32 radius;
};

Frame FrameOf(const Registry& registry, const Physics::Grid& grid, Entity entity) {
    if (!registry.Has<Components::Identity>(entity)) return {};
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const int player = owner ? owner->player : 0;
    const Core::Rules::UnitRules* rules = RulesOf(registry, entity);
    const int layer = rules ? (grid.LayerOf(rules->terrain_restriction) & 7) : 0;
    return {static_cast<uint8_t>((player << 3) | layer), rules ? rules->size_x : Fixed32{}};
}

// Toward for a walker standing at `at` with layer byte lb.
Vector2D TowardFrom(const Physics::Grid& grid, Vector2D at, uint8_t lb, Vector2D p) {
    const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
    const int region = Pathfinding::RegionAt(grid, Components::TileOf(at.x), Components::TileOf(at.y), lb);
    if (region < 0) return p;
    if (grid.Passable(lb, tx, ty) && Pathfinding::RegionAt(grid, tx, ty, lb) == region) return p;

    for (int r = 1; r <= 32; ++r) {
        bool found = false;
        int bx = 0, by = 0;
        Fixed32 best;
        auto consider = [&](int x, int y) {
            if (!grid.OnMap(x, y) || Pathfinding::RegionAt(grid, x, y, lb) != region) return;
            const Fixed32 d = Distance(Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, at);
            if (!found || d < best) {
                found = true;
                best = d;
                bx = x;
                by = y;
            }
        };
        Pathfinding::ForRing(tx, ty, r, consider);
        if (!found) continue;
        const Vector2D centre{Fixed32::FromInt(bx), Fixed32::FromInt(by)};
        const Fixed32 half = Fixed32::FromRaw(0x80000000);
        Pathfinding::ApproachRequest request;
        request.min = Vector2D{p.x - half, p.y - half};
        request.max = Vector2D{p.x + half, p.y + half};
        request.from = centre;
        request.reach = Fixed32::FromRaw((static_cast<int64_t>(r) << 32) - 0x66666666);
        request.spacing = half;
        request.layer = lb;
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        if (spot.found && Pathfinding::RegionAt(grid, Components::TileOf(spot.spot.x), Components::TileOf(spot.spot.y), lb) == region)
            return spot.spot;
        return centre;
    }
    return p;
}

} // namespace

Vector2D Toward(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D p) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return p;
    return TowardFrom(grid, transform->position, static_cast<uint8_t>(LayerOf(registry, grid, entity)), p);
}

namespace {

Pathfinding::Standing BoxOf(const Body& b) {
    return {b.position.x - b.radius, b.position.y - b.radius, b.position.x + b.radius, b.position.y + b.radius};
}

// The index is in tile order already: when every still body's box is centred on the tile it is indexed
// under, the file is those bodies in index order, as filing them would lay them out, made in one pass.
// False, the file half made and not to be used, when the sizes differ or one is not.
bool FileInPlace(const Traffic& traffic, const Physics::Grid& grid) {
    if (traffic.width != grid.width || traffic.height != grid.height || traffic.first.empty()) return false;
    Pathfinding::StandingFile& file = traffic.still;
    file.width = grid.width;
    file.height = grid.height;
    file.first.resize(traffic.first.size());
    file.boxes.clear();
    file.ids.clear();
    file.tiles.clear();
    file.loose.clear();
    file.looseIds.clear();
    file.reach = 0;
    file.first[0] = 0;
    file.boxes.reserve(traffic.bodies.size());
    file.ids.reserve(traffic.bodies.size());
    file.tiles.reserve(traffic.bodies.size());
    for (size_t t = 0; t + 1 < traffic.first.size(); ++t) {
        for (int i = traffic.first[t]; i < traffic.first[t + 1]; ++i) {
            const Body& b = traffic.bodies[static_cast<size_t>(i)];
            if (b.moving) continue;
            const Pathfinding::Standing s = BoxOf(b);
            if (Pathfinding::CentreTile(grid, s) != static_cast<int>(t)) return false;
            file.reach = std::max(file.reach, Pathfinding::Reach(s));
            file.boxes.push_back(s);
            file.ids.push_back(RawOf(b.entity));
            file.tiles.push_back(static_cast<int>(t));
        }
        file.first[t + 1] = static_cast<int>(file.boxes.size());
    }
    return true;
}

// The traffic index's bodies standing still, filed once per Survey for every search of the step.
const Pathfinding::StandingFile* StillFile(const Traffic& traffic, const Physics::Grid& grid) {
    if (traffic.stillSurvey != traffic.survey) {
        traffic.stillSurvey = traffic.survey;
        // A search counts a body's crowd on the tile of its box's centre but sees it by the tile it is
        // indexed under: the file answers for the bodies only where the two agree.
        traffic.stillUsable = FileInPlace(traffic, grid);
    }
    return traffic.stillUsable && traffic.still.width == grid.width && traffic.still.height == grid.height ? &traffic.still
                                                                                                              : nullptr;
}

Components::Path PathOf(Pathfinding::Route&& found, Entity target, Fixed32 range) {
    Components::Path path;
    path.waypoints = std::move(found.waypoints);
    path.destination = found.destination;
    path.destinationSet = found.destinationSet;
    path.target = target;
    path.range = range;
    return path;
}

// The still bodies a route from `from` to `to` sees.
Pathfinding::StandingView ViewFor(const Traffic& traffic, const Pathfinding::StandingFile* still, Entity mover,
                                  Vector2D from, Vector2D to, Entity target) {
    const int fx = Components::TileOf(from.x), fy = Components::TileOf(from.y);
    const int gx = Components::TileOf(to.x), gy = Components::TileOf(to.y);
    Pathfinding::StandingView view;
    view.file = still;
    view.left = std::max(std::min(fx, gx) - 3, 0);
    view.right = std::min(std::max(fx, gx) + 3, traffic.width - 1);
    view.top = std::max(std::min(fy, gy) - 3, 0);
    view.bottom = std::min(std::max(fy, gy) + 3, traffic.height - 1);
    view.passA = RawOf(mover);
    view.passB = RawOf(target);
    return view;
}

bool MapAsAhead(const Traffic& traffic, const Physics::Grid& grid) {
    if (traffic.aheadSurvey != traffic.survey || traffic.aheadSerial != grid.serial ||
        traffic.aheadEdits != grid.editCount || traffic.aheadChanges.size() != static_cast<size_t>(Physics::kMaxLayers))
        return false;
    for (int l = 0; l < Physics::kMaxLayers; ++l)
        if (traffic.aheadChanges[static_cast<size_t>(l)] != grid.layerChanges[l]) return false;
    return true;
}

// The walker's plan (the plans are by walker ascending); null when it has none.
const Traffic::Ahead* PlanOf(const Traffic& traffic, Entity walker) {
    const auto at = std::lower_bound(traffic.ahead.begin(), traffic.ahead.end(), RawOf(walker),
                                     [](const Traffic::Ahead& a, uint32_t raw) { return RawOf(a.mover) < raw; });
    return at == traffic.ahead.end() || at->mover != walker ? nullptr : &*at;
}

// The walker's plan when it is for a walk to `point` from where the walker stands; else null.
const Traffic::Ahead* PlanFrom(const Registry& registry, const Traffic& traffic, Entity walker, Vector2D point) {
    const Traffic::Ahead* at = PlanOf(traffic, walker);
    if (!at || !(at->point == point)) return nullptr;
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    return transform && at->from == transform->position ? at : nullptr;
}

const Traffic::Ahead* SearchedAhead(const Traffic& traffic, const Physics::Grid& grid, Entity mover, Vector2D from,
                                    Vector2D to, uint8_t lb, Fixed32 radius) {
    const Traffic::Ahead* at = PlanOf(traffic, mover);
    if (!at || !at->searched || !(at->from == from) || !(at->to == to) || at->lb != lb || at->radius != radius ||
        !MapAsAhead(traffic, grid))
        return nullptr;
    return at;
}

} // namespace

Components::Path Route(const Registry& registry, const Physics::Grid& grid, Entity mover, Vector2D from, Vector2D to,
                       Entity target, Fixed32 range, const std::vector<Entity>* marching) {
    const Traffic* traffic = TrafficOf(registry);
    const Pathfinding::StandingFile* still =
        traffic && traffic->width > 0 && traffic->height > 0 ? StillFile(*traffic, grid) : nullptr;
    if (still) {
        const Frame frame = FrameOf(registry, grid, mover);
        if (!marching && target == kNull)
            if (const Traffic::Ahead* a = SearchedAhead(*traffic, grid, mover, from, to, frame.lb, frame.radius)) {
                Pathfinding::Route found = a->found;
                return PathOf(std::move(found), target, range);
            }
        Pathfinding::StandingView view = ViewFor(*traffic, still, mover, from, to, target);
        if (marching) {
            traffic->marchingIds.clear();
            for (Entity e : *marching) traffic->marchingIds.push_back(RawOf(e));
            view.passed = &traffic->marchingIds;
        }
        Pathfinding::Route found = Pathfinding::AStar::FindRouteAmong(grid, from, to, frame.lb, frame.radius, view);
        return PathOf(std::move(found), target, range);
    }
    static const std::vector<Pathfinding::Standing> kNone;
    if (traffic) traffic->standing.clear();
    const std::vector<Pathfinding::Standing>& boxes = traffic ? traffic->standing : kNone;
    if (traffic && traffic->width > 0 && traffic->height > 0) {
        const int fx = Components::TileOf(from.x), fy = Components::TileOf(from.y);
        const int gx = Components::TileOf(to.x), gy = Components::TileOf(to.y);
        const int left = std::max(std::min(fx, gx) - 3, 0), right = std::min(std::max(fx, gx) + 3, traffic->width - 1);
        const int top = std::max(std::min(fy, gy) - 3, 0), bottom = std::min(std::max(fy, gy) + 3, traffic->height - 1);
        for (int row = top; row <= bottom && left <= right; ++row) {
            const size_t base = static_cast<size_t>(row) * static_cast<size_t>(traffic->width);
            const int begin = traffic->first[base + static_cast<size_t>(left)];
            const int end = traffic->first[base + static_cast<size_t>(right) + 1];
            for (int i = begin; i < end; ++i) {
                const Body& b = traffic->bodies[static_cast<size_t>(i)];
                if (b.entity == mover || b.entity == target || b.moving || Marches(marching, b.entity)) continue;
                traffic->standing.push_back({b.position.x - b.radius, b.position.y - b.radius, b.position.x + b.radius,
                                 b.position.y + b.radius});
            }
        }
    }
    Pathfinding::Route found = Pathfinding::AStar::FindRoute(
        grid, from, to, static_cast<uint8_t>(LayerOf(registry, grid, mover)), RadiusOf(registry, mover), boxes);
    return PathOf(std::move(found), target, range);
}

void Survey(Registry& registry, const Physics::Grid& grid) {
    if (SharedWalks* shared = registry.Ctx().Find<SharedWalks>()) shared->Clear();
    else registry.Ctx().Emplace<SharedWalks>();
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    if (!traffic) traffic = &registry.Ctx().Emplace<Traffic>();
    traffic->width = grid.width;
    traffic->height = grid.height;
    traffic->bodies.clear();
    traffic->widest = Fixed32{};
    ++traffic->survey;

    // Bodies filed by tile (a count, then a place each), then each tile's few put in entity order: the
    // index order without sorting them all together. Tile t is counted two places on, so that after
    // the sums first[t + 1] is where t's bodies start and serves as its cursor, ending where t + 1's
    // start: the table needs no copy to place them (the extra entry is dropped after).
    std::vector<uint32_t>& tileOf = traffic->tileOf;
    tileOf.clear();
    std::vector<Body>& made = traffic->made;
    made.clear();
    std::vector<uint32_t>& crowded = traffic->crowded;
    crowded.clear();
    const size_t tiles = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    std::vector<int>& first = traffic->first;
    first.assign(tiles + 2, 0);
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    const Storage<Components::Dying>* dying = registry.FindStorage<Components::Dying>();
    const Storage<Components::Corpse>* corpses = registry.FindStorage<Components::Corpse>();
    const Storage<Components::Flier>* fliers = registry.FindStorage<Components::Flier>();
    const Storage<Components::Path>* paths = registry.FindStorage<Components::Path>();
    const RulesLook look(registry);
    registry.View<Components::Transform, Components::Animation>().Each(
        [&](Entity e, Components::Transform& t, Components::Animation&) {
            if ((buildings && buildings->Contains(e)) || (dying && dying->Contains(e)) ||
                (corpses && corpses->Contains(e)) || (fliers && fliers->Contains(e)))
                return;
            const int x = Components::TileOf(t.position.x), y = Components::TileOf(t.position.y);
            if (!grid.OnMap(x, y)) return;
            const Components::Path* path = paths ? paths->TryGet(e) : nullptr;
            const uint8_t moving = path && path->next < path->waypoints.size() ? 1 : 0;
            const uint32_t tile = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * static_cast<uint32_t>(grid.width);
            tileOf.push_back(tile);
            if (++first[tile + 2] == 2) crowded.push_back(tile);
            const Core::Rules::UnitRules* rules = look.Rules(e);
            made.push_back(Body{e, moving, t.position, rules ? rules->size_x : Fixed32{}});
            // A radius past 16 tiles either way (hostile rules) makes the widest the largest value there is.
            const int64_t r = made.back().radius.raw;
            traffic->widest = r <= -(int64_t{16} << 32) || r >= (int64_t{16} << 32) ? Fixed32::FromRaw(INT64_MAX)
                                                                                       : std::max(traffic->widest, made.back().radius);
        });
    for (size_t k = 1; k <= tiles + 1; ++k) first[k] += first[k - 1];
    std::vector<Body>& bodies = traffic->bodies;
    bodies.resize(made.size());
    for (size_t i = 0; i < made.size(); ++i) bodies[static_cast<size_t>(first[tileOf[i] + 1]++)] = made[i];
    first.pop_back();
    auto byEntity = [](const Body& a, const Body& b) { return RawOf(a.entity) < RawOf(b.entity); };
    for (const uint32_t t : crowded) std::sort(bodies.begin() + first[t], bodies.begin() + first[t + 1], byEntity);
}

namespace {

// The octile length of a straight walk, in 1/65536 tiles (x 10): a ranking of join points, no more.
// Differences past 2^40 tiles (points off any map) count as that much.
int64_t Octile(Vector2D a, Vector2D b) {
    const auto span = [](int64_t u, int64_t v) {
        const __int128 d = static_cast<__int128>(u) - v;
        return static_cast<int64_t>(std::min<__int128>(d < 0 ? -d : d, __int128{1} << 72) >> 16);
    };
    const int64_t dx = span(a.x.raw, b.x.raw), dy = span(a.y.raw, b.y.raw);
    return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

// Whether a walker starting at p is near enough a route started at `start` to join it.
bool WithinJoin(Vector2D p, Vector2D start) {
    const __int128 reach = Fixed32::FromInt(kJoinReach).raw;
    const __int128 dx = static_cast<__int128>(p.x.raw) - start.x.raw, dy = static_cast<__int128>(p.y.raw) - start.y.raw;
    return dx <= reach && -dx <= reach && dy <= reach && -dy <= reach;
}

constexpr int kViaStart = -1, kNoJoin = -2;

// Where a walker at p joins the route that starts at `start`: of its first waypoints the one that makes
// the walk (straight there, then along the route) shortest, among those it can walk straight to; ties
// to the earlier. Failing those, kViaStart when it can walk straight to the start; else kNoJoin.
int JoinAt(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, Vector2D p, Vector2D start,
           const std::vector<Vector2D>& waypoints, uint8_t lb, Fixed32 radius) {
    const size_t n = std::min(waypoints.size(), kJoinPoints);
    int64_t cost[kJoinPoints] = {};
    int64_t along = 0;
    for (size_t k = n; k-- > 0;) {
        if (k + 1 < n) along += Octile(waypoints[k], waypoints[k + 1]);
        cost[k] = Octile(p, waypoints[k]) + along;
    }
    bool tried[kJoinPoints] = {};
    for (size_t round = 0; round < n; ++round) {
        size_t pick = n;
        for (size_t k = 0; k < n; ++k)
            if (!tried[k] && (pick == n || cost[k] < cost[pick])) pick = k;
        tried[pick] = true;
        if (Pathfinding::AStar::BodyClearCounted(grid, closed, p, waypoints[pick], lb, radius)) return static_cast<int>(pick);
    }
    return Pathfinding::AStar::BodyClearCounted(grid, closed, p, start, lb, radius) ? kViaStart : kNoJoin;
}

} // namespace

SharedJoin SharedWalkFor(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal) {
    const SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!shared || !transform) return {};
    const auto found = shared->byGoal.find({goal.x.raw, goal.y.raw});
    if (found == shared->byGoal.end()) return {};
    const Frame frame = FrameOf(registry, grid, walker);
    const uint8_t layer = frame.lb;
    const Fixed32 radius = frame.radius;
    const Vector2D p = transform->position;
    // The straight-walk tests from the layer's counts of closed tiles, found on the first record near enough.
    const Pathfinding::AStar::ClosedCounts* closed = nullptr;
    for (const uint32_t index : found->second) {
        const SharedWalk& walk = shared->walks[index];
        if (!(walk.goal == goal) || walk.layer != layer || radius > walk.radius || !WithinJoin(p, walk.start)) continue;
        if (walk.path.waypoints.empty()) continue;
        if (!closed) closed = &Pathfinding::PassageOf(grid, layer).closed;
        const int at = JoinAt(grid, *closed, p, walk.start, walk.path.waypoints, layer, radius);
        if (at != kNoJoin) return {&walk.path, at >= 0 ? static_cast<size_t>(at) : 0, at == kViaStart, walk.start};
    }
    return {};
}

Components::Path Joined(const SharedJoin& join) {
    Components::Path path = *join.path;
    if (path.waypoints.empty()) return path;
    if (join.viaStart) {
        path.waypoints.insert(path.waypoints.begin(), join.start);
        return path;
    }
    const size_t at = std::min(join.at, path.waypoints.size() - 1);
    path.waypoints.erase(path.waypoints.begin(), path.waypoints.begin() + static_cast<std::ptrdiff_t>(at));
    return path;
}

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
        if (share.layer != frame.lb || frame.radius > share.radius || route.size() < 2 || !WithinJoin(p, share.start)) continue;
        if (!closed) closed = &Pathfinding::PassageOf(grid, frame.lb).closed;
        // Its last corner on to the walker's own goal, then the walker onto the corners.
        if (!Pathfinding::AStar::BodyClearCounted(grid, *closed, route[route.size() - 2], goal, frame.lb, frame.radius)) continue;
        corners.assign(route.begin(), route.end() - 1);
        const int at = JoinAt(grid, *closed, p, share.start, corners, frame.lb, frame.radius);
        if (at == kNoJoin) continue;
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

void MarchShared(const Registry& registry, const Physics::Grid& grid, Entity walker, const Components::Path& path,
                 std::vector<MarchShare>& shares) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || path.waypoints.size() < 2) return;
    const Frame frame = FrameOf(registry, grid, walker);
    shares.push_back({transform->position, frame.lb, frame.radius, path});
}

namespace {

using Ahead = Traffic::Ahead;

// SharedWalkFor's test of one record: whether `w` joins the walk searched for `by`, and where.
// `closed`: the counts of w's layer byte, as the searches ahead read them.
bool WouldShare(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, const Ahead& by, Ahead& w) {
    if (!(by.to == w.to) || by.lb != w.lb || w.radius > by.radius || by.found.waypoints.empty()) return false;
    if (!WithinJoin(w.from, by.from)) return false;
    const int at = JoinAt(grid, closed, w.from, by.from, by.found.waypoints, w.lb, w.radius);
    if (at == kNoJoin) return false;
    w.joins = at >= 0 ? static_cast<uint32_t>(at) : 0;
    w.viaStart = at == kViaStart ? 1 : 0;
    return true;
}

} // namespace

// The searches of one StartAhead or SearchAhead. A walk shares only a route searched for a walk to the
// same goal that starts within kJoinReach tiles of it on each axis: the walks of a goal fall into bunches, linked
// by such starts, that never share with each other, each worked out on one thread in list order; when a
// goal's last bunch is done, its walks learn their places among the goal's searched walks.
struct Traffic::AheadWork {
    struct Goal {
        uint32_t begin, end;  // its walks in `order`
    };
    struct Bunch {
        uint32_t goal;
        uint32_t begin, end;  // its walks in `members`, in list order
    };
    std::vector<uint32_t> order;    // indices of the walks planned, by goal, then list order
    std::vector<Goal> goals;
    std::vector<uint32_t> members;  // indices of the walks planned, by bunch
    std::vector<Bunch> bunches;     // in the order they are handed out
    std::unique_ptr<std::atomic<int>[]> left;      // of each goal, its bunches not yet done
    std::unique_ptr<std::atomic<uint8_t>[]> done;  // of each goal, once its walks are worked out
    size_t goalRoom = 0;
    std::vector<uint8_t> lbs;
    std::vector<Pathfinding::AStar::Reads> reads;  // of each layer byte in `lbs`
    const Pathfinding::StandingFile* still = nullptr;
    // What each slot writes as it searches, a cache line of its own apart from the other slots': one
    // trace (its list of the route's tiles is not made anew for every search) and the walks of the bunch
    // (or goal) that searched.
    struct alignas(64) SlotWork {
        Pathfinding::AStar::Trace trace;
        std::vector<uint32_t> searched;
    };
    std::vector<SlotWork> perSlot = std::vector<SlotWork>(static_cast<size_t>(Core::Threads::kMost));
    std::vector<int> expansions;  // of each walk's tile search, when one ran
    // Bunch's scratch: the links of its union-find, the walks of a goal by start.
    std::vector<uint32_t> link, byX;
    std::function<void(size_t, int)> search;
    bool underway = false;
};

namespace {

using AheadWork = Traffic::AheadWork;

// Its walks in list order: each either shares a route searched for one before it or searches its own.
// `shares` holds, until the goal is done, the index of the walk shared.
void SearchBunch(const Physics::Grid& grid, Traffic& traffic, AheadWork& work, size_t b, int slot) {
    std::vector<Ahead>& planned = traffic.ahead;
    // The stepping thread searches in the world's own buffers, warm since the start.
    Pathfinding::SearchScratch& scratch =
        slot == 0 ? Pathfinding::CacheOf(grid).scratch : *traffic.aheadScratch.value[static_cast<size_t>(slot)];
    AheadWork::SlotWork& mine = work.perSlot[static_cast<size_t>(slot)];
    std::vector<uint32_t>& searched = mine.searched;
    searched.clear();
    const AheadWork::Bunch& bunch = work.bunches[b];
    for (uint32_t m = bunch.begin; m < bunch.end; ++m) {
        const uint32_t i = work.members[m];
        Ahead& w = planned[i];
        const size_t at = static_cast<size_t>(std::find(work.lbs.begin(), work.lbs.end(), w.lb) - work.lbs.begin());
        for (size_t k = 0; k < searched.size() && w.shares < 0; ++k)
            if (WouldShare(grid, work.reads[at].pass->closed, planned[searched[k]], w)) w.shares = static_cast<int>(searched[k]);
        if (w.shares >= 0) continue;
        const Pathfinding::StandingView view = ViewFor(traffic, work.still, w.mover, w.from, w.to, kNull);
        w.found = Pathfinding::AStar::FindRouteAhead(grid, work.reads[at], scratch, w.from, w.to, w.lb, w.radius, view,
                                                     &mine.trace);
        if (mine.trace.searched) work.expansions[i] = mine.trace.expansions;
        w.searched = 1;
        if (!w.found.waypoints.empty()) searched.push_back(i);
    }
    // The last bunch of the goal done (and the others' writes seen): the goal's searched walks in list
    // order, each walk's count of those before it and the place of the one it shares.
    if (work.left[bunch.goal].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const AheadWork::Goal& goal = work.goals[bunch.goal];
    searched.clear();
    for (uint32_t o = goal.begin; o < goal.end; ++o) {
        const uint32_t i = work.order[o];
        Ahead& w = planned[i];
        w.before = static_cast<int>(searched.size());
        if (w.shares >= 0)
            w.shares = static_cast<int>(std::lower_bound(searched.begin(), searched.end(), static_cast<uint32_t>(w.shares)) -
                                        searched.begin());
        else if (w.searched && !w.found.waypoints.empty())
            searched.push_back(i);
    }
    work.done[bunch.goal].store(1, std::memory_order_release);
}

// Splits the goal's walks into bunches in `work.members` and `work.bunches`, in the order of their first
// walks, each in list order: two walks whose starts lie within kJoinReach tiles on both axes are in one bunch.
// Starts far off any map, where the sharing test's differences could wrap, put them all in one.
void Bunch(const std::vector<Ahead>& planned, AheadWork& work, uint32_t goal) {
    const AheadWork::Goal& g = work.goals[goal];
    const uint32_t n = g.end - g.begin;
    const auto startOf = [&](uint32_t k) -> const Vector2D& { return planned[work.order[g.begin + k]].from; };
    constexpr int64_t kFar = int64_t{1} << 40;
    bool near = true;
    for (uint32_t k = 0; k < n && near; ++k)
        near = startOf(k).x.raw > -kFar && startOf(k).x.raw < kFar && startOf(k).y.raw > -kFar && startOf(k).y.raw < kFar;
    // Union-find over the walks' places in the goal; a bunch's root is its first walk.
    std::vector<uint32_t>& link = work.link;
    link.resize(n);
    for (uint32_t k = 0; k < n; ++k) link[k] = near ? k : 0;
    const auto root = [&](uint32_t k) {
        while (link[k] != k) k = link[k] = link[link[k]];
        return k;
    };
    std::vector<uint32_t>& byX = work.byX;
    if (near) {
        byX.resize(n);
        for (uint32_t k = 0; k < n; ++k) byX[k] = k;
        std::sort(byX.begin(), byX.end(), [&](uint32_t a, uint32_t b) {
            return startOf(a).x.raw != startOf(b).x.raw ? startOf(a).x.raw < startOf(b).x.raw : a < b;
        });
        const int64_t reach = Fixed32::FromInt(kJoinReach).raw;
        for (uint32_t p = 0; p < n; ++p)
            for (uint32_t q = p + 1; q < n && startOf(byX[q]).x.raw - startOf(byX[p]).x.raw <= reach; ++q) {
                const int64_t dy = startOf(byX[q]).y.raw - startOf(byX[p]).y.raw;
                if (dy > reach || dy < -reach) continue;
                const uint32_t ra = root(byX[p]), rb = root(byX[q]);
                if (ra != rb) link[std::max(ra, rb)] = std::min(ra, rb);
            }
    }
    // Each walk's bunch, numbered by first walk; then each bunch's room, and the walks placed in order.
    std::vector<uint32_t>& number = byX;
    number.resize(n);
    const size_t first = work.bunches.size();
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t r = root(k);
        if (r == k) {
            number[k] = static_cast<uint32_t>(work.bunches.size() - first);
            work.bunches.push_back({goal, 0, 0});
        } else {
            number[k] = number[r];
        }
        ++work.bunches[first + number[k]].end;
    }
    uint32_t cursor = static_cast<uint32_t>(work.members.size());
    for (size_t c = first; c < work.bunches.size(); ++c) {
        const uint32_t size = work.bunches[c].end;
        work.bunches[c].begin = work.bunches[c].end = cursor;
        cursor += size;
    }
    work.members.resize(cursor);
    for (uint32_t k = 0; k < n; ++k) work.members[work.bunches[first + number[k]].end++] = work.order[g.begin + k];
}

// Plans the walks into the index's `ahead` afresh, once any searches under way are done, in the list's
// order, and their searches into the work's bunches: for StartAhead the goals in the order the walks
// carried out in turn need them, else the largest bunches first. Null, nothing planned, when nothing is
// to be searched ahead.
AheadWork* Plan(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks,
                bool inTurn) {
    Traffic* found = registry.Ctx().Find<Traffic>();
    if (!found) return nullptr;
    Traffic& traffic = *found;
    FinishAhead(registry);
    traffic.ahead.clear();
    if (walks.size() < 2 || Core::Threads::Count() < 2 || traffic.width <= 0 || traffic.height <= 0) return nullptr;
    // The helpers wake while the walks are planned, not when the searches are handed out.
    Core::Threads::Rouse();
    const Pathfinding::StandingFile* still = StillFile(traffic, grid);
    if (!still) return nullptr;
    // Planned in place; the routes searched are moved nowhere after.
    std::vector<Ahead>& planned = traffic.ahead;
    planned.reserve(walks.size());
    for (const auto& [e, point] : walks) {
        const Components::Transform* at = registry.Valid(e) ? registry.TryGet<Components::Transform>(e) : nullptr;
        if (!at || registry.Has<Components::Building>(e)) continue;
        Ahead& p = planned.emplace_back();
        p.mover = e;
        p.from = at->position;
        p.point = point;
        const Frame frame = FrameOf(registry, grid, e);
        p.lb = frame.lb;
        p.radius = frame.radius;
        p.to = TowardFrom(grid, p.from, p.lb, point);
    }
    const auto forget = [&]() -> AheadWork* {
        planned.clear();
        return nullptr;
    };
    if (!traffic.aheadWork.value) traffic.aheadWork.value = std::make_shared<AheadWork>();
    AheadWork& work = *traffic.aheadWork.value;
    work.still = still;
    // The walks by goal: a stable sort of the indices gives each goal's walks in list order, its first
    // the one that needs the goal's searches first.
    std::vector<uint32_t>& order = work.order;
    order.resize(planned.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Vector2D& ga = planned[a].to;
        const Vector2D& gb = planned[b].to;
        return ga.x.raw != gb.x.raw ? ga.x.raw < gb.x.raw : ga.y.raw < gb.y.raw;
    });
    std::vector<AheadWork::Goal>& goals = work.goals;
    goals.clear();
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && planned[order[j]].to == planned[order[i]].to) ++j;
        goals.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j)});
        i = j;
    }
    if (inTurn)
        std::sort(goals.begin(), goals.end(),
                  [&](const AheadWork::Goal& a, const AheadWork::Goal& b) { return order[a.begin] < order[b.begin]; });
    work.members.clear();
    work.bunches.clear();
    for (uint32_t g = 0; g < goals.size(); ++g) {
        for (uint32_t o = goals[g].begin; o < goals[g].end; ++o) planned[order[o]].group = g;
        Bunch(planned, work, g);
    }
    if (!inTurn)
        std::stable_sort(work.bunches.begin(), work.bunches.end(), [](const AheadWork::Bunch& a, const AheadWork::Bunch& b) {
            return a.end - a.begin > b.end - b.begin;
        });
    // The caches a search reads, made ready for every layer byte first. A later layer byte's passage may
    // have pushed out an earlier one's: asked again, each must then be found as it is, or the walks
    // search one by one as they are carried out.
    std::vector<uint8_t>& lbs = work.lbs;
    lbs.clear();
    for (const Ahead& p : planned)
        if (std::find(lbs.begin(), lbs.end(), p.lb) == lbs.end()) lbs.push_back(p.lb);
    std::vector<Pathfinding::AStar::Reads>& reads = work.reads;
    reads.clear();
    for (uint8_t lb : lbs) reads.push_back(Pathfinding::AStar::ReadyAhead(grid, lb));
    const Pathfinding::CacheWork before = Pathfinding::CacheWorkDone(grid);
    for (size_t k = 0; k < lbs.size(); ++k)
        if (Pathfinding::AStar::ReadyAhead(grid, lbs[k]).pass != reads[k].pass) return forget();
    const Pathfinding::CacheWork& after = Pathfinding::CacheWorkDone(grid);
    if (after.passages != before.passages || after.labellings != before.labellings || after.measures != before.measures)
        return forget();
    auto& slots = traffic.aheadScratch.value;
    while (slots.size() < static_cast<size_t>(Core::Threads::kMost))
        slots.push_back(std::make_shared<Pathfinding::SearchScratch>());
    work.expansions.assign(planned.size(), -1);
    if (work.goalRoom < goals.size()) {
        work.left = std::make_unique<std::atomic<int>[]>(goals.size());
        work.done = std::make_unique<std::atomic<uint8_t>[]>(goals.size());
        work.goalRoom = goals.size();
    }
    for (size_t g = 0; g < goals.size(); ++g) {
        work.left[g].store(0, std::memory_order_relaxed);
        work.done[g].store(0, std::memory_order_relaxed);
    }
    for (const AheadWork::Bunch& b : work.bunches) work.left[b.goal].fetch_add(1, std::memory_order_relaxed);
    Traffic* t = &traffic;
    AheadWork* w = &work;
    work.search = [&grid, t, w](size_t b, int slot) { SearchBunch(grid, *t, *w, b, slot); };
    return &work;
}

// After the run: the searches counted by the thread that asked for them.
void Counted(const AheadWork& work) {
    for (const int e : work.expansions)
        if (e >= 0) Core::Costs::CountRoute(e);
}

// The plan holds for the map and the index as they are now.
void Stamp(Traffic& traffic, const Physics::Grid& grid) {
    traffic.aheadSurvey = traffic.survey;
    ++traffic.aheadRun;
    traffic.aheadSerial = grid.serial;
    traffic.aheadEdits = grid.editCount;
    traffic.aheadChanges.assign(grid.layerChanges, grid.layerChanges + Physics::kMaxLayers);
}

const auto kByMover = [](const Ahead& a, const Ahead& b) { return RawOf(a.mover) < RawOf(b.mover); };

} // namespace

void SearchAhead(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks) {
    AheadWork* work = Plan(registry, grid, walks, false);
    if (!work) return;
    Core::Threads::Run(work->bunches.size(), work->search);
    Counted(*work);
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    std::vector<Ahead>& planned = traffic->ahead;
    size_t routes = 0;
    for (const Ahead& w : planned) routes += w.searched && !w.found.waypoints.empty() ? 1 : 0;
    // Each route found is shared as its walk is carried out: room for them all at once.
    if (SharedWalks* shared = registry.Ctx().Find<SharedWalks>()) shared->walks.reserve(shared->walks.size() + routes);
    // By mover ascending, as the lookups ask; a walker listed twice keeps its first plan only. Walks are
    // mostly listed in that order already: then nothing moves.
    if (!std::is_sorted(planned.begin(), planned.end(), kByMover)) std::stable_sort(planned.begin(), planned.end(), kByMover);
    planned.erase(std::unique(planned.begin(), planned.end(), [](const Ahead& a, const Ahead& b) { return a.mover == b.mover; }),
                  planned.end());
    Stamp(*traffic, grid);
}

void StartAhead(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks) {
    // The lookups find a walker's plan by walker: a list in any other order, or with a walker twice, is
    // sorted after its searches.
    bool inTurn = true;
    for (size_t i = 1; i < walks.size() && inTurn; ++i) inTurn = RawOf(walks[i - 1].first) < RawOf(walks[i].first);
    if (!inTurn) return SearchAhead(registry, grid, walks);
    AheadWork* work = Plan(registry, grid, walks, true);
    if (!work) return;
    Stamp(*registry.Ctx().Find<Traffic>(), grid);
    work->underway = Core::Threads::Start(work->bunches.size(), work->search);
    if (!work->underway) Counted(*work);
}

bool AwaitWalk(Registry& registry, Entity walker, Vector2D point) {
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    const Ahead* at = traffic ? PlanFrom(registry, *traffic, walker, point) : nullptr;
    if (!at) return false;
    if (AheadWork* work = traffic->aheadWork.value.get(); work && work->underway) {
        const std::atomic<uint8_t>& done = work->done[at->group];
        Core::Threads::Await([&done] { return done.load(std::memory_order_acquire) != 0; });
    }
    return true;
}

bool AheadUnderway(const Registry& registry) {
    const Traffic* traffic = TrafficOf(registry);
    return traffic && traffic->aheadWork.value && traffic->aheadWork.value->underway;
}

void FinishAhead(Registry& registry) {
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    if (!traffic || !traffic->aheadWork.value || !traffic->aheadWork.value->underway) return;
    Core::Threads::Finish();
    traffic->aheadWork.value->underway = false;
    Counted(*traffic->aheadWork.value);
}

void ForgetAhead(Registry& registry) {
    FinishAhead(registry);
    if (Traffic* traffic = registry.Ctx().Find<Traffic>()) traffic->ahead.clear();
}

void ReadyAhead(Registry& registry, const Physics::Grid& grid) {
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    if (!traffic) traffic = &registry.Ctx().Emplace<Traffic>();
    auto& slots = traffic->aheadScratch.value;
    while (slots.size() < static_cast<size_t>(Core::Threads::kMost))
        slots.push_back(std::make_shared<Pathfinding::SearchScratch>());
    // Each seat's land layer byte asks once whether its gates open anything, a look over every tile:
    // asked here, the first orders find the answer kept.
    for (int player = 1; player < Core::kMaxPlayers; ++player)
        Pathfinding::PassageOf(grid, static_cast<uint8_t>(player << 3));
    // The file of the bodies standing still holds a table over every tile: its memory taken here.
    const size_t tiles = static_cast<size_t>(std::max(grid.width, 0)) * static_cast<size_t>(std::max(grid.height, 0));
    traffic->still.first.assign(tiles + 1, 0);
    // Slot 0 is the grid's own scratch; the others written through on the pool, side by side.
    const size_t helpers = static_cast<size_t>(std::max(Core::Threads::Count() - 1, 0));
    Core::Threads::Run(helpers, [&](size_t i, int) { Pathfinding::AStar::ReadyScratch(grid, *slots[i + 1]); });
}

void ShareWalk(Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal, const Components::Path& path,
               int rank) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || path.waypoints.empty()) return;
    SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    if (!shared) shared = &registry.Ctx().Emplace<SharedWalks>();
    shared->byGoal[{goal.x.raw, goal.y.raw}].push_back(static_cast<uint32_t>(shared->walks.size()));
    const Traffic* traffic = TrafficOf(registry);
    const Frame frame = FrameOf(registry, grid, walker);
    shared->walks.push_back(SharedWalk{transform->position, goal, frame.lb, frame.radius, path,
                                       traffic && rank >= 0 ? traffic->aheadRun : 0, traffic && rank >= 0 ? rank : -1});
}

Foreseen Foresee(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D point) {
    const Traffic* traffic = TrafficOf(registry);
    const Traffic::Ahead* at = traffic ? PlanFrom(registry, *traffic, walker, point) : nullptr;
    if (!at) return {};
    const Frame frame = FrameOf(registry, grid, walker);
    if (at->lb != frame.lb || at->radius != frame.radius || !MapAsAhead(*traffic, grid)) return {};
    // The walks shared to the goal must be the plan's, the ones that searched before this one, in order:
    // then the sharing test comes out as it did ahead.
    const SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    if (!shared) return {};
    static const std::vector<uint32_t> kNone;
    const auto listed = shared->byGoal.find({at->to.x.raw, at->to.y.raw});
    const std::vector<uint32_t>& walks = listed == shared->byGoal.end() ? kNone : listed->second;
    if (walks.size() != static_cast<size_t>(at->before)) return {};
    for (size_t k = 0; k < walks.size(); ++k) {
        const SharedWalk& walk = shared->walks[walks[k]];
        if (walk.run != traffic->aheadRun || walk.rank != static_cast<int>(k)) return {};
    }
    Foreseen seen;
    seen.known = true;
    seen.goal = at->to;
    if (at->shares >= 0) {
        const SharedWalk& walk = shared->walks[walks[static_cast<size_t>(at->shares)]];
        seen.shared = {&walk.path, at->joins, at->viaStart != 0, walk.start};
    } else {
        seen.rank = at->before;
    }
    return seen;
}

} // namespace ECS::Navigation
