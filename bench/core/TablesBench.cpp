// Loading the art and interface tables: the shipped sample set, and synthetic units.json/graphics.json
// the size of a full data set.
#include "core/ConfigManager.h"
#include "core/Media.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string Sample(const char* name) { return std::string(FM_SOURCE_DIR) + "/assets/extracted_data/" + name; }

// Progress lines would drown the figures.
struct Quiet {
    // Initialised before the constructor body redirects cout, so it holds the earlier buffer. The
    // destructor body puts that back before the members, sink among them, are destroyed.
    std::streambuf* saved = std::cout.rdbuf();
    std::ostringstream sink;
    Quiet() { std::cout.rdbuf(sink.rdbuf()); }
    ~Quiet() { std::cout.rdbuf(saved); }
};

void BM_LoadSampleSet(benchmark::State& state) {
    Quiet quiet;
    for (auto _ : state) {
        Core::ConfigManager cm;
        bool ok = cm.LoadExtractedData(Sample("units.json"), Sample("graphics.json"));
        // The &= form has no short circuit, so every table is still loaded after one fails, and a
        // single check at the end covers them all.
        ok &= cm.LoadShadows(Sample("shadows.json"));
        ok &= cm.LoadAnnexes(Sample("annexes.dat.json"));
        ok &= cm.LoadAnnexes(Sample("annexes.overrides.json"));
        ok &= cm.LoadAnimations(Sample("animations.json"));
        ok &= cm.LoadInterfaceData(Sample("interface.json"));
        ok &= cm.LoadTerrainData(Sample("terrain.json"));
        ok &= cm.LoadBuildingArt(Sample("buildings.json"));
        ok &= Core::Media::Load(Sample("media.json"));
        if (!ok) state.SkipWithError("the sample set did not load");
        benchmark::DoNotOptimize(cm.graphic_table.data());
        // The media tables are globals and outlive cm, so they are emptied by hand to start each
        // pass from the same state. This clearing is inside the timed part.
        Core::Media::g_deltas.clear();
        Core::Media::g_graphic_sound.clear();
        Core::Media::g_frame_sounds.clear();
        Core::Media::g_sounds.clear();
    }
}
BENCHMARK(BM_LoadSampleSet)->Unit(benchmark::kMillisecond);

// n units with six action graphics each, and the 6n graphics they name.
void BM_LoadLargeUnitsAndGraphics(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string dir = std::string(P_tmpdir) + "/";
    const std::string units_path = dir + "fm_bench_units.json", graphics_path = dir + "fm_bench_graphics.json";
    {
        // The inner block closes both streams at its end, which flushes them; the loads below
        // would otherwise risk reading files cut short.
        std::ofstream units(units_path), graphics(graphics_path);
        units << '{';
        graphics << '{';
        const char* actions[] = {"idle_graphic0", "walking_graphic0", "attack_graphic", "dying_graphic", "work_graphic", "carry_graphic"};
        for (int u = 0; u < n; ++u) {
            units << (u ? "," : "") << '"' << u << "\":{\"name\":\"UNIT" << u << "\",\"id\":" << u;
            for (int a = 0; a < 6; ++a) {
                // Gives each unit its own run of six graphic ids: unit 2 gets 12 to 17, and its
                // attack_graphic (a = 2) is 14. The ids run from 0 to 6n - 1 without gaps.
                const int g = u * 6 + a;
                units << ",\"" << actions[a] << "\":" << g;
                // A comma goes before each entry but the first, where g is 0, so the JSON has no
                // trailing comma. The units' ids are separated in the same way.
                graphics << (g ? "," : "") << '"' << g << "\":{\"name\":\"G" << g << "\",\"slp_id\":" << g
                         << ",\"frame_count\":10,\"angle_count\":8,\"layer\":20}";
            }
            units << '}';
        }
        units << '}';
        graphics << '}';
    }
    Quiet quiet;
    for (auto _ : state) {
        Core::ConfigManager cm;
        if (!cm.LoadExtractedData(units_path, graphics_path)) state.SkipWithError("the synthetic tables did not load");
        // Using the loaded manager for one lookup gives the load a visible result; the lookup's
        // cost is counted with it.
        benchmark::DoNotOptimize(cm.GetUnitIdByName("UNIT1"));
    }
    std::remove(units_path.c_str());
    std::remove(graphics_path.c_str());
    // One unit and its six graphics make seven items, so n = 1000 counts 7000 items per iteration.
    state.SetItemsProcessed(state.iterations() * n * 7);
}
BENCHMARK(BM_LoadLargeUnitsAndGraphics)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NameAndGraphicLookups(benchmark::State& state) {
    Quiet quiet;
    Core::ConfigManager cm;
    cm.LoadExtractedData(Sample("units.json"), Sample("graphics.json"));
    cm.LoadAnimations(Sample("animations.json"));
    // The tables are loaded once before the loop, and the reported time is the sum of the three
    // lookups, not the time of one.
    for (auto _ : state) {
        benchmark::DoNotOptimize(cm.GetUnitIdByName("VMBAS"));
        benchmark::DoNotOptimize(cm.GetUnitGraphic("SPRMN", "attack_graphic"));
        benchmark::DoNotOptimize(cm.GetUnitGraphicById(109, "idle_graphic0"));
    }
}
BENCHMARK(BM_NameAndGraphicLookups);

} // namespace
