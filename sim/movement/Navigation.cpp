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
#include "sim/movement/Sharing.h"
#include "sim/movement/TileRuns.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <thread>
#include <utility>

namespace ECS::Navigation {

using Core::Fixed32;
using namespace Detail;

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

Frame Detail::FrameOf(const Registry& registry, const Physics::Grid& grid, Entity entity) {
    if (!registry.Has<Components::Identity>(entity)) return {};
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const int player = owner ? owner->player : 0;
    const Core::Rules::UnitRules* rules = RulesOf(registry, entity);
    const int layer = rules ? (grid.LayerOf(rules->terrain_restriction) & 7) : 0;
    return {static_cast<uint8_t>((player << 3) | layer), rules ? rules->size_x : Fixed32{}};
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
    // The walk goes over the bodies, not the tiles: most tiles hold none, and a run of them is filled
    // at once.
    int* to = file.first.data();
    const size_t tiles = traffic.first.size() - 1;
    if (traffic.tileOf.size() != traffic.bodies.size()) return false;
    size_t t = 0;  // to[u] is set for every u up to t
    int filed = 0;
    for (size_t i = 0; i < traffic.bodies.size(); ++i) {
        const Body& b = traffic.bodies[i];
        if (b.moving) continue;
        const size_t tile = traffic.tileOf[i];
        const Pathfinding::Standing s = BoxOf(b);
        if (tile >= tiles || Pathfinding::CentreTile(grid, s) != static_cast<int>(tile)) return false;
        FillRun(to + t + 1, to + tile + 1, filed);
        t = tile;
        file.reach = std::max(file.reach, Pathfinding::Reach(s));
        file.boxes.push_back(s);
        file.ids.push_back(RawOf(b.entity));
        file.tiles.push_back(static_cast<int>(tile));
        ++filed;
    }
    FillRun(to + t + 1, to + tiles + 1, filed);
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
    const WalkBudget* held = registry.Ctx().Find<WalkBudget>();
    const int most = WalkBudgetOf(registry);
    Pathfinding::AStar::Trace* trace = held ? TraceOf(held) : traffic ? &traffic->trace : nullptr;
    if (trace) trace->expansions = 0;
    // Whichever way out: the search's expansions for whoever counts them.
    struct Note {
        const Traffic* traffic;
        const Pathfinding::AStar::Trace* trace;
        ~Note() {
            if (traffic && trace) traffic->lastExpansions = trace->expansions;
        }
    } note{traffic, trace};
    if (still) {
        const Frame frame = FrameOf(registry, grid, mover);
        if (!marching && target == kNull && !held)
            if (const Traffic::Ahead* a = SearchedAhead(*traffic, grid, mover, from, to, frame.lb, frame.radius)) {
                trace->expansions = a->expansions;
                Pathfinding::Route found = a->found;
                return PathOf(std::move(found), target, range);
            }
        Pathfinding::StandingView view = ViewFor(*traffic, still, mover, from, to, target);
        if (marching) {
            traffic->marchingIds.clear();
            for (Entity e : *marching) traffic->marchingIds.push_back(RawOf(e));
            view.passed = &traffic->marchingIds;
        }
        Pathfinding::Route found =
            Pathfinding::AStar::FindRouteAmong(grid, from, to, frame.lb, frame.radius, view, trace, most);
        Spend(held);
        return PathOf(std::move(found), target, range);
    }
    static const std::vector<Pathfinding::Standing> kNone;
    if (traffic) traffic->standing.clear();
    const std::vector<Pathfinding::Standing>& boxes = traffic ? traffic->standing : kNone;
    if (traffic && traffic->width > 0 && traffic->height > 0) {
        const Pathfinding::StandingView near = ViewFor(*traffic, nullptr, mover, from, to, target);
        const int left = near.left, right = near.right;
        for (int row = near.top; row <= near.bottom && left <= right; ++row) {
            const size_t base = static_cast<size_t>(row) * static_cast<size_t>(traffic->width);
            const int begin = traffic->first[base + static_cast<size_t>(left)];
            const int end = traffic->first[base + static_cast<size_t>(right) + 1];
            for (int i = begin; i < end; ++i) {
                const Body& b = traffic->bodies[static_cast<size_t>(i)];
                if (b.entity == mover || b.entity == target || b.moving || Marches(marching, b.entity)) continue;
                traffic->standing.push_back(BoxOf(b));
            }
        }
    }
    Pathfinding::Route found = Pathfinding::AStar::FindRoute(
        grid, from, to, static_cast<uint8_t>(LayerOf(registry, grid, mover)), RadiusOf(registry, mover), boxes, trace,
        most);
    Spend(held);
    return PathOf(std::move(found), target, range);
}

int LastExpansions(const Registry& registry) {
    const Traffic* traffic = TrafficOf(registry);
    return traffic ? traffic->lastExpansions : 0;
}

void Survey(Registry& registry, const Physics::Grid& grid) {
    // The step's routes go, unless walks put off wait to join them and the map is as they were found on.
    if (SharedWalks* shared = registry.Ctx().Find<SharedWalks>()) {
        if (shared->Kept(grid)) shared->Carry();
        else shared->Clear();
    } else {
        registry.Ctx().Emplace<SharedWalks>();
    }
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
    std::vector<uint32_t>& tileOf = traffic->madeTiles;
    tileOf.clear();
    std::vector<Body>& made = traffic->made;
    made.clear();
    std::vector<uint32_t>& crowded = traffic->crowded;
    crowded.clear();
    const size_t tiles = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    std::vector<int>& first = traffic->first;
    // Every entry is written by SumMarked below; a tile's count starts when its bit is first set.
    first.resize(tiles + 2);
    std::vector<uint64_t>& marked = traffic->marked;
    marked.assign((tiles + 63) / 64, 0);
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
            if (CountOn(first, marked, tile) == 2) crowded.push_back(tile);
            const Core::Rules::UnitRules* rules = look.Rules(e);
            made.push_back(Body{e, moving, t.position, rules ? rules->size_x : Fixed32{}});
            // A radius past 16 tiles either way (hostile rules) makes the widest the largest value there is.
            const int64_t r = made.back().radius.raw;
            traffic->widest = r <= -(int64_t{16} << 32) || r >= (int64_t{16} << 32) ? Fixed32::FromRaw(INT64_MAX)
                                                                                       : std::max(traffic->widest, made.back().radius);
        });
    SumMarked(first, marked);
    std::vector<Body>& bodies = traffic->bodies;
    bodies.resize(made.size());
    std::vector<uint32_t>& placed = traffic->tileOf;
    placed.resize(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const size_t at = static_cast<size_t>(first[tileOf[i] + 1]++);
        bodies[at] = made[i];
        placed[at] = tileOf[i];
    }
    first.pop_back();
    auto byEntity = [](const Body& a, const Body& b) { return RawOf(a.entity) < RawOf(b.entity); };
    for (const uint32_t t : crowded) std::sort(bodies.begin() + first[t], bodies.begin() + first[t + 1], byEntity);
}

namespace {

using Ahead = Traffic::Ahead;

// SharedWalkFor's same-goal test of one record: whether `w` joins the walk searched for `by`, noting
// where in w. `closed`: the counts of w's layer byte, as the searches ahead read them.
bool WouldShare(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, const Ahead& by, Ahead& w) {
    if (!(by.to == w.to) || by.lb != w.lb || w.radius > by.radius || by.found.waypoints.empty()) return false;
    if (!Within(w.from, by.from, kJoinReach)) return false;
    const int at = JoinAt(grid, closed, w.from, by.from, by.found.waypoints, w.lb, w.radius);
    if (at == kNoJoin) return false;
    w.join = {at, 0, false};
    return true;
}

// SharedWalkFor's near test of the records in the order it tries them: the walk joined, or -1.
int WouldJoinNear(const Physics::Grid& grid, const Pathfinding::AStar::ClosedCounts& closed, const std::vector<Ahead>& planned,
                  const uint32_t* byGoal, uint32_t count, Ahead& w) {
    int tries = 0;
    for (const uint32_t k : std::span(byGoal, count)) {
        const Ahead& by = planned[k];
        if (by.found.waypoints.empty() ||
            !NearCandidate(w.from, w.to, w.lb, w.radius, by.from, by.to, by.lb, by.radius, by.found.destination))
            continue;
        if (++tries > kNearTries) return -1;
        const NearWay way = JoinNear(grid, closed, w.from, w.to, by.from, by.to, by.found.waypoints, w.lb, w.radius);
        if (way.at == kNoJoin) continue;
        w.join = {way.at, way.until, true};
        return static_cast<int>(k);
    }
    return -1;
}

} // namespace

// The searches of one StartAhead or SearchAhead. A walk joins only a route searched for a walk that
// starts within kNearReach tiles of it and goes to a goal within kNearReach tiles of its own, on each
// axis: the walks fall into bunches, linked by such starts and goals, that never share with each other,
// each worked out on one thread in list order, foreseeing which walks will search. The walks decide
// again as they are carried out (SharedWalkFor); the plan only makes their searches beforehand.
struct Traffic::AheadWork {
    struct Bunch {
        uint32_t begin, end;  // its walks in `members`, in list order
    };
    std::vector<uint32_t> members;  // indices of the walks planned, by bunch
    std::vector<Bunch> bunches;     // in the order they are handed out
    std::unique_ptr<std::atomic<uint32_t>[]> done;  // of each bunch, how many of its walks are worked out
    std::unique_ptr<std::atomic<uint8_t>[]> claim;  // of each bunch, held while a thread works one out
    size_t bunchRoom = 0;
    // Under a bunch's claim: its walks that searched and found a route, in list order (`searchedAt`) and
    // by goal (`byGoalAt`), each in the bunch's stretch of `members`, and how many (`found`).
    std::vector<uint32_t> searchedAt, byGoalAt, found;
    std::vector<uint8_t> lbs;
    std::vector<Pathfinding::AStar::Reads> reads;  // of each layer byte in `lbs`
    const Pathfinding::StandingFile* still = nullptr;
    // What each slot writes as it searches, a cache line of its own apart from the other slots': one
    // trace (its list of the route's tiles is not made anew for every search).
    struct alignas(64) SlotWork {
        Pathfinding::AStar::Trace trace;
    };
    std::vector<SlotWork> perSlot = std::vector<SlotWork>(static_cast<size_t>(Core::Threads::kMost));
    std::vector<int> expansions;  // of each walk's tile search, when one ran
    // Bunch's scratch: the boxes of walks (layer byte, start and goal by 16 tiles), their union-find.
    struct Box {
        int64_t key[5];
        uint32_t walk;
    };
    std::vector<Box> boxes;
    std::vector<uint32_t> link, boxOf, count, runBox;
    std::function<void(size_t, int)> search;
    const Physics::Grid* grid = nullptr;  // the map the plan was made on
    bool underway = false;
    bool inTurn = false;  // planned for walks carried out in the list's order (StartAhead)
    // Set once the walks carried out have spent the step's search (HaltAhead): no walk after searches.
    std::atomic<uint8_t> halted{0};
    // Tiles the searches made ahead have expanded, and the most they may start within.
    std::atomic<int> expanded{0};
    int allowance = INT_MAX;
};

namespace {

using AheadWork = Traffic::AheadWork;

// The next walk of bunch b not yet worked out, on the calling thread: false when none is left or
// another thread is working one out of it now. A bunch's walks are worked out one at a time and in list
// order, by whichever thread holds its claim, so the answers are the same whichever thread works each.
bool WorkOutNext(const Physics::Grid& grid, Traffic& traffic, AheadWork& work, size_t b, int slot) {
    const AheadWork::Bunch& bunch = work.bunches[b];
    const uint32_t size = bunch.end - bunch.begin;
    std::atomic<uint8_t>& claim = work.claim[b];
    if (work.done[b].load(std::memory_order_acquire) >= size || claim.exchange(1, std::memory_order_acquire)) return false;
    const uint32_t m = bunch.begin + work.done[b].load(std::memory_order_relaxed);
    if (m >= bunch.end) {
        claim.store(0, std::memory_order_release);
        return false;
    }
    std::vector<Ahead>& planned = traffic.ahead;
    // The stepping thread searches in the world's own buffers, warm since the start.
    Pathfinding::SearchScratch& scratch =
        slot == 0 ? Pathfinding::CacheOf(grid).scratch : *traffic.aheadScratch.value[static_cast<size_t>(slot)];
    AheadWork::SlotWork& mine = work.perSlot[static_cast<size_t>(slot)];
    // The bunch's walks that searched and found a route, in list order and by goal: room for them in
    // the bunch's own stretch of `searchedAt` and `byGoalAt`.
    uint32_t* searched = work.searchedAt.data() + bunch.begin;
    uint32_t* byGoal = work.byGoalAt.data() + bunch.begin;
    uint32_t& found = work.found[b];
    const auto goalBefore = [&](uint32_t a, uint32_t c) {
        const Vector2D& ga = planned[a].to;
        const Vector2D& gc = planned[c].to;
        if (ga.x.raw != gc.x.raw) return ga.x.raw < gc.x.raw;
        return ga.y.raw != gc.y.raw ? ga.y.raw < gc.y.raw : a < c;
    };
    const uint32_t i = work.members[m];
    Ahead& w = planned[i];
    const size_t at = static_cast<size_t>(std::find(work.lbs.begin(), work.lbs.end(), w.lb) - work.lbs.begin());
    const Pathfinding::AStar::ClosedCounts& closed = work.reads[at].pass->closed;
    w.shares = -1;
    for (uint32_t k = 0; k < found && w.shares < 0; ++k)
        if (WouldShare(grid, closed, planned[searched[k]], w)) w.shares = static_cast<int>(searched[k]);
    if (w.shares < 0) w.shares = WouldJoinNear(grid, closed, planned, byGoal, found, w);
    if (w.shares < 0 && !work.halted.load(std::memory_order_relaxed) &&
        work.expanded.load(std::memory_order_relaxed) < work.allowance) {
        const Pathfinding::StandingView view = ViewFor(traffic, work.still, w.mover, w.from, w.to, kNull);
        w.found = Pathfinding::AStar::FindRouteAhead(grid, work.reads[at], scratch, w.from, w.to, w.lb, w.radius, view,
                                                     &mine.trace);
        if (mine.trace.searched) work.expansions[i] = mine.trace.expansions;
        w.expansions = mine.trace.searched ? mine.trace.expansions : 0;
        work.expanded.fetch_add(w.expansions, std::memory_order_relaxed);
        w.searched = 1;
        if (!w.found.waypoints.empty()) {
            searched[found] = i;
            uint32_t* place = std::upper_bound(byGoal, byGoal + found, i, goalBefore);
            std::copy_backward(place, byGoal + found, byGoal + found + 1);
            *place = i;
            ++found;
        }
    }
    // The walk is worked out: it may be carried out while the rest of its bunch is searched, and the
    // stepping thread may be asleep awaiting it.
    work.done[b].store(m + 1 - bunch.begin, std::memory_order_release);
    claim.store(0, std::memory_order_release);
    Core::Threads::Signal();
    return true;
}

// A bunch handed out: its walks in list order, each either joining a route searched for one before it
// or searching its own. The stepping thread may work out some of them itself meanwhile (AwaitWalk).
void SearchBunch(const Physics::Grid& grid, Traffic& traffic, AheadWork& work, size_t b, int slot) {
    const uint32_t size = work.bunches[b].end - work.bunches[b].begin;
    for (int missed = 0; work.done[b].load(std::memory_order_acquire) < size;) {
        if (WorkOutNext(grid, traffic, work, b, slot)) {
            missed = 0;
            continue;
        }
        // Another thread works one out: it lets go of the claim once that walk is done.
        if (++missed % 64 == 0) std::this_thread::yield();
        else Core::Threads::Relax();
    }
}

// Splits the walks into bunches in `work.members` and `work.bunches`, in the order of their first walks,
// each in list order, and notes each walk's bunch: two walks of one layer byte whose starts and whose
// goals lie within kNearReach tiles on each axis are in one bunch. The walks are boxed by layer byte and
// by start and goal in squares of 16 tiles (such walks lie in boxes no more than one square apart in
// each of the four), and boxes that near are linked. False, nothing to plan, when the boxes are so many
// and so close that linking them would cost more than the searches save.
bool Bunch(std::vector<Ahead>& planned, AheadWork& work) {
    static_assert(kNearReach <= 16, "walks that may share lie in neighbouring boxes");
    const uint32_t n = static_cast<uint32_t>(planned.size());
    const auto keyOf = [](const Ahead& w, int64_t* key) {
        key[0] = w.lb;
        key[1] = w.from.x.raw >> 36;
        key[2] = w.from.y.raw >> 36;
        key[3] = w.to.x.raw >> 36;
        key[4] = w.to.y.raw >> 36;
    };
    // Walks ordered together mostly follow one another in the list with one key: only the runs of one
    // key are sorted, each by its key and its first walk, and a walk takes its run's box.
    std::vector<AheadWork::Box>& boxes = work.boxes;
    std::vector<uint32_t>& boxOf = work.boxOf;
    boxes.clear();
    boxOf.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        AheadWork::Box run{};
        keyOf(planned[i], run.key);
        if (boxes.empty() || !std::equal(run.key, run.key + 5, boxes.back().key)) {
            run.walk = i;
            boxes.push_back(run);
        }
        boxOf[i] = static_cast<uint32_t>(boxes.size() - 1);
    }
    const auto keyLess = [](const AheadWork::Box& a, const AheadWork::Box& b) {
        return std::lexicographical_compare(a.key, a.key + 5, b.key, b.key + 5);
    };
    std::vector<uint32_t>& order = work.count;
    order.resize(boxes.size());
    for (uint32_t r = 0; r < order.size(); ++r) order[r] = r;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return keyLess(boxes[a], boxes[b]) || (!keyLess(boxes[b], boxes[a]) && boxes[a].walk < boxes[b].walk);
    });
    // Boxes: the runs of one key; a union-find over them, each root the box whose first walk comes first.
    std::vector<uint32_t>& boxOfRun = work.runBox;
    boxOfRun.resize(boxes.size());
    std::vector<uint32_t> heads;
    for (uint32_t k = 0; k < order.size(); ++k) {
        if (k == 0 || keyLess(boxes[order[k - 1]], boxes[order[k]])) heads.push_back(order[k]);
        boxOfRun[order[k]] = static_cast<uint32_t>(heads.size() - 1);
    }
    for (uint32_t i = 0; i < n; ++i) boxOf[i] = boxOfRun[boxOf[i]];
    const uint32_t count = static_cast<uint32_t>(heads.size());
    std::vector<uint32_t>& link = work.link;
    link.resize(count);
    for (uint32_t c = 0; c < count; ++c) link[c] = c;
    const auto root = [&](uint32_t c) {
        while (link[c] != c) c = link[c] = link[link[c]];
        return c;
    };
    const auto near = [](int64_t u, int64_t v) { return u - v <= 1 && v - u <= 1; };
    constexpr int64_t kMostPairs = int64_t{1} << 22;
    int64_t pairs = 0;
    for (uint32_t a = 0; a < count; ++a) {
        const int64_t* ka = boxes[heads[a]].key;
        for (uint32_t c = a + 1; c < count; ++c) {
            const int64_t* kc = boxes[heads[c]].key;
            if (kc[0] != ka[0] || kc[1] - ka[1] > 1) break;
            if (++pairs > kMostPairs) return false;
            if (!near(ka[2], kc[2]) || !near(ka[3], kc[3]) || !near(ka[4], kc[4])) continue;
            const uint32_t ra = root(a), rc = root(c);
            if (ra != rc) link[std::max(ra, rc)] = std::min(ra, rc);
        }
    }
    // Each bunch numbered by its first walk, then room for each and its walks placed in list order.
    std::vector<uint32_t>& number = work.count;
    number.assign(count, UINT32_MAX);
    work.bunches.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t r = root(boxOf[i]);
        if (number[r] == UINT32_MAX) {
            number[r] = static_cast<uint32_t>(work.bunches.size());
            work.bunches.push_back({0, 0});
        }
        planned[i].group = number[r];
        ++work.bunches[number[r]].end;
    }
    uint32_t cursor = 0;
    for (AheadWork::Bunch& b : work.bunches) {
        const uint32_t size = b.end;
        b.begin = b.end = cursor;
        cursor += size;
    }
    work.members.resize(cursor);
    for (uint32_t i = 0; i < n; ++i) {
        AheadWork::Bunch& b = work.bunches[planned[i].group];
        planned[i].place = b.end - b.begin;
        work.members[b.end++] = i;
    }
    return true;
}

// The caches every search of these layer bytes reads, made ready on the calling thread: false when one
// layer byte's pushes out another's, or asking again makes any anew (the searches then run one by one).
bool ReadyReads(const Physics::Grid& grid, const std::vector<uint8_t>& lbs, std::vector<Pathfinding::AStar::Reads>& reads) {
    reads.clear();
    for (uint8_t lb : lbs) reads.push_back(Pathfinding::AStar::ReadyAhead(grid, lb));
    const Pathfinding::CacheWork before = Pathfinding::CacheWorkDone(grid);
    for (size_t k = 0; k < lbs.size(); ++k)
        if (Pathfinding::AStar::ReadyAhead(grid, lbs[k]).pass != reads[k].pass) return false;
    const Pathfinding::CacheWork& after = Pathfinding::CacheWorkDone(grid);
    return after.passages == before.passages && after.labellings == before.labellings && after.measures == before.measures;
}

// A search scratch for every slot of the pool (slot 0's goes unused: the grid's own serves it).
void MakeSlots(Traffic& traffic) {
    auto& slots = traffic.aheadScratch.value;
    while (slots.size() < static_cast<size_t>(Core::Threads::kMost))
        slots.push_back(std::make_shared<Pathfinding::SearchScratch>());
}

// Plans the walks into the index's `ahead` afresh, once any searches under way are done, in the list's
// order, and their searches into the work's bunches: for StartAhead in the order the walks carried out
// in turn need them, else the largest bunches first. Null, nothing planned, when nothing is
// to be searched ahead.
AheadWork* Plan(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks,
                bool inTurn, int allowance) {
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
    if (!Bunch(planned, work)) return forget();
    work.inTurn = inTurn;
    work.halted.store(0, std::memory_order_relaxed);
    work.expanded.store(0, std::memory_order_relaxed);
    work.allowance = allowance;
    traffic.counted.clear();
    // Handed out in list order for StartAhead (the walks carried out in turn wait for them so), else the
    // largest first; a walk's `group` stays its bunch's place in list order.
    if (!inTurn) {
        std::vector<AheadWork::Bunch>& bunches = work.bunches;
        std::vector<uint32_t>& byPlace = work.count;
        byPlace.resize(bunches.size());
        for (uint32_t c = 0; c < byPlace.size(); ++c) byPlace[c] = c;
        std::stable_sort(byPlace.begin(), byPlace.end(),
                         [&](uint32_t a, uint32_t c) { return bunches[a].end - bunches[a].begin > bunches[c].end - bunches[c].begin; });
        std::vector<AheadWork::Bunch> sorted(bunches.size());
        for (size_t c = 0; c < sorted.size(); ++c) sorted[c] = bunches[byPlace[c]];
        for (size_t c = 0; c < sorted.size(); ++c)
            for (uint32_t m = sorted[c].begin; m < sorted[c].end; ++m) planned[work.members[m]].group = static_cast<uint32_t>(c);
        bunches.swap(sorted);
    }
    // The caches a search reads, made ready for every layer byte first. A later layer byte's passage may
    // have pushed out an earlier one's: asked again, each must then be found as it is, or the walks
    // search one by one as they are carried out.
    std::vector<uint8_t>& lbs = work.lbs;
    lbs.clear();
    for (const Ahead& p : planned)
        if (std::find(lbs.begin(), lbs.end(), p.lb) == lbs.end()) lbs.push_back(p.lb);
    if (!ReadyReads(grid, lbs, work.reads)) return forget();
    MakeSlots(traffic);
    work.expansions.assign(planned.size(), -1);
    const size_t bunches = work.bunches.size();
    if (work.bunchRoom < bunches) {
        work.done = std::make_unique<std::atomic<uint32_t>[]>(bunches);
        work.claim = std::make_unique<std::atomic<uint8_t>[]>(bunches);
        work.bunchRoom = bunches;
    }
    for (size_t c = 0; c < bunches; ++c) {
        work.done[c].store(0, std::memory_order_relaxed);
        work.claim[c].store(0, std::memory_order_relaxed);
    }
    work.searchedAt.resize(work.members.size());
    work.byGoalAt.resize(work.members.size());
    work.found.assign(bunches, 0);
    work.grid = &grid;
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
    AheadWork* work = Plan(registry, grid, walks, false, INT_MAX);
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

void StartAhead(Registry& registry, const Physics::Grid& grid, const std::vector<std::pair<Entity, Vector2D>>& walks,
                int allowance) {
    // The lookups find a walker's plan by walker: a list in any other order, or with a walker twice, is
    // sorted after its searches.
    bool inTurn = true;
    for (size_t i = 1; i < walks.size() && inTurn; ++i) inTurn = RawOf(walks[i - 1].first) < RawOf(walks[i].first);
    if (!inTurn) return SearchAhead(registry, grid, walks);
    AheadWork* work = Plan(registry, grid, walks, true, allowance);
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
        // Once no bunch is left to hand out, the walk's bunch is worked out on this thread too whenever
        // its helper is not at it: a helper the machine has stopped for a while holds up no more than
        // the walk it is working out.
        const std::atomic<uint32_t>& done = work->done[at->group];
        const uint32_t place = at->place, group = at->group;
        Core::Threads::Await([&done, place] { return done.load(std::memory_order_acquire) > place; },
                             [work, traffic, group] { return WorkOutNext(*work->grid, *traffic, *work, group, 0); });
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

void HaltAhead(Registry& registry) {
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    if (traffic && traffic->aheadWork.value) traffic->aheadWork.value->halted.store(1, std::memory_order_relaxed);
}

void ForgetAhead(Registry& registry) {
    FinishAhead(registry);
    if (Traffic* traffic = registry.Ctx().Find<Traffic>()) traffic->ahead.clear();
}

bool SearchRoutesAhead(Registry& registry, const Physics::Grid& grid, RoutesAhead& ahead) {
    ahead.searched = false;
    std::vector<RouteAsk>& asks = ahead.asks;
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    const auto drop = [&] {
        asks.clear();
        return false;
    };
    if (asks.empty() || Core::Threads::Count() < 2 || !traffic || traffic->width <= 0 || traffic->height <= 0) return drop();
    FinishAhead(registry);
    const Pathfinding::StandingFile* still = StillFile(*traffic, grid);
    if (!still) return drop();
    std::stable_sort(asks.begin(), asks.end(), [](const RouteAsk& a, const RouteAsk& b) { return RawOf(a.mover) < RawOf(b.mover); });
    asks.erase(std::unique(asks.begin(), asks.end(), [](const RouteAsk& a, const RouteAsk& b) { return a.mover == b.mover; }),
               asks.end());
    if (!traffic->aheadWork.value) traffic->aheadWork.value = std::make_shared<AheadWork>();
    AheadWork& work = *traffic->aheadWork.value;
    std::vector<uint8_t>& lbs = work.lbs;
    lbs.clear();
    for (RouteAsk& a : asks) {
        const Frame frame = FrameOf(registry, grid, a.mover);
        a.lb = frame.lb;
        a.radius = frame.radius;
        a.expansions = -1;
        if (std::find(lbs.begin(), lbs.end(), a.lb) == lbs.end()) lbs.push_back(a.lb);
    }
    if (!ReadyReads(grid, lbs, work.reads)) return drop();
    MakeSlots(*traffic);
    Core::Threads::Run(asks.size(), [&](size_t i, int slot) {
        RouteAsk& a = asks[i];
        Pathfinding::SearchScratch& scratch =
            slot == 0 ? Pathfinding::CacheOf(grid).scratch : *traffic->aheadScratch.value[static_cast<size_t>(slot)];
        Pathfinding::AStar::Trace& trace = work.perSlot[static_cast<size_t>(slot)].trace;
        const size_t k = static_cast<size_t>(std::find(lbs.begin(), lbs.end(), a.lb) - lbs.begin());
        const Pathfinding::StandingView view = ViewFor(*traffic, still, a.mover, a.from, a.to, a.target);
        a.found = Pathfinding::AStar::FindRouteAhead(grid, work.reads[k], scratch, a.from, a.to, a.lb, a.radius, view, &trace);
        if (trace.searched) a.expansions = trace.expansions;
    });
    ahead.survey = traffic->survey;
    ahead.serial = grid.serial;
    ahead.edits = grid.editCount;
    ahead.changes.assign(grid.layerChanges, grid.layerChanges + Physics::kMaxLayers);
    ahead.searched = true;
    return true;
}

Components::Path RouteAsked(const Registry& registry, const Physics::Grid& grid, const RoutesAhead& ahead, Entity mover,
                            Vector2D from, Vector2D to, Entity target, Fixed32 range) {
    const Traffic* traffic = TrafficOf(registry);
    if (ahead.searched && traffic && ahead.survey == traffic->survey && ahead.serial == grid.serial &&
        ahead.edits == grid.editCount && std::equal(ahead.changes.begin(), ahead.changes.end(), grid.layerChanges,
                                                    grid.layerChanges + Physics::kMaxLayers) &&
        StillFile(*traffic, grid)) {
        const auto at = std::lower_bound(ahead.asks.begin(), ahead.asks.end(), RawOf(mover),
                                         [](const RouteAsk& a, uint32_t raw) { return RawOf(a.mover) < raw; });
        if (at != ahead.asks.end() && at->mover == mover && at->target == target && at->from == from && at->to == to) {
            const Frame frame = FrameOf(registry, grid, mover);
            if (frame.lb == at->lb && frame.radius == at->radius) {
                if (at->expansions >= 0) Core::Costs::CountRoute(at->expansions);
                Pathfinding::Route found = at->found;
                return PathOf(std::move(found), target, range);
            }
        }
    }
    return Route(registry, grid, mover, from, to, target, range);
}

void ReadyAhead(Registry& registry, const Physics::Grid& grid) {
    Traffic* traffic = registry.Ctx().Find<Traffic>();
    if (!traffic) traffic = &registry.Ctx().Emplace<Traffic>();
    MakeSlots(*traffic);
    auto& slots = traffic->aheadScratch.value;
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

namespace {

// A walk carried out in turn from a plan of StartAhead, when the step's shared routes are those of the
// plan's walks before it that searched, each recorded as it was carried out: the plan's foresight of
// its join then is SharedWalkFor's answer, which need not be worked out again. The walks before it are
// counted once each, in turn, as far as their searches are done.
void Exactly(const Registry& registry, const Traffic& traffic, const AheadWork& work, const Ahead& at, Foreseen& seen) {
    const SharedWalks* shared = registry.Ctx().Find<SharedWalks>();
    if (!shared) return;
    const size_t i = static_cast<size_t>(&at - traffic.ahead.data());
    // counted[j]: the routes the plan's walks before walk j searched and found.
    std::vector<uint32_t>& counted = traffic.counted;
    if (counted.empty()) counted.push_back(0);
    while (counted.size() <= i) {
        const Ahead& w = traffic.ahead[counted.size() - 1];
        if (work.underway && work.done[w.group].load(std::memory_order_acquire) <= w.place) return;
        counted.push_back(counted.back() + (w.searched && !w.found.waypoints.empty() ? 1 : 0));
    }
    const uint32_t before = counted[i];
    if (shared->walks.size() != before || (before > 0 && (!shared->planned || shared->run != traffic.aheadRun))) return;
    if (at.shares >= 0) {
        const uint32_t record = counted[static_cast<size_t>(at.shares)];
        if (record >= shared->walks.size()) return;
        const SharedWalk& walk = shared->walks[record];
        seen.shared.path = &walk.path;
        seen.shared.at = at.join.at >= 0 ? static_cast<size_t>(at.join.at) : 0;
        seen.shared.viaStart = at.join.at == kViaStart;
        seen.shared.start = walk.start;
        seen.shared.near = at.join.near;
        seen.shared.until = at.join.until;
        seen.shared.goal = at.to;
    }
    seen.exact = true;
    seen.run = traffic.aheadRun;
    seen.place = static_cast<int>(i);
}

} // namespace

Foreseen Foresee(const Registry& registry, const Physics::Grid& grid, Entity walker, Vector2D point) {
    const Traffic* traffic = TrafficOf(registry);
    const Traffic::Ahead* at = traffic ? PlanFrom(registry, *traffic, walker, point) : nullptr;
    const AheadWork* work = traffic ? traffic->aheadWork.value.get() : nullptr;
    if (!at || !work) return {};
    const Frame frame = FrameOf(registry, grid, walker);
    if (at->lb != frame.lb || at->radius != frame.radius || !MapAsAhead(*traffic, grid)) return {};
    Foreseen seen;
    if (work->underway) {
        // What the searches wrote of the walk is read once its bunch is done; its joins are tested with
        // the counts the searches read, as nothing else may ask for the grid's caches meanwhile.
        if (at->group >= work->bunches.size() || work->done[at->group].load(std::memory_order_acquire) <= at->place) return {};
        const size_t k = static_cast<size_t>(std::find(work->lbs.begin(), work->lbs.end(), at->lb) - work->lbs.begin());
        if (k == work->lbs.size()) return {};
        seen.closed = &work->reads[k].pass->closed;
    }
    seen.known = true;
    seen.searched = at->searched != 0;
    seen.goal = at->to;
    if (work->inTurn) Exactly(registry, *traffic, *work, *at, seen);
    return seen;
}

} // namespace ECS::Navigation
