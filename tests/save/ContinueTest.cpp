// A game saved at any point goes on from its file exactly as the game that never stopped: the game
// with computer players is played once, saved at three points on the way, and every save, restored
// into a fresh world, steps 4096 ticks with the same commands and the original's digest at every tick,
// ending on the same file as the original's at that tick.
#include "tests/save/Games.h"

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

} // namespace
