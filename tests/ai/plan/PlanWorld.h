// A world for the rule engine's tests: the sample tables (whose unit ids are the ones the script's
// thing words name), a 60-tile grass map, players 1 to 4 of civilisation 1, and one computer player at
// seat 1 with a hand-staged census and world view. A test sets the numbers it needs and runs a pass.
#pragma once

#include "ai/Brains.h"
#include "ai/plan/Planners.h"
#include "ai/script/Compile.h"
#include "core/Rules.h"
#include "tests/ai/script/Scripts.h"
#include "sim/map/Regions.h"
#include "sim/sight/Vision.h"
#include "sim/units/Workers.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PlanTest {

using BuildingTest::At;
namespace C = ECS::Components;

inline constexpr int32_t kArcher = 4, kCrossbowman = 24, kArcheryRange = 87, kBarracks = 12, kCastle = 82;
inline constexpr int32_t kVillager = 83, kHouse = 70, kFarm = 50, kLumberCamp = 562, kMill = 68, kMiningCamp = 584;
inline constexpr int32_t kMilitia = 74;
inline constexpr int32_t kPalisade = 72, kGate = 487, kTownCentre = 109, kTree = 348, kRelic = 837, kMonastery = 104;

// The sample rules as they are, or with a change made to a copy before the world starts.
template <class Change>
std::shared_ptr<const ECS::Data> SampleWith(Change&& change) {
  Core::Tables::Set set = Core::Tables::Current();
  auto rules = std::make_shared<Core::Rules::Tables>(*set.rules);
  change(*rules);
  set.rules = rules;
  set.hash ^= 0xa11ce;
  return ECS::Data::Make(std::move(set));
}

class World : public BuildingTest::World {
public:
  void SetUp() override {
    ASSERT_TRUE(BuildingTest::LoadSampleData());
    Start(SimTest::DataNow());
  }

  // A fresh world on the data, with the brain's state made anew.
  void Start(std::shared_ptr<const ECS::Data> data, int tiles = 60) {
    {
      ECS::Simulation fresh;
      r.Swap(fresh.registry);
    }
    setup = Core::GameSetup{};
    setup.map_tiles = tiles;
    setup.players[0].present = 1;
    for (int p = 1; p <= 4; ++p) {
      setup.players[p].present = 1;
      setup.players[p].civilisation = 1;
    }
    setup.players[1].computer = 1;
    ASSERT_TRUE(ECS::Start::ForTest(*sim, setup, std::move(data)));
    for (uint8_t p = 1; p <= 4; ++p) BuildingTest::OpenEveryAge(r, p);  // the plans meet every age's units
    grid.WalkabilityChanged();
    ECS::Score::Setup(r);
    ECS::Diplomacy::Table table;
    for (auto& row : table.stance) row.fill(3);
    for (int p = 0; p < 9; ++p) table.stance[p][p] = 0;
    r.Ctx().Emplace<ECS::Diplomacy::Table>(table);

    brains = AI::Brains{};
    brain = AI::Brain{};
    brain.seat = 1;
    census = AI::Census{};
    census.seat = 1;
    AI::Reset(brain.mind, 0, nullptr);
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 0; p <= 4; ++p) {
      AI::PlayerView& v = brains.world.players[static_cast<size_t>(p)];
      v.present = 1;
      v.inPlay = p != 0;
      v.civ = p == 0 ? 0 : 1;
      v.computer = p == 1;
    }
    for (int p = 0; p <= 8; ++p) brain.mind.stances[static_cast<size_t>(p)] = p == 1 ? 0 : 2;
  }

  AI::Turn Turn() {
    return AI::Turn{r, grid, brains, brain, brain.program, brain.mind, brains.world, census, &setup, 1, clock, {}};
  }

  // Puts the program in place with every rule enabled.
  void Load(AI::Script::Program program) {
    brain.program = std::move(program);
    brain.mind.enabled.assign(brain.program.rules.size(), 1);
  }
  // Compiles the text (which must compile cleanly) and puts it in place.
  void LoadText(const std::string& text) {
    AI::Script::Program program = ScriptTests::CompiledText(text);
    EXPECT_TRUE(program.errors.empty()) << text << ": " << (program.errors.empty() ? "" : program.errors.front());
    Load(std::move(program));
  }
  void Pass() {
    AI::Turn turn = Turn();
    AI::Pass(turn);
  }
  // Whether a rule of the fact alone fires: its action sets goal 40.
  bool Holds(const std::string& fact) {
    brain.mind.goals[40] = 0;
    LoadText("(defrule " + fact + " => (set-goal 40 1))");
    EXPECT_EQ(brain.program.rules.size(), 1u) << fact;
    Pass();
    return brain.mind.goals[40] == 1;
  }

  // A building of the seat listed among the census sites as the census would list it.
  ECS::Entity Site(int32_t unit, int x, int y, bool complete = true, bool ready = true, uint8_t owner = 1) {
    const ECS::Entity e = Body(owner, At(x, y), unit);
    C::Building b;
    b.complete = complete ? 1 : 0;
    b.footprintHeld = complete ? 1 : 0;
    r.Emplace<C::Building>(e, b);
    if (owner == 1) census.sites.push_back({e, unit, static_cast<uint8_t>(complete), static_cast<uint8_t>(ready)});
    return e;
  }
  // A living villager of the owner, idle unless a state is given, in the census when it is the seat's.
  ECS::Entity Villager(int x, int y, uint8_t state = 0, uint8_t owner = 1) {
    const ECS::Entity e = Body(owner, At(x, y), kVillager);
    r.Emplace<C::Health>(e, C::Health{25, 25, {}});
    C::Worker w;
    w.state = state;
    r.Emplace<C::Worker>(e, w);
    if (owner == 1) {
      census.villagers.push_back(e);
      if (state == 0) census.idle.push_back(e);
    }
    return e;
  }
  // Deep water in columns [from, to) of every row; boats' restriction moves on layer 1, open on the
  // water alone.
  void WaterColumns(int from, int to) {
    for (int y = 0; y < 60; ++y)
      for (int x = from; x < to; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
    grid.restrictionLayers = {0, 0, 1};
    for (int y = 0; y < 60; ++y)
      for (int x = from; x < to; ++x) grid.tiles[static_cast<size_t>(x + y * grid.width)].layers = 2;
    Pathfinding::Prepare(grid);
  }
  // Two islands: land up to column 21 and from column 38, deep water between, seen by everyone.
  void TwoIslands() {
    WaterColumns(22, 38);
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
  }
  // Every command the brain gives from now on.
  AI::Tap& Listen() { return r.Ctx().Emplace<AI::Tap>(); }
  void TownCentre(int x, int y) {
    census.townCentre = Site(kTownCentre, x, y);
    census.home = At(x, y);
  }

  AI::Brains brains;
  AI::Brain brain;
  AI::Census census;
  int64_t clock = 0;
};

} // namespace PlanTest
