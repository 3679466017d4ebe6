// Placing and destroying buildings on a 240 x 240 map with the sample rules and art: 1 000 barracks in a
// grid, finished at once or as sites that builders begin, then every one destroyed ("per_building" is the
// time of one place and one destroy).
#include "bench/SampleData.h"
#include "sim/match/Standing.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/map/Grid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBarracks = 12;
constexpr int kSide = 240, kBuildings = 1000, kStride = 7;

void Run(benchmark::State& state, bool complete) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    Core::GameSetup setup;
    setup.map_tiles = kSide;
    setup.players[0].present = 1;
    setup.players[1].present = 1;
    setup.players[1].civilisation = 1;
    const auto world = std::make_unique<ECS::Simulation>();
    if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) {
        state.SkipWithError("the world did not start");
        return;
    }
    ECS::Registry& r = world->registry;
    Physics::Grid& grid = world->grid;
    grid.WalkabilityChanged();
    ECS::Score::Setup(r);
    std::vector<ECS::Entity> made(kBuildings);
    const int perRow = (kSide - 4) / kStride;
    for (auto _ : state) {
        for (int i = 0; i < kBuildings; ++i) {
            const int x = 2 + (i % perRow) * kStride, y = 2 + (i / perRow) * kStride;
            made[static_cast<size_t>(i)] = ECS::Buildings::Place(r, grid, kBarracks, 1, x, y, complete);
            if (!complete) ECS::Buildings::Begin(r, grid, made[static_cast<size_t>(i)]);
        }
        for (ECS::Entity e : made) ECS::Buildings::Destroy(r, grid, e, true);
        // The rubble's one-shot animations and remains are left to the mortality stage; clear them here.
        r.Clear();
        benchmark::ClobberMemory();
    }
    state.counters["per_building"] =
        benchmark::Counter(kBuildings, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlaceFinishedAndDestroy(benchmark::State& state) { Run(state, true); }
void BM_PlaceSiteBeginAndDestroy(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_PlaceFinishedAndDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceSiteBeginAndDestroy)->Unit(benchmark::kMillisecond);

} // namespace
