// The standard scripts compiled for each difficulty: every level gets the numbers of its own block (a
// slip in the nested level blocks hands one level another's, or all the easiest's), and the harder a
// level, the more it is given, the larger the town it keeps and the sooner it goes on to the second
// age; the easiest raises its second-age army only late, and smaller than the default's, and reaches
// the second age last; the harder levels' town centre trains without a wait between villagers.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/buildings/Population.h"
#include "sim/match/Techs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Level {
  int difficulty;
  int32_t minuteAllowance, maxHouses, darkVillagers, defendSoldiers, initialAttackDelay;
  int32_t firstAttackTime, minAttackSoldiers, armyTime, answerSpearmen, answerArchers, feudalTime, queueAhead;
};

constexpr Level kLevels[] = {
    {0, 300, 30, 24, 6, 600, 600, 12, 0, 12, 14, 0, 1},
    {1, 130, 30, 25, 5, 540, 540, 10, 0, 12, 14, 0, 1},
    {2, 60, 30, 26, 4, 570, 570, 9, 0, 12, 14, 0, 1},
    {3, 0, 30, 27, 4, 1200, 600, 8, 0, 12, 14, 0, 0},
    {4, 0, 7, 18, 3, 1500, 1680, 6, 1500, 5, 5, 780, 0},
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
  int32_t richer = INT32_MAX, sooner = 0;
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
        {"feudal-time", l.feudalTime},             {"queue-ahead", l.queueAhead},
    };
    for (const auto& [name, value] : wanted) {
      const auto found = c.find(name);
      ASSERT_NE(found, c.end()) << "level " << l.difficulty << ": " << name << " undefined";
      EXPECT_EQ(found->second, value) << "level " << l.difficulty << ": " << name;
    }
    // Never more for an easier level than for the one above it.
    EXPECT_LE(c.at("minute-allowance"), richer) << "level " << l.difficulty;
    richer = c.at("minute-allowance");
    // Down to the default, a harder level goes on to the second age with no more villagers.
    if (l.difficulty <= 3) {
      EXPECT_GE(c.at("dark-villagers"), sooner) << "level " << l.difficulty;
      sooner = c.at("dark-villagers");
    }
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

// A first-age town of 27 villagers (what the default waits for, and more than the easiest's 18) with
// food for the age and nobody at its gates: the default goes on within minutes, the easiest only from
// minute 13, and then before the late click of a town left behind (minute 14) would take it there.
TEST(Levels, TheEasiestGoesOnToTheSecondAgeAfterTheDefault) {
  struct Look {
    int minute;       // played to this game minute and a half
    bool researched;  // the second age under way or reached by then
  };
  struct Case {
    int difficulty;
    std::vector<Look> looks;
  };
  const Case cases[] = {{3, {{3, true}}}, {4, {{3, false}, {12, false}, {13, true}}}};
  for (const Case& k : cases) {
    const auto world = StartAt(k.difficulty);
    ASSERT_TRUE(world) << "level " << k.difficulty;
    ECS::Registry& r = world->registry;
    ASSERT_TRUE(AIPlay::GiveVillagers(*world, 1, 27)) << "level " << k.difficulty;
    const int32_t feudal = ECS::Techs::AgeTech(r, 1, 1);
    ASSERT_GE(feudal, 0);
    ECS::Players::Player* p = ECS::Players::Find(r, 1);
    ASSERT_NE(p, nullptr);
    ECS::Players::SetResource(*p, ECS::Players::Slots::kFood, Core::Fixed32::FromInt(1000));
    int played = 0;  // half minutes
    for (const Look& look : k.looks) {
      for (; played < 2 * look.minute + 1; ++played)
        for (int i = 0; i < 30000 / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
      p = ECS::Players::Find(r, 1);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->techs[static_cast<size_t>(feudal)].state != 0, look.researched)
          << "level " << k.difficulty << " at minute " << look.minute << ".5";
    }
  }
}

// Minutes 1 to 4 against the idle player, step by step: the harder levels' town centre never stands
// empty while it has food and room for the next villager (it takes the order as the one before comes
// due); the default's and the easiest's wait for the next think, a second a villager, as ever.
TEST(Levels, TheHarderLevelsKeepTheirTownCentreTraining) {
  for (const Level& l : kLevels) {
    const auto world = StartAt(l.difficulty);
    ASSERT_TRUE(world) << "level " << l.difficulty;
    ECS::Registry& r = world->registry;
    AIPlay::PlayMinute(*world);
    const ECS::Entity centre = AI::Take(r, 1).townCentre;
    ASSERT_NE(centre, ECS::kNull) << "level " << l.difficulty;
    int idle = 0, stretches = 0, trained = 0;
    bool wasIdle = false;
    for (int step = 0; step < 3 * 60000 / ECS::kStepMs; ++step) {
      const auto* before = r.TryGet<ECS::Components::ProductionQueue>(centre);
      const int32_t queued = before ? before->count : 0;
      world->Update(ECS::kStepMs);
      const auto* q = r.TryGet<ECS::Components::ProductionQueue>(centre);
      ASSERT_NE(q, nullptr) << "level " << l.difficulty;
      trained += q->count < queued ? 1 : 0;
      const ECS::Players::Player* p = ECS::Players::Find(r, 1);
      ASSERT_NE(p, nullptr);
      const bool waits = q->count == 0 && ECS::Players::Stock(*p, Core::ResourceType::Food) >= 50 &&
                         ECS::Population::Used(r, 1) < ECS::Population::Capacity(r, 1);
      idle += waits ? 1 : 0;
      stretches += waits && !wasIdle ? 1 : 0;
      wasIdle = waits;
    }
    EXPECT_GE(trained, 6) << "level " << l.difficulty;
    if (l.queueAhead) EXPECT_EQ(idle, 0) << "level " << l.difficulty << ": " << stretches << " waits";
    else EXPECT_GE(stretches, trained - 1) << "level " << l.difficulty;
  }
}

} // namespace
