/*
 * Exercises the Indeo 5 decoder from its bit reader up to whole frames. The lower tests call one
 * decoder step directly, such as code tables, map corrections, plane layout, prediction or colour
 * conversion, with small inputs worked out by hand. The frame tests build a frame description,
 * alter it, turn it into bytes with the test writer and decode those through Fresh, then look at
 * the outcome, the error text and the state left behind. Frames run on one Fresh share its decoder
 * and picture, so a key frame must come before the frames that depend on it.
 */
#include "platform/Indeo5.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
using HAL::Indeo5::Decoder;

// One decoder, initialised on construction, with the picture it draws into. Both persist between
// calls to Run, so a sequence of frames is decoded by calling Run in stream order, and a test that
// needs clean state makes a new Fresh.
struct Fresh {
    std::unique_ptr<Decoder> d = std::make_unique<Decoder>();
    Picture picture;
    Fresh() { HAL::Indeo5::Init(*d); }
    Outcome Run(const std::vector<uint8_t>& bytes) {
        return HAL::Indeo5::Decode(*d, bytes.data(), bytes.size(), picture);
    }
};

TEST(Indeo5Test, BitsAreTakenLeastSignificantFirstAndZeroPastTheEnd) {
    // The low three bits of 0xB4 (10110100) are 100, which is 4. The 14-bit read takes the six
    // bits left in 0x0F, worth 3, and puts 0x81 above them: 0x81 << 6 is 0x2040, giving 0x2043.
    const uint8_t data[3] = {0xB4, 0x0F, 0x81};
    HAL::Indeo5::Bits bits{data, 3, 0};
    EXPECT_EQ(HAL::Indeo5::Read(bits, 3), 0x4u);
    EXPECT_EQ(HAL::Indeo5::Read(bits, 7), 0x76u);  // 10110 from byte 0, then 11 from byte 1
    EXPECT_EQ(HAL::Indeo5::Read(bits, 14), 0x2043u);
    // The reads so far took 3 + 7 + 14 = 24 bits, exactly the three bytes. Standing at the end
    // does not count as past it; only the next read crosses over.
    EXPECT_FALSE(HAL::Indeo5::PastEnd(bits));
    EXPECT_EQ(HAL::Indeo5::Read(bits, 20), 0u);
    EXPECT_TRUE(HAL::Indeo5::PastEnd(bits));
    EXPECT_EQ(HAL::Indeo5::Window(bits), 0u);
}

TEST(Indeo5Test, StandardCodesReadBackEverySymbolTheWriterPuts) {
    // Two small books join the standard ones. The first has one row with no extra bits, so the
    // writer emits nothing at all for its single symbol. The second holds 2 + 4 + 16 = 22 symbols.
    std::vector<TestIv50::Codebook> books{TestIv50::Codebook{1, {0}}, TestIv50::Codebook{3, {1, 2, 4}}};
    books.insert(books.end(), HAL::Indeo5::Tables::kBlockBooks.begin(), HAL::Indeo5::Tables::kBlockBooks.end());
    books.insert(books.end(), HAL::Indeo5::Tables::kMacroblockBooks.begin(), HAL::Indeo5::Tables::kMacroblockBooks.end());
    for (const TestIv50::Codebook& book : books) {
        int32_t count = 0;
        // A row with e extra bits holds 1 << e symbols. The total is capped at 256 because codes
        // after the 256th are not built into the table.
        for (int32_t i = 0; i < book.rows; ++i) count += 1 << book.extra[size_t(i)];
        count = std::min(count, 256);
        HAL::Indeo5::VlcTable table;
        ASSERT_TRUE(HAL::Indeo5::BuildVlc(book, table));
        TestIv50::BitWriter w;
        for (int32_t s = 0; s < count; ++s) ASSERT_TRUE(TestIv50::PutCode(w, book, s));
        HAL::Indeo5::Bits bits{w.bytes.data(), w.bytes.size(), 0};
        // The codes lie back to back with no padding, so a wrong length for one symbol would also
        // spoil the symbols after it.
        for (int32_t s = 0; s < count; ++s) ASSERT_EQ(HAL::Indeo5::ReadVlc(bits, table), s);
    }
}

TEST(Indeo5Test, CodebooksWithCodesLongerThanThirteenBitsAreRefused) {
    HAL::Indeo5::VlcTable table;
    EXPECT_TRUE(HAL::Indeo5::BuildVlc({3, {4, 4, 11}}, table));   // last row: 2 + 11 = 13 bits
    EXPECT_FALSE(HAL::Indeo5::BuildVlc({3, {4, 4, 12}}, table));  // 14 bits
    EXPECT_FALSE(HAL::Indeo5::BuildVlc({4, {4, 4, 11, 0}}, table));  // not last: 2 + 1 + 11
    EXPECT_FALSE(HAL::Indeo5::BuildVlc({2, {13, 0}}, table));       // 14 bits in the first row
    // A long row past the 256th code is never reached.
    EXPECT_TRUE(HAL::Indeo5::BuildVlc({2, {8, 15}}, table));
    const uint8_t zero[2] = {0, 0};
    HAL::Indeo5::Bits bits{zero, 2, 0};
    EXPECT_EQ(HAL::Indeo5::ReadVlc(bits, table), 0);
    // A first bit of 1 selects the second row, whose codes were not built because the first row
    // already supplies 256. The read must return -1 and leave the position where it was.
    const uint8_t one[2] = {1, 0};
    bits = {one, 2, 0};
    EXPECT_EQ(HAL::Indeo5::ReadVlc(bits, table), -1);
    EXPECT_EQ(bits.position, 0u);
}

TEST(Indeo5Test, CorrectingTwiceRestoresTheMapByteForByte) {
    HAL::Indeo5::Band band;
    // Six pairs that share entries on purpose. Applied in order they move entries 0, 4, 7 and 11
    // round a cycle of four, so running them again in the same order would not restore the map;
    // undoing has to go through them backwards.
    const uint8_t pairs[] = {4, 11, 11, 90, 0, 4, 200, 201, 4, 7, 90, 11};
    band.correction_count = 6;
    std::copy(std::begin(pairs), std::end(pairs), band.corrections.begin());
    std::vector<HAL::Indeo5::RunValueMap> maps(HAL::Indeo5::Tables::kRunValueMaps.begin(),
                                               HAL::Indeo5::Tables::kRunValueMaps.end());
    // A map in which no two values are equal, so a misplaced entry cannot pass unnoticed. Its two
    // marker codes, 4 and 11, are also named by the pairs and have to follow the swaps.
    HAL::Indeo5::RunValueMap distinct{4, 11, {}, {}};
    for (int32_t i = 0; i < 256; ++i) {
        distinct.runs[size_t(i)] = uint8_t(i % 64);
        distinct.values[size_t(i)] = int8_t(i - 128);
    }
    maps.push_back(distinct);
    for (const HAL::Indeo5::RunValueMap& standard : maps) {
        HAL::Indeo5::RunValueMap map = standard;
        HAL::Indeo5::Correct(map, band, false);
        HAL::Indeo5::Correct(map, band, true);
        EXPECT_EQ(map, standard);
    }
    HAL::Indeo5::RunValueMap changed = distinct;
    HAL::Indeo5::Correct(changed, band, false);
    // Entries 200 and 201 occur in one pair only, so after the forward pass they are simply
    // exchanged: run 9 now stands at 200, and value 72 at 201.
    EXPECT_EQ(changed.runs[200], distinct.runs[201]);
    EXPECT_EQ(changed.values[201], distinct.values[200]);
    HAL::Indeo5::RunValueMap map = HAL::Indeo5::Tables::kRunValueMaps[8];  // end 4, escape 11
    // The markers follow their entries through both swaps. After (4 11) the end code is 11 and the
    // escape 4; (11 90) then moves the end code on to 90 and leaves the escape alone.
    band.correction_count = 2;                                            // (4 11) then (11 90)
    HAL::Indeo5::Correct(map, band, false);
    EXPECT_EQ(map.end_of_block, 90);
    EXPECT_EQ(map.escape, 4);
}

TEST(Indeo5Test, PlanesAreLaidOutWithAlignedPitches) {
    Fresh f;
    // Sizes just above a multiple show the rounding. Luma 321 x 241 is padded to multiples of 16,
    // giving 336 x 256. Chroma is a quarter rounded up, (321 + 3) / 4 = 81 by 61, and is padded to
    // multiples of 8, giving 88 x 64.
    HAL::Indeo5::LayOutPlanes(*f.d, {321, 241, 321, 241});
    const HAL::Indeo5::Band& y = f.d->planes[0].band;
    const HAL::Indeo5::Band& v = f.d->planes[1].band;
    EXPECT_EQ(y.pitch, 336);
    EXPECT_EQ(y.aligned_height, 256);
    EXPECT_EQ(v.width, 81);
    EXPECT_EQ(v.height, 61);
    EXPECT_EQ(v.pitch, 88);
    EXPECT_EQ(v.aligned_height, 64);
    EXPECT_EQ(y.buffers[1].size(), size_t(336 * 256));
    EXPECT_EQ(f.d->planes[2].band.map, 8);
}

TEST(Indeo5Test, PredictionStaysInsideTheReference) {
    Fresh f;
    HAL::Indeo5::LayOutPlanes(*f.d, {64, 48, 64, 48});
    HAL::Indeo5::Band& y = f.d->planes[0].band;
    // No frame is decoded here, so the block size and the two buffer pointers that prediction uses
    // are set by hand.
    y.block_size = 8;
    y.current = y.buffers[0].data();
    y.reference = y.buffers[1].data();
    // Each sample is its column plus twice its row, so a step right adds 1 and a step down adds 2.
    for (size_t i = 0; i < y.buffers[1].size(); ++i) y.buffers[1][i] = int16_t(i % 64 + 2 * (i / 64));
    const int32_t last_row = (48 - 8) * 64;  // the bottom block row
    EXPECT_TRUE(HAL::Indeo5::Predict(*f.d, y, last_row, 0, 0, 1, false));
    // Interpolation type 1 averages a sample with its right neighbour and rounds down: at row 40
    // the samples are 80 and 81, and 161 >> 1 is 80.
    EXPECT_EQ(y.current[last_row], (y.reference[last_row] + y.reference[last_row + 1]) >> 1);
    EXPECT_FALSE(HAL::Indeo5::Predict(*f.d, y, last_row, 0, 0, 2, false));  // one row below the buffer
    EXPECT_EQ(f.d->error, "motion vector outside the reference");
    // One sample to the left of offset 0 lies before the start of the buffer.
    EXPECT_FALSE(HAL::Indeo5::Predict(*f.d, y, 0, -1, 0, 0, false));
    // From offset 8, eight left and one down starts at sample 64. The extra row and column that
    // type 3 needs are still inside the reference, so this is accepted.
    EXPECT_TRUE(HAL::Indeo5::Predict(*f.d, y, 8, -8, 1, 3, true));
}

TEST(Indeo5Test, ToArgbMapsVideoBlackAndWhite) {
    Picture p;
    // Five pixels over two chroma samples: the first four share one chroma sample and the fifth
    // takes the second, whose V is 255.
    p.width = 5;
    p.height = 1;
    p.chroma_width = 2;
    p.chroma_height = 1;
    p.y = {16, 235, 0, 255, 126};
    p.u = {128, 128};
    p.v = {128, 255};
    std::vector<uint32_t> pixels(6, 0);
    // The pitch is in bytes and one pixel wider than the picture, which leaves pixels[5] to show
    // whether the row is overrun.
    HAL::Indeo5::ToArgb(p, pixels.data(), 6 * 4);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2], 0xFF000000u);
    EXPECT_EQ(pixels[3], 0xFFFFFFFFu);
    // U is 128, so the blue term for chroma vanishes and only luma counts: (76309 * 126 - 1188176)
    // >> 16 is 128.
    EXPECT_EQ(pixels[4] & 0xFF, 0xFFu & uint32_t((76309 * 126 - 1188176 + 132201 * 0) >> 16));
    EXPECT_EQ(pixels[4] >> 16 & 0xFF, 0xFFu);  // V 255 drives red to its limit
    EXPECT_EQ(pixels[5], 0u);                   // past the width: untouched
}

// A frame description changed by one field, and the text the decoder refuses it with.
struct Refusal {
    const char* text;
    // Receives the whole frame list, so a case may edit the key frame, append a frame after it or
    // replace the list.
    std::function<void(std::vector<TestIv50::Frame>&)> change;
};

TEST(Indeo5Test, MalformedStreamsAreRefusedWithTheirReason) {
    const TestIv50::Codebook sparse{2, {8, 0}};  // its 257th code, a single one-bit, is never built
    const std::vector<Refusal> cases = {
        {"no key frame yet", [](auto& v) { v = {InterFrame(v[0], 1, {})}; }},
        {"4x4 luma blocks are not supported", [](auto& v) { v[0].luma_block_bit = 1; }},
        {"block size does not match the transform", [](auto& v) { v[0].chroma_block_bit = 0; }},
        {"picture size out of range", [](auto& v) { v[0].size_code = 12; }},
        {"picture size out of range", [](auto& v) { v[0].width = 4097; }},
        {"picture size out of range", [](auto& v) { v[0].height = 0; }},
        {"too many run/value corrections",
         [](auto& v) {
             v[0].bands[0].flags |= 0x10;
             // The pair itself is harmless; it is the count of 62 that is refused.
             v[0].bands[0].corrections.assign(62, {30, 31});
         }},
        {"tile size mismatch", [](auto& v) { v[0].bands[1].tiles[0].size_error = 1; }},
        {"tile of no size", [](auto& v) { v[0].bands[0].tiles[0].no_size = true; }},
        {"motion vector outside the reference",
         [](auto& v) {
             // With max_vector 0 the vectors are all zero, so the -1 set below is the only motion.
             // It pulls the first macroblock, at the left edge, one sample out of the picture.
             TestIv50::Frame f = InterFrame(v[0], 1, {1, true, 0, 0, 0});
             f.bands[0].tiles[0].mbs[0].dmv_x = -1;
             v.push_back(f);
         }},
        {"chroma tiles do not match luma", [](auto& v) { v[0].chroma_mb_bit = 0; }},
        {"empty macroblock in a key frame", [](auto& v) { v[0].bands[0].tiles[0].mbs[3].empty = true; }},
        {"inheritance without a reference band", [](auto& v) { v[0].bands[0].flags |= 0x02; }},
        {"empty band", [](auto& v) { v[0].bands[2].flags |= 0x01; }},
        {"invalid frame type", [](auto& v) { v[0].type = 5; }},
        {"scalable inter frame in a stream that is not scalable", [](auto& v) { v.push_back(v[0]); v[1].type = 2; }},
        {"extended transform info is not supported", [](auto& v) { v[0].extended_transform = true; }},
        {"band descriptor end marker missing", [](auto& v) { v[0].end_marker = 2; }},
        {"YV12 pictures are not supported", [](auto& v) { v[0].group_flags = 0x02; }},
        {"locked streams are not supported", [](auto& v) { v[0].group_flags = 0x20; }},
        {"tile size out of range",
         [](auto& v) {
             // Flag 0x40 makes the writer put the two-bit tile size code; code 3 stands for 64 <<
             // 3 = 512.
             v[0].group_flags = 0x40;
             v[0].tile_size_code = 3;
         }},
        {"empty custom codebook",
         [](auto& v) {
             v[0].bands[0].selector = 7;
             v[0].bands[0].custom = {0, {}};
         }},
        {"invalid custom codebook",
         [](auto& v) {
             // The first of two rows needs a terminating bit plus 13 extra bits, a 14-bit code,
             // over the limit of 13.
             v[0].mb_selector = 7;
             v[0].mb_custom = {2, {13, 0}};
         }},
        {"corrupt block", [](auto& v) { v[0].bands[0].tiles[0].mbs[0].blocks[1].tokens.clear(); }},
        {"corrupt block",
         [](auto& v) {
             // A run of 64 lands on the last of the 64 coefficients, so the second escape has
             // nowhere left to go.
             v[0].bands[0].tiles[0].mbs[0].blocks[0] = {{TestIv50::Escape(64, 3), TestIv50::Escape(2, 1)}, false};
         }},
        {"bad block code",
         [=](auto& v) {
             v[0].bands[1].selector = 7;
             v[0].bands[1].custom = sparse;
             v[0].bands[1].tiles[0].mbs[2].blocks[0].tokens = {TestIv50::Symbol(256)};
         }},
        {"bad escape code",
         [=](auto& v) {
             v[0].bands[1].selector = 7;
             v[0].bands[1].custom = sparse;
             // -8192 is coded as 16384, which splits into a low part of 0 and a high part of 16384
             // >> 6 = 256. The escape itself reads well and the failure comes in its last code.
             v[0].bands[1].tiles[0].mbs[2].blocks[0].tokens = {TestIv50::Escape(1, -8192)};
         }},
        {"bad motion vector code",
         [=](auto& v) {
             TestIv50::Frame f = InterFrame(v[0], 1, {});
             f.mb_selector = 7;
             f.mb_custom = sparse;
             // -128 is coded as 256, again the symbol that the sparse book cannot read back.
             f.bands[0].tiles[0].mbs[1].dmv_x = -128;
             v.push_back(f);
         }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TestIv50::Frame> frames{DcKeyFrame(64, 48, 1)};
        c.change(frames);
        Fresh f;
        Outcome last = Outcome::Picture;
        // Earlier frames only set up the decoder; the verdict is taken from the last one.
        for (const TestIv50::Frame& frame : frames) last = f.Run(TestIv50::Encode(frame));
        EXPECT_EQ(last, Outcome::Failed);
        EXPECT_EQ(f.d->error, c.text);
        // The run/value maps are always restored.
        EXPECT_EQ(f.d->maps, HAL::Indeo5::Tables::kRunValueMaps);
    }
}

TEST(Indeo5Test, AFailedKeyFrameMakesTheDecoderWaitAndLeavesThePicture) {
    Fresh f;
    ASSERT_EQ(f.Run(TestIv50::Encode(DcKeyFrame(64, 48, 1))), Outcome::Picture);
    const std::vector<uint8_t> before = Yuv410(f.picture);
    TestIv50::Frame bad = DcKeyFrame(64, 48, 2);
    bad.end_marker = 1;
    EXPECT_EQ(f.Run(TestIv50::Encode(bad)), Outcome::Failed);
    EXPECT_EQ(Yuv410(f.picture), before);
    // The inter frame is well formed and an intact picture exists, yet it is refused: after a
    // failed key frame the decoder accepts no dependent frame until another key frame arrives.
    EXPECT_EQ(f.Run(TestIv50::Encode(InterFrame(DcKeyFrame(64, 48, 1), 1, {}))), Outcome::Failed);
    EXPECT_EQ(f.d->error, "no key frame yet");
    TestIv50::Frame null;
    null.type = 4;
    Fresh g;
    EXPECT_EQ(g.Run(TestIv50::Encode(null)), Outcome::Failed);
    EXPECT_EQ(g.d->error, "no key frame yet");
    // A key frame cut in its picture header ends the wait for one but draws nothing: a null frame
    // after it still has no picture to keep.
    const std::vector<uint8_t> key = TestIv50::Encode(DcKeyFrame(64, 48, 1));
    Fresh k;
    // Shows that the uncut bytes decode, so the failures below come from the cutting.
    ASSERT_EQ(k.Run(key), Outcome::Picture);
    Fresh cut;
    // Lengthens the cut a byte at a time, with a new decoder for each, and stops at the shortest
    // one that ends the wait for a key frame.
    for (size_t n = 1; n < key.size() && cut.d->waiting_for_key; ++n) {
        cut = Fresh{};
        cut.Run(std::vector<uint8_t>(key.begin(), key.begin() + long(n)));
    }
    ASSERT_FALSE(cut.d->waiting_for_key);
    EXPECT_EQ(cut.Run(TestIv50::Encode(null)), Outcome::Failed);
    EXPECT_EQ(cut.d->error, "null frame before any picture");
}

// A key frame and an inter frame cut after every byte: each cut fails without reading past its end,
// and names why.
TEST(Indeo5Test, EveryCutFrameFailsWithItsReason) {
    const TestIv50::Frame key = DcKeyFrame(64, 48, 3);
    const std::vector<uint8_t> whole_key = TestIv50::Encode(key);
    // Residuals within 2, vectors within 4 and every third luma macroblock empty, so that cuts can
    // fall in different kinds of inter frame data.
    const std::vector<uint8_t> whole_inter = TestIv50::Encode(InterFrame(key, 4, {1, true, 2, 4, 3}));
    std::map<std::string, int> reasons;
    for (const bool inter : {false, true}) {
        const std::vector<uint8_t>& whole = inter ? whole_inter : whole_key;
        for (size_t n = 1; n < whole.size(); ++n) {
            SCOPED_TRACE(testing::Message() << (inter ? "inter" : "key") << " frame cut to " << n << " bytes");
            Fresh h;
            if (inter) {
                // Without the whole key frame first, the inter cuts would fail for want of a key
                // frame and not for being cut.
                ASSERT_EQ(h.Run(whole_key), Outcome::Picture);
            }
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
            EXPECT_EQ(h.Run(cut), Outcome::Failed);
            EXPECT_NE(h.d->error, "");
            ++reasons[h.d->error];
        }
    }
    // The truncations are told apart where they happen.
    EXPECT_GT(reasons.count("truncated picture header") + reasons.count("truncated group header"), 0u);
    EXPECT_GT(reasons.count("truncated band header"), 0u);
}

}  // namespace
