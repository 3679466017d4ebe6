// A game saved at any point goes on from its file exactly as the game that never stopped: the game
// with computer players is played once, saved at three points on the way, and every save, restored
// into a fresh world, steps 4096 ticks with the same commands and the original's digest at every tick,
// ending on the same file as the original's at that tick; and a game saved while walks put off wait on
// the routes their step kept.
#include "tests/save/Games.h"

#include "core/Commands.h"
#include "sim/movement/Navigation.h"
#include "sim/movement/Sharing.h"
#include "sim/units/Orders.h"
#include "sim/units/Units.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using save_test::Blank;
using save_test::Saved;
using save_test::Step;

constexpr uint64_t kContinue = 4096;
// Game minutes 5, 10 and 15. A save at minute 25 (18750) takes the test past a minute under the
// sanitizers; scripts/ci/62-save-continue.sh saves there too, in the optimised builds.
constexpr uint64_t kSavePoints[] = {3750, 7500, 11250};

TEST(SavedGame, EverySavePointPlaysOnAsTheGameThatNeverStopped) {
    auto game = save_test::Started(save_test::Computers());
    std::map<uint64_t, std::vector<uint8_t>> saves, ends;
    const uint64_t last = kSavePoints[std::size(kSavePoints) - 1] + kContinue;
    // [t]: after step t; read only from the first save point on, so only those are hashed (a world's
    // hash costs nearly as much as a step).
    std::vector<uint64_t> digests(last + 1, 0);
    for (uint64_t t = 1; t <= last; ++t) {
        Step(*game);
        if (t >= kSavePoints[0]) digests[t] = ECS::Digest::Of(game->registry);
        for (uint64_t at : kSavePoints) {
            if (t == at) saves[at] = Saved(*game);
            if (t == at + kContinue) ends[at] = Saved(*game);
        }
    }
    for (uint64_t at : kSavePoints) {
        SCOPED_TRACE(testing::Message() << "saved at tick " << at);
        auto restored = Blank();
        std::string why;
        ASSERT_TRUE(Save::Read(*restored, saves[at], &why)) << why;
        ASSERT_EQ(restored->tick, at);
        ASSERT_EQ(ECS::Digest::Of(restored->registry), digests[at]);
        for (uint64_t t = at + 1; t <= at + kContinue; ++t) {
            Step(*restored);
            if (ECS::Digest::Of(restored->registry) != digests[t]) {
                ADD_FAILURE() << "the restored game parts at tick " << t;
                break;
            }
        }
        EXPECT_TRUE(Saved(*restored) == ends[at]) << "the restored game ends on another file";
    }
}

// Up to 36 knots of four spearmen of seat 1 in the top left quarter, each knot sent to a point of its own
// in the bottom right, behind two walls with one gap each: the order searches more than a step may, so
// the knot whose search crosses the line leaves its three behind, waiting on the route it found. A game
// without computer players, so that nothing else changes the map and the route stays kept.
TEST(SavedGame, WalksPutOffGoOnFromTheRoutesTheirStepKeptAsIfNeverSaved) {
    Core::GameSetup setup = save_test::Computers();
    setup.players[3].computer = setup.players[4].computer = 0;
    auto game = save_test::Started(setup);
    ECS::Simulation& w = *game;
    Step(w, false);
    for (int y = 0; y < w.grid.height; ++y)
        if (y != 2) w.grid.SetWalkable(60, y, false);
    for (int x = 0; x < w.grid.width; ++x)
        if (x != 117) w.grid.SetWalkable(x, 60, false);
    constexpr int32_t kSpearman = 74;
    const uint8_t lb = static_cast<uint8_t>(ECS::Navigation::LayerOfUnit(w.registry, w.grid, 1, kSpearman));
    int knots = 0;
    for (int k = 0; k < 36; ++k) {
        const int x = 4 + k % 6 * 9, y = 4 + k / 6 * 9;
        bool room = true;
        for (int m = 0; m < 4 && room; ++m) room = w.grid.Passable(lb, x + m % 2 * 2, y + m / 2 * 2);
        if (!room) continue;
        for (int m = 0; m < 4; ++m) {
            const ECS::Entity e = ECS::Units::Spawn(w.registry, kSpearman, 1,
                                                    {Core::Fixed32::FromInt(x + m % 2 * 2), Core::Fixed32::FromInt(y + m / 2 * 2)});
            ASSERT_NE(e, ECS::kNull);
            w.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(e), Core::Fixed32::FromInt(66 + knots % 6 * 9),
                                                  Core::Fixed32::FromInt(66 + knots / 6 * 9), 1});
        }
        ++knots;
    }
    const ECS::Orders::WalkTally& tally = w.registry.Ctx().Emplace<ECS::Orders::WalkTally>();
    Step(w, false);
    ASSERT_GT(tally.waited, 0u) << "the order is more than a step's search";
    ASSERT_TRUE(w.registry.Ctx().Find<ECS::Navigation::SharedWalks>()->Kept(w.grid)) << "its routes are kept";
    const std::vector<uint8_t> saved = Saved(w);
    constexpr int kSteps = 80;
    std::vector<uint64_t> digests;
    for (int t = 0; t < kSteps; ++t) {
        Step(w, false);
        digests.push_back(ECS::Digest::Of(w.registry));
    }
    auto restored = Blank();
    std::string why;
    ASSERT_TRUE(Save::Read(*restored, saved, &why)) << why;
    for (int t = 0; t < kSteps; ++t) {
        Step(*restored, false);
        if (ECS::Digest::Of(restored->registry) != digests[static_cast<size_t>(t)]) {
            ADD_FAILURE() << "the restored game parts " << t + 1 << " steps after the save";
            break;
        }
    }
    EXPECT_TRUE(Saved(*restored) == Saved(w)) << "the restored game ends on another file";
}

} // namespace
