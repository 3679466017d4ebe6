/*
 * Tests the loading and lookup of graphic deltas, graphic sounds, frame sounds and sound sets.
 * Media::Load fills four namespace-level tables indexed by id, and the accessors answer from them,
 * giving -1, a shared empty list or null for an id out of range. Because those tables outlive a
 * single test, the fixture class empties them before and after each one. Tests then either load
 * the common media.json or supply their own text, and check both the tables and the exact log
 * output.
 */
#include "core/Media.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

namespace Media = Core::Media;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

struct MediaTables : testing::Test {
    void SetUp() override {
        Media::g_deltas.clear();
        Media::g_graphic_sound.clear();
        Media::g_frame_sounds.clear();
        Media::g_sounds.clear();
    }
    // Clearing again afterwards keeps loaded tables from reaching tests outside this fixture.
    void TearDown() override { SetUp(); }
    void LoadFixture() {
        const auto o = Capture([&] { ASSERT_TRUE(Media::Load(Fixture("media.json"))); });
        // Slots are counted, not entries: the highest graphic id is 10 and the highest sound id 7,
        // so the lists hold 11 and 8.
        EXPECT_EQ(o.out, "[Media] Loaded deltas and sounds for 11 graphic slots, 8 sound slots\n");
        EXPECT_EQ(o.err, "");
    }
};

TEST_F(MediaTables, ListsGrowToTheHighestIdAndFillGaps) {
    LoadFixture();
    ASSERT_EQ(Media::g_deltas.size(), 11u);  // "-4" is skipped, not grown to
    ASSERT_EQ(Media::g_graphic_sound.size(), 11u);
    ASSERT_EQ(Media::g_frame_sounds.size(), 11u);
    EXPECT_EQ(Media::g_graphic_sound[3], 7);
    // Id 4 is a gap the list grew over; it reads as having no sound, just like an id outside the
    // list.
    EXPECT_EQ(Media::g_graphic_sound[4], -1);
    EXPECT_EQ(Media::g_graphic_sound[10], -1);
    EXPECT_EQ(Media::SoundOf(-4), -1);
    EXPECT_EQ(Media::SoundOf(11), -1);
    // The addresses are compared, so a miss must return the shared empty list and build no new
    // one.
    EXPECT_EQ(&Media::DeltasOf(11), &Media::kNoDeltas);
    EXPECT_EQ(&Media::DeltasOf(-1), &Media::kNoDeltas);
    EXPECT_EQ(&Media::FrameSoundsOf(99), &Media::kNoFrameSounds);
}

TEST_F(MediaTables, DeltasAndFrameSounds) {
    LoadFixture();
    // [8, 1] is cut short and skipped; a fifth value is ignored.
    EXPECT_EQ(Media::DeltasOf(3), (std::vector<Media::Delta>{{-1, 10, -4, 0}, {5, 1, 2, 3}}));
    const auto& facings = Media::FrameSoundsOf(3);
    // Stops the test here on a wrong count, before the facings are indexed.
    ASSERT_EQ(facings.size(), 3u);
    Media::AngleSounds first, second, third;
    first.pairs[0] = {2, 50};
    second.pairs[0] = {1, 11};
    // A pair cut short still uses up its place: pairs[1] keeps its default and {3, 33} stays at
    // index 2 instead of moving forward.
    second.pairs[2] = {3, 33};  // the pair [2] is cut short; the fourth pair is past three
    EXPECT_EQ(facings[0], first);
    EXPECT_EQ(facings[1], second);
    EXPECT_EQ(facings[2], third);
}

TEST_F(MediaTables, SoundSets) {
    LoadFixture();
    ASSERT_EQ(Media::g_sounds.size(), 8u);
    const auto& five = Media::g_sounds[5];
    EXPECT_TRUE(five.defined);
    EXPECT_EQ(five.delay, 3);
    EXPECT_EQ(five.total, 90);
    EXPECT_EQ(five.items, (std::vector<Media::SoundItem>{{5000, 40, 1}, {-1, 100, -1}}));
    // Slot 6 exists only because 7 does. It keeps the default total of 100 and is told apart from
    // a real entry by defined.
    EXPECT_FALSE(Media::g_sounds[6].defined);
    EXPECT_EQ(Media::g_sounds[6].total, 100);
    EXPECT_TRUE(Media::g_sounds[7].defined);
    EXPECT_TRUE(Media::g_sounds[7].items.empty());
    EXPECT_EQ(Media::PlayableSound(5), &five);
    EXPECT_EQ(Media::PlayableSound(6), nullptr);
    // Being defined is not enough: sound 7 has no items, so there is nothing to play and the
    // result is null.
    EXPECT_EQ(Media::PlayableSound(7), nullptr);
    EXPECT_EQ(Media::PlayableSound(8), nullptr);
    EXPECT_EQ(Media::PlayableSound(-1), nullptr);
}

// A load must succeed as a whole or change nothing. The last case shows it best: graphic 20 alone
// would grow the list to 21 slots, but the bad sound after it must leave the 11 in place.
TEST_F(MediaTables, HostileFilesChangeNothing) {
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"no parse", "{\"graphics\": "},
        {"a graphic id past the cap", "{\"graphics\": {\"65536\": {}}}"},
        {"a graphic id past i32", "{\"graphics\": {\"2147483648\": {}}}"},
        {"a sound id past the cap", "{\"sounds\": {\"100000000\": {}}}"},
        {"a key that is no number", "{\"sounds\": {\"x\": {}}}"},
        {"a sound that is a text", "{\"graphics\": {\"1\": {\"sound\": \"a\"}}}"},
        {"a delta value that is a text", "{\"graphics\": {\"1\": {\"deltas\": [[1, 2, 3, \"4\"]]}}}"},
        {"deltas as an object", "{\"graphics\": {\"1\": {\"deltas\": {\"a\": [1, 2, 3, 4]}}}}"},
        {"a facing that is a number", "{\"graphics\": {\"1\": {\"angle_sounds\": [5]}}}"},
        {"a frame-sound pair that is a number", "{\"graphics\": {\"1\": {\"angle_sounds\": [[5]]}}}"},
        {"items as an object", "{\"sounds\": {\"1\": {\"items\": {}}}}"},
        {"an item that is a number", "{\"sounds\": {\"1\": {\"items\": [3]}}}"},
        {"a graphic that is a list", "{\"graphics\": {\"1\": []}}"},
        {"a later bad sound after good graphics", "{\"graphics\": {\"20\": {}}, \"sounds\": {\"1\": {\"total\": []}}}"},
    };
    LoadFixture();
    for (const Case& c : cases) {
        const std::string path = Scratch(c.text);
        std::string why;
        // With a string passed for the reason, the message goes there and nothing is printed; the
        // missing-file test below passes none and expects the line on err.
        const auto o = Capture([&] { EXPECT_FALSE(Media::Load(path, &why)) << c.what; });
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(Media::g_deltas.size(), 11u) << c.what;
        EXPECT_EQ(Media::g_sounds.size(), 8u) << c.what;
        EXPECT_EQ(Media::DeltasOf(3).size(), 2u) << c.what;
    }
}

// 65535 is the highest id accepted, giving 65536 slots, while 65536 is refused above. Negative
// keys are skipped without failing the load, so "-7" leaves no sound slots.
TEST_F(MediaTables, TheCapAndNegativeKeys) {
    const auto o = Capture([&] { ASSERT_TRUE(Media::Load(Scratch("{\"graphics\": {\"65535\": {\"sound\": 2}, \"-1\": {}}, \"sounds\": {\"-7\": {}}}"))); });
    EXPECT_EQ(o.out, "[Media] Loaded deltas and sounds for 65536 graphic slots, 0 sound slots\n");
    // The sound number is stored as read, even though no sound slot 2 exists.
    EXPECT_EQ(Media::SoundOf(65535), 2);
}

TEST_F(MediaTables, MissingFileIsNamedAndLeavesTablesEmpty) {
    const std::string missing = Fixture("none.json");
    const auto o = Capture([&] { EXPECT_FALSE(Media::Load(missing)); });
    EXPECT_EQ(o.err, "[Media] Cannot open " + missing + "\n");
    // SetUp emptied the tables and nothing was loaded since, so a failed open must not add even a
    // default slot.
    EXPECT_TRUE(Media::g_deltas.empty());
    EXPECT_TRUE(Media::g_sounds.empty());
}

} // namespace
