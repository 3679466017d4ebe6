// The arithmetic the crowd, route, stand-still, stress and water checks stand on, where a fault would
// hide from the checks themselves.
#include "verify/kit/Shared.h"

#include "core/Tables.h"
#include "mapgen/MapGenerator.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/UnitService.h"
#include "verify/Verify.h"
#include "verify/motion/Standing.h"
#include "sim/movement/Navigation.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Core::Fixed32;
using ECS::Entity;
using Verify::Vector2D;
namespace C = ECS::Components;

// Builds a point from raw fixed-point values, not tiles: one tile is 1 << 32, so cases can sit a
// single raw unit to either side of a limit.
Vector2D Raw(int64_t x, int64_t y) { return {Fixed32{x}, Fixed32{y}}; }

class World : public testing::Test {
public:
    // Every test begins on a 40 x 40 world. A test that needs another size calls Start again,
    // which replaces the world, so entities and registry references taken before that call must
    // not be used after it.
    void SetUp() override { Start(40, 40); }
    void Start(int width, int height) {
        ASSERT_TRUE(VerifyTest::LoadSampleTables());
        made = VerifyTest::FlatWorld(width, height);
        ASSERT_TRUE(made);
        Core::MapGenerator::SetUpLayers(made->grid);
        made->grid.WalkabilityChanged();
    }
    // A bare entity with a place and, if asked, ten hit points. It has no owner or unit type, so
    // the hit points are the only thing that sets one case apart from another at the same
    // distance.
    Entity Put(Vector2D at, bool health) {
        const Entity e = made->registry.Create();
        made->registry.Emplace<C::Transform>(e, C::Transform{at, at});
        if (health) made->registry.Emplace<C::Health>(e, C::Health{10, 10, {}});
        return e;
    }
    // Deep water over the columns [from, to) of row y.
    void Water(int y, int from, int to) {
        // The end column is left out: Water(2, 7, 10) floods columns 7, 8 and 9.
        // WalkabilityChanged follows the whole run, as it does after the other direct terrain
        // edits here.
        for (int x = from; x < to; ++x) made->grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
        made->grid.WalkabilityChanged();
    }
    uint8_t Ships() const { return static_cast<uint8_t>(Verify::Shore::Sea(*made)); }
    std::unique_ptr<ECS::Simulation> made;
};


TEST_F(World, ClearingTheWaterTakesWhatHasHitPointsNearerThanTheRadius) {
    const int64_t twelve = int64_t{12} << 32;
    const Vector2D centre = Raw(int64_t{20} << 32, int64_t{20} << 32);
    struct Case { const char* what; int64_t dx, dy; bool health; bool gone; };
    // The limit is strict: one raw unit short of twelve tiles goes, exactly twelve stays. The
    // slanted cases need the straight-line distance: (8, -8) is about 11.3 away and goes, though
    // its offsets add up to 16, while (12, 12) is about 17 away and stays.
    const Case cases[] = {
        {"on the point", 0, 0, true, true},
        {"just inside twelve tiles", twelve - 1, 0, true, true},
        {"exactly twelve tiles away", 0, twelve, true, false},
        {"beyond, on a slant", twelve, twelve, true, false},
        {"near but without hit points", int64_t{1} << 32, 0, false, false},
        {"inside, on a slant", int64_t{8} << 32, -(int64_t{8} << 32), true, true},
    };
    std::vector<Entity> put;
    for (const Case& c : cases) put.push_back(Put(Raw(centre.x.raw + c.dx, centre.y.raw + c.dy), c.health));
    // All six entities are in place before the single call, so one sweep has to sort them, and
    // removing one must not make it miss another.
    Verify::ClearAround(*made, centre, 12);
    for (size_t i = 0; i < put.size(); ++i)
        EXPECT_EQ(made->registry.Valid(put[i]), !cases[i].gone) << cases[i].what;
}

TEST_F(World, TheShapeOfAGroupAcrossItsWay) {
    ECS::Registry& r = made->registry;
    const int32_t kSpearman = Verify::UnitId(*made, "SPRMN");
    ASSERT_GE(kSpearman, 0);
    auto put = [&](std::vector<std::pair<double, double>> at) {
        std::vector<Entity> out;
        for (auto [x, y] : at)
            out.push_back(ECS::Units::Spawn(r, kSpearman, 1, {Fixed32{static_cast<int64_t>(x * 4294967296.0)},
                                                             Fixed32{static_cast<int64_t>(y * 4294967296.0)}}));
        return out;
    };
    const double radius = Verify::Tiles(ECS::Navigation::RadiusOf(r, put({{1, 1}}).front()));
    // The last case below puts two units 0.125 tiles apart and expects them to count as stacked,
    // which holds only while the unit's radius is larger than that gap.
    ASSERT_GT(radius, 0.125);
    struct Case { const char* what; std::vector<std::pair<double, double>> at; double dx, dy, width; int stacked; };
    // The width is the standard deviation of the positions measured across the heading. For y =
    // 10, 12, 16 the mean is 38/3 and the squared deviations sum to 56/3, so the width is
    // sqrt(56/9), about 2.49. Headings such as (0, -2) and (3, 3) show that their length must not
    // change the result.
    const Case cases[] = {
        {"one unit", {{5, 5}}, 1, 0, 0, 0},
        {"two on one spot", {{7.5, 7.5}, {7.5, 7.5}}, 1, 0, 0, 1},
        {"along x, marching along x", {{3, 9}, {6, 9}, {12, 9}}, 1, 0, 0, 0},
        {"along y, marching along x", {{3, 10}, {3, 12}, {3, 16}}, 1, 0, std::sqrt(56.0 / 9.0), 0},
        {"along y, marching along y", {{3, 10}, {3, 12}, {3, 16}}, 0, -2, 0, 0},
        {"a diagonal across a diagonal way", {{10, 10}, {12, 8}}, 3, 3, std::sqrt(2.0), 0},
        {"two touching, one apart", {{20, 20}, {20.125, 20}, {25, 20}}, 0, 1, 2.328119174116499, 1},
    };
    for (const Case& c : cases) {
        const Verify::Shape s = Verify::Measure(r, put(c.at), c.dx, c.dy);
        EXPECT_NEAR(s.width, c.width, 1e-6) << c.what;
        EXPECT_EQ(s.stacked, c.stacked) << c.what;
    }
    // The first listed entity gives the radius even when it is gone; the gone are no members.
    std::vector<Entity> group = put({{30, 30}, {30, 30}, {30, 30}});
    // Two of the three units on the spot are left, which gives one stacked. After the next destroy
    // a single unit remains and there is nothing for it to stack with.
    r.Destroy(group[1]);
    EXPECT_EQ(Verify::Measure(r, group, 1, 0).stacked, 1);
    r.Destroy(group[0]);
    EXPECT_EQ(Verify::Measure(r, group, 1, 0).stacked, 0);
    // An empty group has no first entity to take a radius from, so it must be answered before the
    // list is read.
    EXPECT_EQ(Verify::Measure(r, {}, 1, 0).stacked, 0);
}

TEST_F(World, OutToSeaFindsTheThirdOfThreeShipTiles) {
    Start(12, 5);
    const uint8_t ships = Ships();
    ASSERT_NE(ships, 0);
    // An impossible position, so that the check after the failed search can show that the output
    // is left untouched.
    Vector2D out = Raw(-1, -1);
    made->grid.SetTerrain(5, 2, Core::TerrainType::DeepWater);
    made->grid.WalkabilityChanged();
    EXPECT_FALSE(Verify::OutToSea(made->grid, ships, 4, 2, 1, 0, out)) << "one water tile beside the start";
    EXPECT_EQ(out.x.raw, -1);
    Water(2, 7, 10);
    ASSERT_TRUE(Verify::OutToSea(made->grid, ships, 4, 2, 1, 0, out));
    // Row 2 now has water at column 5, land at 6 and water at 7, 8 and 9. The land restarts the
    // run, so the third tile in a row is 9. Counting water tiles without regard to the gap would
    // have stopped at 8.
    EXPECT_EQ(out.x, Fixed32::FromInt(9));
    EXPECT_EQ(out.y, Fixed32::FromInt(2));
    EXPECT_FALSE(Verify::OutToSea(made->grid, ships, 4, 2, -1, 0, out)) << "no water to the west";
    Water(2, 0, 3);
    ASSERT_TRUE(Verify::OutToSea(made->grid, ships, 4, 2, -1, 0, out));
    // Going west from column 4 the run is 2, 1, 0, so the tile on the map's edge may still be the
    // third.
    EXPECT_EQ(out.x, Fixed32::FromInt(0));
    EXPECT_FALSE(Verify::OutToSea(made->grid, ships, 11, 2, 1, 0, out)) << "the first tile off the map";
}

TEST_F(World, TheStressRingSplitsLandFromSea) {
    std::vector<Vector2D> spots;
    Verify::Stress::Ring(*made, 10, 10, 0, false, spots);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].x, Fixed32::FromInt(10));
    // The list is deliberately not cleared: Ring appends to what it is given, so a size of still
    // one means that the sea search added nothing and kept the earlier spot.
    Verify::Stress::Ring(*made, 10, 10, 0, true, spots);
    EXPECT_EQ(spots.size(), 1u) << "land is no sea";
    spots.clear();
    Verify::Stress::Ring(*made, 0, 0, 2, false, spots);
    // A full ring of radius 2 has 16 tiles. Round (0, 0) only (2, 0), (2, 1), (0, 2), (1, 2) and
    // (2, 2) are on the map. They come row by row, which is why the first has x = 2 and the second
    // y = 1.
    EXPECT_EQ(spots.size(), 5u) << "a ring at the corner keeps its tiles on the map";
    EXPECT_EQ(spots[0].x, Fixed32::FromInt(2));
    EXPECT_EQ(spots[1].y, Fixed32::FromInt(1));
    // Floods columns 8 to 12 of row 8, the whole top side of the ring of radius 2 round (10, 10).
    // That makes five sea tiles and leaves 16 - 5 = 11 of land.
    Water(8, 8, 13);
    spots.clear();
    Verify::Stress::Ring(*made, 10, 10, 2, true, spots);
    ASSERT_EQ(spots.size(), 5u);
    EXPECT_EQ(spots[4].x, Fixed32::FromInt(12));
    spots.clear();
    Verify::Stress::Ring(*made, 10, 10, 2, false, spots);
    EXPECT_EQ(spots.size(), 11u);
}

// Two towns on grass with the sea along the west edge: the first has room for a fleet, the second none.
TEST_F(World, TheStressFillCountsWhatItMadeAndOrdersItAll) {
    Start(60, 60);
    for (int y = 0; y < 60; ++y) Water(y, 0, 5);
    ECS::Registry& r = made->registry;
    const int32_t town = Verify::UnitId(*made, "RTWC");
    ASSERT_GE(town, 0);
    ASSERT_NE(ECS::ScenarioWorld::Place(r, made->grid, town, 1, Raw(int64_t{15} << 32, int64_t{30} << 32), {}, 0), ECS::kNull);
    ASSERT_NE(ECS::ScenarioWorld::Place(r, made->grid, town, 2, Raw(int64_t{45} << 32, int64_t{30} << 32), {}, 0), ECS::kNull);
    (void)made->inbox.PopAllCommands();

    // The inbox was emptied just before, so the orders counted at the end of the test are those of
    // Populate alone.
    const Verify::Stress::Counts counts = Verify::Stress::Populate(*made);
    // Seventy of the first ring of ten each; forty a side of the first rings round (25, 30) and (35, 30);
    // eight galleys from the 48 sea tiles of rings 11 and 12 round the first town.
    EXPECT_EQ(counts.army, 140);
    EXPECT_EQ(counts.skirmish, 80);
    EXPECT_EQ(counts.fleet, 8);
    auto owned = [&](const char* name, uint8_t player) {
        const int32_t unit = Verify::UnitId(*made, name);
        int n = 0;
        for (Entity e : r.View<C::Identity, C::Owner>())
            n += r.Get<C::Identity>(e).unit == unit && r.Get<C::Owner>(e).player == player;
        return n;
    };
    // These numbers split the totals above: 50 KNGHT, 40 PKEMN and 50 ARCHR are the army of 140,
    // and the other 40 ARCHR with 40 SPRMN are the 80 skirmishers.
    EXPECT_EQ(owned("KNGHT", 1) + owned("KNGHT", 2), 50);
    EXPECT_EQ(owned("PKEMN", 1) + owned("PKEMN", 2), 40);
    EXPECT_EQ(owned("ARCHR", 1) + owned("ARCHR", 2), 50 + 40);
    EXPECT_EQ(owned("SPRMN", 1) + owned("SPRMN", 2), 40);
    EXPECT_EQ(owned("GALLY", 1), 8);
    EXPECT_EQ(owned("GALLY", 2), 0);
    // The four WCTW on each side are made as well but are in none of the three totals checked
    // above.
    EXPECT_EQ(owned("WCTW", 1), 4);
    EXPECT_EQ(owned("WCTW", 2), 4);
    // The first army on the second town (the second's neighbour, player 3, has none), each skirmisher
    // on the other side; no fleet to fight.
    EXPECT_EQ(made->inbox.PopAllCommands().size(), 70u + 80u);
}

TEST(StandStill, UnitsWithARouteCountFromTheirTenthStillSample) {
    struct Case { const char* what; int samples; bool ahead; int64_t stuck; };
    // The first sample only sets the position to compare with, so the tenth still one is the
    // eleventh taken. From there each further sample adds one: 16 samples give 16 - 10 = 6.
    const Case cases[] = {
        {"ten still samples", 10, true, 0},
        {"eleven still samples", 11, true, 1},
        {"sixteen still samples", 16, true, 6},
        {"standing at work without a route", 40, false, 0},
    };
    for (const Case& c : cases) {
        Verify::StillTable t;
        for (int i = 0; i < c.samples; ++i) Verify::SampleStill(t, 7, 100, 200, c.ahead);
        EXPECT_EQ(t.stuck, c.stuck) << c.what;
        // Every sample with a route ahead counts as walked, the stuck ones included. Samples
        // without a route add to neither total.
        EXPECT_EQ(t.walked, c.ahead ? c.samples : 0) << c.what;
    }
    Verify::StillTable t;
    // Sample 8 is one raw unit off and sample 9 is back again, so the longest unbroken run is
    // eight samples. Without the restart, fifteen samples would have given 15 - 10 = 5 stuck.
    for (int i = 0; i < 15; ++i) Verify::SampleStill(t, 7, 100, 200 + (i == 8), true);
    EXPECT_EQ(t.stuck, 0) << "a raw unit moved restarts the streak";
    // The same index, 7, with the bits above the index part raised by one, as when a new entity
    // takes over a freed slot.
    const uint32_t recycled = 7 | (1u << ECS::kIndexBits);
    for (int i = 0; i < 10; ++i) Verify::SampleStill(t, recycled, 100, 201, true);
    EXPECT_EQ(t.stuck, 0) << "a recycled id starts afresh";
    Verify::SampleStill(t, recycled, 100, 201, true);
    EXPECT_EQ(t.stuck, 1);
}

TEST(StandStill, TheVerdictNeedsWalkersAndAtMostTwentyStuckSamples) {
    struct Case { const char* what; int64_t stuckA, walkedA, stuckI, walkedI; const char* verdict; };
    // The stuck samples of both maps are added together: 12 + 8 = 20 passes and 12 + 9 = 21 fails.
    // Walkers are judged for each map alone: 99 is too few on Arabia, while 100 is enough there,
    // so that the last case gets as far as Islands.
    const Case cases[] = {
        {"twenty in all", 12, 500, 8, 500, nullptr},
        {"twenty-one in all", 12, 500, 9, 500, "villagers stood still on their way to work"},
        {"an idle Arabia", 0, 99, 0, 500, "nobody walked to work on Arabia"},
        {"an idle Islands", 0, 100, 0, 0, "nobody walked to work on Islands"},
    };
    for (const Case& c : cases) {
        Verify::StillTable a, i;
        a.stuck = c.stuckA, a.walked = c.walkedA, i.stuck = c.stuckI, i.walked = c.walkedI;
        const char* got = Verify::WalkersVerdict(a, i);
        // A null verdict means success, but a std::string cannot be built from a null pointer.
        // Both sides turn null into "ok", so one comparison covers passes and failures.
        EXPECT_EQ(std::string(got ? got : "ok"), std::string(c.verdict ? c.verdict : "ok")) << c.what;
    }
}

} // namespace
