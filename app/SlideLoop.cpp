/*
 * Plays one slide show on an 800x600 game frame. RunSlides has Prepare fill the shared slide
 * state, then repeats input, advance, draw and present until the state is finished or the window
 * is closed. With a slide time of 0 or more it steps to that moment instead, captures one picture
 * and returns false, as closing the window does.
 */
#include "app/Frame.h"
#include "app/Loops.h"
#include "app/SlideFiles.h"
#include "platform/Audio.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>

namespace App {

namespace {

namespace Sl = Screens::Slides;

bool Skips(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN) return true;
    return e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE);
}

void DrawFrameSlideLoop(HAL::Window& window) {
    SDL_SetRenderTarget(window.renderer, window.game_frame);
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    Sl::Draw(window.renderer);
}

uint32_t Since(std::chrono::steady_clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SlideFiles::g_slide_clock.now() - start);
    // A clock that steps back counts as 0, so -5 ms becomes 0, and a very long run stays at
    // INT32_MAX instead of wrapping.
    return uint32_t(std::clamp<int64_t>(ms.count(), 0, INT32_MAX));
}

} // namespace

bool RunSlides(HAL::Window& window, const Screens::Slides::Show& show, const Launch& launch, int32_t slide, bool* shown) {
    window.SetGameSize(800, 600);
    const bool narration = !launch.mute && launch.screenshot.empty();
    Sl::Stop();
    Sl::g_renderer = window.renderer;
    Sl::State& state = Sl::S();
    state.narration = narration;  // Prepare resets the rest and keeps this
    // A skipped show returns true and leaves *shown untouched, so the caller must set it to false
    // beforehand.
    if (!SlideFiles::Prepare(show, state)) return true;
    if (shown) *shown = true;
    std::cout << "[App] Slides " << show.name << std::endl;
    HAL::Audio::StopChannel(HAL::Audio::g_device.music);

    if (slide >= 0) {
        // The player is given the time since the start, not the step: slide 25 passes 0, 10 and
        // 20. The 64-bit counter keeps t += 10 from overflowing near INT32_MAX.
        for (int64_t t = 0; t <= slide && !state.finished; t += 10) SlideFiles::g_slide_clock.advance(uint32_t(t));
        DrawFrameSlideLoop(window);
        if (window.CaptureFrame(launch.screenshot))
            std::cout << "[App] Wrote screenshot " << launch.screenshot << " (" << window.game_width << "x"
                      << window.game_height << ")" << std::endl;
        Sl::Stop();
        return false;
    }

    const auto start = SlideFiles::g_slide_clock.now();
    for (;;) {
        if (state.finished) {
            Sl::Stop();
            std::cout << "[App] Slides over" << std::endl;
            return true;
        }
        const FrameClock::time_point frame = FrameClock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                Sl::Stop();
                return false;
            }
            window.TranslateEvent(e);
            // Only marks the end: this frame is still advanced and drawn, and the check at the top
            // of the loop then stops the show.
            if (Skips(e)) state.finished = true;
        }
        SDL_Event first, second;
        if (ScriptedClick(first, second) && Skips(first)) state.finished = true;
        SlideFiles::g_slide_clock.advance(Since(start));
        DrawFrameSlideLoop(window);
        window.Present();
        HoldFrame(frame);
    }
}

} // namespace App
