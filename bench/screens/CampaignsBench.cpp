// The campaign screens on the headless GL renderer with the sample set: a frame of the book, of the first
// campaign's map and of the sample trials' briefing (picture, three tabs, its text), each timed on our
// own thread's CPU with the driver's flush outside; the campaign editor's save of 20 members; and the
// custom-campaign scan over 50 campaign files.
#include "bench/SampleScreen.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "screens/Briefing.h"
#include "screens/CampaignEditor.h"
#include "screens/CampaignLists.h"
#include "screens/Campaigns.h"
#include "screens/Screens.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Bench::TheScreen;
using namespace Screens::Campaigns;

// CPU seconds used so far by the calling thread alone, so waits and the work of other threads do
// not count. Only the difference of two readings has a meaning.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Waits until the queued drawing is done: a pixel cannot be read back before the commands ahead of
// it have run. The value is thrown away; the 4 is the row pitch in bytes of one ARGB8888 pixel.
void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

// A folder of the benchmark's own under $TMPDIR, the player's folders in it; removed at the end.
struct Own {
    fs::path root;
    // An empty TMPDIR counts as unset. The process id keeps two runs at the same time out of each
    // other's folder, and the last argument of setenv replaces a value already in the environment.
    // An Own must therefore exist before the code that saves or scans campaigns runs.
    Own() {
        const char* tmp = std::getenv("TMPDIR");
        root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fm_bench_campaigns_" + std::to_string(::getpid()));
        fs::create_directories(root);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~Own() {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code error;
        fs::remove_all(root, error);
    }
    // Only forms the path; the constructor makes the root alone, so whoever writes here creates
    // the folder first.
    fs::path Campaigns() const { return root / "Fieldmarch" / "Campaign"; }
};

// The result of the read is not passed on: callers take an empty vector as the sign that there is
// no sample.
std::vector<uint8_t> SampleScenario() {
    std::vector<uint8_t> bytes;
    Scenario::ReadWhole((fs::path(FM_GAME_DIR) / "assets" / "scenario" / "trials.scn").string(), 1 << 26, bytes);
    return bytes;
}

// Times whichever screen is open, so the caller opens it and places the pointer first.
void Frames(benchmark::State& state, const char* what) {
    Bench::SampleScreen& screen = TheScreen();
    Screens::Draw(screen.sdl);  // pictures made by a first frame are made here
    Finish(screen.sdl);
    double own = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Screens::Draw(screen.sdl);
        own += ThreadSeconds() - t0;
        // The flush and the wait fall outside both clocks, and each frame starts with nothing left
        // over from the one before.
        state.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        state.ResumeTiming();
    }
    // Seconds over all frames become milliseconds a frame: 0.5 s over 250 iterations gives 2 ms.
    state.counters["own_cpu_ms"] = own / double(state.iterations()) * 1e3;
    state.SetLabel(what);
}

void BM_BookFrame(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    InitBook();
    Screens::Open(Screens::kBookScreen);
    const std::vector<LayoutEntry>& layout = TheBook().layout;
    // Five pixels inside the first entry's corner, so an entry at 100, 80 puts the pointer at 105,
    // 85. With an empty layout the pointer stays where it was.
    if (!layout.empty()) Screens::S().x = layout[0].x + 5, Screens::S().y = layout[0].y + 5;
    Frames(state, "the eight campaigns, the first lit and described");
}
BENCHMARK(BM_BookFrame)->Unit(benchmark::kMillisecond);

void BM_MapFrame(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::OpenCampaignMap(1, false);
    Screens::S().x = 400, Screens::S().y = 300;
    Frames(state, "the first campaign's map and its open places");
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);

void BM_BriefingFrame(benchmark::State& state) {
    if (!TheScreen().ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Scenario::File trials;
    if (!Scenario::Load((fs::path(FM_GAME_DIR) / "assets" / "scenario" / "trials.scn").string(), -1, trials))
        return state.SkipWithError("no sample trials");
    // The mission is prepared before its screen opens and reset after the last frame, while trials
    // is still alive.
    InitMission();
    PrepareMission(trials);
    Screens::Open(Screens::kBriefingScreen);
    Screens::S().x = 300, Screens::S().y = 575;
    Frames(state, "the trials: picture, three tabs, a hovered tab");
    ResetMission();
}
BENCHMARK(BM_BriefingFrame)->Unit(benchmark::kMillisecond);

void BM_SaveCampaign20(benchmark::State& state) {
    const Own own;
    const std::vector<uint8_t> bytes = SampleScenario();
    if (bytes.empty()) return state.SkipWithError("no sample trials");
    CampaignEditor& e = TheEditor();
    // The editor is shared by the whole process, so it is emptied before the members go in and
    // again after the run.
    e = CampaignEditor{};
    e.name.text = "Twenty";
    for (int32_t i = 0; i < 20; ++i) e.entries.push_back({"Tale " + std::to_string(i), "t.scn", bytes});
    for (auto _ : state) {
        if (!SaveCampaign(e)) return state.SkipWithError("the campaign was not saved");
    }
    // Multiplying before dividing keeps small files from rounding to nothing: 1000 bytes give 19
    // KiB, not 0.
    state.SetLabel(std::to_string(20 * bytes.size() / 1024) + " KiB of members, through the temporary file");
    e = CampaignEditor{};
}
BENCHMARK(BM_SaveCampaign20)->Unit(benchmark::kMillisecond);

void BM_CustomCampaigns50(benchmark::State& state) {
    const Own own;
    const std::vector<uint8_t> bytes = SampleScenario();
    if (bytes.empty()) return state.SkipWithError("no sample trials");
    fs::create_directories(own.Campaigns());
    std::vector<Scenario::CampaignScenario> members;
    for (int32_t i = 0; i < 5; ++i) members.push_back({"Tale " + std::to_string(i), "t.scn", bytes});
    for (int32_t i = 0; i < 50; ++i)
        if (!Scenario::WriteCampaign((own.Campaigns() / ("c" + std::to_string(i) + ".cpn")).string(), "C" + std::to_string(i), members))
            return state.SkipWithError("cannot write the campaigns");
    size_t found = 0;
    for (auto _ : state) {
        // The count goes into the label, which shows whether the scan found all 50 files.
        found = CustomCampaigns().size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " custom campaigns of 5 members, headers only");
}
BENCHMARK(BM_CustomCampaigns50)->Unit(benchmark::kMillisecond);

} // namespace
