// The economy planner: the exact distance, explorers, herding, the boar hunt's size, the choice of a
// source and the farm beside an idle villager, retasking, and the fallback when every share is 0.
#include "PlanWorld.h"

#include "ai/plan/Economy.h"
#include "core/Random.h"
#include "sim/combat/Combat.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"
#include "sim/Footprints.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace PlanTest {
namespace {

using Core::Fixed32;

// The whole root of s by bisection in 128 bits, capped as the distance caps it.
int64_t RootByBisection(__int128 s) {
  if (s <= 0) return 0;
  unsigned __int128 lo = 0, hi = static_cast<unsigned __int128>(1) << 64;
  while (lo + 1 < hi) {
    const unsigned __int128 mid = (lo + hi) / 2;
    if (mid * mid <= static_cast<unsigned __int128>(s)) lo = mid;
    else hi = mid;
  }
  return static_cast<int64_t>(std::min<unsigned __int128>(lo, 0xB504F333u));
}

int64_t Expected(int64_t dx, int64_t dy) {
  // The two 32.32 products summed in 64 bits, as the distance sums them.
  const int64_t px = static_cast<int64_t>((static_cast<__int128>(dx) * dx) >> 32);
  const int64_t py = static_cast<int64_t>((static_cast<__int128>(dy) * dy) >> 32);
  const int64_t s = static_cast<int64_t>(static_cast<uint64_t>(px) + static_cast<uint64_t>(py));
  return RootByBisection(s) << 16;
}

TEST(AiDistance, MatchesAWideRootAtTheEdges) {
  const int64_t tile = int64_t{1} << 32;
  std::vector<std::pair<int64_t, int64_t>> cases = {
      {0, 0}, {1, 0}, {0, -1}, {3 * tile, 4 * tile}, {-3 * tile, 4 * tile}, {tile / 2, tile / 2},
      {int64_t{1} << 47, 0}, {(int64_t{1} << 47) - 1, (int64_t{1} << 47) - 1}, {int64_t{1} << 48, 0},
      {3037000499LL << 16, 0}, {(3037000499LL << 16) + 65535, 0}, {(3037000500LL << 16), 0}};
  // Squares on both sides of a whole root, and a spread of random raw differences.
  for (int64_t n : {int64_t{1}, int64_t{1000}, int64_t{65535}, int64_t{1} << 20, int64_t{3037000498}}) {
    cases.push_back({n << 16, 0});
    cases.push_back({(n << 16) - 1, 0});
  }
  Core::Random random(77);
  for (int i = 0; i < 2000; ++i) {
    const int shift = static_cast<int>(random.NextInt(48));
    const int64_t dx = static_cast<int64_t>(random.NextInt(0xFFFFFFFFu)) << shift >> 8;
    const int64_t dy = static_cast<int64_t>(random.NextInt(0xFFFFFFFFu)) << (shift / 2) >> 8;
    cases.push_back({random.NextInt(2) ? dx : -dx, dy});
  }
  for (const auto& [dx, dy] : cases) {
    const C::Vector2D a{Fixed32::FromRaw(dx), Fixed32::FromRaw(dy)}, b{};
    EXPECT_EQ(AI::Economy::Distance(a, b).raw, Expected(dx, dy)) << dx << " " << dy;
  }
  EXPECT_EQ(AI::Economy::Distance({Fixed32::FromInt(3), Fixed32::FromInt(4)}, {}), Fixed32::FromInt(5));
  // The largest sum a 64-bit integer holds roots to the cap.
  EXPECT_EQ(AI::Economy::Distance({Fixed32::FromRaw(int64_t{3037000499} << 16), {}}, {}).raw, 0xB504F3330000);
}

class Economy : public World {
public:
  void SetUp() override {
    World::SetUp();
    TownCentre(30, 30);
    brain.mind.strategic[Sn("sn-percent-civilian-explorers")] = 0;
    brain.mind.strategic[Sn("sn-cap-civilian-explorers")] = 0;
  }
  static size_t Sn(const char* name) { return static_cast<size_t>(AI::Lang::FindStrategic(name)); }
  void Run() {
    AI::Turn turn = Turn();
    AI::Economy::Run(turn);
  }
  ECS::Entity Resource(int32_t unit, int kind, int x, int y, int amount = 100) {
    const ECS::Entity e = Body(0, At(x, y), unit);
    r.Emplace<C::Resource>(e, C::Resource{.kind = static_cast<uint8_t>(kind), .amount = amount});
    return e;
  }
  std::vector<std::string> Gathers(const AI::Tap& tap) {
    std::vector<std::string> out;
    for (const std::string& l : tap.lines)
      if (l.find(" gather ") != std::string::npos) out.push_back(l);
    return out;
  }
  static std::string Gather(ECS::Entity v, ECS::Entity target) {
    return " gather " + std::to_string(ECS::RawOf(v)) + " " + std::to_string(ECS::RawOf(target)) + " ";
  }
};

TEST_F(Economy, ExplorersFromTheFewVillagers) {
  struct Case {
    int villagers;
    int capGatherers;
    size_t explorers;
  };
  for (const Case& c : {Case{1, -1, 1}, Case{2, 0, 2}, Case{2, -1, 1}, Case{3, -1, 0}}) {
    SetUp();
    brain.mind.strategic[Sn("sn-cap-civilian-explorers")] = -1;
    brain.mind.strategic[Sn("sn-cap-civilian-gatherers")] = c.capGatherers;
    for (int i = 0; i < c.villagers; ++i) Villager(20 + i, 20);
    Run();
    EXPECT_EQ(brain.explorers.size(), c.explorers) << c.villagers << " " << c.capGatherers;
  }
}

TEST_F(Economy, HerdablesBeyondFiveTilesComeToFourFromHome) {
  Villager(20, 20, 2);
  const ECS::Entity near = Body(1, {Fixed32::FromInt(35), Fixed32::FromInt(30)}, 826);
  // The distance has 16 fraction bits: its smallest step beyond 5.0 is 2^-16 tiles.
  const ECS::Entity far = Body(1, {Fixed32::FromRaw(Fixed32::FromInt(35).raw + 65536), Fixed32::FromInt(30)}, 826);
  for (ECS::Entity e : {near, far}) {
    r.Emplace<C::Health>(e, C::Health{7, 7, {}});
    census.herd.push_back(e);
  }
  AI::Tap& tap = Listen();
  Run();
  std::vector<std::string> moves;
  for (const std::string& l : tap.lines)
    if (l.find(" move ") != std::string::npos) moves.push_back(l);
  ASSERT_EQ(moves.size(), 1u) << "5.0 tiles stays";
  EXPECT_EQ(moves[0], "kind 0 move " + std::to_string(ECS::RawOf(far)) + " " + std::to_string(Fixed32::FromInt(34).raw) +
                          " " + std::to_string(Fixed32::FromInt(30).raw) + " by 1");
}

TEST_F(Economy, IdleVillagersTakeTheFarmBesideThemThenTheCheapestSource) {
  const ECS::Entity farm = Site(kFarm, 24, 30);
  r.Emplace<C::Resource>(farm, C::Resource{.kind = 0, .amount = 250});
  // Two bushes of one cost: the smaller entity wins; a third farther away loses.
  const ECS::Entity bushA = Resource(830, 0, 36, 30);
  const ECS::Entity bushB = Resource(830, 0, 30, 36);
  Resource(830, 0, 40, 40);
  const ECS::Entity byFarm = Villager(23, 32);
  const ECS::Entity other = Villager(30, 30);
  // Food over its target still takes the farm: every share is 0.
  AI::Tap& tap = Listen();
  Run();
  const std::vector<std::string> gathers = Gathers(tap);
  ASSERT_EQ(gathers.size(), 2u);
  EXPECT_NE(gathers[0].find(Gather(byFarm, farm)), std::string::npos) << gathers[0];
  EXPECT_NE(gathers[1].find(Gather(other, ECS::RawOf(bushA) < ECS::RawOf(bushB) ? bushA : bushB)), std::string::npos)
      << gathers[1];
  ASSERT_EQ(brain.gathering.size(), 2u);
  EXPECT_EQ(brain.gathering[1].toDeliver, 100) << "by type: food delivers what the bush holds";
}

// A villager sent at an enemy soldier is left to its fight; one hunting a beast (an ordered fight too),
// one that only struck back and one whose enemy is dead still count as working.
TEST_F(Economy, AVillagerSentAtAnEnemyIsLeftToItsFight) {
  const ECS::Entity foe = Body(2, At(29, 26), kMilitia);
  r.Emplace<C::Health>(foe, C::Health{40, 40, {}});
  const ECS::Entity beast = Body(0, At(27, 26), kMilitia);
  r.Emplace<C::Health>(beast, C::Health{40, 40, {}});
  const ECS::Entity ally = Body(1, At(27, 27), kMilitia);
  r.Emplace<C::Health>(ally, C::Health{40, 40, {}});
  struct Case {
    const char* name;
    ECS::Entity target;
    uint8_t ordered;
    bool working;
  };
  const Case cases[] = {
      {"sent at an enemy", foe, 1, false},
      {"hunting", beast, 1, true},
      {"struck back unordered", foe, 0, true},
      {"its enemy already dead", ECS::kNull, 1, true},
      {"at one of its own", ally, 1, true},
  };
  for (const Case& c : cases) {
    const ECS::Entity v = Villager(28, 28);
    C::Combat fight;
    fight.state = 1;
    fight.target = c.target;
    fight.ordered = c.ordered;
    r.Emplace<C::Combat>(v, fight);
    EXPECT_EQ(AI::Economy::Working(r, v), c.working) << c.name;
  }
  // The gatherers pass it by and send the one beside it.
  census.villagers.clear();
  census.idle.clear();
  const ECS::Entity tree = Resource(kTree, 1, 34, 30);
  const ECS::Entity fighter = Villager(28, 28);
  C::Combat fight;
  fight.state = 1;
  fight.target = foe;
  fight.ordered = 1;
  r.Emplace<C::Combat>(fighter, fight);
  const ECS::Entity idle = Villager(28, 29);
  AI::Tap& tap = Listen();
  Run();
  const std::vector<std::string> gathers = Gathers(tap);
  ASSERT_EQ(gathers.size(), 1u);
  EXPECT_NE(gathers[0].find(Gather(idle, tree)), std::string::npos) << gathers[0];
}

TEST_F(Economy, AllSharesZeroStillSendsTheIdleWhereAnythingIs) {
  const ECS::Entity tree = Resource(kTree, 1, 34, 30);
  for (int i = 0; i < 3; ++i) Villager(28 + i, 28);
  AI::Tap& tap = Listen();
  Run();
  const std::vector<std::string> gathers = Gathers(tap);
  ASSERT_EQ(gathers.size(), 3u);
  for (const std::string& g : gathers)
    EXPECT_NE(g.find(" " + std::to_string(ECS::RawOf(tree)) + " by"), std::string::npos) << g;
}

TEST_F(Economy, RetaskingMovesTwoThatDeliveredTheirShare) {
  brain.mind.strategic[Sn("sn-wood-gatherer-percentage")] = 100;
  const ECS::Entity tree = Resource(kTree, 1, 34, 30);
  const ECS::Entity bush = Resource(830, 0, 26, 30);
  std::vector<ECS::Entity> foragers;
  for (int i = 0; i < 4; ++i) {
    const ECS::Entity v = Villager(27, 28 + i, 2);
    C::Worker& w = r.Get<C::Worker>(v);
    w.kind = 0;
    w.target = bush;
    w.delivered = 30;
    foragers.push_back(v);
  }
  census.gatherers = {4, 0, 0, 0};
  // The first has not yet delivered what it was sent for.
  brain.gathering.push_back({foragers[0], 50, 0});
  AI::Tap& tap = Listen();
  Run();
  const std::vector<std::string> gathers = Gathers(tap);
  ASSERT_EQ(gathers.size(), 2u);
  EXPECT_NE(gathers[0].find(Gather(foragers[1], tree)), std::string::npos) << gathers[0];
  EXPECT_NE(gathers[1].find(Gather(foragers[2], tree)), std::string::npos) << gathers[1];
}

TEST_F(Economy, AHuntWantsTwoMoreFoodWorkersThanItsGroup) {
  brain.mind.strategic[Sn("sn-minimum-boar-hunt-group-size")] = 2;
  const ECS::Entity boar = Resource(48, 0, 36, 36, 340);
  r.Emplace<C::Health>(boar, C::Health{75, 75, {}});
  r.Emplace<C::Combat>(boar, C::Combat{});
  const ECS::Entity bush = Resource(830, 0, 26, 30);
  for (int n : {3, 4}) {
    census.villagers.clear();
    census.idle.clear();
    brain.huntTarget = ECS::kNull;
    brain.huntGroup.clear();
    for (int i = 0; i < n; ++i) {
      const ECS::Entity v = Villager(27, 20 + i, 2);
      r.Get<C::Worker>(v).target = bush;
    }
    Run();
    EXPECT_EQ(brain.huntGroup.size(), n == 3 ? 0u : 2u) << n;
    EXPECT_EQ(brain.huntTarget, n == 3 ? ECS::kNull : boar) << n;
  }
}

// The cheapest source by walk + 3 x drop + crowding, ties to the smaller entity, against a plain walk
// of the list: lists dense with equal and one-step-apart costs, where a shortcut that drops a source
// before taking its root would pick wrong.
TEST_F(Economy, BestIsTheCheapestSourceTiesToTheSmallerEntity) {
  const ECS::Entity villager = Villager(30, 30);
  const C::Vector2D at = At(30, 30);
  std::vector<ECS::Entity> pool;
  for (int i = 0; i < 40; ++i) pool.push_back(r.Create());
  Core::Random random(5);
  const int64_t tile = int64_t{1} << 32;
  for (int round = 0; round < 400; ++round) {
    AI::Economy::Sources sources;
    std::vector<AI::Economy::Source>& list = sources[1];
    const int n = 1 + static_cast<int>(random.NextInt(40));
    for (int i = 0; i < n; ++i) {
      AI::Economy::Source s;
      s.entity = pool[static_cast<size_t>((i * 7 + round) % 40)];
      // Whole tiles on a small square (many equal walks), or a quarter tile off.
      s.position = {Fixed32::FromRaw((24 + static_cast<int64_t>(random.NextInt(13))) * tile + (random.NextInt(4) == 0 ? tile / 4 : 0)),
                    Fixed32::FromRaw((24 + static_cast<int64_t>(random.NextInt(13))) * tile)};
      s.drop = Fixed32::FromInt(static_cast<int64_t>(random.NextInt(3)));
      s.load = Fixed32::FromRaw(static_cast<int64_t>(random.NextInt(5)) * tile - 2 * tile + static_cast<int64_t>(random.NextInt(3)) - 1);
      s.farm = true;  // no region to reach: only the cost decides
      list.push_back(s);
    }
    // Each entity once per list, as a survey makes them.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return ECS::RawOf(a.entity) < ECS::RawOf(b.entity); });
    list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.entity == b.entity; }), list.end());
    std::shuffle(list.begin(), list.end(), std::mt19937(static_cast<unsigned>(round)));
    int expected = -1;
    Fixed32 least;
    for (size_t i = 0; i < list.size(); ++i) {
      const Fixed32 cost = AI::Economy::Distance(list[i].position, at) + Fixed32::FromRaw(list[i].drop.raw * 3) + list[i].load;
      if (expected < 0 || cost < least ||
          (cost == least && ECS::RawOf(list[i].entity) < ECS::RawOf(list[static_cast<size_t>(expected)].entity))) {
        expected = static_cast<int>(i);
        least = cost;
      }
    }
    AI::Turn turn = Turn();
    ASSERT_EQ(AI::Economy::Best(turn, sources, 1, villager), expected) << "round " << round;
  }
}

// Sources at random points round the town centre, many of them a hair either side of their reach (its
// drop distance's root rounds), of every kind: the survey lists exactly those within their reach (food
// that is no forage goes by the hunting reach), and wood beyond it only while none lies within, the
// nearest eight tiles of it.
TEST_F(Economy, SurveyListsWhatLiesWithinReachAndFarWoodOnlyWhenNoneIsNear) {
  struct Case {
    const char* name;
    int woodInside;  // wood placed only within its reach (1), only beyond (0), anywhere (-1)
  };
  const int64_t tile = int64_t{1} << 32;
  const std::array<int32_t, 4> reach{3, 6, 2, 4};  // food (the others hunt, 5), wood, gold, stone
  for (const Case& c : {Case{"anywhere", -1}, Case{"far wood alone", 0}, Case{"near wood alone", 1}}) {
    SetUp();
    brain.mind.strategic[Sn("sn-maximum-food-drop-distance")] = reach[0];
    brain.mind.strategic[Sn("sn-maximum-hunt-drop-distance")] = 5;
    brain.mind.strategic[Sn("sn-maximum-wood-drop-distance")] = reach[1];
    brain.mind.strategic[Sn("sn-maximum-gold-drop-distance")] = reach[2];
    brain.mind.strategic[Sn("sn-maximum-stone-drop-distance")] = reach[3];
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(r), At(30, 30), kTownCentre);
    Core::Random random(static_cast<uint32_t>(31 + c.woodInside));
    std::array<std::vector<ECS::Entity>, 4> within, beyond;
    for (int i = 0; i < 600; ++i) {
      const int kind = static_cast<int>(random.NextInt(4));
      const int64_t limit = kind == 0 ? 5 : reach[static_cast<size_t>(kind)];
      // A point off the box's edge or corner by about the reach, often by a raw step or two either side.
      const int64_t off = limit * tile + (random.NextInt(3) == 0 ? static_cast<int64_t>(random.NextInt(5)) - 2
                                                                 : (static_cast<int64_t>(random.NextInt(1u << 30)) << 3) - 2 * tile);
      const int64_t along = static_cast<int64_t>(random.NextInt(static_cast<uint32_t>((box.maxX - box.minX).raw >> 8))) << 8;
      const int side = static_cast<int>(random.NextInt(5));
      int64_t x = 0, y = 0;
      if (side == 0) { x = box.maxX.raw + off; y = box.minY.raw + along; }
      else if (side == 1) { x = box.minX.raw - off; y = box.minY.raw + along; }
      else if (side == 2) { x = box.minX.raw + along; y = box.maxY.raw + off; }
      else if (side == 3) { x = box.minX.raw + along; y = box.minY.raw - off; }
      else { x = box.maxX.raw + off * 5 / 7; y = box.maxY.raw + off * 5 / 7; }
      const C::Vector2D at{Fixed32::FromRaw(x), Fixed32::FromRaw(y)};
      const bool inside = box.DistanceFrom(at) <= Fixed32::FromInt(limit);
      if (kind == 1 && c.woodInside >= 0 && inside != (c.woodInside == 1)) continue;
      const ECS::Entity e = Body(0, at, kTree);
      r.Emplace<C::Resource>(e, C::Resource{.kind = static_cast<uint8_t>(kind), .amount = 100});
      (inside ? within : beyond)[static_cast<size_t>(kind)].push_back(e);
    }
    AI::Economy::Sources sources;
    AI::Turn turn = Turn();
    AI::Economy::Survey(turn, sources);
    for (size_t k = 0; k < 4; ++k) {
      std::vector<ECS::Entity> listed;
      for (const AI::Economy::Source& s : sources[k]) listed.push_back(s.entity);
      std::vector<ECS::Entity> expected = within[k];
      if (k == 1 && within[1].empty()) {
        // The far wood within eight tiles of the nearest of it.
        Fixed32 nearest = Fixed32::FromInt(1 << 20);
        for (ECS::Entity e : beyond[1]) nearest = std::min(nearest, box.DistanceFrom(r.Get<C::Transform>(e).position));
        for (ECS::Entity e : beyond[1])
          if (box.DistanceFrom(r.Get<C::Transform>(e).position) <= nearest + Fixed32::FromInt(8)) expected.push_back(e);
      }
      const auto byValue = [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); };
      std::sort(listed.begin(), listed.end(), byValue);
      std::sort(expected.begin(), expected.end(), byValue);
      EXPECT_EQ(listed, expected) << c.name << ", kind " << k;
      EXPECT_FALSE(expected.empty()) << c.name << ", kind " << k;
    }
  }
}

// A town whose mining camp's gold is spent: no gold lies within the reach of a drop site, so the survey
// lists the next gold beyond it, the nearest within eight tiles of the nearest, but only what a camp may
// yet be put by (the camp's reach from home), what can be walked to (not over the water) and what lies
// nearer home than any enemy building seen; none while the camp still has gold, while no camp stands or
// while the town wants no gold. An idle villager of a town that wants gold walks to the nearest listed.
TEST_F(Economy, SpentMinesSendTheMinersToTheNextGoldACampMayFollow) {
  struct Case {
    const char* name;
    bool camp, goldByCamp, enemyBySouthGold;
    int32_t campDistance, goldShare;
    std::vector<char> listed;
  };
  const std::vector<Case> cases = {
      {"spent camp", true, false, false, 25, 20, {'a', 'b', 'c'}},
      {"spent camp, a shorter camp reach", true, false, false, 10, 20, {'a', 'b'}},
      {"spent camp, an enemy's barracks by the south gold", true, false, true, 25, 20, {'b'}},
      {"the camp still has gold", true, true, false, 25, 20, {'f'}},
      {"no mining camp", false, false, false, 25, 20, {}},
      {"no gold wanted", true, false, false, 25, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    WaterColumns(40, 45);
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
    brain.mind.strategic[Sn("sn-maximum-gold-drop-distance")] = 4;
    brain.mind.strategic[Sn("sn-camp-max-distance")] = c.campDistance;
    brain.mind.strategic[Sn("sn-gold-gatherer-percentage")] = c.goldShare;
    if (c.camp) Site(kMiningCamp, 30, 16);
    // a, b 14 tiles from home; c 18; d 16 but over the water; e 28, past the nearest by 14.
    std::vector<std::pair<char, ECS::Entity>> golds = {
        {'a', Resource(831, 2, 30, 44)}, {'b', Resource(831, 2, 16, 30)}, {'c', Resource(831, 2, 30, 48)},
        {'d', Resource(831, 2, 46, 30)}, {'e', Resource(831, 2, 30, 58)}};
    if (c.goldByCamp) golds.push_back({'f', Resource(831, 2, 30, 13)});
    if (c.enemyBySouthGold) Site(kBarracks, 30, 53, true, true, 2);
    grid.WalkabilityChanged();
    Pathfinding::Prepare(grid);
    AI::Economy::Sources sources;
    AI::Turn turn = Turn();
    AI::Economy::Survey(turn, sources);
    std::vector<char> listed;
    for (const AI::Economy::Source& s : sources[2])
      for (const auto& [name, e] : golds)
        if (e == s.entity) listed.push_back(name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.listed) << c.name;

    brain.mind.strategic[Sn("sn-wood-gatherer-percentage")] = 100 - c.goldShare;
    // Two, as a lone villager explores.
    const std::array<ECS::Entity, 2> miners{Villager(30, 36), Villager(31, 36)};
    AI::Tap& tap = Listen();
    Run();
    const std::vector<std::string> gathers = Gathers(tap);
    if (c.listed.empty()) {
      EXPECT_TRUE(gathers.empty()) << c.name << ": " << (gathers.empty() ? "" : gathers.front());
      continue;
    }
    const char nearest = c.listed.front();
    const auto at = std::find_if(golds.begin(), golds.end(), [&](const auto& g) { return g.first == nearest; });
    ASSERT_EQ(gathers.size(), 2u) << c.name;
    for (size_t i = 0; i < 2; ++i)
      EXPECT_NE(gathers[i].find(Gather(miners[i], at->second)), std::string::npos) << c.name << ": " << gathers[i];
  }
}

} // namespace
} // namespace PlanTest
