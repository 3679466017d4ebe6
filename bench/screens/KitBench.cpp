// The screens' kit on the headless GL renderer with the game folder's fonts and the sample styles: the
// widget gallery's frame (background, thirty widgets, forty labels) at 800 x 600, a theme made for
// 1920 x 1080, and snapping one colour. The gallery reports the driver's time beside the kit's own: the
// queued batch is flushed and finished outside the kit's timing.
#include "bench/SampleScreen.h"
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "screens/kit/Gallery.h"
#include "ui/TextRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using Bench::TheScreen;
using Screen = Bench::SampleScreen;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Waits for the driver to finish what was queued: one pixel read back.
void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void BM_GalleryFrame(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample styles");
    const Screens::Theme theme = Screens::MakeTheme(Screens::kGalleryStyle, 800, 600, false);
    const Screens::Theme notice = Screens::MakeTheme(Screens::kGalleryNoticeStyle, 800, 600, true);
    if (theme.background == 0) return state.SkipWithError("the sample archive has no gallery style");
    const Screens::Gallery gallery = Screens::MakeGallery(notice);
    Screens::DrawGallery(screen.sdl, theme, gallery);  // atlases and glyphs made before timing
    Finish(screen.sdl);
    double own = 0, driver = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Screens::DrawGallery(screen.sdl, theme, gallery);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        const auto w0 = std::chrono::steady_clock::now();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        driver += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.ResumeTiming();
        own += t1 - t0;
    }
    const double n = double(state.iterations());
    state.counters["own_cpu_ms"] = own / n * 1e3;
    state.counters["driver_ms"] = driver / n * 1e3;
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

void BM_MakeThemeWide(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::MakeTheme(50007, 1920, 1080, false);  // the atlas made once, as a screen's first theme does
    for (auto _ : state) benchmark::DoNotOptimize(Screens::MakeTheme(50007, 1920, 1080, false));
}
BENCHMARK(BM_MakeThemeWide)->Unit(benchmark::kMicrosecond);

void BM_Snap(benchmark::State& state) {
    Screen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample styles");
    const HAL::Palette& palette = Screens::StylePalette(50521);
    if (palette.empty()) return state.SkipWithError("no palette 50521");
    uint8_t v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Screens::Snap(palette, SDL_Color{v, uint8_t(255 - v), uint8_t(v * 3), 255}));
        ++v;
    }
}
BENCHMARK(BM_Snap);

} // namespace
