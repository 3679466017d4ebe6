// The standard scripts compiled for each difficulty: every level gets the numbers of its own block (a
// slip in the nested level blocks hands one level another's, or all the easiest's), and the harder a
// level, the more it is given and the larger the town it keeps.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Level {
  int difficulty;
  int32_t minuteAllowance, maxHouses, darkVillagers, defendSoldiers, initialAttackDelay;
};

constexpr Level kLevels[] = {
    {0, 300, 30, 24, 6, 600},
    {1, 130, 30, 24, 5, 540},
    {2, 60, 30, 25, 4, 570},
    {3, 0, 30, 27, 4, 1200},
    {4, 0, 7, 18, 3, 1500},
};

std::map<std::string, int32_t> ConstantsOf(int difficulty, std::string& errors) {
  Core::GameSetup setup = AIPlay::AgainstIdle(42);
  setup.difficulty = difficulty;
  const auto world = AIPlay::Start(setup);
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
        {"initial-attack-delay", l.initialAttackDelay},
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

} // namespace
