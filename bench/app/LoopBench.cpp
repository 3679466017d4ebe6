// The game loop's own work in one frame, without the world step and without drawing: the clock and game
// time, the top bar's request, the right-click intent, the selection report, the trigger camera, the
// victory check, the sounds, the message lines and the alerts, on a started world (the default game, or
// eight seats on 240 tiles) with the local player's units selected. Goal: under 0.5 ms a frame.
#include "app/Data.h"
#include "app/Game.h"
#include "bench/Quiet.h"
#include "bench/app/GameDesk.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "render/Renderer.h"
#include "scenario/world/Triggers.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/match/Victory.h"
#include "sim/units/Selection.h"
#include "ui/Alerts.h"
#include "ui/GameSounds.h"
#include "ui/InputManager.h"
#include "ui/MessageLines.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bench::Quiet;

// The tables loaded once from the build's game folder, and a default game started and run 10 s.
struct LoopDesk {
    std::unique_ptr<ECS::Simulation> world;
    size_t selected = 0;

    explicit LoopDesk(const Core::GameSetup& setup) {
        const fs::path was = fs::current_path();
        std::error_code error;
        fs::current_path(fs::path(FM_GAME_DIR) / "run", error);
        if (error) return;
        {
            Quiet quiet;
            const bool loaded = App::LoadData();
            if (loaded) {
                world = std::make_unique<ECS::Simulation>();
                if (!world->Init(setup)) world.reset();
            }
        }
        fs::current_path(was, error);
        if (!world) return;
        for (int i = 0; i < 625; ++i) world->Update(ECS::kStepMs);
        if (auto* selectables = world->registry.FindStorage<ECS::Components::Selectable>())
            selectables->Each([&](ECS::Entity e, ECS::Components::Selectable& s) {
                const auto* owner = world->registry.TryGet<ECS::Components::Owner>(e);
                if (!owner || owner->player != 1 || s.priority <= 0) return;
                s.selected = 1;
                ++selected;
            });
    }
};

LoopDesk& Desk(bool eight) {
    if (eight) {
        static LoopDesk big(bench_app::EightOn240());
        return big;
    }
    static LoopDesk usual(Core::DefaultSetup());
    return usual;
}

void BM_LoopOwnWorkPerFrame(benchmark::State& state) {
    LoopDesk& desk = Desk(state.range(0) != 0);
    if (!desk.world) {
        state.SkipWithError("no game folder: build the sample_data target");
        return;
    }
    ECS::Simulation& world = *desk.world;
    Rendering::Renderer renderer;
    int64_t now_ns = 0, previous_ns = 0, accumulator = 0;
    uint64_t display_mark = 0;
    std::vector<ECS::Entity> last;
    int64_t frame = 0;
    for (auto _ : state) {
        now_ns += 8333000;
        const int64_t us = App::Game::FrameTimeUs(previous_ns, now_ns);
        previous_ns = now_ns;
        accumulator = App::Game::Accumulate(accumulator, us, 100, App::Game::ClockRuns(true, 0, false)) % App::Game::kTickUs;
        benchmark::DoNotOptimize(App::Game::TakePanelRequest());
        Core::InputManager::FrameIntent(world, renderer);
        // Every other frame the report finds a changed selection, as while the player clicks about.
        if (++frame % 2 == 0) last.clear();
        benchmark::DoNotOptimize(App::Game::SelectionChanged(world.registry, last));
        if (const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(world.registry))
            for (const ECS::Triggers::Shown& line : display->lines)
                display_mark = std::max<uint64_t>(display_mark, static_cast<uint64_t>(std::max<int64_t>(line.stamp, 0)));
        benchmark::DoNotOptimize(ECS::Victory::Read(world.registry));
        Audio::Update(world.registry, Audio::Listener{renderer.camera_x, renderer.camera_y, 1024, 768}, 1);
        Rendering::Messages::Update(world.registry, 1);
        Rendering::Alerts::Update(world.registry, 1);
    }
    benchmark::DoNotOptimize(display_mark);
    state.counters["selected"] = static_cast<double>(desk.selected);
    state.counters["entities"] = static_cast<double>(world.registry.Pool().size());
    state.counters["goal_us"] = 500;
}
BENCHMARK(BM_LoopOwnWorkPerFrame)->Arg(0)->Arg(1)->ArgName("eight_on_240")->Unit(benchmark::kMicrosecond);

} // namespace
