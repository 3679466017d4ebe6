/*
 * Checks the choice of building art by unit, age and civilisation, and the loading of the tables
 * behind it. A civilisation maps to an architecture code, and the search then walks from the asked
 * age back to earlier ones. At each age the civilisation's own architecture is tried first and the
 * generic art second, and the first hit ends the search. Malformed files must leave both tables as
 * they were.
 */
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

// Each TEST_F gets a newly loaded manager. No unit or graphic data is loaded here, which matters
// for civilisation 0, whose architecture can be derived from that data.
struct BuildingsTables : testing::Test {
    ConfigManager cm;
    void SetUp() override {
        const auto o = Capture([&] { ASSERT_TRUE(cm.LoadBuildingArt(Fixture("buildings.json"))); });
        EXPECT_EQ(o.out, "[ConfigManager] Loaded art for 3 buildings.\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(BuildingsTables, FallsBackToEarlierAgesAndGenericArt) {
    // Damage slots that the file leaves out are -1, so this house has one damage graphic, 5.
    const ConfigManager::BuildingArt house{11, 12, {5, -1, -1}};
    struct Case { const char* what; int32_t unit, age, civ; ConfigManager::BuildingArt want; };
    // Take building 71 at age 3 for civilisation 1: age 3 has nothing, age 2 has generic art with
    // body 22, and the search stops there although the own architecture has body 21 at age 1. An
    // empty BuildingArt is the answer when no age gives a hit.
    const Case cases[] = {
        {"own architecture, same age", 70, 1, 1, house},
        {"own architecture, later age", 70, 4, 1, house},
        {"another architecture, no generic art", 70, 4, 2, {}},
        {"a civ without architecture", 70, 1, 9, {}},
        {"age 0", 70, 0, 1, {}},
        {"a nearer generic age wins over the own architecture", 71, 3, 1, {22, -1, {1, 2, -1}}},
        {"own architecture at its age", 71, 1, 1, {21, -1, {5, 6, 7}}},
        {"generic art for another architecture", 71, 2, 4, {22, -1, {1, 2, -1}}},
        {"keys written 072 and 07", 72, 7, 0, {31, -1, {-1, -1, -1}}},
        {"a huge age", 72, INT32_MAX, 3, {31, -1, {-1, -1, -1}}},
        {"unknown building", 99, 4, 1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cm.GetBuildingArt(c.unit, c.age, c.civ), c.want) << c.what;
    EXPECT_EQ(cm.CivArchitecture(4), "M");
    // The addresses are compared because CivArchitecture returns a reference: an unknown
    // civilisation gets the shared constant itself, not an equal string.
    EXPECT_EQ(&cm.CivArchitecture(0), &ConfigManager::kGeneric);  // no SMIL known: nature stays generic
}

// The unit and graphic data must be in place before the art is loaded, as the architecture of
// civilisation 0 is taken from them.
TEST(BuildingsTablesNature, ArchitectureFromTheLumberCampGraphic) {
    ConfigManager cm;
    Capture([&] {
        ASSERT_TRUE(cm.LoadExtractedData(Fixture("buildings_units.json"), Fixture("buildings_graphics.json")));
        ASSERT_TRUE(cm.LoadBuildingArt(Fixture("buildings.json")));
    });
    EXPECT_EQ(cm.CivArchitecture(0), "W");
    // With "W" known, civilisation 0 at age 2 falls back to the age 1 house, body 11, just as
    // civilisation 1 does.
    EXPECT_EQ(cm.GetBuildingArt(70, 2, 0).body, 11);
    ConfigManager given;
    Capture([&] {
        ASSERT_TRUE(given.LoadExtractedData(Fixture("buildings_units.json"), Fixture("buildings_graphics.json")));
        ASSERT_TRUE(given.LoadBuildingArt(Scratch("{\"civ_arch\": {\"0\": \"E\"}}")));
    });
    // An architecture written in the file wins over the one derived from the graphic.
    EXPECT_EQ(given.CivArchitecture(0), "E");
}

// One filled manager goes through all the faulty files, so a partial write from any of them would
// show in the checks that follow it.
TEST(BuildingsTablesLoad, MalformedFilesChangeNothing) {
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"no parse", "{\"art\": "},
        {"an architecture that is a number", "{\"civ_arch\": {\"1\": 5}}"},
        {"a civ key that is no number", "{\"civ_arch\": {\"x\": \"W\"}}"},
        {"an age that is a list", "{\"art\": {\"70\": [1]}}"},
        {"a damage that is a text", "{\"art\": {\"70\": {\"1\": {\"\": {\"damage\": [\"a\"]}}}}}"},
        {"a body that is a text", "{\"art\": {\"70\": {\"1\": {\"\": {\"body\": \"1\"}}}}}"},
        {"an art entry that is a number", "{\"art\": {\"70\": {\"1\": {\"\": 4}}}}"},
    };
    ConfigManager cm;
    Capture([&] { ASSERT_TRUE(cm.LoadBuildingArt(Fixture("buildings.json"))); });
    for (const Case& c : cases) {
        const std::string path = Scratch(c.text);
        const auto o = Capture([&] { EXPECT_FALSE(cm.LoadBuildingArt(path)) << c.what; });
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_EQ(cm.GetBuildingArt(70, 1, 1).body, 11) << c.what;
        EXPECT_EQ(cm.CivArchitecture(1), "W") << c.what;
        // The table holds 4 entries for 3 buildings, because art is stored by age and architecture
        // as well as by building.
        EXPECT_EQ(cm.building_art.size(), 4u) << c.what;
    }
    // A file that can't be opened is logged by the loader itself, while the malformed ones above
    // fail without a word.
    const auto o = Capture([&] { EXPECT_FALSE(cm.LoadBuildingArt(Fixture("none.json"))); });
    EXPECT_EQ(o.err, "[ConfigManager] Failed to open building art: " + Fixture("none.json") + "\n");
}

} // namespace
