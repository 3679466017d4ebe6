// Whole games on the sample data and its script maps: the start of a 240 x 240 game of eight seats
// (`Init`), and 10 000 steps of one in which every seat gathers, builds, trains up to 200 population and
// fights its neighbour, played by the policy of bench/sim/Skirmish.h.
// The steps (the processor time of the stepping thread and the pool's threads; the policy's looks are not
// timed) report their median, 90th and 99th percentile, the worst with its tick, the stage that took most
// of it, its stages of 0.5 ms or more and its route searches with their tiles, how many took over a frame
// (8.3 ms), the same of the stepping thread alone (thread_*) and of the clock on the wall (wall_*: what a
// frame waits for; a pool's helpers awake but idle add to the processor time, not to this), the crowd's
// step (tick 1134: some fifty chasers of one target replan at once) on the three clocks with its combat
// stage, each stage's share of the time (the step's own stage timing, on for this run). Beside them, that a game was played:
// commands given and skipped (not carried out; must be 0), units trained and buildings finished, each
// seat's population at the end and the tick it first stood at 200, and the units and buildings killed.
#include "bench/Figure.h"
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"
#include "bench/sim/StageShares.h"
#include "bench/sim/StepClock.h"
#include "bench/sim/Skirmish.h"
#include "core/Costs.h"
#include "core/GameSetup.h"
#include "sim/world/Simulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 10000;
constexpr double kFrameUs = 8300;  // a frame at 120 a second

using Bench::EightSeats;
using Bench::QuietInit;
namespace Skirmish = Bench::Skirmish;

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
    auto world = std::make_unique<ECS::Simulation>();
    if (!QuietInit(*world, Skirmish::Setup())) {
        state.SkipWithError("the game did not start");
        return;
    }
    Skirmish::Game game;
    if (!Skirmish::Start(*world, game)) {
        state.SkipWithError("a seat has no town centre");
        return;
    }
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.on = 1;
    Core::Costs::ClearTotals();
    std::vector<double> stepUs, threadUs, wallUs;
    stepUs.reserve(kSteps);
    threadUs.reserve(kSteps);
    wallUs.reserve(kSteps);
    double worst = 0, tick20 = 0;  // the step to tick 20 carries the first gather orders
    double crowd = 0, crowdThread = 0, crowdWall = 0, crowdCombat = 0;  // the step to tick 1134
    int64_t crowdStages[Core::Costs::kPartCount] = {};                 // its stages, µs
    double wallWorst = 0;
    uint64_t wallWorstTick = 0;
    uint64_t worstTick = 0;
    int worstPart = 0;
    int64_t worstStages[Core::Costs::kPartCount] = {};  // the worst step's stages, µs
    int64_t worstRoutes = 0, worstExpansions = 0;      // its route searches and their tiles expanded
    for (auto _ : state) {
        Skirmish::Look(*world, game);
        const int64_t routes = costs.routes, expansions = costs.expansions;
        const auto begun = std::chrono::steady_clock::now();
        const Bench::StepTime spent = Bench::TimeStep([&] { world->Update(ECS::kStepMs); });
        const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count();
        const double us = spent.all;
        threadUs.push_back(spent.thread);
        wallUs.push_back(wall);
        if (wall > wallWorst) {
            wallWorst = wall;
            wallWorstTick = world->tick;
        }
        state.SetIterationTime(us / 1e6);
        if (us > worst) {
            worst = us;
            worstTick = world->tick;
            worstPart = static_cast<int>(std::max_element(std::begin(costs.current), std::end(costs.current)) - std::begin(costs.current));
            std::copy(std::begin(costs.current), std::end(costs.current), std::begin(worstStages));
            worstRoutes = costs.routes - routes;
            worstExpansions = costs.expansions - expansions;
        }
        if (world->tick == 20) tick20 = us;
        if (world->tick == 1134) {
            crowd = us;
            crowdThread = spent.thread;
            crowdWall = wall;
            crowdCombat = static_cast<double>(costs.current[static_cast<int>(Core::Costs::Part::Combat)]);
            std::copy(std::begin(costs.current), std::end(costs.current), std::begin(crowdStages));
        }
        stepUs.push_back(us);
        Skirmish::Check(*world, game);
    }
    costs.on = 0;
    const auto overFrame = [](const std::vector<double>& us) {
        return static_cast<double>(std::count_if(us.begin(), us.end(), [](double u) { return u > kFrameUs; }));
    };
    std::sort(stepUs.begin(), stepUs.end());
    std::sort(threadUs.begin(), threadUs.end());
    std::sort(wallUs.begin(), wallUs.end());
    state.counters["median_us"] = stepUs[stepUs.size() / 2];
    state.counters["p90_us"] = stepUs[stepUs.size() * 9 / 10];
    state.counters["p99_us"] = stepUs[stepUs.size() * 99 / 100];
    state.counters["worst_us"] = worst;
    state.counters["over_frame"] = overFrame(stepUs);
    state.counters["thread_median_us"] = threadUs[threadUs.size() / 2];
    state.counters["thread_p99_us"] = threadUs[threadUs.size() * 99 / 100];
    state.counters["thread_worst_us"] = threadUs.back();
    state.counters["thread_over_frame"] = overFrame(threadUs);
    state.counters["wall_median_us"] = wallUs[wallUs.size() / 2];
    state.counters["wall_p99_us"] = wallUs[wallUs.size() * 99 / 100];
    state.counters["wall_worst_us"] = wallWorst;
    state.counters["wall_worst_tick"] = static_cast<double>(wallWorstTick);
    state.counters["wall_over_frame"] = overFrame(wallUs);
    state.counters["worst_tick"] = static_cast<double>(worstTick);
    state.counters["tick20_us"] = tick20;
    state.counters["crowd_step_us"] = crowd;
    state.counters["crowd_step_thread_us"] = crowdThread;
    state.counters["crowd_step_wall_us"] = crowdWall;
    state.counters["crowd_step_combat_us"] = crowdCombat;
    state.SetLabel(std::string("worst step's stage: ") + Core::Costs::Name(worstPart));
    // The goal (no step over a frame) is read from the processor time; the wall's worst adds whatever else
    // the machine ran on the stepping thread's core.
    Bench::SayFigure({"benchmark game, worst step", "worst_us", worst / 1e3, kFrameUs / 1e3, "ms",
                      "wall_worst_us " + Bench::Shown(wallWorst / 1e3) + " ms, on the clock"});
    // What the worst step spent: its stages of at least 0.5 ms, and the route searches it ran.
    for (int p = 0; p < Core::Costs::kPartCount; ++p)
        if (worstStages[p] >= 500) state.counters[std::string("worst_step_") + Core::Costs::Name(p) + "_us"] = static_cast<double>(worstStages[p]);
    state.counters["worst_step_routes"] = static_cast<double>(worstRoutes);
    // The crowd's step outside its combat stage: its other stages of at least 0.3 ms.
    for (int p = 0; p < Core::Costs::kPartCount; ++p)
        if (p != static_cast<int>(Core::Costs::Part::Combat) && crowdStages[p] >= 300)
            state.counters[std::string("crowd_step_") + Core::Costs::Name(p) + "_us"] = static_cast<double>(crowdStages[p]);
    state.counters["worst_step_expansions"] = static_cast<double>(worstExpansions);
    state.counters["entities"] = static_cast<double>(world->registry.EntityCount());

    // That it was a game: every command carried out, each seat's population, the tick the last seat
    // reached the goal (0: one never did), the dead.
    const Skirmish::Tally& t = game.tally;
    state.counters["commands"] = static_cast<double>(t.commands);
    state.counters["skipped"] = static_cast<double>(t.skipped);
    state.counters["trained"] = static_cast<double>(t.trained);
    state.counters["built"] = static_cast<double>(t.builtBuildings);
    state.counters["kills_units"] = static_cast<double>(t.unitKills);
    state.counters["kills_buildings"] = static_cast<double>(t.buildingKills);
    uint64_t lastReached = 0;
    bool allReached = true;
    for (const Skirmish::Seat& seat : game.seats) {
        const std::string p = std::to_string(seat.player);
        state.counters["pop_end_p" + p] = static_cast<double>(Skirmish::Population(*world, seat.player));
        state.counters["tick_200_p" + p] = static_cast<double>(seat.reached);
        allReached = allReached && seat.reached != 0;
        lastReached = std::max(lastReached, seat.reached);
    }
    state.counters["tick_all_200"] = allReached ? static_cast<double>(lastReached) : 0.0;
    if (t.skipped > 0)
        std::fprintf(stderr, "[Bench] %llu commands were not carried out (gather %llu, build %llu, train %llu, attack %llu, cheat %llu)\n",
                     static_cast<unsigned long long>(t.skipped), static_cast<unsigned long long>(t.skippedByKind[0]),
                     static_cast<unsigned long long>(t.skippedByKind[1]), static_cast<unsigned long long>(t.skippedByKind[2]),
                     static_cast<unsigned long long>(t.skippedByKind[3]), static_cast<unsigned long long>(t.skippedByKind[4]));
    if (!allReached || t.unitKills == 0)
        std::fprintf(stderr, "[Bench] not the game it should be: %s\n",
                     !allReached ? "a seat never reached 200 population" : "nobody was killed");
    Bench::ReportStageShares(state, costs);  // the stages of at least 1 %
}
BENCHMARK(BM_EightSeatsPlay)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
