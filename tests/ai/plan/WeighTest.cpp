// Target weighing: the parts, the exposure part, the tiers and the specials on small staged worlds of
// the sample tables (seat 1 against players 2 and 3, everything in sight).
#include "ai/plan/Weigh.h"
#include "sim/match/Victory.h"
#include "sim/combat/Monks.h"
#include "sim/sight/Vision.h"
#include "tests/ai/plan/PlanWorld.h"

namespace PlanTest {
namespace {

using AI::Military::kNone;
using AI::Military::kPart;
using AI::Military::Prospect;
using Core::Fixed32;

constexpr int32_t kWeighDock = 45, kWonder = 276, kWeighGalley = 539, kMonk = 125;

Fixed32 F(int64_t n) { return Fixed32::FromInt(n); }

// The classes the ranking keys on, pinned so the cases do not rest on the sample's own choice.
std::shared_ptr<const ECS::Data> Classed() {
  return SampleWith([](Core::Rules::Tables& rules) {
    for (int32_t u : {kBarracks, kHouse, kWeighDock, kMonastery, kWonder, kTownCentre}) rules.units[static_cast<size_t>(u)].unit_class = 3;
    rules.units[kPalisade].unit_class = 27;
    rules.units[kGate].unit_class = 39;
    rules.units[kWeighGalley].unit_class = 22;
  });
}

class Weigh : public World {
public:
  void SetUp() override {
    World::SetUp();
    Start(Classed());
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
  }
  ECS::Entity Unit(uint8_t owner, int x, int y, int32_t unit = kArcher, int hp = 30) {
    const ECS::Entity e = Body(owner, At(x, y), unit);
    r.Emplace<C::Health>(e, C::Health{hp, hp, {}});
    return e;
  }
  ECS::Entity Building(uint8_t owner, int x, int y, int32_t unit) {
    const ECS::Entity e = Unit(owner, x, y, unit, 500);
    C::Building b;
    b.complete = 1;
    r.Emplace<C::Building>(e, b);
    return e;
  }
  // Three archers of the seat round (x, y).
  AI::Group Archers(int x, int y) {
    AI::Group g;
    for (int i = 0; i < 3; ++i) g.members.push_back(Unit(1, x + i, y));
    return g;
  }
  std::vector<Prospect> Ranked(const AI::Group& g, bool boats = false, uint8_t player = 0) {
    const AI::Turn turn = Turn();
    return AI::Military::Weigh(turn, g, boats, player);
  }
};

TEST(WeighParts, QuickestAndNearestEarnAll) {
  struct Case { int64_t v, lo, hi; Fixed32 part, exposure; };
  const Fixed32 half = Fixed32::FromRaw(kPart.raw / 2);
  const Case cases[] = {
      {5, 5, 5, kPart, kPart},                   // all equal
      {2, 2, 10, kPart, Fixed32{}},              // the least
      {10, 2, 10, Fixed32{}, kPart},             // the greatest
      {6, 2, 10, half, half},                    // half way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AI::Military::PartOf(F(c.v), F(c.lo), F(c.hi)).raw, c.part.raw) << c.v;
    EXPECT_EQ(AI::Military::ExposurePart(F(c.v), F(c.lo), F(c.hi)).raw, c.exposure.raw) << c.v;
  }
  // NONE the greatest: a measure that does not apply earns nothing, any other earns all; for exposure
  // the uncovered target is the safe one and the covered ones earn nothing.
  EXPECT_EQ(AI::Military::PartOf(kNone, F(3), kNone).raw, 0);
  EXPECT_EQ(AI::Military::PartOf(F(90), F(3), kNone).raw, kPart.raw);
  EXPECT_EQ(AI::Military::ExposurePart(kNone, F(3), kNone).raw, kPart.raw);
  EXPECT_EQ(AI::Military::ExposurePart(F(90), F(3), kNone).raw, 0);
  // Wide spans stay exact through the 128-bit product.
  const Fixed32 wide = Fixed32::FromRaw(kNone.raw - 1);
  const Fixed32 middle = AI::Military::PartOf(Fixed32::FromRaw(wide.raw / 2), Fixed32{}, wide);
  EXPECT_GT(middle.raw, F(12).raw);
  EXPECT_LT(middle.raw, F(13).raw);
}

TEST_F(Weigh, SingleTargetScoresAllFourPartsInTierZero) {
  const ECS::Entity house = Building(2, 30, 10, kBarracks);
  const std::vector<Prospect> ranked = Ranked(Archers(10, 10));
  ASSERT_EQ(ranked.size(), 1u);
  const Prospect& p = ranked[0];
  EXPECT_EQ(p.target, house);
  EXPECT_EQ(p.reach, 1);
  EXPECT_EQ(p.attackable, 1);
  EXPECT_NE(p.killTime.raw, kNone.raw);
  EXPECT_GT(p.killTime.raw, 0);
  EXPECT_EQ(p.exposure.raw, kNone.raw);  // nobody covers it
  EXPECT_GT(p.distance.raw, F(15).raw);
  EXPECT_EQ(p.score.raw, F(100).raw);
  EXPECT_EQ(p.tier, 0);
}

TEST_F(Weigh, TiersRankBeforeScores) {
  // The ordinary building is the farthest and the wall the nearest: the tiers still decide.
  const ECS::Entity barracks = Building(2, 50, 40, kBarracks);
  const ECS::Entity house = Building(2, 30, 20, kHouse);
  const ECS::Entity wall = Building(3, 14, 12, kPalisade);
  Unit(4, 12, 40);  // an ally of no one but not an enemy of the seat's mind: never weighed
  brain.mind.stances[4] = 1;
  const std::vector<Prospect> ranked = Ranked(Archers(10, 10));
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].target, barracks);
  EXPECT_EQ(ranked[0].tier, 1);
  EXPECT_EQ(ranked[1].target, house);
  EXPECT_EQ(ranked[1].tier, 2);
  EXPECT_EQ(ranked[1].economic, 1);
  EXPECT_EQ(ranked[2].target, wall);
  EXPECT_EQ(ranked[2].tier, 3);
  EXPECT_EQ(ranked[2].wall, 1);
  EXPECT_LT(ranked[0].score.raw, ranked[2].score.raw);
  // Limited to player 3, only the wall is left, and alone it scores 100 but stays a wall: 99, tier 3.
  const std::vector<Prospect> only = Ranked(Archers(10, 12), false, 3);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].target, wall);
  EXPECT_EQ(only[0].score.raw, F(99).raw);
  EXPECT_EQ(only[0].tier, 3);
}

// The weighings of one military pass share their read of the enemy side: each group, and each limit to
// a player, ranks with a shared read as with its own.
TEST_F(Weigh, WeighingsSharingOneReadOfTheEnemyRankAsAlone) {
  Building(2, 50, 40, kBarracks);
  Building(2, 30, 20, kHouse);
  Building(3, 14, 12, kPalisade);
  Unit(2, 40, 30);
  Unit(3, 20, 14, kMonk);
  const AI::Group groups[] = {Archers(10, 10), Archers(45, 38), Archers(20, 40)};
  struct Ask { size_t group; bool boats; uint8_t player; };
  const Ask asks[] = {{0, false, 0}, {1, false, 2}, {2, false, 3}, {1, true, 0}, {0, false, 3}};
  const AI::Turn turn = Turn();
  std::shared_ptr<AI::Military::EnemyRead> read;
  for (const Ask& a : asks) {
    const std::vector<Prospect> alone = AI::Military::Weigh(turn, groups[a.group], a.boats, a.player);
    const std::vector<Prospect> shared = AI::Military::Weigh(turn, groups[a.group], a.boats, a.player, read);
    ASSERT_TRUE(read) << "the first weighing keeps its read";
    ASSERT_EQ(shared.size(), alone.size()) << a.group << " " << int{a.player};
    for (size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(shared[i].target, alone[i].target) << a.group << " " << int{a.player} << " #" << i;
      EXPECT_EQ(shared[i].score.raw, alone[i].score.raw);
      EXPECT_EQ(shared[i].exposure.raw, alone[i].exposure.raw);
      EXPECT_EQ(shared[i].killTime.raw, alone[i].killTime.raw);
      EXPECT_EQ(shared[i].tier, alone[i].tier);
    }
  }
  EXPECT_FALSE(Ranked(groups[1], false, 2).empty());
}

// What a finished side leaves: a gate alone earns full marks yet stays a piece of wall, and a plan no
// builder has begun is no target at all (no blow reaches it), while a begun foundation is one.
TEST_F(Weigh, AGateStaysAWallAndABarePlanIsNoTarget) {
  struct Case {
    const char* what;
    uint8_t owner;
    bool begun;  // the house plan has had a builder's first blow
  };
  const Case cases[] = {{"a bare plan", 2, false}, {"a begun foundation", 4, true}};
  for (const Case& c : cases) {
    const ECS::Entity house = Unit(c.owner, 14, 10 + c.owner, kHouse, c.begun ? 40 : 1);
    C::Building b;
    b.complete = 0;
    b.footprintHeld = c.begun ? 1 : 0;
    r.Emplace<C::Building>(house, b);
  }
  for (const Case& c : cases) {
    const std::vector<Prospect> theirs = Ranked(Archers(10, 10), false, c.owner);
    EXPECT_EQ(theirs.size(), c.begun ? 1u : 0u) << c.what;
  }
  const ECS::Entity gate = Building(3, 40, 10, kGate);
  const std::vector<Prospect> gates = Ranked(Archers(10, 12), false, 3);
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(gates[0].target, gate);
  EXPECT_EQ(gates[0].wall, 1);
  EXPECT_EQ(gates[0].score.raw, F(99).raw);
  EXPECT_EQ(gates[0].tier, 3);
}

TEST_F(Weigh, BoatGroupReachesADockButCannotAttackIt) {
  const ECS::Entity dock = Building(2, 20, 10, kWeighDock);
  const ECS::Entity galley = Unit(2, 25, 10, kWeighGalley);
  Building(2, 30, 30, kBarracks);  // neither a boat, a dock nor a wall: not a boat group's target
  AI::Group g;
  g.members = {Unit(1, 10, 10, kWeighGalley), Unit(1, 11, 10, kWeighGalley)};
  const std::vector<Prospect> ranked = Ranked(g, true);
  ASSERT_EQ(ranked.size(), 2u);
  EXPECT_EQ(ranked[0].target, galley);
  EXPECT_EQ(ranked[0].attackable, 1);
  EXPECT_EQ(ranked[1].target, dock);
  EXPECT_EQ(ranked[1].reach, 1);
  EXPECT_EQ(ranked[1].attackable, 0);
  EXPECT_EQ(ranked[1].tier, 4);
  // A land group leaves boats alone.
  const std::vector<Prospect> land = Ranked(Archers(10, 20));
  for (const Prospect& p : land) EXPECT_NE(p.target, galley);
  EXPECT_EQ(land.size(), 2u);
}

TEST_F(Weigh, ExposureFallsWithTheCoveringEnemies) {
  // Two equal barracks at equal distance; one is covered by an enemy archer, one by three.
  const ECS::Entity lightly = Building(2, 20, 5, kBarracks);
  const ECS::Entity heavily = Building(2, 20, 15, kBarracks);
  Unit(2, 21, 6);
  for (int i = 0; i < 3; ++i) Unit(2, 21 + i, 16);
  // An archer standing in the next cell of eight tiles over still covers a barracks across the line.
  const ECS::Entity across = Building(2, 40, 40, kBarracks);
  Unit(2, 38, 40);
  const std::vector<Prospect> ranked = Ranked(Archers(9, 10));
  const auto find = [&](ECS::Entity e) {
    for (const Prospect& p : ranked)
      if (p.target == e) return p;
    ADD_FAILURE() << "not weighed";
    return Prospect{};
  };
  const Prospect a = find(lightly), b = find(heavily);
  ASSERT_NE(a.exposure.raw, kNone.raw);
  ASSERT_NE(b.exposure.raw, kNone.raw);
  EXPECT_GT(a.exposure.raw, b.exposure.raw);
  EXPECT_EQ(find(across).exposure.raw, a.exposure.raw);
  EXPECT_GT(a.score.raw, b.score.raw);
  EXPECT_EQ(a.tier, 1);
  EXPECT_EQ(b.tier, 1);
  // The enemy archers are targets too; of the two barracks the safer one comes first.
  const auto rank = [&](ECS::Entity e) {
    return std::find_if(ranked.begin(), ranked.end(), [&](const Prospect& p) { return p.target == e; }) - ranked.begin();
  };
  EXPECT_LT(rank(lightly), rank(heavily));
}

TEST_F(Weigh, GameDecidingTargetsComeFirst) {
  ECS::Victory::Setup(r, setup);
  ECS::Victory::State& state = *r.Ctx().Find<ECS::Victory::State>();
  const ECS::Entity barracks = Building(2, 15, 10, kBarracks);
  const ECS::Entity wonder = Building(3, 50, 50, kWonder);
  const ECS::Entity monastery = Building(2, 40, 10, kMonastery);
  state.wonderRunning = 1u << 3;
  std::vector<Prospect> ranked = Ranked(Archers(10, 10));
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].target, wonder);
  EXPECT_EQ(ranked[0].score.raw, F(100).raw);
  EXPECT_EQ(ranked[0].tier, 0);
  EXPECT_EQ(ranked[1].target, barracks);
  // Limited to player 2, the Wonder under countdown is not weighed at all.
  ranked = Ranked(Archers(10, 12), false, 2);
  ASSERT_EQ(ranked.size(), 2u);
  for (const Prospect& p : ranked) EXPECT_NE(p.target, wonder);
  // The script asks for monasteries first; the relic holder's one without a relic gets 99.9.
  brain.mind.strategic[AI::Lang::FindStrategic("sn-special-attack-type1")] = 1;
  ranked = Ranked(Archers(10, 14), false, 2);
  EXPECT_EQ(ranked[0].target, monastery);
  EXPECT_EQ(ranked[0].tier, 0);
  state.relicHolder = 2;
  ranked = Ranked(Archers(10, 16), false, 2);
  ASSERT_EQ(ranked.size(), 2u);
  const Prospect& m = ranked[0].target == monastery ? ranked[0] : ranked[1];
  EXPECT_EQ(m.score.raw, Fixed32::FromRaw((int64_t{999} << 32) / 10).raw);
  EXPECT_EQ(m.tier, 1);
  // A defeated player's entities are not weighed.
  state.defeated = 1u << 2;
  EXPECT_TRUE(Ranked(Archers(10, 18), false, 2).empty());
}

TEST_F(Weigh, NothingToWeighWithoutPlacedMembersOrKnownTargets) {
  Building(2, 30, 10, kBarracks);
  AI::Group g = Archers(10, 10);
  for (ECS::Entity e : g.members) r.Remove<C::Transform>(e);  // all inside a transport
  EXPECT_TRUE(Ranked(g).empty());
  // Out of sight: an enemy soldier must be seen, a building's tile explored.
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
  Unit(2, 40, 40);
  EXPECT_TRUE(Ranked(Archers(10, 20)).empty());
}

TEST_F(Weigh, MonksThatCannotConvertLeaveTheKillTimeOpen) {
  const ECS::Entity wall = Building(2, 20, 10, kPalisade);  // walls are never converted
  const ECS::Entity archer = Unit(2, 40, 10, kArcher, 30);
  AI::Group g;
  g.members = {Unit(1, 10, 10, kMonk, 30)};
  ASSERT_TRUE(ECS::Monks::Converts(r, g.members[0]));
  const std::vector<Prospect> ranked = Ranked(g);
  ASSERT_EQ(ranked.size(), 2u);
  // One monk turns a tenth of the archer's 30 hit points a second; the wall it cannot hurt.
  EXPECT_EQ(ranked[0].target, archer);
  EXPECT_EQ(ranked[0].killTime.raw, F(10).raw);
  EXPECT_EQ(ranked[1].target, wall);
  EXPECT_EQ(ranked[1].killTime.raw, kNone.raw);
  // Both attackable, the wall nearer: it earns the distance part, the archer the kill-time part.
  EXPECT_EQ(ranked[0].attackable, 1);
  EXPECT_EQ(ranked[1].attackable, 1);
}

} // namespace
} // namespace PlanTest
