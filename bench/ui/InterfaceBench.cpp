// The text renderer and the interface frame on the headless GL renderer (SDL's offscreen driver, or
// the software renderer where there is none), with the game folder's fonts and interface art:
// a 200-character line drawn, a 2 000-character help text wrapped, and the whole interface frame at
// 1920 x 1080 (top bar, bottom panel, clock, countdowns and scores). The renderer's queue is flushed
// after each pass outside the timing: what the GL driver then does is not this code's time.
#include "bench/Figure.h"
#include "bench/SampleScreen.h"
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "render/Renderer.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "sim/Components.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Selection.h"
#include "ui/Minimap.h"
#include "ui/ProductionQueue.h"
#include "ui/UnitPanel.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bench::TheScreen;
using Screen = Bench::SampleScreen;

std::string Sentence(size_t length) {
    const std::string words = "The quick scout rides past the mill and the market while the town bell rings. ";
    std::string text;
    while (text.size() < length) text += words;
    text.resize(length);
    return text;
}

void BM_DrawLine(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    const std::string line = Sentence(200);
    Rendering::Text::Draw(screen.sdl, 3, 0, 100, line);  // glyphs rendered once, before timing
    for (auto _ : state) {
        Rendering::Text::Draw(screen.sdl, 3, 0, 100, line);
        // The driver's own drawing of the queued batch is not the text renderer's.
        state.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawLine);

void BM_WrapHelpText(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    const std::string text = Sentence(2000);
    std::vector<std::string_view> lines;
    Rendering::Text::Wrap(3, text, 420, lines);
    for (auto _ : state) {
        Rendering::Text::Wrap(3, text, 420, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_WrapHelpText);

void BM_InterfaceFrame(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    ECS::Simulation world;
    world.tick = 123456;
    Rendering::Renderer renderer;
    Rendering::CurrentFrame = Rendering::FrameSize{1920, 1080};
    Rendering::HudState().show_clock = 1;
    Rendering::HudState().show_scores = 1;
    for (auto _ : state) {
        Rendering::UIRenderer::DrawClock(world, screen.sdl);
        Rendering::UIRenderer::DrawTimePanels(world, screen.sdl);
        Rendering::UIRenderer::DrawScores(world, screen.sdl);
        Rendering::UIRenderer::DrawBottomPanel(world, renderer, screen.sdl);
        Rendering::UIRenderer::DrawTopBar(world, screen.sdl);
        state.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InterfaceFrame);

// A 240-tile map with 1 600 units of eight players and 5 000 trees, the sight map revealed. As a game
// has them (game true): the trees nature's and 16 sheep of the players among them.
struct MinimapWorld {
    ECS::Simulation world;
    Rendering::Renderer renderer;
    explicit MinimapWorld(bool game = false) {
        Core::ConfigManager::Get().LoadTerrainData(std::string(FM_GAME_DIR) + "/assets/extracted_data/terrain.json");
        world.grid.Resize(240, 240);
        ECS::Vision::Setup(world.registry, 240, 240, Core::Reveal::All);
        ECS::Registry& r = world.registry;
        auto at = [](int64_t x, int64_t y) {
            const ECS::Components::Vector2D v{Core::Fixed32{x << 30}, Core::Fixed32{y << 30}};
            return ECS::Components::Transform{v, v};
        };
        uint64_t seed = 12345;
        auto next = [&seed]() { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
        for (int i = 0; i < 1600; ++i) {
            const ECS::Entity e = r.Create();
            r.Emplace<ECS::Components::Transform>(e, at(int64_t(next() % 960), int64_t(next() % 960)));
            r.Emplace<ECS::Components::Owner>(e, uint8_t(1 + i % 8));
            r.Emplace<ECS::Components::Identity>(e, 74);
        }
        for (int i = 0; i < 5000; ++i) {
            const ECS::Entity e = r.Create();
            r.Emplace<ECS::Components::Transform>(e, at(int64_t(next() % 960), int64_t(next() % 960)));
            r.Emplace<ECS::Components::MinimapMarker>(e, uint8_t(56));
            if (game) r.Emplace<ECS::Components::Owner>(e, uint8_t(i < 16 ? 1 + i % 8 : 0));
        }
        renderer.camera_x = 2000;
        renderer.camera_y = 3000;
    }
};

// rebuild: the ground and fog layers drawn anew each frame (a new game); step: the world moved on a
// step before each frame, so the dots are gathered again (a frame after a step); neither: a frame
// between steps. game: the game's world and the game's call (its world changes only by steps).
void MinimapFrames(benchmark::State& state, bool rebuild, bool step = false, bool game = false) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    static MinimapWorld editor;
    static MinimapWorld played(true);
    MinimapWorld& m = game ? played : editor;
    Core::g_local = 1;
    const SDL_FRect rect{1300, 850, 265, 133}, view{0, 0, 1920, 1080};
    Rendering::UIRenderer::DrawMinimapIn(m.world, m.renderer, screen.sdl, rect, view, game);
    // The flush's CPU is read inside the pause, so that the timed part pays no clock.
    double flushed_ms = 0;
    const double cpu_before = Bench::ThreadMs();
    for (auto _ : state) {
        if (rebuild) ++Rendering::UIRenderer::GameSerial();
        if (step) ++m.world.tick;
        Rendering::UIRenderer::DrawMinimapIn(m.world, m.renderer, screen.sdl, rect, view, game);
        state.PauseTiming();
        const double flush_before = Bench::ThreadMs();
        SDL_RenderFlush(screen.sdl);
        flushed_ms += Bench::ThreadMs() - flush_before;
        state.ResumeTiming();
    }
    const double cpu_ms = (Bench::ThreadMs() - cpu_before - flushed_ms) / double(std::max<int64_t>(state.iterations(), 1));
    // A frame between steps has its goal of 0.5 ms.
    if (!rebuild && !step)
        state.SetLabel(Bench::FigureLabel({"", "CPU (the main thread's)", cpu_ms, 0.5, "ms", "Time waits on the driver's raster threads"}));
}
void BM_MinimapCached(benchmark::State& state) { MinimapFrames(state, false); }
void BM_MinimapRebuilt(benchmark::State& state) { MinimapFrames(state, true); }
void BM_MinimapStepped(benchmark::State& state) { MinimapFrames(state, false, true); }
void BM_MinimapInGameCached(benchmark::State& state) { MinimapFrames(state, false, false, true); }
void BM_MinimapInGameStepped(benchmark::State& state) { MinimapFrames(state, false, true, true); }
BENCHMARK(BM_MinimapCached);
BENCHMARK(BM_MinimapRebuilt);
BENCHMARK(BM_MinimapStepped);
BENCHMARK(BM_MinimapInGameCached);
BENCHMARK(BM_MinimapInGameStepped);

void BM_QueueOverview(benchmark::State& state) {
    ECS::Simulation world;
    ECS::Registry& r = world.registry;
    Core::g_local = 1;
    for (int b = 0; b < 30; ++b) {
        const ECS::Entity e = r.Create();
        ECS::Components::Building building;
        building.complete = 1;
        r.Emplace<ECS::Components::Building>(e, building);
        r.Emplace<ECS::Components::Owner>(e, uint8_t(1));
        ECS::Components::ProductionQueue q;
        for (int i = 0; i < 15; ++i) q.items[size_t(q.count++)] = {.id = (b + i / 3) % 12, .tech = uint8_t(i == 14 ? 1 : 0)};
        q.progress = 1000 * b;
        r.Emplace<ECS::Components::ProductionQueue>(e, q);
    }
    Rendering::UIRenderer::Overview entries;
    for (auto _ : state) benchmark::DoNotOptimize(Rendering::UIRenderer::QueueOverview(r, entries));
}
BENCHMARK(BM_QueueOverview);

void BM_SelectionCards(benchmark::State& state) {
    ECS::Simulation world;
    ECS::Registry& r = world.registry;
    Core::g_local = 1;
    for (int i = 0; i < 60; ++i) {
        const ECS::Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, 70 + i % 5);
        r.Emplace<ECS::Components::Owner>(e, uint8_t(1));
        r.Emplace<ECS::Components::Selectable>(e, ECS::Components::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    }
    std::array<Rendering::UIRenderer::SelectionCard, 60> cards;
    for (auto _ : state) benchmark::DoNotOptimize(Rendering::UIRenderer::BuildSelectionCards(world, 1920, cards.data(), 60));
}
BENCHMARK(BM_SelectionCards);

} // namespace
