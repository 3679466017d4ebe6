// The menus on the headless GL renderer with the sample set: a main-menu frame (the pointer over a sign,
// its help and the single-player sub-menu) and a setup-screen frame at 800 x 600, each timed on our own
// thread's CPU with the driver's flush outside; Screens::Init on the sample set; FilesIn over a folder of
// 2 000 files.
#include "bench/SampleScreen.h"
#include "screens/MainMenu.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "screens/kit/Folders.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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

// The preference folders in a scratch folder of the benchmark's own, removed when the program ends.
struct Folder {
    std::filesystem::path path;
    ~Folder() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
};
std::filesystem::path Scratch() {
    static const Folder dir{[] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path d = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("fm_bench_menus_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        setenv("XDG_DATA_HOME", (d / "xdg").c_str(), 1);
        return d;
    }()};
    return dir.path;
}

void Frames(benchmark::State& state, const char* what) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Draw(screen.sdl);  // atlases and glyphs made before timing
    Finish(screen.sdl);
    double own = 0, driver = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Screens::Draw(screen.sdl);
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
    state.SetLabel(what);
}

void BM_MainMenuFrame(benchmark::State& state) {
    Scratch();
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Init();
    Screens::Open(Screens::kMainScreen);
    Screens::Menu().single_open = true;
    const Screens::MainItem& sign = Screens::kMainItems[1];
    Screens::S().x = sign.lx, Screens::S().y = sign.ly + 8;  // a sign's hover look and its help
    Frames(state, "signs, a hovered sign with its help, the single-player sub-menu");
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

void BM_SetupFrame(benchmark::State& state) {
    Scratch();
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Init();
    Screens::Setup::OpenSingle(0);
    Screens::Setup::State().opponents.selected = 6;  // every computer row
    Screens::S().x = 700, Screens::S().y = 150;
    Frames(state, "seven opponents, every setting");
}
BENCHMARK(BM_SetupFrame)->Unit(benchmark::kMillisecond);

void BM_Init(benchmark::State& state) {
    Scratch();
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    for (auto _ : state) Screens::Init();
}
BENCHMARK(BM_Init)->Unit(benchmark::kMillisecond);

void BM_FilesIn2000(benchmark::State& state) {
    const std::filesystem::path dir = Scratch() / "files";
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 2000; ++i)
            std::ofstream(dir / ("game" + std::to_string(i) + (i % 3 ? ".gam" : i % 2 ? ".MGL" : ".txt"))) << "x";
    }
    size_t listed = 0;
    for (auto _ : state) listed = Screens::FilesIn(dir.string(), {".gam", ".mgl"}).size();
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_FilesIn2000)->Unit(benchmark::kMillisecond);

} // namespace
