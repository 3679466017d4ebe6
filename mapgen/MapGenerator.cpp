#include "mapgen/MapGenerator.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"

namespace Core::MapGenerator {

std::vector<bool> TerrainSetOf(int32_t restriction) {
    const std::vector<std::vector<int32_t>>& table = Rules::Get().terrain_restrictions;
    const ConfigManager& config = ConfigManager::Get();
    const std::vector<int32_t>* row =
        restriction >= 0 && static_cast<size_t>(restriction) < table.size() ? &table[static_cast<size_t>(restriction)]
                                                                              : nullptr;
    std::vector<bool> set(kTerrainTypeCount, true);
    for (int t = 0; t < kTerrainTypeCount; ++t) {
        const int32_t number = config.GetTerrainArt(static_cast<TerrainType>(t)).map_script_number;
        if (number < 0) continue;
        set[static_cast<size_t>(t)] =
            row && static_cast<size_t>(number) < row->size() && (*row)[static_cast<size_t>(number)] > 0;
    }
    return set;
}

void SetUpLayers(Physics::Grid& grid) {
    const Rules::Tables& rules = Rules::Get();
    const size_t restrictions = rules.terrain_restrictions.size();

    int32_t land = kFallbackLandRestriction;
    if (const Rules::UnitRules* villager = Rules::Unit(ConfigManager::Get().GetUnitIdByName("VMBAS")))
        land = villager->terrain_restriction;

    std::vector<std::vector<bool>> sets{TerrainSetOf(land)};
    std::vector<int8_t> layerOf(restrictions, -1);
    if (land >= 0 && static_cast<size_t>(land) < restrictions) layerOf[static_cast<size_t>(land)] = 0;

    std::vector<bool> moves(restrictions, false);
    for (const Rules::UnitRules& unit : rules.units) {
        if (!unit.present || unit.speed.raw <= 0 || (unit.type != 70 && unit.type != 50)) continue;
        if (unit.terrain_restriction >= 0 && static_cast<size_t>(unit.terrain_restriction) < restrictions)
            moves[static_cast<size_t>(unit.terrain_restriction)] = true;
    }
    for (size_t r = 0; r < restrictions; ++r) {
        if (!moves[r] || layerOf[r] != -1) continue;
        const std::vector<bool> set = TerrainSetOf(static_cast<int32_t>(r));
        size_t layer = 0;
        while (layer < sets.size() && sets[layer] != set) ++layer;
        if (layer == sets.size()) {
            if (sets.size() >= static_cast<size_t>(Physics::kMaxLayers)) continue;
            sets.push_back(set);
        }
        layerOf[r] = static_cast<int8_t>(layer);
    }

    grid.layerCount = static_cast<int>(sets.size());
    grid.landTerrains = sets[0];
    grid.layerTerrains = sets;
    grid.restrictionLayers = layerOf;
}

} // namespace Core::MapGenerator
