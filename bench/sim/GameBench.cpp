// Whole games on the sample data and its script maps: the start of a 240 x 240 game of eight seats
// (`Init`), and 10 000 steps of one with every seat working, building, training and fighting
// (bench/sim/game-commands.txt).
// The steps (the stepping thread's processor time) report their median, 90th and 99th percentile, the
// worst with its tick and the stage that took most of it, and each stage's share of the time (the step's own
// stage timing, on for this run). A command whose unit is not there (not yet trained, say) is counted
// in "skipped" and passed over.
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"
#include "core/Costs.h"
#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 10000;

using Bench::EightSeats;
using Bench::QuietInit;

void BM_InitEightSeats(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    const Core::GameSetup setup = EightSeats();
    for (auto _ : state) {
        auto world = std::make_unique<ECS::Simulation>();
        if (!QuietInit(*world, setup)) {
            state.SkipWithError("the game did not start");
            return;
        }
        benchmark::DoNotOptimize(world->registry);
        state.PauseTiming();
        world.reset();  // the teardown is not the start's
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitEightSeats)->Unit(benchmark::kMillisecond);

void BM_EightSeatsPlay(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    std::vector<CommandScript::Line> script;
    if (!CommandScript::Read(std::string(FM_SOURCE_DIR) + "/bench/sim/game-commands.txt", script)) {
        state.SkipWithError("the command script did not read");
        return;
    }
    auto world = std::make_unique<ECS::Simulation>();
    if (!QuietInit(*world, EightSeats())) {
        state.SkipWithError("the game did not start");
        return;
    }
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.on = 1;
    Core::Costs::ClearTotals();
    std::vector<double> stepUs;
    stepUs.reserve(kSteps);
    size_t next = 0, skipped = 0;
    double worst = 0;
    uint64_t worstTick = 0;
    int worstPart = 0;
    double firstGathers = 0;  // tick 20, when the first gather commands meet the workers stage
    uint64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (; next < script.size() && script[next].tick <= tick; ++next) {
            std::fflush(stderr);
            if (!CommandScript::Give(*world, script[next])) ++skipped;
        }
        const double begin = Bench::ThreadMicros();
        world->Update(ECS::kStepMs);
        const double us = Bench::ThreadMicros() - begin;
        state.SetIterationTime(us / 1e6);
        if (us > worst) {
            worst = us;
            worstTick = tick;
            worstPart = static_cast<int>(std::max_element(std::begin(costs.current), std::end(costs.current)) - std::begin(costs.current));
        }
        if (tick == 20) firstGathers = us;
        stepUs.push_back(us);
    }
    costs.on = 0;
    std::sort(stepUs.begin(), stepUs.end());
    state.counters["median_us"] = stepUs[stepUs.size() / 2];
    state.counters["p90_us"] = stepUs[stepUs.size() * 9 / 10];
    state.counters["p99_us"] = stepUs[stepUs.size() * 99 / 100];
    state.counters["worst_us"] = worst;
    state.counters["tick20_us"] = firstGathers;
    state.counters["worst_tick"] = static_cast<double>(worstTick);
    state.SetLabel(std::string("worst step's stage: ") + Core::Costs::Name(worstPart));
    state.counters["skipped"] = static_cast<double>(skipped);
    state.counters["entities"] = static_cast<double>(world->registry.EntityCount());
    int64_t whole = 0;
    for (int p = 0; p < Core::Costs::kPartCount; ++p) whole += costs.total[p];
    for (int p = 0; p < Core::Costs::kPartCount; ++p)
        if (whole > 0 && costs.total[p] * 100 >= whole)  // the stages of at least 1 %
            state.counters[std::string("share_") + Core::Costs::Name(p)] =
                static_cast<double>(costs.total[p]) / static_cast<double>(whole);
}
BENCHMARK(BM_EightSeatsPlay)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
