// The computer seat whose scout is lost before it has found an enemy, on the sample script map: staged in
// the second age with the scout gone, then watched as a player would watch it. Its army only sets out
// against an enemy it knows of, so villagers must walk on where the scout left off, until an enemy
// building has been seen.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/units/Orders.h"
#include "sim/match/Execute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;

// The early game's explorer goes home after four minutes: the watch starts past them.
constexpr int kSearchMinutes = 5;
constexpr int64_t kAway = 20;  // tiles from the town centre: beyond the town and its gatherers' usual walks
constexpr uint8_t kLostScoutComputer = 1;
constexpr size_t kLookers = 2;  // the most villagers the script sends
constexpr int32_t kAllVisible = 6;  // the cheat: every object of the map in sight

size_t Explorers(const ECS::Simulation& world) {
  const AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
  if (!brains) return 0;
  for (const AI::Brain& b : brains->brains)
    if (b.seat == kLostScoutComputer) return b.explorers.size();
  return 0;
}

// Whole tiles from the town centre of the explorer standing farthest out, 0 without one.
int64_t Farthest(const ECS::Simulation& world) {
  const AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
  if (!brains) return 0;
  const AI::Census census = AI::Take(world.registry, kLostScoutComputer);
  int64_t most = 0;
  for (const AI::Brain& b : brains->brains) {
    if (b.seat != kLostScoutComputer) continue;
    for (ECS::Entity e : b.explorers) {
      const C::Transform* t = world.registry.Valid(e) ? world.registry.TryGet<C::Transform>(e) : nullptr;
      if (!t) continue;
      const int64_t dx = (t->position.x - census.home.x).Truncated(), dy = (t->position.y - census.home.y).Truncated();
      while ((most + 1) * (most + 1) <= dx * dx + dy * dy) ++most;
    }
  }
  return most;
}

TEST(LostScout, VillagersLookForTheEnemyUntilItsTownHasBeenSeen) {
  Core::GameSetup setup = AIPlay::AgainstIdle(42);
  setup.cheats = 1;
  setup.players[kLostScoutComputer].starting_age = 1;
  const auto world = AIPlay::Start(setup);
  ASSERT_TRUE(world) << "the sample game does not start";
  ASSERT_TRUE(AIPlay::LoseScout(*world, kLostScoutComputer)) << "the seat has no scout to lose";
  ASSERT_EQ(AI::Take(world->registry, kLostScoutComputer).scout, ECS::kNull) << "the scout was not lost";

  std::string seen;
  for (int m = 1; m <= kSearchMinutes; ++m) {
    AIPlay::PlayMinute(*world);
    seen += " " + std::to_string(Explorers(*world));
  }
  // Two villagers at most (one while the town is under eleven): the town keeps working while they look.
  EXPECT_GE(Explorers(*world), 1u) << "explorers by minute:" << seen;
  EXPECT_LE(Explorers(*world), kLookers) << "explorers by minute:" << seen;
  EXPECT_GE(Farthest(*world), kAway) << "no explorer is out of the town; explorers by minute:" << seen;

  // Once the enemy's town has been seen the villagers go back to work, and stay there when it is out of
  // sight again.
  ASSERT_TRUE(ECS::Cheats::Apply(world->registry, world->grid, kLostScoutComputer, kAllVisible));
  AIPlay::PlayMinute(*world);
  EXPECT_EQ(Explorers(*world), 0u) << "still exploring with the enemy town in sight";
  ASSERT_TRUE(ECS::Cheats::Apply(world->registry, world->grid, kLostScoutComputer, kAllVisible));  // the switch off
  AIPlay::PlayMinute(*world);
  EXPECT_EQ(Explorers(*world), 0u) << "exploring again once the enemy town was out of sight";
}

} // namespace
