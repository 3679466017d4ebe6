// Starts whose nearest wood nobody sees in the first minute (seeds 4 and 8 of the sample script map):
// the computer seat must still find trees and cut wood from its second minute, carried to the town
// center until a camp stands by the trees, or it never has the wood for the camp, its houses or its farms.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/match/Execute.h"
#include "sim/match/Score.h"
#include "sim/units/Orders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFarWoodMinutes = 4;
constexpr size_t kWood = 1;  // Core::ResourceType

struct FarWoodMinute {
  int32_t woodcutters = 0;
  int32_t woodGathered = 0;
  int villagers = 0;
};

class FarWood : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FarWood, WoodIsCutFromTheSecondMinuteAndReachesTheStore) {
  const auto world = AIPlay::Start(AIPlay::AgainstIdle(GetParam()));
  ASSERT_TRUE(world) << "the sample game does not start";
  std::vector<FarWoodMinute> minutes;
  for (int m = 0; m < kFarWoodMinutes; ++m) {
    AIPlay::PlayMinute(*world);
    const AI::Census c = AI::Take(world->registry, 1);
    const ECS::Score::Record* record = ECS::Score::Of(world->registry, 1);
    minutes.push_back({c.gatherers[kWood], record ? record->gathered[kWood] : 0, static_cast<int>(c.villagers.size())});
  }
  for (size_t m = 1; m < minutes.size(); ++m)
    EXPECT_GE(minutes[m].woodcutters, 1) << "minute " << m + 1 << " of " << minutes[m].villagers << " villagers";
  EXPECT_GT(minutes.back().woodGathered, 0);
  EXPECT_GT(minutes.back().woodGathered, minutes[1].woodGathered) << "the cutting stopped after the second minute";
}

INSTANTIATE_TEST_SUITE_P(Seeds, FarWood, ::testing::Values(4u, 8u));

// A start whose forest stands beyond what the first minutes see, with only loose trees near (seed 10,
// seat 2), and the scout lost at once: once the loose trees and the forage are gone the town must still
// gather food (a mill and fields that do not wait for ever on a lumber camp it has no forest for) and
// reach the second age, or it sits in the first age with every villager on gold and stone.
TEST(FarForest, AStartWithOnlyLooseTreesNearKeepsGatheringFoodAndReachesTheSecondAge) {
  constexpr uint8_t kSeat = 2;
  constexpr int kFarWoodMinutes = 16;
  Core::GameSetup setup = AIPlay::AgainstIdle(10);
  setup.players[1].computer = 0;
  setup.players[kSeat].computer = 1;
  const auto world = AIPlay::Start(setup);
  ASSERT_TRUE(world) << "the sample game does not start";
  ASSERT_TRUE(AIPlay::LoseScout(*world, kSeat)) << "the seat has no scout to lose";

  std::string seen;
  for (int m = 1; m <= kFarWoodMinutes; ++m) {
    AIPlay::PlayMinute(*world);
    const AI::Census c = AI::Take(world->registry, kSeat);
    seen += " " + std::to_string(c.gatherers[0]) + "/" + std::to_string(c.gatherers[kWood]);
  }
  const AI::Census end = AI::Take(world->registry, kSeat);
  EXPECT_GE(end.gatherers[0], 4) << "food/wood gatherers by minute:" << seen;
  EXPECT_GE(end.age, 1) << "still in the first age; food/wood gatherers by minute:" << seen;
}

} // namespace
