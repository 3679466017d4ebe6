/*
 * Checks how a building's size becomes tile extents, then a fixed-point box, then distances from
 * that box. FootprintFrom is tried on bare numbers first, then the lookups that start from rules
 * and cards, and last the box itself, where DistanceFrom is the reference that Within has to
 * match. Footprint lists its values as minX, maxX, minY, maxY but Bounds as minX, minY, maxX,
 * maxY, so the two kinds of initialiser must not be mixed up.
 */
#include "sim/Footprints.h"

#include "core/FixedMath.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Core::Fixed32;
using Core::FromDecimal;
using ECS::Buildings::Footprint;
using ECS::Components::Vector2D;
namespace B = ECS::Buildings;

Fixed32 F(double v) { return FromDecimal(v); }

// A radius gives twice its length in tiles, and an even count puts the extra tile on the low side:
// 2.0 is 4 tiles, -2 to 1, while 1.5 is 3 tiles, -1 to 1. The card is a whole side length for both
// axes and counts only when neither radius is above 0; -1 stands for no card.
TEST(Footprints, ExtentsFromClearanceOrCard) {
    struct Case {
        const char* what;
        double c0, c1;
        int32_t card;
        Footprint expected;
    };
    const Case cases[] = {
        {"no clearance, no card: the centre tile", 0, 0, -1, {0, 0, 0, 0}},
        {"x from the second radius, y from the first", 2.0, 1.5, -1, {-1, 1, -2, 1}},
        {"radius 1.0 is two tiles", 1.0, 1.0, -1, {-1, 0, -1, 0}},
        {"radius 0.5 is one tile", 0.5, 0.5, -1, {0, 0, 0, 0}},
        {"one radius above 0 is enough", 0, 1.5, 4, {-1, 1, 0, 0}},
        {"clearance wins over the card", 1.5, 1.5, 5, {-1, 1, -1, 1}},
        {"card of 3 tiles", 0, 0, 3, {-1, 1, -1, 1}},
        {"card of 4 tiles", 0, 0, 4, {-2, 1, -2, 1}},
        {"card of 0 counts as 1", 0, 0, 0, {0, 0, 0, 0}},
        {"card below 0 counts as 1", 0, 0, -7, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(B::FootprintFrom(F(c.c0), F(c.c1), c.card), c.expected) << c.what;
}

TEST(Footprints, HostileSizesStayWithinTheWidestMap) {
    // INT64_MAX is the largest raw value, so doubling it without a limit would overflow. The
    // extents are inclusive, hence the + 1 when counting tiles.
    const Footprint big = B::FootprintFrom(Fixed32::FromRaw(INT64_MAX), Fixed32::FromRaw(INT64_MAX), -1);
    EXPECT_EQ(big.maxX - big.minX + 1, B::kMaxExtent);
    EXPECT_EQ(big.maxY - big.minY + 1, B::kMaxExtent);
    const Footprint card = B::FootprintFrom(Fixed32{}, Fixed32{}, INT32_MAX);
    EXPECT_EQ(card.maxX - card.minX + 1, B::kMaxExtent);
}

TEST(Footprints, LookedUpFromRulesAndCards) {
    SimTest::Built tables;
    // Unit 1 also has a card, which its clearance must override; unit 2 has only the card. Unit 77
    // is in neither table.
    tables.Rules(R"("1": {"clearance": [2.0, 1.5]}, "2": {}, "3": {"stack_unit": 1},
                    "4": {"stack_unit": 99})");
    tables.Cards(R"("2": {"footprint": 4}, "1": {"footprint": 1})");
    const std::shared_ptr<const ECS::Data> data = tables.Data();
    EXPECT_EQ(B::FootprintOf(*data, 1), (Footprint{-1, 1, -2, 1}));
    EXPECT_EQ(B::FootprintOf(*data, 2), (Footprint{-2, 1, -2, 1}));
    EXPECT_EQ(B::FootprintOf(*data, 77), (Footprint{0, 0, 0, 0}));
    EXPECT_EQ(B::PlacedUnit(*data, 3), 1);
    EXPECT_EQ(B::PlacedUnit(*data, 4), 4) << "a stack unit without rules is not placed";
    EXPECT_EQ(B::PlacedUnit(*data, 2), 2);

    std::vector<std::pair<int, int>> tiles;
    B::ForEachFootprintTile(*data, 1, 10, 20, [&](int x, int y) { tiles.emplace_back(x, y); });
    std::vector<std::pair<int, int>> rows;
    for (int y = 18; y <= 21; ++y)
        for (int x = 9; x <= 11; ++x) rows.emplace_back(x, y);
    EXPECT_EQ(tiles, rows) << "row by row, least y first, least x first";

    // A tile is centred on its whole coordinates, so the box reaches half a tile past the outer
    // tiles: columns 9 to 11 give 8.5 to 11.5, rows 18 to 21 give 17.5 to 21.5.
    const B::Bounds box = B::FootprintBounds(*data, Vector2D{F(10), F(20)}, 1);
    EXPECT_EQ(box.minX, F(8.5));
    EXPECT_EQ(box.maxX, F(11.5));
    EXPECT_EQ(box.minY, F(17.5));
    EXPECT_EQ(box.maxY, F(21.5));
}

TEST(Footprints, DistanceFromABox) {
    const B::Bounds box{F(0), F(0), F(2), F(2)};
    EXPECT_EQ(box.DistanceFrom(Vector2D{F(1), F(1)}), Fixed32{}) << "inside";
    EXPECT_EQ(box.DistanceFrom(Vector2D{F(2), F(0.5)}), Fixed32{}) << "on the edge";
    EXPECT_EQ(box.DistanceFrom(Vector2D{F(-3), F(-4)}), F(5)) << "3 left and 4 above";
    EXPECT_EQ(box.DistanceFrom(Vector2D{F(1), F(5)}), Core::FixedMath::Sqrt(F(9)));
}

TEST(Footprints, WithinAnswersAsTheDistanceDoes) {
    // Points inside, on the edges, a hair off (a gap whose square truncates to 0), beside and off the
    // corners, and far beyond (squares that wrap); bounds on either side of each distance and of each
    // step of its 16 fraction bits, and negative ones.
    const B::Bounds box{F(-1.5), F(2), F(0.25), F(3.75)};
    // A raw gap of 0xFFFF squares to 4294836225, just under 2^32, and so truncates to 0; a gap one
    // larger squares to one raw step. The huge gap is 49152 tiles.
    const int64_t hair = 0xFFFF, huge = int64_t{3} << 46;
    std::vector<Vector2D> points;
    for (int64_t x : {box.minX.raw - huge, box.minX.raw - (int64_t{7} << 31), box.minX.raw - hair, box.minX.raw, int64_t{0},
                      box.maxX.raw, box.maxX.raw + 1, box.maxX.raw + hair + 1, box.maxX.raw + (int64_t{3} << 32)})
        for (int64_t y : {box.minY.raw - (int64_t{5} << 32), box.minY.raw - 1, box.minY.raw, F(3).raw, box.maxY.raw,
                          box.maxY.raw + hair, box.maxY.raw + (int64_t{1} << 40), box.maxY.raw + huge})
            points.push_back({Fixed32::FromRaw(x), Fixed32::FromRaw(y)});
    for (const Vector2D& p : points) {
        const int64_t d = box.DistanceFrom(p).raw;
        // Within is held to what DistanceFrom returns, not to the true distance, so the two must
        // agree even where the squares have wrapped.
        for (int64_t t : {d - 65537, d - 65536, d - 1, d, d + 1, d + 65535, d + 65536, int64_t{-1}, int64_t{0}}) {
            ASSERT_EQ(box.Within(p, Fixed32::FromRaw(t)), box.DistanceFrom(p) <= Fixed32::FromRaw(t))
                << p.x.raw << " " << p.y.raw << " " << t;
        }
    }
}

} // namespace
