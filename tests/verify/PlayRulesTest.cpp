// The rules-of-play checks' own pieces, where a fault would hide from the checks that use them: the
// typed lines of "cheats" against the game's recogniser, and the open ground "notices" puts its
// buildings on.
#include "verify/play/PlayRules.h"

#include "sim/map/Grid.h"
#include "sim/match/Cheats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CheatLines, EachIsTakenForItsCheatByTheGame) {
    const auto lines = Verify::CheatLines();
    ASSERT_EQ(lines.size(), 18u);
    std::set<int32_t> named;
    for (const Verify::CheatLine& l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(ECS::Cheats::Recognise(l.line), l.code);
        if (l.code != 0) EXPECT_TRUE(named.insert(l.code).second) << "two lines for one cheat";
    }
    // Every cheat but the other seven players' "torpedo" numbers has its line.
    for (int32_t code = 1; code <= 13; ++code) EXPECT_TRUE(named.count(code)) << code;
    EXPECT_TRUE(named.count(103));
}

TEST(CheatLines, CaseAndOuterBlanksAreIgnoredInnerOnesKept) {
    struct Case {
        const char* line;
        int32_t code;
    };
    const Case cases[] = {
        {"LUMBERJACK", 2},    {" lumberjack ", 2},  {"\tLumberJack\r\n", 2}, {"lumber jack", 0},
        {"lumberjacks", 0},   {"", 0},              {"   ", 0},              {"torpedo8", 108},
        {"TORPEDO1", 101},    {"torpedo0", 0},      {"torpedo 3", 0},        {"torpedo33", 0},
        {"rock  on", 0},      {" AEGIS", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        EXPECT_EQ(ECS::Cheats::Recognise(c.line), c.code);
    }
}

// The grid made all grass of the size.
void Grass(Physics::Grid& grid, int w, int h) { ASSERT_TRUE(grid.Resize(w, h)); }
Physics::Tile& PlayRulesAt(Physics::Grid& grid, int x, int y) { return grid.tiles[static_cast<size_t>(x + y * grid.width)]; }

TEST(OpenGround, FirstRingIsEightOutAndTheSquareMustFit) {
    struct Case {
        const char* what;
        int cx, cy, margin;
        int blockX, blockY;  // -1: nothing blocked
        bool occupied;       // blocked by an occupant rather than by impassable ground
        int wantX, wantY;
    };
    const Case cases[] = {
        {"open grass: the corner of ring 8, not the centre", 30, 30, 3, -1, -1, false, 22, 22},
        {"an occupied tile pushes the square along the row", 30, 30, 3, 22, 22, true, 26, 22},
        {"impassable ground does the same", 30, 30, 3, 22, 22, false, 26, 22},
        {"a wider margin needs more room", 30, 30, 5, 24, 22, true, 30, 22},
        {"near the map's corner the square stays on the map", 5, 5, 3, -1, -1, false, 13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Physics::Grid grid;
        Grass(grid, 60, 60);
        if (c.blockX >= 0) {
            if (c.occupied) PlayRulesAt(grid, c.blockX, c.blockY).obstructed = 1;
            else PlayRulesAt(grid, c.blockX, c.blockY).landPassable = 0;
        }
        int x = -7, y = -7;
        ASSERT_TRUE(Verify::OpenGround(grid, c.cx, c.cy, c.margin, x, y));
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST(OpenGround, NoRingPastThirtyNine) {
    // Water everywhere but one 7 x 7 patch whose centre lies d tiles right of (10, 50).
    for (int d : {39, 40}) {
        SCOPED_TRACE(d);
        Physics::Grid grid;
        Grass(grid, 100, 100);
        for (Physics::Tile& t : grid.tiles) t.landPassable = 0;
        for (int y = 47; y <= 53; ++y)
            for (int x = 10 + d - 3; x <= 10 + d + 3; ++x) PlayRulesAt(grid, x, y).landPassable = 1;
        int x = -7, y = -7;
        const bool found = Verify::OpenGround(grid, 10, 50, 3, x, y);
        EXPECT_EQ(found, d == 39);
        EXPECT_EQ(x, found ? 49 : -7);
        EXPECT_EQ(y, found ? 50 : -7);
    }
}

} // namespace
