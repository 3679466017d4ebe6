// The steps of the game frame benchmark's battle (bench/app BM_GameFrame) without the drawing: eight
// players (seven computer seats) on a 240-tile map, each given a block of 200 spearmen and archers
// beside its neighbours' so the lines meet at the map's middle, then 600 steps played. Reported: the
// stepping thread's processor time per step (median, 95th percentile, worst), each stage's share (the
// step's own stage timing), the units alive at the end, and the world's digest after the last step in
// the label: two builds that play the battle alike print the same digest.
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"
#include "bench/sim/StageShares.h"
#include "bench/sim/StepClock.h"
#include "core/Costs.h"
#include "core/Fixed32.h"
#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/combat/Combat.h"
#include "sim/units/Units.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 600;
constexpr int32_t kSpearman = 74, kArcher = 4;

Core::GameSetup BattleSetup() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = Bench::kGameSide;
    for (size_t seat = 1; seat <= 8; ++seat) {
        setup.players[seat].present = 1;
        setup.players[seat].computer = seat > 1;
        setup.players[seat].civilisation = static_cast<int32_t>(1 + seat % 13);
    }
    return setup;
}

// As the frame benchmark stages it: blocks of 10 across and 20 down, 0.7 tiles apart, spearmen and
// archers in turn, four blocks side by side in two rows.
void StageBattle(ECS::Simulation& world) {
    const int32_t cx = world.grid.width / 2, cy = world.grid.height / 2;
    for (uint8_t player = 1; player <= 8; ++player) {
        const int64_t left = cx - 16 + 8 * ((player - 1) % 4);
        const int64_t top = cy - 15 + 15 * ((player - 1) / 4);
        for (int32_t i = 0; i < 200; ++i) {
            const int32_t unit = i % 2 == 0 ? kSpearman : kArcher;
            const Core::Fixed32 x = Core::Fixed32::FromRaw(Core::Fixed32::FromInt(left).raw +
                                                           static_cast<int64_t>((static_cast<__int128>(7) * (i % 10) << 32) / 10));
            const Core::Fixed32 y = Core::Fixed32::FromRaw(Core::Fixed32::FromInt(top).raw +
                                                           static_cast<int64_t>((static_cast<__int128>(7) * (i / 10) << 32) / 10));
            ECS::Units::Spawn(world.registry, unit, player, {x, y});
        }
    }
}

void BM_BattleSteps(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    auto world = std::make_unique<ECS::Simulation>();
    if (!Bench::QuietInit(*world, BattleSetup())) {
        state.SkipWithError("the game did not start");
        return;
    }
    StageBattle(*world);
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.on = 1;
    Core::Costs::ClearTotals();
    std::vector<double> threadUs;
    threadUs.reserve(kSteps);
    for (auto _ : state) {
        const Bench::StepTime spent = Bench::TimeStep([&] { world->Update(ECS::kStepMs); });
        threadUs.push_back(spent.thread);
        state.SetIterationTime(spent.thread / 1e6);
    }
    costs.on = 0;
    std::sort(threadUs.begin(), threadUs.end());
    state.counters["thread_median_us"] = threadUs[threadUs.size() / 2];
    state.counters["thread_p95_us"] = threadUs[threadUs.size() * 95 / 100];
    state.counters["thread_worst_us"] = threadUs.back();
    int64_t fighters = 0;
    world->registry.View<const ECS::Components::Combat>().Each(
        [&](ECS::Entity e) { fighters += ECS::Combat::Alive(world->registry, e) ? 1 : 0; });
    state.counters["fighters_alive"] = static_cast<double>(fighters);
    Bench::ReportStageShares(state, costs);  // the stages of at least 1 %
    char digest[40];
    std::snprintf(digest, sizeof digest, "digest %016" PRIx64, ECS::Digest::Of(world->registry));
    state.SetLabel(digest);
}
BENCHMARK(BM_BattleSteps)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
