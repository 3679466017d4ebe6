// The score check's own parts: the ring search its buildings are raised by, and the proof that the
// check fails when a rule value moves (a spearman made cheaper in one world's own tables).
#include "verify/kit/Shared.h"
#include "verify/play/Score.h"

#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "core/Tables.h"
#include "sim/Data.h"
#include "sim/world/Simulation.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 9 x 9 grid of tiles that fit, the rest do not; the ring search asked round (4, 4).
struct Spot {
    std::vector<std::pair<int, int>> open;
    // Starts at a tile no search can return here, so a failed search that wrote to its outputs
    // would show.
    std::pair<int, int> at{-1, -1};
    bool found = false;
};
// RingSpot writes straight into the result's own pair, and a tile fits only if it is listed, so
// the grid needs no storage.
Spot Search(std::vector<std::pair<int, int>> open, int radius) {
    Spot s;
    s.open = std::move(open);
    auto fits = [&](int x, int y) {
        for (const auto& o : s.open)
            if (o.first == x && o.second == y) return true;
        return false;
    };
    s.found = Verify::RingSpot(fits, 4, 4, 0, radius, s.at.first, s.at.second);
    return s;
}

TEST(ScoreRing, TakesTheFirstFittingTileRingByRingTopToBottom) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> open;
        int radius;
        bool found;
        std::pair<int, int> at;
    };
    // Where two tiles compete on the rings, the wanted one is listed second, so the order of the
    // list cannot explain the answer. With y growing downwards, ring 2 meets (6, 3) on row 3
    // before (2, 5) on row 5, although the latter is at a left end. (2, 2) is the first corner of
    // ring 2, yet (5, 5), the last of ring 1, comes before it. (0, 0) lies four rings out, beyond
    // radius 3.
    const Case cases[] = {
        {"the centre itself at radius 0", {{4, 4}, {3, 3}}, 0, true, {4, 4}},
        {"radius 0 looks at the centre alone", {{3, 3}}, 0, false, {-1, -1}},
        {"the top row before the sides", {{5, 4}, {5, 3}}, 1, true, {5, 3}},
        {"a side row's left end before its right", {{5, 4}, {3, 4}}, 1, true, {3, 4}},
        {"a side row before the bottom row", {{3, 5}, {5, 4}}, 1, true, {5, 4}},
        {"the bottom row left to right", {{5, 5}, {4, 5}}, 1, true, {4, 5}},
        {"rows top to bottom over both ends", {{2, 5}, {6, 3}}, 2, true, {6, 3}},
        {"the nearer ring first", {{2, 2}, {5, 5}}, 2, true, {5, 5}},
        {"nothing within the radius: outputs untouched", {{0, 0}}, 3, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        const Spot s = Search(c.open, c.radius);
        EXPECT_EQ(s.found, c.found) << c.what;
        EXPECT_EQ(s.at, c.at) << c.what;
    }
}

TEST(ScoreCheck, FailsWhenASpearmanIsNotWorthTheClassicPrice) {
    ASSERT_TRUE(VerifyTest::LoadSampleTables());
    Core::Tables::Set set = Core::Tables::Current();
    ASSERT_TRUE(set.rules && set.art);
    const int32_t spearman = set.art->GetUnitIdByName("SPRMN");
    ASSERT_GE(spearman, 0);
    // The rules are held by a shared pointer, so they are copied before the price is changed; the
    // current tables keep theirs.
    auto rules = std::make_shared<Core::Rules::Tables>(*set.rules);
    ASSERT_LT(static_cast<size_t>(spearman), rules->units.size());
    int food = 0;
    for (auto& cost : rules->units[static_cast<size_t>(spearman)].costs)
        if (cost.paid && cost.resource == 0) {
            cost.amount = static_cast<int16_t>(cost.amount - 20);  // 60 food + 20 gold becomes 40 + 20
            food = cost.amount;
        }
    // Food starts at 0, so this also stops the test when the spearman has no paid food cost or
    // began at another price.
    ASSERT_EQ(food, 40);
    set.rules = rules;
    // The altered set must not carry the same hash as the set it was copied from.
    set.hash ^= 0x5ca1e;

    ECS::Simulation world;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool started = world.Init(Core::DefaultSetup(), ECS::Data::Make(std::move(set)));
    Verify::Figures f;
    if (started) Verify::ScoreGame(world, f);
    // Both captures end before the assertion that may leave the test, since one left open would
    // break the next test that captures.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    EXPECT_EQ(f.verdict, "a unit spawned was not added at its price");
    // The gap of 20 is exactly the food taken off, so the check holds to the classic price and
    // does not follow the world's own table.
    EXPECT_EQ(f.figures, " (565, not 585)");
}

} // namespace
