// The ground layers on the headless GL renderer with the game folder's art: one chunk composed at full
// and half resolution (against the 4 ms budget), the frames a first view at 1920 x 1080 takes, and the
// fog's Draw at 1920 x 1080 and zoom 0.4 on a 240-tile map. CPU is the main thread's, the cost to the
// frame; on a software GL driver the drawing itself runs on the driver's threads and shows in the wall
// time instead.
#include "bench/app/CpuWhere.h"
#include "bench/Figure.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "render/TerrainChunks.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "sim/sight/Vision.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>
#include <cstdio>
#include <string>

namespace {

struct Gl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ok = false;
};

// One hidden window for the process, the cache on the game folder's archives.
Gl& Open() {
    static Gl gl = [] {
        Gl g;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // as the game runs
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return g;
        g.window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        g.renderer = g.window ? SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        const std::string game = FM_GAME_DIR;
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        g.ok = g.renderer && Core::ConfigManager::Get().LoadTerrainData(game + "/assets/extracted_data/terrain.json") &&
               cache.Init(g.renderer, game + "/assets/original/Data/graphics.drs",
                          game + "/assets/original/interfac_extracted/50500.bina");
        cache.terrain_open = g.ok && HAL::DrsOpen(game + "/assets/original/Data/terrain.drs", cache.terrain);
        g.ok = g.ok && cache.terrain_open;
        Rendering::Composer().masks_path = game + "/assets/sprites/terrain/blendmasks.png";
        Rendering::FogRenderer::Get().data_dir = game + "/assets/original/Data/";
        if (!g.ok) std::fprintf(stderr, "[Bench] no GL renderer or no game folder art\n");
        return g;
    }();
    return gl;
}

// Mixed ground: bands of terrains of different priorities and rolling hills.
void Ground(Physics::Grid& grid, int32_t n) {
    grid.Resize(n, n);
    static const Core::TerrainType kinds[] = {Core::TerrainType::Grass1, Core::TerrainType::Dirt1, Core::TerrainType::Grass2,
                                              Core::TerrainType::Stone1, Core::TerrainType::Forest, Core::TerrainType::ShallowWater};
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            grid.SetTerrain(x, y, kinds[size_t((x / 3 + y / 5 + (x * y) % 7) % 6)]);
            grid.tiles[size_t(x) + size_t(y) * size_t(n)].elevation = int(std::lround(2 + 2 * std::sin(x * 0.4) * std::cos(y * 0.3)));
        }
}

void ComposeOne(benchmark::State& state, bool low) {
    Gl& gl = Open();
    if (!gl.ok) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    Physics::Grid grid;
    Ground(grid, 64);
    // The atlases, masks and sheets are made by the first composition: not measured.
    Rendering::TerrainChunk warm = Rendering::TerrainRenderer::ComposeChunk(gl.renderer, grid, 0, 0, low);
    if (warm.texture) SDL_DestroyTexture(warm.texture);
    SDL_RenderFlush(gl.renderer);
    int32_t at = 0;
    for (auto _ : state) {
        const int32_t cx = 1 + at % 6, cy = 1 + (at / 6) % 6;
        ++at;
        Rendering::TerrainChunk c = Rendering::TerrainRenderer::ComposeChunk(gl.renderer, grid, cx, cy, low);
        SDL_RenderFlush(gl.renderer);
        state.PauseTiming();
        if (c.texture) SDL_DestroyTexture(c.texture);
        state.ResumeTiming();
    }
    state.counters["blends"] = Rendering::Composer().last_blends;
    state.counters["raised"] = Rendering::Composer().last_raised;
}
void BM_ComposeChunkFull(benchmark::State& state) { ComposeOne(state, false); }
void BM_ComposeChunkHalf(benchmark::State& state) { ComposeOne(state, true); }
BENCHMARK(BM_ComposeChunkFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeChunkHalf)->Unit(benchmark::kMillisecond);

// The frames until every chunk a first view of 1920 x 1080 shows is composed, from an empty cache, on
// the frame budget (8 ms while more than a quarter is missing, then 4 ms); what budget is left composes
// ahead and fills the overview, as in a game.
void BM_FirstViewChunks(benchmark::State& state) {
    Gl& gl = Open();
    if (!gl.ok) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    ECS::Simulation world;
    Ground(world.grid, 120);
    SDL_Texture* frame = SDL_CreateTexture(gl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    Rendering::Renderer view;
    view.view_width = 1920;
    view.view_height = 1080;
    view.camera_x = -960;
    view.camera_y = 60 * 48 - 540;
    Rendering::TerrainRenderer::State& s = Rendering::TerrainRenderer::Get();
    Rendering::TerrainChunk warm = Rendering::TerrainRenderer::ComposeChunk(gl.renderer, world.grid, 0, 0, false);
    if (warm.texture) SDL_DestroyTexture(warm.texture);
    int32_t frames = 0, visible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Rendering::TerrainRenderer::InvalidateChunks();
        SDL_SetRenderTarget(gl.renderer, frame);
        Rendering::SetZoom(gl.renderer, 1);
        state.ResumeTiming();
        frames = 0;
        do {
            Rendering::TerrainRenderer::DrawTerrain(world, view, gl.renderer);
            SDL_RenderFlush(gl.renderer);
            ++frames;
            visible = std::max(visible, s.last_visible);
        } while (s.last_missing > 0 && frames < 1000);
    }
    state.counters["frames"] = frames;
    state.counters["visible"] = visible;
    SDL_SetRenderTarget(gl.renderer, nullptr);
    SDL_DestroyTexture(frame);
}
BENCHMARK(BM_FirstViewChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A game's first seconds of ground at 1024 x 768 on a 120-tile map explored only round the start: the
// whole view composed in the first frame, then frames of terrain and fog, each waited for as a present
// waits, until the overview is filled; then 60 idle frames. The goal is 4 ms of the calling thread's CPU
// for the terrain in every frame after the first (worst_ms, over_4ms counts the frames beyond it); the
// idle frame's rasteriser CPU (idle_raster_ms) is what the drawing asks of a software driver.
// Argument 1: the whole map explored, nothing under the black; 2: the same on level ground.
void BM_GameStartGround(benchmark::State& state) {
    Gl& gl = Open();
    if (!gl.ok) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    ECS::Simulation world;
    Ground(world.grid, 120);
    if (state.range(0) == 2)
        for (Physics::Tile& t : world.grid.tiles) t.elevation = 0;
    ECS::Vision::Setup(world.registry, 120, 120, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    Core::g_local = 1;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const int32_t d = (x - 60) * (x - 60) + (y - 60) * (y - 60);
            const size_t i = size_t(x) + size_t(y) * 120;
            if (d <= 9 * 9 || state.range(0)) map.explored[i] = 2;
            if (d <= 6 * 6) map.visible[i] = 2;
        }
    const int32_t w = 1024, h = 768;
    SDL_Texture* frame = SDL_CreateTexture(gl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    Rendering::Renderer view;
    view.view_width = float(w);
    view.view_height = float(h);
    view.camera_x = -float(w) / 2;
    view.camera_y = 120 * 24 - float(h) / 2;
    Rendering::TerrainRenderer::State& s = Rendering::TerrainRenderer::Get();
    const auto cpu_ms = [] { return double(bench_app::ClockUs(CLOCK_THREAD_CPUTIME_ID)) / 1000.0; };
    const auto wall_ms = [] { return double(bench_app::ClockUs(CLOCK_MONOTONIC)) / 1000.0; };
    const auto one_frame = [&] {
        SDL_SetRenderTarget(gl.renderer, frame);
        SDL_RenderSetScale(gl.renderer, 1, 1);
        SDL_SetRenderDrawColor(gl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(gl.renderer);
        Rendering::SetZoom(gl.renderer, 1);
        const double before = cpu_ms();
        Rendering::TerrainRenderer::DrawTerrain(world, view, gl.renderer);
        const double terrain = cpu_ms() - before;
        Rendering::FogRenderer::Draw(world, view, gl.renderer);
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(gl.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return terrain;
    };
    double first = 0, worst = 0, median = 0, idle_raster = 0, idle_main = 0, idle_wall = 0;
    int32_t frames = 0, over = 0;
    // The art, sheets and masks made by a first composition and fog: not measured.
    Rendering::TerrainChunk warm = Rendering::TerrainRenderer::ComposeChunk(gl.renderer, world.grid, 0, 0, false);
    if (warm.texture) SDL_DestroyTexture(warm.texture);
    SDL_SetRenderTarget(gl.renderer, frame);
    Rendering::FogRenderer::Draw(world, view, gl.renderer);
    for (auto _ : state) {
        Rendering::TerrainRenderer::InvalidateChunks();
        s.whole_view = true;
        first = one_frame();
        std::vector<double> later;
        const auto filled = [&] {
            return std::all_of(s.overview.composed.begin(), s.overview.composed.end(), [](uint8_t f) { return f != 0; });
        };
        while (!filled() && later.size() < 2000) later.push_back(one_frame());
        frames = int32_t(later.size()) + 1;
        worst = later.empty() ? 0 : *std::max_element(later.begin(), later.end());
        over = int32_t(std::count_if(later.begin(), later.end(), [](double ms) { return ms > 4; }));
        std::sort(later.begin(), later.end());
        median = later.empty() ? 0 : later[later.size() / 2];
        const bench_app::Threads threads = bench_app::Threads::Now();
        const auto at = threads.Read();
        const double since = wall_ms();
        for (int32_t i = 0; i < 60; ++i) one_frame();
        const auto after = threads.Read();
        idle_raster = double(after[bench_app::kRaster] - at[bench_app::kRaster]) / 1000.0 / 60;
        idle_main = double(after[bench_app::kMain] - at[bench_app::kMain]) / 1000.0 / 60;
        idle_wall = (wall_ms() - since) / 60;
    }
    state.counters["first_ms"] = first;
    state.counters["worst_ms"] = worst;
    state.counters["median_ms"] = median;
    state.counters["over_4ms"] = over;
    state.counters["frames"] = frames;
    state.counters["idle_raster_ms"] = idle_raster;
    state.counters["idle_main_ms"] = idle_main;
    state.counters["idle_wall_ms"] = idle_wall;
    SDL_SetRenderTarget(gl.renderer, nullptr);
    SDL_DestroyTexture(frame);
}
BENCHMARK(BM_GameStartGround)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The fog of a 240-tile map, explored in bands and seen in patches, over a 1920 x 1080 view at zoom 0.4.
// Its goal is 1 ms of the calling thread's CPU.
void BM_FogDraw(benchmark::State& state) {
    Gl& gl = Open();
    if (!gl.ok) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    ECS::Simulation world;
    Ground(world.grid, 240);
    ECS::Vision::Setup(world.registry, 240, 240, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    Core::g_local = 1;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 240; ++x) {
            const size_t i = size_t(x) + size_t(y) * 240;
            if ((x / 9 + y / 7) % 3) map.explored[i] = 2;
            if ((x / 5) % 3 == 0 && (y / 4) % 2 == 0) map.visible[i] = map.explored[i] = 2;
        }
    SDL_Texture* frame = SDL_CreateTexture(gl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    Rendering::Renderer view;
    view.view_width = 1920;
    view.view_height = 1080;
    view.zoom = view.target_zoom = 0.4f;
    view.camera_x = -1920 / 0.4f / 2;
    view.camera_y = 120 * 48 - 1080 / 0.4f / 2;
    SDL_SetRenderTarget(gl.renderer, frame);
    Rendering::SetZoom(gl.renderer, 0.4f);
    Rendering::FogRenderer::Draw(world, view, gl.renderer);  // reads the tables, makes the atlas and layer
    SDL_RenderFlush(gl.renderer);
    // Argument 1: a tile in view comes into sight and goes out of it in turn, so every frame draws the
    // fog anew; 0: the fog stands still, as between the changes of sight.
    const bool changing = state.range(0) != 0;
    const size_t tile = size_t(120) + size_t(120) * 240;
    const int32_t drawn_before = Rendering::FogRenderer::Get().redrawn;
    const int32_t part_before = Rendering::FogRenderer::Get().redrawn_part;
    const double cpu_before = Bench::ThreadMs();
    for (auto _ : state) {
        if (changing) map.visible[tile] ^= 2;
        Rendering::FogRenderer::Draw(world, view, gl.renderer);
        // One pixel read back waits for the rasteriser, as a present would: no frame runs ahead.
        uint32_t pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(gl.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    const double cpu_us = (Bench::ThreadMs() - cpu_before) * 1e3 / double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel(Bench::FigureLabel({"", "CPU (the calling thread's)", cpu_us, 1000, "us",
                                       "Time waits on the driver's raster threads for the read-back"}));
    const Rendering::FogRenderer::State& f = Rendering::FogRenderer::Get();
    state.counters["redrawn"] = double(f.redrawn - drawn_before);
    state.counters["redrawn_part"] = double(f.redrawn_part - part_before);
    state.counters["goal_us"] = 1000;
    state.counters["fog_tris"] = double(f.whole.fog_indices.size() / 3);
    state.counters["black_tris"] = double(f.whole.black_indices.size() / 3);
    SDL_SetRenderTarget(gl.renderer, nullptr);
    SDL_DestroyTexture(frame);
}
BENCHMARK(BM_FogDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
