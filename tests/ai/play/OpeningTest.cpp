// The computer seat on the standard scripts against a player who never gives a command, on the sample
// script map, watched through its first game minutes: where its villagers work and how its town grows.
// The whole game (the ages, the army, the attack, the walls) is played by digest-trace --play in CI.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOpeningMinutes = 6;

// What the computer seat's town looks like at the end of each minute.
struct OpeningMinute {
  int villagers = 0;
  std::array<int32_t, 4> gatherers{};  // by Core::ResourceType
  int sites = 0;
  int32_t age = 0;
};

class Opening : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto world = AIPlay::Start(AIPlay::AgainstIdle(42));
    ASSERT_TRUE(world) << "the sample game does not start";
    start_ = Look(*world);
    for (int m = 0; m < kOpeningMinutes; ++m) {
      AIPlay::PlayMinute(*world);
      minutes_.push_back(Look(*world));
    }
  }
  static OpeningMinute Look(const ECS::Simulation& world) {
    const AI::Census c = AI::Take(world.registry, 1);
    return OpeningMinute{static_cast<int>(c.villagers.size()), c.gatherers, static_cast<int>(c.sites.size()), c.age};
  }
  static OpeningMinute start_;
  static std::vector<OpeningMinute> minutes_;
};

OpeningMinute Opening::start_;
std::vector<OpeningMinute> Opening::minutes_;

constexpr size_t kFood = 0, kOpeningWood = 1, kGold = 2, kStone = 3;

TEST_F(Opening, VillagersWorkWhereTheScriptsSharesSendThem) {
  ASSERT_EQ(minutes_.size(), static_cast<size_t>(kOpeningMinutes));
  for (size_t m = 0; m < minutes_.size(); ++m) {
    const OpeningMinute& now = minutes_[m];
    // The first age's shares: most on food, some on wood, none at the mines while the town is small.
    EXPECT_GT(now.gatherers[kFood], now.gatherers[kGold] + now.gatherers[kStone]) << "minute " << m + 1;
    EXPECT_GT(now.gatherers[kFood], now.gatherers[kOpeningWood]) << "minute " << m + 1;
    EXPECT_GE(now.gatherers[kOpeningWood], 1) << "minute " << m + 1;
    if (m >= 3 && now.villagers < 12) {
      EXPECT_EQ(now.gatherers[kGold], 0) << "minute " << m + 1;
      EXPECT_EQ(now.gatherers[kStone], 0) << "minute " << m + 1;
    }
  }
}

TEST_F(Opening, TheTownGrowsInTheFirstAge) {
  ASSERT_EQ(minutes_.size(), static_cast<size_t>(kOpeningMinutes));
  const OpeningMinute& last = minutes_.back();
  EXPECT_EQ(last.age, start_.age);
  EXPECT_GT(last.villagers, start_.villagers);
  EXPECT_GT(last.sites, start_.sites);  // houses, a lumber camp, a mill
  // The script's first-age target is well ahead: training has not stopped.
  EXPECT_LT(last.villagers, 24);
}

} // namespace
