/*
 * Loads a terrain fixture into a ConfigManager of the test's own and checks the lookups on it: art
 * by terrain type, terrain by map-script number, script ids by name, and the constants and
 * objects. Each fixture case starts from a fresh load whose summary line is checked first. The
 * last case puts broken documents on top of a good load and demands that the earlier tables stay
 * whole.
 */
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

using Core::ConfigManager;
using Core::TerrainType;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

struct TerrainTables : testing::Test {
    ConfigManager cm;
    void SetUp() override {
        // ASSERT_TRUE leaves only the lambda, so the output checks below still run after a failed
        // load; the fatal failure then makes gtest skip the test body.
        const auto o = Capture([&] { ASSERT_TRUE(cm.LoadTerrainData(Fixture("terrain.json"))); });
        // Forest's SLP has no "slps" member: five terrains by name
        EXPECT_EQ(o.out, "[ConfigManager] Loaded 5 terrains, 2 map objects, 2 map-script constants, 3 random map scripts.\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(TerrainTables, EngineEntries) {
    const auto& grass = cm.GetTerrainArt(TerrainType::Grass1);
    // The entry is compared as a whole, so a wrong value in any compared field shows up.
    EXPECT_EQ(grass, (ConfigManager::TerrainArt{15000, 9, -1, 100, {1, 2, 3}, 0, 40, 1}));
    // Shades of the wrong length copy the minimap colour.
    EXPECT_EQ(cm.GetTerrainArt(TerrainType::Dirt1).minimap_shades, (std::array<int32_t, 3>{130, 130, 130}));
    EXPECT_EQ(cm.GetTerrainArt(TerrainType::Dirt1).frames, 0);
    EXPECT_EQ(cm.GetTerrainArt(TerrainType::MediumWater).minimap_shades, (std::array<int32_t, 3>{17, 17, 17}));
    // An ignored entry must leave no trace: the lookup by type gives default art, and the table by
    // name has no row either.
    EXPECT_EQ(cm.GetTerrainArt(TerrainType::Forest), ConfigManager::TerrainArt{});  // ignored entry
    EXPECT_EQ(cm.terrain_art_by_name.count("Forest"), 0u);
    EXPECT_EQ(cm.terrain_art_by_name.at("PineForest").tree, 348);
    // Lookups must also cope with values that have no art: 23 answers the shared kNone, hence the
    // comparison by address, and 200 reports -1 for its map-script number.
    EXPECT_EQ(&cm.GetTerrainArt(static_cast<TerrainType>(23)), &ConfigManager::TerrainArt::kNone);
    EXPECT_EQ(cm.GetTerrainArt(static_cast<TerrainType>(200)).map_script_number, -1);
}

TEST_F(TerrainTables, MapScriptNumbers) {
    // Ice is a value that neither successful lookup gives, so the checks prove that t was really
    // written.
    TerrainType t = TerrainType::Ice;
    ASSERT_TRUE(cm.TerrainForRmsId(0, t));
    EXPECT_EQ(t, TerrainType::Dirt1);  // "Dirt1" sorts before "Grass1" and claims 0 first
    ASSERT_TRUE(cm.TerrainForRmsId(1, t));
    EXPECT_EQ(t, TerrainType::MediumWater);
    // Set back to Ice so that the check after the two misses shows that a failed lookup leaves t
    // alone.
    t = TerrainType::Ice;
    EXPECT_FALSE(cm.TerrainForRmsId(18, t));  // named entries are not typed
    EXPECT_FALSE(cm.TerrainForRmsId(-1, t));  // Beach has no number
    EXPECT_EQ(t, TerrainType::Ice);
    // Beach does have art and lacks only a number, so the miss above is not due to an absent
    // entry.
    EXPECT_EQ(cm.GetTerrainArt(TerrainType::Beach).slp, 15001);
}

TEST_F(TerrainTables, ScriptsConstantsObjects) {
    // Script names are compared after normalising: "Black Forest" and "black-forest2" both become
    // "blackforest", so they compete for one id and any spelling finds it.
    EXPECT_EQ(cm.RmsScriptId("BLACK FOREST"), 54099);  // "black-forest2" sorts after "Black Forest" and wins
    EXPECT_EQ(cm.RmsScriptId("blackforest"), 54099);
    EXPECT_EQ(cm.RmsScriptId("Arabia"), 54001);
    EXPECT_EQ(cm.RmsScriptId("GoldRush"), 1);  // true counts as 1
    // An unknown script name answers 0.
    EXPECT_EQ(cm.RmsScriptId("Atlantis"), 0);
    EXPECT_EQ(cm.map_script_constants.at("GOLD"), 900);  // the later group wins
    EXPECT_EQ(cm.map_script_constants.at("WATER"), 1);
    EXPECT_EQ(cm.GetObjectArt(831), (ConfigManager::ObjectArt{831, 4479, 7, 1, 0, 0}));
    EXPECT_EQ(cm.GetObjectArt(411), (ConfigManager::ObjectArt{411, 4652, 14, 4, 90, 224}));
    // An object without a row gets -1 for both ids and zeros for the rest.
    EXPECT_EQ(cm.GetObjectArt(5), (ConfigManager::ObjectArt{-1, -1, 0, 0, 0, 0}));
    EXPECT_EQ(cm.gaia_resources.at(831), (ConfigManager::GaiaResource{2, 800}));
    EXPECT_EQ(cm.gaia_resources.at(837), (ConfigManager::GaiaResource{-1, 0}));
    EXPECT_EQ(cm.player_ramps.size(), 7u);
    EXPECT_EQ(cm.player_minimap, (std::vector<int32_t>{255, 191}));
}

TEST(TerrainTablesNames, NormaliseKeepsLettersOnly) {
    // Capitals are lowered, while the space, hyphen, digit, exclamation mark and both bytes of the
    // UTF-8 "é" are dropped.
    EXPECT_EQ(Core::NormaliseScriptName("Team Islands-2\xC3\xA9!"), "teamislands");
    EXPECT_EQ(Core::NormaliseScriptName(""), "");
}

TEST(TerrainTablesLoad, MalformedFilesChangeNothing) {
    struct Case { const char* what; const char* text; };
    // The first text does not parse at all; the others are valid JSON with a wrong type or key at
    // some depth, where a reader that wrote as it went would already have changed something.
    const Case cases[] = {
        {"no parse", "{\"engine\": {"},
        {"engine as a list", "{\"engine\": []}"},
        {"an slp that is a text", "{\"slps\": {\"1\": {}}, \"engine\": {\"Ice\": {\"slp\": \"1\"}}}"},
        {"frames that are a text", "{\"slps\": {\"1\": {\"frames\": \"9\"}}, \"engine\": {\"Ice\": {\"slp\": 1}}}"},
        {"a constant that is a text", "{\"constants\": [{\"A\": \"1\"}]}"},
        {"a constant group that is a number", "{\"constants\": [5]}"},
        {"ramps as an object", "{\"player_ramps\": {\"a\": 1}}"},
        {"a script id that is a text", "{\"scripts\": {\"Arabia\": \"54001\"}}"},
        {"an object key that is no number", "{\"object_art\": {\"tree\": {}}}"},
        {"a gaia amount that is a list", "{\"gaia\": {\"1\": {\"amount\": [1]}}}"},
    };
    ConfigManager cm;
    // The good load comes first, since tables that were empty from the start could not show
    // whether a failed load had cleared them.
    Capture([&] { ASSERT_TRUE(cm.LoadTerrainData(Fixture("terrain.json"))); });
    for (const Case& c : cases) {
        const std::string path = Scratch(c.text);
        const auto o = Capture([&] { EXPECT_FALSE(cm.LoadTerrainData(path)) << c.what; });
        // A malformed document is refused without any output, unlike the missing file at the end,
        // which prints a line.
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_EQ(cm.terrain_art_by_name.size(), 5u) << c.what;
        // Two of the broken texts carry an entry for Ice, which has no art after the good load, so
        // a half-applied document would show here.
        EXPECT_EQ(cm.GetTerrainArt(TerrainType::Ice), ConfigManager::TerrainArt{}) << c.what;
        EXPECT_EQ(cm.map_script_constants.size(), 2u) << c.what;
        EXPECT_EQ(cm.player_ramps.size(), 7u) << c.what;
        EXPECT_EQ(cm.RmsScriptId("Arabia"), 54001) << c.what;
    }
    const auto o = Capture([&] { EXPECT_FALSE(cm.LoadTerrainData(Fixture("none.json"))); });
    EXPECT_EQ(o.err, "[ConfigManager] Failed to open terrain data: " + Fixture("none.json") + "\n");
}

} // namespace
