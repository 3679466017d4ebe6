// RunGame's set-up to its first frame: the world made and started, the art warmed, one frame drawn,
// presented and saved (an unattended run of one frame), for the default game and for eight seats on a
// 240-tile map. Drawn on SDL's offscreen driver in the build's game folder, as the tests do.
#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/Launch.h"
#include "app/Loops.h"
#include "app/start/Start.h"
#include "bench/Quiet.h"
#include "net/Session.h"
#include "platform/GraphicCache.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

using Bench::Quiet;

// The program's start-up up to the menus, once per process: the tables, the window and the archives.
struct GameDesk {
    fs::path was = fs::current_path();
    fs::path shot = fs::temp_directory_path() / ("fm_bench_game_" + std::to_string(getpid()) + ".bmp");
    HAL::Window window;
    Rendering::Renderer renderer;
    App::Launch launch;
    bool ok = false;

    GameDesk() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::error_code error;
        fs::current_path(fs::path(FM_GAME_DIR) / "run", error);
        if (error) return;
        Quiet quiet;
        AI::Doctrine::g_fishing_maps.clear();
        if (!App::LoadData()) return;
        launch = App::MakeLaunch();
        launch.vsync = 0;
        launch.fullscreen = 0;
        launch.game = 1;
        launch.screenshot = shot.string();
        launch.frames = 1;
        if (!App::OpenWindow(launch, launch.width, launch.height, window)) return;
        App::SetUpRenderer(launch, window, renderer);
        ok = App::OpenArchives(window);
    }
    ~GameDesk() {
        App::CloseWindow(window, renderer);
        std::error_code error;
        fs::remove(shot, error);
        fs::current_path(was, error);
    }
};

GameDesk& Desk() {
    static GameDesk desk;
    return desk;
}

Core::GameSetup EightOn240() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = 240;
    for (size_t seat = 1; seat <= 8; ++seat) {
        setup.players[seat].present = 1;
        setup.players[seat].computer = seat > 1;
        setup.players[seat].civilisation = static_cast<int32_t>(1 + seat % 13);
    }
    return setup;
}

void BM_GameSetUpToFirstFrame(benchmark::State& state) {
    GameDesk& desk = Desk();
    if (!desk.ok) {
        state.SkipWithError("no game folder or window: build the sample_data target");
        return;
    }
    const Core::GameSetup setup = state.range(0) == 0 ? desk.launch.setup : EightOn240();
    int32_t answer = -1;
    for (auto _ : state) {
        Quiet quiet;
        Net::Session session;
        answer = App::RunGame(desk.window, desk.renderer, setup, session, desk.launch, App::Play{});
    }
    if (answer != App::kLeaveProgram || !fs::exists(desk.shot)) state.SkipWithError("the game left no frame");
    state.counters["goal_ms"] = state.range(0) == 0 ? 1000 : 3000;
}
BENCHMARK(BM_GameSetUpToFirstFrame)->Arg(0)->Arg(1)->ArgName("eight_on_240")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

} // namespace
