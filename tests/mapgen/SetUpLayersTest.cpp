/*
 * Checks how MapGenerator::SetUpLayers turns terrain restrictions into the passability layers of a
 * grid. Layer 0 is the land, taken from the villagers' restriction or else from restriction 7;
 * other distinct terrain sets of moving units get further layers, and restrictionLayers leads from
 * a restriction to its layer, or to -1. The tables are process-wide, so the fixture loads the
 * sample ones before each test, and LoadFixture swaps in small generated rules and names. After a
 * load the held data has to be renewed and bound to the grid before SetUpLayers runs.
 */
#include "mapgen/MapGenerator.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"

#include "tests/mapgen/ScriptMaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Core::TerrainType;

const std::string kSetUpLayersData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";

// The process id keeps test processes that run side by side from writing to the same file. The
// stream is a temporary, so the file is closed and complete before its path is returned.
std::string Scratch(const std::string& name, const std::string& text) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fm_layers_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

void LoadRulesFile(const std::string& path) {
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ok = Core::Rules::Load(path, &reason);
    // The capture ends before the assertion, which returns at once on failure and would otherwise
    // leave it open.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << reason;
}

void LoadNamesFiles(const std::string& units, const std::string& graphics) {
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadExtractedData(units, graphics, &reason);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << reason;
}

// Sample terrain (map-script numbers), names and rules; other tests of this executable replace tables.
class Layers : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Core::ConfigManager::Get().LoadTerrainData(kSetUpLayersData + "terrain.json"));
        testing::internal::GetCapturedStdout();
        LoadNamesFiles(kSetUpLayersData + "units.json", kSetUpLayersData + "graphics.json");
        LoadRulesFile(kSetUpLayersData + "rules.json");
        // Taken after the loads so that it holds their tables. The grid keeps just a raw pointer,
        // and Held owns what it points to.
        ScriptMaps::Held() = SimTest::DataNow();
        ScriptMaps::Bind(grid);
    }

    // Rules whose restriction r lets units onto map-script terrain numbers `rows[r]` only, and units
    // {restriction, type, speed}; unit 1 is named "VMBAS" when `villager` holds its restriction.
    struct Mover { int restriction, type; double speed; };
    // Writes rules and names as JSON, loads both and binds the grid again; the terrain table stays
    // the sample one. A negative villager leaves out unit 1, and with it the name "VMBAS".
    void LoadFixture(const std::vector<std::vector<int>>& rows, const std::vector<Mover>& movers, int villager) {
        std::string text = "{\"terrain_restrictions\": [";
        for (size_t r = 0; r < rows.size(); ++r) {
            // A row has a 0 or 1 for each terrain number from 0 to 31, so {0, 2, 4} becomes
            // 1,0,1,0,1 and then zeros.
            std::vector<int> row(32, 0);
            for (int n : rows[r]) row[static_cast<size_t>(n)] = 1;
            text += r ? ", [" : "[";
            for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + std::to_string(row[i]);
            text += "]";
        }
        text += "], \"units\": {";
        std::string names = "{";
        for (size_t i = 0; i < movers.size(); ++i) {
            // Movers count from 2, as id 1 is kept for the villager.
            const int id = static_cast<int>(i) + 2;
            text += (i ? ", \"" : "\"") + std::to_string(id) + "\": {\"type\": " + std::to_string(movers[i].type) +
                    ", \"speed\": " + std::to_string(movers[i].speed) +
                    ", \"terrain_restriction\": " + std::to_string(movers[i].restriction) + "}";
        }
        if (villager >= 0) {
            text += std::string(movers.empty() ? "" : ", ") + "\"1\": {\"type\": 70, \"speed\": 0.8, " +
                    "\"terrain_restriction\": " + std::to_string(villager) + "}";
            names += "\"1\": {\"id\": 1, \"name\": \"VMBAS\"}";
        }
        text += "}}";
        names += "}";
        const std::string rules = Scratch("rules.json", text), units = Scratch("units.json", names),
                          graphics = Scratch("graphics.json", "{}");
        LoadRulesFile(rules);
        LoadNamesFiles(units, graphics);
        // The files have been read by now. A failed assertion in a loader returns from that loader
        // alone, so they are removed in that case too.
        std::remove(rules.c_str());
        std::remove(units.c_str());
        std::remove(graphics.c_str());
        ScriptMaps::Held() = SimTest::DataNow();
        ScriptMaps::Bind(grid);
    }

    // The terrain types of map-script number n in the sample terrain table.
    static TerrainType Numbered(int n) {
        TerrainType t = TerrainType::Grass1;
        EXPECT_TRUE(Core::ConfigManager::Get().TerrainForRmsId(n, t)) << n;
        return t;
    }
    // The grid's sets are indexed by TerrainType and not by map-script number, so each number goes
    // through the terrain table first.
    static std::vector<bool> Only(std::vector<int> numbers) {
        std::vector<bool> set(Core::kTerrainTypeCount, false);
        for (int n : numbers) set[static_cast<size_t>(Numbered(n))] = true;
        return set;
    }

    Physics::Grid grid;
};

TEST_F(Layers, SampleRulesGiveLandWaterAndTheOpenSet) {
    Core::MapGenerator::SetUpLayers(grid);
    // Villagers walk everything but deep water, medium water and swamp.
    std::vector<bool> land(Core::kTerrainTypeCount, true);
    land[static_cast<size_t>(TerrainType::DeepWater)] = land[static_cast<size_t>(TerrainType::MediumWater)] =
        land[static_cast<size_t>(TerrainType::Swamp)] = false;
    EXPECT_EQ(grid.landTerrains, land);
    ASSERT_EQ(grid.layerCount, 3);
    ASSERT_EQ(grid.layerTerrains.size(), 3u);
    EXPECT_EQ(grid.layerTerrains[1], std::vector<bool>(Core::kTerrainTypeCount, true));  // restriction 0
    std::vector<bool> water(Core::kTerrainTypeCount, false);
    for (TerrainType t : {TerrainType::DeepWater, TerrainType::MediumWater, TerrainType::ShallowWater, TerrainType::Swamp})
        water[static_cast<size_t>(t)] = true;
    EXPECT_EQ(grid.layerTerrains[2], water);  // the ships' restriction 2
    // Restriction 4 has the ships' set but only buildings and scenery use it: no layer.
    EXPECT_EQ(grid.restrictionLayers, (std::vector<int8_t>{1, -1, 2, -1, -1, -1, -1, 0}));

    // Once the tiles follow, a ship enters deep water and a villager does not.
    grid.Resize(4, 1);
    grid.SetTerrain(2, 0, TerrainType::DeepWater);
    // Needed after the terrain edit, so that the passability asked for below follows the new tile.
    grid.WalkabilityChanged();
    const uint8_t ship = Physics::LayerByte(grid.LayerOf(2), 0);
    EXPECT_TRUE(grid.Passable(ship, 2, 0));
    // Tile 1 keeps the terrain Resize gave it, so the ship is tested on both sides of its set.
    EXPECT_FALSE(grid.Passable(ship, 1, 0));
    EXPECT_FALSE(grid.Passable(Physics::LayerByte(0, 0), 2, 0));

    // A second run changes nothing.
    const std::vector<std::vector<bool>> sets = grid.layerTerrains;
    const std::vector<int8_t> table = grid.restrictionLayers;
    Core::MapGenerator::SetUpLayers(grid);
    EXPECT_EQ(grid.layerTerrains, sets);
    EXPECT_EQ(grid.restrictionLayers, table);
    EXPECT_EQ(grid.layerCount, 3);
}

// The mover shares restriction 3 with the villager and so uses layer 0, which leaves a single
// layer. Restriction 7 has a set of its own here to show that it is ignored once villagers are
// named.
TEST_F(Layers, VillagersRestrictionMakesTheLand) {
    LoadFixture({{0}, {1}, {2}, {0, 2, 4}, {}, {}, {}, {0, 6}}, {{3, 70, 1.0}}, 3);
    Core::MapGenerator::SetUpLayers(grid);
    EXPECT_EQ(grid.landTerrains, Only({0, 2, 4}));
    EXPECT_EQ(grid.layerCount, 1);
    EXPECT_EQ(grid.restrictionLayers[3], 0);
    EXPECT_EQ(grid.restrictionLayers[7], -1);
}

// The same rules without the named villager: restriction 7 becomes the land though no unit uses
// it, and the mover's set {0, 2, 4} now needs layer 1.
TEST_F(Layers, WithoutVillagersRestrictionSevenMakesTheLand) {
    LoadFixture({{0}, {1}, {2}, {0, 2, 4}, {}, {}, {}, {0, 6}}, {{3, 70, 1.0}}, -1);
    Core::MapGenerator::SetUpLayers(grid);
    EXPECT_EQ(grid.landTerrains, Only({0, 6}));
    EXPECT_EQ(grid.restrictionLayers[7], 0);
    ASSERT_EQ(grid.layerCount, 2);
    EXPECT_EQ(grid.layerTerrains[1], Only({0, 2, 4}));
    EXPECT_EQ(grid.restrictionLayers[3], 1);
}

TEST_F(Layers, OneLayerPerDistinctMoverSetAndAtMostEight) {
    // Restrictions 0-9 each one terrain; 10 repeats 1; 11 is only a still unit's; 12 the villagers'.
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < 10; ++r) rows.push_back({r});
    rows.push_back({1});
    rows.push_back({11});
    rows.push_back({0, 1, 2});
    std::vector<Mover> movers;
    // Types 70 and 50 alternate, and both count as movers: restriction 1, used by a type 50 unit,
    // gets layer 2.
    for (int r = 0; r < 11; ++r) movers.push_back({r, r % 2 ? 50 : 70, 1.0});
    movers.push_back({11, 70, 0.0});
    movers.push_back({11, 80, 0.0});
    movers.push_back({40, 70, 1.0});  // a restriction past the table is passed over
    LoadFixture(rows, movers, 12);
    Core::MapGenerator::SetUpLayers(grid);

    // The land and seven mover sets fill the eight layers. Restrictions 7, 8 and 9 come too late
    // and get -1, while 10 still shares layer 2 because its set equals that of restriction 1. The
    // villagers' restriction 12 has layer 0 although it is last in the table.
    ASSERT_EQ(grid.layerCount, 8);
    EXPECT_EQ(grid.restrictionLayers,
              (std::vector<int8_t>{1, 2, 3, 4, 5, 6, 7, -1, -1, -1, 2, -1, 0}));
    EXPECT_EQ(grid.landTerrains, Only({0, 1, 2}));
    // Layers after the land follow the order of the restrictions, so layer 3 holds the set of
    // restriction 2, which is terrain 2 alone.
    for (int layer = 1; layer < 8; ++layer)
        EXPECT_EQ(grid.layerTerrains[static_cast<size_t>(layer)], Only({layer - 1})) << layer;
}

} // namespace
