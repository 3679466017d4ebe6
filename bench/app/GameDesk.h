// The program's start-up up to the menus, shared by the game benchmarks: the tables, the window on SDL's
// offscreen driver and the archives of the build's game folder, made once per process.
#pragma once

#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/Launch.h"
#include "app/start/Start.h"
#include "bench/Quiet.h"
#include "core/GameSetup.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "render/Renderer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace bench_app {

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
        // The desk is torn down at the program's exit, where function statics die in the reverse order
        // of their making: the caches its CloseWindow empties (the world renderer's, the graphics and
        // texture caches) are made here, before it, so that they are still alive when it goes.
        Rendering::ResetState();
        HAL::GraphicCache::Get();
        HAL::TextureManager::Get();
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

inline GameDesk& Desk() {
    static GameDesk desk;
    return desk;
}

inline Core::GameSetup EightOn240() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = 240;
    for (size_t seat = 1; seat <= 8; ++seat) {
        setup.players[seat].present = 1;
        setup.players[seat].computer = seat > 1;
        setup.players[seat].civilisation = static_cast<int32_t>(1 + seat % 13);
    }
    return setup;
}

} // namespace bench_app
