// The gates' open-and-close pass on a 240 x 240 map with the sample rules: 100 finished gates of player
// 1 and 1 000 living units within a few tiles of them, all of an enemy so that every gate searches every
// bucket its reach covers ("per_gate" is the time of one gate's search).
// A wall line of twelve laid by player 1 on a map holding 2 400 finished walls of eight players, as a
// late game's walled towns do ("per_piece" the time of one piece laid with its refreshes).
#include "bench/SampleData.h"
#include "sim/match/Standing.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Walls.h"
#include "sim/BuildingService.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include <string>

namespace {

constexpr int32_t kGateAlongX = 857;
constexpr int kSide = 240, kGates = 100, kUnits = 1000, kStride = 20;

// A started world of kSide tiles with the given players, or null with the run skipped.
std::unique_ptr<ECS::Simulation> Started(benchmark::State& state, int players) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return nullptr;
    }
    Core::GameSetup setup;
    setup.map_tiles = kSide;
    setup.players[0].present = 1;
    for (int p = 1; p <= players; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    auto world = std::make_unique<ECS::Simulation>();
    if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) {
        state.SkipWithError("the world did not start");
        return nullptr;
    }
    world->grid.WalkabilityChanged();
    ECS::Score::Setup(world->registry);
    return world;
}

void BM_GatesNearUnits(benchmark::State& state) {
    const auto world = Started(state, 2);
    if (!world) return;
    ECS::Registry& r = world->registry;
    Physics::Grid& grid = world->grid;
    const int perRow = (kSide - 20) / kStride;
    for (int i = 0; i < kGates; ++i) {
        const int x = 10 + (i % perRow) * kStride, y = 10 + (i / perRow) * kStride;
        ECS::Buildings::Place(r, grid, kGateAlongX, 1, x, y, true);
        // Ten units of player 2 round each gate, 3 to 5 tiles from its centre.
        for (int k = 0; k < kUnits / kGates; ++k) {
            const ECS::Entity u = r.Create();
            const ECS::Components::Vector2D at{Core::Fixed32::FromInt(x - 5 + k), Core::Fixed32::FromInt(y + 4 + k % 2)};
            r.Emplace<ECS::Components::Transform>(u, ECS::Components::Transform{at, at});
            r.Emplace<ECS::Components::Owner>(u, ECS::Components::Owner{2});
            r.Emplace<ECS::Components::Health>(u, ECS::Components::Health{10, 10, Core::Fixed32{}});
        }
    }
    for (auto _ : state) {
        ECS::Walls::Update(r, grid);
        benchmark::ClobberMemory();
    }
    state.counters["per_gate"] =
        benchmark::Counter(kGates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_GatesNearUnits)->Unit(benchmark::kMicrosecond);

constexpr int32_t kWall = 72;
constexpr int kWallsStanding = 2400, kLine = 12;

void BM_WallLineInAWalledMap(benchmark::State& state) {
    const auto world = Started(state, 8);
    if (!world) return;
    ECS::Registry& r = world->registry;
    Physics::Grid& grid = world->grid;
    // Rows of walls two tiles apart, the players' in turn along each row; the line crosses free rows.
    for (int i = 0; i < kWallsStanding; ++i) {
        const int x = 10 + i % 200, y = 10 + 2 * (i / 200);
        ECS::Buildings::Place(r, grid, kWall, static_cast<uint8_t>(1 + (i / 25) % 8), x, y, true);
    }
    ECS::Players::Player* one = ECS::Players::Find(r, 1);
    for (auto _ : state) {
        state.PauseTiming();
        ECS::Players::AddStock(*one, Core::ResourceType::Wood, 1000);
        ECS::Players::AddStock(*one, Core::ResourceType::Stone, 1000);
        state.ResumeTiming();
        const std::vector<ECS::Entity> laid = ECS::Walls::Lay(r, grid, 1, kWall, 100, 150, 100 + kLine - 1, 150);
        state.PauseTiming();
        if (laid.size() != static_cast<size_t>(kLine)) {
            state.SkipWithError("the line was not laid whole");
            return;
        }
        for (ECS::Entity e : laid) ECS::Buildings::Destroy(r, grid, e, false);
        state.ResumeTiming();
    }
    state.counters["per_piece"] =
        benchmark::Counter(kLine, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WallLineInAWalledMap)->Unit(benchmark::kMicrosecond);

} // namespace
