// Route checks: the standing-spot planner's geometry ("planner"), a soldier sent into a walled clearing
// ("clearing"), a route to a spot deep in a crowd ("crowdgoal") and the chases of an army spread over
// the ticks ("replanspread").
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/CombatComponents.h"
#include "sim/Footprints.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/Searched.h"
#include "sim/map/StandingSpots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Verify {

namespace {

using ECS::Components::TileOf;

constexpr int32_t kTownCentre = 109;  // a square footprint
// A raw value is the number of tiles times 2^32, cut to a whole number: 0.7 x 4294967296 gives
// 3006477107, which is 0xB3333333.
constexpr Core::Fixed32 kStandoff{0x73333333};   // 0.45 tiles
constexpr Core::Fixed32 kSpacing{0xB3333333};    // 0.7 tiles
constexpr Core::Fixed32 kPocketStandoff{0x280000000};  // 2.5 tiles

float Squared(Vector2D a, Vector2D b) {
    const float dx = Tiles(a.x) - Tiles(b.x), dy = Tiles(a.y) - Tiles(b.y);
    return dx * dx + dy * dy;
}

// The planner's questions about one box on one world.
struct Planner {
    // The grid is held by reference, so tiles closed after the planner is made still count in its
    // next question, and the world must outlive it.
    const Physics::Grid& grid;
    ECS::Buildings::Bounds box;

    // From the point in tiles (truncated to Fixed32), keeping away from the taken spots.
    Pathfinding::StandingSpot Ask(float x, float y, const Vector2D* taken, uint64_t count,
                                  Core::Fixed32 standoff = kStandoff) const {
        Pathfinding::ApproachRequest q;
        q.min = {box.minX, box.minY};
        q.max = {box.maxX, box.maxY};
        // The scaling is done in double, which holds a float times 2^32 exactly; in the cast the
        // part below one raw unit is dropped towards zero.
        q.from = {Core::Fixed32{static_cast<int64_t>(static_cast<double>(x) * 4294967296.0)},
                  Core::Fixed32{static_cast<int64_t>(static_cast<double>(y) * 4294967296.0)}};
        q.reach = standoff;
        q.spacing = kSpacing;
        // An empty vector's data() need not be null, so the pointer is cleared explicitly when
        // nothing is taken.
        q.taken = count ? taken : nullptr;
        q.takenCount = count;
        q.clearances = nullptr;
        q.layer = 0;
        return Pathfinding::FindStandingSpot(grid, q);
    }
};

// The first broken rule is returned as text and nullptr means all hold. The checks go from single
// spots to a crowd and end with the one that alters the grid, which must put it back.
const char* PlannerVerdict(ECS::Simulation& world) {
    int bx = 0, by = 0;
    int x = 0, y = 0;
    // The middle of a 9 x 9 block lies 4 tiles in from its corner, which leaves open ground round
    // the footprint.
    if (OpenBlock(world.grid, 9, 9, 4, 195, 4, 195, bx, by)) x = bx + 4, y = by + 4;
    const Planner plan{world.grid, ECS::Buildings::FootprintBounds(*world.data, Centre(x, y), kTownCentre)};
    const ECS::Buildings::Bounds& b = plan.box;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);

    // Three callers come from the same side at different slopes, and each later one is told of the
    // spots already handed out. The spots must differ by at least 0.02 tiles.
    const auto A = plan.Ask(fx - 30, fy - 14, nullptr, 0);
    const Vector2D one[1] = {A.spot};
    const auto B = plan.Ask(fx - 30, fy - 20, one, 1);
    const Vector2D two[2] = {A.spot, B.spot};
    const auto C = plan.Ask(fx - 30, fy - 26, two, 2);
    if (!A.found || !B.found || !C.found) return "no spot on open ground";
    if (Squared(A.spot, B.spot) < 0.0004f || Squared(B.spot, C.spot) < 0.0004f || Squared(A.spot, C.spot) < 0.0004f)
        return "different bearings collapse to one spot";
    if (std::fabs(Tiles(b.DistanceFrom(A.spot)) - Tiles(kStandoff)) > 0.01f) return "spot is not at the standoff";

    const auto D = plan.Ask(fx - 30, fy - 14, one, 1);
    if (!D.found) return "no free spot beside an occupied one";
    // The same question as for A, but with A's spot taken, must give a spot one spacing away. The
    // limit is 0.49 - 0.01 = 0.48, so about 0.693 tiles still passes.
    if (Squared(D.spot, A.spot) < 0.7f * 0.7f - 0.01f) return "spot handed out on top of an occupied one";

    // This is the middle of the box itself, which the cardinal checks need, rather than the tile
    // the box was placed on.
    const float V = (Tiles(b.minX) + Tiles(b.maxX)) / 2, W = (Tiles(b.minY) + Tiles(b.maxY)) / 2;
    const auto east = plan.Ask(V + 40, W, nullptr, 0), west = plan.Ask(V - 40, W, nullptr, 0);
    const auto south = plan.Ask(V, W + 40, nullptr, 0), north = plan.Ask(V, W - 40, nullptr, 0);
    if (!east.found || !west.found || !south.found || !north.found) return "no spot for a cardinal approach";
    if (std::fabs(Tiles(east.spot.y) - W) > 0.02f || std::fabs(Tiles(west.spot.y) - W) > 0.02f)
        return "east/west spot is not level with the middle";
    if (std::fabs(Tiles(south.spot.x) - V) > 0.02f || std::fabs(Tiles(north.spot.x) - V) > 0.02f)
        return "north/south spot is not level with the middle";
    // Each value is the distance outwards from the middle, so all four are positive and can be
    // compared directly.
    const float e = Tiles(east.spot.x) - V, w = V - Tiles(west.spot.x);
    const float s = Tiles(south.spot.y) - W, n = W - Tiles(north.spot.y);
    if (std::fabs(e - w) > 0.02f || std::fabs(s - n) > 0.02f) return "spots are not symmetric about the centre";
    // This holds only for a footprint as wide as it is high, so kTownCentre cannot be swapped for
    // an oblong building.
    if (std::fabs(e - s) > 0.02f) return "a square footprint is not reached squarely";

    // This is how far from the middle a spot on a face lies: a box 4 tiles wide gives 2 + 0.45 =
    // 2.45. The width serves for both axes because the footprint is square.
    const float h = Tiles(kStandoff) + (Tiles(b.maxX) - Tiles(b.minX)) / 2;
    for (int k = 0; k < 4; ++k) {
        // The low bit of k picks the side along x and the high bit the side along y, so k = 0 asks
        // from (-30, -30) and k = 3 from (30, 30).
        const auto d = plan.Ask(V + (k % 2 ? 30.0f : -30.0f), W + (k >= 2 ? 30.0f : -30.0f), nullptr, 0);
        if (!d.found) return "no spot on the diagonal";
        // A spot on a face lies at distance h along exactly one axis. Both at once would be the
        // corner, and neither would be off the faces altogether.
        const bool vertical = std::fabs(std::fabs(Tiles(d.spot.x) - V) - h) < 0.02f;
        const bool horizontal = std::fabs(std::fabs(Tiles(d.spot.y) - W) - h) < 0.02f;
        if (vertical && horizontal) return "diagonal spot sits on the corner";
        if (!vertical && !horizontal) return "diagonal spot is not on a face";
    }

    std::vector<Vector2D> crowd;
    for (int k = 0; k < 5; ++k) {
        // The five callers stand one tile apart, from W - 2 to W + 2, and each must respect the
        // spots given before. Five spots at 0.7 spacing span 2.8 tiles.
        const auto c = plan.Ask(V - 30, W - 2 + static_cast<float>(k), crowd.data(), crowd.size());
        if (!c.found) return "no spot for a crowd on one side";
        crowd.push_back(c.spot);
    }
    // Spots on the west face all share this x, so a spot sent round a corner shows up as one off
    // the line.
    const float line = Tiles(b.minX) - Tiles(kStandoff);
    const auto onLine = std::count_if(crowd.begin(), crowd.end(),
                                      [&](Vector2D p) { return std::fabs(Tiles(p.x) - line) <= 0.02f; });
    if (onLine < 5) return "a crowd on one side was sent round the corners";

    int px = 0, py = 0;
    if (!OpenBlock(world.grid, 21, 21, 2, 189, 2, 189, px, py)) return "no open ground for the pocket";
    const int cx = px + 10, cy = py + 10;
    // Eight closed tiles round (cx - 3, cy): a one-tile pocket where the straight approach would end.
    for (int ty = cy - 1; ty <= cy + 1; ++ty)
        for (int tx = cx - 4; tx <= cx - 2; ++tx)
            if (tx != cx - 3 || ty != cy) world.grid.SetWalkable(tx, ty, false);
    const Core::Fixed32 halfTile{int64_t{1} << 31};
    // The box is one tile wide about (cx, cy). A caller from the west with a standoff of 2.5 would
    // end at cx - 0.5 - 2.5 = cx - 3, right in the pocket.
    const Planner pocket{world.grid, {Core::Fixed32::FromInt(cx) - halfTile, Core::Fixed32::FromInt(cy) - halfTile,
                                      Core::Fixed32::FromInt(cx) + halfTile, Core::Fixed32::FromInt(cy) + halfTile}};
    const auto p = pocket.Ask(static_cast<float>(cx - 9), static_cast<float>(cy), nullptr, 0, kPocketStandoff);
    const char* verdict = nullptr;
    if (!p.found) verdict = "no spot beside a pocket in the trees";
    else if (Pathfinding::RegionAt(world.grid, TileOf(p.spot.x), TileOf(p.spot.y), 0) !=
             Pathfinding::RegionAt(world.grid, cx - 9, cy, 0))
        verdict = "a spot handed out in a pocket the caller cannot reach";
    // The verdict is kept in a variable until here so that the tiles are opened again whatever the
    // outcome. All nine were open before, so opening them all restores the grid.
    for (int ty = cy - 1; ty <= cy + 1; ++ty)
        for (int tx = cx - 4; tx <= cx - 2; ++tx) world.grid.SetWalkable(tx, ty, true);
    return verdict;
}

} // namespace

bool CheckApproachPlanner() {
    ECS::Simulation world;
    const char* verdict = StartGame(world, Core::DefaultSetup()) ? PlannerVerdict(world) : "no world";
    std::printf("planner=%s\n", verdict ? verdict : "ok");
    return !verdict;
}

bool CheckClearing() {
    ECS::Simulation world;
    const char* verdict = nullptr;
    float moved = 0, off = 0;
    int bx = 0, by = 0;
    // The row range is given before the column range. Each later step runs only while there is no
    // verdict, so the first failure is the one printed.
    if (!StartGame(world, Core::DefaultSetup())) verdict = "no world";
    else if (!OpenBlock(world.grid, 25, 25, 2, world.grid.height - 27, 2, world.grid.width - 27, bx, by))
        verdict = "no open ground";
    if (!verdict) {
        // Only the rim of a 5 x 5 square is closed, which leaves 3 x 3 open tiles inside with the
        // goal in their middle.
        for (int y = by + 10; y <= by + 14; ++y)
            for (int x = bx + 18; x <= bx + 22; ++x)
                if (y == by + 10 || y == by + 14 || x == bx + 18 || x == bx + 22) world.grid.SetWalkable(x, y, false);
        const int cx = bx + 20, cy = by + 12;
        const Made soldier = SpawnNamed(world, "SPRMN", 1, Centre(bx + 4, cy), "no spearman");
        if (!soldier) verdict = soldier.why;
        else if (Pathfinding::RegionAt(world.grid, cx, cy, 0) == Pathfinding::RegionAt(world.grid, bx + 4, cy, 0))
            verdict = "the clearing is not walled in";
        else {
            const Vector2D goal = Centre(cx, cy);
            Give(world, Core::MoveCommand{ECS::RawOf(soldier.entity), goal.x, goal.y, 1});
            for (int i = 0; i < 1240; ++i) world.Update(ECS::kStepMs);
            const ECS::Components::Transform* t = world.registry.TryGet<ECS::Components::Transform>(soldier.entity);
            if (!t) verdict = "the soldier sent into a clearing is gone";
            else {
                const float x = Tiles(t->position.x), y = Tiles(t->position.y);
                moved = std::hypot(x - static_cast<float>(bx + 4), y - static_cast<float>(cy));
                // The nearest tile outside the wall on the soldier's side is bx + 17, which is 3
                // tiles from the goal and 13 from the start. The limit of 4 leaves one tile to
                // spare.
                off = std::hypot(x - static_cast<float>(cx), y - static_cast<float>(cy));
                if (moved < 1.0f) verdict = "a soldier sent into a clearing walled in by trees stood where it was";
                else if (off > 4.0f) verdict = "a soldier sent into a clearing walled in by trees stopped short of its edge";
            }
        }
    }
    std::printf("clearing=%s moved=%.1f off=%.1f\n", verdict ? verdict : "ok", static_cast<double>(moved),
                static_cast<double>(off));
    return !verdict;
}

bool CheckCrowdGoal() {
    ECS::Simulation world;
    const char* verdict = nullptr;
    long long searched = 0;
    int bx = 0, by = 0;
    if (!StartGame(world, Core::DefaultSetup())) verdict = "no world";
    else if (!OpenBlock(world.grid, 31, 15, 1, world.grid.height - 16, 1, world.grid.width - 32, bx, by))
        verdict = "no open ground";
    if (!verdict) {
        // The raw value is about 0.2 tiles. It serves as half the width of each standing box, as
        // the offset of the pair on a tile, and as the size passed to FindRoute.
        constexpr int64_t kHalf = 0x33333332;
        std::vector<Pathfinding::Standing> crowd;
        for (int y = by + 1; y <= by + 13; ++y)
            for (int x = bx + 1; x <= bx + 13; ++x)
                for (const int64_t side : {-kHalf, kHalf}) {
                    const int64_t mx = Core::Fixed32::FromInt(x).raw + side, my = Core::Fixed32::FromInt(y).raw;
                    crowd.push_back({Core::Fixed32{mx - kHalf}, Core::Fixed32{my - kHalf}, Core::Fixed32{mx + kHalf},
                                     Core::Fixed32{my + kHalf}});
                }
        // The goal lies two half widths off the middle row, so a body there just touches the boxes
        // of that row without overlapping them, and the lane is wide enough to hold it.
        const Vector2D goal{Core::Fixed32::FromInt(bx + 7), Core::Fixed32{Core::Fixed32::FromInt(by + 7).raw + 2 * kHalf}};
        const int64_t before = Pathfinding::g_searched.load();
        const Pathfinding::Route route = Pathfinding::AStar::FindRoute(world.grid, Centre(bx + 29, by + 7), goal, 0,
                                                                      Core::Fixed32{kHalf}, crowd);
        // The counter runs on across searches, so only the difference belongs to this route.
        searched = Pathfinding::g_searched.load() - before;
        // The last waypoint must equal the goal exactly; emptiness is tested first because back()
        // needs an element.
        if (route.waypoints.empty() || route.waypoints.back() != goal)
            verdict = "a route to a spot inside a crowd stopped short of it";
        else if (searched > 1000) verdict = "a route to a spot inside a crowd searched far and wide for a way round it";
    }
    std::printf("crowdgoal=%s searched=%lld\n", verdict ? verdict : "ok", searched);
    return !verdict;
}

bool CheckReplanSpread() {
    ECS::Simulation world;
    const char* verdict = nullptr;
    long long worst = 0;
    int bx = 0, by = 0;
    if (!StartGame(world, Core::DefaultSetup())) verdict = "no world";
    else if (!OpenBlock(world.grid, 37, 23, 1, world.grid.height - 24, 1, world.grid.width - 38, bx, by))
        verdict = "no open ground";
    Made enemy;
    if (!verdict) {
        enemy = SpawnNamed(world, "SPRMN", 2, Centre(bx + 21, by + 11), "no spearman");
        if (!enemy) verdict = enemy.why;
        else if (ECS::Components::Combat* fight = world.registry.TryGet<ECS::Components::Combat>(enemy.entity))
            fight->stance = 3;
        else verdict = "no spearman that fights";
    }
    // The soldiers fill 8 columns and 20 rows, the last at bx + 8, by + 20, so the nearest column
    // starts 13 tiles from the enemy.
    for (int m = 0; m < 160 && !verdict; ++m) {
        const Made soldier = SpawnNamed(world, "SPRMN", 1, Centre(bx + 1 + m % 8, by + 1 + m / 8), "no spearman");
        if (!soldier) verdict = soldier.why;
        else Give(world, Core::AttackCommand{ECS::RawOf(soldier.entity), ECS::RawOf(enemy.entity), 1});
    }
    if (!verdict) {
        // All 160 attack orders are given before this step, which is left out of the measurement:
        // only the planning that follows during the chase is judged.
        world.Update(ECS::kStepMs);
        for (int i = 0; i < 1860 && world.registry.Valid(enemy.entity); ++i) {
            const int64_t before = Pathfinding::g_searched.load();
            world.Update(ECS::kStepMs);
            // The type is spelled out because int64_t and long long may be different types, and
            // std::max does not deduce a common one.
            worst = std::max<long long>(worst, Pathfinding::g_searched.load() - before);
            // The enemy is healed after every step so that the chase goes on; should it die within
            // one step, the loop ends on the Valid test.
            if (ECS::Components::Health* health = world.registry.TryGet<ECS::Components::Health>(enemy.entity))
                health->hitPoints = health->maximum;
        }
        // Shared among 160 soldiers, 4000 comes to 25 for each, so the limit is on the busiest
        // single tick and not on the total.
        if (worst > 4000) verdict = "an army's chases planned again all in one tick";
    }
    std::printf("replanspread=%s worst=%lld\n", verdict ? verdict : "ok", worst);
    return !verdict;
}

} // namespace Verify
