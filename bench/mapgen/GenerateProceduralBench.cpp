/*
 * Times the procedural generator on a 240 x 240 map for eight players: the tables are loaded once,
 * then each pass starts a new simulation and generates into its grid and registry.
 */
#include "mapgen/MapGenerator.h"

#include "bench/SampleData.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The largest built-in map with every seat taken, on the sample data.
void BM_GenerateProcedural(benchmark::State& state) {
    const std::string data = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    std::string reason;
    Core::ConfigManager::Get().LoadTerrainData(data + "terrain.json");
    Core::ConfigManager::Get().LoadExtractedData(data + "units.json", data + "graphics.json", &reason);
    Core::Rules::Load(data + "rules.json", &reason);
    Core::MapGenConfig config;
    config.width = 240;
    config.height = 240;
    config.playerCount = 8;
    uint32_t seed = 1;
    const std::shared_ptr<const ECS::Data> tables = Bench::DataNow();
    Core::GameSetup setup;  // the world's own players are not the generator's: nobody sits down
    setup.map_tiles = 240;
    for (auto _ : state) {
        // The world is built and started inside the timed loop, so the figure holds that cost too;
        // a new one each pass keeps the last map's entities out of the next.
        const auto world = std::make_unique<ECS::Simulation>();
        ECS::Start::ForTest(*world, setup, tables);
        // The seed runs 1, 2, 3 and so on, so the time is a mean over different maps.
        benchmark::DoNotOptimize(Core::MapGenerator::GenerateProcedural(world->grid, world->registry, seed++, config));
    }
}
BENCHMARK(BM_GenerateProcedural)->Unit(benchmark::kMillisecond);

} // namespace
