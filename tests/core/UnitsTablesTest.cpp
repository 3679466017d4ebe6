/*
 * Checks how ConfigManager turns a units file and a graphics file into lookups by name, by id and
 * by action key, and what a failed load leaves behind. The fixture loads the sample pair before
 * each test and captures what is printed, so those tests start from filled tables and depend on
 * the exact members of the sample files. The UnitsTablesLoad tests make their own manager and
 * mostly feed it JSON written to scratch files.
 */
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

struct UnitsTables : testing::Test {
    ConfigManager cm;
    void SetUp() override {
        // A failed ASSERT_TRUE returns only from the lambda, so the two output checks still run;
        // gtest then skips the test body, because the failure was a fatal one.
        const auto o = Capture([&] { ASSERT_TRUE(cm.LoadExtractedData(Fixture("units.json"), Fixture("graphics.json"))); });
        // The 7 counts the members of the file, not table slots: three canonical keys plus "07",
        // "+8", "-2" and "x", while graphic_table ends up with 6 slots.
        EXPECT_EQ(o.out, "[ConfigManager] Loaded authentic dat files: 12 units, 7 graphics.\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(UnitsTables, NamesFindTheFirstKeyInByteOrder) {
    struct Case { const char* name; int32_t id; };
    const Case cases[] = {
        {"TWIN", 10},      // "10" sorts before "9"
        {"LANCE_NN", 40},
        {"LANCE", 100},    // "100" sorts before "40", so the shorter name is taken already
        {"PIKE_NN", 50},
        {"PIKE", 50},      // "50" before "60": the alias of PIKE_NN stays
        {"SHIFTED", 6},    // the member's "id", not its key
        {"SEVEN", 7},
        {"", -1},
        {"NOBODY", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(cm.GetUnitIdByName(c.name), c.id) << c.name;
}

TEST_F(UnitsTables, IdsAreLookedUpByTheirDecimalKey) {
    // Two units are called TWIN: the name leads to 10, yet id 9 still leads to its own unit.
    EXPECT_EQ(cm.GetUnitDatName(9), "TWIN");
    EXPECT_EQ(cm.GetUnitDatName(7), "");  // the key is "07"
    EXPECT_EQ(cm.GetUnitDatName(13), "");
    EXPECT_EQ(cm.GetUnitDatName(-1), "");
    EXPECT_EQ(cm.GetUnitGraphicById(7, "idle_graphic0"), ConfigManager::UnitGraphic{});
}

TEST_F(UnitsTables, GraphicTableTakesCanonicalKeysOnly) {
    // The size is the highest canonical key plus one, 5 + 1 = 6. It is asserted because the lines
    // below index the table directly.
    ASSERT_EQ(cm.graphic_table.size(), 6u);  // members 0, 3 and 5; "07", "+8", "-2", "x" do not count
    EXPECT_EQ(cm.graphic_table[0], (ConfigManager::UnitGraphic{0, 1000, 10, 8, 20}));
    EXPECT_EQ(cm.graphic_table[3], (ConfigManager::UnitGraphic{3, -1, 0, 0, 2}));  // 2.9 truncated
    // The gaps between the keys hold default graphics, so a graphic id can serve as the index.
    for (int g : {1, 2, 4}) EXPECT_EQ(cm.graphic_table[g], ConfigManager::UnitGraphic{}) << g;
    // The name map stores the key as text and takes in keys the table refuses.
    EXPECT_EQ(cm.graphic_keys_by_name.at("G_LEADING_ZERO"), "07");
    EXPECT_EQ(cm.graphic_keys_by_name.at("G_FIVE"), "3");  // "3" before "5"
}

TEST_F(UnitsTables, ActionGraphics) {
    const ConfigManager::UnitGraphic five{5, 1005, 6, 1, 5};
    // Graphic 5 is the last slot, so this is the highest reference that still resolves; the next
    // line takes one past it.
    EXPECT_EQ(cm.GetUnitGraphicById(9, "idle_graphic0"), five);
    EXPECT_EQ(cm.GetUnitGraphicById(5, "idle_graphic0"), ConfigManager::UnitGraphic{});   // graphic 6 = table size
    EXPECT_EQ(cm.GetUnitGraphicById(5, "walking_graphic0"), ConfigManager::UnitGraphic{}); // negative
    EXPECT_EQ(cm.GetUnitGraphicById(5, "dying_graphic"), ConfigManager::UnitGraphic{});    // a text
    EXPECT_EQ(cm.GetUnitGraphicById(9, "no_such_key"), ConfigManager::UnitGraphic{});
    // By name the first TWIN, unit 10, answers with graphic 0; by id, unit 9 gave graphic 5 above.
    EXPECT_EQ(cm.GetUnitGraphic("TWIN", "idle_graphic0").id, 0);
    // Attack, work and carry come from animations.json only.
    EXPECT_EQ(cm.GetUnitGraphic("LANCE_NN", "attack_graphic"), ConfigManager::UnitGraphic{});
    // These maps go from unit id to graphic id, and 40 is LANCE_NN. Graphic 0 is a real graphic
    // and must not be taken for a missing one, whereas -1 gives the default.
    cm.attack_graphics[40] = 0;
    cm.work_graphics[40] = -1;
    EXPECT_EQ(cm.GetUnitGraphic("LANCE_NN", "attack_graphic").id, 0);
    EXPECT_EQ(cm.GetUnitGraphic("LANCE_NN", "work_graphic"), ConfigManager::UnitGraphic{});
    EXPECT_EQ(cm.GetUnitGraphicById(40, "attack_graphic").id, 5);  // by id the document answers
}

TEST_F(UnitsTables, SlpForMapNames) {
    EXPECT_EQ(cm.GetSlpIdForUnitName("STONE"), 1005);
    EXPECT_EQ(cm.GetSlpIdForUnitName("VILLAGER"), 1000);
    EXPECT_EQ(cm.GetSlpIdForUnitName("STONM"), 1005);
    EXPECT_EQ(cm.GetSlpIdForUnitName("FORAGE"), -1);
    ConfigManager empty;
    // With nothing loaded GOLD still has a built-in answer, but VILLAGER has none.
    EXPECT_EQ(empty.GetSlpIdForUnitName("GOLD"), 4479);
    EXPECT_EQ(empty.GetSlpIdForUnitName("VILLAGER"), -1);
}

TEST(UnitsTablesLoad, MissingFileIsNamed) {
    ConfigManager cm;
    const std::string missing = Fixture("no-such-units.json");
    // Starts as the opposite of what is expected, so the check proves that the load returned
    // false.
    bool ok = true;
    const auto o = Capture([&] { ok = cm.LoadExtractedData(missing, Fixture("graphics.json")); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("Failed to open extracted json files.\n"), std::string::npos);
    EXPECT_NE(o.err.find(missing), std::string::npos);
}

TEST(UnitsTablesLoad, MalformedFilesFailQuietlyAndKeepTheFirstLoad) {
    struct Case { const char* what; const char* units; const char* graphics; };
    // Each row breaks one file and leaves the other an empty object or a harmless one, so the
    // failure can only come from the named cause. 4294967296 is 2^32, which would turn into 0 if
    // it were cut to 32 bits.
    const Case cases[] = {
        {"units do not parse", "{\"1\": ", "{}"},
        {"graphics do not parse", "{}", "[1, 2"},
        {"units are a list", "[]", "{}"},
        {"a unit is a number", "{\"1\": 5}", "{}"},
        {"a name is a number", "{\"1\": {\"name\": 5}}", "{}"},
        {"an id is a text", "{\"1\": {\"name\": \"A\", \"id\": \"1\"}}", "{}"},
        {"an id past i32", "{\"1\": {\"name\": \"A\", \"id\": 4294967296}}", "{}"},
        {"a huge fraction", "{\"1\": {\"name\": \"A\", \"id\": 1e300}}", "{}"},
        {"a graphic id past the cap", "{}", "{\"65536\": {\"slp_id\": 1}}"},
        {"a graphic id past i32", "{}", "{\"99999999999\": {\"slp_id\": 1}}"},
        {"slp is a text", "{}", "{\"1\": {\"slp_id\": \"7\"}}"},
        {"a graphic is a list", "{}", "{\"1\": [1]}"},
    };
    // One manager serves all the rows, so a row that damaged the tables would also show in the
    // rows after it.
    ConfigManager cm;
    Capture([&] { ASSERT_TRUE(cm.LoadExtractedData(Fixture("units.json"), Fixture("graphics.json"))); });
    for (const Case& c : cases) {
        const std::string u = Scratch(c.units, "u"), g = Scratch(c.graphics, "g");
        bool ok = true;
        std::string why;
        // With a string for the reason the load prints nothing; without one, as in
        // MissingFileIsNamed, the message goes to the error stream.
        const auto o = Capture([&] { ok = cm.LoadExtractedData(u, g, &why); });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_EQ(cm.GetUnitIdByName("TWIN"), 10) << c.what;
        EXPECT_EQ(cm.graphic_table.size(), 6u) << c.what;
    }
}

TEST(UnitsTablesLoad, TheCapItselfIsAccepted) {
    ConfigManager cm;
    const std::string u = Scratch("{}", "u"), g = Scratch("{\"65535\": {\"slp_id\": 3}}", "g");
    Capture([&] { ASSERT_TRUE(cm.LoadExtractedData(u, g)); });
    // Key 65535 needs 65535 + 1 slots, one key below the 65536 refused above.
    ASSERT_EQ(cm.graphic_table.size(), 65536u);
    EXPECT_EQ(cm.graphic_table[65535].slp, 3);
}

TEST(UnitsTablesLoad, DeepNestingIsNoCrash) {
    ConfigManager cm;
    // 100000 nested lists would exhaust the stack of a parser that recurses once per level. They
    // sit under a key of the unit, so the load has to get through them and still succeed.
    const std::string deep = "{\"1\": {\"name\": \"A\", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}}";
    const std::string u = Scratch(deep, "u"), g = Scratch("{}", "g");
    bool ok = false;
    Capture([&] { ok = cm.LoadExtractedData(u, g); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(cm.GetUnitIdByName("A"), -1);  // no "id"
    EXPECT_EQ(cm.GetUnitGraphicById(1, "x"), ConfigManager::UnitGraphic{});
}

TEST(UnitsTablesLoad, GetIsOneObject) { EXPECT_EQ(&ConfigManager::Get(), &ConfigManager::Get()); }

} // namespace
