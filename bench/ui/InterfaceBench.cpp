// The text renderer and the interface frame on the headless GL renderer (SDL's offscreen driver, or
// the software renderer where there is none), with the game folder's fonts and interface art:
// a 200-character line drawn, a 2 000-character help text wrapped, and the whole interface frame at
// 1920 x 1080 (top bar, bottom panel, clock, countdowns and scores). The renderer's queue is flushed
// after each pass outside the timing: what the GL driver then does is not this code's time.
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "render/Renderer.h"
#include "sim/Simulation.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* frame = nullptr;
    bool ready = false;

    Screen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // as the game runs
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
        if (!window) return;
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!sdl) return;
        frame = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
        SDL_SetRenderTarget(sdl, frame);
        const std::filesystem::path game(FM_GAME_DIR);
        const std::filesystem::path data = game / "assets" / "original";
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        if (!cache.Init(sdl, (data / "Data" / "graphics.drs").string(), (data / "interfac_extracted" / "50500.bina").string()))
            return;
        cache.OpenInterface((data / "Data" / "interfac.drs").string());
        Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json");
        std::filesystem::current_path(game / "run");
        Rendering::Text::Init(sdl);
        ready = Rendering::Text::Width(3, "a") > 0;
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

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

} // namespace
