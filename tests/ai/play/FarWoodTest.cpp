// A start whose nearest trees lie beyond a lumber camp's first reach (seed 4 of the sample script map):
// the computer seat must still cut wood from its first minutes, carried to the town center until a camp
// stands by the trees, or it never has the wood for the camp, its houses or its farms.
#include "ai/brain/Census.h"
#include "sim/Score.h"
#include "sim/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";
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
    ASSERT_TRUE(CommandScript::LoadTables(kData)) << "the sample tables do not load";
    Core::GameSetup setup;
    setup.seed = 4;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    for (size_t p = 1; p <= 2; ++p) {
      setup.players[p].present = 1;
      setup.players[p].civilisation = 1;
    }
    setup.players[1].computer = 1;
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = CommandScript::WithStandardScripts(CommandScript::MapTexts(kData + "/../map_scripts"),
                                                         kData + "/../ai_scripts");
    ASSERT_TRUE(world->Init(setup));
    for (int m = 0; m < kMinutes; ++m) {
      for (int i = 0; i < 60000 / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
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
