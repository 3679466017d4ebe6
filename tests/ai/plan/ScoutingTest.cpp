// Scouting: which idle soldiers and war boats become explorers, and where land and water exploring
// leads next.
#include "mapgen/MapGenerator.h"
#include "sim/combat/Monks.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "tests/ai/plan/PlanWorld.h"

namespace PlanTest {
namespace {

using AI::Lang::FindStrategic;

constexpr int32_t kScoutGalley = 539, kScoutFishingShip = 13;

class Scouting : public World {
public:
  void Sn(const char* name, int32_t v) { brain.mind.strategic[FindStrategic(name)] = v; }
  ECS::Entity Soldier(int x, int y, int32_t unit = kMilitia) {
    const ECS::Entity e = Body(1, At(x, y), unit);
    r.Emplace<C::Health>(e, C::Health{40, 40, {}});
    census.military.push_back(e);
    census.idleMilitary.push_back(e);
    return e;
  }
  ECS::Entity WarBoat(int x, int y) {
    const ECS::Entity e = Soldier(x, y, kScoutGalley);
    census.warBoats.push_back(e);
    return e;
  }
  void Claim() {
    AI::Turn turn = Turn();
    AI::Scouting::Claim(turn);
  }
  static bool Has(const std::vector<ECS::Entity>& list, ECS::Entity e) { return std::find(list.begin(), list.end(), e) != list.end(); }
};

TEST_F(Scouting, LandExplorersAreIdleSoldiersOnly) {
  Sn("sn-number-explore-groups", 2);
  Sn("sn-maximum-explore-group-size", 2);
  const ECS::Entity monk = Soldier(10, 10, 125);
  r.Emplace<C::Monk>(monk, C::Monk{});
  const ECS::Entity worker = Soldier(11, 10);
  r.Emplace<C::Worker>(worker, C::Worker{});
  const ECS::Entity attacker = Soldier(12, 10);
  brain.groups.push_back(AI::Group{});
  brain.groups.back().members.push_back(attacker);
  const ECS::Entity a = Soldier(13, 10), b = Soldier(14, 10), c = Soldier(15, 10);
  Claim();
  ASSERT_EQ(brain.exploreGroups.size(), 2u);
  EXPECT_EQ(brain.exploreGroups[0], (std::vector<ECS::Entity>{a, b}));
  EXPECT_EQ(brain.exploreGroups[1], (std::vector<ECS::Entity>{c}));
  EXPECT_EQ(brain.exploreTimes, (std::vector<int64_t>{AI::kNever, AI::kNever}));
  for (ECS::Entity e : {a, b, c}) {
    EXPECT_FALSE(Has(census.military, e));
    EXPECT_FALSE(Has(census.idleMilitary, e));
  }
  EXPECT_TRUE(Has(census.idleMilitary, attacker));
  EXPECT_TRUE(Has(census.idleMilitary, monk));

  // Next think: a dead explorer drops out (no longer in the census), a sent group keeps its time, and
  // with a scout one group fewer is wanted.
  brain.exploreTimes[0] = 5000;
  census.military = {a, monk, worker, attacker};
  census.idleMilitary = census.military;
  census.scout = Soldier(20, 20, 448);
  census.military.pop_back();
  census.idleMilitary.pop_back();
  Claim();
  ASSERT_EQ(brain.exploreGroups.size(), 1u);
  EXPECT_EQ(brain.exploreGroups[0], (std::vector<ECS::Entity>{a}));
  EXPECT_EQ(brain.exploreTimes, (std::vector<int64_t>{5000}));

  // One group asked for and a scout at hand: no land explore group at all.
  Sn("sn-number-explore-groups", 1);
  Claim();
  EXPECT_TRUE(brain.exploreGroups.empty());
  EXPECT_TRUE(brain.exploreTimes.empty());
}

TEST_F(Scouting, BoatExplorersAreWhatTheAttackGroupsSpare) {
  struct Case { int boats, minAttack, attackGroups, exploreGroups, minExplore, maxExplore; size_t groups, explorers; };
  const Case cases[] = {
      {3, 1, 2, 0, 1, 5, 0, 0},  // one spare boat, but no explore group asked for
      {3, 1, 2, 1, 1, 5, 1, 1},  // the spare boat explores
      {3, 2, 2, 3, 1, 5, 0, 0},  // two groups of two need four: nothing spare
      {7, 2, 1, 3, 2, 2, 3, 5},  // five spare in groups of two: three groups, five boats
      {2, 1, -1, 2, 1, 1, 2, 2}, // a negative attack group count is not raised to 0 first
  };
  for (const Case& k : cases) {
    Start(SimTest::DataNow());
    Sn("sn-minimum-boat-attack-group-size", k.minAttack);
    Sn("sn-number-boat-attack-groups", k.attackGroups);
    Sn("sn-number-boat-explore-groups", k.exploreGroups);
    Sn("sn-minimum-boat-explore-group-size", k.minExplore);
    Sn("sn-maximum-boat-explore-group-size", k.maxExplore);
    Sn("sn-number-explore-groups", 0);
    for (int i = 0; i < k.boats; ++i) WarBoat(5 + i, 5);
    Claim();
    EXPECT_EQ(brain.boatExploreGroups.size(), k.groups) << k.boats << " " << k.minAttack << " " << k.attackGroups;
    EXPECT_EQ(brain.boatExploreTimes.size(), k.groups);
    size_t explorers = 0;
    for (const auto& g : brain.boatExploreGroups) {
      explorers += g.size();
      for (ECS::Entity e : g) {
        EXPECT_FALSE(Has(census.warBoats, e));
        EXPECT_FALSE(Has(census.idleMilitary, e));
        EXPECT_FALSE(Has(census.military, e));
      }
    }
    EXPECT_EQ(explorers, k.explorers) << k.boats << " " << k.minAttack << " " << k.attackGroups;
    EXPECT_EQ(census.warBoats.size(), static_cast<size_t>(k.boats) - explorers);
  }
}

TEST_F(Scouting, WaterExploringStaysOnTheBoatsWaterBody) {
  // The boat's sea runs north of it; a nearer pond lies just east, across a strip of land.
  Core::MapGenerator::SetUpLayers(grid);
  SetTerrain(18, 4, 22, 40, Core::TerrainType::DeepWater);
  SetTerrain(27, 34, 32, 38, Core::TerrainType::DeepWater);
  grid.WalkabilityChanged();
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
  const ECS::Entity boat = Body(1, At(20, 36), kScoutFishingShip);
  r.Emplace<C::Health>(boat, C::Health{100, 100, {}});
  const int region = ECS::Navigation::RegionOf(r, grid, boat);
  ASSERT_GE(region, 0);
  AI::Turn turn = Turn();
  int32_t x = -1, y = -1;
  ASSERT_TRUE(AI::Scouting::NearestUnexploredWater(turn, boat, x, y));
  // Radius 8: direction 0 lands in the pond; the first ring point on the sea is direction 12.
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 28);
  // Explored there, the search moves on round the ring and outwards, never into the pond.
  ECS::Vision::Explore(r, 1, 20, 28, 1);
  ASSERT_TRUE(AI::Scouting::NearestUnexploredWater(turn, boat, x, y));
  EXPECT_FALSE(x >= 27 && y >= 34);
  EXPECT_EQ(Pathfinding::RegionAt(grid, x, y, static_cast<uint8_t>(ECS::Navigation::LayerOf(r, grid, boat))), region);
  // All explored: nothing left.
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Explored);
  EXPECT_FALSE(AI::Scouting::NearestUnexploredWater(turn, boat, x, y));
  EXPECT_FALSE(AI::Scouting::NearestUnexploredWater(turn, ECS::kNull, x, y));
}

TEST_F(Scouting, NextPointGivesUpOnAnExploredMap) {
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Explored);
  census.home = At(30, 30);
  AI::Turn turn = Turn();
  int32_t x = -1, y = -1;
  EXPECT_FALSE(AI::Scouting::NextPoint(turn, x, y));
  EXPECT_EQ(x, -1);
  EXPECT_EQ(brain.scoutDirection, 64 * 3 % 16);
}

} // namespace
} // namespace PlanTest
