// The fog's edge tables and mask atlas: the 47 shapes of the neighbour patterns, the reader on good and
// hostile files, the painting of spans into cells.
#include "render/EdgeTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using Rendering::EdgeSpan;
using Rendering::EdgeTable;

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A table of 17 groups sharing one block of `lists` offsets, every list the same spans.
std::vector<uint8_t> SmallTable(int32_t lists, const std::vector<EdgeSpan>& spans) {
    std::vector<uint8_t> b;
    const uint32_t block = 17 * 4, list = block + uint32_t(lists) * 4;
    for (int g = 0; g < 17; ++g) PutU32(b, size_t(g) * 4, block);
    for (int i = 0; i < lists; ++i) PutU32(b, block + size_t(i) * 4, i == 1 ? 0 : list);  // list 1 empty
    b.resize(list);
    for (const EdgeSpan& s : spans) b.insert(b.end(), {s.row, s.first, s.last});
    b.push_back(0xFF);
    return b;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FogShapes, FortySevenReducedPatternsInIncreasingOrder) {
    struct Case {
        uint8_t pattern;
        int32_t shape;
    };
    for (const Case c : {Case{0x00, 0}, Case{0x01, 1}, Case{0x0F, 15}, Case{0xF0, 46}, Case{0xFF, 46}}) {
        SCOPED_TRACE(int(c.pattern));
        EXPECT_EQ(Rendering::ShapeIndex(c.pattern), c.shape);
    }
    std::set<int32_t> shapes;
    for (int p = 0; p < 256; ++p) shapes.insert(Rendering::ShapeIndex(uint8_t(p)));
    EXPECT_EQ(shapes.size(), 47u);
    EXPECT_EQ(*shapes.rbegin(), 46);
    // A corner beside a set edge drops out: corner 0 (x - 1, y + 1) lies beside edges 4 and 7.
    EXPECT_EQ(Rendering::ShapeIndex(0x01 | 0x80), Rendering::ShapeIndex(0x80));
    EXPECT_EQ(Rendering::ShapeIndex(0x01 | 0x10), Rendering::ShapeIndex(0x10));
    EXPECT_NE(Rendering::ShapeIndex(0x01 | 0x20), Rendering::ShapeIndex(0x20));  // edge 5 is not beside it
    for (int s = 0; s < 47; ++s) EXPECT_EQ(Rendering::ShapeIndex(Rendering::ShapePattern(s)), s);
}

TEST(EdgeTables, TheGameFoldersTablesReadWholeAndFillTheirCells) {
    const std::filesystem::path data = std::filesystem::path(FM_GAME_DIR) / "assets" / "original" / "Data";
    EdgeTable fog, black;
    ASSERT_EQ(Rendering::ReadEdgeTable(ReadAll(data / "TileEdge.Dat"), Rendering::kFogLists, fog), "");
    ASSERT_EQ(Rendering::ReadEdgeTable(ReadAll(data / "BlkEdge.Dat"), Rendering::kBlackLists, black), "");
    EXPECT_EQ(fog.lists.size(), 94u);
    EXPECT_EQ(black.lists.size(), 47u);
    const std::vector<uint32_t> px = Rendering::MaskAtlasPixels(&fog, &black);
    auto filled = [&](int32_t cell) {
        int64_t n = 0;
        const int32_t ox = (cell % 12) * 99, oy = (cell / 12) * 51;
        for (int32_t y = 0; y < 51; ++y)
            for (int32_t x = 0; x < 99; ++x) {
                const bool on = px[size_t(oy + y) * 1188 + size_t(ox + x)] != 0;
                // The one-pixel frame of every cell stays clear.
                if (x == 0 || y == 0 || x > 97 || y > 49) EXPECT_FALSE(on) << cell << " at " << x << "," << y;
                n += on;
            }
        return n;
    };
    EXPECT_GT(filled(0), 2000);       // the whole tile diamond
    EXPECT_EQ(filled(47), 0);         // the unused cell
    for (int32_t cell : {1, 15, 46, 48, 60, 93}) EXPECT_GT(filled(cell), 0) << cell;
    for (int32_t cell : {94, 95}) EXPECT_EQ(filled(cell), 0) << cell;
}

TEST(EdgeTables, AShortOrInconsistentTableIsRefusedNeverReadPast) {
    const std::vector<uint8_t> good = SmallTable(47, {{3, 10, 20}, {4, 5, 90}});
    EdgeTable out;
    ASSERT_EQ(Rendering::ReadEdgeTable(good, 47, out), "");
    std::vector<EdgeSpan> spans;
    Rendering::ListSpans(out, 0, spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].last, 90);
    Rendering::ListSpans(out, 1, spans);
    EXPECT_TRUE(spans.empty());
    Rendering::ListSpans(out, 47, spans);  // no such list
    EXPECT_TRUE(spans.empty());
    // Every cut of the file fails (the 0xFF is its last byte), and so do wrong counts and offsets.
    for (size_t n = 0; n < good.size(); ++n) {
        EdgeTable t;
        EXPECT_NE(Rendering::ReadEdgeTable(std::vector<uint8_t>(good.begin(), good.begin() + long(n)), 47, t), "") << n;
        EXPECT_TRUE(t.lists.empty());
    }
    EXPECT_NE(Rendering::ReadEdgeTable(good, 94, out), "");  // 94 lists run into the spans and past the end
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    for (const Case c : {Case{"group offset past the end", 16 * 4, 0xFFFFFFF0u}, Case{"group offset at the end", 0, uint32_t(good.size())},
                         Case{"list offset at the end", 17 * 4 + 8, uint32_t(good.size())},
                         Case{"list offset far past", 17 * 4 + 8, 0x7FFFFFFFu}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        PutU32(bad, c.at, c.value);
        EdgeTable t;
        EXPECT_NE(Rendering::ReadEdgeTable(bad, 47, t), "");
    }
    EXPECT_NE(Rendering::ReadEdgeTable(std::vector<uint8_t>(Rendering::kEdgeTableLimit + 1, 0), 47, out), "");
}

TEST(EdgeTables, SpansBeyondTheShapeAreaOrReversedAreIgnored) {
    struct Case {
        EdgeSpan span;
        int64_t pixels;
    };
    for (const Case c : {Case{{0, 0, 96}, 97}, Case{{48, 10, 10}, 1}, Case{{49, 0, 10}, 0}, Case{{200, 0, 10}, 0},
                         Case{{5, 90, 250}, 7}, Case{{5, 97, 120}, 0}, Case{{5, 20, 10}, 0}}) {
        SCOPED_TRACE(int(c.span.row) * 1000 + c.span.first);
        std::vector<uint32_t> px(size_t(1188) * 408, 0);
        Rendering::PaintMask(px, 13, {c.span});
        int64_t n = 0;
        for (int32_t y = 0; y < 408; ++y)
            for (int32_t x = 0; x < 1188; ++x)
                if (px[size_t(y) * 1188 + size_t(x)]) {
                    ++n;
                    // Cell 13 lies at column 1, row 1: its shape area starts at (100, 52).
                    EXPECT_GE(x, 100);
                    EXPECT_LE(x, 196);
                    EXPECT_EQ(y, 52 + c.span.row);
                }
        EXPECT_EQ(n, c.pixels);
    }
}

TEST(EdgeTables, WithoutTablesOnlyThePlainDiamondIsPainted) {
    const std::vector<uint32_t> px = Rendering::MaskAtlasPixels(nullptr, nullptr);
    int64_t n = 0, outside = 0;
    for (int32_t y = 0; y < 408; ++y)
        for (int32_t x = 0; x < 1188; ++x)
            if (px[size_t(y) * 1188 + size_t(x)]) {
                ++n;
                outside += x < 1 || x > 97 || y < 1 || y > 49;
            }
    int64_t want = 0;
    for (int r = 0; r <= 48; ++r) want += 4 * std::min(r, 48 - r) + 1;
    EXPECT_EQ(n, want);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(px[size_t(25) * 1188 + 49], 0xFFFFFFFFu);  // the centre row, full width
    EXPECT_EQ(px[size_t(25) * 1188 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(px[size_t(1) * 1188 + 48], 0u);            // the top row holds the apex only
    EXPECT_EQ(px[size_t(1) * 1188 + 49], 0xFFFFFFFFu);
}

} // namespace
