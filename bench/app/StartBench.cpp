// The start-up to the first presented frame on the sample set, split into its phases, and the movie
// player's decoding: one still of a 640 x 480 movie (DrawStill of frame 100) and one played frame.
// They draw on SDL's offscreen driver, as the tests do; the movies are written at start.
#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/Launch.h"
#include "app/start/Start.h"
#include "bench/Quiet.h"
#include "platform/Audio.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Movies.h"
#include "render/Renderer.h"
#include "tests/platform/MovieFiles.h"
#include "ui/TextRenderer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

using Bench::Quiet;

// Works in the run folder of the build's game folder, as the program does.
struct InRun {
    fs::path was = fs::current_path();
    bool ok = false;
    InRun() {
        std::error_code error;
        fs::current_path(fs::path(FM_GAME_DIR) / "run", error);
        ok = !error;
    }
    ~InRun() {
        std::error_code error;
        fs::current_path(was, error);
    }
};

void Drivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
}

// The whole start-up once per process (the fonts and the cache are process-wide): one iteration.
void BM_StartToFirstFrame(benchmark::State& state) {
    InRun run;
    if (!run.ok) {
        state.SkipWithError("no game folder: build the sample_data target");
        return;
    }
    Drivers();
    double tables = 0, window_ms = 0, archives = 0, fonts = 0, sound = 0, frame = 0;
    for (auto _ : state) {
        Quiet quiet;
        using Clock = std::chrono::steady_clock;
        auto t = Clock::now();
        auto lap = [&t] {
            const auto now = Clock::now();
            const double ms = Ms(now - t).count();
            t = now;
            return ms;
        };
        AI::Doctrine::g_fishing_maps.clear();
        if (!App::LoadData()) state.SkipWithError("the sample set did not load");
        tables = lap();
        App::Launch launch = App::MakeLaunch();
        launch.vsync = 0;  // the first present must not wait for a display
        HAL::Window window;
        Rendering::Renderer renderer;
        if (!App::OpenWindow(launch, 800, 600, window)) state.SkipWithError("no window");
        App::SetUpRenderer(launch, window, renderer);
        window_ms = lap();
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        if (!cache.Init(window.renderer, App::kGraphicsArchive, App::kMainPalette)) state.SkipWithError("no graphics");
        cache.OpenInterface(App::kInterfaceArchive);
        cache.terrain_open = HAL::DrsOpen(App::kTerrainArchive, cache.terrain);
        archives = lap();
        Rendering::Text::Init(window.renderer, App::kFontsFolder);
        fonts = lap();
        App::OpenSound();
        sound = lap();
        SDL_SetRenderTarget(window.renderer, window.game_frame);
        SDL_RenderClear(window.renderer);
        window.Present();
        frame = lap();
        state.PauseTiming();
        HAL::Audio::Close();
        App::CloseWindow(window, renderer);
        state.ResumeTiming();
    }
    state.counters["tables_ms"] = tables;
    state.counters["window_ms"] = window_ms;
    state.counters["archives_ms"] = archives;
    state.counters["fonts_ms"] = fonts;
    state.counters["sound_ms"] = sound;
    state.counters["present_ms"] = frame;
    state.counters["total_ms"] = tables + window_ms + archives + fonts + sound + frame;
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 640 x 480 game frame and a 640 x 480 movie of 150 pictures, a key frame every 25, in a folder of
// the benchmark's own that the player finds its movies from.
struct MovieBench {
    fs::path root, was;
    HAL::Window window;
    bool ok = false;
    MovieBench() {
        Drivers();
        root = fs::temp_directory_path() / ("fm_bench_movies_" + std::to_string(getpid()));
        fs::create_directories(root / "run");
        fs::create_directories(root / "assets" / "original" / "avi");
        TestMovies::Spec spec;
        spec.width = 640;
        spec.height = 480;
        spec.frames = 150;
        spec.key_every = 25;
        TestMovies::Write((root / "assets" / "original" / "avi" / "bench.avi").string(), spec);
        was = fs::current_path();
        fs::current_path(root / "run");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window.window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        if (window.window)
            window.renderer = SDL_CreateRenderer(window.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        ok = window.renderer && window.SetGameSize(640, 480);
    }
    ~MovieBench() {
        window.Shutdown();
        std::error_code error;
        fs::current_path(was, error);
        fs::remove_all(root, error);
    }
};

void BM_DrawStillFrame100(benchmark::State& state) {
    MovieBench bench;
    if (!bench.ok) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
        if (!Screens::Movies::DrawStill(bench.window, "bench", 100)) state.SkipWithError("no picture");
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_DrawStillFrame100)->Unit(benchmark::kMillisecond)->UseRealTime();

// One played frame: its decoding, the upload and the drawing into the game frame.
void BM_PlayedMovieFrame(benchmark::State& state) {
    MovieBench bench;
    if (!bench.ok) {
        state.SkipWithError("no window");
        return;
    }
    Screens::Movies::Player player;
    const std::string path = Screens::Movies::Find("bench");
    for (auto _ : state) {
        if (player.next_frame >= player.file.frames.size()) {
            state.PauseTiming();
            Screens::Movies::Close(player);
            if (!Screens::Movies::Open(player, path, bench.window.renderer, false)) state.SkipWithError("no movie");
            state.ResumeTiming();
        }
        if (Screens::Movies::Advance(player, player.next_frame + 1)) Screens::Movies::Upload(player);
        Screens::Movies::Draw(bench.window, player);
        SDL_RenderFlush(bench.window.renderer);
    }
    Screens::Movies::Close(player);
    state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_PlayedMovieFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
