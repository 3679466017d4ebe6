#include "sim/movement/Navigation.h"

#include "core/FixedMath.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/art/Animation.h"
#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/StandingSpots.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <map>

namespace ECS::Navigation {

namespace {

using Core::Fixed32;

struct SharedWalk {
    Vector2D start;
    Vector2D goal;
    uint8_t layer = 0;
    Fixed32 radius;
    Components::Path path;
};

} // namespace

// Registry context (listed in sim/WorldTypes.h): this step's shared routes.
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

Vector2D Toward(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D p) {
    const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return p;
    const int region = RegionOf(registry, grid, entity);
    const uint8_t lb = static_cast<uint8_t>(LayerOf(registry, grid, entity));
    if (region < 0) return p;
    if (grid.Passable(lb, tx, ty) && Pathfinding::RegionAt(grid, tx, ty, lb) == region) return p;

    for (int r = 1; r <= 32; ++r) {
        bool found = false;
        int bx = 0, by = 0;
        Fixed32 best;
        auto consider = [&](int x, int y) {
            if (!grid.OnMap(x, y) || Pathfinding::RegionAt(grid, x, y, lb) != region) return;
            const Fixed32 d = Distance(Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, transform->position);
            if (!found || d < best) {
                found = true;
                best = d;
                bx = x;
                by = y;
            }
        };
        for (int y = ty - r; y <= ty + r; ++y) {
            if (y == ty - r || y == ty + r) {
                for (int x = tx - r; x <= tx + r; ++x) consider(x, y);
            } else {
                consider(tx - r, y);
                consider(tx + r, y);
            }
        }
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

namespace {

// The traffic index's bodies standing still, filed once per Survey for every search of the step.
const Pathfinding::StandingFile* StillFile(const Traffic& traffic, const Physics::Grid& grid) {
    if (traffic.stillSurvey != traffic.survey) {
        traffic.stillSurvey = traffic.survey;
        traffic.standing.clear();
        traffic.stillIds.clear();
        std::vector<int> tiles;
        for (size_t t = 0; t + 1 < traffic.first.size(); ++t)
            for (int i = traffic.first[t]; i < traffic.first[t + 1]; ++i) {
                const Body& b = traffic.bodies[static_cast<size_t>(i)];
                if (b.moving) continue;
                traffic.standing.push_back({b.position.x - b.radius, b.position.y - b.radius, b.position.x + b.radius,
                                            b.position.y + b.radius});
                traffic.stillIds.push_back(RawOf(b.entity));
                tiles.push_back(static_cast<int>(t));
            }
        Pathfinding::FileStanding(grid, traffic.standing, &traffic.stillIds, traffic.still);
        // A search counts a body's crowd on the tile of its box's centre but sees it by the tile it is
        // indexed under: the file answers for the bodies only where the two agree.
        traffic.stillUsable = traffic.width == grid.width && traffic.height == grid.height;
        for (size_t k = 0; k < traffic.standing.size() && traffic.stillUsable; ++k)
            traffic.stillUsable = Pathfinding::CentreTile(grid, traffic.standing[k]) == tiles[k];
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

} // namespace

Components::Path Route(const Registry& registry, const Physics::Grid& grid, Entity mover, Vector2D from, Vector2D to,
                       Entity target, Fixed32 range, const std::vector<Entity>* marching) {
    const Traffic* traffic = TrafficOf(registry);
    const Pathfinding::StandingFile* still =
        traffic && traffic->width > 0 && traffic->height > 0 ? StillFile(*traffic, grid) : nullptr;
    if (still) {
        const int fx = Components::TileOf(from.x), fy = Components::TileOf(from.y);
        const int gx = Components::TileOf(to.x), gy = Components::TileOf(to.y);
        Pathfinding::StandingView view;
        view.file = still;
        view.left = std::max(std::min(fx, gx) - 3, 0);
        view.right = std::min(std::max(fx, gx) + 3, traffic->width - 1);
        view.top = std::max(std::min(fy, gy) - 3, 0);
        view.bottom = std::min(std::max(fy, gy) + 3, traffic->height - 1);
        view.passA = RawOf(mover);
        view.passB = RawOf(target);
        if (marching) {
            traffic->marchingIds.clear();
            for (Entity e : *marching) traffic->marchingIds.push_back(RawOf(e));
            view.passed = &traffic->marchingIds;
        }
        Pathfinding::Route found = Pathfinding::AStar::FindRouteAmong(
            grid, from, to, static_cast<uint8_t>(LayerOf(registry, grid, mover)), RadiusOf(registry, mover), view);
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
    ++traffic->survey;

    // (tile << 32 | entity) with the body's place in `bodies`, sorted: the index order.
    std::vector<std::pair<uint64_t, uint32_t>>& keys = traffic->keys;
    keys.clear();
    std::vector<Body>& made = traffic->made;
    made.clear();
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    const Storage<Components::Dying>* dying = registry.FindStorage<Components::Dying>();
    const Storage<Components::Corpse>* corpses = registry.FindStorage<Components::Corpse>();
    const Storage<Components::Flier>* fliers = registry.FindStorage<Components::Flier>();
    const Storage<Components::Path>* paths = registry.FindStorage<Components::Path>();
    registry.View<Components::Transform, Components::Animation>().Each(
        [&](Entity e, Components::Transform& t, Components::Animation&) {
            if ((buildings && buildings->Contains(e)) || (dying && dying->Contains(e)) ||
                (corpses && corpses->Contains(e)) || (fliers && fliers->Contains(e)))
                return;
            const int x = Components::TileOf(t.position.x), y = Components::TileOf(t.position.y);
            if (!grid.OnMap(x, y)) return;
            const Components::Path* path = paths ? paths->TryGet(e) : nullptr;
            const uint8_t moving = path && path->next < path->waypoints.size() ? 1 : 0;
            const uint64_t tile = static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(grid.width);
            keys.emplace_back((tile << 32) | RawOf(e), static_cast<uint32_t>(made.size()));
            made.push_back(Body{e, t.position, RadiusOf(registry, e), moving});
        });
    std::sort(keys.begin(), keys.end());
    traffic->bodies.reserve(keys.size());
    const size_t tiles = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    traffic->first.assign(tiles + 1, 0);
    for (const auto& [key, index] : keys) {
        traffic->bodies.push_back(made[index]);
        ++traffic->first[static_cast<size_t>(key >> 32) + 1];
    }
    for (size_t t = 0; t < tiles; ++t) traffic->first[t + 1] += traffic->first[t];
}

const Components::Path* SharedWalkFor(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal) {
    const SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!shared || !transform) return nullptr;
    const uint8_t layer = static_cast<uint8_t>(LayerOf(registry, grid, walker));
    const Fixed32 radius = RadiusOf(registry, walker);
    const Fixed32 two = Fixed32::FromInt(2);
    const Vector2D p = transform->position;
    const auto found = shared->byGoal.find({goal.x.raw, goal.y.raw});
    if (found == shared->byGoal.end()) return nullptr;
    for (const uint32_t index : found->second) {
        const SharedWalk& walk = shared->walks[index];
        if (!(walk.goal == goal) || walk.layer != layer || radius > walk.radius) continue;
        const Fixed32 dx = p.x - walk.start.x, dy = p.y - walk.start.y;
        if ((dx.raw < 0 ? -dx : dx) > two || (dy.raw < 0 ? -dy : dy) > two) continue;
        if (walk.path.waypoints.empty()) continue;
        if (!Pathfinding::AStar::BodyClear(grid, p, walk.path.waypoints.front(), layer, radius)) continue;
        return &walk.path;
    }
    return nullptr;
}

void ShareWalk(Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D goal, const Components::Path& path) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(walker);
    if (!transform || path.waypoints.empty()) return;
    SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    if (!shared) shared = &registry.Ctx().Emplace<SharedWalks>();
    shared->byGoal[{goal.x.raw, goal.y.raw}].push_back(static_cast<uint32_t>(shared->walks.size()));
    shared->walks.push_back(SharedWalk{transform->position, goal, static_cast<uint8_t>(LayerOf(registry, grid, walker)),
                                       RadiusOf(registry, walker), path});
}

} // namespace ECS::Navigation
