// The archive, palette, edge-table, sound and picture writers, each read back by the game's own readers
// (or, for the edge tables whose reader is the fog renderer's, by a reader written from the layout alone)
// and checked against bytes assembled by hand.
#include "platform/Drs.h"
#include "tests/TempFolder.h"
#include "platform/Palette.h"
#include "tools/samples/DrsWriter.h"
#include "tools/samples/EdgeWriter.h"
#include "tools/samples/PaletteWriter.h"
#include "tools/samples/PngWriter.h"
#include "tools/samples/WavWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using Samples::Bytes;

// Copies the bytes into an archive and builds its index. A failed index is recorded as a test
// failure but the archive is still returned, so the caller carries on.
HAL::DrsArchive Indexed(const Bytes& bytes) {
    HAL::DrsArchive a;
    a.bytes = bytes;
    EXPECT_TRUE(HAL::DrsIndex(a));
    return a;
}

TEST(DrsWriter, OneEntryIsLaidOutAsTheReaderExpects) {
    std::string reason;
    const Bytes b = Samples::DrsBytes({{Samples::DrsKind("slp "), {{7, {0xAA, 0xBB}}}}}, reason);
    ASSERT_EQ(reason, "");
    // The text field takes 56 bytes, padded with zeros after the identifying text.
    Bytes expected(56, 0);
    const std::string id = "Fieldmarch sample archive";
    std::copy(id.begin(), id.end(), expected.begin());
    // Two words of header (one table, data from byte 88), three for the table (kind, entries from
    // byte 76, one entry) and three for the entry (id 7, data at 88, size 2). The offsets follow
    // from the sizes: 56 + 8 + 12 = 76, and 76 + 12 = 88. In 0x20706C73 the lowest byte is 0x73,
    // the letter s, and the highest is the space.
    for (uint32_t v : {1u, 88u, 0x20706C73u, 76u, 1u, 7u, 88u, 2u}) Samples::PutU32(expected, v);
    expected.push_back(0xAA);
    expected.push_back(0xBB);
    EXPECT_EQ(b, expected);
}

TEST(DrsWriter, EveryEntryOfEveryTableReadsBack) {
    // The seed is fixed and the standard defines what this generator yields, so a failure repeats
    // with the same data.
    std::mt19937 random(35);
    std::vector<Samples::DrsTableIn> tables(3);
    uint32_t id = 50000;
    for (size_t t = 0; t < tables.size(); ++t) {
        tables[t].kind = Samples::DrsKind(t == 0 ? "slp " : t == 1 ? "wav " : "bina");
        for (int e = 0; e < 9; ++e) {
            Bytes bytes(random() % 300, 0);  // size 0 included
            for (uint8_t& x : bytes) x = uint8_t(random());
            tables[t].entries.push_back({id, bytes});
            // Steps of 1 to 40 leave gaps between the ids but keep them rising across all three
            // tables, since an id may occur once in an archive.
            id += 1 + random() % 40;
        }
    }
    // Makes sure of one empty entry in the middle of a table, whatever sizes the generator gave.
    tables[1].entries[4].bytes.clear();
    std::string reason;
    const HAL::DrsArchive a = Indexed(Samples::DrsBytes(tables, reason));
    ASSERT_EQ(reason, "");
    size_t count = 0;
    for (const auto& t : tables) {
        for (const auto& e : t.entries) {
            std::string text;
            ASSERT_TRUE(HAL::DrsReadText(a, e.id, text)) << e.id;
            EXPECT_EQ(text, std::string(e.bytes.begin(), e.bytes.end())) << e.id;
            ++count;
        }
    }
    // Reading the known ids back would not reveal surplus entries, so the totals are compared too.
    EXPECT_EQ(a.entries.size(), count);
}

TEST(DrsWriter, RefusesWhatAReaderWouldMisread) {
    std::string reason;
    // The same id 5 stands in two different tables. It is still refused, because ids are looked up
    // across the whole archive and not table by table.
    const std::vector<Samples::DrsTableIn> twice = {{1, {{5, {1}}}}, {2, {{5, {2}}}}};
    EXPECT_TRUE(Samples::DrsBytes(twice, reason).empty());
    EXPECT_EQ(reason, "entry 5 twice");
    EXPECT_TRUE(Samples::DrsBytes(std::vector<Samples::DrsTableIn>(65), reason).empty());
    EXPECT_NE(reason, "");
    // Together with the call above this tests the limit from both sides: 64 tables are accepted
    // and 65 are not.
    EXPECT_FALSE(Samples::DrsBytes(std::vector<Samples::DrsTableIn>(64), reason).empty());
    EXPECT_EQ(reason, "");
}

TEST(DrsWriter, FilesReplaceTheirNameWhole) {
    const auto dir = fm_test::TestFolder() / "drs";
    // Nothing here creates the folder "deep", so the writer has to make the missing parents
    // itself.
    const std::string path = (dir / "deep" / "a.drs").string();
    std::string reason;
    ASSERT_EQ(Samples::WriteFileReplacing(path, Samples::DrsBytes({{1, {{3, {9, 8, 7}}}}}, reason)), "");
    HAL::DrsArchive a;
    ASSERT_TRUE(HAL::DrsOpen(path, a));
    std::string text;
    ASSERT_TRUE(HAL::DrsReadText(a, 3, text));
    // None of the three bytes is zero, so comparing with a plain C string covers the whole
    // content.
    EXPECT_EQ(text, "\x09\x08\x07");
    // The temporary name must be gone once the file has its final one.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // A folder where the file should go: the write fails and leaves no temporary behind.
    std::filesystem::create_directories(dir / "taken");
    EXPECT_NE(Samples::WriteFileReplacing((dir / "taken").string(), {1}), "");
    EXPECT_FALSE(std::filesystem::exists((dir / "taken").string() + ".part"));
    std::filesystem::remove_all(dir);
}

TEST(PaletteWriter, ReadsBackThroughBothPaletteReaders) {
    std::mt19937 random(8);
    std::vector<Samples::Rgb> colours(256);
    for (auto& c : colours) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    // Pins black and white to the two ends, so both extremes of each channel are tested as well as
    // the random values between.
    colours[0] = {0, 0, 0};
    colours[255] = {255, 255, 255};
    const std::string text = Samples::JascPaletteText(colours);
    // The 19 characters are 10 for the first line with its line end, 6 for the second and 3 for
    // the count; the lines end in a carriage return and a line feed.
    EXPECT_EQ(text.substr(0, 19), "JASC-PAL\r\n0100\r\n256");
    HAL::Palette file;
    ASSERT_EQ(HAL::ParseJascPalette(text, file), "");
    // The same text goes through the second reader, and the loop below holds both results against
    // the colours written.
    const HAL::Palette entry = HAL::ParsePaletteEntry(text);
    ASSERT_EQ(file.size(), 256u);
    ASSERT_EQ(entry.size(), 256u);
    for (size_t i = 0; i < colours.size(); ++i) {
        const HAL::PaletteColor want{colours[i].r, colours[i].g, colours[i].b};
        EXPECT_EQ(file[i], want) << i;
        EXPECT_EQ(entry[i], want) << i;
    }
}

// The edge-table layout read the plain way: groups, shape offsets, span lists ended by 0xFF.
std::vector<std::vector<Samples::EdgeShape>> ReadEdges(const Bytes& b, uint32_t shapes) {
    // Follows two levels of offsets, both counted from the start of the bytes: 17 words lead to
    // one table for each group, and each table has one word for each shape.
    std::vector<std::vector<Samples::EdgeShape>> groups(17);
    for (uint32_t g = 0; g < 17; ++g) {
        uint32_t table = 0;
        EXPECT_TRUE(HAL::ReadU32(b, 4 * g, table));
        for (uint32_t s = 0; s < shapes; ++s) {
            uint32_t at = 0;
            EXPECT_TRUE(HAL::ReadU32(b, uint64_t(table) + 4 * s, at));
            Samples::EdgeShape shape;
            // An offset of 0 stands for a shape without spans, and an empty shape is still added
            // so that indices match the writer's input.
            if (at != 0) {
                // The end mark is looked for where a span's row would be. A row of 255 would
                // therefore end the list early, which is why the writer has to refuse one.
                while (at < b.size() && b[at] != 0xFF) {
                    EXPECT_LE(at + 3, b.size());
                    shape.push_back({b[at], b[at + 1], b[at + 2]});
                    at += 3;
                }
                // Tells a list that reached its mark from one that ran out of bytes.
                EXPECT_LT(at, b.size()) << "a list without its end mark";
            }
            groups[g].push_back(shape);
        }
    }
    return groups;
}

TEST(EdgeWriter, ShapesOfMasksReadBack) {
    // A diamond, an empty mask and a mask of stripes (several spans in one row, the last column set).
    std::vector<std::vector<uint8_t>> masks(3, std::vector<uint8_t>(97 * 49, 0));
    for (int r = 0; r < 49; ++r) {
        // The half width grows by two columns a row up to the middle: row 0 sets column 48 alone
        // and row 24 sets columns 0 to 96. That is one span in each of the 49 rows.
        const int m = std::min(r, 48 - r);
        for (int c = 48 - 2 * m; c <= 48 + 2 * m; ++c) masks[0][size_t(r) * 97 + size_t(c)] = 1;
        // Stripes of five columns change places from row to row. In row 1 they end at column 94,
        // so the extra test for column 96 adds a span of one pixel at the very edge.
        for (int c = 0; c < 97; ++c) masks[2][size_t(r) * 97 + size_t(c)] = uint8_t((c / 5 + r) % 2 || c == 96);
    }
    std::vector<Samples::EdgeShape> shapes;
    for (const auto& m : masks) shapes.push_back(Samples::EdgeShapeOf(m));
    EXPECT_EQ(shapes[0].size(), 49u);
    EXPECT_EQ(shapes[0][24].first, 0);
    EXPECT_EQ(shapes[0][24].last, 96);
    EXPECT_TRUE(shapes[1].empty());
    // All 17 groups get the same three shapes, so each group's table is read back with the empty
    // shape in the middle.
    std::vector<std::vector<Samples::EdgeShape>> groups(17, shapes);
    std::string reason;
    const Bytes b = Samples::EdgeTableBytes(groups, reason);
    ASSERT_EQ(reason, "");
    const auto back = ReadEdges(b, 3);
    for (size_t g = 0; g < 17; ++g) {
        for (size_t s = 0; s < 3; ++s) EXPECT_EQ(back[g][s], groups[g][s]) << g << "/" << s;
    }
    // The spans paint exactly the mask again.
    for (size_t s = 0; s < 3; ++s) {
        std::vector<uint8_t> painted(97 * 49, 0);
        for (const auto& span : back[0][s]) {
            // The last column belongs to the span, so the loop includes it; stopping before it
            // would lose the one-pixel spans at column 96.
            for (int c = span.first; c <= span.last; ++c) painted[size_t(span.row) * 97 + size_t(c)] = 1;
        }
        std::vector<uint8_t> want = masks[s];
        for (auto& v : want) v = v ? 1 : 0;
        EXPECT_EQ(painted, want) << s;
    }
}

TEST(EdgeWriter, RefusesTablesAReaderWouldCutShort) {
    std::string reason;
    // The table needs exactly 17 groups, and one fewer is refused. The second case below uses row
    // 255, which a reader would take for the end mark.
    EXPECT_TRUE(Samples::EdgeTableBytes(std::vector<std::vector<Samples::EdgeShape>>(16), reason).empty());
    EXPECT_NE(reason, "");
    std::vector<std::vector<Samples::EdgeShape>> groups(17, {{{255, 0, 3}}});
    EXPECT_TRUE(Samples::EdgeTableBytes(groups, reason).empty());
    EXPECT_NE(reason, "");
}

TEST(WavWriter, SdlLoadsTheSamplesBack) {
    struct Case {
        const char* what;
        uint32_t rate;
        size_t count;
    };
    for (const Case& c : {Case{"a short click", 22050, 3}, Case{"a second of sound", 44100, 44100},
                          Case{"no samples", 11025, 0}}) {
        std::vector<int16_t> samples(c.count);
        // Spreads the samples over the whole 16-bit range: sample 0 is -32768 and sample 1 is
        // -24849. As 7919 is odd, no value repeats within 65536 samples, so a shifted or swapped
        // sample is noticed.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int32_t(i * 7919 % 65536) - 32768);
        const Bytes b = Samples::WavBytes(samples, c.rate);
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(b.data(), int(b.size()));
        // The argument 1 makes SDL close the stream itself, whether or not loading succeeds. The
        // stream reads directly from b, which must stay alive until then.
        ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &spec, &data, &length), nullptr) << c.what << ": " << SDL_GetError();
        EXPECT_EQ(spec.freq, int(c.rate)) << c.what;
        EXPECT_EQ(spec.format, AUDIO_S16LSB) << c.what;
        EXPECT_EQ(spec.channels, 1) << c.what;
        // Two bytes for each mono sample. This has to stop the test on failure, because the loop
        // below reads that many bytes from SDL's buffer.
        ASSERT_EQ(length, c.count * 2) << c.what;
        for (size_t i = 0; i < c.count; ++i) {
            // Joins low and high byte, and the cast restores the sign: bytes 0x00 and 0x80 make
            // 0x8000, which is -32768.
            ASSERT_EQ(int16_t(data[2 * i] | data[2 * i + 1] << 8), samples[i]) << c.what << " sample " << i;
        }
        SDL_FreeWAV(data);
    }
}

TEST(PngWriter, PicturesDecodeToTheirPixels) {
    std::mt19937 random(4);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{97, 49}, std::pair{300, 7}}) {
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (auto& v : rgba) v = uint8_t(random());
        std::string reason;
        const Bytes png = Samples::PngBytes(w, h, rgba, reason);
        ASSERT_EQ(reason, "");
        int rw = 0, rh = 0, channels = 0;
        // The final 4 asks for four components in the result, while channels reports how many the
        // picture itself has. Checking that for 4 shows that the alpha channel was written.
        unsigned char* pixels = stbi_load_from_memory(png.data(), int(png.size()), &rw, &rh, &channels, 4);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(channels, 4);
        EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), pixels)) << w << "x" << h;
        stbi_image_free(pixels);
    }
    std::string reason;
    // A picture of 2 by 2 needs 2 * 2 * 4 = 16 bytes, so 15 is one short and is refused.
    EXPECT_TRUE(Samples::PngBytes(2, 2, std::vector<uint8_t>(15), reason).empty());
    EXPECT_NE(reason, "");
}

} // namespace
