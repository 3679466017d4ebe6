// Route search on 240 x 240 maps: microseconds per search and tiles expanded per second, for short,
// long and unreachable goals, and a chase out of a crowd of standing bodies; a plain octile A* over the
// same costs shows what the landmarks save.
// Region and landmark rebuilds, full and after a one-tile edit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/SearchCache.h"

namespace {

using Core::Fixed32;
using Core::TerrainType;
using ECS::Components::Vector2D;
using Physics::Grid;

constexpr int kSide = 240;
const Fixed32 kRadius = Fixed32::FromRaw(0x60000000);

void Layers(Grid& g) {
    std::vector<bool> land(Core::kTerrainTypeCount, true);
    land[0] = land[1] = land[3] = false;
    std::vector<bool> water(Core::kTerrainTypeCount, false);
    water[0] = water[1] = water[2] = true;
    g.landTerrains = land;
    g.layerTerrains = {land, water};
    g.layerCount = 2;
    g.WalkabilityChanged();
}

// Open land with scattered trees (6 %) and one short fence.
void OpenLand(Grid& g) {
    std::mt19937 rng(1);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (rng() % 100 < 6) g.SetWalkable(x, y, false);
    for (int y = 96; y <= 104; ++y) g.SetWalkable(106, y, false);
}

// A perfect maze of one-tile corridors, carved by a depth-first walk.
void Maze(Grid& g) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) g.SetWalkable(x, y, false);
    std::mt19937 rng(2);
    const int cells = (kSide - 1) / 2;
    std::vector<uint8_t> seen(static_cast<size_t>(cells * cells), 0);
    std::vector<int> stack = {0};
    seen[0] = 1;
    g.SetWalkable(1, 1, true);
    while (!stack.empty()) {
        const int c = stack.back(), cx = c % cells, cy = c / cells;
        int options[4], n = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int i = 0; i < 4; ++i) {
            const int nx = cx + dx[i], ny = cy + dy[i];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[static_cast<size_t>(nx + ny * cells)]) options[n++] = i;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int i = options[rng() % static_cast<unsigned>(n)];
        const int nx = cx + dx[i], ny = cy + dy[i];
        seen[static_cast<size_t>(nx + ny * cells)] = 1;
        g.SetWalkable(2 * cx + 1 + dx[i], 2 * cy + 1 + dy[i], true);
        g.SetWalkable(2 * nx + 1, 2 * ny + 1, true);
        stack.push_back(nx + ny * cells);
    }
}

// A winding river from top to bottom, eight tiles wide, with three fords, and an island in it.
void River(Grid& g) {
    for (int y = 0; y < kSide; ++y) {
        const int centre = 120 + static_cast<int>(30.0 * ((y % 80) < 40 ? (y % 40) / 40.0 : 1.0 - (y % 40) / 40.0));
        for (int x = centre - 4; x < centre + 4; ++x)
            g.SetTerrain(x, y, (y == 30 || y == 120 || y == 210) ? TerrainType::ShallowWater : TerrainType::DeepWater);
    }
    for (int y = 60; y < 64; ++y)
        for (int x = 132; x < 135; ++x) g.SetTerrain(x, y, TerrainType::Grass1);  // the island
}

// Three long walls across the map, each with a gate of player 1 and a locked gate.
void Walls(Grid& g) {
    for (int wall : {60, 120, 180}) {
        for (int x = 0; x < kSide; ++x) g.SetWalkable(x, wall, false);
        const int gate = wall == 120 ? 20 : 200;
        g.SetGate(gate, wall, 1);
        g.SetGate(kSide - gate, wall, 0x81);
    }
}

struct World {
    Grid grid;
};

World& MapNamed(int which) {
    static std::unique_ptr<World> maps[4];
    if (!maps[which]) {
        maps[which] = std::make_unique<World>();
        Grid& g = maps[which]->grid;
        g.Resize(kSide, kSide);
        Layers(g);
        if (which == 0) OpenLand(g);
        if (which == 1) Maze(g);
        if (which == 2) River(g);
        if (which == 3) Walls(g);
        Pathfinding::Prepare(g);
        Pathfinding::RegionAt(g, 0, 0, 0);
    }
    return *maps[which];
}

Vector2D Centre(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

struct Query {
    Vector2D from, to;
    uint8_t lb;
};

// Short, long and unreachable queries per map.
Query QueryFor(int map, int kind) {
    const uint8_t player1 = Physics::LayerByte(0, 1), player2 = Physics::LayerByte(0, 2);
    switch (map * 3 + kind) {
    case 0: return {Centre(100, 100), Centre(112, 100), 0};
    case 1: return {Centre(3, 3), Centre(236, 236), 0};
    case 2: return {Centre(3, 3), Centre(236, 236), Physics::LayerByte(1, 0)};  // a ship on dry land
    case 3: return {Centre(1, 1), Centre(11, 9), 0};
    case 4: return {Centre(1, 1), Centre(237, 237), 0};
    case 5: return {Centre(1, 1), Centre(0, 0), 0};
    case 6: return {Centre(134, 27), Centre(150, 33), 0};  // over the ford
    case 7: return {Centre(10, 10), Centre(230, 230), 0};
    case 8: return {Centre(10, 10), Centre(133, 61), 0};  // the island
    case 9: return {Centre(200, 57), Centre(202, 63), player1};
    case 10: return {Centre(120, 5), Centre(120, 235), player1};
    default: return {Centre(120, 5), Centre(120, 235), player2};  // no gate lets player 2 through
    }
}

const char* const kMapNames[] = {"open", "maze", "river", "walls"};
const char* const kKindNames[] = {"short", "long", "unreachable"};

void BM_FindRoute(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    Grid& g = MapNamed(map).grid;
    const Query q = QueryFor(map, kind);
    const std::vector<Pathfinding::Standing> none;
    Pathfinding::AStar::Trace trace;
    int64_t expanded = 0;
    size_t waypoints = 0;
    for (auto _ : state) {
        const Pathfinding::Route r = Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, kRadius, none, &trace);
        expanded += trace.expansions;
        waypoints = r.waypoints.size();
        benchmark::DoNotOptimize(r.waypoints.data());
    }
    state.SetLabel(std::string(kMapNames[map]) + " " + kKindNames[kind]);
    state.counters["expanded/search"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
    state.counters["expanded/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
    state.counters["reached"] = trace.reached;
    state.counters["waypoints"] = static_cast<double>(waypoints);
}
BENCHMARK(BM_FindRoute)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// A chase out of a crowd: a body in the middle of a block of 8 x 8 bodies standing a tile apart (the
// benchmark game's worst step has some fifty such chasers replan at once) searches to a goal some 50 tiles
// off behind the fence, the standing bodies filed once as the step files them.
void BM_FindRouteOutOfCrowd(benchmark::State& state) {
    Grid& g = MapNamed(0).grid;
    const Fixed32 half = Fixed32::FromRaw(kRadius.raw / 2);
    std::vector<Pathfinding::Standing> boxes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Vector2D c = Centre(60 + x, 60 + y);
            boxes.push_back({c.x - half, c.y - half, c.x + half, c.y + half});
        }
    Pathfinding::StandingFile file;
    Pathfinding::FileStanding(g, boxes, nullptr, file);
    Pathfinding::StandingView view;
    view.file = &file;
    view.passA = 3 * 8 + 3;  // the chaser's own body
    const Vector2D from = Centre(63, 63), to = Centre(112, 100);  // behind the fence
    Pathfinding::AStar::Trace trace;
    int64_t expanded = 0;
    size_t waypoints = 0;
    for (auto _ : state) {
        const Pathfinding::Route r = Pathfinding::AStar::FindRouteAmong(g, from, to, 0, kRadius, view, &trace);
        expanded += trace.expansions;
        waypoints = r.waypoints.size();
        benchmark::DoNotOptimize(r.waypoints.data());
    }
    state.counters["expanded/search"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
    state.counters["expanded/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
    state.counters["reached"] = trace.reached;
    state.counters["waypoints"] = static_cast<double>(waypoints);
}
BENCHMARK(BM_FindRouteOutOfCrowd)->Unit(benchmark::kMicrosecond);

// The same search with the octile distance alone (no landmarks, no smoothing), as the baseline.
int PlainSearch(const Grid& g, int sx, int sy, int gx, int gy, uint8_t lb, int budget) {
    static std::vector<int> cost;
    static std::vector<uint8_t> closed;
    static std::vector<uint64_t> open;
    const int w = g.width;
    cost.assign(g.tiles.size(), INT_MAX);
    closed.assign(g.tiles.size(), 0);
    open.clear();
    auto h = [&](int x, int y) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    };
    auto push = [&](int c, int x, int y) {
        open.push_back((static_cast<uint64_t>(c + h(x, y)) << 40) | (static_cast<uint64_t>(h(x, y)) << 20) |
                       static_cast<uint64_t>(x + y * w));
        std::push_heap(open.begin(), open.end(), std::greater<>());
    };
    cost[static_cast<size_t>(sx + sy * w)] = 0;
    push(0, sx, sy);
    const int dx[8] = {0, 0, 1, -1, 1, -1, 1, -1}, dy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    int count = 0;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), std::greater<>());
        const int t = static_cast<int>(open.back() & 0xFFFFF);
        open.pop_back();
        if (closed[static_cast<size_t>(t)]) continue;
        closed[static_cast<size_t>(t)] = 1;
        if (t == gx + gy * w || ++count > budget) break;
        const int x = t % w, y = t / w;
        for (int i = 0; i < 8; ++i) {
            const int nx = x + dx[i], ny = y + dy[i];
            if (!g.Passable(lb, nx, ny) || (i >= 4 && (!g.Passable(lb, x, ny) || !g.Passable(lb, nx, y)))) continue;
            bool all = true;
            for (int cy = ny - 1; cy <= ny + 1; ++cy)
                for (int cx = nx - 1; cx <= nx + 1; ++cx) all = all && g.Passable(lb, cx, cy);
            const int c = cost[static_cast<size_t>(t)] + (i >= 4 ? 14 : 10) + (all ? 0 : 4);
            if (c < cost[static_cast<size_t>(nx + ny * w)] && !closed[static_cast<size_t>(nx + ny * w)]) {
                cost[static_cast<size_t>(nx + ny * w)] = c;
                push(c, nx, ny);
            }
        }
    }
    return count;
}

void BM_PlainOctileSearch(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0));
    Grid& g = MapNamed(map).grid;
    const Query q = QueryFor(map, 1);
    int64_t expanded = 0;
    for (auto _ : state)
        expanded += PlainSearch(g, ECS::Components::TileOf(q.from.x), ECS::Components::TileOf(q.from.y),
                                ECS::Components::TileOf(q.to.x), ECS::Components::TileOf(q.to.y), q.lb, 20000);
    state.SetLabel(std::string(kMapNames[map]) + " long, octile only");
    state.counters["expanded/search"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
    state.counters["expanded/s"] = benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainOctileSearch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Region labels after a walkability change (brought up to date round the tile).
void BM_RegionRebuild(benchmark::State& state) {
    Grid& g = MapNamed(static_cast<int>(state.range(0))).grid;
    bool blocked = false;
    for (auto _ : state) {
        blocked = !blocked;
        g.SetWalkable(239, 239, !blocked);
        benchmark::DoNotOptimize(Pathfinding::RegionAt(g, 0, 0, 0));
    }
    g.SetWalkable(239, 239, true);
    state.SetLabel(kMapNames[state.range(0)]);
}
BENCHMARK(BM_RegionRebuild)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The land passage after a 3 x 3 building in the middle of the map is put up or taken down.
void BM_PassageRebuild(benchmark::State& state) {
    Grid& g = MapNamed(static_cast<int>(state.range(0))).grid;
    std::vector<uint8_t> was;
    for (int y = 118; y <= 120; ++y)
        for (int x = 118; x <= 120; ++x) was.push_back(g.GetTile(x, y).obstructed);
    bool blocked = false;
    for (auto _ : state) {
        blocked = !blocked;
        for (int y = 118; y <= 120; ++y)
            for (int x = 118; x <= 120; ++x) g.SetWalkable(x, y, !blocked);
        benchmark::DoNotOptimize(&Pathfinding::PassageOf(g, 0));
    }
    for (int y = 118, k = 0; y <= 120; ++y)
        for (int x = 118; x <= 120; ++x) g.SetWalkable(x, y, was[static_cast<size_t>(k++)] == 0);
    state.SetLabel(kMapNames[state.range(0)]);
}
BENCHMARK(BM_PassageRebuild)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Landmark tables: a one-tile edit that changes the land's openness (all eight searches again), and one
// that does not (one tile compared).
void BM_LandmarkRebuild(benchmark::State& state) {
    Grid& g = MapNamed(static_cast<int>(state.range(0))).grid;
    const bool opens = state.range(1) != 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        g.SetTerrain(238, 1, opens ? (flip ? TerrainType::DeepWater : TerrainType::Grass1)
                                   : (flip ? TerrainType::Grass2 : TerrainType::Grass1));
        benchmark::DoNotOptimize(&Pathfinding::LandmarksOf(g, 0));
    }
    g.SetTerrain(238, 1, TerrainType::Grass1);
    Pathfinding::Prepare(g);
    state.SetLabel(std::string(kMapNames[state.range(0)]) + (opens ? " full re-measure" : " one tile compared"));
}
BENCHMARK(BM_LandmarkRebuild)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);

} // namespace
