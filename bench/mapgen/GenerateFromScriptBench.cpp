#include "mapgen/Connections.h"
#include "mapgen/MapGenerator.h"
#include "mapgen/RMSParser.h"
#include "bench/SampleData.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "core/Rules.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

bool SampleText(uint32_t id, std::string& text) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/assets/map_scripts/" + std::to_string(id) + ".rms");
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in);
}

void LoadTables() {
    const std::string data = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    std::string reason;
    Core::ConfigManager& cm = Core::ConfigManager::Get();
    cm.LoadTerrainData(data + "terrain.json");
    cm.LoadExtractedData(data + "units.json", data + "graphics.json", &reason);
    cm.LoadInterfaceData(data + "interface.json", &reason);
    cm.LoadAnimations(data + "animations.json", &reason);
    Core::Rules::Load(data + "rules.json", &reason);
}

// The giant map for eight seats from the heaviest sample script: a forest base (a tree on most tiles),
// player lands grown through it, clumps, roads cut between all seats, cliffs and every object kind.
void BM_GenerateFromScript(benchmark::State& state) {
    LoadTables();
    const uint32_t id = static_cast<uint32_t>(state.range(0));
    std::string text;
    SampleText(id, text);
    Core::MapGenConfig config;
    config.playerCount = 8;
    config.players = {1, 2, 3, 4, 5, 6, 7, 8};
    config.teams = {1, 2, 1, 2, 1, 2, 1, 2};
    uint32_t seed = 1;
    const std::shared_ptr<const ECS::Data> data = Bench::DataNow();
    Core::GameSetup setup;  // the world's own players are not the script's: nobody sits down
    setup.map_tiles = 240;
    // The generator's report line would flood the figures.
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    std::freopen("/dev/null", "w", stdout);
    for (auto _ : state) {
        const Core::RMSScript script = Core::RMSParser::Parse(text, seed, SampleText, "bench", {"GIGANTIC_MAP"});
        const auto world = std::make_unique<ECS::Simulation>();
        ECS::Start::ForTest(*world, setup, data);
        benchmark::DoNotOptimize(
            Core::MapGenerator::GenerateFromScript(world->grid, world->registry, seed++, script, config));
    }
    std::fflush(stdout);
    dup2(kept, STDOUT_FILENO);
    close(kept);
}
BENCHMARK(BM_GenerateFromScript)->Arg(54004)->Arg(54001)->Arg(54011)->Unit(benchmark::kMillisecond);

// The route search's worst case: corner to corner of the giant map over mixed prices, so the search
// settles nearly every tile before it reaches the goal.
void BM_ConnectionsWay(benchmark::State& state) {
    LoadTables();
    const std::shared_ptr<const ECS::Data> data = Bench::DataNow();
    Physics::Grid grid;
    grid.data = data.get();
    grid.Resize(240, 240);
    Core::Random random(5);
    const Core::TerrainType kinds[] = {Core::TerrainType::Grass1, Core::TerrainType::Dirt1, Core::TerrainType::Sand,
                                       Core::TerrainType::Forest};
    for (Physics::Tile& t : grid.tiles) t.terrain = kinds[random.NextInt(4)];
    Core::Connections::Figures figures;
    figures.cost[static_cast<size_t>(Core::TerrainType::Dirt1)] = 3;
    figures.cost[static_cast<size_t>(Core::TerrainType::Sand)] = 7;
    figures.cost[static_cast<size_t>(Core::TerrainType::Forest)] = 12;
    for (auto _ : state) benchmark::DoNotOptimize(Core::Connections::Way(grid, figures, {0, 0}, {239, 239}));
}
BENCHMARK(BM_ConnectionsWay)->Unit(benchmark::kMillisecond);

} // namespace
