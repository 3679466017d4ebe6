// The headless drawing fixture of every window, rendering, interface and shell suite: a hidden window
// with an accelerated GL renderer that draws into render targets, read back into pictures
// (tests/Picture.h checks them). The video driver is the environment's; without one SDL's offscreen
// driver draws through Mesa's EGL with no display at all. Custom blend modes work there: see
// tests/SdlWindow.md.
//
// Each test starts and ends with every process-wide record reset (the graphics cache, the wall clock,
// the local player and whatever a suite registers with ResetHook), so the order of tests never matters.
#pragma once

#include "core/LocalPlayer.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "tests/Picture.h"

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

// The resets of the process-wide records of the layers above the platform. A suite adds its own with
// one `static fm_test::ResetHook hook{&Area::ResetState};` in any of its files.
inline std::vector<void (*)()>& ResetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}
struct ResetHook {
    explicit ResetHook(void (*reset)()) { ResetHooks().push_back(reset); }
};

// Every process-wide record back to its start. The cache's textures go with it, so call it while the
// renderer that made them lives (or after the window's Shutdown, which let go of them).
inline void ResetProcessState() {
    HAL::GraphicCache::Get().Reset();
    HAL::Clock::Release();
    Core::ResetLocalPlayer();
    for (void (*reset)() : ResetHooks()) reset();
}

// The RGBA pixels of target (null: the renderer's output), read back; the render target, scale and
// viewport are the same afterwards.
inline Picture ReadBack(SDL_Renderer* renderer, SDL_Texture* target) {
    Picture picture;
    if (!renderer) return picture;
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    int w = 0, h = 0;
    SDL_SetRenderTarget(renderer, target);
    if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_RenderSetScale(renderer, 1, 1);
    SDL_RenderSetViewport(renderer, nullptr);
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(size_t(w) * size_t(h), 0);
    const SDL_Rect all{0, 0, w, h};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, picture.pixels.data(), w * 4), 0)
        << SDL_GetError();
    SDL_SetRenderTarget(renderer, before);
    SDL_RenderSetScale(renderer, sx, sy);
    SDL_RenderSetViewport(renderer, &viewport);
    return picture;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }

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

    // Open, and a game frame of w x h to draw into.
    void OpenFrame(int32_t w, int32_t h) {
        Open(w, h);
        ASSERT_TRUE(win.SetGameSize(w, h));
    }

    // Opens the cache on the renderer with an archive and palette of the test's own (see
    // HAL::GraphicCache::Init); false when either cannot be read.
    bool InitCache(const std::string& archive, const std::string& palette) {
        return HAL::GraphicCache::Get().Init(win.renderer, archive, palette);
    }

    void Resize(int32_t w, int32_t h) { SDL_SetWindowSize(win.window, w, h); }

    // The game frame (or the output without one) as a picture.
    Picture GameFrame() { return ReadBack(win.renderer, win.game_frame); }
    Picture Read(SDL_Texture* target) { return ReadBack(win.renderer, target); }

    void TearDown() override {
        ResetProcessState();  // while the renderer still owns the cache's textures
        if (win.window || win.renderer) win.Shutdown();
        HAL::g_main = nullptr;
    }

    HAL::Window win;
};

} // namespace fm_test
