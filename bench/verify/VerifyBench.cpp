// The suite's own costs: the army's chases of "replanspread" (161 spearmen, 1860 steps, its world's
// start included), one tile route of 100 tiles on the sample Arabia map, and the runner's selection
// over the whole run order of checks that do nothing.
#include "bench/Quiet.h"
#include "bench/SampleData.h"
#include "core/GameSetup.h"
#include "platform/GraphicCache.h"
#include "sim/map/TilePath.h"
#include "verify/Checks.h"
#include "verify/kit/Shared.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// The tables and the game-data archive of the game folder, as the program has them when the suite runs.
bool Ready() {
    static const bool ready = [] {
        Bench::Quiet quiet;
        return Bench::LoadSample() &&
               HAL::GraphicCache::Get().OpenGameData(std::string(FM_GAME_DIR) + "/assets/original/Data/gamedata.drs");
    }();
    return ready;
}

void BM_ReplanSpread(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample tables or game-data archive");
    for (auto _ : state) {
        Bench::Quiet quiet;
        if (!Verify::CheckReplanSpread()) return state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_ReplanSpread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The nearest land tile to (x, y) in growing squares.
bool Land(const Physics::Grid& grid, int& x, int& y) {
    for (int r = 0; r < 20; ++r)
        for (int ty = y - r; ty <= y + r; ++ty)
            for (int tx = x - r; tx <= x + r; ++tx)
                if (grid.Passable(0, tx, ty)) {
                    x = tx, y = ty;
                    return true;
                }
    return false;
}

void BM_FindPath100Tiles(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no sample tables or game-data archive");
    ECS::Simulation world;
    {
        Bench::Quiet quiet;
        if (!Verify::StartGame(world, Core::DefaultSetup())) return state.SkipWithError("no world");
    }
    int sx = 10, sy = 60, gx = 110, gy = 60;
    if (!Land(world.grid, sx, sy) || !Land(world.grid, gx, gy)) return state.SkipWithError("no land");
    size_t waypoints = 0;
    for (auto _ : state) {
        const ECS::Components::Path path = Pathfinding::AStar::FindPath(world.grid, sx, sy, gx, gy, 0);
        waypoints = path.waypoints.size();
        benchmark::DoNotOptimize(waypoints);
    }
    if (waypoints == 0) state.SkipWithError("no route");
    state.counters["waypoints"] = static_cast<double>(waypoints);
}
BENCHMARK(BM_FindPath100Tiles)->Unit(benchmark::kMicrosecond);

bool Nothing() { return true; }

void BM_RunnerSelection(benchmark::State& state) {
    std::vector<Verify::Row> rows(Verify::RunOrder().begin(), Verify::RunOrder().end());
    for (Verify::Row& row : rows) row.check = Nothing, row.counted = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(Verify::RunRows(rows, "entities,planner,clearing,crowdgoal,replanspread", 1));
}
BENCHMARK(BM_RunnerSelection)->Unit(benchmark::kMicrosecond);

} // namespace
