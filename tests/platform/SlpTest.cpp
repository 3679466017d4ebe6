/*
 * Builds SLP sheets in memory, wraps them in an archive and checks what the decoder makes of them.
 * Hand-written command bytes pin down each plane, the clipping and the failures, while patched
 * header fields test the limits on counts, sizes and tables. The last test sends random planes
 * through the separate encoder and back. Patched offsets follow the layout SlpOf writes: a 32-byte
 * header, then 32 bytes per frame record, with the width 16 and the height 20 bytes into the
 * record.
 */
#include "platform/Slp.h"
#include "tests/platform/SlpBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using fm_test::ArchiveOf;
using fm_test::Bytes;
using fm_test::SlpFrameBytes;
using fm_test::SlpOf;
using fm_test::SlpRow;

// One frame of one row, commands as given, decoded from sheet 1.
struct SlpDecoded {
    // The frame is kept even when ok is false, so a caller has to check ok before trusting the
    // planes.
    bool ok;
    HAL::SlpFrame frame;
};

// The commands are the last bytes of the single-row sheet, so a command cut short here runs into
// the end of the archive entry. The margins are passed through unchecked, which lets a test give
// 0x8000 or a left margin beyond the width.
SlpDecoded DecodeRow(int32_t width, uint16_t left, const Bytes& commands, uint16_t right = 0) {
    const HAL::DrsArchive archive = ArchiveOf({{1, SlpOf({{width, 1, 0, 0, {SlpRow{left, right, commands}}}})}});
    SlpDecoded d{false, {}};
    d.ok = HAL::SlpDecodeFrame(archive, 1, 0, d.frame);
    return d;
}

using Plane = std::vector<uint8_t>;

TEST(Slp, EveryCommandByteByByte) {
    struct Case {
        const char* name;
        int32_t width;
        uint16_t left;
        Bytes commands;
        // One byte per pixel, and each plane is listed in full so that a stray write into another
        // plane shows up.
        Plane colour, coverage, player, shadow, outline;
    };
    // In the short forms the count sits in the command byte: 0x08 is a copy of 0x08 >> 2 = 2
    // pixels, and 0x37 is a fill (low nibble 7) of 3. A player byte goes to the colour plane as
    // stored, but a stored 0 counts as player 1, so 0x26, 4, 0 gives colours 4, 0 and players 4,
    // 1. Pixels past the right edge are dropped, yet their bytes are still consumed.
    const Case cases[] = {
        {"short copy", 4, 1, {0x08, 9, 8, 0x0F}, {0, 9, 8, 0}, {0, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"short skip then copy", 4, 0, {0x09, 0x04, 5, 0x0F}, {0, 0, 5, 0}, {0, 0, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"long copy", 3, 0, {0x02, 3, 1, 2, 3, 0x0F}, {1, 2, 3}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"long skip", 4, 0, {0x03, 3, 0x04, 7, 0x0F}, {0, 0, 0, 7}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"player copy, short count", 3, 0, {0x26, 4, 0, 0x0F}, {4, 0, 0}, {255, 255, 0}, {4, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {"player copy, count byte", 3, 0, {0x06, 1, 6, 0x0F}, {6, 0, 0}, {255, 0, 0}, {6, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"fill", 4, 0, {0x37, 2, 0x0F}, {2, 2, 2, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"fill of count zero consumes its colour", 2, 0, {0x07, 0, 0x05, 0x04, 3, 0x0F}, {3, 0}, {255, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"player fill of a stored 0", 2, 0, {0x2A, 0, 0x0F}, {0, 0}, {255, 255}, {1, 1}, {0, 0}, {0, 0}},
        {"shadow leaves coverage", 3, 0, {0x2B, 0x0F}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 0}, {0, 0, 0}},
        {"shadow, count byte", 3, 0, {0x0B, 3, 0x0F}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
        {"outline pixel and skip", 3, 0, {0x4E, 0x6E, 0x4E, 0x0F}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 255}},
        {"outline run and long skip", 4, 0, {0x7E, 1, 0x5E, 2, 0x0F}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 255, 255, 0}},
        {"copy clipped at the right edge", 2, 1, {0x0C, 1, 2, 3, 0x04, 9, 0x0F}, {0, 1}, {0, 255}, {0, 0}, {0, 0}, {0, 0}},
        {"left margin past the width", 2, 5, {0x04, 1, 0x0F}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"no end-of-row byte: the entry ends the row", 2, 0, {0x04, 7}, {7, 0}, {255, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlpDecoded d = DecodeRow(c.width, c.left, c.commands);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.frame.colour, c.colour);
        EXPECT_EQ(d.frame.coverage, c.coverage);
        EXPECT_EQ(d.frame.player, c.player);
        EXPECT_EQ(d.frame.shadow, c.shadow);
        EXPECT_EQ(d.frame.outline, c.outline);
    }
}

// Running past the frame's width is only clipped, but running past the entry's bytes, or meeting
// an unknown command, fails the whole frame. For example 0x36 asks for 3 player bytes and finds 2.
TEST(Slp, BadAndTruncatedCommandsFailTheFrame) {
    struct Case { const char* name; Bytes commands; };
    const Case cases[] = {
        {"low nibble 14, not an outline command", {0x0E}},
        {"low nibble 15, not end of row", {0x1F}},
        {"long copy without its count byte", {0x02}},
        {"long skip without its count byte", {0x13}},
        {"player copy without its count byte", {0x06}},
        {"fill without its colour byte", {0x17}},
        {"player fill without its count byte", {0x0A}},
        {"shadow without its count byte", {0x0B}},
        {"outline run without its count", {0x5E}},
        {"long outline skip without its count", {0x7E}},
        {"short copy whose colours run past the entry", {0x04, 7, 0x0C, 1}},
        {"long copy whose colours run past the entry", {0x02, 4, 1, 2}},
        {"player copy whose colours run past the entry", {0x36, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeRow(4, 0, c.commands).ok);
    }
}

TEST(Slp, EmptyRowsZeroSizesAndHeaderFields) {
    // left = 0x8000 empties the row though its commands would draw; so does right = 0x8000.
    EXPECT_EQ(DecodeRow(2, 0x8000, {0x08, 1, 2, 0x0F}).frame.coverage, (Plane{0, 0}));
    EXPECT_EQ(DecodeRow(2, 0, {0x08, 1, 2, 0x0F}, 0x8000).frame.coverage, (Plane{0, 0}));

    // Each frame has one side of zero and so no pixels; decoding still succeeds and fills in the
    // header fields.
    const HAL::DrsArchive archive = ArchiveOf({{1, SlpOf({{0, 5, 3, 4, {}}, {3, 0, -2, 7, {}}})}});
    HAL::SlpFrame frame;
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(HAL::SlpDecodeFrame(archive, 1, i, frame));
        EXPECT_TRUE(frame.colour.empty());
    }
    // The loop reuses one frame, so these are the second frame's values. The negative hotspot
    // shows that the field is read as signed.
    EXPECT_EQ(frame.hotspot_x, -2);
    EXPECT_EQ(frame.hotspot_y, 7);
    // Index 2 is one past the last frame, and the next line asks for a sheet id the archive does
    // not hold.
    EXPECT_FALSE(HAL::SlpDecodeFrame(archive, 1, 2, frame));
    EXPECT_FALSE(HAL::SlpDecodeFrame(archive, 2, 0, frame));
    const std::vector<HAL::SlpFrameHeader> headers = HAL::SlpReadHeaders(archive, 1);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].height, 5);
    EXPECT_EQ(headers[1].width, 3);
}

TEST(Slp, VersionsCountsAndSizesThatAreNoSheet) {
    const SlpFrameBytes one{1, 1, 0, 0, {SlpRow{0, 0, {0x04, 1, 0x0F}}}};
    Bytes count = SlpOf({one, one});
    // The count is little-endian at offset 4, so byte 6 adds 0x10000.
    count[6] = 1;  // 0x10002 frames: the low 16 bits say 2
    Bytes short_records = SlpOf({one});
    short_records[4] = 40;  // 40 frames need 1312 bytes
    Bytes huge = SlpOf({one});
    fm_test::SetU32(huge, 32 + 16, HAL::kSlpMaxSide + 1);
    Bytes negative = SlpOf({one});
    fm_test::SetU32(negative, 32 + 20, uint32_t(-1));
    Bytes table_past = SlpOf({one});
    fm_test::SetU32(table_past, 32 + 20, 200);  // 200 rows: 800 bytes of table the entry does not hold

    // The header count and the decode result are separate expectations: a frame with a refused
    // size or table is still listed by SlpReadHeaders, but does not decode.
    struct Case { const char* name; Bytes sheet; size_t headers; bool decodes; };
    const Case cases[] = {
        {"frame count 0x10002 reads as 2", count, 2, true},
        {"version beginning with 4", SlpOf({one}, "4.0X"), 0, false},
        {"version with P fourth", SlpOf({one}, "2.0P"), 0, false},
        {"shorter than 32 bytes", Bytes(31, '2'), 0, false},
        {"frame records past the entry", short_records, 0, false},
        {"width above the cap", huge, 1, false},
        {"negative height, read unsigned", negative, 1, false},
        {"row tables past the entry", table_past, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HAL::DrsArchive archive = ArchiveOf({{1, c.sheet}});
        EXPECT_EQ(HAL::SlpReadHeaders(archive, 1).size(), c.headers);
        HAL::SlpFrame frame;
        EXPECT_EQ(HAL::SlpDecodeFrame(archive, 1, 0, frame), c.decodes);
    }
}

// A sheet of a few dozen bytes that claims the largest frame is refused for its row tables before any
// plane is made: the 320 MiB of planes are never asked for.
TEST(Slp, AFrameRefusedForItsTablesMakesNoPlanes) {
    // The sheet is 32 + 32 + 4 + 4 + 3 = 75 bytes: header, record, outline, row table and
    // commands.
    Bytes sheet = SlpOf({{1, 1, 0, 0, {SlpRow{0, 0, {0x04, 1, 0x0F}}}}});
    fm_test::SetU32(sheet, 32 + 16, HAL::kSlpMaxSide);
    fm_test::SetU32(sheet, 32 + 20, HAL::kSlpMaxSide);
    ASSERT_LT(sheet.size(), 100u);
    const HAL::DrsArchive archive = ArchiveOf({{1, sheet}});
    HAL::SlpFrame frame;
    EXPECT_FALSE(HAL::SlpDecodeFrame(archive, 1, 0, frame));
    // Capacity is checked rather than size, since a plane allocated and then cleared would still
    // have size 0.
    for (const Plane* plane : {&frame.colour, &frame.coverage, &frame.player, &frame.shadow, &frame.outline})
        EXPECT_EQ(plane->capacity(), 0u);

    // Planes of an earlier frame are left as they were.
    const HAL::DrsArchive small = ArchiveOf({{1, SlpOf({{2, 1, 0, 0, {SlpRow{0, 0, {0x04, 5, 0x0F}}}}})}});
    ASSERT_TRUE(HAL::SlpDecodeFrame(small, 1, 0, frame));
    EXPECT_FALSE(HAL::SlpDecodeFrame(archive, 1, 0, frame));
    EXPECT_EQ(frame.colour, (Plane{5, 0}));
}

TEST(Slp, ReadsNeverReachTheNeighbouringEntry) {
    // Sheet 1's only row starts a copy of 8 bytes with 2 left in its entry; entry 2 right after it holds
    // bytes that would complete it. The frame fails instead, its one pixel row never drawn from them.
    Bytes sheet = SlpOf({{8, 1, 0, 0, {SlpRow{0, 0, {0x20, 1, 2}}}}});
    const HAL::DrsArchive archive = ArchiveOf({{1, sheet}, {2, Bytes(16, 9)}});
    HAL::SlpFrame frame;
    EXPECT_FALSE(HAL::SlpDecodeFrame(archive, 1, 0, frame));
    // The tables of this frame fit, so its planes are made and zeroed before the command fails,
    // unlike a frame refused for its tables.
    EXPECT_EQ(frame.coverage, Plane(8, 0));

    // A row table that ends past sheet 1 but inside the archive fails the frame.
    fm_test::SetU32(sheet, 32 + 20, 6);
    const HAL::DrsArchive tall = ArchiveOf({{1, sheet}, {2, Bytes(64, 0)}});
    EXPECT_FALSE(HAL::SlpDecodeFrame(tall, 1, 0, frame));
}

// Covers combinations the hand-written cases do not reach. The planes must be ones the encoder can
// express, with each pixel of exactly one kind, or the comparison would fail without a decoder
// error.
TEST(Slp, RandomPlanesSurviveEncodeThenDecode) {
    // The fixed seed makes each run produce the same planes, so a failing round can be repeated.
    std::mt19937 random(34);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        HAL::SlpFrame planes;
        // Widths up to 300 leave room for runs beyond 63 and 255 pixels, where the encoder changes
        // form or splits the run.
        planes.width = int32_t(random() % 300) + 1;
        planes.height = int32_t(random() % 12) + 1;
        planes.hotspot_x = int32_t(random() % 50) - 25;
        planes.hotspot_y = int32_t(random() % 50);
        const size_t n = size_t(planes.width) * planes.height;
        for (Plane* p : {&planes.colour, &planes.coverage, &planes.player, &planes.shadow, &planes.outline}) p->assign(n, 0);
        // Runs of one kind, long enough now and then for the long and counted forms.
        for (size_t i = 0; i < n;) {
            // A long run may come out as 0 pixels; then nothing is written and the next pass draws
            // again. Runs ignore row ends, so one can continue on the next row.
            const size_t run = std::min<size_t>(n - i, random() % 8 == 0 ? random() % 300 : random() % 5 + 1);
            const uint32_t kind = random() % 6;
            const auto colour = uint8_t(random());
            for (size_t j = i; j < i + run; ++j) {
                // Half the pixels share the run's colour, which mixes stretches of three or more
                // equal pixels, encoded as fills, with varied ones, encoded as copies.
                const uint8_t c = random() % 2 ? colour : uint8_t(random());
                switch (kind) {
                case 1: case 2: planes.colour[j] = c; planes.coverage[j] = 255; break;
                // The encoder writes only the player byte, so colour and player must be equal.
                // Setting the low bit keeps the value from being 0, which the encoder would not
                // take for a player pixel and which would decode as player 1.
                case 3: planes.colour[j] = planes.player[j] = uint8_t(colour | 1); planes.coverage[j] = 255; break;
                case 4: planes.shadow[j] = 255; break;
                case 5: planes.outline[j] = 255; break;
                default: break;
                }
            }
            i += run;
        }
        const HAL::DrsArchive archive = ArchiveOf({{7, SlpOf({fm_test::EncodeFrame(planes)})}});
        HAL::SlpFrame back;
        ASSERT_TRUE(HAL::SlpDecodeFrame(archive, 7, 0, back));
        EXPECT_EQ(back.width, planes.width);
        EXPECT_EQ(back.hotspot_x, planes.hotspot_x);
        EXPECT_EQ(back.colour, planes.colour);
        EXPECT_EQ(back.coverage, planes.coverage);
        EXPECT_EQ(back.player, planes.player);
        EXPECT_EQ(back.shadow, planes.shadow);
        EXPECT_EQ(back.outline, planes.outline);
    }
}

} // namespace
