// The tile route search the determinism check lays its routes with.
#include "sim/map/Searched.h"
#include "sim/map/TilePath.h"
#include "tests/sim/map/Maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pathfinding::AStar::FindPath;
using TerrainTest::Build;

std::vector<std::pair<int, int>> Tiles(const ECS::Components::Path& path) {
    std::vector<std::pair<int, int>> out;
    for (const auto& w : path.waypoints) {
        EXPECT_EQ(w.x.raw & 0xFFFFFFFF, 0);  // tile centres
        EXPECT_EQ(w.y.raw & 0xFFFFFFFF, 0);
        out.emplace_back(static_cast<int>(w.x.raw >> 32), static_cast<int>(w.y.raw >> 32));
    }
    return out;
}

using Steps = std::vector<std::pair<int, int>>;

TEST(FindPath, NeverCutsABlockedCorner) {
    Physics::Grid g;
    Build(g, {"#...",
              "....",
              "...."});
    // The search goes round the corner, and the straightening may not cut it either.
    EXPECT_EQ(Tiles(FindPath(g, 0, 1, 1, 0, 0)), (Steps{{1, 1}, {1, 0}}));
    Build(g, {"....",
              ".#..",
              "...."});
    // A line from (0, 0) to (2, 2) would squeeze past the block at its middle step.
    const Steps diagonal = Tiles(FindPath(g, 0, 0, 2, 2, 0));
    ASSERT_FALSE(diagonal.empty());
    EXPECT_EQ(diagonal.back(), (std::pair<int, int>{2, 2}));
    EXPECT_GT(diagonal.size(), 1u);
}

TEST(FindPath, AnOpenLineIsOneWaypoint) {
    Physics::Grid g;
    Build(g, TerrainTest::Maps()[0].rows);
    const int64_t before = Pathfinding::g_searched.load();
    EXPECT_EQ(Tiles(FindPath(g, 0, 0, 4, 0, 0)), (Steps{{4, 0}}));
    // Start, then the three tiles on the way; the goal is taken, not expanded.
    EXPECT_EQ(Pathfinding::g_searched.load() - before, 4);
    EXPECT_EQ(Tiles(FindPath(g, 0, 0, 7, 3, 0)), (Steps{{7, 3}}));
}

TEST(FindPath, RefusesWhatItCannotSearch) {
    Physics::Grid g;
    Build(g, {"..#..",
              "..#..",
              "..#.."});
    const int64_t before = Pathfinding::g_searched.load();
    EXPECT_TRUE(FindPath(g, 0, 0, 4, 0, 0).waypoints.empty());  // another region
    EXPECT_TRUE(FindPath(g, 1, 1, 1, 1, 0).waypoints.empty());  // start is the goal
    EXPECT_TRUE(FindPath(g, 0, 0, 2, 0, 0).waypoints.empty());  // the goal is blocked
    EXPECT_TRUE(FindPath(g, -1, 0, 1, 0, 0).waypoints.empty()); // off the map
    EXPECT_EQ(Pathfinding::g_searched.load(), before);           // none of them searched
}

TEST(FindPath, GivesUpAfterTwentyThousandTiles) {
    // A wall down the middle with one gap at the far end: reaching it means flooding the whole left half.
    std::vector<std::string> rows(200, std::string(240, '.'));
    for (int y = 0; y < 199; ++y) rows[static_cast<size_t>(y)][120] = '#';
    Physics::Grid g;
    Build(g, rows);
    const int64_t before = Pathfinding::g_searched.load();
    EXPECT_TRUE(FindPath(g, 119, 0, 121, 0, 0).waypoints.empty());
    EXPECT_EQ(Pathfinding::g_searched.load() - before, 20000);
    // The gap at the top: found at once.
    rows[199][120] = '#';
    rows[0][120] = '.';
    Build(g, rows);
    EXPECT_EQ(Tiles(FindPath(g, 119, 5, 121, 5, 0)).back(), (std::pair<int, int>{121, 5}));
}

} // namespace
