// The in-game dialogs on the headless GL renderer at 1920 x 1080 with the game folder's art and fonts:
// one frame of each open dialog over a world of four seats on the sample tables (our own CPU time, the
// driver's finishing outside it), and the objectives' rows of a scenario of 200 objective triggers built
// afresh and taken kept.
#include "bench/SampleData.h"
#include "bench/SampleScreen.h"
#include "core/LocalPlayer.h"
#include "dialogs/DialogParts.h"
#include "dialogs/GameDialogs.h"
#include "scenario/file/Model.h"
#include "scenario/world/Triggers.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

using Bench::TheScreen;

// CPU time of the calling thread only: time spent waiting, and work done on other threads, is not
// in it.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reading a pixel back makes the renderer complete the drawing queued so far, so one frame's work
// doesn't spill into the timing of the next. The last argument is the row pitch: one ARGB8888
// pixel is 4 bytes.
void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderFlush(sdl);
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

// Returns null when the sample tables don't load or the world doesn't start, and callers must
// check for it. Seat 0 is marked present beside the four players, with civilisation 0, while
// players 1 to 4 take the civilisation of their own number.
std::unique_ptr<ECS::Simulation> FourSeats() {
    if (!Bench::LoadSample()) return nullptr;
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    setup.lock_teams = 0;
    for (uint8_t p = 0; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = p == 0 ? 0 : p;
    }
    if (!ECS::Start::ForTest(*world, setup, Bench::DataNow())) return nullptr;
    Core::g_local = 1;
    return world;
}

// Objective triggers whose descriptions wrap to two or three rows, every one enabled.
void Objectives(ECS::Simulation& world, int32_t count) {
    Scenario::File file;
    for (int32_t i = 0; i < count; ++i) {
        Scenario::Trigger t;
        t.objective = 1;
        // Scatters the order numbers so they don't follow the list. 7919 is prime and shares no
        // factor with 200, so each order from 0 to 199 comes up once: triggers 0, 1, 2 get 0, 119,
        // 38. A count that is a multiple of 7919 would give every trigger order 0.
        t.objective_order = (i * 7919) % count;
        t.description = "Objective " + std::to_string(i) + ": hold the ford and the hill beyond it until the relief column "
                        "arrives from the west, and keep the town centre standing.";
        file.triggers.push_back(std::move(t));
    }
    // The file is moved into the registry's context first, as Setup is then given the scenario
    // that ScenarioOf finds in that registry. After the move the local file must not be read.
    world.registry.Ctx().Emplace<Scenario::File>(std::move(file));
    ECS::Triggers::Setup(world.registry, *ECS::Triggers::ScenarioOf(world.registry), {});
}

// Sums the thread's CPU time around Draw alone and reports the mean as own_ms. The dialog state is
// global, so it is reset before use and again at the end, to leave nothing open for the next
// benchmark.
void BM_DialogFrame(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample art");
    const std::unique_ptr<ECS::Simulation> world = FourSeats();
    if (!world) return state.SkipWithError("the sample tables do not load");
    const auto dialog = static_cast<GameDialogs::Dialog>(state.range(0));
    if (dialog == GameDialogs::kObjectives) Objectives(*world, 200);
    GameDialogs::Reset();
    GameDialogs::Open(dialog);
    // The message box also has its state written directly, after Open, to give it a message
    // number.
    if (dialog == GameDialogs::kMessageBox) GameDialogs::S().dialog = dialog, GameDialogs::S().message = 9283;
    GameDialogs::S().chat.text = "Meet me at the ford";
    GameDialogs::Draw(screen.sdl, *world, 1920, 1080);  // themes, atlases and glyphs made before timing
    Finish(screen.sdl);
    double own = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        GameDialogs::Draw(screen.sdl, *world, 1920, 1080);
        own += ThreadSeconds() - t0;
        // Waiting for the driver is kept out of the benchmark's clock as well as out of own.
        state.PauseTiming();
        Finish(screen.sdl);
        state.ResumeTiming();
    }
    // Seconds over all iterations become milliseconds per frame, while the benchmark's own time
    // column is in microseconds.
    state.counters["own_ms"] = own / double(state.iterations()) * 1e3;
    GameDialogs::Reset();
}
BENCHMARK(BM_DialogFrame)
    ->ArgName("dialog")
    ->Arg(GameDialogs::kGameMenu)
    ->Arg(GameDialogs::kObjectives)
    ->Arg(GameDialogs::kDiplomacy)
    ->Arg(GameDialogs::kChatTo)
    ->Arg(GameDialogs::kMessageBox)
    ->Arg(GameDialogs::kSaveGame)
    ->Arg(GameDialogs::kChat)
    ->Unit(benchmark::kMicrosecond);

void BM_ObjectiveRows(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    const std::unique_ptr<ECS::Simulation> world = FourSeats();
    if (!world) return state.SkipWithError("the sample tables do not load");
    Objectives(*world, 200);
    size_t rows = 0;
    for (auto _ : state) {
        // The rows are made and freed in every pass, so both costs are timed; only their number is
        // carried out, for the counter.
        const std::vector<GameDialogs::ObjectiveLine> built = GameDialogs::ObjectiveRows(*world, 0);
        rows = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ObjectiveRows)->Unit(benchmark::kMicrosecond);

void BM_ObjectiveRowsKept(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer or fonts");
    const std::unique_ptr<ECS::Simulation> world = FourSeats();
    if (!world) return state.SkipWithError("the sample tables do not load");
    Objectives(*world, 200);
    // Drops rows kept by an earlier benchmark, then one call before the loop fills the cache for
    // this world. Nothing changes the world afterwards, so the loop times only the taking of kept
    // rows.
    GameDialogs::ForgetObjectiveRows();
    GameDialogs::CachedObjectiveRows(*world, 0);
    for (auto _ : state) benchmark::DoNotOptimize(GameDialogs::CachedObjectiveRows(*world, 0).data());
}
BENCHMARK(BM_ObjectiveRowsKept)->Unit(benchmark::kMicrosecond);

} // namespace

