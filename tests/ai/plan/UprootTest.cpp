// The town's villagers against an enemy's sites going up inside it: who is sent, at whom, and when none.
#include "tests/ai/plan/MilitaryWorld.h"

namespace PlanTest {
namespace {

TEST_F(Military, VillagersGoAtTheBuildersOfAnEnemySiteInTheTownThenAtTheSite) {
  struct Case {
    const char* name;
    int villagers;         // the seat's, idle round (12, 12)
    int builders;          // enemy villagers building by the site
    int siteX;             // the site's column (home at 10, 10; the town 14 tiles round it)
    bool complete = false; // a finished building, not a site
    bool covered = false;  // a standing enemy tower beside the site
    int townSize = 0;      // the script's town size
    int ourBuilders = 0;   // of the seat's villagers, those building something of their own
    size_t atBuilders = 0, atSite = 0;
  };
  const Case cases[] = {
      {"two builders: three hands each", 20, 2, 18, false, false, 0, 0, 6, 0},
      {"four builders: eight hands at most", 20, 4, 18, false, false, 0, 0, 8, 0},
      {"no builder left: three at the site", 20, 0, 18, false, false, 0, 0, 0, 3},
      {"beyond the town: left alone", 20, 2, 27, false, false, 0, 0, 0, 0},
      {"beyond a small town but within a large one", 20, 2, 27, false, false, 20, 0, 6, 0},
      {"a standing tower covers it: left alone", 20, 2, 18, false, true, 0, 0, 0, 0},
      {"a finished building is no site", 20, 2, 18, true, false, 0, 0, 0, 0},
      {"eight villagers stay at work: none of nine spared but one", 9, 2, 18, false, false, 0, 0, 1, 0},
      {"villagers building their own are not pulled", 12, 1, 18, false, false, 0, 10, 2, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    Sn("sn-maximum-town-size", c.townSize);
    TownCentre(10, 10);
    for (int i = 0; i < c.villagers; ++i) Villager(12 + i % 5, 12 + i / 5, i < c.ourBuilders ? 4 : 0);
    const ECS::Entity site = Site(kWatchTower, c.siteX, 10, c.complete, true, 2);
    r.Get<C::Building>(site).footprintHeld = 1;  // going up: seen by the town (a planned one is not)
    r.Emplace<C::Health>(site, C::Health{60, 1020, {}});
    std::vector<ECS::Entity> builders;
    for (int i = 0; i < c.builders; ++i) builders.push_back(Villager(c.siteX - 1, 9 + i, 4, 2));
    if (c.covered) r.Emplace<C::Health>(Site(kWatchTower, c.siteX + 3, 14, true, true, 2), C::Health{1020, 1020, {}});
    Clear();
    AI::Turn turn = Turn();
    AI::Military::Uproot(turn);
    size_t atBuilders = 0;
    for (ECS::Entity b : builders) {
      const size_t on = AttackersOf(b).size();
      if (c.atBuilders >= 3 * builders.size()) EXPECT_GE(on, 3u) << c.name << ": each builder meets three";
      atBuilders += on;
    }
    EXPECT_EQ(atBuilders, c.atBuilders) << c.name;
    EXPECT_EQ(AttackersOf(site).size(), c.atSite) << c.name;
  }
}

// Hands already at a site or its builders count towards its share: a second think sends no more.
TEST_F(Military, VillagersAlreadyAtASiteAreNotSentAgain) {
  TownCentre(10, 10);
  for (int i = 0; i < 20; ++i) Villager(12 + i % 5, 12 + i / 5);
  const ECS::Entity site = Site(kWatchTower, 18, 10, false, true, 2);
  r.Get<C::Building>(site).footprintHeld = 1;
  r.Emplace<C::Health>(site, C::Health{60, 1020, {}});
  const ECS::Entity builder = Villager(17, 9, 4, 2);
  AI::Turn first = Turn();
  AI::Military::Uproot(first);
  const std::set<uint32_t> sent = AttackersOf(builder);
  ASSERT_EQ(sent.size(), 3u);
  for (uint32_t v : sent) {
    C::Combat& combat = r.Emplace<C::Combat>(ECS::EntityFromRaw(v));
    combat.state = 1;
    combat.target = builder;
  }
  Clear();
  AI::Turn second = Turn();
  AI::Military::Uproot(second);
  EXPECT_TRUE(AttackersOf(builder).empty());
  EXPECT_TRUE(AttackersOf(site).empty());
}

} // namespace
} // namespace PlanTest
