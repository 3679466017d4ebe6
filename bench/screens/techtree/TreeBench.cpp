// The technology tree: a civilisation's tree derived and laid out (the sample tree, and a synthetic one of
// 400 records), and one frame of the screen at 1920 x 1080 on the headless GL renderer with the sample
// art and fonts, its own CPU time apart from the driver's (the queued batch flushed outside the timing).
#include "bench/SampleScreen.h"
#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "screens/techtree/TechTree.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>

namespace {

namespace Layout = Screens::TechTreeLayout;
namespace Screen = Screens::TechTree;

// The trailing slash is part of the value, so callers append a bare file name.
const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";

bool Tables() {
    // Loaded on the first call and remembered, a failure included: later benchmarks neither retry
    // nor pay for the load. If the rules fail, the interface data is not tried.
    static const bool ok = Core::Rules::Load(kData + "rules.json") &&
                           Core::ConfigManager::Get().LoadInterfaceData(kData + "interface.json");
    return ok;
}

// Counts processor time of the calling thread alone, so waits and work on other threads stay out
// of it.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reading a pixel back makes SDL run its queued commands first. The pitch of 4 is one ARGB8888
// pixel.
void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void BM_RebuildAndBuildSample(benchmark::State& state) {
    if (!Tables()) return state.SkipWithError("no sample tables");
    Layout::LoadMaster(kData + "techtree.json");
    // The load's outcome is judged by the tree it leaves: no ages means nothing to lay out.
    if (Layout::Master().ages.empty()) return state.SkipWithError("no sample tree");
    Screen::OpenPregame(6);
    const Layout::Metrics metrics = Screen::GeometryFor(1080).metrics;
    for (auto _ : state) {
        Screen::Rebuild();
        // Build reads the screen's own tree, so Rebuild has to come first in each round.
        benchmark::DoNotOptimize(Layout::Build(Screen::S().tree, metrics, {6, -1, nullptr}));
    }
    state.counters["records"] = double(Layout::Master().buildings.size() + Layout::Master().units.size() +
                                       Layout::Master().researches.size());
}
BENCHMARK(BM_RebuildAndBuildSample)->Unit(benchmark::kMicrosecond);

// 400 records: every building of the order with chains of units and researches through four ages.
Layout::Tree Synthetic() {
    // Ages go in ascending from 1, so age a sits at index a - 1; the lookups below rely on it.
    Layout::Tree t;
    for (int32_t a = 1; a <= 4; ++a) t.ages.push_back({a, 2, {}, {}, {}, {}});
    // A fixed seed gives the same tree on every run, which keeps timings comparable.
    std::mt19937 random(400);
    std::vector<int32_t> order(Layout::kChainB.begin(), Layout::kChainB.end());
    order.insert(order.end(), Layout::kChainA.begin(), Layout::kChainA.end());
    int32_t id = 1000;
    size_t records = 0;
    // Each pass adds one chain to one building, going round the order again until there are 400
    // records. Buildings count as records too, and the inner loop has the same limit, so the total
    // is exactly 400.
    for (size_t i = 0; records < 400; ++i) {
        const int32_t b = order[i % order.size()];
        Layout::BuildingRecord* building = Layout::FirstBuilding(t, b);
        if (!building) {
            t.buildings.push_back({});
            building = &t.buildings.back();
            building->id = b;
            // The building's first age is 1 or 2, so an uncut chain has four or three records.
            building->slots = {{0, 1 + int32_t(random() % 2)}};
            t.ages[size_t(building->slots[0].id - 1)].buildings.push_back(b);
            ++records;
        }
        // Drawn once per chain: a chain is all units or all researches.
        const bool unit = random() % 2 == 0;
        int32_t prev = -1;
        for (int32_t age = building->slots[0].id; age <= 4 && records < 400; ++age, ++records) {
            const int32_t rid = id++;
            std::vector<Layout::Slot> slots{{0, age}};
            if (unit) {
                // Links both ways: the new record's slot names its predecessor, whose units name
                // the new one. For a unit chain starting in age 2 with id 1000, record 1001 gets
                // slots {0, 3} and {2, 1000}, and 1000's units become {1001}.
                if (prev >= 0) slots.push_back({2, prev}), Layout::FirstUnit(t, prev)->units = {rid};
                t.units.push_back({rid, 2, 0, b, -1, {}, slots, 0, -1, 0, ""});
                Layout::FirstBuilding(t, b)->units.push_back(rid);
                t.ages[size_t(age - 1)].units.push_back(rid);
            } else {
                if (prev >= 0) slots.push_back({3, prev}), Layout::FirstResearch(t, prev)->techs = {rid};
                t.researches.push_back({rid, 2, 0, b, {}, {}, {}, slots, 0, -1, 0, ""});
                Layout::FirstBuilding(t, b)->techs.push_back(rid);
                t.ages[size_t(age - 1)].techs.push_back(rid);
            }
            building = Layout::FirstBuilding(t, b);
            prev = rid;
        }
    }
    return t;
}

void BM_ForCivAndBuild400(benchmark::State& state) {
    if (!Tables()) return state.SkipWithError("no sample tables");
    const Layout::Tree master = Synthetic();
    const Layout::Metrics metrics = Screen::GeometryFor(1080).metrics;
    for (auto _ : state) {
        // A fresh tree is derived from the untouched master each round, and the cost of RulesFor
        // is timed with it.
        Layout::Tree t = Layout::ForCiv(master, 6, Layout::RulesFor(Core::Rules::Get(), 6));
        Layout::MarkViewer(t, false, {}, {});
        benchmark::DoNotOptimize(Layout::Build(t, metrics, {6, -1, nullptr}));
    }
    // Counts the master's records, before ForCiv derives the civilisation's tree.
    state.counters["records"] = double(master.buildings.size() + master.units.size() + master.researches.size());
}
BENCHMARK(BM_ForCivAndBuild400)->Unit(benchmark::kMicrosecond);

void BM_TreeFrame1920(benchmark::State& state) {
    Bench::SampleScreen& screen = Bench::TheScreen();
    if (!screen.ready || !Tables()) return state.SkipWithError("no renderer, fonts, art or tables");
    Layout::LoadMaster(kData + "techtree.json");
    Screen::OpenPregame(6);
    Screen::Draw(screen.sdl, nullptr, 1920, 1080);  // layout, atlases and glyphs made before timing
    Screen::Scroll(-900, 1920, 1080);
    // Drawn again after scrolling, so whatever first comes into view there is also prepared before
    // timing.
    Screen::Draw(screen.sdl, nullptr, 1920, 1080);
    Finish(screen.sdl);
    double own = 0, driver = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        Screen::Draw(screen.sdl, nullptr, 1920, 1080);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        // Wall time here, because the wait for the driver may use little of this thread's
        // processor time.
        const auto w0 = std::chrono::steady_clock::now();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        driver += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.ResumeTiming();
        own += t1 - t0;
    }
    const double n = double(state.iterations());
    // Seconds in total to milliseconds a frame: 0.5 s over 200 frames gives 2.5.
    state.counters["own_cpu_ms"] = own / n * 1e3;
    state.counters["driver_ms"] = driver / n * 1e3;
}
BENCHMARK(BM_TreeFrame1920)->Unit(benchmark::kMillisecond);

} // namespace
