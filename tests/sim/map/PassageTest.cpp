#include "sim/map/SearchCache.h"

#include <gtest/gtest.h>

#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Physics::Grid;

// The framed passability of lb worked out from Passable alone.
std::vector<uint8_t> PassageOracle(const Grid& g, uint8_t lb) {
    const int w = g.width, h = g.height, stride = w + 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(h + 2), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!g.Passable(lb, x, y)) continue;
            bool round = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) round = round && g.Passable(lb, x + dx, y + dy);
            bits[static_cast<size_t>((x + 1) + (y + 1) * stride)] =
                static_cast<uint8_t>(Pathfinding::kOpen | (round ? Pathfinding::kOpenRound : 0));
        }
    return bits;
}

// Buildings, walls, felled trees, floods, gates and who may pass them: the passability of each layer
// byte brought up to date round the changed tiles equals one worked out afresh, closed-tile counts and
// all, and on buildings alone nothing is made whole again.
TEST(Passage, BroughtUpToDateRoundChangesEqualsOneWorkedOutAfresh) {
    struct Case {
        const char* name;
        char ground;
        std::vector<Change> changes;
        bool gatePasses;  // who may pass whose gates changes now and then
        bool inPartOnly;
    };
    const std::vector<Case> cases = {
        {"buildings put up and razed", '.', {Change::Build, Change::Raze}, false, true},
        {"trees felled in a wood", '#', {Change::Fell}, false, true},
        {"a coast flooded and drained", ',', {Change::Flood, Change::Wall, Change::Fell}, false, false},
        {"gates set and let through", '.', {Change::Gate, Change::Wall, Change::Raze}, true, false},
    };
    const std::vector<uint8_t> lbs = {kLand, kWater, Physics::LayerByte(0, 1), Physics::LayerByte(0, 2),
                                      Physics::LayerByte(0, 3)};
    for (const Case& c : cases) {
        std::mt19937 rng(7);
        Grid g;
        Build(g, std::vector<std::string>(23, std::string(37, c.ground)));
        for (uint8_t lb : lbs) Pathfinding::PassageOf(g, lb);
        const uint64_t whole = Pathfinding::CacheWorkDone(g).wholePassages;
        std::uniform_int_distribution<int> kind(0, static_cast<int>(c.changes.size()) - 1), many(1, 4), passes(0, 0x1FF);
        for (int round = 0; round < 120; ++round) {
            for (int k = many(rng); k > 0; --k) MakeChange(g, c.changes[static_cast<size_t>(kind(rng))], rng);
            if (c.gatePasses && round % 9 == 0) g.SetGatePasses(1 + round % 2, static_cast<uint16_t>(passes(rng)));
            for (uint8_t lb : lbs) {
                const Pathfinding::Passage& p = Pathfinding::PassageOf(g, lb);
                ASSERT_EQ(p.bits, PassageOracle(g, lb)) << c.name << ", round " << round << ", lb " << int{lb};
                Pathfinding::AStar::ClosedCounts fresh;
                Pathfinding::AStar::CountClosed(g, lb, fresh);
                ASSERT_EQ(p.closed.sums, fresh.sums) << c.name << ", round " << round << ", lb " << int{lb};
                ASSERT_EQ(p.closed.bits, fresh.bits) << c.name << ", round " << round;
                ASSERT_EQ(p.closed.columns, fresh.columns) << c.name << ", round " << round;
            }
        }
        if (c.inPartOnly) EXPECT_EQ(Pathfinding::CacheWorkDone(g).wholePassages, whole) << c.name;
    }
}

} // namespace
