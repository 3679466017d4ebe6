// A hidden window with an accelerated renderer that draws into render targets, for the window and event
// tests. The video driver is the environment's; without one SDL's offscreen driver draws through Mesa's
// EGL with no display at all.
#pragma once

#include "platform/Window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace fm_test {

// The GL drivers unload when SDL ends, and LeakSanitizer then sees their one-off allocations as leaks of
// an unknown module. Kept loaded, those allocations stay reachable from the drivers' own globals.
inline void KeepLoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

class SdlWindow : public ::testing::Test {
protected:
    // The window is made at its test size; SetGameSize shrinks it to the frame, Resize sets it back
    // (the offscreen driver's drawing surface keeps the size the window was made with).
    void Open(int32_t w, int32_t h) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        win.window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        ASSERT_NE(win.window, nullptr) << SDL_GetError();
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(win.renderer, nullptr) << SDL_GetError();
        KeepLoadedLibraries();
        HAL::g_main = &win;
    }

    void Resize(int32_t w, int32_t h) { SDL_SetWindowSize(win.window, w, h); }

    void TearDown() override {
        if (win.window || win.renderer) win.Shutdown();
        HAL::g_main = nullptr;
    }

    HAL::Window win;
};

} // namespace fm_test
