/*
 * Builds small Indeo 5 streams in memory and checks that our decoder gives the same pictures as
 * ffmpeg. A test makes TestIv50::Frame values, changes their flags, books, tiles or quantisers,
 * and turns them into bytes with Encode. ExpectSameAsJudge then runs a fresh decoder over the byte
 * vectors and compares every plane with ffmpeg's output for the same movie. Inter frames predict
 * from what earlier frames left in the decoder, so the key frame comes first and the order counts.
 * Null frames, empty chunks and the reuse of codebook tables are checked on our decoder alone,
 * through its outcomes, pictures and state.
 */
#include <gtest/gtest.h>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;

using Frames = std::vector<std::vector<uint8_t>>;

TEST(Indeo5PictureTest, DcOnlyKeyFramesMatchTheJudge) {
    FM_NEED_JUDGE();
    // The two 640 x 480 cases draw the same macroblocks, as their size and seeds agree, so only
    // the coding of the size differs. 321 x 241 fills no whole number of macroblocks, and its
    // chroma planes round up to 81 x 61.
    struct Case {
        const char* name;
        int32_t width, height, size_code;
        uint8_t group_flags;
    } cases[] = {
        {"small", 64, 48, 15, 0},
        {"odd", 321, 241, 15, 0},
        {"explicit_640x480", 640, 480, 15, 0},
        {"table_640x480", 640, 480, 0, 0},
        {"table_176x120_tiles_64", 704, 480, 3, 0x40},
        {"header_fields", 88, 72, 15, 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames;
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            TestIv50::Frame f;
            f.width = c.width;
            f.height = c.height;
            f.size_code = c.size_code;
            f.group_flags = c.group_flags;
            f.number = int32_t(seed);
            std::mt19937 rng(seed);
            // One generator runs through all the calls, so a macroblock's content depends on the
            // order in which FillTiles asks for it.
            FillTiles(f, [&](int32_t p, int32_t, int32_t) { return DcMacroblock(BlocksPerMb(f, p), rng, 12); });
            frames.push_back(TestIv50::Encode(f));
        }
        ExpectSameAsJudge(frames, c.width, c.height, c.name);
    }
}

TEST(Indeo5PictureTest, InterFramesMatchTheJudge) {
    FM_NEED_JUDGE();
    struct Case {
        const char* name;
        bool half;
        InterOptions options;
    } cases[] = {
        {"whole", false, {}},
        {"half", true, {}},
        {"half_residual", true, {1, true, 9, 5, 0}},
        {"chroma_own_vectors", true, {1, false, 0, 3, 0}},
        {"empty_macroblocks", false, {1, true, 4, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestIv50::Frame key = DcKeyFrame(96, 64, 7, 20);
        // Has to be set before Encode and InterFrame read the key; set later, neither would see
        // it.
        key.half_vectors = c.half;
        Frames frames{TestIv50::Encode(key)};
        for (uint32_t i = 0; i < 3; ++i) {
            // Each frame takes its layout from key, but in the stream it follows the one before,
            // so a wrong sample in one picture can carry into the next.
            TestIv50::Frame f = InterFrame(key, 100 + i, c.options);
            f.number = int32_t(i + 1);
            frames.push_back(TestIv50::Encode(f));
        }
        ExpectSameAsJudge(frames, 96, 64, c.name);
    }
}

}  // namespace

namespace {

// Scan positions whose dequantisation the decoder holds in full at every quantiser it is given.
constexpr int32_t kLumaHeld[] = {0, 1, 5, 6, 14, 15, 27, 28, 62, 63};  // raster 0..7, 62, 63 in zigzag order

// Escape tokens placing values at increasing scan positions.
std::vector<TestIv50::Token> AtPositions(const std::vector<std::pair<int32_t, int32_t>>& positions) {
    std::vector<TestIv50::Token> tokens;
    // Starting at -1 makes position 0 a run of 1, since a run counts the step to the new position.
    // Positions {0, 5}, {1, -3} become Escape(1, 5), Escape(1, -3), and going from 0 to 62 takes a
    // run of 62. Positions must strictly increase, or a run would be zero or negative.
    int32_t at = -1;
    for (auto [position, value] : positions) {
        tokens.push_back(TestIv50::Escape(position - at, value));
        at = position;
    }
    return tokens;
}

TEST(Indeo5PictureTest, NullAndDroppedFramesKeepTheReference) {
    FM_NEED_JUDGE();
    TestIv50::Frame key = DcKeyFrame(64, 48, 3, 20);
    TestIv50::Frame null;
    null.type = 4;
    Frames frames{TestIv50::Encode(key)};
    frames.push_back(TestIv50::Encode(InterFrame(key, 1, {})));
    frames.push_back(TestIv50::Encode(InterFrame(key, 2, {3, true, 6, 4, 0})));  // not kept as reference
    frames.push_back(TestIv50::Encode(InterFrame(key, 3, {})));
    const OurRun ours = DecodeAll({frames[0], frames[1], TestIv50::Encode(null), frames[3]});
    ASSERT_EQ(ours.outcomes[2], Outcome::Unchanged);
    // The null frame adds an outcome but no picture, so pictures[2] below comes from frames[3].
    // The count is asserted first because that index relies on it.
    ASSERT_EQ(ours.pictures.size(), 3u);
    // The frame after the null frame predicts from the last decoded picture, as without the null frame.
    const OurRun plain = DecodeAll({frames[0], frames[1], frames[3]});
    EXPECT_EQ(Yuv410(ours.pictures[2]), Yuv410(plain.pictures[2]));
    // Here the unreferenced frame is in the stream. If our decoder kept it as the reference, the
    // last picture would be predicted from the wrong samples.
    ExpectSameAsJudge(frames, 64, 48, "dropped");
    // An empty chunk changes nothing either.
    const OurRun empty = DecodeAll({frames[0], {}, frames[1]});
    EXPECT_EQ(empty.outcomes[1], Outcome::Unchanged);
    EXPECT_EQ(Yuv410(empty.pictures[1]), Yuv410(plain.pictures[1]));
}

TEST(Indeo5PictureTest, EmptyTilesRepeatOrPredictTheirRectangle) {
    FM_NEED_JUDGE();
    for (bool chroma_inherits : {false, true}) {
        SCOPED_TRACE(chroma_inherits ? "predicted" : "copied");
        TestIv50::Frame key = DcKeyFrame(128, 96, 11, 20);
        key.group_flags = 0x40;  // 64 x 64 tiles
        std::mt19937 rng(5);
        // The tiles DcKeyFrame made predate the tile flag, so they are laid out again; the indexes
        // up to 3 below need the 2 x 2 grid that 128 x 96 gives.
        FillTiles(key, [&](int32_t p, int32_t, int32_t) { return DcMacroblock(BlocksPerMb(key, p), rng, 20); });
        TestIv50::Frame f = InterFrame(key, 9, {1, chroma_inherits, 0, 4, 0});
        f.bands[0].tiles[1].empty = true;
        f.bands[0].tiles[2].empty = true;
        // Chroma leaves out the opposite diagonal from luma, so no tile is empty in all three
        // planes.
        for (int32_t p = 1; p < 3; ++p) f.bands[p].tiles[0].empty = f.bands[p].tiles[3].empty = true;
        const Frames frames{TestIv50::Encode(key), TestIv50::Encode(f)};
        ExpectSameAsJudge(frames, 128, 96, chroma_inherits ? "predicted" : "copied");
        if (!chroma_inherits) {
            // An empty luma tile without inherited vectors repeats the key picture there.
            const OurRun ours = DecodeAll(frames);
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 64; x < 128; ++x)
                    ASSERT_EQ(ours.pictures[1].y[size_t(y * 128 + x)], ours.pictures[0].y[size_t(y * 128 + x)]);
        }
    }
}

TEST(Indeo5PictureTest, CorrectionsAndMapNumbersMatchTheJudge) {
    FM_NEED_JUDGE();
    TestIv50::Frame f = DcKeyFrame(64, 48, 4, 12);
    // Luma: map 2 with its escape and end-of-block moved; chroma: 61 corrections on the default map.
    f.bands[0].flags = 0x80 | 0x40 | 0x10;
    f.bands[0].map = 2;
    // The pairs are swapped in turn and 3 occurs in two of them, so the order counts. After {2, 3}
    // and {3, 7}, symbol 2 stands for entry 3, symbol 3 for entry 7 and symbol 7 for entry 2.
    f.bands[0].corrections = {{11, 200}, {2, 3}, {3, 7}};
    for (int32_t i = 0; i < 61; ++i) f.bands[1].corrections.push_back({uint8_t(20 + i), uint8_t(100 + i)});
    // Replaces {20, 100}, so the count stays 61. The later pair {40, 120} touches 40 again, which
    // leaves entry 11 at symbol 120.
    f.bands[1].corrections[0] = {11, 40};
    f.bands[1].flags = 0x80 | 0x10;
    std::mt19937 rng(4);
    FillTiles(f, [&](int32_t p, int32_t, int32_t) { return DcMacroblock(BlocksPerMb(f, p), rng, 12); });
    ExpectSameAsJudge({TestIv50::Encode(f)}, 64, 48, "corrections");
}

TEST(Indeo5PictureTest, CustomCodebooksMatchTheJudge) {
    FM_NEED_JUDGE();
    const TestIv50::Codebook first{5, {2, 3, 4, 5, 7}}, second{4, {3, 4, 6, 7}};
    const TestIv50::Codebook mb_book{3, {1, 2, 4}};
    Frames frames;
    TestIv50::Frame key = DcKeyFrame(64, 48, 8, 12);
    // Indexed by frame: the second frame repeats the first one's block codebook and the third
    // brings another.
    const TestIv50::Codebook books[] = {first, first, second};
    for (int32_t i = 0; i < 3; ++i) {
        TestIv50::Frame f = i == 0 ? key : InterFrame(key, uint32_t(i), {1, true, 6, 4, 0});
        for (auto& b : f.bands) {
            b.selector = 7;
            b.custom = books[i];
        }
        f.mb_selector = 7;
        f.mb_custom = mb_book;
        frames.push_back(TestIv50::Encode(f));
    }
    ExpectSameAsJudge(frames, 64, 48, "custom");

    // The same codebook in the next frame reuses the table; a different one replaces it.
    auto d = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*d);
    Picture picture;
    ASSERT_EQ(HAL::Indeo5::Decode(*d, frames[0].data(), frames[0].size(), picture), Outcome::Picture);
    // Bound once and read after later Decode calls, so it holds only while the plane and its table
    // stay in place.
    HAL::Indeo5::VlcTable& table = d->planes[0].band.block_codes.custom_table;
    table[8191] = 0xABCD;  // an entry no code of the first book reaches: a rebuild would clear it
    ASSERT_EQ(HAL::Indeo5::Decode(*d, frames[1].data(), frames[1].size(), picture), Outcome::Picture);
    // The marker is still there only if an equal codebook left the table alone.
    EXPECT_EQ(table[8191], 0xABCD);
    ASSERT_EQ(HAL::Indeo5::Decode(*d, frames[2].data(), frames[2].size(), picture), Outcome::Picture);
    EXPECT_NE(table[8191], 0xABCD);
    EXPECT_EQ(d->planes[0].band.block_codes.custom_codebook, second);
}

TEST(Indeo5PictureTest, DequantisationAtHighQuantisersMatchesTheJudge) {
    FM_NEED_JUDGE();
    for (int32_t quant : {0, 1, 4, 21, 22, 23}) {
        SCOPED_TRACE(quant);
        TestIv50::Frame f;
        f.width = 64;
        f.height = 48;
        for (auto& b : f.bands) b.global_quant = quant;
        std::mt19937 rng{uint32_t(quant)};
        std::uniform_int_distribution<int32_t> value(-6, 6), pick(0, 9), chroma(1, 15);
        FillTiles(f, [&](int32_t p, int32_t, int32_t) {
            TestIv50::Mb mb;
            mb.coded = uint8_t((1 << BlocksPerMb(f, p)) - 1);
            for (int32_t b = 0; b < BlocksPerMb(f, p); ++b) {
                std::vector<std::pair<int32_t, int32_t>> at{{0, value(rng)}};
                // Luma may draw position 0, which the DC already holds; the test for extra > 0
                // then leaves the block with DC alone, as a second value there would need a run of
                // 0.
                const int32_t extra = p == 0 ? kLumaHeld[pick(rng)] : chroma(rng);
                // The | 1 keeps this coefficient from being zero: 0 becomes 1, -6 becomes -5 and 6
                // becomes 7.
                if (extra > 0) at.push_back({extra, value(rng) | 1});
                mb.blocks.push_back({AtPositions(at)});
            }
            return mb;
        });
        ExpectSameAsJudge({TestIv50::Encode(f)}, 64, 48, "quant_" + std::to_string(quant));
    }
}

TEST(Indeo5PictureTest, QuantiserDeltasFromMacroblockCodesMatchTheJudge) {
    FM_NEED_JUDGE();
    TestIv50::Frame f = DcKeyFrame(64, 48, 2);
    f.frame_flags = 0x40 | 0x08;
    f.bands[0].flags = 0x80 | 0x04;  // deltas present, not inherited
    // With deltas from -2 to 2 the luma quantiser stays between 0 and 4, so it never drops below
    // the first index.
    f.bands[0].global_quant = 2;
    for (int32_t p = 1; p < 3; ++p) f.bands[p].flags = 0x80 | 0x04 | 0x08;  // inherited from luma
    std::mt19937 rng(2);
    std::uniform_int_distribution<int32_t> delta(-2, 2);
    FillTiles(f, [&](int32_t p, int32_t, int32_t) {
        TestIv50::Mb mb;
        mb.coded = uint8_t((1 << BlocksPerMb(f, p)) - 1);
        mb.delta = delta(rng);
        // Every block carries the same two values, so differences between luma macroblocks come
        // from their quantisers and from DC prediction, not from the coded values.
        for (int32_t b = 0; b < BlocksPerMb(f, p); ++b) mb.blocks.push_back({AtPositions({{0, 5}, {1, -3}})});
        return mb;
    });
    ExpectSameAsJudge({TestIv50::Encode(f)}, 64, 48, "deltas");
}

}  // namespace
