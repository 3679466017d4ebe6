// A lumber camp lost past the fifth minute, the wood in store with it (raiders at the woodline): the
// town must put its wood by for a new camp rather than spend it as the cutters carry it to the town
// center, on houses and fields, or it stands without a camp, and so without wood, for a quarter of an
// hour.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/Players.h"
#include "sim/units/Orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kLumberCamp = 562;
constexpr int kBeforeLoss = 7, kToRebuild = 3;

int Camps(const AI::Census& c) {
  int n = 0;
  for (const AI::Census::Site& s : c.sites) n += s.unit == kLumberCamp ? 1 : 0;
  return n;
}

class LostCamp : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LostCamp, ALumberCampLostWithTheStoreIsPlacedAgainWithinMinutes) {
  const auto world = AIPlay::Start(AIPlay::AgainstIdle(GetParam()));
  ASSERT_TRUE(world) << "the sample game does not start";
  for (int m = 0; m < kBeforeLoss; ++m) AIPlay::PlayMinute(*world);
  const AI::Census before = AI::Take(world->registry, 1);
  ASSERT_GE(Camps(before), 1) << "no camp to lose";
  for (const AI::Census::Site& s : before.sites)
    if (s.unit == kLumberCamp)
      ECS::Orders::Execute(world->registry, world->grid, Core::DeleteCommand{ECS::RawOf(s.entity), 1});
  ECS::Players::Player* p = ECS::Players::Find(world->registry, 1);
  ASSERT_TRUE(p);
  ECS::Players::SetResource(*p, ECS::Players::Slots::kWood, Core::Fixed32::FromInt(0));
  ASSERT_EQ(Camps(AI::Take(world->registry, 1)), 0);

  std::string seen;
  int camps = 0;
  for (int m = 1; m <= kToRebuild && camps == 0; ++m) {
    AIPlay::PlayMinute(*world);
    const AI::Census c = AI::Take(world->registry, 1);
    camps = Camps(c);
    seen += " " + std::to_string(c.stock[1]) + "/" + std::to_string(c.gatherers[1]);
  }
  EXPECT_GE(camps, 1) << "no camp " << kToRebuild << " minutes on; wood in store/cutters by minute:" << seen;
}

INSTANTIATE_TEST_SUITE_P(Seeds, LostCamp, ::testing::Values(1u, 2u));

} // namespace
