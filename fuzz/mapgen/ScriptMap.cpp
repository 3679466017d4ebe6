// Script texts all the way to a map: byte 0 gives the seats (0-8, beyond counted too), byte 1 the map
// side (12 to 43 tiles), the rest is the script, which may include the sample definitions (54000) or
// any other sample text. Run from the repository's root (scripts/fuzz.sh does): the sample tables are
// read from assets/. Checks that every start, object and piece stands on the map and that the tile
// flags stay flags.
#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "mapgen/MapGenerator.h"
#include "mapgen/RMSParser.h"
#include "sim/movement/Navigation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

bool SampleText(uint32_t id, std::string& text) {
    std::ifstream in("assets/map_scripts/" + std::to_string(id) + ".rms");
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in);
}

bool Loaded() {
    static const bool loaded = [] {
        const std::string data = "assets/extracted_data/";
        Core::ConfigManager& cm = Core::ConfigManager::Get();
        bool ok = cm.LoadExtractedData(data + "units.json", data + "graphics.json");
        ok = ok && cm.LoadTerrainData(data + "terrain.json") && cm.LoadInterfaceData(data + "interface.json");
        ok = ok && cm.LoadAnimations(data + "animations.json") && Core::Rules::Load(data + "rules.json");
        return ok;
    }();
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(Loaded());
    if (size < 2) return 0;
    Core::MapGenConfig config;
    config.playerCount = data[0] % 12;
    for (uint8_t p = 1; p <= 8 && p <= config.playerCount; ++p) {
        config.players.push_back(p);
        config.teams.push_back(static_cast<uint8_t>(p % 3));
    }
    const int side = 12 + data[1] % 32;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const Core::RMSScript script = Core::RMSParser::Parse(text, size, SampleText, "fuzz", {"TINY_MAP"});
    Physics::Grid grid;
    ECS::Registry registry;
    Check(grid.Resize(side, side));
    std::fflush(stdout);
    const auto starts = Core::MapGenerator::GenerateFromScript(grid, registry, static_cast<uint32_t>(size), script, config);
    Check(starts.size() == static_cast<size_t>(std::min(config.playerCount, 8)));
    for (const auto& [x, y] : starts) Check(grid.OnMap(x, y));
    registry.Storage<ECS::Components::Transform>().Each([&](ECS::Entity, const ECS::Components::Transform& t) {
        Check(t.position.x.raw >= 0 && t.position.y.raw >= 0);
        Check(t.position.x.Whole() < side && t.position.y.Whole() < side);
    });
    for (const Physics::Tile& t : grid.tiles) Check(Physics::TileProblem(t) == nullptr);
    return 0;
}
