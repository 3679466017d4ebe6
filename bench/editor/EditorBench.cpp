// The scenario editor: the live world built from a scenario of 144 tiles with 2 000 objects and of 240
// tiles with 10 000 (half of them players' villagers, half nature's trees), one editor frame on the
// 240-tile scenario at 1920 x 1080 (world passes, minimap and the interface's drawing pass) on the headless
// GL renderer, and one input pass; the map tools on the 240-tile scenario: a terrain brush step of size 5, an
// elevation step to level 6, a cliff drag across the map, and a paste of a 60 x 60 clipboard. The renderer's queue is flushed outside the timing: what the GL driver
// does with it is not this code's time.
#include "bench/SampleScreen.h"
#include "core/Tables.h"
#include "editor/EditorLoop.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/State.h"
#include "editor/Tools.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t kVillager = 83;
constexpr int32_t kTree = 411;

bool Tables() {
    static const bool ok = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/").all;
    return ok;
}

// A side x side scenario with count objects on a spread of tiles.
Scenario::File Scenario(uint32_t side, int32_t count) {
    Scenario::File file = Editor::NewFile();
    file.width = file.height = side;
    file.terrain.assign(size_t(side) * side, 0);
    file.elevation.assign(size_t(side) * side, 0);
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int32_t id = 0; id < count; ++id) {
        s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
        const uint64_t r = s * 0x2545F4914F6CDD1Dull;
        Scenario::Unit u;
        u.id = id;
        u.state = 2;
        u.x = Core::Fixed32::FromInt(int64_t(r % side)) + Core::Fixed32::FromRaw(0x80000000);
        u.y = Core::Fixed32::FromInt(int64_t((r >> 20) % side)) + Core::Fixed32::FromRaw(0x80000000);
        const bool tree = id % 2 == 1;
        u.type = tree ? kTree : kVillager;
        file.players[tree ? 0 : size_t(1 + (id / 2) % 8)].units.push_back(u);
    }
    file.next_unit_id = uint32_t(count);
    return file;
}

// Everything the process says while a world starts goes nowhere.
struct Mute {
    int out = -1, err = -1;
    Mute() {
        std::fflush(stdout), std::fflush(stderr);
        out = dup(1), err = dup(2);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
    }
    ~Mute() {
        std::fflush(stdout), std::fflush(stderr);
        dup2(out, 1), dup2(err, 2);
        close(out), close(err);
    }
};

Editor::State& Opened(uint32_t side, int32_t count, int32_t w, int32_t h) {
    Editor::State& state = Editor::S();
    state = Editor::State();
    state.open = 1;
    state.screen_width = w;
    state.screen_height = h;
    state.file = Scenario(side, count);
    state.ui.font = 5;
    state.ui.screen_height = h;
    Editor::Layout(state);
    return state;
}

void BM_BuildWorld(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Opened(uint32_t(bench.range(0)), int32_t(bench.range(1)), 1920, 1080);
    {
        Mute mute;
        Editor::BuildWorld(state, false);
    }
    size_t placed = 0;
    for (auto _ : bench) {
        Mute mute;
        Editor::BuildWorld(state, true);
        placed = state.entities.size();
    }
    bench.counters["placed"] = double(placed);
    state = Editor::State();
}
BENCHMARK(BM_BuildWorld)->Args({144, 2000})->Args({240, 10000})->Unit(benchmark::kMillisecond);

void BM_EditorFrame(benchmark::State& bench) {
    Bench::SampleScreen& screen = Bench::TheScreen();
    if (!screen.ready || !Tables()) return bench.SkipWithError("no renderer, fonts or tables");
    Editor::State& state = Opened(240, 10000, 1920, 1080);
    state.tab = int32_t(bench.range(0));
    state.theme = Screens::MakeTheme(50055, 1920, 1080, false);
    state.ui.theme = &state.theme;
    Editor::Layout(state);
    {
        Mute mute;
        Editor::BuildWorld(state, false);
    }
    for (int warm = 0; warm < 30; ++warm) App::DrawFrame(state, screen.sdl);  // the terrain's chunks composed
    SDL_RenderFlush(screen.sdl);
    for (auto _ : bench) {
        App::DrawFrame(state, screen.sdl);
        bench.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        bench.ResumeTiming();
    }
    state = Editor::State();
}
BENCHMARK(BM_EditorFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_InputPass(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Opened(144, 200, 1920, 1080);
    state.tab = 4;
    Editor::Layout(state);
    {
        Mute mute;
        Editor::BuildWorld(state, false);
    }
    // A press on the units panel's label, which no control takes: the whole interface is walked.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = state.panel.x + 170;
    press.button.y = state.panel.y + 5;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    for (auto _ : bench) {
        Editor::HandleEvent(state, press);
        Editor::HandleEvent(state, release);
    }
    state = Editor::State();
}
BENCHMARK(BM_InputPass)->Unit(benchmark::kMicrosecond);

// The 240-tile scenario built, for the map tools.
Editor::State& Tools240() {
    Editor::State& state = Opened(240, 10000, 1920, 1080);
    state.tab = 2;
    Editor::Layout(state);
    Mute mute;
    Editor::BuildWorld(state, false);
    return state;
}

// One brush step of size 5 (9 x 9 tiles), the terrain swapped each time: arg 0 plain ground (grass and
// dirt), arg 1 forest and grass (trees grown and cleared on every tile).
void BM_TerrainBrush(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Tools240();
    state.terrain_tool = 1;
    state.brush_size = 5;
    const int32_t other = bench.range(0) == 0 ? 1 : 2;
    int32_t k = 0;
    for (auto _ : bench) {
        state.terrain_choice = (k++ & 1) ? 0 : other;
        Editor::Paint(state, 120, 120);
    }
    state = Editor::State();
}
BENCHMARK(BM_TerrainBrush)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One elevation step of size 1 on flat ground to level 6 (five rings, 121 tiles); the ground is made
// flat again outside the timing.
void BM_ElevationStep(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Tools240();
    state.terrain_tool = 2;
    state.brush_size = 1;
    state.elevation_choice = 6;
    int64_t steps = 0, tiles = 0;
    for (auto _ : bench) {
        const int before = state.world->grid.editCount;
        Editor::Paint(state, 120, 120);
        bench.PauseTiming();
        tiles += state.world->grid.editCount - before;
        ++steps;
        for (int32_t y = 110; y <= 130; ++y)
            for (int32_t x = 110; x <= 130; ++x) {
                state.file.elevation[size_t((239 - y) + x * 240)] = 0;
                state.world->grid.SetElevation(x, y, 0);
            }
        bench.ResumeTiming();
    }
    bench.counters["tiles"] = double(tiles) / double(std::max<int64_t>(steps, 1));
    state = Editor::State();
}
BENCHMARK(BM_ElevationStep)->Unit(benchmark::kMicrosecond);

// A press in the first cell and one motion to the far corner: the line walked cell by cell (158 steps).
// The pieces are taken away again outside the timing.
void BM_CliffDrag(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Tools240();
    const std::vector<Scenario::Unit> nature = state.file.players[0].units;
    const uint32_t next = state.file.next_unit_id;
    for (auto _ : bench) {
        Editor::CliffDown(state, 1, 238, true);   // file tile (1, 1), cell (0, 0)
        Editor::CliffDrag(state, 235, 3);         // file tile (236, 235), cell (78, 78)
        bench.PauseTiming();
        state.raising_cliffs = 0;
        state.cliff_cells.fill(-1);
        for (auto it = state.entities.begin(); it != state.entities.end();) {
            const Editor::Ref ref = it->second;
            ++it;
            if (ref.player == 0 && ref.object >= int32_t(next)) Editor::RemoveFromWorld(state, std::prev(it)->first);
        }
        state.file.players[0].units = nature;
        state.file.next_unit_id = next;
        bench.ResumeTiming();
    }
    state = Editor::State();
}
BENCHMARK(BM_CliffDrag)->Unit(benchmark::kMillisecond);

// A paste of a 60 x 60 clipboard with the objects it holds, its rebuild of the live world included.
void BM_Paste(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Tools240();
    state.area_chosen = 1;
    state.area = {0, 0, 59, 59};
    Editor::CopyArea(state);
    state.clipboard_held = 1;
    const Scenario::File kept = state.file;
    for (auto _ : bench) {
        Mute mute;
        Editor::LayCopy(state, 150, 150);
        bench.PauseTiming();
        state.file = kept;
        bench.ResumeTiming();
    }
    bench.counters["objects"] = double(state.clipboard_objects.size());
    state = Editor::State();
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

} // namespace
