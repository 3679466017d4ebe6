// The drawing benchmarks' headless screen: a hidden 1920 x 1080 window on SDL's offscreen driver with
// the GL renderer and its batching (as the game runs), drawing into a target texture, over the game
// folder's graphics and interface archives, the sample string table and the game folder's fonts. Made once
// per process; ready is false when any of it is missing.
#pragma once

#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "ui/TextRenderer.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Bench {

struct SampleScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* frame = nullptr;
    bool ready = false;

    SampleScreen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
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
        if (!cache.OpenInterface((data / "Data" / "interfac.drs").string())) return;
        Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json");
        std::filesystem::current_path(game / "run");
        Rendering::Text::Init(sdl);
        ready = Rendering::Text::Width(0, "a") > 0 && Rendering::Text::Width(3, "a") > 0;
    }
};

inline SampleScreen& TheScreen() {
    static SampleScreen screen;
    return screen;
}

} // namespace Bench
