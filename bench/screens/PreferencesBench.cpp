// The options and history screens on the headless GL renderer with the sample set: an options-screen
// frame and a history frame with the longest sample topic open, each timed on our own thread's CPU with
// the driver's flush outside; and the layout of a 200 KB topic made of the sample essays.
#include "bench/SampleScreen.h"
#include "screens/History.h"
#include "screens/Options.h"
#include "screens/Screens.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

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

void Frames(benchmark::State& state, const char* what) {
    Bench::SampleScreen& screen = TheScreen();
    Screens::Draw(screen.sdl);
    Finish(screen.sdl);
    double own = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Screens::Draw(screen.sdl);
        own += ThreadSeconds() - t0;
        state.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        state.ResumeTiming();
    }
    state.counters["own_cpu_ms"] = own / double(state.iterations()) * 1e3;
    state.SetLabel(what);
}

// The sample topics, repeated to 200 KB.
std::string LongTopic() {
    Screens::HistoryScreen& h = Screens::HistoryState();
    std::string one;
    for (const std::string& f : h.files) one += Screens::ReadFile(Screens::FileInAnyCase(h.folder, f)) + "\n";
    if (one.size() < 2) one = "<b>march<b> of the <i>field<i> kings and their mills\n";
    std::string text;
    while (text.size() < 200000) text += one;
    return text;
}

void BM_OptionsFrame(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Open(Screens::kOptionsScreen);
    Screens::S().x = 460, Screens::S().y = 170;
    Frames(state, "every widget, a hovered size button");
}
BENCHMARK(BM_OptionsFrame)->Unit(benchmark::kMillisecond);

void BM_HistoryFrame(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Open(Screens::kHistoryScreen);
    Screens::HistoryScreen& h = Screens::HistoryState();
    h.lines = Screens::LayOutHistory(LongTopic());  // every one of the 30 lines full
    Screens::S().x = 40, Screens::S().y = 30;
    Frames(state, "30 full lines, the topic list");
}
BENCHMARK(BM_HistoryFrame)->Unit(benchmark::kMillisecond);

void BM_LayOutTopic200K(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Open(Screens::kHistoryScreen);
    const std::string text = LongTopic();
    size_t lines = 0;
    for (auto _ : state) lines = Screens::LayOutHistory(text).size();
    state.counters["lines"] = double(lines);
    state.counters["kb"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_LayOutTopic200K)->Unit(benchmark::kMillisecond);

} // namespace
