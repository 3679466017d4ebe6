// The shell's own costs: the start-up's table loading on the sample set (from the game folder the build
// lays out), the command line with a long click script, and the frame pacing's own work.
#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/Frame.h"
#include "app/Launch.h"
#include "bench/Quiet.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bench::Quiet;

// Start-up reads from ../assets, so the run folder of the build's game folder is the working folder.
void BM_LoadData(benchmark::State& state) {
    const std::filesystem::path was = std::filesystem::current_path();
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(FM_GAME_DIR) / "run", error);
    if (error) {
        state.SkipWithError("no game folder: build the sample_data target");
        return;
    }
    {
        Quiet quiet;
        for (auto _ : state) {
            AI::Doctrine::g_fishing_maps.clear();  // the reader appends
            if (!App::LoadData()) state.SkipWithError("the sample set did not load");
        }
    }
    std::filesystem::current_path(was, error);
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond)->UseRealTime();

// A --clicks value of n steps of every kind.
std::string Script(int n) {
    std::string value;
    const char* kinds[] = {"right:100,200", "down:5,6", "up:5,6", "move:640,480", "key:ctrl+s", "text:gg", "12,34"};
    for (int i = 0; i < n; ++i) {
        if (i) value += ';';
        value += kinds[i % 7];
    }
    return value;
}

void BM_ParseFlagsClicks(benchmark::State& state) {
    std::vector<std::string> args = {"fieldmarch", "--game", "--clicks", Script(static_cast<int>(state.range(0))),
                                     "--screenshot", "shot.bmp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    size_t steps = 0;
    for (auto _ : state) {
        App::Launch launch = App::MakeLaunch();
        App::ParseFlags(static_cast<int>(argv.size()), argv.data(), launch);
        steps = launch.clicks.size();
        benchmark::DoNotOptimize(launch.clicks.data());
    }
    if (steps != static_cast<size_t>(state.range(0))) state.SkipWithError("steps were dropped");
    state.counters["goal_ms"] = 10;
}
BENCHMARK(BM_ParseFlagsClicks)->Arg(10000)->Unit(benchmark::kMillisecond);

// HoldFrame without its sleep: the clock reading and the arithmetic of one frame.
void NoSleep(std::chrono::microseconds span) { benchmark::DoNotOptimize(span); }
App::FrameClock::time_point Now() { return App::FrameClock::now(); }

void BM_HoldFrameOwnWork(benchmark::State& state) {
    const App::FrameTimer timer = {&Now, &NoSleep};
    for (auto _ : state) App::HoldFrame(App::FrameClock::now(), timer);
    state.counters["goal_us"] = 10;
}
BENCHMARK(BM_HoldFrameOwnWork);

} // namespace
