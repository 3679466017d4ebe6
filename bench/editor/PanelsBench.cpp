// The editor's panels: the map tab's generation of a random 240-tile map for eight players from the
// game folder's Arabia script (the whole
// Generate, and apart from it the generator's own start of the same world), of a blank one, the trigger
// tab's input pass over 1 000 triggers with the chosen one's effect shown, and the options lists built
// afresh and taken from their cache.
#include "core/Tables.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/Panels.h"
#include "editor/State.h"
#include "platform/GraphicCache.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

bool Tables() {
    static const bool ok = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/").all;
    return ok;
}

// The map scripts of the game folder's archive, as the editor generates from them.
bool Scripts() {
    static const bool open =
        HAL::GraphicCache::Get().OpenGameData(std::string(FM_GAME_DIR) + "/assets/original/Data/gamedata.drs");
    return open;
}

struct Quiet {
    int out = -1, err = -1;
    Quiet() {
        std::fflush(stdout), std::fflush(stderr);
        out = dup(1), err = dup(2);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
    }
    ~Quiet() {
        std::fflush(stdout), std::fflush(stderr);
        dup2(out, 1), dup2(err, 2);
        close(out), close(err);
    }
};

Editor::State& Fresh(int32_t tab) {
    Editor::State& state = Editor::S();
    state = Editor::State();
    state.open = 1;
    state.screen_width = 1920;
    state.screen_height = 1080;
    state.ui.font = 5;
    state.ui.screen_height = 1080;
    state.file = Editor::NewFile();
    state.tab = tab;
    Editor::Layout(state);
    Quiet quiet;
    Editor::BuildWorld(state, false);
    return state;
}

void BM_GenerateRandom240(benchmark::State& bench) {
    if (!Tables() || !Scripts()) return bench.SkipWithError("no sample tables or game-data archive");
    Editor::State& state = Fresh(1);
    state.map_kind = 2;
    state.map_size = 5;
    state.seed_text = "123";
    size_t objects = 0;
    for (auto _ : bench) {
        Quiet quiet;
        Editor::Generate(state);
        objects = 0;
        for (const Scenario::Player& p : state.file.players) objects += p.units.size();
    }
    bench.counters["objects"] = double(objects);
    state = Editor::State();
}
BENCHMARK(BM_GenerateRandom240)->Unit(benchmark::kMillisecond)->Iterations(3);

// What of the above is the game's generator: a world of the same setup started alone.
void BM_GeneratorOnly240(benchmark::State& bench) {
    if (!Tables() || !Scripts()) return bench.SkipWithError("no sample tables or game-data archive");
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = 240;
    setup.seed = 123;
    for (size_t p = 1; p <= 8; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
        setup.players[p].computer = 0;
        setup.players[p].colour = -1;
    }
    for (auto _ : bench) {
        Quiet quiet;
        ECS::Simulation world;
        world.mapTexts = HAL::GameDataText;
        benchmark::DoNotOptimize(world.Init(setup));
    }
}
BENCHMARK(BM_GeneratorOnly240)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateBlank240(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Fresh(1);
    state.map_kind = 0;
    state.map_size = 5;
    for (auto _ : bench) {
        Quiet quiet;
        Editor::Generate(state);
    }
    state = Editor::State();
}
BENCHMARK(BM_GenerateBlank240)->Unit(benchmark::kMillisecond);

void BM_TriggerPass1000(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Fresh(10);
    for (int k = 0; k < 1000; ++k) {
        Scenario::Trigger t;
        t.name = "Trigger " + std::to_string(k);
        Scenario::Condition c;
        c.kind = 10;
        t.conditions.push_back(c);
        Scenario::Effect e;
        e.kind = 8;
        e.trigger_index = (k + 1) % 1000;
        t.effects.push_back(e);
        state.file.triggers.push_back(std::move(t));
    }
    state.trigger_choice = 500;
    state.item_choice = 1;
    state.trigger_panel = 0;
    Editor::LoadTriggerFields(state);
    // A press on the panel's empty corner: every control of the column and the panel is walked.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = state.panel.x + state.panel.w - 40;
    press.button.y = state.panel.y + state.panel.h - 10;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    for (auto _ : bench) {
        Editor::HandleEvent(state, press);
        Editor::HandleEvent(state, release);
    }
    state = Editor::State();
}
BENCHMARK(BM_TriggerPass1000)->Unit(benchmark::kMicrosecond);

// range 0: 1 rebuilt every time (the kind switched between passes), 0 from the cache.
void BM_OptionLists(benchmark::State& bench) {
    if (!Tables()) return bench.SkipWithError("no sample tables");
    Editor::State& state = Fresh(7);
    state.file.players[1].disabled_units = {4, 5, 6, 7};
    int32_t kind = 0;
    size_t offered = 0;
    for (auto _ : bench) {
        if (bench.range(0)) kind = (kind + 1) % 3;
        state.options_kind = kind;
        offered = Editor::OptionLists(state).full.size();
    }
    bench.counters["offered"] = double(offered);
    state = Editor::State();
}
BENCHMARK(BM_OptionLists)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
