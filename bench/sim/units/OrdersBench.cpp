// One orders stage of 1 000 Move commands on a 240 x 240 map of open land with scattered trees, units
// made from the sample rules: in groups of ten sent to one point (one route search per group, the
// others share it), and each unit to a point of its own (a route search per command).
#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Players.h"
#include "sim/Simulation.h"
#include "sim/Start.h"
#include "sim/terrain/Navigation.h"
#include "sim/terrain/Regions.h"
#include "sim/units/Orders.h"
#include "sim/units/Units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int kSide = 240;
constexpr int kUnits = 1000;
constexpr int32_t kSpearman = 74;

struct Battlefield {
    ECS::Simulation world;
    std::vector<ECS::Entity> units;

    Battlefield() {
        Core::GameSetup setup;
        setup.map_tiles = kSide;
        for (int p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        ECS::Start::ForTest(world, setup);
        std::mt19937 rng(7);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (rng() % 100 < 4) world.grid.SetWalkable(x, y, false);
        // Ten to a group, a group to each 20-tile square of the west half, a quarter tile apart.
        for (int i = 0; i < kUnits; ++i) {
            const int group = i / 10, k = i % 10;
            const int gx = 10 + (group % 6) * 20, gy = 5 + (group / 6) * 14 % 230;
            const Vector2D at{Fixed32::FromInt(gx) + Fixed32::FromRaw(int64_t{k % 4} << 30),
                              Fixed32::FromInt(gy) + Fixed32::FromRaw(int64_t{k / 4} << 30)};
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 3; ++dy) world.grid.SetWalkable(gx + dx, gy + dy, true);
            units.push_back(ECS::Units::Spawn(world.registry, kSpearman, 1, at));
        }
        Pathfinding::Prepare(world.grid);
    }

    void Orders(bool together) {
        ECS::Navigation::Survey(world.registry, world.grid);
        for (int i = 0; i < kUnits; ++i) {
            const int goal = together ? i / 10 : i;
            const Fixed32 x = Fixed32::FromInt(150 + goal % 80), y = Fixed32::FromInt(10 + goal * 7 % 220);
            ECS::Orders::Execute(world.registry, world.grid,
                                 Core::MoveCommand{ECS::RawOf(units[static_cast<size_t>(i)]), x, y, 1});
        }
    }
};

void BM_ExecuteMoves(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    const bool together = state.range(0) == 1;
    Battlefield field;
    ECS::Orders::WalkTally& tally = field.world.registry.Ctx().Emplace<ECS::Orders::WalkTally>();
    field.Orders(together);  // warms the route-search tables
    tally = {};
    for (auto _ : state) field.Orders(together);
    state.SetItemsProcessed(state.iterations() * kUnits);
    state.counters["routed/step"] = static_cast<double>(tally.routed) / static_cast<double>(state.iterations());
    state.SetLabel(together ? "groups of ten to one point" : "each to its own point");
}
BENCHMARK(BM_ExecuteMoves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
