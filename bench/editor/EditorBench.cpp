// The scenario editor: the live world built from a scenario of 144 tiles with 2 000 objects and of 240
// tiles with 10 000 (half of them players' villagers, half nature's trees), one editor frame on the
// 240-tile scenario at 1920 x 1080 (world passes, minimap and the interface's drawing pass) on the headless
// GL renderer, and one input pass. The renderer's queue is flushed outside the timing: what the GL driver
// does with it is not this code's time.
#include "bench/SampleScreen.h"
#include "core/Tables.h"
#include "editor/EditorLoop.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/State.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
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

} // namespace
