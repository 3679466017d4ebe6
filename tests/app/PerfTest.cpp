// The performance report's lines from fixed frame sequences: what a second sums, what the tick line
// keeps, and how the end-of-game line counts frames over 16.7 ms.
#include "app/Perf.h"

#include "core/Costs.h"
#include "render/Renderer.h"
#include "sim/world/Simulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using App::Perf::State;

constexpr int64_t kMs = 1000000;  // nanoseconds

// One frame of a sequence: its time, the tick phase's time and ticks, the renderer's layer times.
struct PerfFrame {
    int64_t frame_ns;
    int64_t tick_ns = 0;
    int64_t ticks = 0;
    int64_t layers[6] = {};
};

struct PerfReport : testing::Test {
    App::Launch launch;
    Rendering::Renderer renderer;
    State state;
    int64_t clock = 5 * kMs;

    void SetUp() override { Core::Costs::ClearTotals(); }
    void TearDown() override { Core::Costs::ClearTotals(); }

    void Run(const PerfFrame& f) {
        renderer.terrain_us = f.layers[0];
        renderer.ground_us = f.layers[1];
        renderer.fog_us = f.layers[2];
        renderer.standing_us = f.layers[3];
        renderer.interface_us = f.layers[4];
        renderer.present_us = f.layers[5];
        const int64_t start = clock;
        const int64_t tick_start = start + 100000;
        App::Perf::Measure(state, launch, renderer, f.ticks, tick_start, tick_start + f.tick_ns, start,
                           start + f.frame_ns);
        clock += f.frame_ns + 3 * kMs;  // the held rest of a frame is no part of it
    }
    void RunAll(const std::vector<PerfFrame>& frames) {
        for (const PerfFrame& f : frames) Run(f);
    }
};

const std::vector<PerfFrame> kSecond = {
    {10 * kMs, 2 * kMs, 1, {1000, 2000, 300, 4000, 1500, 700}},
    {12 * kMs, 2 * kMs, 0, {1200, 2000, 300, 4000, 1500, 700}},
    {8 * kMs, 2 * kMs, 1, {800, 2000, 300, 4000, 1500, 700}},
    {10 * kMs, 2 * kMs, 0, {1000, 2000, 300, 4000, 1500, 700}},
};

TEST_F(PerfReport, TheFrameLineAveragesTheSecondsFrames) {
    launch.perf = 1;
    RunAll(kSecond);
    EXPECT_EQ(App::Perf::Report(state, launch, 123),
              "[Perf] 4 fps, 10.0 ms a frame: 2.0 simulation (0.5 ticks), 1.0 terrain, 2.0 ground, 0.3 fog, "
              "4.0 standing, 1.5 interface, 0.7 shown; 123 entities\n");
    // The sums start again: a second with no frame says nothing.
    EXPECT_EQ(App::Perf::Report(state, launch, 123), "");
    Run(kSecond[1]);
    EXPECT_EQ(App::Perf::Report(state, launch, 9),
              "[Perf] 1 fps, 12.0 ms a frame: 2.0 simulation (0.0 ticks), 1.2 terrain, 2.0 ground, 0.3 fog, "
              "4.0 standing, 1.5 interface, 0.7 shown; 9 entities\n");
}

TEST_F(PerfReport, TheTickLineListsTheTimedPartsWorstFirstAndClearsTheCounters) {
    launch.perf = 1;
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.steps = 2;
    costs.total[static_cast<int>(Core::Costs::Part::Orders)] = 1000;
    costs.worst[static_cast<int>(Core::Costs::Part::Orders)] = 600;
    costs.total[static_cast<int>(Core::Costs::Part::Movement)] = 3000;
    costs.worst[static_cast<int>(Core::Costs::Part::Movement)] = 2000;
    costs.total[static_cast<int>(Core::Costs::Part::Fog)] = 10;
    costs.worst[static_cast<int>(Core::Costs::Part::Fog)] = 10;
    costs.worst_step = 2500;
    costs.routes = 5;
    costs.expansions = 40;
    Run(kSecond[0]);
    const std::string report = App::Perf::Report(state, launch, 7);
    const std::string tick = report.substr(report.find('\n') + 1);
    // The parts of no time (navigation, ai, the rest) are left out.
    EXPECT_EQ(tick, "[Perf] tick 2.00 ms, worst 2.50: movement 1.50 (2.00) orders 0.50 (0.60) fog 0.01 (0.01); "
                    "5 routes, 40 expansions\n");
    EXPECT_EQ(costs.steps, 0);
    EXPECT_EQ(costs.total[static_cast<int>(Core::Costs::Part::Movement)], 0);
    EXPECT_EQ(costs.worst_step, 0);
    EXPECT_EQ(costs.routes, 0);
}

TEST_F(PerfReport, ASecondWithoutTicksPrintsNoTickLineAndLeavesTheCounters) {
    launch.perf = 1;
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.total[static_cast<int>(Core::Costs::Part::Combat)] = 77;
    costs.routes = 3;
    RunAll({{10 * kMs}, {10 * kMs}});
    const std::string report = App::Perf::Report(state, launch, 1);
    EXPECT_NE(report.find("(0.0 ticks)"), std::string::npos) << report;
    EXPECT_EQ(report.find("[Perf] tick"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(costs.total[static_cast<int>(Core::Costs::Part::Combat)], 77);
    EXPECT_EQ(costs.routes, 3);
}

TEST_F(PerfReport, WithoutPerfNothingIsPrinted) {
    Core::Costs::Get().steps = 3;
    Core::Costs::Get().total[0] = 100;
    RunAll(kSecond);
    EXPECT_EQ(App::Perf::Report(state, launch, 1), "");
    EXPECT_EQ(state.second.frames, 0);
    EXPECT_EQ(Core::Costs::Get().steps, 3);
}

// ---- The end-of-game line ----

struct Pacing {
    std::vector<int64_t> measured_ns;  // after 60 warm-up frames of 20 ms
    int64_t over;
};

class EndOfGame : public PerfReport, public testing::WithParamInterface<Pacing> {};

TEST_P(EndOfGame, CountsFramesOverSixteenPointSevenFromTheWholeMicrosecond) {
    launch.frames_given = 1;
    for (int i = 0; i < 60; ++i) Run(PerfFrame{20 * kMs});
    for (int64_t ns : GetParam().measured_ns) Run(PerfFrame{ns});
    EXPECT_EQ(state.pacing.measured, static_cast<int64_t>(GetParam().measured_ns.size()));
    EXPECT_EQ(state.pacing.over, GetParam().over);
}

INSTANTIATE_TEST_SUITE_P(Pacing, EndOfGame,
                         testing::Values(Pacing{{16667000}, 0}, Pacing{{16667999}, 0}, Pacing{{16668000}, 1},
                                         Pacing{{16666999, 16667500, 16668001, 40000000}, 2}, Pacing{{1000}, 0}));

TEST_F(PerfReport, TheEndLineNeedsTheSixtyFirstFrame) {
    launch.frames_given = 1;
    ECS::Simulation world;
    world.registry.Create();
    world.registry.Create();
    world.registry.Destroy(world.registry.Create());
    for (int i = 0; i < 60; ++i) Run(PerfFrame{i == 7 ? 25 * kMs : 10 * kMs});
    EXPECT_EQ(App::Perf::EndOfGame(state, launch, world), "");
    RunAll({{16667 * 1000}, {16668 * 1000}, {16666 * 1000}});
    // The world's own time is told beside the frames': the scripts judge game time by it.
    world.tick = 2850;
    EXPECT_EQ(App::Perf::EndOfGame(state, launch, world),
              "[App] 3 frames, average 16.667 ms, worst 16.668 ms, 1 over 16.7 ms; warm-up worst 25 ms; "
              "45.6 game seconds; 2 entities\n");
    App::Launch quiet;
    EXPECT_EQ(App::Perf::EndOfGame(state, quiet, world), "");
}

} // namespace
