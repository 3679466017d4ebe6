// shadows.json and animations.json.
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

// Checks that a key is read only up to where its leading integer ends, so "12" and "12.5" both
// land on 12 and the one read last keeps the entry. The log line counts the three entries left in
// the table (12, 30 and 40), not the keys in the file.
TEST(ShadowsTables, KeysReadAsLeadingIntegersLaterWins) {
    ConfigManager cm;
    // An ASSERT that fails inside the lambda returns from the lambda alone. The test body goes on,
    // and the checks below it then report what is missing.
    const auto o = Capture([&] { ASSERT_TRUE(cm.LoadShadows(Fixture("shadows.json"))); });
    EXPECT_EQ(o.out, "[ConfigManager] Loaded 3 shadow graphics.\n");
    EXPECT_EQ(cm.shadow_graphics.at(12), 7);  // "12.5" sorts after "12"
    EXPECT_EQ(cm.shadow_graphics.at(40), 41); // a leading blank is allowed
    EXPECT_EQ(cm.shadow_graphics.at(30), 31);
}

// A unit may fill some of the tables and be absent from others, so each table is checked by
// itself: unit 7 has a work range but no work graphic.
TEST(AnimationsTables, UnitsAndGraphics) {
    ConfigManager cm;
    const auto o = Capture([&] { ASSERT_TRUE(cm.LoadAnimations(Fixture("animations.json"))); });
    EXPECT_EQ(o.out, "[ConfigManager] Loaded 4 attack graphics, 5 animation timings.\n");
    EXPECT_EQ(cm.attack_graphics.at(100), -1);  // listed without "attack"
    EXPECT_EQ(cm.work_graphics.at(100), 5);
    EXPECT_EQ(cm.work_graphics.count(7), 0u);
    // Graphic 0 is a real id and is stored as such; only -1 stands for none.
    EXPECT_EQ(cm.carry_graphics.at(40), 0);
    // Ranges are held with 32 fraction bits, so 0x180000000 / 2^32 is 1.5.
    EXPECT_EQ(cm.work_ranges.at(40).raw, 0x180000000ll);
    EXPECT_EQ(cm.work_ranges.at(7), Core::FromThousandths(1));
    EXPECT_EQ(cm.work_ranges.at(8), Core::FromThousandths(-1));

    // The second argument is the caller's default. Graphic 0 has a stored time of 70, which wins
    // over the 100 passed in.
    EXPECT_EQ(cm.GetFrameMs(0, 100), 70);
    EXPECT_EQ(cm.GetFrameMs(5, 100), 100);  // 0 takes the default
    EXPECT_EQ(cm.GetFrameMs(6, 80), 80);    // so does a negative value
    EXPECT_EQ(cm.GetFrameMs(99, 33), 33);
    // Unlike frame times, negative replay values are kept as they were read and are not swapped
    // for a default.
    EXPECT_EQ(cm.animation_replays.at(5), (ConfigManager::AnimationReplay{1000, 0}));
    EXPECT_EQ(cm.animation_replays.at(6), (ConfigManager::AnimationReplay{0, -1}));
    EXPECT_EQ(cm.animation_replays.at(10), (ConfigManager::AnimationReplay{-5, 1}));
    EXPECT_EQ(cm.animation_replays.count(9), 0u);
}

// The unit and graphic data are loaded first and the animation tables after them, then
// GetUnitGraphic is asked by unit name to show that it draws on both loads.
TEST(AnimationsTables, LiveActionGraphicsReachGetUnitGraphic) {
    ConfigManager cm;
    Capture([&] {
        ASSERT_TRUE(cm.LoadExtractedData(Fixture("units.json"), Fixture("graphics.json")));
        ASSERT_TRUE(cm.LoadAnimations(Fixture("animations.json")));
    });
    // An id of 0 must come back as a graphic; a lookup that took 0 for "none" would fail here.
    EXPECT_EQ(cm.GetUnitGraphic("LANCE_NN", "attack_graphic").id, 0);
    EXPECT_EQ(cm.GetUnitGraphic("LANCE_NN", "work_graphic").id, 5);
    EXPECT_EQ(cm.GetUnitGraphic("LANCE", "work_graphic").id, 5);   // unit 100
    EXPECT_EQ(cm.GetUnitGraphic("LANCE", "attack_graphic"), ConfigManager::UnitGraphic{});  // -1 kept
    EXPECT_EQ(cm.GetUnitGraphic("TWIN", "attack_graphic"), ConfigManager::UnitGraphic{});   // not listed
}

// An empty "units" or "graphics" object is accepted, but an absent one makes the load fail. The
// load works through the file as it goes, so a failure does not undo the units already stored.
TEST(AnimationsTables, BothMembersAreRequired) {
    ConfigManager cm;
    const auto empty = Capture([&] { ASSERT_TRUE(cm.LoadAnimations(Scratch("{\"units\": {}, \"graphics\": {}}"))); });
    EXPECT_EQ(empty.out, "[ConfigManager] Loaded 0 attack graphics, 0 animation timings.\n");
    const std::string path = Scratch("{\"units\": {\"3\": {\"attack\": 4}}}", "g");
    const auto absent = Capture([&] { EXPECT_FALSE(cm.LoadAnimations(path)); });
    EXPECT_EQ(absent.err, "[ConfigManager] " + path + ": the file has no \"graphics\"; what was read before it stays\n");
    EXPECT_EQ(cm.attack_graphics.at(3), 4);  // read before the fault
}

// Each loader has its own wording for a file it can't open, and sends it to the error stream along
// with a false result.
TEST(AnimationsTables, MissingFilesAreNamed) {
    ConfigManager cm;
    const std::string missing = Fixture("none.json");
    const auto a = Capture([&] { EXPECT_FALSE(cm.LoadAnimations(missing)); });
    const auto s = Capture([&] { EXPECT_FALSE(cm.LoadShadows(missing)); });
    EXPECT_EQ(a.err, "[ConfigManager] Failed to open animations: " + missing + "\n");
    EXPECT_EQ(s.err, "[ConfigManager] Failed to open shadow map: " + missing + "\n");
}

// Each case holds one faulty text for each loader. Both are loaded over tables that are already
// filled, which shows that a fault leaves earlier entries in place. The i32 cases use 3000000000
// because the largest key that fits is 2147483647.
TEST(AnimationsTables, MalformedFilesStopBeforeTheirFaultAndSaySo) {
    struct Case { const char* what; const char* shadows; const char* animations; };
    const Case cases[] = {
        {"no parse", "{\"1\": 2", "{\"units\": {"},
        {"wrong top level", "[1]", "[]"},
        {"a text value", "{\"1\": \"2\"}", "{\"units\": {\"1\": {\"attack\": \"2\"}}}"},
        {"a key that is no number", "{\"a\": 2}", "{\"graphics\": {\"a\": {\"frame_ms\": 1}}}"},
        {"a key past i32", "{\"3000000000\": 2}", "{\"units\": {\"-3000000000\": {}}}"},
        {"members of the wrong shape", "{\"1\": [2]}", "{\"units\": [], \"graphics\": {}}"},
        {"a record that is a number", "{\"1\": null}", "{\"graphics\": {\"1\": 5}}"},
        {"a range that is a text", "{\"1\": {}}", "{\"units\": {\"1\": {\"work_range\": \"far\"}}}"},
    };
    // The same manager serves all the cases, so an entry that slipped in during one case would
    // also upset the sizes checked in the later ones.
    ConfigManager cm;
    Capture([&] {
        ASSERT_TRUE(cm.LoadShadows(Fixture("shadows.json")));
        ASSERT_TRUE(cm.LoadAnimations(Fixture("animations.json")));
    });
    for (const Case& c : cases) {
        // Both files are in use at the same time, so they are given different tags.
        const std::string s = Scratch(c.shadows, "s"), a = Scratch(c.animations, "a");
        const auto o = Capture([&] {
            EXPECT_FALSE(cm.LoadShadows(s)) << c.what;
            EXPECT_FALSE(cm.LoadAnimations(a)) << c.what;
        });
        // Each fault sits before anything new, so the tables keep their sizes; each file gets one line.
        EXPECT_EQ(o.out, "") << c.what;
        // The cut falls just after the first newline, giving the shadow message and then the
        // animation message. With no newline at all, npos + 1 wraps to 0, first is empty and the
        // prefix check below fails instead of substr throwing.
        const size_t cut = o.err.find('\n') + 1;
        const std::string first = o.err.substr(0, cut), second = o.err.substr(cut);
        // rfind with position 0 can match only at the start, so a result of 0 means that the line
        // begins with this prefix.
        EXPECT_EQ(first.rfind("[ConfigManager] " + s + ": ", 0), 0u) << c.what << ": " << first;
        EXPECT_EQ(second.rfind("[ConfigManager] " + a + ": ", 0), 0u) << c.what << ": " << second;
        for (const std::string& line : {first, second})
            EXPECT_TRUE(line.ends_with("; what was read before it stays\n")) << c.what << ": " << line;
        // These are the sizes the two good fixtures left behind: 3 shadows, 4 attack graphics and
        // 5 timings.
        EXPECT_EQ(cm.shadow_graphics.size(), 3u) << c.what;
        EXPECT_EQ(cm.attack_graphics.size(), 4u) << c.what;
        EXPECT_EQ(cm.frame_durations.size(), 5u) << c.what;
    }
}

} // namespace
