// The slide player on the headless GL renderer with the game folder's sample show c1s1_beg: preparing
// the show (its six files read, the blend tables inflated), a frame where nothing changes, and a frame
// of a fade over the whole canvas (the blend of 480 000 pixels, their conversion through the palette and
// the texture's upload). Our own time is the thread's CPU time in the player's calls; the driver's is
// the flush and finish of what they queued, outside it.
#include "app/SlideFiles.h"
#include "bench/SampleScreen.h"
#include "screens/Slides.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

namespace Sl = Screens::Slides;
using Bench::TheScreen;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

bool Ready() {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return false;
    Sl::g_renderer = screen.sdl;
    Sl::State& s = Sl::S();
    s.narration = false;
    return App::SlideFiles::Prepare({"c1s1_beg", 1}, s);
}

void BM_SlidePrepare(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no renderer, fonts or sample show c1s1_beg");
    for (auto _ : state) benchmark::DoNotOptimize(App::SlideFiles::Prepare({"c1s1_beg", 1}, Sl::S()));
}
BENCHMARK(BM_SlidePrepare)->Unit(benchmark::kMillisecond);

// Frames at t: prepare() before each one, outside the timing.
template <typename F>
void Frames(benchmark::State& state, uint32_t t, F&& prepare) {
    SDL_Renderer* sdl = TheScreen().sdl;
    SDL_SetRenderTarget(sdl, TheScreen().frame);
    Sl::Advance(t);
    Sl::Draw(sdl);
    Finish(sdl);
    double own = 0, driver = 0;
    for (auto _ : state) {
        prepare();
        const double t0 = ThreadSeconds();
        Sl::Advance(t);
        Sl::Draw(sdl);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        const auto w0 = std::chrono::steady_clock::now();
        SDL_RenderFlush(sdl);
        Finish(sdl);
        driver += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.ResumeTiming();
        own += t1 - t0;
    }
    const double n = double(state.iterations());
    state.counters["own_cpu_ms"] = own / n * 1e3;
    state.counters["driver_ms"] = driver / n * 1e3;
}

void BM_SlideFrameSteady(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no renderer, fonts or sample show c1s1_beg");
    for (uint32_t t = 0; t <= 1500; t += 10) Sl::Advance(t);  // the first picture and text shown
    Frames(state, 1500, [] {});
}
BENCHMARK(BM_SlideFrameSteady)->Unit(benchmark::kMillisecond);

void BM_SlideFrameFullFade(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no renderer, fonts or sample show c1s1_beg");
    // One item over the whole canvas, held halfway through its fade-in.
    Sl::State& s = Sl::S();
    Sl::Item whole;
    whole.kind = Sl::kPicture;
    whole.w = Sl::kWidth, whole.h = Sl::kHeight, whole.duration = 60000;
    whole.phase = Sl::kAppearing;
    s.items = {whole};
    s.layer.assign(Sl::kPlane, 7);
    Frames(state, 200, [&s] { s.items[0].phase = Sl::kAppearing, s.items[0].level = 1; });
}
BENCHMARK(BM_SlideFrameFullFade)->Unit(benchmark::kMillisecond);

} // namespace
