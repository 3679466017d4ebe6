// The start-up's own readers: shadows, animations, the computer players' table, strings and hotkeys.
#include "app/Data.h"

#include "ai/Doctrine.h"
#include "core/ConfigManager.h"
#include "core/Strings.h"

#include "../TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <set>
#include <string>

namespace {

// Feeds small JSON files to the start-up readers and checks three things: what each reader stored,
// what it returned and the exact text it printed. A test writes its input to the test folder, runs
// the reader with both output streams captured, then compares the filled tables. The fault cases
// pin down that a reader stops at the first fault and keeps the entries before it. The doctrine
// tests work on global variables, so they set them before each load and reset them at the end.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = fm_test::TestFile(name);
    // The stream is a temporary that ends with this statement, so the text is flushed and closed
    // before a reader opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Said {
    std::string out, err;
};
// Runs f with both streams captured and returns what it printed. GoogleTest allows one capture per
// stream at a time, so f must not start one itself.
template <typename F>
Said Capture(F&& f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Said s;
    s.out = testing::internal::GetCapturedStdout();
    s.err = testing::internal::GetCapturedStderr();
    return s;
}

// The thousandths rule written out: v x 1000 rounded half away from zero, then (t << 32) / 1000 with
// 128-bit intermediates, rounded toward zero.
int64_t RawOfThousandths(int64_t t) {
    // The shift is done in 128 bits because t << 32 no longer fits 64 bits once t reaches 2^31.
    // For t = -500 the result is -2147483648, which is -0.5 x 2^32.
    return static_cast<int64_t>((static_cast<__int128>(t) << 32) / 1000);
}

TEST(Readers, ShadowNamesReadAsTheirLeadingInteger) {
    Core::ConfigManager cm;
    const std::string path = Write("shadows.json", R"({"12": 13, "12.5": 7})");
    const Said s = Capture([&] { EXPECT_TRUE(cm.LoadShadows(path)); });
    // Both names read as 12, so they share one entry, and the printed count is of entries, not of
    // names.
    EXPECT_EQ(cm.shadow_graphics.size(), 1u);
    EXPECT_EQ(cm.shadow_graphics.at(12), 7);  // "12.5" comes later in name order
    EXPECT_EQ(s.out, "[ConfigManager] Loaded 1 shadow graphics.\n");
}

TEST(Readers, AnimationRecords) {
    Core::ConfigManager cm;
    const std::string path = Write("animations.json", R"({
        "units": {"1": {"work": 5}, "2": {"attack": 9, "work_range": 2.5}, "3": {"work_range": -0.5},
                  "4": {"work_range": 1.0005}, "5": {"carry": 6.9}},
        "graphics": {"10": {"replay_ms": 0, "sequence": 0, "frame_ms": 50}, "11": {"replay_ms": -5, "sequence": 1}}})");
    const Said s = Capture([&] { EXPECT_TRUE(cm.LoadAnimations(path)); });
    // The 5 equals the number of unit records, since a unit without "attack" gets an entry too.
    EXPECT_EQ(s.out, "[ConfigManager] Loaded 5 attack graphics, 2 animation timings.\n");
    EXPECT_EQ(cm.attack_graphics.at(1), -1);  // no "attack": an entry of -1 all the same
    EXPECT_EQ(cm.work_graphics.at(1), 5);
    EXPECT_EQ(cm.attack_graphics.at(2), 9);
    EXPECT_EQ(cm.work_graphics.count(2), 0u);  // no "work": no entry
    EXPECT_EQ(cm.carry_graphics.at(5), 6);     // a fraction is truncated
    EXPECT_EQ(cm.work_ranges.at(2).raw, RawOfThousandths(2500));
    // Checked a second time without the helper, so a mistake in its arithmetic cannot hide one in
    // the reader.
    EXPECT_EQ(cm.work_ranges.at(2).raw, int64_t{5} << 31);  // exactly 2.5 x 2^32
    EXPECT_EQ(cm.work_ranges.at(3).raw, RawOfThousandths(-500));
    EXPECT_LT(cm.work_ranges.at(3).raw, 0);
    // 1.0005 becomes 1001 thousandths, so raw is 4299262263; rounding down to 1000 would give
    // exactly 2^32.
    EXPECT_EQ(cm.work_ranges.at(4).raw, RawOfThousandths(1001));  // 1000.5 rounds away from zero
    EXPECT_EQ(cm.work_ranges.count(1), 0u);
    EXPECT_EQ(cm.GetFrameMs(10, 0), 50);
    // Zero for both replay_ms and sequence leaves no replay entry, while the -5 below is kept with
    // its sign.
    EXPECT_EQ(cm.animation_replays.count(10), 0u);
    EXPECT_EQ(cm.animation_replays.at(11), (Core::ConfigManager::AnimationReplay{-5, 1}));
}

TEST(Readers, AFaultKeepsWhatCameBeforeAndIsSaid) {
    Core::ConfigManager cm;
    const std::string shadows = Write("shadows.json", R"({"1": 2, "2": "x", "3": 4})");
    Said s = Capture([&] { EXPECT_FALSE(cm.LoadShadows(shadows)); });
    EXPECT_EQ(cm.shadow_graphics, (decltype(cm.shadow_graphics){{1, 2}}));
    EXPECT_EQ(s.err, "[ConfigManager] " + shadows + ": a value is not a whole number in range; what was read before it stays\n");
    // The "Loaded" line belongs to a full read; after a fault standard output stays empty.
    EXPECT_EQ(s.out, "");

    const std::string animations = Write("animations.json", R"({"units": {"1": {"attack": 3}, "2": {"attack": "x"},
        "3": {"attack": 4}}, "graphics": {"1": {"frame_ms": 9}}})");
    s = Capture([&] { EXPECT_FALSE(cm.LoadAnimations(animations)); });
    EXPECT_EQ(cm.attack_graphics, (decltype(cm.attack_graphics){{1, 3}}));
    EXPECT_TRUE(cm.frame_durations.empty());  // the reader stopped in "units"
    EXPECT_NE(s.err.find(animations + ": \"attack\""), std::string::npos) << s.err;

    Core::Strings::Table texts;
    // Two kinds of bad entry: a value that is no text is passed over and reading goes on, but a
    // name that is no id ends the load with false.
    const std::string strings = Write("strings.json", R"({"1": "one", "2": 42, "x": "after the fault"})");
    s = Capture([&] { EXPECT_FALSE(Core::Strings::LoadFile(texts, strings)); });
    EXPECT_EQ(texts, (Core::Strings::Table{{1, "one"}}));  // 42 is no text: skipped
    EXPECT_EQ(s.err, "[Strings] " + strings + ": the name \"x\" is not an id; what was read before it stays\n");
}

TEST(Readers, AStringThatIsANumberIsSkipped) {
    // The entry for 42 is there beforehand to show that a skipped value does not erase it, and
    // that loading adds to the table instead of replacing it.
    Core::Strings::Table texts{{42, "before"}};
    const std::string path = Write("strings.json", R"({"42": 42, "7": "seven"})");
    const Said s = Capture([&] { EXPECT_TRUE(Core::Strings::LoadFile(texts, path)); });
    EXPECT_EQ(texts, (Core::Strings::Table{{42, "before"}, {7, "seven"}}));
    EXPECT_EQ(s.err + s.out, "");
}

TEST(Readers, EmptyDefaultsEmptyTheHotkeys) {
    // Three rows are present first, so an empty result proves that the load cleared them.
    std::vector<Core::Hotkeys::Entry> rows(3);
    const std::string path = Write("hotkeys.json", R"({"defaults": []})");
    const Said s = Capture([&] { EXPECT_TRUE(Core::Hotkeys::LoadFile(rows, path)); });
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(s.err, "[Hotkeys] No default hotkeys: none could be read from REALMS2.EXE\n");
}

TEST(Readers, Doctrine) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> maps;
        // The loop presets -1, so -1 here means the loader never stored a value, while 0 means it
        // stored the default.
        int32_t dock;
        const char* line;  // the fault said, or null for none
    };
    // Map names are reduced to upper-case letters, so "crater-lake 2" becomes CRATERLAKE, and 12.7
    // is cut to 12. A root that is not an object changes nothing and is not reported.
    const Case cases[] = {
        {"both members", R"({"fishing": {"maps": ["Black Forest", "crater-lake 2"], "dock_water_tiles": 12.7}, "x": 1})",
         {"BLACKFOREST", "CRATERLAKE"}, 12, nullptr},
        {"water by default", R"({"fishing": {"maps": ["Baltic"]}})", {"BALTIC"}, 0, nullptr},
        {"no fishing record", R"({"other": {}})", {}, -1, nullptr},
        {"not an object", R"([1, 2])", {}, -1, nullptr},
        {"no maps", R"({"fishing": {"dock_water_tiles": 3}})", {}, -1, "\"fishing\" has no \"maps\""},
        {"a name that is no text", R"({"fishing": {"maps": ["Isle", 5, "Bay"], "dock_water_tiles": 3}})", {"ISLE"}, -1,
         "a map name is not a text"},
        {"water of the wrong type", R"({"fishing": {"maps": [], "dock_water_tiles": "many"}})", {}, -1,
         "\"dock_water_tiles\" is not a whole number"},
        {"cut short", R"({"fishing": {"maps": [)", {}, -1, "the file does not parse"},
    };
    for (const Case& c : cases) {
        AI::Doctrine::g_fishing_maps = {"KEPT"};
        AI::Doctrine::g_dock_water = -1;
        const std::string path = Write("ai.json", c.json);
        const Said s = Capture([&] { App::LoadDoctrine(path); });
        std::vector<std::string> want = {"KEPT"};  // appended to what was there
        want.insert(want.end(), c.maps.begin(), c.maps.end());
        EXPECT_EQ(AI::Doctrine::g_fishing_maps, want) << c.what;
        EXPECT_EQ(AI::Doctrine::g_dock_water, c.dock) << c.what;
        EXPECT_EQ(s.err, c.line ? "[AI] " + path + ": " + c.line + "; what was read before it stays\n" : "") << c.what;
    }
    const std::string missing = fm_test::TestFile("none.json");
    const Said s = Capture([&] { App::LoadDoctrine(missing); });
    EXPECT_EQ(s.err, "[AI] Cannot open " + missing + "\n");
    // These globals outlive the test, so "KEPT" must not leak into another one.
    AI::Doctrine::g_fishing_maps.clear();
    AI::Doctrine::g_dock_water = 0;
}

// The sample set's fishing maps are lobby maps of its own, and its docks want some water.
TEST(Readers, SampleDoctrineAgreesWithTheSampleMaps) {
    const std::string data = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    AI::Doctrine::g_fishing_maps.clear();
    const Said s = Capture([&] { App::LoadDoctrine(data + "ai.json"); });
    EXPECT_EQ(s.err, "");
    std::ifstream terrain(data + "terrain.json");
    // With exceptions off, malformed text yields a discarded value. The assertion below catches
    // that, and must come before doc["scripts"], which is undefined on a const document lacking
    // the name.
    const nlohmann::json doc = nlohmann::json::parse(terrain, nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("scripts"));
    std::set<std::string> lobby;
    for (const auto& [name, id] : doc["scripts"].items()) {
        // Lobby names get the same letters-only, upper-case form as the loaded fishing maps;
        // otherwise the lookup below could not match.
        std::string key;
        for (char ch : name)
            if (std::isalpha(static_cast<unsigned char>(ch))) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        lobby.insert(key);
    }
    // Without this check an empty list would let the loop below pass having compared nothing.
    EXPECT_FALSE(AI::Doctrine::g_fishing_maps.empty());
    for (const std::string& map : AI::Doctrine::g_fishing_maps) EXPECT_EQ(lobby.count(map), 1u) << map;
    EXPECT_GT(AI::Doctrine::g_dock_water, 0);
    AI::Doctrine::g_fishing_maps.clear();
    AI::Doctrine::g_dock_water = 0;
}

} // namespace
