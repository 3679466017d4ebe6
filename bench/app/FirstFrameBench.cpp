// The game program from its start to its first shown frame, as a player starts it, and what it holds in
// memory: the default game, eight seats on a 240-tile map, and a saved eight-seat game twelve game
// minutes in, loaded. Each run is the real program (the build's fieldmarch in its game folder, on SDL's
// offscreen driver), its output read as it comes: "first_frame_ms" is when the first frame's screenshot
// line arrives after the process was started (its capture and write included), "set_up_ms" when the
// art of the set-up was ready; "peak_mb" the process's peak resident memory, "art_mb" the art pages at
// the first frame. A longer run (four seconds of frames) gives the art placed in play: the most one
// frame spent placing sheets first met ("place_worst_ms", against "place_budget_ms"), the sheets
// placed and the draws made from a stand-in meanwhile, and the peak memory then. FM_FIELDMARCH names
// another program to measure (an older build, for the figures before a change). Medians of three runs.
#include "bench/app/GameDesk.h"

#include "app/Data.h"
#include "net/Files.h"
#include "platform/GraphicCache.h"
#include "save/Save.h"
#include "sim/world/Simulation.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Ran {
    bool ok = false;
    double set_up_ms = -1, first_frame_ms = -1, peak_mb = 0, art_mb = 0;
    std::string placed;  // the "Art placed in play" line
    std::string tail;    // the last lines, for a failed run
};

double After(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The program run in the game folder with options, its lines timed as they come.
Ran RunGame(const std::vector<std::string>& options) {
    Ran ran;
    const char* other = std::getenv("FM_FIELDMARCH");
    const std::string program = other && *other ? other : FM_FIELDMARCH;
    const fs::path run = fs::path(FM_GAME_DIR) / "run";
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return ran;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return ran;
    if (pid == 0) {
        dup2(pipe_fd[1], 1);
        dup2(pipe_fd[1], 2);
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        if (chdir(run.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fd[1]);
    FILE* out = fdopen(pipe_fd[0], "r");
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) {
        const std::string text = line;
        if (ran.set_up_ms < 0 && text.find("[Renderer] Art ready: ") != std::string::npos) {
            ran.set_up_ms = After(start);
            if (const char* mb = std::strstr(line, " textures, ")) ran.art_mb = std::atof(mb + 11);
        }
        if (ran.first_frame_ms < 0 && text.find("[App] Wrote screenshot") != std::string::npos) ran.first_frame_ms = After(start);
        if (text.find("[Renderer] Art placed in play: ") != std::string::npos) ran.placed = text;
        ran.tail += text;
        if (ran.tail.size() > 2000) ran.tail.erase(0, ran.tail.size() - 2000);
    }
    if (out) std::fclose(out);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return ran;
    ran.peak_mb = double(usage.ru_maxrss) / 1024.0;
    ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran.first_frame_ms >= 0;
    return ran;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A number after the given words in the placing line; -1 without it.
double After(const std::string& line, const char* words) {
    const size_t at = line.find(words);
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + std::strlen(words));
}

// Eight seats on a 240-tile map played twelve game minutes and saved, once per process.
const std::string& EightSeatSave() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / ("fm_bench_first_frame_" + std::to_string(getpid()) + ".sav");
        const fs::path was = fs::current_path();
        std::error_code error;
        fs::current_path(fs::path(FM_GAME_DIR) / "run", error);
        if (error) return std::string();
        std::string made;
        {
            bench_app::Quiet quiet;
            HAL::GraphicCache& cache = HAL::GraphicCache::Get();
            if (App::LoadData() && (cache.game_data_open || cache.OpenGameData(App::kGameDataPath))) {
                ECS::Simulation world;
                world.mapTexts = [](uint32_t id, std::string& text) {
                    const HAL::GraphicCache& c = HAL::GraphicCache::Get();
                    return c.game_data_open && HAL::DrsReadText(c.game_data, id, text);
                };
                Core::GameSetup setup = bench_app::EightOn240();
                setup.seed = 42;
                if (world.Init(setup)) {
                    for (int64_t k = 0; k < 12 * 60 * 1000 / ECS::kStepMs; ++k) world.Update(ECS::kStepMs);
                    std::vector<uint8_t> bytes;
                    if (Save::Write(world, bytes) && Save::WriteBytes(file.string(), bytes)) made = file.string();
                }
            }
        }
        fs::current_path(was, error);
        return made;
    }();
    return path;
}

struct Removed {
    ~Removed() {
        std::error_code error;
        fs::remove(fs::temp_directory_path() / ("fm_bench_first_frame_" + std::to_string(getpid()) + ".sav"), error);
    }
} g_removed;

void BM_FirstFrame(benchmark::State& state) {
    const int64_t which = state.range(0);
    const fs::path shot = fs::temp_directory_path() / ("fm_bench_first_frame_" + std::to_string(getpid()) + ".bmp");
    std::vector<std::string> options = {"--game", "--seed", "42", "--no-movies"};
    if (which >= 1) options.insert(options.end(), {"--seats", "8", "--size", "giant"});
    if (which == 2) {
        const std::string& save = EightSeatSave();
        if (save.empty()) return state.SkipWithError("the eight-seat game could not be saved");
        options.insert(options.end(), {"--load", save});
    }
    options.insert(options.end(), {"--screenshot", shot.string()});
    std::vector<double> set_up, first, peak, art;
    for (auto _ : state) {
        std::vector<std::string> once = options;
        once.insert(once.end(), {"--frames", "1"});
        const Ran r = RunGame(once);
        if (!r.ok) {
            state.SkipWithError(("the game showed no frame: " + r.tail).c_str());
            break;
        }
        set_up.push_back(r.set_up_ms);
        first.push_back(r.first_frame_ms);
        peak.push_back(r.peak_mb);
        art.push_back(r.art_mb);
        state.SetIterationTime(r.first_frame_ms / 1000.0);
    }
    // Four seconds of frames at the frame rate the first run had: the art met in play.
    std::vector<std::string> longer = options;
    longer.insert(longer.end(), {"--frames", "240"});
    const Ran played = RunGame(longer);
    std::error_code error;
    fs::remove(shot, error);
    state.counters["set_up_ms"] = Median(set_up);
    state.counters["first_frame_ms"] = Median(first);
    state.counters["goal_ms"] = which == 0 ? 1000 : which == 1 ? 1500 : 2000;
    state.counters["peak_mb"] = Median(peak);
    state.counters["art_mb"] = Median(art);
    if (which == 2) state.counters["goal_peak_mb"] = 700;
    if (played.ok) {
        state.counters["played_peak_mb"] = played.peak_mb;
        state.counters["placed"] = After(played.placed, "in play: ");
        state.counters["place_worst_ms"] = After(played.placed, "the most in a frame ");
        state.counters["place_budget_ms"] = After(played.placed, "budget ");
        state.counters["stand_in_draws"] = After(played.placed, "ms), ");
    }
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("default_eight240_loaded")->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
