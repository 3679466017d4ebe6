// The helpers the checks share, where a fault would hide from the checks that use them.
#include "verify/kit/Shared.h"

#include "core/Tables.h"
#include "mapgen/Cliffs.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Core::Fixed32;
using ECS::Entity;
using Verify::Vector2D;
namespace C = ECS::Components;

constexpr int32_t kVillager = 83, kHouse = 70, kFish = 835;

Vector2D At(double x, double y) {
    return {Fixed32{static_cast<int64_t>(x * 4294967296.0)}, Fixed32{static_cast<int64_t>(y * 4294967296.0)}};
}

TEST(Shore, ApartIsTheExactDistance) {
    EXPECT_EQ(Verify::Shore::Apart(At(7.25, -3.5), At(7.25, -3.5)).raw, 0);
    EXPECT_EQ(Verify::Shore::Apart(At(1, 2), At(4, 6)), Fixed32::FromInt(5));
    EXPECT_EQ(Verify::Shore::Apart(At(10, 10), At(190, 250)), Fixed32::FromInt(300));
    EXPECT_EQ(Verify::Shore::Apart(At(-3, -4), At(0, 0)), Fixed32::FromInt(5));
    EXPECT_EQ(Verify::Shore::Apart(At(-2, 5), At(-2, -295)), Fixed32::FromInt(300));
}

// The sample tables, loaded once per program, on a flat grass map started without a generated one.
class Sample : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(VerifyTest::LoadSampleTables());
    }
    // A fresh world of that size.
    void Start(int width, int height) {
        made = VerifyTest::FlatWorld(width, height);
        ASSERT_TRUE(made);
    }
    Entity Put(int32_t unit, Vector2D at) {
        const Entity e = made->registry.Create();
        made->registry.Emplace<C::Transform>(e, C::Transform{at, at});
        made->registry.Emplace<C::Identity>(e, C::Identity{unit});
        made->registry.Emplace<C::Owner>(e, C::Owner{1});
        return e;
    }
    std::unique_ptr<ECS::Simulation> made;
};

TEST_F(Sample, TheRingSearchTriesItsCentreFirstThenTheRingFromTheTopLeft) {
    Start(40, 40);
    int x = -1, y = -1;
    ASSERT_TRUE(Verify::Shore::NearestSpot(made->grid, kHouse, 20, 20, 0, x, y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    made->grid.SetWalkable(20, 20, false);
    x = y = -1;
    EXPECT_FALSE(Verify::Shore::NearestSpot(made->grid, kHouse, 20, 20, 0, x, y));
    EXPECT_EQ(x, -1);  // untouched
    // A house's two by two footprint reaches up and left of its tile: (19, 19) covers (20, 20), (18, 19) not.
    ASSERT_TRUE(Verify::Shore::NearestSpot(made->grid, kHouse, 20, 20, 1, x, y));
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, 19);
    const Entity house = Verify::Shore::RaiseNear(*made, 1, kHouse, 20, 20, 1);
    ASSERT_TRUE(made->registry.Valid(house));
    EXPECT_EQ(made->registry.Get<C::Identity>(house).unit, kHouse);
    EXPECT_FALSE(Verify::Shore::NearestSpot(made->grid, kHouse, 19, 19, 0, x, y));  // it holds its ground
}

TEST_F(Sample, TheNearestFishOnATieIsTheFirstInViewOrder) {
    Start(40, 40);
    const Entity boat = Put(kVillager, At(20, 20));
    const Entity first = Put(kFish, At(23, 20));
    const Entity second = Put(kFish, At(17, 20));
    Put(kFish, At(20, 26));
    // The view walks from the last entity made: the second fish is met first.
    EXPECT_EQ(Verify::Shore::NearestOfClass(*made, boat, 5, At(20, 20)), second);
    made->registry.Get<C::Transform>(second).position = At(16, 20);
    EXPECT_EQ(Verify::Shore::NearestOfClass(*made, boat, 5, At(20, 20)), first);
    made->registry.Remove<C::Transform>(boat);
    EXPECT_EQ(Verify::Shore::NearestOfClass(*made, boat, 5, At(20, 20)), ECS::kNull);
}

class Cliffs : public Sample {
public:
    // Piece `index` of the table in cell (row, column), where the generator would lay it.
    void Piece(size_t index, int row, int column, bool second = false) {
        const Core::Cliffs::Piece& p = Core::Cliffs::kPieces[index];
        const int H = made->grid.height;
        const int64_t x2 = p.columnOffset + 6 * column - 1, y2 = 2 * H - 6 * row - p.rowOffset - 1;
        const Vector2D at{Fixed32{x2 << 31}, Fixed32{y2 << 31}};
        const Entity e = Put(second ? p.secondUnit : p.unit, at);
        C::Sprite sprite;
        sprite.fixedFrame = second ? p.secondFrame : p.frame;
        made->registry.Emplace<C::Sprite>(e, sprite);
    }
};

TEST_F(Cliffs, PiecesThatMeetJoin) {
    Start(60, 60);
    EXPECT_EQ(Verify::CliffsJoin(*made), nullptr);  // no cliff at all
    Piece(0, 3, 4);        // side 0 towards the next row
    Piece(2, 4, 4);        // side 2 back towards it
    EXPECT_EQ(Verify::CliffsJoin(*made), nullptr);
    Piece(16, 7, 7, true);  // the second choice of a two-sided piece
    Piece(2, 8, 7);
    Piece(0, 6, 7);
    EXPECT_EQ(Verify::CliffsJoin(*made), nullptr);
}

TEST_F(Cliffs, ABadSideCodeDoesNotJoin) {
    Start(60, 60);
    Piece(0, 3, 4);  // side 0 is +1
    Piece(6, 4, 4);  // its side 2 is -1
    EXPECT_STREQ(Verify::CliffsJoin(*made), "a cliff's pieces do not join");
}

TEST_F(Cliffs, APieceAtTheEdgeHasNoNeighbour) {
    Start(60, 60);
    Piece(3, 0, 0);  // side 3 points off the map
    EXPECT_STREQ(Verify::CliffsJoin(*made), "a cliff's pieces do not join");
}

TEST_F(Cliffs, TwoPiecesInOneCell) {
    Start(60, 60);
    Piece(0, 3, 4);
    Piece(1, 3, 4);
    EXPECT_STREQ(Verify::CliffsJoin(*made), "two cliff pieces share a cell");
    const Entity stray = Put(264, Verify::Centre(10, 10));
    made->registry.Emplace<C::Sprite>(stray, C::Sprite{});
    EXPECT_STREQ(Verify::CliffsJoin(*made), "a cliff piece is none of the original's");
}

TEST_F(Sample, AClearingIsFoundWhereTheSquareFits) {
    Start(40, 40);
    int x = 10, y = 10;
    ASSERT_TRUE(Verify::Clearing(made->grid, x, y, 6));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    // Near the edge the square must move inwards: the first fit in the growing squares, row by row.
    x = 2, y = 3;
    ASSERT_TRUE(Verify::Clearing(made->grid, x, y, 6));
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 6);
    for (int ty = 0; ty < 40; ++ty)
        for (int tx = 0; tx < 40; ++tx) made->grid.SetTerrain(tx, ty, Core::TerrainType::DeepWater);
    x = 10, y = 10;
    EXPECT_FALSE(Verify::Clearing(made->grid, x, y, 6));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
}

TEST_F(Sample, UnseenGroundIsWhatNoPlayerExplored) {
    Start(17, 40);
    ECS::Vision::Setup(made->registry, 17, 40, Core::Reveal::Normal);
    int x = -1, y = -1;
    EXPECT_FALSE(Verify::Unseen(*made, 2, x, y));
    Start(40, 40);
    ECS::Vision::Setup(made->registry, 40, 40, Core::Reveal::Normal);
    ASSERT_TRUE(Verify::Unseen(*made, 2, x, y));
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 8);
    ECS::Vision::Explore(made->registry, 2, 8, 8, 1);
    ASSERT_TRUE(Verify::Unseen(*made, 2, x, y));
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 8);
    ECS::Vision::MapOf(made->registry)->exploredEverywhere = 1u << 1;
    EXPECT_FALSE(Verify::Unseen(*made, 2, x, y));
}

} // namespace
