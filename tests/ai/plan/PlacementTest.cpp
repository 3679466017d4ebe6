// Building placement: every foundation and wall a computer player orders over many staged worlds passes
// the placement a player's own would; the wall ring, hugging ties, lone trees, drop sites already
// serving a resource, a town without a centre and a forward building with no enemy known.
#include "PlanWorld.h"

#include "ai/plan/Placement.h"
#include "ai/script/Strategic.h"
#include "core/Random.h"
#include "sim/buildings/Placement.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/match/Execute.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace PlanTest {
namespace {

using Core::Fixed32;

class Placement : public World {
public:
  ECS::Entity Resource(int32_t unit, int kind, int x, int y, bool obstruct = true) {
    const ECS::Entity e = Body(0, At(x, y), unit);
    r.Emplace<C::Resource>(e, C::Resource{.kind = static_cast<uint8_t>(kind), .amount = 100});
    if (obstruct) grid.SetWalkable(x, y, false);
    return e;
  }
  // A world of the seed: a town centre, villagers, woods, mines, water, foreign soldiers, a planned
  // house of the seat, and the map explored only round the town.
  void Stage(uint32_t seed) {
    Start(SimTest::DataNow());
    Core::Random random(seed);
    const auto roll = [&](int lo, int hi) { return lo + static_cast<int>(random.NextInt(static_cast<uint32_t>(hi - lo + 1))); };
    const int tx = roll(18, 42), ty = roll(18, 42);
    TownCentre(tx, ty);
    for (int i = 0; i < 6; ++i) Villager(tx - 3 + i, ty + 3);
    for (int w = 0; w < 3; ++w) {
      const int x0 = roll(0, 55), y0 = roll(0, 55);
      SetTerrain(x0, y0, x0 + roll(1, 4), y0 + roll(1, 4), Core::TerrainType::DeepWater);
    }
    for (int f = 0; f < 4; ++f) {
      const int x0 = roll(2, 54), y0 = roll(2, 54);
      for (int k = 0; k < 14; ++k) Resource(kTree, 1, x0 + roll(-2, 2), y0 + roll(-2, 2));
    }
    Resource(831, 2, roll(5, 55), roll(5, 55));
    Resource(832, 3, roll(5, 55), roll(5, 55));
    Resource(830, 0, tx + roll(-8, 8), ty + roll(6, 9));
    for (int s = 0; s < 5; ++s) Body(2, At(tx + roll(-10, 10), ty + roll(-10, 10)), kMilitia);
    Site(kHouse, tx + roll(-6, 6), ty + roll(-6, -3), false);
    grid.WalkabilityChanged();
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
    ECS::Vision::Explore(r, 1, tx, ty, roll(14, 30));
    census.stock = {10000, 10000, 10000, 10000};
    for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(P(1), slot, Fixed32::FromInt(10000));
    if (random.NextInt(2)) brain.wallPerimeter = 1;
  }
};

struct Order {
  bool wall = false;
  std::vector<int64_t> n;  // the numbers after the word
};

// The build and wall lines of the tap, their numbers in order (builder(s), unit, tiles).
std::vector<Order> Parse(const AI::Tap& tap) {
  std::vector<Order> out;
  for (const std::string& line : tap.lines) {
    std::istringstream in(line);
    std::string kind, index, word;
    in >> kind >> index >> word;
    if (word != "build" && word != "wall") continue;
    Order o;
    o.wall = word == "wall";
    std::string t;
    while (in >> t && t != "by") o.n.push_back(std::stoll(t));
    out.push_back(o);
  }
  return out;
}

TEST_F(Placement, EveryOrderedFoundationAndWallIsPlaceable) {
  const std::string program =
      "(defrule (true) => (build house) (build barracks) (build farm) (build farm) (build lumber-camp) (build mill) "
      "(build mining-camp) (build-wall 1 palisade-wall) (build-wall 2 palisade-wall))";
  size_t builds = 0, walls = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    Stage(seed);
    AI::Tap& tap = Listen();
    LoadText(program);
    Pass();
    const std::vector<Order> orders = Parse(tap);
    // The same world again: each order must pass where the computer gave it, the ones before it laid.
    Stage(seed);
    for (const Order& o : orders) {
      const auto check = [&](int32_t unit, int64_t x, int64_t y) {
        return ECS::Buildings::Check(r, grid, 1, unit, static_cast<int>(x), static_cast<int>(y),
                                     ECS::Buildings::Ask::Layout, ECS::kNull);
      };
      if (!o.wall) {
        ASSERT_EQ(o.n.size(), 4u);
        EXPECT_EQ(check(static_cast<int32_t>(o.n[1]), o.n[2], o.n[3]), 0) << "seed " << seed << " unit " << o.n[1];
        ECS::Orders::Execute(r, grid, Core::BuildCommand{static_cast<Core::EntityId>(o.n[0]), static_cast<int32_t>(o.n[1]),
                                                         static_cast<int32_t>(o.n[2]), static_cast<int32_t>(o.n[3]), 1});
        ++builds;
      } else {
        ASSERT_EQ(o.n.size(), 6u);
        const int64_t x0 = o.n[2], y0 = o.n[3], x1 = o.n[4], y1 = o.n[5];
        ASSERT_TRUE(x0 == x1 || y0 == y1) << "a segment lies on one side";
        EXPECT_LE(std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)), 11);
        for (int64_t k = 0, len = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)); k <= len; ++k) {
          const int64_t x = x0 + (x1 > x0 ? k : x1 < x0 ? -k : 0), y = y0 + (y1 > y0 ? k : y1 < y0 ? -k : 0);
          EXPECT_EQ(check(static_cast<int32_t>(o.n[1]), x, y), 0) << "seed " << seed << " wall tile " << x << "," << y;
        }
        ECS::Orders::Execute(r, grid, Core::WallCommand{{static_cast<Core::EntityId>(o.n[0])}, static_cast<int32_t>(o.n[1]),
                                                        static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                                        static_cast<int32_t>(x1), static_cast<int32_t>(y1), 1});
        ++walls;
      }
    }
  }
  // The staged worlds leave room for much of what was asked (six villagers, walls only where explored).
  EXPECT_GT(builds, 24u * 3);
  EXPECT_GT(walls, 4u);
}

TEST_F(Placement, AFarmKeepsOffTheWallRingAWallDoesNot) {
  TownCentre(30, 30);
  brain.wallCentreX = 30;
  brain.wallCentreY = 30;
  brain.wallPerimeter = 1;
  AI::Placement::Taken ring;
  ring.centreX = ring.centreY = 30;
  ring.ring = 14;
  const ECS::Data& data = ECS::Data::Of(r);
  const ECS::Buildings::Footprint farm = ECS::Buildings::FootprintOf(data, kFarm);
  // The farm's square grown by one touches x = 44 when its largest column is 43.
  const int32_t touching = 43 - farm.maxX, clear = 42 - farm.maxX;
  EXPECT_TRUE(ring.Overlaps(data, kFarm, touching, 30));
  EXPECT_FALSE(ring.Overlaps(data, kFarm, clear, 30));
  EXPECT_FALSE(ring.Overlaps(data, kPalisade, 44, 30)) << "a wall piece on the ring";
  // Inside the ring, a square that reaches no ring tile.
  EXPECT_FALSE(ring.Overlaps(data, kFarm, 30, 30));
  int32_t x = 0, y = 0;
  AI::Turn turn = Turn();
  ASSERT_TRUE(AI::Placement::Site(turn, kFarm, false, x, y));
  EXPECT_FALSE(ring.Overlaps(data, kFarm, x, y));
}

TEST_F(Placement, HugTiesGoToTheFirstCandidateMet) {
  TownCentre(30, 30);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(AI::Placement::Hug(r, grid, 1, kFarm, census.townCentre, x, y));
  const ECS::Data& data = ECS::Data::Of(r);
  const ECS::Buildings::Footprint a = ECS::Buildings::FootprintOf(data, kTownCentre);
  const ECS::Buildings::Footprint b = ECS::Buildings::FootprintOf(data, kFarm);
  // Four sides tie at the middle: the side of larger x is met first, at the lowest i of the tie.
  EXPECT_EQ(x, 30 + a.maxX + 1 - b.minX);
  const int64_t S = b.maxX - b.minX + 1;
  int64_t bestI = 0, best = INT64_MAX;
  for (int64_t i = a.minX - S; i <= a.maxX + S; ++i) {
    const int64_t dy = 2 * (i - b.minX) + b.minX + b.maxX - (a.minX + a.maxX);
    const int64_t dx = 2 * (a.maxX + 1 - b.minX) + b.minX + b.maxX - (a.minX + a.maxX);
    if (dx * dx + dy * dy < best) { best = dx * dx + dy * dy; bestI = i; }
  }
  EXPECT_EQ(y, 30 + bestI - b.minX);
}

TEST_F(Placement, CampsGoBesideWoodsNoDropSiteServes) {
  TownCentre(30, 30);
  Villager(28, 28);
  // A lone tree nearer home is no anchor; the wood of 3 x 3 trees farther off is.
  const ECS::Entity lone = Resource(kTree, 1, 36, 30);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) Resource(kTree, 1, 40 + dx, 42 + dy);
  grid.WalkabilityChanged();
  int32_t x = 0, y = 0;
  AI::Turn turn = Turn();
  ASSERT_TRUE(AI::Placement::Site(turn, kLumberCamp, false, x, y));
  EXPECT_GT(y, 36) << "beside the wood, not the lone tree " << ECS::RawOf(lone);
  // A camp of the seat 5.0 tiles from the wood's box serves it: no camp is placed there again.
  const ECS::Entity camp = Site(kLumberCamp, x, y);
  (void)camp;
  int32_t x2 = 0, y2 = 0;
  EXPECT_FALSE(AI::Placement::Site(turn, kLumberCamp, false, x2, y2));
}

TEST_F(Placement, WithoutATownCentreTheFirstVillagerIsHome) {
  int32_t x = 0, y = 0;
  AI::Turn turn = Turn();
  EXPECT_FALSE(AI::Placement::Site(turn, kHouse, false, x, y)) << "nobody at all";
  Villager(12, 40);
  ASSERT_TRUE(AI::Placement::Site(turn, kHouse, false, x, y));
  EXPECT_EQ(census.home, At(12, 40));
  EXPECT_LE(std::max(std::abs(x - 12), std::abs(y - 40)), 28);
  // Forward with no enemy building known: the town's rings from ring 4.
  TownCentre(30, 30);
  ASSERT_TRUE(AI::Placement::Site(turn, kBarracks, true, x, y));
  EXPECT_GE(std::max(std::abs(x - 30), std::abs(y - 30)), 4);
  // An enemy building: two thirds of the way there.
  const ECS::Entity enemy = Site(kBarracks, 30, 54, true, true, 2);
  r.Emplace<C::Health>(enemy, C::Health{1200, 1200, {}});
  ASSERT_TRUE(AI::Placement::Site(turn, kBarracks, true, x, y));
  EXPECT_LE(std::max(std::abs(x - 30), std::abs(y - 46)), 12);
}

// Like a player's own, a computer's foundations go only on ground it has seen, and a camp only by a
// resource it has seen: with the start's sight of 8 tiles a Town Centre has no site on its rings (14 to
// 40 tiles out), and a mining camp passes by gold nobody has looked at for the stone that was seen.
TEST_F(Placement, TownCentresAndCampsGoOnlyWhereTheSeatHasLooked) {
  TownCentre(30, 30);
  Villager(28, 28);
  const ECS::Entity gold = Resource(831, 2, 41, 31);
  const ECS::Entity stone = Resource(832, 3, 30, 22);
  grid.WalkabilityChanged();
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
  ECS::Vision::Explore(r, 1, 30, 30, 8);
  const auto nearer = [&](int x, int y, ECS::Entity a, ECS::Entity b) {
    const auto apart = [&](ECS::Entity e) {
      const C::Vector2D at = r.Get<C::Transform>(e).position;
      const int64_t dx = (at.x.raw >> 32) - x, dy = (at.y.raw >> 32) - y;
      return dx * dx + dy * dy;
    };
    return apart(a) < apart(b);
  };
  AI::Turn turn = Turn();
  int32_t x = 0, y = 0;
  EXPECT_FALSE(AI::Placement::Site(turn, kTownCentre, false, x, y)) << "a site at " << x << "," << y;
  ASSERT_TRUE(AI::Placement::Site(turn, kMiningCamp, false, x, y));
  EXPECT_TRUE(nearer(x, y, stone, gold)) << "the camp at " << x << "," << y;

  ECS::Vision::Explore(r, 1, 41, 31, 4);
  ASSERT_TRUE(AI::Placement::Site(turn, kMiningCamp, false, x, y));
  EXPECT_TRUE(nearer(x, y, gold, stone)) << "the camp at " << x << "," << y;
  ECS::Vision::Explore(r, 1, 30, 30, 20);
  ASSERT_TRUE(AI::Placement::Site(turn, kTownCentre, false, x, y));
  EXPECT_GE(std::max(std::abs(x - 30), std::abs(y - 30)), 14);
}

// A town built up to its size and beyond: a house goes to the first free site of the rings from 3 out
// to ten past the town's size, whichever of the town's own or the wider rings it lies on.
TEST_F(Placement, AFullTownsHouseGoesToTheFirstFreeRingPastItsSize) {
  TownCentre(30, 30);
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
  const int32_t size = 8;
  brain.mind.strategic[static_cast<size_t>(AI::Lang::FindStrategic("sn-maximum-town-size"))] = size;
  AI::Turn turn = Turn();
  std::vector<int32_t> rings;
  // Ground blocked out to `d` tiles round the centre, d growing; each search sees the same world.
  for (int32_t d = 4; d <= 14; ++d) {
    for (int32_t y = 30 - d; y <= 30 + d; ++y)
      for (int32_t x = 30 - d; x <= 30 + d; ++x) grid.SetWalkable(x, y, false);
    grid.WalkabilityChanged();
    int32_t x = 0, y = 0, fx = 0, fy = 0;
    const bool found = AI::Placement::Site(turn, kHouse, false, x, y);
    const bool first = AI::Placement::Find(r, grid, 1, kHouse, census.home, 3, size + 10, fx, fy, true, nullptr);
    ASSERT_EQ(found, first) << "blocked to " << d;
    if (!found) continue;
    EXPECT_EQ(x, fx) << "blocked to " << d;
    EXPECT_EQ(y, fy) << "blocked to " << d;
    rings.push_back(std::max(std::abs(x - 30), std::abs(y - 30)));
  }
  // The blocked ground pushed the house over the town's edge, through its first ring past it.
  EXPECT_NE(std::find(rings.begin(), rings.end(), size), rings.end());
  EXPECT_NE(std::find(rings.begin(), rings.end(), size + 1), rings.end());
  EXPECT_GE(rings.back(), size + 2);
}

} // namespace
} // namespace PlanTest
