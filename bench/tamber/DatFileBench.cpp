// Loading and saving a large version-19 rules file (twenty civilisations of 600 unit slots, 3000
// graphics, 500 effects, 800 technologies), compressed as on disk and raw.
#include "deps/tamberutils/src/dat/DatFile.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

using tamber::GameVersion;

// Fills a rules file in memory, then times writing it to a string stream and reading it back from
// one, so no disk access is measured. The filling gives the same contents on each call, with
// zeroed pointers and lists of varying length mixed in, and happens before the timed loops.
// Argument 1 leaves RawMode off and 0 turns it on. The reading side takes over the writer's
// RawMode and game version before it parses.
void fillLarge(tamber::DatFile& f) {
    f.FileVersion = "VER 5.7";
    f.TerrainsUsed1 = 32;
    // The terrain count is static, shared by all restrictions rather than held in f, so it is set
    // before the resize below creates them.
    tamber::TerrainRestriction::setTerrainCount(32);
    f.TerrainRestrictions.resize(30);
    f.FloatPtrTerrainTables.assign(30, 1);
    f.TerrainPassGraphicPointers.assign(30, 1);
    f.PlayerColours.resize(16);
    f.Sounds.resize(700);
    for (size_t i = 0; i < f.Sounds.size(); ++i) {
        f.Sounds[i].Items.resize(3);
        for (auto& item : f.Sounds[i].Items) item.FileName = "s" + std::to_string(i) + ".wav";
    }
    f.Graphics.resize(3000);
    f.GraphicPointers.assign(3000, 1);
    for (size_t i = 0; i < f.Graphics.size(); ++i) {
        tamber::Graphic& g = f.Graphics[i];
        // Slots 9, 19, 29 and so on get a zero pointer, 300 of the 3000; their entries stay in
        // Graphics, so both lists keep the same length and indices.
        if (i % 10 == 9) f.GraphicPointers[i] = 0;
        g.Name = "graphic" + std::to_string(i);
        g.FileName = "g" + std::to_string(i);
        g.AngleCount = 8;
        g.AngleSoundsUsed = i % 4 == 0;
        g.AngleSounds.resize(g.AngleSoundsUsed ? 8 : 0);
        g.Deltas.resize(i % 3);
    }
    f.Effects.resize(500);
    for (auto& e : f.Effects) e.EffectCommands.resize(6);
    f.UnitHeaders.resize(600);
    for (size_t i = 0; i < f.UnitHeaders.size(); ++i) f.UnitHeaders[i].TaskList.resize(i % 5);
    f.Civs.resize(20);
    for (auto& civ : f.Civs) {
        civ.Resources.assign(200, 1.0f);
        civ.UnitPointers.assign(600, 1);
        civ.Units.resize(600);
        for (size_t i = 0; i < civ.Units.size(); ++i) {
            // Types cycle from 10 to 80 by slot: slot 7 gets 80, slot 8 gets 10 again.
            civ.Units[i].Type = static_cast<uint8_t>(10 * (1 + i % 8));
            civ.Units[i].Name = "unit" + std::to_string(i);
            if (i % 7 == 6) civ.UnitPointers[i] = 0;
        }
    }
    f.Techs.resize(800);
    f.TechTree.TechTreeAges.resize(4);
    f.TechTree.BuildingConnections.resize(40);
    f.TechTree.UnitConnections.resize(120);
    f.TechTree.ResearchConnections.resize(150);
    f.setGameVersion(GameVersion::Classic);
}

void BM_SaveRulesFile(benchmark::State& state) {
    tamber::DatFile f;
    fillLarge(f);
    f.RawMode = state.range(0) == 0;
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out(std::ios::binary);
        f.writeObject(out);
        // str() copies the whole output, and that copy is part of the measured time.
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveRulesFile)->Arg(1)->Arg(0)->ArgNames({"compressed"})->Unit(benchmark::kMillisecond);

void BM_LoadRulesFile(benchmark::State& state) {
    tamber::DatFile source;
    fillLarge(source);
    source.RawMode = state.range(0) == 0;
    std::ostringstream out(std::ios::binary);
    source.writeObject(out);
    const std::string bytes = out.str();
    for (auto _ : state) {
        tamber::DatFile f;
        f.RawMode = source.RawMode;
        f.setGameVersion(GameVersion::Classic);
        std::istringstream in(bytes, std::ios::binary);
        f.readObject(in);
        benchmark::DoNotOptimize(f.Civs.data());
    }
    // The rate counts stored bytes, so the compressed figure is per packed byte and does not
    // compare directly with the raw one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadRulesFile)->Arg(1)->Arg(0)->ArgNames({"compressed"})->Unit(benchmark::kMillisecond);

} // namespace
