/*
 * Exercises the interface tables ConfigManager reads from JSON: interface-wide values, one card
 * per unit, the lists of units trained at each place, and help text expanded from labels and
 * figures. The fixture class loads interface.json into a new manager before each of its tests, and
 * some tests then load a second file over it. A good file merges into what is there, while a
 * refused one must leave the earlier tables as they were. Files are written through Scratch where
 * a test needs its own text, and Capture collects the output so that log lines can be compared
 * exactly.
 */
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

struct InterfaceTables : testing::Test {
    ConfigManager cm;
    void SetUp() override {
        // A failing ASSERT leaves only the lambda, so the output checks after it still run.
        const auto o = Capture([&] { ASSERT_TRUE(cm.LoadInterfaceData(Fixture("interface.json"))); });
        EXPECT_EQ(o.out, "[ConfigManager] Loaded interface data for 5 units.\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(InterfaceTables, InterfaceWideValues) {
    EXPECT_EQ(cm.unit_icon_slp, 50730);
    EXPECT_EQ(cm.building_icon_slp, 50706);
    EXPECT_EQ(cm.command_icon_slp, 50721);
    EXPECT_EQ(cm.research_icon_slp, 50729);
    EXPECT_EQ(cm.interface_slp_base, 51100);
    EXPECT_EQ(cm.civ_names, (std::vector<std::string>{"Nature", "Aldermark", ""}));
    EXPECT_EQ(cm.resource_names, (std::array<std::string, 4>{"Food", "Wood", "Gold", "Stone"}));
    // The trailing blank belongs to the label; it separates the word from the figure in expanded
    // help such as "HP 40".
    EXPECT_EQ(cm.LabelFor("hp"), "HP ");
    // Comparing addresses shows that a miss returns the shared kNone itself and not merely an
    // equal text.
    EXPECT_EQ(&cm.LabelFor("nothing"), &ConfigManager::kNone);
}

TEST_F(InterfaceTables, CardFieldsAndShapes) {
    const auto* c = cm.GetUnitInterface(10);
    ASSERT_NE(c, nullptr);
    // Position is the resource number, in the order of resource_names, so this card costs 55 Wood
    // and 20 Stone.
    EXPECT_EQ(c->costs, (std::array<int32_t, 4>{0, 55, 0, 20}));  // a later pair replaces, resource 7 ignored
    EXPECT_EQ(c->outline, (std::array<float, 2>{0.3f, 0.5f}));    // second element first
    EXPECT_EQ(c->stores, (std::array<int32_t, 2>{2, 800}));
    EXPECT_EQ(c->drop_sites, (std::vector<int32_t>{562, 109}));
    EXPECT_EQ(c->work_rate, Core::FromThousandths(12500));
    EXPECT_EQ(c->hp_bar_height, 3.0f);
    EXPECT_EQ(c->obstruction, 2);
    const auto* odd = cm.GetUnitInterface(11);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->stores, (std::array<int32_t, 2>{-1, 0}));
    EXPECT_EQ(odd->outline, (std::array<float, 2>{0.2f, 0.2f}));
    EXPECT_EQ(odd->costs, (std::array<int32_t, 4>{10, 0, 0, 0}));  // an object of pairs; a pair cut short skipped
    EXPECT_EQ(odd->obstruction, 5);
    EXPECT_EQ(odd->unit_class, -1);
    EXPECT_EQ(odd->icon, -1);
    EXPECT_EQ(cm.GetUnitName(7), "Key with a tail");  // "7x" reads as 7
    EXPECT_EQ(cm.GetUnitInterface(8), nullptr);
    EXPECT_EQ(&cm.GetUnitName(8), &ConfigManager::kNone);
}

// Lists are keyed by a card's train_loc. Button decides the order and the id breaks ties; a place
// of -1 gets no list.
TEST_F(InterfaceTables, TrainedAtSortsByButtonThenId) {
    EXPECT_EQ(cm.trained_at.at(12), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(cm.trained_at.at(45), (std::vector<int32_t>{7}));
    EXPECT_EQ(cm.trained_at.count(-1), 0u);
}

// Card 20 moves from place 12 to 45, so it must leave the old list as well as join the new one.
// The key "010" reads as 10 and replaces that card, which stays listed once under 12. The file has
// no civs, so the three names from the first load remain.
TEST_F(InterfaceTables, ASecondLoadReplacesCardsWithoutListingTwice) {
    const std::string path = Scratch(R"({"units": {"20": {"name": "Moved", "train_loc": 45, "button": 9},
                                                  "010": {"name": "Again", "train_loc": 12, "button": 1}}})");
    Capture([&] { ASSERT_TRUE(cm.LoadInterfaceData(path)); });
    EXPECT_EQ(cm.trained_at.at(12), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(cm.trained_at.at(45), (std::vector<int32_t>{7, 20}));
    EXPECT_EQ(cm.GetUnitName(10), "Again");
    EXPECT_EQ(cm.civ_names.size(), 3u);
}

// Known figure tags are replaced, <b> and <i> pass through, and other closed tags vanish. Runs of
// blanks then shrink to one but are not trimmed at the ends, which is why "a <unknown> b" becomes
// "a b". A "<" that is never closed stays as text.
TEST_F(InterfaceTables, ExpandHelp) {
    ConfigManager::HelpValues v;
    // Zero amounts are left out of the cost list, whereas a zero range still prints as "Rng 0".
    v.costs = {50, 0, 25, 0};
    v.hp = 40;
    v.attack = 4;
    v.armor = 1;
    v.pierce_armor = 2;
    v.range = 0;
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"<cost>", "Cost: 50 Food, 25 Gold"},
        {"<hp>|<attack>|<armor>|<piercearmor>|<range>", "HP 40|Atk 4|Arm 1|PArm 2|Rng 0"},
        {"<b>Bold<b> <i>x</i>", "<b>Bold<b> <i>x"},
        {"a <unknown> b", "a b"},
        {"a <> b", "a b"},
        {"1 < 2", "1 < 2"},
        {"  lead   and   inner  ", " lead and inner "},
        {"x<", "x<"},
    };
    for (const Case& c : cases) EXPECT_EQ(cm.ExpandHelp(c.text, v), c.want) << c.text;
    EXPECT_EQ(cm.ExpandHelp("<cost>", ConfigManager::HelpValues{}), "Cost: ");
    EXPECT_EQ(cm.ExpandHelp(cm.GetUnitInterface(10)->help, v), "<b>First<b> Cost: 50 Food, 25 Gold HP 40 <i>x");
}

TEST(InterfaceTablesLoad, MalformedFilesChangeNothing) {
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"no parse", "{\"units\": "},
        {"a label that is a number", "{\"labels\": {\"hp\": 5}}"},
        {"a civ that is a text", "{\"civs\": [\"A\"]}"},
        {"a resource name that is a number", "{\"resource_names\": [1]}"},
        {"icon sheets in a list", "{\"icon_slp\": [1, 2]}"},
        {"a key that is no number", "{\"units\": {\"abc\": {}}}"},
        {"a cost that is a number", "{\"units\": {\"1\": {\"costs\": [5]}}}"},
        {"a cost amount that is a text", "{\"units\": {\"1\": {\"costs\": [[0, \"5\"]]}}}"},
        {"drop sites as an object", "{\"units\": {\"1\": {\"drop_sites\": {\"a\": 1}}}}"},
        {"a name that is a number", "{\"units\": {\"1\": {\"name\": 1}}}"},
        {"an outline with a text", "{\"units\": {\"1\": {\"outline\": [\"a\", 1]}}}"},
        {"a card that is a list", "{\"units\": {\"1\": []}}"},
    };
    ConfigManager cm;
    // Loaded once, before the loop, so every refused file is tried against the same filled tables.
    Capture([&] { ASSERT_TRUE(cm.LoadInterfaceData(Fixture("interface.json"))); });
    for (const Case& c : cases) {
        const std::string path = Scratch(c.text);
        const auto o = Capture([&] { EXPECT_FALSE(cm.LoadInterfaceData(path)) << c.what; });
        // Refused content is reported by the return value alone; only the file that can't be
        // opened, below, prints a line.
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_EQ(cm.unit_interfaces.size(), 5u) << c.what;
        EXPECT_EQ(cm.civ_names.size(), 3u) << c.what;
        EXPECT_EQ(cm.LabelFor("hp"), "HP ") << c.what;
        // The bad cards use id 1, which the fixture lacks, so finding it would mean a half-read
        // card was stored.
        EXPECT_EQ(cm.GetUnitInterface(1), nullptr) << c.what;
    }
    const auto o = Capture([&] { EXPECT_FALSE(cm.LoadInterfaceData(Fixture("none.json"))); });
    EXPECT_EQ(o.err, "[ConfigManager] Failed to open interface data: " + Fixture("none.json") + "\n");
}

TEST(InterfaceTablesLoad, HugeFiguresAreHeldAtTheEdgeOfFloat) {
    // A plain conversion of these is undefined behaviour, which the sanitizer build aborts on.
    ConfigManager cm;
    const std::string path = Scratch(R"({"units": {"1": {"outline": [1e300, -1e300], "hp_bar_height": 1e39}}})");
    Capture([&] { ASSERT_TRUE(cm.LoadInterfaceData(path)); });
    const auto* c = cm.GetUnitInterface(1);
    ASSERT_NE(c, nullptr);
    constexpr float top = std::numeric_limits<float>::max();
    // The pair is swapped as well as clamped: the second element, -1e300, comes first as -top. The
    // height 1e39 is also beyond float's largest value, about 3.4e38.
    EXPECT_EQ(c->outline, (std::array<float, 2>{-top, top}));
    EXPECT_EQ(c->hp_bar_height, top);
}

} // namespace
