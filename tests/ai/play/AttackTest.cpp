// The computer seat's attack groups on the sample script map: a later game staged at the start (the seat in
// the second age with stock to spend and a standing army, the map explored), then watched minute by minute
// as a player would watch it: do its soldiers reach the idle neighbour's town, and does that town suffer?
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;

constexpr int kMinutes = 3;
constexpr int32_t kReach = 16;  // tiles from the idle town's centre that count as in its town
constexpr uint8_t kComputer = 1, kIdle = 2;

struct Minute {
  int soldiers = 0;  // the computer's, its scout left out
  int near = 0;      // of them within kReach of the idle town centre
  int harmed = 0;    // the idle player's objects hurt or lost since the start
};

int Living(const ECS::Registry& r, uint8_t seat) {
  int n = 0;
  r.View<C::Owner, C::Health>().Each([&](ECS::Entity, const C::Owner& o, const C::Health& h) {
    if (o.player == seat && h.hitPoints > 0) ++n;
  });
  return n;
}

int Hurt(const ECS::Registry& r, uint8_t seat) {
  int n = 0;
  r.View<C::Owner, C::Health>().Each([&](ECS::Entity, const C::Owner& o, const C::Health& h) {
    if (o.player == seat && h.hitPoints < h.maximum) ++n;
  });
  return n;
}

class Attack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Core::GameSetup setup = AIPlay::AgainstIdle(42);
    setup.reveal = Core::Reveal::Explored;  // the enemy town is known from the start
    setup.starting_resources = 3;
    setup.players[kComputer].starting_age = 1;
    const auto world = AIPlay::Start(setup);
    ASSERT_TRUE(world) << "the sample game does not start";
    // A standing army of the first two ages' foot soldiers, at the town centre's door.
    for (const char* kind : {"ARCHR", "ARCHR", "ARCHR", "ARCHR", "ARCHR", "MANAR", "MANAR", "MANAR", "MANAR", "MANAR"})
      ASSERT_NE(ECS::Cheats::Gift(world->registry, world->grid, kComputer, kind), ECS::kNull) << kind;
    age_ = AI::Take(world->registry, kComputer).age;
    idleStart_ = Living(world->registry, kIdle);
    hurtStart_ = Hurt(world->registry, kIdle);
    const AI::Census idle = AI::Take(world->registry, kIdle);
    ASSERT_NE(idle.townCentre, ECS::kNull);
    for (int m = 0; m < kMinutes; ++m) {
      AIPlay::PlayMinute(*world);
      minutes_.push_back(Look(world->registry, idle.home));
    }
  }
  static Minute Look(const ECS::Registry& r, C::Vector2D idleHome) {
    const AI::Census own = AI::Take(r, kComputer);
    Minute m;
    for (ECS::Entity e : own.landMilitary) {
      if (e == own.scout) continue;
      ++m.soldiers;
      const C::Transform* t = r.TryGet<C::Transform>(e);
      if (!t) continue;
      const int64_t dx = (t->position.x - idleHome.x).Truncated(), dy = (t->position.y - idleHome.y).Truncated();
      if (dx * dx + dy * dy <= int64_t{kReach} * kReach) ++m.near;
    }
    m.harmed = Hurt(r, kIdle) + idleStart_ - Living(r, kIdle);
    return m;
  }
  static int32_t age_;
  static int idleStart_, hurtStart_;
  static std::vector<Minute> minutes_;
};

int32_t Attack::age_ = 0;
int Attack::idleStart_ = 0, Attack::hurtStart_ = 0;
std::vector<Minute> Attack::minutes_;

// Minute by minute, for the failure messages.
std::string Table(const std::vector<Minute>& minutes) {
  std::string s;
  for (size_t m = 0; m < minutes.size(); ++m)
    s += "\nminute " + std::to_string(m + 1) + ": soldiers " + std::to_string(minutes[m].soldiers) + " near " +
         std::to_string(minutes[m].near) + " harmed " + std::to_string(minutes[m].harmed);
  return s;
}

TEST_F(Attack, TheStagedSeatStartsInTheSecondAgeWithItsArmyAndAnUnharmedNeighbour) {
  EXPECT_EQ(age_, 1);
  EXPECT_EQ(hurtStart_, 0);
  ASSERT_EQ(minutes_.size(), static_cast<size_t>(kMinutes));
  EXPECT_GE(minutes_.front().soldiers, 10);
}

TEST_F(Attack, SoldiersReachTheIdleTownAndHarmIt) {
  ASSERT_EQ(minutes_.size(), static_cast<size_t>(kMinutes));
  int arrived = 0, harmed = 0;
  int before = 0;  // harm done while none of the seat's soldiers stood in the town (a wolf's, say)
  for (size_t m = 0; m < minutes_.size(); ++m) {
    const Minute& now = minutes_[m];
    if (now.near == 0) before = now.harmed;
    if (arrived == 0 && now.near >= 3) arrived = static_cast<int>(m) + 1;
    if (harmed == 0 && now.near > 0 && now.harmed > before) harmed = static_cast<int>(m) + 1;
  }
  // The towns lie a minute or two's march apart: a group (the script sizes it for the difficulty itself)
  // forms, sets out and stands in the idle town within the watch, and
  // the town loses hit points or objects while it is there.
  EXPECT_GE(arrived, 1) << "no attack group reached the idle town" << Table(minutes_);
  EXPECT_LE(arrived, 2) << Table(minutes_);
  EXPECT_GE(harmed, 1) << "the idle town was never harmed" << Table(minutes_);
  // Those who stayed home are still the seat's: the attack is a group's, not the whole army's.
  for (const Minute& m : minutes_) EXPECT_LT(m.near, m.soldiers) << Table(minutes_);
}

} // namespace
