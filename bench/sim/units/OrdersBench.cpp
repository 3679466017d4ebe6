// One orders stage of 1 000 Move commands on a 240 x 240 map of open land with scattered trees, units
// made from the sample rules: in groups of ten sent to one point (one route search per group, the
// others share it), and each unit to a point of its own (a route search per command). And whole steps of
// a started two-seat game on 120 tiles, each given one hostile command, beside steps given none.
#include "bench/SampleData.h"
#include "tests/CountingAllocator.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/match/Execute.h"
#include "sim/units/Orders.h"
#include "sim/units/Units.h"
#include "sim/Components.h"

#include <climits>

#include <benchmark/benchmark.h>

#include <chrono>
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

// The player's first entity of the unit named; kNoEntity when it has none.
Core::EntityId FirstOf(const ECS::Registry& r, uint8_t player, const char* name) {
    const int32_t unit = Core::ConfigManager::Get().GetUnitIdByName(name);
    Core::EntityId found = Core::kNoEntity;
    r.View<ECS::Components::Identity, ECS::Components::Owner>().Each(
        [&](ECS::Entity e, const ECS::Components::Identity& id, const ECS::Components::Owner& o) {
            if (id.unit == unit && o.player == player && ECS::RawOf(e) < found) found = ECS::RawOf(e);
        });
    return found;
}

// Arg: 0 no command; 1 a wall dragged from the town to INT32_MAX (laid along the map's edge once, then
// refused tile by tile); 2 a selection of 100 000 entities; 3 a train order listing 1 000 buildings of
// another player; 4 a build at INT32_MAX; 5 a waypoint order of 1 000 stale entities. Counters: the first
// such step's time and the most heap it held beyond what was held before it.
void BM_HostileStep(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("sample tables missing");
        return;
    }
    static const char* kLabels[] = {"no command", "wall dragged off the map", "selection of 100 000",
                                    "train listing 1 000 foreign buildings", "build at INT32_MAX",
                                    "waypoints for 1 000 stale ids"};
    const int which = static_cast<int>(state.range(0));
    ECS::Simulation world;
    Core::GameSetup setup;
    setup.map_tiles = 120;
    for (int p = 0; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = p == 0 ? 0 : 1;
    }
    std::fflush(stdout);
    if (!world.BeginStart(setup) || !world.FinishStart({{30, 30}, {90, 90}})) {
        state.SkipWithError("the world did not start");
        return;
    }
    const ECS::Registry& r = world.registry;
    const Core::EntityId villager = FirstOf(r, 1, "VMBAS"), centre = FirstOf(r, 1, "RTWC");
    const Core::EntityId foreign = FirstOf(r, 2, "RTWC");
    const int32_t wall = Core::ConfigManager::Get().GetUnitIdByName("WALL");
    auto command = [&]() -> Core::Command {
        switch (which) {
        case 1: return Core::WallCommand{{villager}, wall, 34, 30, INT32_MAX, 30, 1};
        case 2: return Core::SelectionCommand{std::vector<Core::EntityId>(100000, villager), 1};
        case 3: return Core::TrainCommand{centre, 83, 1, std::vector<Core::EntityId>(1000, foreign)};
        case 4: return Core::BuildCommand{villager, 70, INT32_MAX, INT32_MAX, 1};
        default: return Core::WaypointCommand{std::vector<Core::EntityId>(1000, 0x000FFFFFu), Fixed32::FromInt(50),
                                              Fixed32::FromInt(50), Core::Formation::Line, 1};
        }
    };
    for (int i = 0; i < 16; ++i) world.Update(ECS::kStepMs);
    // The first such step alone: the one that may lay a wall, and the most bytes it held beyond the
    // world's (the command itself made beforehand).
    {
        Core::Command first = command();
        const size_t held = Counting::Mark();
        const auto begun = std::chrono::steady_clock::now();
        if (which != 0) world.inbox.PushCommand(std::move(first));
        world.Update(ECS::kStepMs);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - begun;
        state.counters["first_us"] = took.count();
        state.counters["peak_KiB"] = static_cast<double>(Counting::Peak() - held) / 1024.0;
    }
    for (auto _ : state) {
        if (which != 0) world.inbox.PushCommand(command());
        world.Update(ECS::kStepMs);
    }
    state.SetLabel(kLabels[which]);
}
BENCHMARK(BM_HostileStep)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
