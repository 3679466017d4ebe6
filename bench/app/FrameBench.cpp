// One whole game frame at 1920 x 1080 as the game loop runs it: events, camera and intent, the ticks due,
// the world and interface drawn, sound, messages, alerts, the cursor and the frame presented into the
// offscreen target. The time measured ends where the frame starts to wait. Two games: the default one at
// its start, and eight players of 200 units each in one battle on a 240-tile map.
//
// Each game is measured twice. Played ("paced_at_budget" 0): the frames are paced on the wall clock as in
// play, so the ticks due follow the wall time between frames; on a software renderer a slow frame makes
// more ticks fall due and the figures measure the driver as much as the game. At the budget (1): the
// loop's clock advances by the frame budget each frame, so the ticks due are those of an 8.3 ms frame
// (8333 us x the game speed / 16 000 us a tick: 0.78 at the default 150 %), and the interface's clock
// (markers, alerts, the minimap's fog every 250 ms) moves on by the same: the frame's own work as it
// would be if the driver kept up.
//
// Reported beside the usual figures: the median and 95th percentile frame, the same without the present
// (where a software driver rasterises), the main thread's CPU time per frame (and apart for the frames
// that ran a tick and those that ran none; FM_FRAME_LOG names a file for a line a frame), the shares of the
// renderer's layers in the frame, the ticks per frame, and the renderer's driver in the label. Where the
// CPU went: the main thread sampled by code (ours, SDL, the driver with its generated code, the run-time
// libraries), and the driver's rasteriser threads' CPU per frame. The samples come every kernel tick of
// the main thread's CPU time and are too few for single frames, so "own_cpu" is the main thread's median
// and 95th percentile CPU time scaled by our share of all samples: an estimate, not a per-frame count.
// On a loaded machine the wall times grow with the load; the CPU times much less so.
#include "bench/app/CpuWhere.h"
#include "bench/app/GameDesk.h"
#include "bench/Figure.h"
#include "bench/Quiet.h"

#include "app/Frame.h"
#include "app/Game.h"
#include "app/GameRun.h"
#include "core/ConfigManager.h"
#include "core/Fixed32.h"
#include "net/Session.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "render/TerrainChunks.h"
#include "sim/world/Simulation.h"
#include "sim/units/Units.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

using bench_app::Desk;
using bench_app::EightOn240;
using bench_app::GameDesk;
using Bench::Quiet;

// Where the frame began to wait: the hold reads the clock once before it sleeps.
App::FrameClock::time_point g_held_at;

App::FrameClock::time_point MarkedNow() {
    g_held_at = App::FrameClock::now();
    return g_held_at;
}

void Nap(std::chrono::microseconds span) {
    timespec want{};
    want.tv_sec = static_cast<time_t>(span.count() / 1000000);
    want.tv_nsec = static_cast<long>(span.count() % 1000000 * 1000);
    timespec left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

const App::FrameTimer kMarkedTimer = {&MarkedNow, &Nap};

// The loop's clock at the budget: it stands still within a frame and the benchmark moves it on by the
// budget before each one; the hold finds the whole budget left, and its sleep is skipped.
App::FrameClock::time_point g_paced;

App::FrameClock::time_point PacedNow() {
    g_held_at = App::FrameClock::now();
    return g_paced;
}

void NoNap(std::chrono::microseconds) {}

const App::FrameTimer kPacedTimer = {&PacedNow, &NoNap};

// The renderer's driver, and for an OpenGL one the GL renderer string (Mesa's software one says so).
std::string DriverName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "unknown";
    std::string name = info.name;
    if (name.rfind("opengl", 0) == 0 && SDL_GL_GetCurrentContext()) {
        using GetString = const unsigned char* (*)(unsigned int);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* gl = get ? get(0x1F01) : nullptr; // GL_RENDERER
        if (gl) name += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
    }
    return name;
}

int32_t UnitNamed(const ECS::Simulation& world, const std::string& name) {
    if (world.data && world.data->art) return world.data->art->GetUnitIdByName(name);
    return Core::ConfigManager::Get().GetUnitIdByName(name);
}

// Eight blocks of 200 (10 across, 20 down, 0.7 tiles apart, spearmen and archers in turn), four blocks
// side by side in two rows, a tile between neighbours of different players so the lines meet. Answers
// the tile at the battle's centre.
std::pair<int32_t, int32_t> StageBattle(ECS::Simulation& world) {
    const int32_t spearman = UnitNamed(world, "SPRMN"), archer = UnitNamed(world, "ARCHR");
    const int32_t cx = world.grid.width / 2, cy = world.grid.height / 2;
    for (uint8_t player = 1; player <= 8; ++player) {
        const int64_t left = cx - 16 + 8 * ((player - 1) % 4);
        const int64_t top = cy - 15 + 15 * ((player - 1) / 4);
        for (int32_t i = 0; i < 200; ++i) {
            const int32_t unit = i % 2 == 0 ? spearman : archer;
            if (unit < 0) continue;
            const Core::Fixed32 x = Core::Fixed32::FromRaw(Core::Fixed32::FromInt(left).raw +
                                                           static_cast<int64_t>((static_cast<__int128>(7) * (i % 10) << 32) / 10));
            const Core::Fixed32 y = Core::Fixed32::FromRaw(Core::Fixed32::FromInt(top).raw +
                                                           static_cast<int64_t>((static_cast<__int128>(7) * (i / 10) << 32) / 10));
            ECS::Units::Spawn(world.registry, unit, player, {x, y});
        }
    }
    return {cx, cy};
}

int64_t ThreadCpuUs() { return bench_app::ClockUs(CLOCK_THREAD_CPUTIME_ID); }

int64_t Percentile(std::vector<int64_t> values, int32_t percent) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t k = std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100);
    return values[k];
}

void BM_GameFrame(benchmark::State& state) {
    GameDesk& desk = Desk();
    if (!desk.ok) {
        state.SkipWithError("no game folder or window: build the sample_data target");
        return;
    }
    const bool battle = state.range(0) != 0;
    const bool paced = state.range(1) != 0;
    App::Launch launch = desk.launch;
    launch.screenshot.clear();
    launch.width = 1920;
    launch.height = 1080;
    launch.frame_width = 0;
    Net::Session session;
    const App::Play play;
    int32_t answer = -1;
    App::GameRunHandle game;
    {
        Quiet quiet;
        game = App::OpenGameRun(desk.window, desk.renderer, battle ? EightOn240() : desk.launch.setup, session,
                                launch, play, &answer);
    }
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    ECS::Simulation& world = App::GameRunWorld(*game);
    if (battle) {
        const auto [tx, ty] = StageBattle(world);
        {
            // As the game's set-up places the art of what its staging flags put down.
            Quiet quiet;
            App::GameRunWarmArt(*game);
        }
        App::Game::CentreCamera(desk.renderer, tx, ty, desk.window.game_width, desk.window.game_height);
    }
    if (desk.window.game_width != 1920 || desk.window.game_height != 1080) {
        state.SkipWithError("the game frame is not 1920 x 1080");
        return;
    }
    const size_t entities = world.registry.Pool().size();

    // The art the staged units need comes into the pages in the first frames.
    for (int32_t k = 0; k < 60; ++k) {
        Quiet quiet;
        if (!App::GameRunFrame(*game, kMarkedTimer)) break;
    }

    g_paced = App::FrameClock::now();
    if (paced) {
        HAL::Clock::Hold(HAL::Clock::Ticks());
        // One frame unmeasured: the first paced frame still counts the wall time since the last played one.
        Quiet quiet;
        App::GameRunFrame(*game, kPacedTimer);
    }

    std::vector<int64_t> frame_us, unshown_us, cpu_us, raster_us;
    std::vector<int64_t> ticks_in;  // the ticks each frame ran
    std::array<int64_t, 6> layers{};
    int64_t composed = 0, overview = 0;
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const size_t placed_before = cache.art_places.size() + cache.shadow_places.size() + cache.outline_places.size();
    size_t placed_last = placed_before;
    std::vector<int64_t> placing_cpu_us;  // the main thread's CPU of the frames that placed art first
    const uint64_t tick_before = world.tick;
    const bench_app::Threads threads = bench_app::Threads::Now();
    int64_t paced_us = 0;
    bool ended = false;
    bench_app::Sampler sampler;
    for (auto _ : state) {
        const App::FrameClock::time_point start = App::FrameClock::now();
        g_held_at = start;
        g_paced += std::chrono::microseconds(App::kFrameBudgetUs);
        if (paced) {
            HAL::Clock::Advance(static_cast<uint32_t>((paced_us + App::kFrameBudgetUs) / 1000 - paced_us / 1000));
            paced_us += App::kFrameBudgetUs;
        }
        bool running = false;
        const uint64_t tick_at = world.tick;
        const int64_t cpu_start = ThreadCpuUs();
        const auto threads_start = threads.Read();
        {
            Quiet quiet;
            running = App::GameRunFrame(*game, paced ? kPacedTimer : kMarkedTimer);
        }
        const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(g_held_at - start).count();
        state.SetIterationTime(static_cast<double>(us) / 1e6);
        frame_us.push_back(us);
        cpu_us.push_back(ThreadCpuUs() - cpu_start);
        ticks_in.push_back(int64_t(world.tick - tick_at));
        const size_t placed_now = cache.art_places.size() + cache.shadow_places.size() + cache.outline_places.size();
        if (placed_now != placed_last) placing_cpu_us.push_back(cpu_us.back());
        placed_last = placed_now;
        raster_us.push_back(threads.Read()[bench_app::kRaster] - threads_start[bench_app::kRaster]);
        const Rendering::Renderer& r = desk.renderer;
        unshown_us.push_back(us - r.present_us);
        const int64_t now[6] = {r.terrain_us, r.ground_us, r.fog_us, r.standing_us, r.interface_us, r.present_us};
        for (size_t i = 0; i < layers.size(); ++i) layers[i] += now[i];
        composed += Rendering::TerrainRenderer::Get().last_composed;
        overview += Rendering::TerrainRenderer::Get().last_overview_composed;
        if (!running) {
            ended = true;
            break;
        }
    }
    const uint64_t ticks = world.tick - tick_before;
    if (paced) HAL::Clock::Release();
    const bench_app::Split split = sampler.Count();
    // One line a frame (battle, paced, frame, main thread CPU us, ticks, wall us), for the frames behind
    // a percentile.
    if (const char* path = std::getenv("FM_FRAME_LOG")) {
        if (FILE* out = std::fopen(path, "a")) {
            for (size_t i = 0; i < cpu_us.size(); ++i)
                std::fprintf(out, "%d %d %zu %lld %lld %lld\n", int(state.range(0)), int(state.range(1)), i,
                             static_cast<long long>(cpu_us[i]), static_cast<long long>(ticks_in[i]),
                             static_cast<long long>(frame_us[i]));
            std::fclose(out);
        }
    }
    if (const char* folder = std::getenv("FM_FRAME_SAMPLES"))
        sampler.Write(std::string(folder) + "/frame_samples_" + std::to_string(state.range(0)) + std::to_string(state.range(1)) + ".txt");
    const size_t placed = cache.art_places.size() + cache.shadow_places.size() + cache.outline_places.size() - placed_before;
    game.reset();
    if (ended) state.SkipWithError("the game ended during the measurement");

    int64_t total = 0;
    for (int64_t us : frame_us) total += us;
    auto share = [&](int64_t part) { return total > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(total) : 0.0; };
    state.counters["median_ms"] = static_cast<double>(Percentile(frame_us, 50)) / 1000.0;
    state.counters["p95_ms"] = static_cast<double>(Percentile(frame_us, 95)) / 1000.0;
    state.counters["unshown_median_ms"] = static_cast<double>(Percentile(unshown_us, 50)) / 1000.0;
    state.counters["unshown_p95_ms"] = static_cast<double>(Percentile(unshown_us, 95)) / 1000.0;
    state.counters["cpu_median_ms"] = static_cast<double>(Percentile(cpu_us, 50)) / 1000.0;
    state.counters["cpu_p95_ms"] = static_cast<double>(Percentile(cpu_us, 95)) / 1000.0;
    // The frames that ran a tick apart from those that ran none: a p95 that only the ticked frames reach
    // is the simulation's step (or the machine's load on its helpers), not the drawing.
    std::vector<int64_t> ticked, unticked;
    for (size_t i = 0; i < cpu_us.size(); ++i) (ticks_in[i] > 0 ? ticked : unticked).push_back(cpu_us[i]);
    state.counters["cpu_ticked_median_ms"] = static_cast<double>(Percentile(ticked, 50)) / 1000.0;
    state.counters["cpu_ticked_p95_ms"] = static_cast<double>(Percentile(ticked, 95)) / 1000.0;
    state.counters["cpu_unticked_median_ms"] = static_cast<double>(Percentile(unticked, 50)) / 1000.0;
    state.counters["cpu_unticked_p95_ms"] = static_cast<double>(Percentile(unticked, 95)) / 1000.0;
    // The main thread's CPU time that the samples put in our code, with the run-time library calls (memcpy,
    // memset) whose caller was ours; the rest of the run-time share is given apart.
    const double ours = (split.Share(bench_app::kOurs) + split.RuntimeFor(bench_app::kOurs)) / 100.0;
    state.counters["own_cpu_median_ms"] = ours * static_cast<double>(Percentile(cpu_us, 50)) / 1000.0;
    state.counters["own_cpu_p95_ms"] = ours * static_cast<double>(Percentile(cpu_us, 95)) / 1000.0;
    // Our code's CPU split by where in the frame it ran: the world's passes, the interface, the rest (the
    // ticks, input, sound, the frame's set-up and present).
    const auto own_in = [&](size_t part, int32_t percent) {
        return split.OursIn(part) / 100.0 * static_cast<double>(Percentile(cpu_us, percent)) / 1000.0;
    };
    state.counters["own_cpu_world_median_ms"] = own_in(Rendering::kWorldPasses, 50);
    state.counters["own_cpu_interface_median_ms"] = own_in(Rendering::kInterfacePart, 50);
    state.counters["own_cpu_rest_median_ms"] = own_in(Rendering::kOtherWork, 50);
    // The goals are read from own_cpu_median_ms and own_cpu_p95_ms of the paced games; cpu_* holds the
    // driver's share of the main thread too, and the Time column the wall.
    state.counters["own_cpu_goal_median_ms"] = 4;
    state.counters["own_cpu_goal_p95_ms"] = 6;
    if (paced) {
        const std::string row = battle ? "battle frame's own CPU, paced" : "default start's own CPU, paced";
        const std::string whole = "cpu_* " + Bench::Shown(state.counters["cpu_median_ms"]) + " / " +
                                  Bench::Shown(state.counters["cpu_p95_ms"]) + " ms is the whole main thread, the driver's work with it";
        Bench::SayFigure({row + ", median", "own_cpu_median_ms", state.counters["own_cpu_median_ms"], 4, "ms", whole});
        Bench::SayFigure({row + ", 95th percentile", "own_cpu_p95_ms", state.counters["own_cpu_p95_ms"], 6, "ms", ""});
    }
    state.counters["main_ours_pct"] = split.Share(bench_app::kOurs);
    state.counters["main_sdl_pct"] = split.Share(bench_app::kSdl);
    state.counters["main_driver_pct"] = split.Share(bench_app::kDriver);
    state.counters["main_runtime_pct"] = split.Share(bench_app::kRuntime);
    state.counters["main_runtime_ours_pct"] = split.RuntimeFor(bench_app::kOurs);
    state.counters["main_runtime_driver_pct"] = split.RuntimeFor(bench_app::kDriver) + split.RuntimeFor(bench_app::kSdl);
    state.counters["main_samples"] = static_cast<double>(split.total);
    state.counters["raster_cpu_median_ms"] = static_cast<double>(Percentile(raster_us, 50)) / 1000.0;
    state.counters["raster_cpu_p95_ms"] = static_cast<double>(Percentile(raster_us, 95)) / 1000.0;
    state.counters["raster_threads"] = static_cast<double>(threads.Count(bench_app::kRaster));
    state.counters["goal_ms"] = 8.3;
    state.counters["terrain_pct"] = share(layers[0]);
    state.counters["ground_pct"] = share(layers[1]);
    state.counters["fog_pct"] = share(layers[2]);
    state.counters["standing_pct"] = share(layers[3]);
    state.counters["interface_pct"] = share(layers[4]);
    state.counters["present_pct"] = share(layers[5]);
    state.counters["ticks_per_frame"] =
        frame_us.empty() ? 0.0 : static_cast<double>(ticks) / static_cast<double>(frame_us.size());
    state.counters["entities"] = static_cast<double>(entities);
    // Work that falls on some frames only: terrain chunks composed anew, art sheets first placed.
    const double frames = frame_us.empty() ? 1.0 : static_cast<double>(frame_us.size());
    state.counters["chunks_per_frame"] = static_cast<double>(composed) / frames;
    state.counters["overview_chunks_per_frame"] = static_cast<double>(overview) / frames;
    state.counters["sheets_placed"] = static_cast<double>(placed);
    state.counters["placing_frames"] = static_cast<double>(placing_cpu_us.size());
    state.counters["placing_cpu_median_ms"] = static_cast<double>(Percentile(placing_cpu_us, 50)) / 1000.0;
    state.SetLabel("driver " + DriverName(desk.window.renderer));
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"battle_8x200_on_240", "paced_at_budget"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(600);

} // namespace
