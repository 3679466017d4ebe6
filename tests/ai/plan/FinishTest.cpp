// Finishing a beaten side: what a group with no enemy in sight does, the soldiers spread over what the
// beaten side holds, the crossing left to the navy, and the spare villagers that help raze.
#include "tests/ai/plan/MilitaryWorld.h"

namespace PlanTest {
namespace {

using Core::Fixed32;

// A gathered group that knows no enemy: an ordinary one waits at home, an attack-now party walks to the
// point across the map from its home, and a beaten enemy's last building (before its units, its walls
// never) is walked to by any group; a side with soldiers left, or a working town centre, is not beaten.
TEST_F(Military, AGroupKnowingNoEnemyWaitsSearchesOrHuntsABeatenSide) {
  struct Case {
    const char* name;
    bool urgent;
    int enemySoldiers;  // player 2's, out of sight at (20, 40)
    bool enemyCentre;   // player 2 keeps a town centre with a villager in it
    int toX, toY;       // where the group walks; -1: nowhere
  };
  const Case cases[] = {
      {"an ordinary group waits: a side with three soldiers is not beaten", false, 3, false, -1, -1},
      {"an attack-now party searches across the map", true, 3, false, 59 - 10, 59 - 12},
      {"a beaten side's building is hunted before its soldier", false, 1, false, 40, 44},
      {"a working town centre is not beaten", false, 0, true, -1, -1},
  };
  for (const Case& c : cases) {
    Fresh();
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);  // nothing of the enemy known
    TownCentre(10, 12);
    const ECS::Entity a = Soldier(10, 10), b = Soldier(11, 10);
    for (int i = 0; i < c.enemySoldiers; ++i) Enemy(20 + i, 40);
    Barracks(40, 44);
    // Nearer, but no wall keeps a side in the game, nor a plan no builder began (no blow reaches it).
    r.Emplace<C::Health>(Site(kPalisade, 14, 14, true, true, 2), C::Health{100, 100, {}});
    r.Emplace<C::Health>(Site(kHouse, 16, 18, false, true, 2), C::Health{1, 550, {}});
    if (c.enemyCentre) {
      r.Emplace<C::Health>(Site(kTownCentre, 50, 50, true, true, 2), C::Health{2400, 2400, {}});
      Villager(52, 52, 0, 2);
    }
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
    Group({a, b}).urgent = c.urgent ? 1 : 0;
    Clear();
    Think();
    const std::vector<std::vector<std::string>> moves = Orders("move");
    if (c.toX < 0) {
      EXPECT_TRUE(moves.empty()) << c.name;
      EXPECT_EQ(brain.groups.front().state, 0) << c.name;
      continue;
    }
    ASSERT_EQ(moves.size(), 2u) << c.name;
    for (const std::vector<std::string>& m : moves) {
      EXPECT_EQ(std::stoll(m[1]), Fixed32::FromInt(c.toX).raw) << c.name;
      EXPECT_EQ(std::stoll(m[2]), Fixed32::FromInt(c.toY).raw) << c.name;
    }
    EXPECT_EQ(brain.groups.front().state, 2) << c.name;
  }
}

// A side left without an army is finished by an army of ten or more: every soldier strikes the nearest
// thing it keeps that the conquest rule counts and still wants men (a building those who would raze it
// in 40 seconds, a villager one), never a bare plan, a field or a wall while there is something else. A
// side with a third of the seat's army or more, or a small army, is left to the groups.
TEST_F(Military, ABeatenSideIsRazedNearestFirstBySoldiersSpreadOverWhatItHolds) {
  struct Case {
    const char* name;
    int ours;           // militia of the seat, in rows of ten from (10, 10)
    int enemySoldiers;  // player 2's, at (50, 50)
    bool enemyCentre;   // player 2 keeps a town centre with a villager in it, at (30, 40)
    bool finishes;
    int enemyScouts = 0;  // its scout riders, at (50, 52)
    int enemyRams = 0;    // at (50, 54)
    bool atOurTown = false;  // the scouts and rams stand by the seat's town centre instead, from (14, 2) and (14, 4)
  };
  const Case cases[] = {
      {"no army and no town centre against ten", 10, 0, false, true},
      {"no army against four: the groups go on", 4, 0, false, false},
      {"three soldiers against ten", 10, 3, false, false},
      {"a town centre at work against ten", 10, 0, true, true},
      {"three soldiers against twenty", 20, 3, false, true},
      {"four soldiers against twenty: a fifth of its army", 20, 4, false, true},
      {"five soldiers against twenty", 20, 5, false, false},
      {"two soldiers and the scout against ten", 10, 2, false, true, 1},
      {"two soldiers and two riders against ten: one is the scout", 10, 2, false, false, 2},
      {"three soldiers and the scout against ten", 10, 3, false, false, 1},
      {"two soldiers and three rams against ten", 10, 2, false, true, 0, 3},
      {"a soldier, the scout and two rams against ten", 10, 1, false, true, 1, 2},
      {"two soldiers and the scout at our town: an attack", 10, 2, false, false, 1, 0, true},
      {"two soldiers and a ram at our town: an attack", 10, 2, false, false, 0, 1, true},
      {"no army but three rams at our town: an attack", 10, 0, false, false, 0, 3, true},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < c.ours; ++i) mine.push_back(Soldier(10 + i % 10, 10 + i / 10));
    for (int i = 0; i < c.enemySoldiers; ++i) Enemy(50 + i, 50);
    const int x = c.atOurTown ? 14 : 50, y = c.atOurTown ? 2 : 52;
    for (int i = 0; i < c.enemyScouts; ++i) Soldier(x + i, y, 2, kScoutRider);
    for (int i = 0; i < c.enemyRams; ++i) Soldier(x + i, y + 2, 2, kRam);
    // Six militia raze 480 hit points in 40 seconds, two 160.
    const ECS::Entity house = Site(kHouse, 16, 13, true, true, 2), barracks = Site(kBarracks, 30, 13, true, true, 2);
    r.Emplace<C::Health>(house, C::Health{480, 550, {}});
    r.Emplace<C::Health>(barracks, C::Health{160, 1200, {}});
    const ECS::Entity first = Villager(40, 30, 0, 2), second = Villager(44, 30, 0, 2);
    // Nearer still, none of which keeps a side in the game while something else stands.
    const ECS::Entity plan = Site(kHouse, 12, 14, false, true, 2);
    r.Emplace<C::Health>(plan, C::Health{1, 550, {}});
    r.Get<C::Building>(plan).footprintHeld = 0;
    // (A soldier standing still right by a wall piece in his way strikes it: none stands by this one.)
    const ECS::Entity wall = Site(kPalisade, 14, 13, true, true, 2), field = Site(kFarm, 11, 13, true, true, 2);
    r.Emplace<C::Health>(wall, C::Health{250, 250, {}});
    r.Emplace<C::Health>(field, C::Health{480, 480, {}});
    ECS::Entity centre = ECS::kNull;
    if (c.enemyCentre) {
      centre = Site(kTownCentre, 30, 40, true, true, 2);
      r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
      Villager(33, 40, 0, 2);
    }
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
    Group({mine.front()});
    Clear();
    AI::Turn turn = Turn();
    EXPECT_EQ(AI::Military::Finish(turn), c.finishes) << c.name;
    if (!c.finishes) {
      EXPECT_TRUE(Orders("attack").empty()) << c.name;
      EXPECT_EQ(brain.groups.size(), 1u) << c.name;
      continue;
    }
    EXPECT_TRUE(brain.groups.empty()) << c.name << ": the groups did not give way";
    for (ECS::Entity e : {plan, wall, field}) EXPECT_TRUE(AttackersOf(e).empty()) << c.name;
    EXPECT_EQ(Orders("attack").size(), mine.size()) << c.name << ": a soldier was left standing, or ordered twice";
    if (c.enemyCentre) {
      EXPECT_FALSE(AttackersOf(centre).empty()) << c.name;
    } else if (c.enemySoldiers == 0) {
      EXPECT_EQ(AttackersOf(house), Raw({mine[0], mine[1], mine[2], mine[3], mine[4], mine[5]})) << c.name;
      EXPECT_EQ(AttackersOf(barracks), Raw({mine[6], mine[7]})) << c.name;
      EXPECT_EQ(AttackersOf(first), Raw({mine[8]})) << c.name;
      EXPECT_EQ(AttackersOf(second), Raw({mine[9]})) << c.name;
    }
  }
}

// A beaten side whose every building lies over water is left to the crossing: the groups stay to be
// ferried; one house on the soldiers' own shore is razed at once. Once some are over, those left at
// home board the transport as a new crossing while the ones over raze; those a crossing under way has
// landed raze while it fetches the rest.
TEST_F(Military, ABeatenSideOverWaterIsLeftToTheCrossing) {
  struct Case {
    const char* name;
    bool houseAshore;
    int over;  // soldiers already on the far island
    bool transport;
    bool ferrying;  // those over and those at home are one crossing still under way
    int rams = 0;   // the beaten side's, on its island: away from our town but not on our land
  };
  const Case cases[] = {
      {"all over water", false, 0, true, false},
      {"a house ashore", true, 0, true, false},
      {"a house ashore, three rams over the water", true, 0, true, false, 3},
      {"five over, ten at home, a transport", false, 5, true, false},
      {"five over, ten at home, no transport", false, 5, false, false},
      {"a crossing under way, ten over", false, 10, true, true},
  };
  for (const Case& c : cases) {
    Fresh();
    TwoIslands();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine, across;
    for (int i = 0; i < 10; ++i) mine.push_back(Soldier(10 + i, 10));
    for (int i = 0; i < c.over; ++i) across.push_back(Soldier(42 + i, 20));
    const ECS::Entity over = Site(kHouse, 45, 13, true, true, 2);
    r.Emplace<C::Health>(over, C::Health{550, 550, {}});
    const ECS::Entity theirs = Villager(48, 30, 0, 2);
    for (int i = 0; i < c.rams; ++i) Soldier(44 + i, 24, 2, kRam);
    ECS::Entity ashore = ECS::kNull;
    if (c.houseAshore) {
      ashore = Site(kHouse, 16, 13, true, true, 2);
      r.Emplace<C::Health>(ashore, C::Health{550, 550, {}});
    }
    ECS::Entity ship = ECS::kNull;
    if (c.transport) {
      ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 10));
      ASSERT_NE(ship, ECS::kNull) << c.name;
      census.transports = {ship};
    }
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    for (int p = 1; p <= 4; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
    if (c.ferrying) {
      AI::Group& g = Group(mine, 1);
      g.members.insert(g.members.end(), across.begin(), across.end());
      g.charging = 1;
      g.target = over;
      g.transports = {ship};
      g.ferry = 2;
      g.spare = Pathfinding::RegionAt(grid, 10, 10, 0) + 1;
    } else {
      Group({mine.front()});
    }
    Clear();
    AI::Turn turn = Turn();
    if (c.rams > 0) {
      EXPECT_FALSE(AI::Military::Finish(turn)) << c.name << ": a side with rams over the water is not beaten";
      EXPECT_TRUE(Orders("attack").empty()) << c.name;
      continue;
    }
    EXPECT_EQ(AI::Military::Finish(turn), c.houseAshore || c.over > 0) << c.name;
    if (c.ferrying) {
      std::set<uint32_t> acrossRaw;
      for (ECS::Entity e : across) acrossRaw.insert(ECS::RawOf(e));
      std::set<uint32_t> struck = AttackersOf(over);
      for (uint32_t e : AttackersOf(theirs)) struck.insert(e);
      EXPECT_EQ(struck, acrossRaw) << c.name << ": those landed strike what is left";
      EXPECT_EQ(Orders("attack").size(), across.size()) << c.name << ": one at home was sent";
      ASSERT_EQ(brain.groups.size(), 1u) << c.name << ": the crossing goes on, and no second one";
      EXPECT_EQ(brain.groups.front().ferry, 2) << c.name;
    } else if (c.houseAshore) {
      EXPECT_EQ(AttackersOf(ashore).size(), mine.size()) << c.name;
      EXPECT_TRUE(AttackersOf(over).empty()) << c.name;
    } else if (c.over == 0) {
      EXPECT_TRUE(Orders("attack").empty()) << c.name << ": soldiers sent at what they cannot reach";
      EXPECT_EQ(brain.groups.size(), 1u) << c.name << ": the group was taken from the crossing";
    } else {
      std::set<uint32_t> acrossRaw;
      for (ECS::Entity e : across) acrossRaw.insert(ECS::RawOf(e));
      EXPECT_EQ(AttackersOf(over), acrossRaw) << c.name << ": those over raze";
      ASSERT_EQ(brain.groups.size(), c.transport ? 1u : 0u) << c.name;
      if (!c.transport) continue;
      const AI::Group& g = brain.groups.front();
      EXPECT_EQ(g.ferry, 1) << c.name;
      EXPECT_EQ(g.members.size(), mine.size()) << c.name << ": those at home cross";
      EXPECT_EQ(g.target, over) << c.name;
      EXPECT_EQ(Orders("garrison").size(), 5u) << c.name << ": the transport's five seats";
    }
  }
}

// A beaten side left with war boats alone keeps its game open: shooters on the shore are sent at one
// they can reach from it, hand-to-hand soldiers and boats out at sea are left to the navy, a fishing
// ship (which the conquest rule does not count) is no mark, and while anything else is left the boats
// are the ferries' war.
TEST_F(Military, ABeatenSidesLastWarBoatByTheShoreIsShotFromIt) {
  struct Case {
    const char* name;
    int32_t unit;    // our ten soldiers'
    int galleyX;     // player 2's war galley, at row 30 (the water is columns 22 to 37)
    bool houseOver;  // player 2 keeps a house over the water too
    bool finishes;
  };
  const Case cases[] = {
      {"archers, a galley by our shore", kArcher, 22, false, true},
      {"archers, a galley two tiles off it", kArcher, 23, false, true},
      {"archers, a galley out at sea", kArcher, 30, false, false},
      {"militia, a galley by our shore", kMilitia, 22, false, false},
      {"archers, a galley by our shore and a house over the water", kArcher, 22, true, false},
  };
  for (const Case& c : cases) {
    Fresh();
    TwoIslands();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < 10; ++i) mine.push_back(Soldier(10 + i, 10, 1, c.unit));
    const ECS::Entity galley = Soldier(c.galleyX, 30, 2, kGalleyUnit);
    const ECS::Entity fishing = Body(2, At(22, 12), 13);  // nearer, and uncounted
    if (c.houseOver) r.Emplace<C::Health>(Site(kHouse, 45, 13, true, true, 2), C::Health{550, 550, {}});
    Group({mine.front()});
    AI::Turn turn = BothInPlay(40);
    EXPECT_EQ(AI::Military::Finish(turn), c.finishes) << c.name;
    EXPECT_TRUE(AttackersOf(fishing).empty()) << c.name;
    if (!c.finishes) {
      EXPECT_TRUE(Orders("attack").empty()) << c.name;
      EXPECT_EQ(brain.groups.size(), 1u) << c.name;
      continue;
    }
    EXPECT_EQ(AttackersOf(galley).size(), mine.size()) << c.name;
  }
}

// A town at its population limit, or grown to forty villagers once the beaten side's centre has fallen,
// sends the villagers past twenty to raze its buildings, but none within reach of what still shoots,
// nor at its men; a smaller town below the limit keeps them all at work.
TEST_F(Military, AtItsLimitATownsSpareVillagersRazeWhatNoTowerCovers) {
  struct Case {
    const char* name;
    int used;  // of a limit of 75
    int villagers;
    bool centre;  // the beaten side's town centre stands
    size_t razing;
  };
  const Case cases[] = {
      {"at the limit, three past twenty", 75, 23, true, 3},
      {"three short of the limit", 72, 23, true, 3},
      {"four short of the limit", 71, 23, true, 0},
      {"at the limit with twenty", 75, 20, true, 0},
      {"forty-four villagers below the limit, the centre standing", 60, 44, true, 0},
      {"thirty-nine villagers below the limit, the centre fallen", 60, 39, false, 0},
      {"forty villagers below the limit, the centre fallen", 60, 40, false, 20},
      {"forty-four villagers below the limit, the centre fallen", 60, 44, false, 24},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < 10; ++i) mine.push_back(Soldier(10 + i, 10));
    std::vector<ECS::Entity> hands;
    for (int i = 0; i < c.villagers; ++i) hands.push_back(Villager(10 + i % 10, 16 + i / 10, 1));
    // The far house lies well out of the town centre's reach; the near one and the centre do not.
    const ECS::Entity far = Site(kHouse, 20, 30, true, true, 2), near = Site(kHouse, 44, 42, true, true, 2);
    FarWall();  // walled: twenty kept at work (an open town, below)
    const ECS::Entity centre = Site(kTownCentre, 44, 46, true, true, 2);
    r.Emplace<C::Health>(far, C::Health{550, 550, {}});
    r.Emplace<C::Health>(near, C::Health{550, 550, {}});
    r.Emplace<C::Health>(centre, C::Health{c.centre ? 2400 : 0, 2400, {}});
    const ECS::Entity theirs = Villager(24, 30, 0, 2);
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
    census.populationUsed = c.used;
    census.populationLimit = 75;
    Clear();
    AI::Turn turn = Turn();
    ASSERT_TRUE(AI::Military::Finish(turn)) << c.name;
    std::set<uint32_t> villagers;
    for (ECS::Entity v : hands) villagers.insert(ECS::RawOf(v));
    std::set<uint32_t> sent;
    for (ECS::Entity e : {far, near, centre, theirs})
      for (uint32_t a : AttackersOf(e))
        if (villagers.count(a)) sent.insert(a);
    EXPECT_EQ(sent.size(), c.razing) << c.name;
    for (ECS::Entity e : {c.centre ? near : theirs, centre, theirs})
      for (uint32_t a : AttackersOf(e))
        EXPECT_EQ(villagers.count(a), 0u) << c.name << ": a villager went into reach, or at a man";
    EXPECT_EQ(Orders("attack").size(), mine.size() + c.razing) << c.name;
  }
}

// While towers keep our spare villagers off what they would raze, the soldiers go at the towers first,
// nearest first, as many as would bring each down in forty seconds, the rest nearest first at what is
// left; with no hands to spare they go nearest first, towers or not (the open house wants seven).
TEST_F(Military, SoldiersTakeFirstTheTowersThatKeepOurVillagersOff) {
  struct Case {
    const char* name;
    int villagers;
    size_t atTowers;  // soldiers sent at the two towers
  };
  const Case cases[] = {
      {"thirty villagers, twenty of them to spare", 30, 10},
      {"ten villagers, none to spare", 10, 3},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < 10; ++i) mine.push_back(Soldier(10 + i, 10));
    for (int i = 0; i < c.villagers; ++i) Villager(10 + i % 10, 12 + i / 10, 1);
    // The house nearest the soldiers lies out of the towers' reach; the other stands under them.
    const ECS::Entity open = Site(kHouse, 20, 16, true, true, 2), covered = Site(kHouse, 43, 44, true, true, 2);
    const ECS::Entity towers[] = {Site(kWatchTower, 40, 40, true, true, 2), Site(kWatchTower, 46, 40, true, true, 2)};
    r.Emplace<C::Health>(open, C::Health{550, 550, {}});
    r.Emplace<C::Health>(covered, C::Health{550, 550, {}});
    for (ECS::Entity t : towers) r.Emplace<C::Health>(t, C::Health{700, 700, {}});
    FarWall();
    AI::Turn turn = BothInPlay(60);
    ASSERT_TRUE(AI::Military::Finish(turn)) << c.name;
    size_t atTowers = 0, atOpen = 0;
    for (ECS::Entity e : mine) {
      for (ECS::Entity t : towers) atTowers += AttackersOf(t).count(ECS::RawOf(e));
      atOpen += AttackersOf(open).count(ECS::RawOf(e));
    }
    EXPECT_EQ(atTowers, c.atTowers) << c.name;
    EXPECT_EQ(atOpen, mine.size() - c.atTowers) << c.name;
  }
}

// Below the limit the villagers past twenty help too when the soldiers' blows alone would take over four
// minutes to raze what stands (archers against a town), and take the shooting centre itself when it is
// empty and they would bring it down within a minute and a half; what else it covers stays the soldiers'.
TEST_F(Military, VillagersHelpSoldiersThatBarelyScratchATownAndStormAnEmptyCentre) {
  struct Case {
    const char* name;
    int32_t soldier;
    int villagers;
    bool garrisoned;  // one of the beaten side's villagers shelters in its centre
    bool tower;       // a watch tower stands far from both, a second thing that shoots
    size_t razing, atCentre;  // the house wants six beside the archers' arrows, the centre the rest
  };
  const Case cases[] = {
      {"militia raze it in three minutes: no help", kMilitia, 40, false, false, 0, 0},
      {"archers, twenty spare: the house and the centre", kArcher, 40, false, false, 20, 14},
      {"archers, the centre manned: the house only", kArcher, 40, true, false, 20, 0},
      {"archers, a tower still stands: the house only", kArcher, 40, false, true, 20, 0},
      {"archers, ten spare: too few to storm the centre", kArcher, 30, false, false, 10, 0},
      {"archers, twenty villagers: none spare", kArcher, 20, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    for (int i = 0; i < 10; ++i) Soldier(10 + i, 10, 1, c.soldier);
    std::set<uint32_t> villagers;
    for (int i = 0; i < c.villagers; ++i) villagers.insert(ECS::RawOf(Villager(10 + i % 10, 16 + i / 10, 1)));
    const ECS::Entity far = Site(kHouse, 20, 30, true, true, 2), near = Site(kHouse, 44, 42, true, true, 2);
    FarWall();  // walled: twenty kept at work (an open town, below)
    const ECS::Entity centre = Site(kTownCentre, 44, 46, true, true, 2);
    r.Emplace<C::Health>(far, C::Health{550, 550, {}});
    r.Emplace<C::Health>(near, C::Health{550, 550, {}});
    r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
    // One hand of its own left in any case, sheltering where no one strikes it: a side with no one at
    // all is razed by more (below).
    PutInside(Villager(44, 50, 0, 2), c.garrisoned ? centre : far);
    if (c.tower) r.Emplace<C::Health>(Site(kWatchTower, 8, 50, true, true, 2), C::Health{1020, 1020, {}});
    AI::Turn turn = BothInPlay(50);
    ASSERT_TRUE(AI::Military::Finish(turn)) << c.name;
    size_t sent = 0, atCentre = 0;
    for (ECS::Entity e : {far, near, centre})
      for (uint32_t a : AttackersOf(e)) {
        sent += villagers.count(a);
        if (e == centre) atCentre += villagers.count(a);
        if (e == near) EXPECT_EQ(villagers.count(a), 0u) << c.name << ": a villager went at what the centre covers";
      }
    EXPECT_EQ(sent, c.razing) << c.name;
    EXPECT_EQ(atCentre, c.atCentre) << c.name;
  }
}

// A side without a single fighter and ten hands or fewer (one of them manning its centre) is finished
// as soon as two soldiers stand: the villagers past twenty raze what the centre does not cover, the
// soldiers take its men. With more hands, up to half our villagers, the soldiers take them alone (ours
// would meet theirs), but not past a second thing that shoots. A fighter of its own, more hands still,
// no villager to spare, or nothing out of the centre's reach for the villagers leave the few soldiers
// to their group. A side still in the first age when ours is past it, no wall round it (a rusher beaten
// at its own strike), has its hands taken by the few soldiers alone, however many and however few ours.
TEST_F(Military, AFewSoldiersAndTheSpareVillagersFinishASideWithoutAFighter) {
  struct Case {
    const char* name;
    int ours;       // archers
    int villagers;  // the seat's
    int fighters;   // the beaten side's militia
    int outside;    // its villagers out of its centre
    bool covered;   // its only house stands under the centre
    bool finishes;
    int razing;     // our villagers sent at the house
    bool tower = false;  // a watch tower of its stands far off
    int32_t ourAge = 0, theirAge = 0;
    bool walled = true;  // a piece of its wall stands far off
  };
  const Case cases[] = {
      {"four archers, ten villagers spare", 4, 30, 0, 2, false, true, 10},
      {"two archers", 2, 30, 0, 2, false, true, 10},
      {"one archer", 1, 30, 0, 2, false, false, 0},
      {"one militiaman left to it", 4, 30, 1, 2, false, false, 0},
      {"ten hands", 4, 30, 0, 9, false, true, 10},
      {"eleven hands: the archers take them alone", 4, 30, 0, 10, false, true, 0},
      {"fifteen hands, half our thirty", 4, 30, 0, 14, false, true, 0},
      {"sixteen hands", 4, 30, 0, 15, false, false, 0},
      {"twenty villagers: none spare", 4, 20, 0, 2, false, false, 0},
      {"nothing out of the manned centre's reach", 4, 30, 0, 2, true, false, 0},
      {"eleven hands under the manned centre: the archers still go", 4, 30, 0, 10, true, true, 0},
      {"eleven hands and a tower beside the centre: the group stays", 4, 30, 0, 10, false, false, 0, true},
      {"ten hands and a tower: the villagers raze what it does not cover", 4, 30, 0, 9, false, true, 10, true},
      {"sixteen hands in the first age, ours in the second: the archers take them", 4, 30, 0, 15, false, true, 0, false, 1, 0, false},
      {"sixteen hands in the first age behind a wall: the group stays", 4, 30, 0, 15, false, false, 0, false, 1, 0, true},
      {"sixteen hands, both in the second age", 4, 30, 0, 15, false, false, 0, false, 1, 1, false},
      {"sixteen hands, both in the first age", 4, 30, 0, 15, false, false, 0, false, 0, 0, false},
      {"sixteen hands in the first age, ten of ours: the archers still go", 4, 10, 0, 15, false, true, 0, false, 1, 0, false},
      {"sixteen hands in the first age and a tower: the group stays", 4, 30, 0, 15, false, false, 0, true, 1, 0, false},
      {"one militiaman in the first age: the group stays", 4, 30, 1, 15, false, false, 0, false, 1, 0, false},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < c.ours; ++i) mine.push_back(Soldier(10 + i, 10, 1, kArcher));
    std::set<uint32_t> villagers;
    for (int i = 0; i < c.villagers; ++i) villagers.insert(ECS::RawOf(Villager(10 + i % 10, 16 + i / 10, 1)));
    for (int i = 0; i < c.fighters; ++i) Enemy(50 + i, 20);
    const ECS::Entity house = Site(kHouse, c.covered ? 44 : 20, c.covered ? 42 : 30, true, true, 2);
    if (c.walled) FarWall();
    const ECS::Entity centre = Site(kTownCentre, 44, 46, true, true, 2);
    r.Emplace<C::Health>(house, C::Health{550, 550, {}});
    r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
    PutInside(Villager(44, 50, 0, 2), centre);
    for (int i = 0; i < c.outside; ++i) Villager(30 + i, 54, 0, 2);
    if (c.tower) r.Emplace<C::Health>(Site(kWatchTower, 8, 50, true, true, 2), C::Health{1020, 1020, {}});
    Group(mine);
    AI::Turn turn = BothInPlay(40);
    census.age = c.ourAge;
    brains.world.players[2].age = c.theirAge;
    EXPECT_EQ(AI::Military::Finish(turn), c.finishes) << c.name;
    if (!c.finishes) {
      EXPECT_TRUE(Orders("attack").empty()) << c.name;
      EXPECT_EQ(brain.groups.size(), 1u) << c.name << ": the group was broken up";
      continue;
    }
    EXPECT_TRUE(brain.groups.empty()) << c.name;
    size_t atHouse = 0;
    for (uint32_t a : AttackersOf(house)) atHouse += villagers.count(a);
    EXPECT_EQ(atHouse, size_t(c.razing)) << c.name << ": the spare villagers did not all go";
    for (uint32_t a : AttackersOf(centre)) EXPECT_EQ(villagers.count(a), 0u) << c.name << ": a villager stormed a manned centre";
    EXPECT_EQ(Orders("attack").size(), mine.size() + size_t(c.razing)) << c.name;
    if (c.razing == 0) EXPECT_TRUE(AttackersOf(house).empty() && AttackersOf(centre).empty()) << c.name << ": an archer left the men";
  }
}

// A beaten side with no one left to rebuild (no fighter, no villager: an empty centre and a house) is
// razed by every villager past ten, whether the soldiers are a few or an army that would raze it alone;
// one hand of its own left keeps twenty at work, and an army that razes fast then wants no help.
TEST_F(Military, ASideWithNoOneLeftIsRazedByTheVillagersPastTen) {
  struct Case {
    const char* name;
    int32_t soldier;
    int soldiers, villagers, hands;  // ours, ours, the beaten side's out by its house
    bool finishes;
    size_t razing;  // our villagers sent at its buildings
  };
  const Case cases[] = {
      {"four archers, no one left: twenty of thirty", kArcher, 4, 30, 0, true, 20},
      {"four archers, one hand left: ten of thirty", kArcher, 4, 30, 1, true, 10},
      {"ten militia, no one left: twenty of thirty", kMilitia, 10, 30, 0, true, 20},
      {"ten militia, one hand left: they raze it alone", kMilitia, 10, 30, 1, true, 0},
      {"four archers, no one left: five of fifteen", kArcher, 4, 15, 0, true, 5},
      {"four archers, ten villagers: the group stays", kArcher, 4, 10, 0, false, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < c.soldiers; ++i) mine.push_back(Soldier(10 + i, 10, 1, c.soldier));
    std::set<uint32_t> villagers;
    for (int i = 0; i < c.villagers; ++i) villagers.insert(ECS::RawOf(Villager(10 + i % 10, 16 + i / 10, 1)));
    const ECS::Entity house = Site(kHouse, 20, 30, true, true, 2), centre = Site(kTownCentre, 44, 46, true, true, 2);
    FarWall();
    r.Emplace<C::Health>(house, C::Health{550, 550, {}});
    r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
    for (int i = 0; i < c.hands; ++i) Villager(22 + i, 34, 0, 2);
    Group(mine);
    AI::Turn turn = BothInPlay(40);
    EXPECT_EQ(AI::Military::Finish(turn), c.finishes) << c.name;
    size_t sent = 0;
    for (ECS::Entity e : {house, centre})
      for (uint32_t a : AttackersOf(e)) sent += villagers.count(a);
    EXPECT_EQ(sent, c.razing) << c.name;
    if (!c.finishes) EXPECT_EQ(brain.groups.size(), 1u) << c.name << ": the group was broken up";
  }
}

// A beaten side of ten hands or fewer whose town stands open to ours (no wall round it, no fighter, no
// building but its centre that shoots) is razed by all our villagers but five, whether our soldiers are a
// few or an army that would raze it alone, once ours is past its first age and of thirty villagers. A
// piece of wall or a second shooter keeps twenty at work, and the army then razes alone, unless our
// villagers are already at it: those stay.
TEST_F(Military, AnOpenTownOfAFewHandsIsRazedByAllButFiveOfOurVillagers) {
  struct Case {
    const char* name;
    int32_t soldier;
    int soldiers;
    bool wall, tower, atIt;  // a piece of its wall, a watch tower far off, one of ours striking its house
    size_t razing;           // our villagers at its buildings
    int age = 1;             // ours
    int villagers = 30;      // ours
  };
  const Case cases[] = {
      {"four archers, an open town", kArcher, 4, false, false, false, 25},
      {"four archers, a piece of wall", kArcher, 4, true, false, false, 10},
      {"four archers, a tower beside the centre", kArcher, 4, false, true, false, 10},
      {"four archers, an open town, ours in its first age", kArcher, 4, false, false, false, 10, 0},
      {"four archers, an open town, twenty-nine of ours", kArcher, 4, false, false, false, 9, 1, 29},
      {"ten militia, an open town", kMilitia, 10, false, false, false, 25},
      {"ten militia, a piece of wall: they raze it alone", kMilitia, 10, true, false, false, 0},
      {"ten militia, a piece of wall, ours already at it", kMilitia, 10, true, false, true, 10},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    for (int i = 0; i < c.soldiers; ++i) Soldier(10 + i, 10, 1, c.soldier);
    std::vector<ECS::Entity> ours;
    for (int i = 0; i < c.villagers; ++i) ours.push_back(Villager(10 + i % 10, 16 + i / 10, 1));
    const ECS::Entity house = Site(kHouse, 20, 30, true, true, 2), centre = Site(kTownCentre, 44, 46, true, true, 2);
    r.Emplace<C::Health>(house, C::Health{550, 550, {}});
    r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
    Villager(22, 34, 0, 2);
    if (c.wall) FarWall();
    ECS::Entity tower = ECS::kNull;
    if (c.tower) r.Emplace<C::Health>(tower = Site(kWatchTower, 8, 50, true, true, 2), C::Health{1020, 1020, {}});
    if (c.atIt) {
      C::Combat& fight = r.Has<C::Combat>(ours.back()) ? r.Get<C::Combat>(ours.back()) : r.Emplace<C::Combat>(ours.back());
      fight.state = 2;
      fight.target = house;
      fight.ordered = 1;
    }
    AI::Turn turn = BothInPlay(40);
    census.age = c.age;
    ASSERT_TRUE(AI::Military::Finish(turn)) << c.name;
    std::set<uint32_t> sent;
    for (ECS::Entity e : {house, centre, tower})
      for (uint32_t a : AttackersOf(e)) sent.insert(a);
    if (c.atIt) sent.insert(ECS::RawOf(ours.back()));
    size_t razing = 0;
    for (ECS::Entity v : ours) razing += sent.count(ECS::RawOf(v));
    EXPECT_EQ(razing, c.razing) << c.name;
  }
}

// The margin a razing villager keeps is whole tiles past what the town centre's arrows reach: a house
// just beyond its reach, nearer the villagers than any other, is left to the soldiers.
TEST_F(Military, RazingVillagersKeepTheirMarginPastTheCentresReach) {
  Fresh();
  TownCentre(10, 4);
  std::vector<ECS::Entity> mine;
  for (int i = 0; i < 10; ++i) mine.push_back(Soldier(10 + i, 10));
  std::set<uint32_t> villagers;
  for (int i = 0; i < 23; ++i) villagers.insert(ECS::RawOf(Villager(10 + i % 10, 16 + i / 10, 1)));
  const ECS::Entity centre = Site(kTownCentre, 40, 20, true, true, 2);
  FarWall();
  r.Emplace<C::Health>(centre, C::Health{2400, 2400, {}});
  const Core::Rules::UnitRules* shoots = ECS::Combat::FightingRules(r, centre);
  ASSERT_TRUE(shoots && shoots->max_range.Whole() > 0);
  const int edgeX = int(r.Get<C::Transform>(centre).position.x.Whole() - shoots->max_range.Whole() - 2);
  ASSERT_GT(edgeX, 22);
  const ECS::Entity edge = Site(kHouse, edgeX, 20, true, true, 2), far = Site(kHouse, 20, 50, true, true, 2);
  // The near house wants more hands than the soldiers give it.
  r.Emplace<C::Health>(edge, C::Health{20000, 20000, {}});
  r.Emplace<C::Health>(far, C::Health{550, 550, {}});
  PutInside(Villager(20, 54, 0, 2), far);  // a hand of its own left, or more villagers would go
  AI::Take(r, 1, nullptr, nullptr, brains.world);
  for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
  for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
  census.populationUsed = 75;
  census.populationLimit = 75;
  Clear();
  AI::Turn turn = Turn();
  ASSERT_TRUE(AI::Military::Finish(turn));
  size_t atFar = 0;
  for (uint32_t a : AttackersOf(far)) atFar += villagers.count(a);
  for (uint32_t a : AttackersOf(edge)) EXPECT_EQ(villagers.count(a), 0u) << "a villager went within the margin";
  EXPECT_EQ(atFar, 3u);
}

// A unit sent at a mark behind the beaten side's wall stops at the wall (its gates let only its own
// through) and stands there. Standing still by a piece that lies between it and its mark, it strikes
// that piece and keeps at it; walking, or past the wall already, it goes on at the mark. Villagers sent
// to raze do the same; an archer, whose arrows barely scratch a wall, neither strikes a piece nor keeps
// at one.
TEST_F(Military, AUnitStoppedAtTheBeatenSidesWallStrikesThePieceInItsWay) {
  enum class Is { Standing, Walking, Striking };
  struct Case {
    const char* name;
    bool villager;
    int y;  // of the unit at x 20; the wall piece stands at (20, 30), the house at (20, 40)
    Is is;
    const char* at;  // "wall", "house" or "" (no new order)
    int32_t unit = kMilitia;
  };
  const Case cases[] = {
      {"a soldier standing by the piece", false, 29, Is::Standing, "wall"},
      {"a soldier two tiles short of it", false, 28, Is::Standing, "house"},
      {"a soldier walking past it", false, 29, Is::Walking, "house"},
      {"a soldier standing past the wall", false, 31, Is::Standing, "house"},
      {"a soldier striking the piece keeps at it", false, 29, Is::Striking, ""},
      {"a villager standing by the piece", true, 29, Is::Standing, "wall"},
      {"a villager walking past it", true, 29, Is::Walking, "house"},
      {"a villager striking the piece keeps at it", true, 29, Is::Striking, ""},
      {"an archer by the piece goes on at the house", false, 29, Is::Standing, "house", kArcher},
      {"an archer striking the piece is sent at the house", false, 29, Is::Striking, "house", kArcher},
  };
  for (const Case& c : cases) {
    Fresh();
    TownCentre(10, 4);
    // The unit first, so that a villager of it is the one spare hand past the twenty kept at work.
    const ECS::Entity unit = c.villager ? Villager(20, c.y, 1) : Soldier(20, c.y, 1, c.unit);
    std::vector<ECS::Entity> mine;
    for (int i = 0; i < 10; ++i) mine.push_back(Soldier(2 + i, 52));
    for (int i = 0; i < 20; ++i) Villager(2 + i % 10, 54 + i / 10, 1);
    const ECS::Entity wall = Site(kPalisade, 20, 30, true, true, 2), house = Site(kHouse, 20, 40, true, true, 2);
    r.Emplace<C::Health>(wall, C::Health{250, 250, {}});
    r.Emplace<C::Health>(house, C::Health{550, 550, {}});
    if (c.is == Is::Walking) {
      C::Path walk;
      walk.waypoints = {At(20, c.y + 2), At(20, c.y + 4)};
      r.EmplaceOrReplace<C::Path>(unit, walk);
    }
    if (c.is == Is::Striking) {
      C::Combat& fight = r.Has<C::Combat>(unit) ? r.Get<C::Combat>(unit) : r.Emplace<C::Combat>(unit);
      fight.state = 2;
      fight.target = wall;
      fight.ordered = 1;
    }
    AI::Turn turn = BothInPlay(75);  // at its limit: the villagers past twenty raze
    ASSERT_TRUE(AI::Military::Finish(turn)) << c.name;
    const std::string at = AttackersOf(wall).count(ECS::RawOf(unit))    ? "wall"
                           : AttackersOf(house).count(ECS::RawOf(unit)) ? "house"
                                                                        : "";
    EXPECT_EQ(at, c.at) << c.name;
    // The others are sent at the house: a piece no one stands by is struck only to open a way.
    for (ECS::Entity e : mine) EXPECT_EQ(AttackersOf(house).count(ECS::RawOf(e)), 1u) << c.name;
  }
}

} // namespace
} // namespace PlanTest
