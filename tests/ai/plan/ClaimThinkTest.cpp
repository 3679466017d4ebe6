// A think's scouting claims: which of the seat's units the think makes explorers, before the relic
// errands and the military planner see them, and where it sends them.
#include "mapgen/MapGenerator.h"
#include "sim/combat/Monks.h"
#include "sim/sight/Vision.h"
#include "sim/units/Units.h"
#include "tests/ai/plan/PlanWorld.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace PlanTest {
namespace {

using AI::Lang::FindStrategic;

constexpr int32_t kClaimGalley = 539, kScoutCavalry = 448, kClaimMonk = 125;

// Land west of x 30, sea east of it; seat 1's town centre at (10, 30). The brain thinks on the first
// step of the world's own computer players.
class ClaimThink : public World {
public:
  void SetUp() override {
    World::SetUp();
    Core::MapGenerator::SetUpLayers(grid);
    SetTerrain(30, 0, 59, 59, Core::TerrainType::DeepWater);
    grid.WalkabilityChanged();
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
    r.Emplace<C::Health>(Site(kTownCentre, 10, 30), C::Health{2400, 2400, {}});
    census = AI::Census{};
  }
  void Sn(const char* name, int32_t v) { brain.mind.strategic[FindStrategic(name)] = v; }
  ECS::Entity Unit(int32_t unit, int x, int y) {
    const ECS::Entity e = ECS::Units::Spawn(r, unit, 1, At(x, y));
    EXPECT_NE(e, ECS::kNull) << unit;
    return e;
  }
  // One think of seat 1 with every order it gives.
  AI::Tap Think() {
    AI::Tap& tap = Listen();
    brain.countdown = 16;
    AI::Brains* context = r.Ctx().Find<AI::Brains>();
    if (!context) context = &r.Ctx().Emplace<AI::Brains>();
    context->brains = {brain};
    AI::Update(r, grid, 16);
    brain = context->brains.front();
    return tap;
  }
  // The orders whose unit (the first of a formation) is e.
  static std::vector<std::string> OrdersOf(const AI::Tap& tap, ECS::Entity e) {
    std::vector<std::string> out;
    for (const std::string& line : tap.lines) {
      std::istringstream words(line);
      std::string kind, index, what, unit;
      words >> kind >> index >> what >> unit;
      if (unit == std::to_string(ECS::RawOf(e))) out.push_back(line);
    }
    return out;
  }
  static std::string Point(int x, int y) {
    return std::to_string(Core::Fixed32::FromInt(x).raw) + " " + std::to_string(Core::Fixed32::FromInt(y).raw);
  }
};

TEST_F(ClaimThink, SoldiersAndSpareWarBoatsBecomeExplorersAndAreSent) {
  Sn("sn-number-explore-groups", 2);  // the scout stands for one
  Sn("sn-maximum-explore-group-size", 5);
  Sn("sn-number-boat-attack-groups", 2);
  Sn("sn-minimum-boat-attack-group-size", 1);
  Sn("sn-number-boat-explore-groups", 1);
  Sn("sn-maximum-boat-explore-group-size", 5);
  const ECS::Entity scout = Unit(kScoutCavalry, 12, 30);
  const ECS::Entity a = Unit(kMilitia, 12, 32), b = Unit(kMilitia, 13, 32);
  const ECS::Entity monk = Unit(kClaimMonk, 12, 34);
  if (!r.Has<C::Monk>(monk)) r.Emplace<C::Monk>(monk, C::Monk{});
  const std::vector<ECS::Entity> boats{Unit(kClaimGalley, 40, 30), Unit(kClaimGalley, 41, 30), Unit(kClaimGalley, 42, 30)};

  const AI::Census seen = AI::Take(r, 1);
  ASSERT_NE(seen.townCentre, ECS::kNull);
  ASSERT_EQ(seen.scout, scout);
  ASSERT_EQ(seen.warBoats.size(), 3u);
  // Three boats, two attack groups of at least one: one boat to spare, the first idle one.
  const ECS::Entity spare = seen.idleMilitary[std::find_if(seen.idleMilitary.begin(), seen.idleMilitary.end(),
                                                           [&](ECS::Entity e) {
                                                             return std::find(boats.begin(), boats.end(), e) != boats.end();
                                                           }) - seen.idleMilitary.begin()];
  int32_t wx = -1, wy = -1;
  {
    AI::Turn turn = Turn();
    ASSERT_TRUE(AI::Scouting::NearestUnexploredWater(turn, spare, wx, wy));
  }

  const AI::Tap tap = Think();
  ASSERT_EQ(brain.exploreGroups.size(), 1u);
  std::vector<ECS::Entity> land = brain.exploreGroups[0];
  std::sort(land.begin(), land.end());
  std::vector<ECS::Entity> soldiers{a, b};
  std::sort(soldiers.begin(), soldiers.end());
  EXPECT_EQ(land, soldiers) << "the monk, the scout and the war boats are never land explorers";
  ASSERT_EQ(brain.boatExploreGroups.size(), 1u);
  EXPECT_EQ(brain.boatExploreGroups[0], std::vector<ECS::Entity>{spare});
  EXPECT_EQ(brain.exploreTimes, std::vector<int64_t>{16});  // sent at the think
  EXPECT_EQ(brain.boatExploreTimes, std::vector<int64_t>{16});

  // The land group walks in formation to the first unexplored ring point: radius 8, direction 0.
  const std::vector<std::string> group = OrdersOf(tap, brain.exploreGroups[0][0]);
  ASSERT_EQ(group.size(), 1u);
  EXPECT_NE(group[0].find(" formation "), std::string::npos) << group[0];
  const int hx = C::TileOf(seen.home.x), hy = C::TileOf(seen.home.y);
  EXPECT_NE(group[0].find(" " + Point(hx + 8, hy) + " 0 by 1"), std::string::npos) << group[0];
  EXPECT_EQ(OrdersOf(tap, spare), std::vector<std::string>{"kind 0 move " + std::to_string(ECS::RawOf(spare)) +
                                                           " " + Point(wx, wy) + " by 1"});
  EXPECT_EQ(OrdersOf(tap, scout).size(), 1u) << "the scout walks its own rings";
  EXPECT_TRUE(OrdersOf(tap, monk).empty());
  for (ECS::Entity boat : boats) {
    if (boat != spare) {
      EXPECT_TRUE(OrdersOf(tap, boat).empty()) << "kept for the boat attack groups";
    }
  }

  // The next think keeps the explorers, sends nobody again inside the idle limit, and a soldier who
  // falls leaves his group.
  r.Get<C::Health>(a).hitPoints = 0;
  const AI::Tap later = Think();
  ASSERT_EQ(brain.exploreGroups.size(), 1u);
  EXPECT_EQ(brain.exploreGroups[0], std::vector<ECS::Entity>{b});
  EXPECT_EQ(brain.boatExploreGroups[0], std::vector<ECS::Entity>{spare});
  EXPECT_TRUE(OrdersOf(later, b).empty());
  EXPECT_TRUE(OrdersOf(later, spare).empty());
}

// A restored brain is not trusted: its ring state may hold any value.
TEST_F(ClaimThink, NextPointTakesAnyRingStateOfARestoredBrain) {
  census = AI::Take(r, 1);
  const int hx = C::TileOf(census.home.x), hy = C::TileOf(census.home.y);
  struct Case { int32_t radius, direction, wantRadius, wantDirection, x, y; };
  const Case cases[] = {
      {INT32_MAX, 15, 12, 2, hx + 12 * 946 / 1024, hy - 12 * 392 / 1024},  // grows past the map: back to 12
      {INT32_MAX - 1, 3, 12, 6, hx + 12 * 392 / 1024, hy + 12 * 946 / 1024},  // past the map without growing
      {12, -3, 20, 0, hx + 20 * 392 / 1024, hy - 20 * 946 / 1024},  // a direction out of range counts mod 16
  };
  for (const Case& c : cases) {
    brain.scoutRadius = c.radius;
    brain.scoutDirection = c.direction;
    AI::Turn turn = Turn();
    int32_t x = -1, y = -1;
    ASSERT_TRUE(AI::Scouting::NextPoint(turn, x, y)) << c.radius;
    EXPECT_EQ(brain.scoutRadius, c.wantRadius) << c.radius;
    EXPECT_EQ(brain.scoutDirection, c.wantDirection) << c.radius;
    EXPECT_EQ(x, c.x) << c.radius;
    EXPECT_EQ(y, c.y) << c.radius;
  }
}

// A ring point in a pen whose one way in is another player's gate is passed over: the explorers' search
// could not walk through that gate and would spend its whole budget to learn so. Let through the gate,
// the explorers go to the point as before.
TEST_F(ClaimThink, ExplorersPassOverARingPointBehindAnothersGate) {
  Sn("sn-number-explore-groups", 2);
  Sn("sn-maximum-explore-group-size", 5);
  Unit(kMilitia, 12, 32);
  Unit(kMilitia, 13, 32);
  census = AI::Take(r, 1);
  const int hx = C::TileOf(census.home.x), hy = C::TileOf(census.home.y);
  const int px = hx + 8, py = hy;  // the first ring point: radius 8, direction 0
  for (int y = py - 2; y <= py + 2; ++y)
    for (int x = px - 2; x <= px + 2; ++x)
      if (std::max(std::abs(x - px), std::abs(y - py)) == 2) grid.SetWalkable(x, y, false);
  ASSERT_TRUE(grid.SetGate(px - 2, py, 2));
  grid.WalkabilityChanged();
  struct Case {
    const char* name;
    uint16_t passes;  // whom player 2 lets through its gates
    bool toThePoint;
  };
  const Case cases[] = {{"behind another's gate", 0, false}, {"let through the gate", uint16_t{1u << 1}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(grid.SetGatePasses(2, c.passes));
    brain.exploreTimes.clear();
    const AI::Tap tap = Think();
    ASSERT_FALSE(brain.exploreGroups.empty());
    const std::vector<std::string> orders = OrdersOf(tap, brain.exploreGroups[0][0]);
    ASSERT_EQ(orders.size(), 1u) << "a group is sent somewhere either way";
    EXPECT_EQ(orders[0].find(" " + Point(px, py) + " ") != std::string::npos, c.toThePoint) << orders[0];
    for (ECS::Entity e : brain.exploreGroups[0]) r.Remove<C::Path>(e);
  }
}

} // namespace
} // namespace PlanTest
