// RunGame's set-up to its first frame: the world made and started, the art warmed, one frame drawn,
// presented and saved (an unattended run of one frame), for the default game and for eight seats on a
// 240-tile map. Drawn on SDL's offscreen driver in the build's game folder, as the tests do.
#include "bench/app/GameDesk.h"
#include "bench/Quiet.h"

#include "app/Loops.h"
#include "net/Session.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using bench_app::Desk;
using bench_app::EightOn240;
using bench_app::GameDesk;
using Bench::Quiet;

void BM_GameSetUpToFirstFrame(benchmark::State& state) {
    GameDesk& desk = Desk();
    if (!desk.ok) {
        state.SkipWithError("no game folder or window: build the sample_data target");
        return;
    }
    const Core::GameSetup setup = state.range(0) == 0 ? desk.launch.setup : EightOn240();
    int32_t answer = -1;
    for (auto _ : state) {
        Quiet quiet;
        Net::Session session;
        answer = App::RunGame(desk.window, desk.renderer, setup, session, desk.launch, App::Play{});
    }
    if (answer != App::kLeaveProgram || !fs::exists(desk.shot)) state.SkipWithError("the game left no frame");
    state.counters["goal_ms"] = state.range(0) == 0 ? 1000 : 3000;
}
BENCHMARK(BM_GameSetUpToFirstFrame)->Arg(0)->Arg(1)->ArgName("eight_on_240")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

} // namespace
