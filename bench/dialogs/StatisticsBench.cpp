// The statistics screen on the headless GL renderer with the game folder's fonts and sample art, at
// 1920 x 1080: a figure page drawn from a world of eight players, the timeline's layout rebuilt for
// 8 players x 5000 samples, and the timeline drawn from its cached layout. The draws report our own CPU
// time beside the driver's: the queued batch is flushed and finished outside our timing.
#include "bench/SampleScreen.h"
#include "dialogs/Statistics.h"
#include "dialogs/Timeline.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Timeline.h"
#include "sim/WorldSetup.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

using Bench::TheScreen;

// Counts the calling thread's CPU time, so a wait for the driver doesn't show in it; the driver's
// share is measured with a wall clock instead.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The pixel read back can't be delivered until the drawing before it is done, which makes this
// call a wait for the whole frame.
void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

// Eight players with figures in every column and a timeline of samples each, events every 40th.
std::unique_ptr<ECS::Simulation> World(size_t samples) {
    // The world is filled by hand, without Init: only the tables emplaced here are provided.
    // WorldSetup keeps a pointer to world->setup, which stays valid when the unique_ptr is
    // returned, because the simulation itself doesn't move.
    auto world = std::make_unique<ECS::Simulation>();
    world->registry.Ctx().Emplace<ECS::Standing::WorldSetup>(ECS::Standing::WorldSetup{&world->setup});
    // These references are used after further Emplace calls, so the context must keep its earlier
    // entries in place.
    ECS::Players::Table& players = world->registry.Ctx().Emplace<ECS::Players::Table>();
    ECS::Score::Table& score = world->registry.Ctx().Emplace<ECS::Score::Table>();
    ECS::Timeline::Table& timeline = world->registry.Ctx().Emplace<ECS::Timeline::Table>();
    // In milliseconds: 3725 seconds, or 1 h 2 min 5 s.
    score.gameMs = 3725000;
    for (uint8_t p = 1; p <= 8; ++p) {
        players.players[p].active = 1;
        players.players[p].player = p;
        players.players[p].resources.assign(200, Core::Fixed32::FromInt(p));
        world->setup.players[p].present = 1;
        // Makes four teams of two: players 1 and 5 get team 2, players 4 and 8 get team 1.
        world->setup.players[p].team = uint8_t(1 + p % 4);
        ECS::Score::Record& s = score.records[p];
        s.total = 1000 * p, s.military = 200 * p, s.unitsKilled = 3 * p, s.tributeTally = 100, s.tributeReceived = 7 * p;
        s.ageTimes = {600000 + p, 1200000, -1};
        ECS::Timeline::Record& line = timeline.records[p];
        // Packs two figures into one sample, the first in the upper 16 bits and the second in the
        // lower. For player 1, sample 0 is 1 << 16 | 10 = 65546. The largest values are 57 and 79,
        // so neither half runs into the other.
        for (size_t i = 0; i < samples; ++i) line.samples.push_back(uint32_t((i % 50 + p) << 16 | (i % 70 + 10)));
        // Counts down without wrapping the unsigned index: the test comes before the decrement, so
        // the body sees samples - 1 down to 0. The events are therefore stored latest first.
        for (size_t i = samples; i-- > 0;)
            if (i % 40 == 0) {
                ECS::Timeline::Event e;
                // Kinds alternate: samples 0, 80, 160 are battles, 40, 120, 200 the other kind.
                // 5000 samples give 125 events per player, 10 samples just one.
                e.kind = i % 80 == 0 ? ECS::Timeline::Kind::Battle : ECS::Timeline::Kind::SecondAge;
                e.sample = int32_t(i);
                e.mark = 1;
                line.events.push_back(e);
            }
    }
    return world;
}

// Reports two costs per frame: own_cpu_ms, the thread's CPU time in Draw, and driver_ms, the wall
// time to flush and finish what Draw queued. The second is taken while the benchmark's clock is
// paused, so the main figure leaves it out.
void BM_FigurePage(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample art");
    const std::unique_ptr<ECS::Simulation> world = World(10);
    Achievements::State s;
    s.page = int32_t(state.range(0));
    s.over = true;
    Achievements::Draw(screen.sdl, *world, 1920, 1080, s, 900, 400, false);  // atlases and glyphs made first
    Finish(screen.sdl);
    double own = 0, driver = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Achievements::Draw(screen.sdl, *world, 1920, 1080, s, 900, 400, false);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        const auto w0 = std::chrono::steady_clock::now();
        // Sends the queued batch inside the driver's interval, so its submission is counted there
        // and not as our own time.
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
BENCHMARK(BM_FigurePage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_TimelineRebuild(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample art");
    const std::unique_ptr<ECS::Simulation> world = World(5000);
    // The theme and mark art are fetched once, outside the loop, so only Build and the tick's
    // increment are timed.
    const Achievements::MarkArt art = Achievements::MarkArtOf(Achievements::ThemeFor(1920, 1080));
    Achievements::Layout layout;
    for (auto _ : state) {
        ++world->tick;  // a new tick: the layout is made again
        benchmark::DoNotOptimize(Achievements::Build(layout, *world, art));
    }
    // Both counters describe the layout left by the last pass.
    state.counters["columns"] = layout.width;
    state.counters["marks"] = double(layout.marks.size());
}
BENCHMARK(BM_TimelineRebuild)->Unit(benchmark::kMillisecond);

void BM_TimelineCached(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample art");
    const std::unique_ptr<ECS::Simulation> world = World(5000);
    const Screens::Theme& theme = Achievements::ThemeFor(1920, 1080);
    const SDL_Point origin{theme.offset_x, theme.offset_y};
    // This first draw fills the cached layout, and the build count is read only after it. The tick
    // is left alone from here on, unlike in the rebuild benchmark.
    Achievements::DrawTimeline(screen.sdl, theme, *world, origin);
    Finish(screen.sdl);
    const int64_t builds = Achievements::TimelineLayout().builds;
    double own = 0, driver = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Achievements::DrawTimeline(screen.sdl, theme, *world, origin);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        const auto w0 = std::chrono::steady_clock::now();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        driver += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.ResumeTiming();
        own += t1 - t0;
    }
    // Any rebuild during the loop would mix layout time into the figures, so a changed count turns
    // the result into an error.
    if (Achievements::TimelineLayout().builds != builds) state.SkipWithError("the cached layout was rebuilt");
    const double n = double(state.iterations());
    state.counters["own_cpu_ms"] = own / n * 1e3;
    state.counters["driver_ms"] = driver / n * 1e3;
}
BENCHMARK(BM_TimelineCached)->Unit(benchmark::kMillisecond);

} // namespace
