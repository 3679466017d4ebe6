// The military planner: attack permission, the groups' set-up, gathering, the charge, ferrying and
// exploring, and the town's defence, on staged worlds of the sample tables (seat 1 against players 2
// to 4, everything in sight); then two whole matches: a party ferried to another island, and a town
// whose defenders answer a scripted raid.
#include "tests/ai/plan/MilitaryWorld.h"

namespace PlanTest {
namespace {

using AI::Lang::FindStrategic;
using Core::Fixed32;


// ---- Attack groups --------------------------------------------------------------------------------

TEST_F(Military, TheAttackDelayDecidesWhenALaunchedGroupChargesAndAttackNowGroupsNeverWait) {
  struct Case {
    const char* name;
    int32_t type;
    int64_t clock;
    bool attacked, urgent, charges;
  };
  const Case cases[] = {
      {"type 0 allows at once", 0, 0, false, false, true},
      {"type 1 allows at once", 1, 0, false, false, true},
      {"type 2 waits for the delay", 2, 599'999, false, false, false},
      {"type 2 allows at the delay", 2, 600'000, false, false, true},
      {"type 3 waits for an attack", 3, 900'000, false, false, false},
      {"type 3 allows once attacked", 3, 0, true, false, true},
      {"another type never allows", 4, 900'000, true, false, false},
      {"an attack-now group charges before the delay", 2, 0, false, true, true},
  };
  for (const Case& c : cases) {
    Fresh();
    Sn("sn-initial-attack-delay-type", c.type);
    Sn("sn-initial-attack-delay", 600);
    clock = c.clock;
    brain.attacked = c.attacked;
    const ECS::Entity barracks = Barracks(40, 10);
    AI::Group& g = Group({Soldier(10, 10), Soldier(10, 11), Soldier(11, 10)}, 1);
    g.urgent = c.urgent;
    const std::vector<ECS::Entity> members = g.members;
    Think();
    const AI::Group& after = brain.groups.front();
    EXPECT_EQ(after.members, members) << c.name;
    EXPECT_EQ(after.target, c.charges ? barracks : ECS::kNull) << c.name;
    EXPECT_EQ(after.charging, c.charges ? 1 : 0) << c.name;
    EXPECT_EQ(AttackersOf(barracks), c.charges ? Raw({members[0], members[1], members[2]}) : std::set<uint32_t>{}) << c.name;
  }
  // Once allowed, always allowed.
  Fresh();
  Think();
  ASSERT_EQ(brain.attacksAllowed, 1);
  Sn("sn-initial-attack-delay-type", 4);
  Think();
  EXPECT_EQ(brain.attacksAllowed, 1);
}

// An attack-now group that lost a member on its way relaunches with those left once its target falls:
// nothing ever refills it, so waiting for its first size would keep it at home for good.
TEST_F(Military, AnAttackNowGroupRelaunchesWithTheMembersItHasLeft) {
  Sn("sn-number-attack-groups", 0);  // no group of the planner's own to take the free soldiers
  const ECS::Entity first = Barracks(20, 10), second = Barracks(40, 10);
  const ECS::Entity a = Soldier(10, 10), b = Soldier(10, 11), c = Soldier(11, 10);
  Group({a, b, c}, 1).urgent = 1;
  Think();
  ASSERT_EQ(AttackersOf(first), Raw({a, b, c}));
  r.Get<C::Health>(c).hitPoints = 0;
  r.Get<C::Health>(first).hitPoints = 0;
  Clear();
  Think();  // the target is gone: back to forming
  Think();  // gathered with the two left: out again
  ASSERT_EQ(brain.groups.size(), 1u);
  EXPECT_EQ(brain.groups.front().members, (std::vector<ECS::Entity>{a, b}));
  EXPECT_EQ(brain.groups.front().target, second);
  EXPECT_EQ(AttackersOf(second), Raw({a, b}));
}

TEST_F(Military, SetUpTrimsFormingGroupsFirstAndSizesNewOnesByTheBrainsDraws) {
  const ECS::Entity a = Soldier(10, 10), b = Soldier(20, 20), c = Soldier(30, 30), d = Soldier(40, 40);
  Group({a}, 1);  // launched
  Group({b});     // forming
  Group({c});     // forming
  Group({d}).urgent = 1;
  Sn("sn-minimum-attack-group-size", 1);
  Think();
  // One non-urgent group wanted: the forming ones go, from the end; the attack-now group stays.
  ASSERT_EQ(brain.groups.size(), 2u);
  EXPECT_EQ(brain.groups[0].members.front(), a);
  EXPECT_EQ(brain.groups[1].members.front(), d);
  Sn("sn-number-attack-groups", 0);
  Think();
  ASSERT_EQ(brain.groups.size(), 1u);
  EXPECT_EQ(brain.groups[0].members.front(), d);

  // Three wanted from scratch: sizes min(max(1, 4), 1 + draw % 11), one draw per group in order.
  brain.groups.clear();
  Sn("sn-number-attack-groups", 3);
  Sn("sn-minimum-attack-group-size", 1);
  Sn("sn-maximum-attack-group-size", 4);
  Sn("sn-attack-group-size-randomness", 10);
  Core::Random copy = brain.random;
  clock = 7000;
  Think();
  ASSERT_EQ(brain.groups.size(), 3u);
  for (const AI::Group& g : brain.groups) {
    EXPECT_EQ(g.size, std::min<int32_t>(4, 1 + static_cast<int32_t>(copy.NextInt(11))));
    EXPECT_EQ(g.since, 7000);
    EXPECT_EQ(g.spotX, -1);
    EXPECT_EQ(g.target, ECS::kNull);
  }
  // The four soldiers stand apart: with the form distance 0 each group takes one.
  EXPECT_EQ(brain.groups[0].members, (std::vector<ECS::Entity>{a}));
  EXPECT_EQ(brain.groups[1].members, (std::vector<ECS::Entity>{b}));
}

TEST_F(Military, AGroupGathersRoundItsLeaderThenSetsOutOrExploresTheWater) {
  struct Case {
    const char* name;
    bool boats, enemyKnown;
    int32_t state;
  };
  const Case cases[] = {
      {"a land group knowing an enemy attacks", false, true, 1},
      {"a land group knowing none keeps forming", false, false, 0},
      {"a boat group knowing an enemy attacks", true, true, 1},
      {"a boat group knowing none explores the water", true, false, 3},
  };
  for (const Case& c : cases) {
    Fresh();
    Sn("sn-attack-group-gather-spacing", 2);
    Sn("sn-number-boat-attack-groups", 1);
    Sn("sn-minimum-boat-attack-group-size", 3);
    Sn("sn-maximum-boat-attack-group-size", 3);
    Sn("sn-initial-attack-delay-type", 4);  // launched groups wait: only the launch is looked at here
    if (c.enemyKnown) Enemy(50, 50);
    const ECS::Entity lead = Soldier(10, 10), near = Soldier(12, 10), far = Soldier(20, 10);
    if (c.boats) census.warBoats = {lead, near, far};
    std::vector<AI::Group>& list = c.boats ? brain.boatGroups : brain.groups;
    AI::Group g;
    g.members = {lead, near, far};
    g.size = 3;
    list.push_back(g);
    Think();
    // Farther than spacing + 1 = 3 tiles: only that member walks to the leader.
    EXPECT_EQ(Movers(), Raw({far})) << c.name;
    EXPECT_EQ(list.front().gatherTries, 1) << c.name;
    EXPECT_EQ(list.front().state, 0) << c.name;
    r.Get<C::Transform>(far).position = At(11, 11);
    Clear();
    Think();
    EXPECT_TRUE(Movers().empty()) << c.name;
    EXPECT_EQ(list.front().state, c.state) << c.name;
    EXPECT_EQ(list.front().gatherTries, c.state == 1 ? 0 : 1) << c.name;
  }
}

// A party out looking for the enemy turns back to charge as soon as one is known; one exploring after
// a lost target walks on until it stands idle.
TEST_F(Military, ASearchingPartyTurnsBackOnceAnEnemyIsKnown) {
  for (const bool searching : {true, false}) {
    Fresh();
    TownCentre(10, 12);
    const ECS::Entity a = Soldier(10, 10), b = Soldier(11, 10);
    Enemy(30, 30);  // in sight: everything is
    AI::Group& g = Group({a, b}, 2);
    g.urgent = 1;
    g.gatherTries = searching ? 255 : 0;
    for (ECS::Entity e : {a, b}) r.Emplace<C::Path>(e).waypoints.push_back(At(40, 40));  // still walking
    Think();
    if (searching) EXPECT_EQ(brain.groups.front().state, 0) << "a searching party did not turn back";
    else EXPECT_EQ(brain.groups.front().state, 2) << "an exploring group turned back";
  }
}

// Attack-now takes the members of the groups still forming, two of them here, into one party of all
// the soldiers standing together.
TEST_F(Military, AttackNowSendsTheFormingGroupsMembersAsOneParty) {
  Sn("sn-percent-attack-soldiers", 100);
  Sn("sn-group-form-distance", 12);
  const ECS::Entity a = Soldier(10, 10), b = Soldier(11, 10), c = Soldier(12, 11);
  Group({a}).size = 5;
  Group({b}).size = 5;
  AI::Turn turn = Turn();
  AI::Script::Act act;
  act.action = 3;  // attack-now
  bool disable = false;
  AI::Actions::Run(turn, act, disable);
  ASSERT_EQ(brain.groups.size(), 3u);
  EXPECT_TRUE(brain.groups[0].members.empty());
  EXPECT_TRUE(brain.groups[1].members.empty());
  const AI::Group& party = brain.groups[2];
  EXPECT_EQ(party.urgent, 1);
  EXPECT_EQ(std::set<ECS::Entity>(party.members.begin(), party.members.end()), (std::set<ECS::Entity>{a, b, c}));
}

// The bell: rung in the first age when blows were struck in the town by more soldiers than guard it
// (and early in the second by a town that reached it and has no soldier yet), and the villagers sent back to
// work once the enemies are gone. The town's size set by the script is where raiders count.
TEST_F(Military, TheBellRingsForAFirstAgeStrikeTheGuardsCannotMeet) {
  struct Case {
    const char* name;
    int32_t age;
    int foes, guards;
    bool struck;
    bool rings;
    bool army = false;   // a soldier of its own far from home
    int townSize = 0;    // the script's town size
    int foesAt = 14;     // the raiders' column, four tiles from home at 14
    int64_t ageAgo = 0;  // since the age came, ms
    bool given = false;  // the age came with the game's start, as a scenario's town has it
  };
  const Case cases[] = {
      {"three foes, no guard, blows struck", 0, 3, 0, true, true},
      {"two foes are left to the guards", 0, 2, 0, true, false},
      {"as many guards as foes", 0, 3, 3, true, false},
      {"foes standing about strike no blow", 0, 3, 0, false, false},
      {"the second age's army answers alone", 1, 3, 0, true, false, true},
      {"the second age with no soldier shuts as the first", 1, 3, 0, true, true},
      {"three minutes into the second age it no longer does", 1, 3, 0, true, false, false, 0, 14, 181'000},
      {"a soldier away does not keep the first age open", 0, 3, 0, true, true, true},
      {"raiders at the edge of a small town are not in it", 0, 3, 0, true, false, false, 0, 30},
      {"raiders at the edge of a large town are", 0, 3, 0, true, true, false, 20, 30},
      {"raiders beyond a large town are not", 0, 3, 0, true, false, false, 20, 36},
      {"a town given the second age at the start has no race to it", 1, 3, 0, true, false, false, 0, 14, 0, true},
  };
  const size_t bell = Core::CommandIndex<Core::TownBellCommand>();
  for (const Case& c : cases) {
    Fresh();
    Sn("sn-maximum-town-size", c.townSize);
    TownCentre(10, 10);
    census.age = c.age;
    clock = 100'000;
    brain.threatTime = c.struck ? clock - 1000 : clock - 60'000;
    brain.mind.ageTime = clock - c.ageAgo;
    brains.ageTimes[1] = c.age == 0 ? 0 : c.given ? 16 : brain.mind.ageTime;  // the first step's clock is 16
    for (int i = 0; i < c.foes; ++i) r.Emplace<C::Combat>(Enemy(c.foesAt, 10 + i));  // as every soldier has
    for (int i = 0; i < c.guards; ++i) Soldier(8, 10 + i);
    if (c.army) Soldier(55, 55);
    Clear();
    Think();
    bool rung = false;
    for (const std::string& line : tap->lines) rung |= Words(line).size() >= 2 && Words(line)[1] == std::to_string(bell);
    EXPECT_EQ(rung, c.rings) << c.name;
  }
}

// A few raiders in the town are met by the villagers near home together, three to five to each, in the
// first two ages; in the first age (or the second, with no soldier) a strike they cannot meet rings the bell, and
// villagers inside come out once they and those outside are enough for what is left. A town that grew from the
// first age counts the raiders in the whole town the script sets; one given a later age at the start, near home.
TEST_F(Military, VillagersNearHomeMeetAFewRaidersTogetherAndTheBellTakesTheRest) {
  struct Case {
    const char* name;
    int32_t age;
    int foes, near, far, inside;
    bool struck;
    size_t fighters;  // villagers sent at the raiders
    bool rings, backToWork;
    bool army = false;  // a soldier of its own far from home
    int townSize = 0;   // the script's town size
    int foesAt = 14;    // the raiders' column, four tiles from home at 14
    bool given = false; // the age came with the game's start
  };
  const Case cases[] = {
      {"two raiders, six villagers near", 0, 2, 6, 0, 0, true, 6, false, false},
      {"one raider, five villagers near: all of them", 0, 1, 5, 0, 0, true, 5, false, false},
      {"one raider, seven villagers near: five, the rest at work", 0, 1, 7, 0, 0, true, 5, false, false},
      {"two raiders, twelve villagers near: five to each", 0, 2, 12, 0, 0, true, 10, false, false},
      {"three raiders, eight villagers: the bell", 0, 3, 8, 0, 0, true, 0, true, false},
      {"villagers far from home do not count", 0, 2, 2, 6, 0, true, 0, false, false},
      {"no blow struck", 0, 2, 6, 0, 0, false, 0, false, false},
      {"the second age: the villagers still meet a few", 1, 2, 6, 0, 0, true, 6, false, false},
      {"the second age's army answers alone", 1, 3, 8, 0, 0, true, 0, false, false, true},
      {"the second age with no soldier rings the bell", 1, 3, 8, 0, 0, true, 0, true, false},
      {"the third age's army answers alone", 2, 2, 6, 0, 0, true, 0, false, false},
      {"two left, enough inside and out: back to work", 0, 2, 2, 0, 4, true, 0, false, true},
      {"four left, too few inside and out: they stay in", 0, 4, 2, 0, 4, true, 0, false, false},
      {"raiders at the edge of a large town: met", 0, 2, 6, 0, 0, true, 6, false, false, false, 20, 30},
      {"raiders at the edge of a small town: left alone", 0, 2, 6, 0, 0, true, 0, false, false, false, 0, 30},
      {"the second age reached, its army away: the edge met", 1, 2, 6, 0, 0, true, 6, false, false, true, 20, 30},
      {"the second age given at the start: only near home", 1, 2, 6, 0, 0, true, 0, false, false, false, 20, 30, true},
      {"given at the start, the villagers still meet a few near", 1, 2, 6, 0, 0, true, 6, false, false, false, 20, 14, true},
  };
  const size_t bell = Core::CommandIndex<Core::TownBellCommand>();
  const size_t back = Core::CommandIndex<Core::BackToWorkCommand>();
  for (const Case& c : cases) {
    Fresh();
    Sn("sn-maximum-town-size", c.townSize);
    TownCentre(10, 10);
    census.age = c.age;
    clock = 100'000;
    brain.threatTime = c.struck ? clock - 1000 : clock - 60'000;
    brains.ageTimes[1] = c.age == 0 ? 0 : c.given ? 16 : clock;
    std::vector<ECS::Entity> foes;
    for (int i = 0; i < c.foes; ++i) {
      foes.push_back(Enemy(c.foesAt, 8 + 2 * i));
      r.Emplace<C::Combat>(foes.back());
    }
    for (int i = 0; i < c.near; ++i) Villager(11, 6 + i);
    for (int i = 0; i < c.far; ++i) Villager(40, 6 + i);
    for (int i = 0; i < c.inside; ++i) {
      const ECS::Entity v = Villager(10, 10);
      PutInside(v, census.townCentre);
    }
    const ECS::Entity army = c.army ? Soldier(55, 55) : ECS::kNull;
    Clear();
    Think();
    bool rung = false, out = false;
    for (const std::string& line : tap->lines) {
      const std::vector<std::string> w = Words(line);
      rung |= w.size() >= 2 && w[1] == std::to_string(bell);
      out |= w.size() >= 2 && w[1] == std::to_string(back);
    }
    size_t fighters = 0;
    for (ECS::Entity f : foes) {
      const size_t on = AttackersOf(f).size() - AttackersOf(f).count(ECS::RawOf(army));  // villagers only
      if (c.fighters > 0) EXPECT_GE(on, 3u) << c.name << ": each raider meets three at least";
      fighters += on;
    }
    EXPECT_EQ(fighters, c.fighters) << c.name;
    EXPECT_EQ(rung, c.rings) << c.name;
    EXPECT_EQ(out, c.backToWork) << c.name;
  }
}

// Shooters hunting a second-age town's villagers, three or more of them unmet by its guards and there for
// twenty seconds, make it spend the food and gold put by for the next age on soldiers from its barracks;
// shooters at the town's edge count from as far as they reach; foot soldiers, shooters at the buildings
// (a strike at the town), a volley just come (a strike passing) and the other ages leave the savings alone.
TEST_F(Military, ALastingVolleyTheGuardsCannotMeetSpendsTheSecondAgesSavingsOnSoldiers) {
  struct Case {
    const char* name;
    int32_t age;
    int foes, guards;
    bool trains;
    int32_t unit = kArcher;  // the foes'
    int foesAt = 14;         // their column, four tiles from home at 10
    bool struck = true;
    bool atVillager = true;     // the foes' target: a villager of ours, else our barracks
    int64_t lasted = 30'000;    // ms since the volley began, -1 none seen yet
    int64_t lastSeen = 1'000;   // ms since it was last seen
    int atBarracks = 0;         // foes besides, shooting at our barracks
  };
  const Case cases[] = {
      {"five archers, no guard", 1, 5, 0, true},
      {"five archers just come", 1, 5, 0, false, kArcher, 14, true, true, -1},
      {"five archers there for ten seconds", 1, 5, 0, false, kArcher, 14, true, true, 10'000},
      {"a volley back after a long quiet begins again", 1, 5, 0, false, kArcher, 14, true, true, 90'000, 40'000},
      {"five archers at the buildings are the army's", 1, 5, 0, false, kArcher, 14, true, false},
      {"five at the villagers, one at the barracks: a strike at the town", 1, 5, 0, false, kArcher, 14, true, true, 30'000, 1'000, 1},
      {"two archers are no volley", 1, 2, 0, false},
      {"six archers, three guards", 1, 6, 3, true},
      {"five archers, three guards", 1, 5, 3, false},
      {"five militia are met by the villagers and the army", 1, 5, 0, false, kMilitia},
      {"archers shooting in from beyond the town's edge", 1, 5, 0, true, kArcher, 26},
      {"archers far beyond it", 1, 5, 0, false, kArcher, 40},
      {"archers standing about strike no blow", 1, 5, 0, false, kArcher, 14, false},
      {"the first age", 0, 5, 0, false},
      {"the third age", 2, 5, 0, false},
  };
  const size_t food = static_cast<size_t>(Core::ResourceType::Food), gold = static_cast<size_t>(Core::ResourceType::Gold);
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 10);
    const ECS::Entity barracks = Barracks(10, 30, 1);
    const ECS::Entity villager = Villager(12, 10, 1);
    ECS::Players::SetResource(P(1), ECS::Players::Slots::kHousing, Core::Fixed32::FromInt(10));
    census.age = c.age;
    census.stock = {500, 0, 500, 0};
    brain.mind.escrow = {500, 0, 500, 0};  // all of it put by: the script's own soldiers wait
    clock = 100'000;
    brain.threatTime = c.struck ? clock - 1000 : clock - 60'000;
    brain.volleySince = c.lasted < 0 ? -1 : clock - c.lasted;
    brain.volleyLast = c.lasted < 0 ? -1 : clock - c.lastSeen;
    brains.ageTimes[1] = c.age == 0 ? 0 : clock - 600'000;
    for (int i = 0; i < c.foes; ++i) {
      C::Combat& combat = r.Emplace<C::Combat>(Soldier(c.foesAt, 8 + i, 2, c.unit));
      combat.state = 1;
      combat.target = c.atVillager ? villager : barracks;
    }
    for (int i = 0; i < c.atBarracks; ++i) {
      C::Combat& combat = r.Emplace<C::Combat>(Soldier(12, 28 + i, 2, kArcher));
      combat.state = 1;
      combat.target = barracks;
    }
    for (int i = 0; i < c.guards; ++i) Soldier(8, 10 + i);
    Clear();
    Think();
    size_t militia = 0;
    for (const std::vector<std::string>& o : Orders("train")) militia += o.size() >= 2 && o[1] == std::to_string(kMilitia);
    EXPECT_EQ(militia, c.trains ? 1u : 0u) << c.name;
    EXPECT_EQ(brain.mind.escrow[food], c.trains ? 0 : 500) << c.name;
    EXPECT_EQ(brain.mind.escrow[gold], c.trains ? 0 : 500) << c.name;
  }
  // Seen think after think, the volley that has just come is answered once it has stayed.
  Fresh();
  TownCentre(10, 10);
  Barracks(10, 30, 1);
  const ECS::Entity villager = Villager(12, 10, 1);
  ECS::Players::SetResource(P(1), ECS::Players::Slots::kHousing, Core::Fixed32::FromInt(10));
  census.age = 1;
  census.stock = {500, 0, 500, 0};
  brain.mind.escrow = {500, 0, 500, 0};
  brains.ageTimes[1] = 16'000;
  for (int i = 0; i < 5; ++i) {
    C::Combat& combat = r.Emplace<C::Combat>(Soldier(14, 8 + i, 2, kArcher));
    combat.state = 1;
    combat.target = villager;
  }
  for (int64_t at = 100'000; at <= 120'000; at += 1'000) {
    clock = at;
    brain.threatTime = clock - 500;
    Clear();
    Think();
    const bool answered = !Orders("train").empty();
    EXPECT_EQ(answered, at >= 120'000) << at;
    EXPECT_EQ(brain.volleySince, 100'000) << at;
  }
}

// Two stragglers in a row behind each other: sent as one march, the one behind walks straight through
// the one ahead, which has not set off yet; the same order given alone steps round it.
TEST_F(Military, StragglersGatherAsOneMarch) {
  Sn("sn-attack-group-gather-spacing", 2);
  const ECS::Entity lead = Soldier(10, 10), ahead = Soldier(20, 10), behind = Soldier(22, 10);
  Group({lead, ahead, behind});
  ECS::Navigation::Survey(r, grid);
  const auto straight = [&](ECS::Entity e) {
    const C::Path* path = r.TryGet<C::Path>(e);
    if (!path || path->waypoints.empty()) return false;
    for (const C::Vector2D& w : path->waypoints)
      if (w.y != Fixed32::FromInt(10)) return false;
    return true;
  };
  Think();
  EXPECT_EQ(Movers(), Raw({ahead, behind}));
  EXPECT_TRUE(straight(behind));
  EXPECT_FALSE(r.Ctx().Contains<ECS::Navigation::March>()) << "the set lasts for the orders alone";

  r.Remove<C::Path>(ahead);
  r.Remove<C::Path>(behind);
  ECS::Navigation::Survey(r, grid);
  ECS::Orders::Execute(r, grid, Core::MoveCommand{ECS::RawOf(behind), Fixed32::FromInt(10), Fixed32::FromInt(10), 1});
  ASSERT_TRUE(r.Has<C::Path>(behind));
  EXPECT_FALSE(straight(behind)) << "a walk of its own steps round the soldier ahead";
}

// Stragglers far apart each search their own way: on open ground both set off in one think; behind
// long walls the first one's search is the think's share, and the other waits for the next think.
TEST_F(Military, StragglersBeyondTheThinksRouteSearchSetOffAtTheNextThink) {
  struct Case {
    const char* name;
    bool walls;
  };
  for (const Case& c : {Case{"open ground", false}, Case{"behind long walls", true}}) {
    Fresh(120);
    Sn("sn-attack-group-gather-spacing", 2);
    if (c.walls) {
      // Deep water down columns 40 and 80, the first open in the last two rows, the second in the first
      // two: the far straggler's way winds through the whole map.
      for (int y = 0; y < 118; ++y) {
        grid.SetTerrain(40, y, Core::TerrainType::DeepWater);
        grid.SetTerrain(80, y + 2, Core::TerrainType::DeepWater);
      }
      grid.WalkabilityChanged();
      Pathfinding::Prepare(grid);
    }
    const ECS::Entity lead = Soldier(20, 5), first = Soldier(100, 5), second = Soldier(60, 60);
    Group({lead, first, second});
    ECS::Navigation::Survey(r, grid);
    Think();
    EXPECT_EQ(Movers(), c.walls ? Raw({first}) : Raw({first, second})) << c.name;
    EXPECT_FALSE(r.Ctx().Contains<ECS::Navigation::WalkBudget>()) << c.name << ": the allowance lasts for the orders";
    ASSERT_TRUE(r.Has<C::Path>(first)) << c.name;
    const C::Vector2D end = r.Get<C::Path>(first).waypoints.back();
    EXPECT_EQ(C::TileOf(end.x), 20) << c.name << ": the first walks its whole way";
    EXPECT_EQ(C::TileOf(end.y), 5) << c.name;
    Clear();
    Think();
    EXPECT_EQ(Movers(), c.walls ? Raw({second}) : std::set<uint32_t>{}) << c.name;
  }
}

// A party that knows no enemy walks to the map's point opposite its home. On open ground it walks there;
// behind walls that wind its way through the whole map the search is cut short and the walk ends at the
// searched tile nearest the point (two such searches took a think over 2 ms), every member sent.
TEST_F(Military, ASearchingPartysWalkIsCutShortBehindWallsThatWindThroughTheMap) {
  for (const bool walls : {false, true}) {
    Fresh(140);
    if (walls) {
      // Deep water down every tenth column, open by turns in the last two rows and the first two.
      for (int x = 10; x < 140; x += 10)
        for (int y = 0; y < 138; ++y) grid.SetTerrain(x, (x / 10) % 2 ? y : y + 2, Core::TerrainType::DeepWater);
      grid.WalkabilityChanged();
      Pathfinding::Prepare(grid);
    }
    TownCentre(3, 3);
    AI::Group& g = Group({Soldier(6, 8), Soldier(7, 8), Soldier(6, 9)});
    g.urgent = 1;
    g.gatherTries = 11;
    ECS::Navigation::Survey(r, grid);
    Think();
    const AI::Group& after = brain.groups.front();
    ASSERT_EQ(after.state, 2) << walls;
    EXPECT_EQ(after.spotX, 136) << walls;
    EXPECT_EQ(after.spotY, 136) << walls;
    EXPECT_EQ(Movers().size(), 3u) << walls;
    const C::Path* path = r.TryGet<C::Path>(after.members.front());
    ASSERT_TRUE(path && !path->waypoints.empty()) << walls;
    const C::Vector2D end = path->waypoints.back();
    EXPECT_EQ(C::TileOf(end.x) == 136 && C::TileOf(end.y) == 136, !walls) << walls << " " << C::TileOf(end.x) << "," << C::TileOf(end.y);
    EXPECT_FALSE(r.Ctx().Contains<ECS::Navigation::WalkBudget>()) << "the allowance lasts for the orders";
  }
}

TEST_F(Military, AGroupWithoutATargetWaitsThenExploresItsOwnLand) {
  struct Case {
    const char* name;
    int64_t since;
    bool leadOffLand;  // the leader stands where no land region is: every try fails
    int32_t state;
  };
  const Case cases[] = {
      {"within 5 s it falls back to forming", 95'000, false, 0},
      {"after 5 s it walks to a tile of its land", 94'999, false, 2},
      {"after 32 failed tries it falls back to forming", 0, true, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    clock = 100'000;
    AI::Group& g = Group({Soldier(10, 10), Soldier(10, 11), Soldier(11, 10)}, 1);
    g.since = c.since;
    const ECS::Entity lead = g.members.front();
    if (c.leadOffLand) {
      grid.SetTerrain(10, 10, Core::TerrainType::DeepWater);
      grid.WalkabilityChanged();
      Pathfinding::Prepare(grid);
      ASSERT_LT(ECS::Navigation::RegionOf(r, grid, lead), 0);
    }
    Core::Random copy = brain.random;
    Think();
    const AI::Group& after = brain.groups.front();
    EXPECT_EQ(after.state, c.state) << c.name;
    EXPECT_EQ(after.since, clock) << c.name;
    EXPECT_EQ(after.target, ECS::kNull) << c.name;
    if (c.state == 2) {
      ASSERT_TRUE(grid.OnMap(after.spotX, after.spotY));
      EXPECT_EQ(Pathfinding::RegionAt(grid, after.spotX, after.spotY, 0), ECS::Navigation::RegionOf(r, grid, lead)) << c.name;
      EXPECT_EQ(Movers().size(), 3u) << c.name;
      for (const std::vector<std::string>& o : Orders("move"))
        EXPECT_EQ(std::stoll(o[1]), Fixed32::FromInt(after.spotX).raw) << c.name;
    } else {
      EXPECT_TRUE(Movers().empty()) << c.name;
    }
    if (c.leadOffLand) {
      for (int i = 0; i < 64; ++i) copy.NextInt(60);
      EXPECT_EQ(brain.random, copy) << "32 tries of two draws each";
    }
  }
}

// A group battering a building turns on a soldier that strikes one of its members: only the members
// near the striker, and not those already fighting a soldier; a tower's arrows, an archer (it falls back
// and draws them off into its town) and strikes on units outside the group are left alone, as is a group
// whose target is itself a soldier.
TEST_F(Military, AGroupAtABuildingTurnsOnASoldierStrikingOneOfItsMembers) {
  struct Case {
    const char* name;
    bool towerStrikes, targetIsSoldier, victimOutside, oneBusy, archer;
    size_t turned;  // members ordered at the striker, the far one never among them
  };
  const Case cases[] = {
      {"the members near the striker turn on it", false, false, false, false, false, 3},
      {"one already at a soldier keeps at it", false, false, false, true, false, 2},
      {"a tower's arrows are not answered", true, false, false, false, false, 0},
      {"an archer's arrows are not answered", false, false, false, false, true, 0},
      {"a group at a soldier keeps its target", false, true, false, false, false, 0},
      {"a strike outside the group is left to the town", false, false, true, false, false, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    const ECS::Entity target = c.targetIsSoldier ? Enemy(20, 10) : Barracks(20, 10);
    const ECS::Entity near1 = Soldier(16, 10), near2 = Soldier(16, 11), near3 = Soldier(17, 10), far = Soldier(16, 30);
    AI::Group& g = Group({near1, near2, near3, far}, 1);
    g.target = target;
    g.charging = 1;
    const ECS::Entity striker = c.towerStrikes ? Site(kWatchTower, 14, 12, true, true, 2)
                                : c.archer     ? Soldier(15, 10, 2, kArcher)
                                               : Enemy(15, 10);
    if (c.towerStrikes) r.Emplace<C::Health>(striker, C::Health{700, 700, {}});
    const ECS::Entity stranger = Soldier(14, 10);  // in no group: the town's answer is its own matter
    if (c.oneBusy) {
      C::Combat& fight = r.Emplace<C::Combat>(near2);
      fight.state = 2;
      fight.target = Enemy(17, 12);
    }
    census.attacks = {{c.victimOutside ? stranger : near1, striker, At(16, 10), 0}};
    Think();
    const std::set<uint32_t> turned = AttackersOf(striker);
    size_t members = 0;
    for (ECS::Entity e : {near1, near2, near3}) members += turned.count(ECS::RawOf(e));
    EXPECT_EQ(members, c.turned) << c.name;
    EXPECT_FALSE(turned.count(ECS::RawOf(far))) << c.name;
    if (c.oneBusy) EXPECT_FALSE(turned.count(ECS::RawOf(near2))) << c.name;
    EXPECT_EQ(brain.groups.front().target, target) << c.name;
  }
}

// A land group passes over a building it would batter for minutes, whatever its tier, for one it can
// bring down; left with nothing else it takes the slow one rather than stand at home.
TEST_F(Military, ALandGroupPassesOverABuildingItWouldBatterForMinutes) {
  struct Case {
    const char* name;
    int32_t barracksHp;
    bool mill;
    bool takesMill;
    bool monastery = false;  // the slow one a monastery the script asks for first
  };
  const Case cases[] = {
      {"a barracks of minutes gives way to a mill", 60'000, true, true},
      {"a barracks down in moments comes first", 100, true, false},
      {"with nothing else the slow barracks is taken", 60'000, false, false},
      {"a monastery of minutes asked for first is not passed over", 60'000, true, false, true},
  };
  for (const Case& c : cases) {
    Fresh();
    constexpr int32_t kMonastery = 104;
    const ECS::Entity barracks = c.monastery ? Site(kMonastery, 20, 10, true, true, 2) : Barracks(20, 10);
    if (c.monastery) {
      r.Emplace<C::Health>(barracks);
      brain.mind.strategic[AI::Lang::FindStrategic("sn-special-attack-type1")] = 1;
    }
    r.Get<C::Health>(barracks) = C::Health{c.barracksHp, c.barracksHp, {}};
    ECS::Entity mill = ECS::kNull;
    if (c.mill) {
      mill = Site(kMill, 40, 10, true, true, 2);
      r.Emplace<C::Health>(mill, C::Health{100, 100, {}});
    }
    const ECS::Entity a = Soldier(10, 10), b = Soldier(10, 11), d = Soldier(11, 10);
    Group({a, b, d}, 1);
    Think();
    const ECS::Entity want = c.takesMill ? mill : barracks;
    EXPECT_EQ(brain.groups.front().target, want) << c.name;
    EXPECT_EQ(AttackersOf(want), Raw({a, b, d})) << c.name;
  }
}

TEST_F(Military, AFerryWaitsNinetyRoundsToBoardAndTwoHundredFortyToLand) {
  struct Case {
    const char* name;
    int32_t ferry, roundsBefore;
    bool aboard;        // the party sits in the transport
    int32_t ferryAfter;
    bool unloads, disbands;
  };
  const Case cases[] = {
      {"boarding waits up to 90 rounds", 1, 89, false, 1, false, false},
      {"after 90 rounds a party left ashore breaks up", 1, 90, false, 0, false, true},
      {"a party aboard is unloaded at the target", 1, 0, true, 2, true, false},
      {"landing waits", 2, 238, true, 2, false, false},
      {"landing waits up to 240 rounds, the stopped transport sent again on an eighth round", 2, 239, true, 2, true, false},
      {"after 240 rounds the landing is given up", 2, 240, true, 0, false, false},
      {"an empty transport has landed", 2, 5, false, 0, false, false},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 10);
    const ECS::Entity barracks = Barracks(50, 50);
    const ECS::Entity ship = Body(1, At(20, 20), kTransport);
    r.Emplace<C::Health>(ship, C::Health{100, 100, {}});
    census.transports.push_back(ship);
    AI::Group& g = Group({Soldier(15, 15), Soldier(15, 16)}, 1);
    g.charging = 1;
    g.target = barracks;
    g.ferry = c.ferry;
    g.ferryRounds = c.roundsBefore;
    g.transports = {ship};
    const std::vector<ECS::Entity> party = g.members;
    if (c.aboard)
      for (ECS::Entity e : party) PutInside(e, ship);
    brain.attacksAllowed = 1;
    Think();
    const AI::Group& after = brain.groups.front();
    EXPECT_EQ(after.ferry, c.ferryAfter) << c.name;
    EXPECT_EQ(Orders("unload").size(), c.unloads ? 1u : 0u) << c.name;
    if (c.ferryAfter != 0) {
      // Still out on its attack: a ferry under way is never reset to forming.
      EXPECT_EQ(after.state, 1) << c.name;
      EXPECT_EQ(after.charging, 1) << c.name;
      EXPECT_EQ(after.ferryRounds, c.ferry == 1 && c.unloads ? 0 : c.roundsBefore + 1) << c.name;
      EXPECT_EQ(after.members, party) << c.name;
    }
    if (c.unloads) {
      const std::vector<std::string> o = Orders("unload").front();
      EXPECT_EQ(std::stoul(o[0]), ECS::RawOf(ship));
      EXPECT_EQ(std::stoll(o[1]), Fixed32::FromInt(50).raw);
    }
    if (c.disbands) {
      // Both walk to the point 7 tiles from home toward the map's centre (30, 30) and leave the group.
      EXPECT_TRUE(brain.groups.front().members.empty() || brain.groups.front().state == 0) << c.name;
      ASSERT_EQ(Orders("move").size(), 2u) << c.name;
      const std::vector<std::string> o = Orders("move").front();
      const C::Vector2D point{Fixed32::FromRaw(std::stoll(o[1])), Fixed32::FromRaw(std::stoll(o[2]))};
      EXPECT_EQ(point.x.raw, point.y.raw);
      EXPECT_GT(point.x.raw, Fixed32::FromInt(10).raw);
      const Fixed32 d = AI::Economy::Distance(point, At(10, 10));
      EXPECT_LT(std::abs(d.raw - Fixed32::FromInt(7).raw), 1 << 12) << c.name;
      EXPECT_EQ(after.target, ECS::kNull);
      EXPECT_TRUE(after.transports.empty());
    }
    if (c.ferry == 2 && c.ferryAfter == 0) {
      EXPECT_TRUE(after.transports.empty()) << c.name;
      EXPECT_EQ(after.target, ECS::kNull) << c.name;
      // Those still inside a transport no longer count as members.
      if (c.aboard) {
        EXPECT_TRUE(after.members.empty()) << c.name;
      }
    }
  }
}

TEST_F(Military, ALandGroupWhoseOnlyTargetLiesAcrossWaterBoardsTransportsWithRoom) {
  // Water from column 30 on: the barracks on the far side cannot be reached on foot.
  for (int y = 0; y < 60; ++y)
    for (int x = 30; x < 40; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
  grid.WalkabilityChanged();
  Pathfinding::Prepare(grid);
  const ECS::Entity barracks = Barracks(50, 10);
  const ECS::Entity full = Body(1, At(31, 10), kTransport), roomy = Body(1, At(31, 12), kTransport);
  for (ECS::Entity s : {full, roomy}) {
    r.Emplace<C::Health>(s, C::Health{100, 100, {}});
    census.transports.push_back(s);
  }
  const int32_t capacity = ECS::Combat::DefendingRules(r, roomy)->garrison;
  ASSERT_GT(capacity, 1);
  // The first is full already; the second has one seat left.
  for (int i = 0; i < capacity; ++i) PutInside(Soldier(5, 50 + i % 5), full);
  for (int i = 0; i < capacity - 1; ++i) PutInside(Soldier(6, 50 + i % 5), roomy);
  census.military.clear();
  census.idleMilitary.clear();
  AI::Group& g = Group({Soldier(20, 10), Soldier(20, 11), Soldier(21, 10)}, 1);
  const ECS::Entity first = g.members.front();
  const std::vector<ECS::Entity> party = g.members;
  Think();
  const AI::Group& after = brain.groups.front();
  EXPECT_EQ(after.target, barracks);
  EXPECT_EQ(after.transports, (std::vector<ECS::Entity>{roomy}));
  // Those without a seat stay in the group for the transport's next trip.
  EXPECT_EQ(after.members, party);
  EXPECT_EQ(after.spare, Pathfinding::RegionAt(grid, 20, 10, 0) + 1) << "the shore it sets out from";
  EXPECT_EQ(after.ferry, 1);
  EXPECT_EQ(after.charging, 1);
  const auto orders = Orders("garrison");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(std::stoul(orders[0][0]), ECS::RawOf(first));
  EXPECT_EQ(std::stoul(orders[0][1]), ECS::RawOf(roomy));
}

TEST_F(Military, ReachIsTheLeadersRegionAndALeaderOnNoRegionReachesAll) {
  // Water over columns 30 to 39: the barracks beyond it lies on other land.
  for (int y = 0; y < 60; ++y)
    for (int x = 30; x < 40; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
  const ECS::Entity barracks = Barracks(50, 10), near = Barracks(20, 40);
  const ECS::Entity soldier = Soldier(20, 10), boat = Soldier(35, 20, 2);
  grid.SetTerrain(5, 5, Core::TerrainType::DeepWater);
  Pathfinding::Prepare(grid);
  const ECS::Entity adrift = Soldier(5, 5);
  const AI::Turn turn = Turn();
  const auto reaches = [&](ECS::Entity mover, ECS::Entity target) {
    return AI::Military::Reaches(turn, static_cast<uint8_t>(ECS::Navigation::LayerOf(r, grid, mover)),
                                 ECS::Navigation::RegionOf(r, grid, mover), target);
  };
  EXPECT_TRUE(reaches(soldier, near));
  EXPECT_FALSE(reaches(soldier, barracks));
  EXPECT_FALSE(reaches(soldier, boat));
  // The ring round a building counts: a barracks whose own tile is blocked is still reached.
  grid.SetTerrain(20, 40, Core::TerrainType::DeepWater);
  Pathfinding::Prepare(grid);
  EXPECT_TRUE(reaches(soldier, near));
  ASSERT_LT(ECS::Navigation::RegionOf(r, grid, adrift), 0);
  EXPECT_TRUE(reaches(adrift, barracks));
  EXPECT_TRUE(reaches(adrift, boat));
}

// ---- Town defence ---------------------------------------------------------------------------------

TEST_F(Military, TheNearestEnemyInTownIsTheThreatAndTheSmallerEntityWinsATie) {
  TownCentre(30, 30);
  Sn("sn-maximum-town-size", 10);
  Sn("sn-percent-enemy-sighted-response", 100);
  Sn("sn-enemy-sighted-response-distance", 10);
  // Two enemies 5 tiles from home, one farther, one out of town.
  const ECS::Entity a = Enemy(35, 30), b = Enemy(25, 30);
  Enemy(30, 37);
  Enemy(50, 50);
  const ECS::Entity defender = Soldier(31, 31);
  Think();
  const ECS::Entity first = ECS::RawOf(a) < ECS::RawOf(b) ? a : b;
  EXPECT_EQ(brain.threat, first);
  EXPECT_EQ(AttackersOf(first), Raw({defender}));
  // A threat kept while alive within R + 6 tiles, even when another comes nearer.
  const ECS::Entity other = first == a ? b : a;
  r.Get<C::Transform>(first).position = At(30, 45);
  r.Get<C::Transform>(other).position = At(30, 31);
  Clear();
  Think();
  EXPECT_EQ(brain.threat, first);
  r.Get<C::Transform>(first).position = At(30, 47);
  Think();
  EXPECT_EQ(brain.threat, other);
}

TEST_F(Military, AnAttackInTownIsAnsweredByAllAndLaterOutsideAttacksAreLeft) {
  TownCentre(10, 10);
  Sn("sn-maximum-town-size", 8);  // the town threat reaches 8 tiles: the raiders below stand farther
  Sn("sn-percent-enemy-sighted-response", 100);
  Sn("sn-enemy-sighted-response-distance", 100);
  const ECS::Entity victim = Villager(12, 12);
  const ECS::Entity inside = Enemy(40, 40), outside = Enemy(45, 45), before = Enemy(50, 50);
  const ECS::Entity d1 = Soldier(11, 10), d2 = Soldier(12, 10), d3 = Soldier(13, 10);
  census.attacks = {{victim, before, At(30, 30), 0}, {victim, inside, At(12, 12), 1}, {victim, outside, At(30, 30), 0}};
  Think();
  // An attack outside the town before any inside it is answered by those near enough (all here).
  EXPECT_EQ(AttackersOf(before), Raw({d1, d2, d3}));
  // The units already sent are not candidates again; the rest would answer the town attack.
  EXPECT_TRUE(AttackersOf(inside).empty());
  EXPECT_TRUE(AttackersOf(outside).empty());

  Clear();
  census.attacks = {{victim, inside, At(12, 12), 1}, {victim, outside, At(30, 30), 0}, {victim, inside, At(12, 12), 1}};
  Think();
  EXPECT_EQ(AttackersOf(inside), Raw({d1, d2, d3}));
  EXPECT_TRUE(AttackersOf(outside).empty());
  EXPECT_EQ(tap->lines.size(), 3u) << "the attacker named twice is answered once";
}

TEST_F(Military, DefendersOnOtherLandStayOut) {
  // Water over columns 30 to 39: a soldier beyond it cannot walk to the raider.
  for (int y = 0; y < 60; ++y)
    for (int x = 30; x < 40; ++x) grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
  Pathfinding::Prepare(grid);
  TownCentre(10, 10);
  Sn("sn-percent-enemy-sighted-response", 0);  // the town threat sends nobody here
  const ECS::Entity victim = Villager(12, 12);
  const ECS::Entity raider = Enemy(14, 14);
  const ECS::Entity here = Soldier(12, 10), over = Soldier(50, 10);
  census.attacks = {{victim, raider, At(12, 12), 1}};
  Think();
  EXPECT_EQ(AttackersOf(raider), Raw({here}));
  (void)over;
}

TEST_F(Military, HalfTheCandidatesRoundDownForAnAttackAndUpForTheTownThreat) {
  TownCentre(10, 10);
  Sn("sn-maximum-town-size", 8);
  Sn("sn-percent-enemy-sighted-response", 50);
  Sn("sn-enemy-sighted-response-distance", 40);
  const ECS::Entity victim = Villager(30, 30);
  const ECS::Entity raider = Enemy(45, 45);
  const ECS::Entity defender = Soldier(12, 10);
  census.attacks = {{victim, raider, At(30, 30), 0}};
  Think();
  EXPECT_TRUE(AttackersOf(raider).empty()) << "floor(50 x 1 / 100) is 0";
  EXPECT_EQ(brain.threat, ECS::kNull);
  // The same raider inside the town: the threat step sends ceil(50 x 1 / 100) = 1.
  census.attacks.clear();
  r.Get<C::Transform>(raider).position = At(14, 14);
  Think();
  EXPECT_EQ(brain.threat, raider);
  EXPECT_EQ(AttackersOf(raider), Raw({defender}));
}

TEST_F(Military, AlliesAreWarnedOncePerIntervalAndNeverOfNature) {
  struct Case {
    const char* name;
    uint8_t attacker;
    std::vector<int64_t> times;   // thinks, in ms, each reporting one attack
    std::vector<bool> warned;     // whether the ally turned on the attacker at each
  };
  const Case cases[] = {
      {"a second attack 60 s later warns no one", 3, {10'000, 70'000, 130'000}, {true, false, true}},
      {"nature's attack is answered but warns no one", 0, {10'000, 200'000}, {false, false}},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 10);
    Sn("sn-coop-share-attacking", 1);
    Sn("sn-coop-share-attacking-interval", 120);
    ECS::Diplomacy::Table& table = *r.Ctx().Find<ECS::Diplomacy::Table>();
    for (uint8_t p : {2, 4}) table.stance[1][p] = table.stance[p][1] = 0;
    brain.mind.stances[2] = brain.mind.stances[4] = 0;
    brains.shareLeader = 1;
    AI::Brain ally, idle;
    ally.seat = 2;
    ally.attacksAllowed = 1;
    idle.seat = 4;  // an ally whose attacks are not allowed yet is told nothing
    brains.brains = {ally, idle};
    const ECS::Entity victim = Villager(12, 12);
    const ECS::Entity raider = Enemy(14, 14, c.attacker);
    const ECS::Entity defender = Soldier(11, 11);
    for (size_t i = 0; i < c.times.size(); ++i) {
      clock = c.times[i];
      AI::Brain& told = brains.brains[0];
      told.targetPlayer = 0;
      told.groups = {AI::Group{}};
      told.groups[0].size = 5;
      told.groups[0].members = {ECS::kNull, ECS::kNull};
      census.attacks = {{victim, raider, At(12, 12), 1}};
      Clear();
      Think();
      EXPECT_EQ(AttackersOf(raider), Raw({defender})) << c.name << " think " << i;
      EXPECT_EQ(told.targetPlayer, c.warned[i] ? c.attacker : 0) << c.name << " think " << i;
      EXPECT_EQ(told.groups[0].size, c.warned[i] ? 2 : 5) << c.name << " think " << i;
      EXPECT_EQ(brains.brains[1].targetPlayer, 0) << c.name;
    }
    if (c.attacker == 0) {
      EXPECT_EQ(brain.lastShareTime, -1) << c.name;
    }
  }
}

TEST_F(Military, StraySoldiersAreCalledHomeAtMostOnceAMinuteAndNotWhileTheTownIsRaided) {
  TownCentre(10, 10);
  Sn("sn-gather-defense-units", 1);
  Sn("sn-maximum-town-size", 10);
  Sn("sn-percent-enemy-sighted-response", 0);  // the town threat sends nobody here
  const ECS::Entity near = Soldier(15, 10), far = Soldier(30, 30), farther = Soldier(40, 10);
  Sn("sn-number-attack-groups", 0);
  AI::Group& forming = Group({Soldier(50, 50)});  // forming, far away, but in a group: never called
  forming.urgent = 1;
  forming.size = 2;  // one short: it neither sets out nor goes looking for an enemy
  (void)near;
  struct Step {
    int64_t clock;
    bool raid;   // an enemy stands 13 tiles from home (within 10 + 4)
    bool called;
  };
  const Step steps[] = {{0, false, true}, {30'000, false, false}, {59'999, false, false}, {60'000, false, true},
                        {130'000, true, false}, {150'000, false, false}, {190'001, false, true}};
  ECS::Entity raider = ECS::kNull;
  for (const Step& s : steps) {
    clock = s.clock;
    if (s.raid && raider == ECS::kNull) raider = Enemy(23, 10);
    if (!s.raid && raider != ECS::kNull) {
      r.Destroy(raider);
      raider = ECS::kNull;
    }
    Clear();
    Think();
    EXPECT_EQ(Movers(), s.called ? Raw({far, farther}) : std::set<uint32_t>{}) << "at " << s.clock;
    for (const std::vector<std::string>& o : Orders("move")) EXPECT_EQ(std::stoll(o[1]), Fixed32::FromInt(10).raw);
    // They stop where they are (this world takes no steps), idle again.
    for (ECS::Entity e : {far, farther}) r.Remove<C::Path>(e);
  }
}

TEST_F(Military, AnIdleWarBoatStrikesTheNearestEnemyOnItsWaterWithinFourteenTiles) {
  struct Case {
    const char* name;
    int distance;
    bool launched;  // the boat belongs to a boat group that is out on an attack
    bool strikes;
  };
  const Case cases[] = {
      {"an enemy boat 10 tiles off", 10, false, true},
      {"an enemy boat 14 tiles off", 14, false, true},
      {"an enemy boat 15 tiles off", 15, false, false},
      {"a boat of a launched group keeps to its group", 10, true, false},
  };
  for (const Case& c : cases) {
    Fresh();
    WaterColumns(20, 60);  // water from column 20 on
    Sn("sn-number-boat-attack-groups", 1);
    Sn("sn-minimum-boat-attack-group-size", 2);
    Sn("sn-maximum-boat-attack-group-size", 2);
    Sn("sn-initial-attack-delay-type", 4);  // a launched group waits where it is
    const ECS::Entity boat = Soldier(30, 30, 1, kGalleyUnit);
    census.warBoats.push_back(boat);
    ASSERT_GE(ECS::Navigation::RegionOf(r, grid, boat), 0);
    const ECS::Entity foe = Soldier(30 + c.distance, 30, 2, kGalleyUnit);
    Soldier(18, 30, 2);  // an enemy ashore 12 tiles off, out of the boat's water
    if (c.launched) {
      AI::Group g;
      g.members = {boat};
      g.size = 1;
      g.state = 1;
      brain.boatGroups.push_back(g);
    }
    Think();
    EXPECT_EQ(AttackersOf(foe), c.strikes ? Raw({boat}) : std::set<uint32_t>{}) << c.name;
    EXPECT_LE(Orders("attack").size(), c.strikes ? 1u : 0u) << c.name;
  }
}

// ---- Whole matches --------------------------------------------------------------------------------

// The sim steps 16 ms at a time; the planner thinks once a second with a fresh census.
class Match : public Military {
public:
  ECS::Entity Spawn(int32_t unit, uint8_t owner, int x, int y) { return ECS::Units::Spawn(r, unit, owner, At(x, y)); }
  void Seconds(int seconds, const std::function<bool()>& done = {}) {
    for (int s = 0; s < seconds; ++s) {
      census = AI::Take(r, 1);
      AI::Prune(r, census);
      clock += 1000;
      Think();
      for (int i = 0; i < 62; ++i) sim->Update(16);
      if (done && done()) return;
    }
  }
};

TEST_F(Match, APartyIsFerriedToTheOtherIslandAndLands) {
  TwoIslands();
  const ECS::Entity barracks = Barracks(50, 30);
  const ECS::Entity ship = Spawn(kTransport, 1, 22, 30);
  ASSERT_NE(ship, ECS::kNull);
  ASSERT_GE(ECS::Navigation::RegionOf(r, grid, ship), 0) << "the transport floats";
  std::vector<ECS::Entity> party;
  for (int i = 0; i < 3; ++i) party.push_back(Spawn(kMilitia, 1, 21, 29 + i));  // on the shore beside it
  brain.attacksAllowed = 1;
  Group(party, 1);
  Seconds(1);
  // The planner boards the whole party into the idle transport.
  ASSERT_EQ(brain.groups.front().ferry, 1);
  EXPECT_EQ(brain.groups.front().target, barracks);
  ASSERT_EQ(Orders("garrison").size(), 3u);
  for (const std::vector<std::string>& o : Orders("garrison")) EXPECT_EQ(std::stoul(o[1]), ECS::RawOf(ship));
  // The step walks them in from the shore; from here on the planner and the whole step carry them over.
  const auto aboard = [&] {
    return std::all_of(party.begin(), party.end(), [&](ECS::Entity e) {
      const C::Garrisoned* in = r.TryGet<C::Garrisoned>(e);
      return in && in->holder == ship;
    });
  };
  Seconds(10, aboard);
  ASSERT_TRUE(aboard()) << "the party boards from the shore within 10 s";
  bool unloaded = false;
  Seconds(150, [&] {
    unloaded |= !Orders("unload").empty();
    return brain.groups.empty() || (brain.groups.front().ferry == 0 && unloaded);
  });
  ASSERT_FALSE(brain.groups.empty()) << "the group afloat, off the census, is kept";
  EXPECT_TRUE(unloaded);
  ASSERT_EQ(brain.groups.front().ferry, 0) << "landed within 150 s";
  const int eastIsland = Pathfinding::RegionAt(grid, 45, 30, 0);
  ASSERT_NE(eastIsland, Pathfinding::RegionAt(grid, 10, 30, 0));
  for (ECS::Entity e : party) {
    ASSERT_TRUE(r.Has<C::Transform>(e)) << "ashore";
    EXPECT_EQ(ECS::Navigation::RegionOf(r, grid, e), eastIsland);
  }
  // Landed, the group sets out again and, the barracks now within reach, charges it.
  Clear();
  Seconds(5);
  EXPECT_EQ(brain.groups.front().target, barracks);
  EXPECT_EQ(AttackersOf(barracks).size(), 3u);
}

TEST_F(Match, AComputerSeatAttackedByAScriptedGroupAnswersWithItsDefenders) {
  // Through the whole think: the news of the attack, then the planner.
  setup.players[1].computer = 1;
  ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
  testing::internal::CaptureStderr();
  AI::Setup(r, setup, {});
  testing::internal::GetCapturedStderr();
  AI::Brains& all = *r.Ctx().Find<AI::Brains>();
  ASSERT_EQ(all.brains.size(), 1u);
  all.brains[0].mind.strategic[static_cast<size_t>(FindStrategic("sn-number-attack-groups"))] = 0;
  r.Emplace<C::Health>(Site(kTownCentre, 10, 10), C::Health{600, 600, {}});
  const ECS::Entity victim = Spawn(kVillager, 1, 14, 14);
  std::vector<ECS::Entity> defenders;
  for (int i = 0; i < 3; ++i) defenders.push_back(Spawn(kMilitia, 1, 8, 16 + i));
  std::vector<ECS::Entity> raiders;
  for (int i = 0; i < 2; ++i) raiders.push_back(Spawn(kMilitia, 2, 24, 14 + i));
  for (ECS::Entity e : raiders) ECS::Orders::Execute(r, grid, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(victim), 2});
  for (int i = 0; i < 62 * 30; ++i) sim->Update(16);
  std::set<uint32_t> answered;
  for (size_t i = 0; i < tap->lines.size(); ++i) {
    const std::vector<std::string> w = Words(tap->lines[i]);
    if (tap->seats[i] == 1 && w.size() > 4 && w[2] == "attack")
      for (ECS::Entity raider : raiders)
        if (std::stoul(w[4]) == ECS::RawOf(raider)) answered.insert(static_cast<uint32_t>(std::stoul(w[3])));
  }
  std::set<uint32_t> all3;
  for (ECS::Entity d : defenders) all3.insert(ECS::RawOf(d));
  EXPECT_EQ(answered, all3);
  // And they fight: each defender closes on or has struck a raider.
  int engaged = 0;
  for (ECS::Entity d : defenders) {
    const C::Combat* c = r.TryGet<C::Combat>(d);
    const bool raidOver = !ECS::Combat::Alive(r, raiders[0]) && !ECS::Combat::Alive(r, raiders[1]);
    engaged += c && (c->target == raiders[0] || c->target == raiders[1] || raidOver) ? 1 : 0;
  }
  EXPECT_EQ(engaged, 3);
}

} // namespace
} // namespace PlanTest
