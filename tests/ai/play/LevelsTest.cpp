// The standard scripts compiled for each difficulty: every level gets the numbers of its own block (a
// slip in the nested level blocks hands one level another's, or all the easiest's), and the harder a
// level, the more it is given and the larger the town it keeps; the easiest raises its second-age army
// only late, and smaller than the default's.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "sim/Players.h"
#include "sim/match/Techs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Level {
  int difficulty;
  int32_t minuteAllowance, maxHouses, darkVillagers, defendSoldiers, initialAttackDelay;
  int32_t firstAttackTime, minAttackSoldiers, armyTime, answerSpearmen, answerArchers;
};

constexpr Level kLevels[] = {
    {0, 300, 30, 24, 6, 600, 600, 12, 0, 12, 14},
    {1, 130, 30, 24, 5, 540, 540, 10, 0, 12, 14},
    {2, 60, 30, 25, 4, 570, 570, 9, 0, 12, 14},
    {3, 0, 30, 27, 4, 1200, 600, 8, 0, 12, 14},
    {4, 0, 7, 18, 3, 1500, 1680, 6, 1500, 5, 5},
};

std::unique_ptr<ECS::Simulation> StartAt(int difficulty) {
  Core::GameSetup setup = AIPlay::AgainstIdle(42);
  setup.difficulty = difficulty;
  return AIPlay::Start(setup);
}

std::map<std::string, int32_t> ConstantsOf(int difficulty, std::string& errors) {
  const auto world = StartAt(difficulty);
  std::map<std::string, int32_t> out;
  if (!world) return out;
  const AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
  if (!brains || brains->brains.empty()) return out;
  const auto& program = brains->brains.front().program;
  for (const std::string& e : program.errors) errors += e + "\n";
  for (const auto& [name, value] : program.named_constants) out[name] = value;
  return out;
}

TEST(Levels, EachDifficultyCompilesTheNumbersOfItsOwnBlock) {
  int32_t richer = INT32_MAX;
  for (const Level& l : kLevels) {
    std::string errors;
    const std::map<std::string, int32_t> c = ConstantsOf(l.difficulty, errors);
    ASSERT_FALSE(c.empty()) << "level " << l.difficulty << ": no compiled script";
    EXPECT_EQ(errors, "") << "level " << l.difficulty;
    const std::pair<const char*, int32_t> wanted[] = {
        {"minute-allowance", l.minuteAllowance},     {"max-houses", l.maxHouses},
        {"dark-villagers", l.darkVillagers},         {"defend-soldiers", l.defendSoldiers},
        {"initial-attack-delay", l.initialAttackDelay}, {"first-attack-time", l.firstAttackTime},
        {"min-attack-soldiers", l.minAttackSoldiers},  {"army-time", l.armyTime},
        {"answer-spearmen", l.answerSpearmen},        {"answer-archers", l.answerArchers},
    };
    for (const auto& [name, value] : wanted) {
      const auto found = c.find(name);
      ASSERT_NE(found, c.end()) << "level " << l.difficulty << ": " << name << " undefined";
      EXPECT_EQ(found->second, value) << "level " << l.difficulty << ": " << name;
    }
    // Never more for an easier level than for the one above it.
    EXPECT_LE(c.at("minute-allowance"), richer) << "level " << l.difficulty;
    richer = c.at("minute-allowance");
  }
}

// A second-age town of 22 villagers with full stores and nobody at its gates: the default trains its
// army at once, the easiest not before its army's time (minute 25).
TEST(Levels, TheEasiestTrainsNoSecondAgeArmyBeforeItsTime) {
  for (const int difficulty : {3, 4}) {
    const auto world = StartAt(difficulty);
    ASSERT_TRUE(world) << "level " << difficulty;
    ECS::Registry& r = world->registry;
    ASSERT_TRUE(AIPlay::GiveVillagers(*world, 1, 22)) << "level " << difficulty;
    const int32_t feudal = ECS::Techs::AgeTech(r, 1, 1);
    ASSERT_GE(feudal, 0);
    ECS::Techs::Complete(r, 1, feudal, ECS::kNull);
    int soldiers = 0;
    for (int minute = 0; minute < 6; ++minute) {
      if (ECS::Players::Player* p = ECS::Players::Find(r, 1))
        for (int slot = 0; slot < 4; ++slot) ECS::Players::AddResource(*p, slot, Core::Fixed32::FromInt(1000));
      AIPlay::PlayMinute(*world);
      const AI::Census c = AI::Take(r, 1);
      soldiers = 0;
      for (ECS::Entity e : c.landMilitary) soldiers += e != c.scout ? 1 : 0;
    }
    if (difficulty == 4) EXPECT_EQ(soldiers, 0);
    else EXPECT_GE(soldiers, 3) << "level " << difficulty;
  }
}

} // namespace
