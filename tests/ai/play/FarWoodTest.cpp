// A start whose nearest trees lie beyond a lumber camp's first reach (seed 4 of the sample script map):
// the computer seat must still cut wood from its first minutes, carried to the town center until a camp
// stands by the trees, or it never has the wood for the camp, its houses or its farms.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/match/Score.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMinutes = 4;
constexpr size_t kWood = 1;  // Core::ResourceType

struct Minute {
  int32_t woodcutters = 0;
  int32_t woodGathered = 0;
  int villagers = 0;
};

class FarWood : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto world = AIPlay::Start(AIPlay::AgainstIdle(4));
    ASSERT_TRUE(world) << "the sample game does not start";
    for (int m = 0; m < kMinutes; ++m) {
      AIPlay::PlayMinute(*world);
      const AI::Census c = AI::Take(world->registry, 1);
      const ECS::Score::Record* record = ECS::Score::Of(world->registry, 1);
      minutes_.push_back({c.gatherers[kWood], record ? record->gathered[kWood] : 0, static_cast<int>(c.villagers.size())});
    }
  }
  static std::vector<Minute> minutes_;
};

std::vector<Minute> FarWood::minutes_;

TEST_F(FarWood, WoodIsCutFromTheSecondMinuteAndReachesTheStore) {
  ASSERT_EQ(minutes_.size(), static_cast<size_t>(kMinutes));
  for (size_t m = 1; m < minutes_.size(); ++m)
    EXPECT_GE(minutes_[m].woodcutters, 1) << "minute " << m + 1 << " of " << minutes_[m].villagers << " villagers";
  EXPECT_GT(minutes_.back().woodGathered, 0);
  EXPECT_GT(minutes_.back().woodGathered, minutes_[1].woodGathered) << "the cutting stopped after the second minute";
}

} // namespace
