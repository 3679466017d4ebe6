// Sections over terrains, graphics, sounds, colours and the tech tree, printed from records built here
// and read back with a JSON parser; the expectations come from the records themselves.
#include "tests/tools/tablesmith/Capture.h"
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/Graphic.h"
#include "deps/tamberutils/src/dat/PlayerColour.h"
#include "deps/tamberutils/src/dat/Sound.h"
#include "deps/tamberutils/src/dat/TechTree.h"
#include "deps/tamberutils/src/dat/TerrainBlock.h"
#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

using nlohmann::json;
using tablesmith::Out;
using tablesmith_test::Capture;

namespace {

// Captures what `print` writes and parses it. The syntax check only reports a failure and the
// parse has exceptions turned off, so malformed text gives a discarded value and the test goes on
// to its own checks instead of ending in an exception.
json RecordSectionsParsed(const std::function<void(Out&)>& print) {
    const std::string text = Capture(print);
    EXPECT_TRUE(json::accept(text)) << text;
    return json::parse(text, nullptr, false);
}

// One terrain for each case: 0 has a name and art, 1 has neither, 2 only a name, 3 only art.
TEST(TerrainSection, WritesNamedOrDrawnTerrainsWithAtMostThirtyObjects) {
    tamber::TerrainBlock block;
    block.Terrains.resize(4);
    block.Terrains[0].Name = "grass";
    block.Terrains[0].SLP = 15000;
    block.Terrains[1].SLP = -1;  // no name, no art: left out
    block.Terrains[2].Name = "unused";
    block.Terrains[2].SLP = -1;
    tamber::Terrain& t = block.Terrains[3];
    // Zero is the lowest SLP that counts as art, while -1 means none; this terrain is given no
    // name, so the zero alone must get it written.
    t.SLP = 0;
    t.MinimapColors[0] = 200;
    t.MinimapColors[2] = 255;
    t.IsWater = -1;
    t.Interval = 0.125f;
    // 40 is more than the 30 slots filled below, so the used count alone can't end the list of
    // objects.
    t.NumberOfTerrainUnitsUsed = 40;
    for (int k = 0; k < 30; ++k) {
        // Every third slot (0, 3, up to 27) gets id 0 and must be skipped, which leaves 20 of the
        // 30. Slot 1, for example, holds unit 101 with density 10 and centering 1.
        t.TerrainUnitID[k] = static_cast<int16_t>(k % 3 == 0 ? 0 : 100 + k);
        t.TerrainUnitDensity[k] = static_cast<int16_t>(k * 10);
        t.TerrainUnitCentering[k] = static_cast<int8_t>(k % 2);
    }

    const json doc = RecordSectionsParsed([&](Out& out) { tablesmith::WriteTerrains(out, block); });
    ASSERT_TRUE(doc.is_object());
    // The keys are the terrains' own indices: leaving out 1 does not renumber 2 and 3.
    EXPECT_EQ(doc.size(), 3u);
    EXPECT_FALSE(doc.contains("1"));
    EXPECT_EQ(doc["2"]["name"], "unused");
    const json& w = doc["3"];
    EXPECT_EQ(w["minimap"], json::array({200, 0, 255}));
    EXPECT_EQ(w["is_water"], -1);
    // 0.125 is exact in binary, so the printed value can be compared without a tolerance.
    EXPECT_EQ(w["interval"].get<double>(), 0.125);
    // Oracle: the slots below both the used count and 30 whose id is not zero.
    json objects = json::array();
    for (int k = 0; k < 30; ++k)
        if (t.TerrainUnitID[k] > 0)
            objects.push_back({{"unit", t.TerrainUnitID[k]}, {"density", t.TerrainUnitDensity[k]},
                               {"centering", t.TerrainUnitCentering[k]}});
    EXPECT_EQ(w["objects"], objects);
    EXPECT_EQ(w["objects"].size(), 20u);
}

TEST(TerrainSection, RestrictionFactorsHaveThreeDecimals) {
    // The terrain count is static, shared by all restrictions. It is 3 while the rows are filled
    // and back to 0 before the capture, so the expected rows of three can't take their length from
    // it, and later tests don't inherit it.
    tamber::TerrainRestriction::setTerrainCount(3);
    std::vector<tamber::TerrainRestriction> restrictions(2);
    restrictions[0].PassableBuildableDmgMultiplier = {1.0f, 0.0f, 0.25f};
    restrictions[1].PassableBuildableDmgMultiplier = {std::numeric_limits<float>::quiet_NaN(), 2.5f, 1.0f};
    tamber::TerrainRestriction::setTerrainCount(0);
    EXPECT_EQ(Capture([&](Out& out) { tablesmith::WriteTerrainRestrictions(out, restrictions); }),
              "[[1.000, 0.000, 0.250], [null, 2.500, 1.000]]");
}

// Six graphics with timings at the edges: durations on both sides of half a millisecond, a zero, a
// NaN, and one graphic without art.
std::vector<tamber::Graphic> TimedGraphics() {
    std::vector<tamber::Graphic> graphics(6);
    const float durations[] = {0.0004f, 0.0005f, 0.1f, 0.1f, 0.0f, std::numeric_limits<float>::quiet_NaN()};
    for (size_t i = 0; i < graphics.size(); ++i) {
        graphics[i].SLP = static_cast<int32_t>(1000 + i);
        graphics[i].FrameDuration = durations[i];
        graphics[i].ReplayDelay = -0.25f * static_cast<float>(i);
        // The types run from 250 to 255, the top of the byte's range, and must come out as
        // numbers, not characters.
        graphics[i].SequenceType = static_cast<uint8_t>(250 + i);
    }
    graphics[3].SLP = -1;  // no art: in neither timing section
    graphics[5].ReplayDelay = std::numeric_limits<float>::infinity();
    return graphics;
}

// The milliseconds section also drops durations that come to zero or are NaN: 0.0004 s gives 0.4 +
// 0.5 = 0.9, which truncates to 0, while 0.0005 s gives 1. The sequence section keeps all five
// graphics with art, whatever their duration.
TEST(GraphicSections, TimingInMillisecondsOnlyForGraphicsWithArt) {
    const std::vector<tamber::Graphic> graphics = TimedGraphics();
    EXPECT_EQ(Capture([&](Out& out) { tablesmith::WriteGraphicMs(out, graphics); }), "{\"1\": 1, \"2\": 100}");
    const json sequence = RecordSectionsParsed([&](Out& out) { tablesmith::WriteGraphicSequence(out, graphics); });
    EXPECT_EQ(sequence.size(), 5u);
    EXPECT_FALSE(sequence.contains("3"));
    for (const size_t i : {0u, 1u, 2u, 4u}) {
        // The same single-precision arithmetic as the writer's, truncated toward zero: graphic 1
        // has a delay of -0.25 s, so -250 + 0.5 = -249.5 becomes -249.
        const float delay = graphics[i].ReplayDelay * 1000.0f + 0.5f;
        EXPECT_EQ(sequence[std::to_string(i)], json::array({static_cast<int32_t>(delay), graphics[i].SequenceType}));
    }
    // Graphic 5 stays out of the loop because casting an infinite float to an integer is
    // undefined; the writer has to clamp it to the largest int32.
    EXPECT_EQ(sequence["5"], json::array({INT32_MAX, 255}));
    EXPECT_EQ(Capture([&](Out& out) { tablesmith::WriteGraphicSlps(out, graphics); }), "[1000, 1001, 1002, 1004, 1005]");
}

// A graphic is written when it has a sound, a delta or an angle sound that is in use and has a
// real id. Graphics 0, 1 and 3 each meet one of these; 2 and 4 meet none.
TEST(GraphicSections, MediaOfGraphicsWithSoundsOrDeltas) {
    std::vector<tamber::Graphic> graphics(5);
    graphics[0].SoundID = 7;
    graphics[0].FrameCount = 10;
    graphics[1].Deltas.resize(1);
    graphics[1].Deltas[0].GraphicID = 3;
    graphics[1].Deltas[0].OffsetX = -4;
    graphics[1].Deltas[0].OffsetY = 5;
    graphics[2].AngleSoundsUsed = 1;  // every id -1: the angle sounds don't count
    graphics[2].AngleSounds.resize(2);
    graphics[3].AngleSoundsUsed = 1;
    graphics[3].AngleSounds.resize(2);
    // Only the third frame and sound pair of the second angle is set. The expected text still
    // holds both angles with all three pairs, since the position tells which angle and pair a
    // value belongs to.
    graphics[3].AngleSounds[1].FrameNum3 = 2;
    graphics[3].AngleSounds[1].SoundID3 = 44;
    graphics[4].AngleSounds = graphics[3].AngleSounds;  // not used: nothing to write

    const json media = RecordSectionsParsed([&](Out& out) { tablesmith::WriteGraphicMedia(out, graphics); });
    EXPECT_EQ(media.size(), 3u);
    EXPECT_EQ(media["0"], json::parse(R"({"sound": 7, "frames": 10, "angle_sounds": [], "deltas": []})"));
    // The last number of the row is a delta field left at its default of -1.
    EXPECT_EQ(media["1"]["deltas"], json::parse("[[3, -4, 5, -1]]"));
    EXPECT_FALSE(media.contains("2"));
    EXPECT_EQ(media["3"]["angle_sounds"],
              json::parse("[[[-1, -1], [-1, -1], [-1, -1]], [[-1, -1], [-1, -1], [2, 44]]]"));
    EXPECT_FALSE(media.contains("4"));
}

// Sounds 0 and 2 have no items and are left out; the values not set here show up in the expected
// text as the records' defaults.
TEST(GraphicSections, SoundsWithItemsAndColours) {
    std::vector<tamber::Sound> sounds(3);
    sounds[1].PlayDelay = 2;
    sounds[1].Items.resize(2);
    // An unescaped quote would end the JSON string early.
    sounds[1].Items[0].FileName = "a\"b.wav";
    sounds[1].Items[0].ResourceID = 5001;
    sounds[1].Items[1].Civilization = 3;
    const json doc = RecordSectionsParsed([&](Out& out) { tablesmith::WriteSounds(out, sounds); });
    EXPECT_EQ(doc, json::parse(R"({"1": {"delay": 2, "total": 100, "items": [
        {"resource": 5001, "probability": 100, "civ": -1, "file": "a\"b.wav"},
        {"resource": -1, "probability": 100, "civ": 3, "file": ""}]}})"));
    // Without entries the block layout still writes both of its line breaks, hence the blank line.
    EXPECT_EQ(Capture([](Out& out) { tablesmith::WriteSounds(out, {}); }), "{\n\n  }");

    std::vector<tamber::PlayerColour> colours(1);
    colours[0].ID = 2;
    colours[0].MinimapColor3 = -9;
    EXPECT_EQ(Capture([&](Out& out) { tablesmith::WritePlayerColours(out, colours); }),
              "[{\"id\": 2, \"base\": 0, \"outline\": 0, \"select1\": 0, \"select2\": 0, \"minimap2\": 0, "
              "\"minimap3\": -9}]");
}

TEST(TechTreeSection, NestedLayoutWithLineLedLists) {
    tamber::TechTree tree;
    tree.TotalUnitTechGroups = 3;
    tree.TechTreeAges.resize(1);
    tree.UnitConnections.resize(2);
    tree.setGameVersion(tamber::GameVersion::Classic);
    tree.TechTreeAges[0].ID = 1;
    tree.TechTreeAges[0].Buildings = {109, 12};
    tree.TechTreeAges[0].BuildingsPerZone[0] = -2;
    tree.UnitConnections[1].Units = {4, 5};
    tree.UnitConnections[1].Common.UnitResearch[9] = 77;

    const std::string text = Capture([&](Out& out) { tablesmith::WriteTechTree(out, tree); });
    // The raw text is kept for the layout checks below, so this parses it directly; malformed text
    // throws and fails the test here.
    const json doc = json::parse(text);
    EXPECT_EQ(doc["total_groups"], 3);
    EXPECT_EQ(doc["ages"][0]["buildings"], json::array({109, 12}));
    EXPECT_EQ(doc["ages"][0]["buildings_per_zone"].size(), 10u);
    EXPECT_EQ(doc["ages"][0]["buildings_per_zone"][0], -2);
    EXPECT_EQ(doc["units"][1]["units"], json::array({4, 5}));
    EXPECT_EQ(doc["units"][1]["slot_ids"][9], 77);
    EXPECT_EQ(doc["buildings"], json::array());
    // The frame of the value: members at four spaces, entries at six, empty lists closed on the next line.
    EXPECT_TRUE(text.starts_with("{\n    \"total_groups\": 3,\n    \"ages\": [\n      {\"id\": 1")) << text;
    // The first unit connection was left untouched, so its entry opens with the default id -1.
    EXPECT_NE(text.find("\n    ],\n    \"buildings\": [\n    ],\n    \"units\": [\n      {\"id\": -1"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n    ],\n    \"researches\": [\n    ]\n  }")) << text;
}

} // namespace
