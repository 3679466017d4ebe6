// The sheet writer: each command's bytes against the format's table, every command decoded by the game's
// sheet reader, random pictures round-tripped through it, and the compact choice of commands.
#include "platform/Slp.h"
#include "tools/samples/DrsWriter.h"
#include "tools/samples/SlpWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Samples::Bytes;
using Samples::Pixel;

// Checks the sheet writer from both ends: its bytes are compared with values worked out by hand,
// and its output is decoded by the reader and compared pixel by pixel. Sheet bytes go through
// ArchiveOfSheet, which packs them as sheet 1 of a one-entry archive and indexes it, and
// SlpDecodeFrame then gives back a frame of separate planes. DecodeRow lays out its sheet by hand,
// so the command writers are tested apart from SlpBytes. RandomPicture and ExpectPlanes serve the
// tests that start from whole pictures, and the last test covers pictures that must be refused.
HAL::DrsArchive ArchiveOfSheet(const Bytes& sheet) {
    std::string reason;
    HAL::DrsArchive a;
    a.bytes = Samples::DrsBytes({{Samples::DrsKind("slp "), {{1, sheet}}}}, reason);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(HAL::DrsIndex(a));
    return a;
}

TEST(SlpWriter, EachCommandTakesItsShortestForm) {
    // The entries after the first three are zero, which is enough for the long copies: their cases
    // compare the command and its count, not the pixels that follow.
    const uint8_t c[300] = {9, 8, 7};
    struct Case {
        const char* what;
        std::function<void(Bytes&)> write;
        Bytes want;
    };
    // The cases sit on either side of the limits between forms. A six-bit count is shifted by two,
    // so a skip of 63 is 63 * 4 + 1 = 0xFD. Longer copies and skips put the high bits of the count
    // in the upper nibble and the rest in a second byte: 300 = 1 * 256 + 44 gives 0x12, 44, and
    // 4095 = 15 * 256 + 255 gives 0xF3, 0xFF. Fills, player commands and shadows hold a count up
    // to 15 in the upper nibble; with a zero nibble the count follows in its own byte.
    const std::vector<Case> cases = {
        {"short copy", [&](Bytes& b) { Samples::SlpCopy(b, c, 3); }, {0x0C, 9, 8, 7}},
        {"long copy", [&](Bytes& b) { Samples::SlpCopy(b, c, 64); }, {0x02, 64}},
        {"long copy past 255", [&](Bytes& b) { Samples::SlpCopy(b, c, 300); }, {0x12, 44}},
        {"short skip", [](Bytes& b) { Samples::SlpSkip(b, 63); }, {0xFD}},
        {"long skip", [](Bytes& b) { Samples::SlpSkip(b, 4095); }, {0xF3, 0xFF}},
        {"fill in the nibble", [](Bytes& b) { Samples::SlpFill(b, 5, 15); }, {0xF7, 5}},
        {"fill with a count byte", [](Bytes& b) { Samples::SlpFill(b, 5, 16); }, {0x07, 16, 5}},
        {"player copy", [&](Bytes& b) { Samples::SlpPlayerCopy(b, c, 2); }, {0x26, 9, 8}},
        {"long player copy", [&](Bytes& b) { Samples::SlpPlayerCopy(b, c, 20); }, {0x06, 20}},
        {"player fill", [](Bytes& b) { Samples::SlpPlayerFill(b, 3, 200); }, {0x0A, 200, 3}},
        {"short player fill", [](Bytes& b) { Samples::SlpPlayerFill(b, 3, 4); }, {0x4A, 3}},
        {"shadow", [](Bytes& b) { Samples::SlpShadow(b, 15); }, {0xFB}},
        {"long shadow", [](Bytes& b) { Samples::SlpShadow(b, 255); }, {0x0B, 255}},
        {"outline pixel", [](Bytes& b) { Samples::SlpOutline(b, 1); }, {0x4E}},
        {"outline run", [](Bytes& b) { Samples::SlpOutline(b, 9); }, {0x5E, 9}},
        {"outline skip", [](Bytes& b) { Samples::SlpOutlineSkip(b, 1); }, {0x6E}},
        {"long outline skip", [](Bytes& b) { Samples::SlpOutlineSkip(b, 40); }, {0x7E, 40}},
        {"end of row", [](Bytes& b) { Samples::SlpEndRow(b); }, {0x0F}},
    };
    for (const Case& k : cases) {
        Bytes b;
        k.write(b);
        // Compares as many bytes as the case lists, so the long copies needn't spell out their
        // pixels. The minimum keeps the range inside a result that came out too short, which then
        // fails the comparison by its length.
        const Bytes head(b.begin(), b.begin() + std::min(b.size(), k.want.size()));
        EXPECT_EQ(head, k.want) << k.what;
    }
}

// A frame of one row laid out by hand with the command writers, decoded by the reader.
HAL::SlpFrame DecodeRow(int32_t width, uint16_t left, const Bytes& commands) {
    Bytes sheet = {'2', '.', '0', 'N'};
    Samples::PutU32(sheet, 1);
    // Zero fills the rest of the 32-byte sheet header and the 32-byte header of the single frame,
    // so the hand-written fields below land at 32 and up and the hotspot stays 0, 0.
    sheet.resize(64, 0);
    Samples::SetU32(sheet, 32, 68);  // command table after the outline table
    Samples::SetU32(sheet, 36, 64);
    Samples::SetU32(sheet, 48, uint32_t(width));
    Samples::SetU32(sheet, 52, 1);
    // The outline table's one row, at offset 64: the left margin, then a right margin of 0. The
    // four bytes after it, at 68, are the command table's one entry, and it points at 72, where
    // the commands are appended. Adding a field here would shift all three offsets.
    Samples::PutU16(sheet, left);
    Samples::PutU16(sheet, 0);
    Samples::PutU32(sheet, 72);
    sheet.insert(sheet.end(), commands.begin(), commands.end());
    const HAL::DrsArchive a = ArchiveOfSheet(sheet);
    HAL::SlpFrame f;
    EXPECT_TRUE(HAL::SlpDecodeFrame(a, 1, 0, f));
    return f;
}

TEST(SlpWriter, EveryCommandDecodesAsWritten) {
    // Entries from index 3 on are 0, so the long copy below also draws pixels of colour 0.
    const uint8_t colours[70] = {11, 12, 13};
    Bytes b;
    Samples::SlpCopy(b, colours, 2);         // x 1, 2
    Samples::SlpSkip(b, 1);                  // 3
    Samples::SlpCopy(b, colours, 64);        // 4 .. 67 (long copy)
    Samples::SlpSkip(b, 64);                 // 68 .. 131 (long skip)
    Samples::SlpFill(b, 40, 3);              // 132 .. 134
    Samples::SlpFill(b, 41, 17);             // 135 .. 151
    Samples::SlpPlayerCopy(b, colours, 3);   // 152 .. 154
    Samples::SlpPlayerFill(b, 0, 2);         // 155, 156: a stored 0 reads back as 1
    Samples::SlpShadow(b, 20);               // 157 .. 176
    Samples::SlpOutline(b, 1);               // 177
    Samples::SlpOutlineSkip(b, 1);           // 178
    Samples::SlpOutline(b, 3);               // 179 .. 181
    Samples::SlpOutlineSkip(b, 8);           // 182 .. 189
    Samples::SlpOutline(b, 1);               // 190
    Samples::SlpEndRow(b);
    Samples::SlpFill(b, 99, 5);              // after the end: never drawn
    // The left margin of 1 is why the first copy lands at x 1. The commands cover 190 pixels, up
    // to x 190, so a width of 200 leaves a tail that must stay blank after the end of the row.
    const HAL::SlpFrame f = DecodeRow(200, 1, b);
    const auto expect = [&](int32_t x, uint8_t colour, uint8_t cover, uint8_t player, uint8_t shadow,
                            uint8_t outline) {
        EXPECT_EQ(f.colour[size_t(x)], colour) << "x " << x;
        EXPECT_EQ(f.coverage[size_t(x)], cover) << "x " << x;
        EXPECT_EQ(f.player[size_t(x)], player) << "x " << x;
        EXPECT_EQ(f.shadow[size_t(x)], shadow) << "x " << x;
        EXPECT_EQ(f.outline[size_t(x)], outline) << "x " << x;
    };
    expect(0, 0, 0, 0, 0, 0);
    expect(1, 11, 255, 0, 0, 0);
    expect(2, 12, 255, 0, 0, 0);
    expect(3, 0, 0, 0, 0, 0);
    expect(4, 11, 255, 0, 0, 0);
    // The last pixel of the long copy has colour 0 but full coverage: a drawn 0 has to stay
    // distinct from a pixel that isn't drawn, such as x 3.
    expect(67, 0, 255, 0, 0, 0);
    expect(100, 0, 0, 0, 0, 0);
    expect(134, 40, 255, 0, 0, 0);
    expect(151, 41, 255, 0, 0, 0);
    expect(154, 13, 255, 13, 0, 0);
    // The colour plane keeps the stored 0 and the player plane holds 1, so the player plane can
    // still mark the pixel as a player's.
    expect(156, 0, 255, 1, 0, 0);
    expect(157, 0, 0, 0, 255, 0);
    expect(176, 0, 0, 0, 255, 0);
    expect(177, 0, 0, 0, 0, 255);
    expect(178, 0, 0, 0, 0, 0);
    expect(181, 0, 0, 0, 0, 255);
    expect(185, 0, 0, 0, 0, 0);
    expect(190, 0, 0, 0, 0, 255);
    expect(191, 0, 0, 0, 0, 0);
}

// A picture of random runs of every kind, long runs included.
Samples::SlpPicture RandomPicture(std::mt19937& random, int32_t w, int32_t h) {
    Samples::SlpPicture p = Samples::BlankPicture(w, h, int32_t(random() % 50) - 10, int32_t(random() % 50));
    size_t i = 0;
    while (i < p.kind.size()) {
        const auto k = Pixel(random() % 5);
        // One run in eight is 1 to 700 pixels long, the others 1 to 6, so both the short and the
        // long command forms come up. The index runs over the whole picture, so a run may go on
        // into the next row, where the writer has to start afresh.
        const size_t run = 1 + (random() % 8 == 0 ? random() % 700 : random() % 6);
        // Values start at 1 because a player pixel stored as 0 reads back as 1 in the player
        // plane, and ExpectPlanes would then report a difference.
        const auto same = uint8_t(1 + random() % 255);
        const bool equal = random() % 2;
        for (size_t n = 0; n < run && i < p.kind.size(); ++n, ++i) {
            p.kind[i] = k;
            p.value[i] = equal ? same : uint8_t(1 + random() % 255);
        }
    }
    return p;
}

void ExpectPlanes(const Samples::SlpPicture& p, const HAL::SlpFrame& f, int frame) {
    // The sizes are fatal checks because the loop below indexes the frame's planes by the
    // picture's pixels. A fatal failure leaves this helper, not the test that called it.
    ASSERT_EQ(f.width, p.width);
    ASSERT_EQ(f.height, p.height);
    EXPECT_EQ(f.hotspot_x, p.hotspot_x);
    EXPECT_EQ(f.hotspot_y, p.hotspot_y);
    for (size_t i = 0; i < p.kind.size(); ++i) {
        const Pixel k = p.kind[i];
        // Player pixels appear in the colour and player planes alike. Shadow and outline pixels
        // carry random values too, but those must not reach the decoded colour.
        const bool drawn = k == Pixel::Colour || k == Pixel::Player;
        ASSERT_EQ(f.colour[i], drawn ? p.value[i] : 0) << "frame " << frame << " pixel " << i;
        ASSERT_EQ(f.coverage[i], drawn ? 255 : 0) << "frame " << frame << " pixel " << i;
        ASSERT_EQ(f.player[i], k == Pixel::Player ? p.value[i] : 0) << "frame " << frame << " pixel " << i;
        ASSERT_EQ(f.shadow[i], k == Pixel::Shadow ? 255 : 0) << "frame " << frame << " pixel " << i;
        ASSERT_EQ(f.outline[i], k == Pixel::Outline ? 255 : 0) << "frame " << frame << " pixel " << i;
    }
}

TEST(SlpWriter, RandomSheetsDecodeToTheirPictures) {
    // The fixed seed repeats the same pictures on each run. The frames share one generator, so
    // changing a size or the order below also changes the pictures after it.
    std::mt19937 random(35);
    std::vector<Samples::SlpPicture> frames;
    // The sizes with a zero side check that frames without pixels still get a header and decode,
    // and that they don't upset the frames stored after them.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{5000, 3}, std::pair{37, 61},
                        std::pair{97, 49}, std::pair{300, 40}, std::pair{4, 0}}) {
        frames.push_back(RandomPicture(random, w, h));
    }
    frames.push_back(Samples::BlankPicture(12, 12, 6, 6));  // nothing drawn at all
    std::string reason;
    const HAL::DrsArchive a = ArchiveOfSheet(Samples::SlpBytes(frames, reason));
    ASSERT_EQ(reason, "");
    const auto headers = HAL::SlpReadHeaders(a, 1);
    ASSERT_EQ(headers.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        HAL::SlpFrame f;
        ASSERT_TRUE(HAL::SlpDecodeFrame(a, 1, uint32_t(i), f)) << i;
        ExpectPlanes(frames[i], f, int(i));
    }
}

TEST(SlpWriter, RowsTakeCompactCommands) {
    struct Case {
        const char* what;
        std::function<void(Samples::SlpPicture&)> paint;
        size_t most;  // bytes of the row's commands, end of row included
    };
    const std::vector<Case> cases = {
        {"nothing drawn: the end of row alone", [](Samples::SlpPicture&) {}, 1},
        {"600 equal colours: three fills",
         [](Samples::SlpPicture& p) {
             // A fill's count byte reaches 255, so 600 pixels take 255 + 255 + 90: three fills of
             // three bytes each, and the end of the row.
             for (int x = 0; x < 600; ++x) p.kind[size_t(x)] = Pixel::Colour, p.value[size_t(x)] = 7;
         },
         3 * 3 + 1},
        {"a margin and a gap: skips, not copies",
         [](Samples::SlpPicture& p) {
             // Each lone pixel takes two bytes and the gap of 599 between them one long skip of
             // two. That uses up the budget, so the 100 blank pixels on the left have to go into
             // the row's margin and not into a skip.
             p.kind[100] = p.kind[700] = Pixel::Colour;
             p.value[100] = p.value[700] = 3;
         },
         2 + 2 + 2 + 1},
        {"70 different colours: one long copy",
         [](Samples::SlpPicture& p) {
             // 70 is past the 63 a short copy can count, hence two bytes before the pixels.
             for (int x = 0; x < 70; ++x) p.kind[size_t(x)] = Pixel::Colour, p.value[size_t(x)] = uint8_t(x + 1);
         },
         2 + 70 + 1},
        {"a run of one shade: one player fill",
         [](Samples::SlpPicture& p) {
             // 50 pixels are more than the nibble holds, so the count takes a byte of its own.
             for (int x = 10; x < 60; ++x) p.kind[size_t(x)] = Pixel::Player, p.value[size_t(x)] = 4;
         },
         3 + 1},
        {"shadow under a body: one shadow command per run",
         [](Samples::SlpPicture& p) {
             for (int x = 0; x < 14; ++x) p.kind[size_t(x)] = Pixel::Shadow;
         },
         1 + 1},
    };
    for (const Case& c : cases) {
        Samples::SlpPicture p = Samples::BlankPicture(800, 1, 0, 0);
        c.paint(p);
        uint16_t left = 0, right = 0;
        const Bytes row = Samples::SlpRowCommands(p, 0, left, right);
        // The size is an upper limit, so a still shorter choice of commands passes. Decoding the
        // picture again below guards against a row that is short because it lost pixels.
        EXPECT_LE(row.size(), c.most) << c.what;
        EXPECT_EQ(row.back(), 0x0F) << c.what;
        // The compact row still decodes to the picture.
        std::string reason;
        const HAL::DrsArchive a = ArchiveOfSheet(Samples::SlpBytes({p}, reason));
        HAL::SlpFrame f;
        ASSERT_TRUE(HAL::SlpDecodeFrame(a, 1, 0, f)) << c.what;
        ExpectPlanes(p, f, 0);
    }
}

TEST(SlpWriter, RefusesFramesNoReaderTakes) {
    struct Case {
        const char* what;
        Samples::SlpPicture picture;
    };
    Samples::SlpPicture wide = Samples::BlankPicture(8192, 1, 0, 0);
    wide.width = 8193;
    // Both planes grow with the width, so the picture is consistent in itself and the width is
    // what has to be refused.
    wide.kind.resize(8193);
    wide.value.resize(8193);
    Samples::SlpPicture short_planes = Samples::BlankPicture(4, 4, 0, 0);
    // Leaves 15 values for 16 pixels while the kinds stay complete, so checking just one of the
    // planes wouldn't find it.
    short_planes.value.pop_back();
    Samples::SlpPicture negative;
    negative.width = -1;
    for (const Case& c : {Case{"wider than a reader takes", wide}, Case{"planes cut short", short_planes},
                          Case{"a negative side", negative}}) {
        std::string reason;
        // A refusal has two parts, no bytes and a reason, and callers may look at either.
        EXPECT_TRUE(Samples::SlpBytes({c.picture}, reason).empty()) << c.what;
        EXPECT_NE(reason, "") << c.what;
    }
}

} // namespace
