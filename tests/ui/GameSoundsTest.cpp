/*
 * Checks weighted sound picking, the volume and pan of a place in the view, and the list of
 * animation frames passed. The picking tests share a fixture that swaps the global sound rows and
 * generator state for known ones, so a pick can be worked out by hand. The remaining tests pass
 * all they need as arguments and use no fixture.
 */
#include "ui/GameSounds.h"

#include "core/Media.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Core::Media::SoundItem;
using Core::Media::SoundSet;

// The media sound rows of the test, the process-wide ones and the generator put back afterwards.
struct SoundTableTest : testing::Test {
    // Copied while the fixture is constructed, which gtest does before SetUp, so it holds the rows
    // from before the swap.
    std::vector<SoundSet> saved = Core::Media::g_sounds;
    uint32_t saved_rng = Audio::SoundTable::g_rng();

    void SetUp() override {
        Core::Media::g_sounds.assign(4, SoundSet{});
        Core::Media::g_sounds[0] = SoundSet{true, 0, 100, {{10, 50, -1}, {11, 50, -1}, {20, 100, 3}}};
        Core::Media::g_sounds[1] = SoundSet{true, 0, 100, {}};                   // defined, empty
        Core::Media::g_sounds[2] = SoundSet{true, 0, 100, {{30, 0, -1}}};        // weighs nothing
        Audio::SoundTable::g_rng() = Audio::SoundTable::kSeed;
    }
    void TearDown() override {
        Core::Media::g_sounds = saved;
        Audio::SoundTable::g_rng() = saved_rng;
    }
};

TEST_F(SoundTableTest, PicksByWeightWithTheCivilisationsFallBack) {
    // One generator step from the seed: 48271 * 24301 = 1173033571, already below the modulus. Its
    // remainder by 100 is 71, past the first item's weight of 50, so the pick is 11.
    const uint64_t expected_state = 48271ull * 24301ull % 2147483647ull;
    const int32_t first = Audio::SoundTable::Pick(0, 5);  // civilisation 5 has no items: the generic ones
    EXPECT_EQ(Audio::SoundTable::g_rng(), expected_state);
    EXPECT_EQ(first, expected_state % 100 < 50 ? 10 : 11);
    EXPECT_EQ(Audio::SoundTable::Pick(0, 3), 20);
    // The generator runs through its whole range without overflow.
    uint32_t s = 2147483646;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t next = Audio::SoundTable::Next(s);
        ASSERT_EQ(next, static_cast<uint64_t>(s) * 48271ull % 2147483647ull);
        s = next;
    }
}

TEST_F(SoundTableTest, NoSoundForAbsentEmptyOrWeightlessRows) {
    // Row 3 is default-made, row 4 is one past the end of the table.
    for (int32_t row : {-1, 1, 2, 3, 4, 1 << 30}) EXPECT_EQ(Audio::SoundTable::Pick(row, -1), -1) << row;
}

TEST(GameSounds, VolumeAndPanFollowThePlaceInTheView) {
    // The view's centre is world pixel (0, 0), tile (0, 0); half a view is 480 pixels each way.
    const Audio::Listener listener{-480, -480, 960, 960};
    struct Case {
        int64_t tile_y;
        float volume, pan;
        bool heard;
    };
    for (const Case c : {Case{0, 1.0f, 0.0f, true}, Case{10, 0.65f, -0.75f, true}, Case{12, 0.325f, -0.75f, true},
                         Case{14, 0, 0, false}, Case{20, 0, 0, false}}) {
        const auto p = Audio::PlaceAt(listener, {Core::Fixed32::FromInt(0), Core::Fixed32::FromInt(c.tile_y)});
        ASSERT_EQ(p.has_value(), c.heard) << c.tile_y;
        // Cases not heard stop here, so their zero volume and pan are not compared.
        if (!p) continue;
        EXPECT_NEAR(p->volume, c.volume, 1e-5) << c.tile_y;
        EXPECT_NEAR(p->pan, c.pan, 1e-5) << c.tile_y;
    }
    EXPECT_FALSE(Audio::PlaceAt(Audio::Listener{}, {}).has_value());  // no view, no sound
}

TEST(GameSounds, FramesPassedWrapRoundTheAnimation) {
    // The start frame is left out and the end frame included; a start of -1 therefore takes in
    // frame 0.
    EXPECT_EQ(Audio::WorldSounds::FramesPassed(7, 1, 10), (std::vector<int32_t>{8, 9, 0, 1}));
    EXPECT_EQ(Audio::WorldSounds::FramesPassed(-1, 2, 10), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(Audio::WorldSounds::FramesPassed(3, 3, 10).empty());
    EXPECT_TRUE(Audio::WorldSounds::FramesPassed(0, 5, 0).empty());
}

} // namespace
