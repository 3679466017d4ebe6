// When the computer seat on the standard scripts gives the game up: the sample script map staged at the
// start (the seat's town centre razed or kept, some villagers, soldiers on either side), then a few game
// seconds played: a seat beaten by a human resigns once its town centre is down, one that can still
// rebuild or fight plays on, and one beaten by a computer plays on to be razed.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/match/Cheats.h"
#include "sim/match/Victory.h"
#include "sim/UnitService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t kResignComputer = 1, kResignIdle = 2;

struct Case {
  const char* what;
  bool townCentre;  // the seat keeps its town centre
  int villagers;
  int soldiers;       // the seat's own, its scout aside
  int enemySoldiers;  // the idle neighbour's
  bool resigns;
  bool computerEnemy = false;  // the neighbour a computer seat: a beaten side is then razed, never let go
};

// Gives the seat `n` more of the unit at its town centre; false when one cannot be placed.
bool Give(ECS::Simulation& world, uint8_t seat, const char* unit, int n) {
  for (int i = 0; i < n; ++i)
    if (ECS::Cheats::Gift(world.registry, world.grid, seat, unit) == ECS::kNull) return false;
  return true;
}

TEST(Resign, ABeatenSeatGivesUpAndOneThatCanStillFightPlaysOn) {
  const Case cases[] = {
      {"town centre razed, a handful of villagers, no army", false, 6, 0, 16, true},
      {"town centre standing, a handful of villagers, no army", true, 6, 0, 16, false},
      {"town centre razed, villagers enough to rebuild", false, 24, 0, 16, false},
      {"town centre razed, an army left", false, 6, 8, 16, false},
      {"town centre razed, the enemy without an army to finish it", false, 6, 0, 4, false},
      {"town centre razed, a handful of villagers, no army, a computer enemy", false, 6, 0, 16, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Core::GameSetup setup = AIPlay::AgainstIdle(42);
    setup.players[kResignIdle].computer = c.computerEnemy ? 1 : 0;
    const auto world = AIPlay::Start(setup);
    ASSERT_TRUE(world) << "the sample game does not start";
    const AI::Census start = AI::Take(world->registry, kResignComputer);
    ASSERT_NE(start.townCentre, ECS::kNull);
    const int more = c.villagers - static_cast<int>(start.villagers.size());
    ASSERT_GE(more, 0);
    // Everything is given at the town centre's door, so it goes only once the gifts are placed.
    ASSERT_TRUE(Give(*world, kResignComputer, "VMBAS", more));
    ASSERT_TRUE(Give(*world, kResignComputer, "KNGHT", c.soldiers));
    ASSERT_TRUE(Give(*world, kResignIdle, "KNGHT", c.enemySoldiers));
    if (!c.townCentre) ECS::Mortality::Kill(world->registry, world->grid, start.townCentre);
    for (int i = 0; i < 3000 / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
    const ECS::Victory::State* victory = ECS::Victory::Read(world->registry);
    ASSERT_NE(victory, nullptr);
    EXPECT_EQ(((victory->defeated >> kResignComputer) & 1u) != 0, c.resigns);
  }
}

} // namespace
