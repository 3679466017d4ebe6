// The navy: which shoal an idle fishing ship is sent to, that a ship so sent fishes and brings its catch
// to the dock, an empty transport out looking for the enemy's shore, and the army's crossing. Then the
// think's scouting claims and the explorers' orders.
#include "mapgen/MapGenerator.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"
#include "tests/ai/plan/PlanWorld.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace PlanTest {
namespace {

using AI::Lang::FindStrategic;

constexpr int32_t kFishingShip = 13, kFish = 835, kFishTrap = 199, kDock = 45;

// A sea on the east half of the map (x 30 and beyond), a pond in the south-west across land, the dock
// on the sea's shore at (28, 20), the ship out at sea.
class Dock : public World {
public:
  void SetUp() override {
    World::SetUp();
    Map();
  }
  void Map() {
    Core::MapGenerator::SetUpLayers(grid);
    SetTerrain(30, 0, 59, 59, Core::TerrainType::DeepWater);
    SetTerrain(4, 48, 12, 56, Core::TerrainType::DeepWater);
    grid.WalkabilityChanged();
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
  }
  void Sn(const char* name, int32_t v) { brain.mind.strategic[FindStrategic(name)] = v; }
  ECS::Entity Ship(int x, int y) {
    const ECS::Entity e = ECS::Units::Spawn(r, kFishingShip, 1, At(x, y));
    EXPECT_NE(e, ECS::kNull);
    census.fishingShips.push_back(e);
    census.idleFishingShips.push_back(e);
    return e;
  }
  // As the map generator lays one: no hit points, so nobody hunts it.
  ECS::Entity Shoal(int x, int y, uint8_t owner = 0, int32_t unit = kFish, int32_t amount = 225) {
    const ECS::Entity e = Body(owner, At(x, y), unit);
    r.Emplace<C::Resource>(e, C::Resource{.kind = 0, .amount = amount});
    return e;
  }
  ECS::Entity DockAt(int x, int y, bool complete = true) {
    const ECS::Entity e = Site(kDock, x, y, complete);
    r.Emplace<C::Health>(e, C::Health{1800, 1800, {}});
    return e;
  }
  // The gather orders of one run of the navy, as "ship shoal".
  std::vector<std::string> Run() {
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    AI::Navy::Run(turn);
    std::vector<std::string> out;
    for (const std::string& line : tap.lines) {
      const size_t at = line.find(" gather ");
      EXPECT_NE(at, std::string::npos) << line;
      if (at != std::string::npos) out.push_back(line.substr(at + 8, line.find(" by ") - at - 8));
    }
    return out;
  }
  static std::string Order(ECS::Entity ship, ECS::Entity shoal) {
    return std::to_string(ECS::RawOf(ship)) + " " + std::to_string(ECS::RawOf(shoal));
  }
};

TEST_F(Dock, AnIdleShipGoesToTheCheapestShoalItMayWork) {
  struct Case {
    const char* what;
    // Stages the ships, docks and shoals; answers the orders expected.
    std::function<std::vector<std::string>(Dock&)> stage;
  };
  const Case cases[] = {
      {"the nearer of two shoals, both near the dock",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(36, 20);
         w.Shoal(44, 20);
         const ECS::Entity near = w.Shoal(33, 22);
         return std::vector<std::string>{Order(ship, near)};
       }},
      {"the haul counts three times: the shoal by the ship loses to one nearer the dock",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(46, 20);
         w.Shoal(47, 20);  // sail 1, haul 17.5: 53.5 (18.5 at one haul)
         const ECS::Entity byDock = w.Shoal(31, 30);  // sail 18.0, haul 8.6: 43.9 (26.7 at one haul)
         return std::vector<std::string>{Order(ship, byDock)};
       }},
      {"no dock: the ship stays idle",
       [](Dock& w) {
         w.Ship(36, 20);
         w.Shoal(33, 22);
         return std::vector<std::string>{};
       }},
      {"a dock still being built takes nothing",
       [](Dock& w) {
         w.DockAt(28, 20, false);
         w.Ship(36, 20);
         w.Shoal(33, 22);
         return std::vector<std::string>{};
       }},
      {"a house is no drop site for fish",
       [](Dock& w) {
         w.Site(kHouse, 28, 20);
         w.Ship(36, 20);
         w.Shoal(33, 22);
         return std::vector<std::string>{};
       }},
      {"with no drop limit the shoal beside the ship, 12.5 tiles from the dock, is cheapest",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(42, 20);
         const ECS::Entity beside = w.Shoal(42, 21);  // sail 1, haul 12.5: 38.5
         w.Shoal(30, 30);  // sail 15.6, haul 8.5: 41.1
         return std::vector<std::string>{Order(ship, beside)};
       }},
      {"a drop limit of 10 passes it over, however near the ship",
       [](Dock& w) {
         w.Sn("sn-maximum-fish-boat-drop-distance", 10);
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(42, 20);
         w.Shoal(42, 21);
         const ECS::Entity within = w.Shoal(30, 30);
         return std::vector<std::string>{Order(ship, within)};
       }},
      {"a negative drop distance limits nothing",
       [](Dock& w) {
         w.Sn("sn-maximum-fish-boat-drop-distance", -1);
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(55, 50);
         const ECS::Entity far = w.Shoal(56, 52);
         return std::vector<std::string>{Order(ship, far)};
       }},
      {"another player's shoal is passed over; nature's is taken",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(36, 20);
         w.Shoal(35, 20, 2);
         const ECS::Entity wild = w.Shoal(40, 20);
         return std::vector<std::string>{Order(ship, wild)};
       }},
      {"the seat's own fish trap is taken by its unit id",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(36, 20);
         const ECS::Entity trap = w.Shoal(35, 20, 1, kFishTrap);
         w.Shoal(45, 20);
         return std::vector<std::string>{Order(ship, trap)};
       }},
      {"an emptied shoal is passed over",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(36, 20);
         w.Shoal(35, 20, 0, kFish, 0);
         const ECS::Entity full = w.Shoal(45, 20);
         return std::vector<std::string>{Order(ship, full)};
       }},
      {"the pond across the land is nearer, but the ship cannot sail there",
       [](Dock& w) {
         w.DockAt(14, 50);  // a dock by the pond: its shoal is cheap
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(31, 50);
         w.Shoal(11, 52);
         const ECS::Entity sea = w.Shoal(31, 25);
         return std::vector<std::string>{Order(ship, sea)};
       }},
      {"two shoals at equal cost: the smaller entity value",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity ship = w.Ship(36, 20);
         const ECS::Entity north = w.Shoal(34, 16), south = w.Shoal(34, 24);
         return std::vector<std::string>{Order(ship, ECS::RawOf(north) < ECS::RawOf(south) ? north : south)};
       }},
      {"every idle ship gets an order, and nothing keeps two off one shoal; a busy ship gets none",
       [](Dock& w) {
         w.DockAt(28, 20);
         const ECS::Entity a = w.Ship(36, 20), b = w.Ship(36, 40);
         const ECS::Entity busy = w.Ship(36, 30);
         std::erase(w.census.idleFishingShips, busy);
         const ECS::Entity cheap = w.Shoal(37, 18);
         w.Shoal(37, 42);  // beside b, but 21.8 tiles from the dock
         return std::vector<std::string>{Order(a, cheap), Order(b, cheap)};
       }},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    Map();
    const std::vector<std::string> expected = c.stage(*this);
    EXPECT_EQ(Run(), expected) << c.what;
  }
}

// A ship with nothing left to fish does not wait on the dock's water, where the transports and galleys
// the dock trains come out: within 3 tiles of a dock it sails off to water farther from every dock. At
// the population limit it is let go instead (one a think), for the room an army wants.
TEST_F(Dock, AShipWithNothingToFishSailsOffTheDocksWaterOrAtTheLimitIsLetGo) {
  struct Case {
    const char* what;
    int shipX, shipY, ships;
    bool shoal, atLimit, moves;
    size_t deleted;
  };
  const Case cases[] = {
      {"beside the dock, no shoal", 31, 20, 1, false, false, true, 0},
      {"beside the dock, a shoal to work: it fishes", 31, 20, 1, true, false, false, 0},
      {"out at sea, no shoal: it stays", 40, 20, 1, false, false, false, 0},
      {"out at sea, no shoal, at the limit: let go", 40, 20, 1, false, true, false, 1},
      {"two idle, no shoal, at the limit: one a think", 40, 20, 2, false, true, false, 1},
      {"a shoal to work at the limit: it fishes", 40, 20, 1, true, true, false, 0},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    Map();
    const ECS::Entity dock = DockAt(28, 20);
    const ECS::Entity ship = Ship(c.shipX, c.shipY);
    for (int i = 1; i < c.ships; ++i) Ship(c.shipX + 2 * i, c.shipY);
    if (c.shoal) Shoal(44, 30);
    census.populationLimit = 75;
    census.populationUsed = c.atLimit ? 75 : 74;
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    AI::Navy::Run(turn);
    std::vector<std::string> moves;
    size_t gathers = 0, deleted = 0;
    for (const std::string& line : tap.lines) {
      if (line.find(" move " + std::to_string(ECS::RawOf(ship)) + " ") != std::string::npos) moves.push_back(line);
      gathers += line.find(" gather ") != std::string::npos;
      deleted += line.find(" delete ") != std::string::npos;
    }
    EXPECT_EQ(gathers, c.shoal ? static_cast<size_t>(c.ships) : 0u) << c.what;
    EXPECT_EQ(deleted, c.deleted) << c.what;
    ASSERT_EQ(moves.size(), c.moves ? 1u : 0u) << c.what;
    if (!c.moves) continue;
    std::istringstream in(moves.front().substr(moves.front().find(" move ") + 6));
    int64_t id = 0, x = 0, y = 0;
    in >> id >> x >> y;
    const C::Vector2D to{Core::Fixed32::FromRaw(x), Core::Fixed32::FromRaw(y)};
    EXPECT_NE(grid.GetTile(C::TileOf(to.x), C::TileOf(to.y)).landPassable, 1) << c.what << ": sent onto land";
    const ECS::Buildings::Bounds box =
        ECS::Buildings::FootprintBounds(ECS::Data::Of(r), r.Get<C::Transform>(dock).position, kDock);
    EXPECT_GT(box.DistanceFrom(to), Core::Fixed32::FromInt(5)) << c.what << ": still by the dock";
  }
}

// A side with no army left on land was kept in the game for good by its fishing ships and transports
// while the winner's galleys stood idle.
TEST_F(Dock, IdleGalleysSinkTheBoatsOfASideBeatenOnLand) {
  constexpr int32_t kGalley = 539, kTransport = 545;
  struct Case {
    const char* what;
    int enemySoldiers;     // land fighters the enemy still has
    uint8_t groupState;    // of a boat group the galley is in (255: none)
    bool sails;            // at the reachable boat
  };
  const Case cases[] = {
      {"beaten: the nearest boat on its water, not the nearer one in the pond", 0, 255, true},
      {"two soldiers left still counts as beaten", 2, 255, true},
      {"an army of three on land keeps its boats", 3, 255, false},
      {"a galley in an attacking boat group is left to it", 0, 1, false},
      {"a galley in a group still forming is idle", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(SimTest::DataNow());
    Map();
    brain.boatGroups.clear();
    const ECS::Entity galley = Body(1, At(34, 40), kGalley);
    r.Emplace<C::Health>(galley, C::Health{120, 120, {}});
    census.warBoats.push_back(galley);
    census.military.push_back(galley);
    if (c.groupState != 255) {
      AI::Group g;
      g.state = c.groupState;
      g.members = {galley};
      brain.boatGroups.push_back(g);
    }
    const ECS::Entity pond = Body(2, At(12, 50), kFishingShip);  // 22.4 tiles, over land
    r.Emplace<C::Health>(pond, C::Health{60, 60, {}});
    const ECS::Entity far = Body(2, At(56, 10), kTransport);      // 37.2 tiles
    r.Emplace<C::Health>(far, C::Health{100, 100, {}});
    const ECS::Entity near = Body(2, At(56, 24), kFishingShip);   // 27.2 tiles
    r.Emplace<C::Health>(near, C::Health{60, 60, {}});
    for (int i = 0; i < c.enemySoldiers; ++i) {
      const ECS::Entity e = Body(2, At(10 + i, 10), kMilitia);
      r.Emplace<C::Health>(e, C::Health{40, 40, {}});
    }
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    AI::Navy::Run(turn);
    std::vector<std::string> attacks;
    for (const std::string& line : tap.lines)
      if (line.find(" attack " + std::to_string(ECS::RawOf(galley)) + " ") != std::string::npos) attacks.push_back(line);
    ASSERT_EQ(attacks.size(), c.sails ? 1u : 0u);
    if (c.sails)
      EXPECT_NE(attacks.front().find(" attack " + std::to_string(ECS::RawOf(galley)) + " " + std::to_string(ECS::RawOf(near))),
                std::string::npos)
          << attacks.front();
  }
}

TEST_F(Dock, ASentShipFishesAndBringsTheCatchToTheDock) {
  DockAt(28, 20);
  const ECS::Entity ship = ECS::Units::Spawn(r, kFishingShip, 1, At(40, 20));
  ASSERT_NE(ship, ECS::kNull);
  const ECS::Entity shoal = Shoal(33, 21);
  census = AI::Take(r, 1);  // the census as a think takes it
  ASSERT_EQ(census.idleFishingShips, std::vector<ECS::Entity>{ship});
  EXPECT_EQ(Run(), std::vector<std::string>{Order(ship, shoal)});
  EXPECT_EQ(r.Get<C::Worker>(ship).target, shoal);

  const int32_t food = ECS::Players::Stock(*ECS::Players::Find(r, 1), Core::ResourceType::Food);
  bool fished = false;
  for (int step = 0; step < 60 * 1000 / 16 && !fished; ++step) {
    sim->Update(16);
    fished = ECS::Players::Stock(*ECS::Players::Find(r, 1), Core::ResourceType::Food) > food;
  }
  EXPECT_TRUE(fished) << "no catch reached the dock in a game minute; worker state "
                      << int{r.Get<C::Worker>(ship).state};
  EXPECT_LT(r.Get<C::Resource>(shoal).amount, 225);
  // Now at work, the census lists it as busy, and the navy leaves it alone.
  census = AI::Take(r, 1);
  EXPECT_TRUE(census.idleFishingShips.empty());
  EXPECT_TRUE(Run().empty());
}

// Across water the army's ferry waits on a target no land search finds: an idle empty transport sails
// to water nobody has seen until some enemy building has been.
TEST_F(Dock, AnIdleEmptyTransportLooksForAnEnemyShoreUntilOneIsKnown) {
  constexpr int32_t kTransport = 545;
  struct Case {
    const char* what;
    std::function<void(Dock&, ECS::Entity ship)> stage;
    bool sails;
  };
  const auto building = [](Dock& d, uint8_t owner, bool explored) {
    const ECS::Entity e = d.Site(kHouse, 10, 10, true, true, owner);
    d.r.Emplace<C::Health>(e, C::Health{550, 550, {}});
    if (explored) ECS::Vision::Explore(d.r, 1, 10, 10, 3);
  };
  const Case cases[] = {
      {"no enemy building anywhere", [](Dock&, ECS::Entity) {}, true},
      {"an enemy building in the fog", [&](Dock& d, ECS::Entity) { building(d, 2, false); }, true},
      {"an enemy building on an explored tile", [&](Dock& d, ECS::Entity) { building(d, 2, true); }, false},
      {"only an ally's building explored",
       [&](Dock& d, ECS::Entity) {
         d.brain.mind.stances[2] = 0;
         building(d, 2, true);
       },
       true},
      {"the transport ferries a group",
       [](Dock& d, ECS::Entity ship) {
         AI::Group g;
         g.transports = {ship};
         d.brain.groups.push_back(g);
       },
       false},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    Map();
    const ECS::Entity ship = Body(1, At(40, 20), kTransport);
    census.transports.push_back(ship);
    c.stage(*this, ship);
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    AI::Navy::Run(turn);
    std::vector<std::string> moves;
    for (const std::string& line : tap.lines)
      if (line.find(" move " + std::to_string(ECS::RawOf(ship)) + " ") != std::string::npos) moves.push_back(line);
    ASSERT_EQ(moves.size(), c.sails ? 1u : 0u) << c.what;
    if (!c.sails) continue;
    std::istringstream in(moves.front().substr(moves.front().find(" move ") + 6));
    int64_t id = 0, x = 0, y = 0;
    in >> id >> x >> y;
    const int tx = C::TileOf(Core::Fixed32::FromRaw(x)), ty = C::TileOf(Core::Fixed32::FromRaw(y));
    EXPECT_NE(grid.GetTile(tx, ty).landPassable, 1) << c.what << ": sent onto land at " << tx << "," << ty;
    EXPECT_FALSE(ECS::Vision::Explored(r, 1, tx, ty)) << c.what << ": sent to seen water at " << tx << "," << ty;
  }
}

// Two islands: land up to column 21 and from column 38, deep water between; twelve soldiers at home,
// one transport of five seats at the home shore and two enemy houses on the far island.
class Crossing : public World {
public:
  static constexpr int32_t kTransport = 545;
  void SetUp() override {
    World::SetUp();
    TwoIslands();
  }
  ECS::Entity House(int x, int y) {
    const ECS::Entity e = Site(kHouse, x, y, true, true, 2);
    r.Emplace<C::Health>(e, C::Health{550, 550, {}});
    return e;
  }
  void Army(int n) {
    for (int i = 0; i < n; ++i) {
      const ECS::Entity e = ECS::Units::Spawn(r, kMilitia, 1, At(12 + i % 6, 28 + i / 6));
      ASSERT_NE(e, ECS::kNull);
      soldiers.push_back(e);
      census.military.push_back(e);
    }
  }
  // A fresh world of the two islands, for the next case of a table.
  void Again() {
    Start(SimTest::DataNow());
    TwoIslands();
    soldiers.clear();
  }
  // Two soldiers aboard a transport at `shipAt`, bound for `target` from the home shore's region `home`.
  AI::Group Aboard(ECS::Entity target, int home, C::Vector2D shipAt) {
    const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, shipAt);
    EXPECT_NE(ship, ECS::kNull);
    census.transports = {ship};
    Army(2);
    for (ECS::Entity e : soldiers) ECS::Garrisons::PutInside(r, e, ship);
    AI::Group g;
    g.members = soldiers;
    g.state = 1;
    g.charging = 1;
    g.target = target;
    g.transports = {ship};
    g.ferry = 1;
    g.spare = home + 1;
    return g;
  }
  // A bar of land at columns 29-31, rows 8-12, in the middle of the strait; its land region.
  int Bar() {
    const Core::TerrainType land = grid.GetTile(5, 5).terrain;
    const uint8_t landLayers = grid.tiles[static_cast<size_t>(5 + 5 * grid.width)].layers;
    for (int y = 8; y <= 12; ++y)
      for (int x = 29; x <= 31; ++x) {
        grid.SetTerrain(x, y, land);
        grid.tiles[static_cast<size_t>(x + y * grid.width)].layers = landLayers;
      }
    Pathfinding::Prepare(grid);
    return Pathfinding::RegionAt(grid, 30, 10, 0);
  }
  // The one landing a think of the ferry asks for g: the transport's id and the tile.
  struct Landing {
    int64_t ship = 0;
    int x = -1, y = -1;
  };
  Landing Asked(const AI::Group& g) {
    brain.groups = {g};
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    EXPECT_EQ(AI::Navy::Ferry(turn, brain.groups.front()), AI::Navy::Ferried::Waiting);
    std::vector<std::string> unloads;
    for (const std::string& line : tap.lines)
      if (line.find(" unload ") != std::string::npos) unloads.push_back(line);
    EXPECT_EQ(unloads.size(), 1u);
    if (unloads.empty()) return {};
    std::istringstream in(unloads.front().substr(unloads.front().find(" unload ") + 8));
    int64_t id = 0, x = 0, y = 0;
    in >> id >> x >> y;
    return {id, C::TileOf(Core::Fixed32::FromRaw(x)), C::TileOf(Core::Fixed32::FromRaw(y))};
  }
  std::vector<ECS::Entity> soldiers;
};

// The army waits on its shore for ten soldiers unless the population has no room for more.
TEST_F(Crossing, ACrossingWaitsForTenSoldiersUnlessThePopulationIsFull) {
  struct Case {
    const char* what;
    int soldiers, used, room;
    bool boards;
  };
  const Case cases[] = {
      {"nine with room for more", 9, 40, 50, false},
      {"nine at the population limit", 9, 50, 50, true},
      {"ten with room for more", 10, 40, 50, true},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    TwoIslands();
    soldiers.clear();
    House(45, 30);
    const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
    ASSERT_NE(ship, ECS::kNull);
    census.transports = {ship};
    Army(c.soldiers);
    census.populationUsed = c.used;
    census.populationCapacity = census.populationLimit = c.room;
    AI::Group g;
    g.members = {soldiers.front()};
    g.size = 1;
    g.state = 1;
    brain.groups = {g};
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    EXPECT_EQ(AI::Navy::Board(turn, brain.groups.front()), c.boards) << c.what;
    const AI::Group& after = brain.groups.front();
    EXPECT_EQ(after.members.size(), static_cast<size_t>(c.soldiers)) << c.what << ": the free soldiers on the shore join";
    EXPECT_EQ(after.ferry, c.boards ? 1 : 0) << c.what;
    size_t garrisons = 0;
    for (const std::string& line : tap.lines) garrisons += line.find(" garrison ") != std::string::npos;
    EXPECT_EQ(garrisons, c.boards ? 5u : 0u) << c.what << ": the transport's five seats";
  }
}

// More soldiers than the transport holds: it goes back for the rest, every one lands on the one shore
// by the enemy's nearest building, and the crossing ends only once the last is over.
TEST_F(Crossing, ATransportCarriesTheWholeArmyOverInRoundTripsToOneShore) {
  const ECS::Entity near = House(42, 31), far = House(55, 52);
  const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
  ASSERT_NE(ship, ECS::kNull);
  census.transports = {ship};
  Army(12);
  census.populationUsed = 40;
  census.populationCapacity = census.populationLimit = 50;
  // A group forming on the same shore is taken in; the rest are free.
  AI::Group first, forming;
  first.members = {soldiers[0], soldiers[1], soldiers[2]};
  first.state = 1;
  forming.members = {soldiers[3], soldiers[4]};
  brain.groups = {first, forming};
  {
    AI::Turn turn = Turn();
    ASSERT_TRUE(AI::Navy::Board(turn, brain.groups.front()));
  }
  ASSERT_EQ(brain.groups.front().members.size(), 12u);
  EXPECT_TRUE(brain.groups.back().members.empty());
  EXPECT_EQ(brain.groups.front().target, near);
  const int home = Pathfinding::RegionAt(grid, 10, 30, 0), over = Pathfinding::RegionAt(grid, 45, 40, 0);
  ASSERT_NE(home, over);

  int trips = 0, landedBeforeEnd = 0;
  AI::Navy::Ferried result = AI::Navy::Ferried::Waiting;
  for (int second = 0; second < 900 && result == AI::Navy::Ferried::Waiting; ++second) {
    for (int i = 0; i < 62; ++i) sim->Update(16);
    clock += 1000;
    const int32_t before = brain.groups.front().ferry;
    AI::Turn turn = Turn();
    result = AI::Navy::Ferry(turn, brain.groups.front());
    if (before == 1 && brain.groups.front().ferry == 2) ++trips;
    EXPECT_LE(ECS::Garrisons::Count(r, ship), 5);
    if (result == AI::Navy::Ferried::Waiting) {
      int over_ = 0;
      for (ECS::Entity e : soldiers) over_ += r.Has<C::Transform>(e) && ECS::Navigation::RegionOf(r, grid, e) == over;
      landedBeforeEnd = std::max(landedBeforeEnd, over_);
    }
  }
  ASSERT_EQ(result, AI::Navy::Ferried::Landed) << "over within 15 minutes";
  EXPECT_GE(trips, 3) << "twelve soldiers in a transport of five";
  EXPECT_GE(landedBeforeEnd, 10) << "the first to land wait for the last";
  const AI::Group& g = brain.groups.front();
  EXPECT_EQ(g.members.size(), 12u);
  EXPECT_EQ(g.ferry, 0);
  EXPECT_TRUE(g.transports.empty());
  int32_t minX = 60, maxX = 0, minY = 60, maxY = 0;
  for (ECS::Entity e : soldiers) {
    ASSERT_TRUE(r.Has<C::Transform>(e)) << "ashore";
    EXPECT_EQ(ECS::Navigation::RegionOf(r, grid, e), over);
    const C::Vector2D p = r.Get<C::Transform>(e).position;
    minX = std::min(minX, C::TileOf(p.x));
    maxX = std::max(maxX, C::TileOf(p.x));
    minY = std::min(minY, C::TileOf(p.y));
    maxY = std::max(maxY, C::TileOf(p.y));
  }
  EXPECT_LE(maxX - minX, 8) << "one landing, not three";
  EXPECT_LE(maxY - minY, 8) << "one landing, not three";
  EXPECT_LT(std::abs(minY - 31), 8) << "beside the nearest house, not the far one at row 52";
  EXPECT_TRUE(ECS::Combat::Alive(r, far));
}

// Soldiers trained while the army is being carried over, and a group formed at home meanwhile, sail on
// the transport's next trip to the same shore; one out fighting at home stays to guard it.
TEST_F(Crossing, SoldiersTrainedWhileTheArmyCrossesFollowOnTheNextTrip) {
  // The far house keeps a target once the first to land have razed the near one.
  House(42, 31);
  House(55, 52);
  const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
  ASSERT_NE(ship, ECS::kNull);
  census.transports = {ship};
  Army(10);
  census.populationUsed = 40;
  census.populationCapacity = census.populationLimit = 50;
  brain.groups = {AI::Group{}};
  brain.groups.front().members = soldiers;
  brain.groups.front().state = 1;
  {
    AI::Turn turn = Turn();
    ASSERT_TRUE(AI::Navy::Board(turn, brain.groups.front()));
  }
  const int over = Pathfinding::RegionAt(grid, 45, 40, 0);
  std::vector<ECS::Entity> later, guard;
  int trips = 0;
  AI::Navy::Ferried result = AI::Navy::Ferried::Waiting;
  for (int second = 0; second < 900 && result == AI::Navy::Ferried::Waiting; ++second) {
    for (int i = 0; i < 62; ++i) sim->Update(16);
    clock += 1000;
    const int32_t before = brain.groups.front().ferry;
    AI::Turn turn = Turn();
    result = AI::Navy::Ferry(turn, brain.groups.front());
    if (before == 1 && brain.groups.front().ferry == 2 && ++trips == 1) {
      // Under way with the first five: three more come out of the barracks, two form a group at home
      // and one goes out after a raider.
      for (int i = 0; i < 6; ++i) {
        const ECS::Entity e = ECS::Units::Spawn(r, kMilitia, 1, At(8 + i, 33));
        ASSERT_NE(e, ECS::kNull);
        census.military.push_back(e);
        (i < 5 ? later : guard).push_back(e);
      }
      AI::Group forming, fighting;
      forming.members = {later[3], later[4]};
      fighting.members = guard;
      fighting.state = 1;
      brain.groups.push_back(forming);
      brain.groups.push_back(fighting);
    }
  }
  ASSERT_EQ(result, AI::Navy::Ferried::Landed) << "over within 15 minutes";
  ASSERT_EQ(brain.groups.size(), 3u);
  EXPECT_EQ(brain.groups.front().members.size(), 15u);
  EXPECT_TRUE(brain.groups[1].members.empty()) << "the group formed at home went along";
  for (ECS::Entity e : later) {
    ASSERT_TRUE(r.Has<C::Transform>(e)) << "ashore";
    EXPECT_EQ(ECS::Navigation::RegionOf(r, grid, e), over) << "trained after the first trip";
  }
  ASSERT_EQ(brain.groups[2].members, guard);
  EXPECT_NE(ECS::Navigation::RegionOf(r, grid, guard.front()), over) << "the one fighting at home";
}

// A trip under way is carried by every transport the seat has: one trained since the army set out
// joins on the next trip, and one that took a late boarder after the others sailed sails too.
TEST_F(Crossing, EveryTransportCarriesAndNoneIsLeftLoadedAtHome) {
  struct Case {
    const char* what;
    bool trainedSince;  // else the second transport sits at home with a late boarder, the trip landing
    int32_t rounds;     // of the trip so far
    bool sails;         // the second transport is given a trip (boarding orders, or a landing)
  };
  const Case cases[] = {
      {"trained while the first trip was over", true, 0, true},
      {"a late boarder at home, on the eighth round", false, 7, true},
      {"a late boarder at home, on the fourth round", false, 3, false},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    TwoIslands();
    soldiers.clear();
    const ECS::Entity house = House(45, 30);
    const int home = Pathfinding::RegionAt(grid, 10, 30, 0);
    // The first transport just landed its five on the far shore and stands there empty.
    const ECS::Entity first = ECS::Units::Spawn(r, kTransport, 1, At(36, 30));
    const ECS::Entity second = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
    ASSERT_NE(first, ECS::kNull);
    ASSERT_NE(second, ECS::kNull);
    census.transports = {first, second};
    Army(12);
    std::vector<ECS::Entity> members = soldiers;
    for (int i = 0; i < 5; ++i) {
      const ECS::Entity e = ECS::Units::Spawn(r, kMilitia, 1, At(42, 34 + i));
      ASSERT_NE(e, ECS::kNull);
      members.push_back(e);
    }
    if (!c.trainedSince) {
      // A loaded first transport keeps the trip waiting; the late boarder sits in the second.
      ECS::Garrisons::PutInside(r, soldiers[0], first);
      ECS::Garrisons::PutInside(r, soldiers[1], second);
    }
    AI::Group g;
    g.members = members;
    g.state = 1;
    g.charging = 1;
    g.target = house;
    g.transports = c.trainedSince ? std::vector<ECS::Entity>{first} : std::vector<ECS::Entity>{first, second};
    g.ferry = 2;
    g.ferryRounds = c.rounds;
    g.spare = home + 1;
    brain.groups = {g};
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    ASSERT_EQ(AI::Navy::Ferry(turn, brain.groups.front()), AI::Navy::Ferried::Waiting) << c.what;
    const std::string ship = " " + std::to_string(ECS::RawOf(second));
    size_t boardings = 0, unloads = 0;
    for (const std::string& line : tap.lines) {
      if (line.find(" garrison ") != std::string::npos && line.find(ship + " by ") != std::string::npos) ++boardings;
      if (line.find(" unload" + ship + " ") != std::string::npos) ++unloads;
    }
    const AI::Group& after = brain.groups.front();
    if (c.trainedSince) {
      EXPECT_NE(std::find(after.transports.begin(), after.transports.end(), second), after.transports.end()) << c.what;
      EXPECT_EQ(boardings, 5u) << c.what << ": the new transport's five seats filled from home, after the first's";
    } else {
      EXPECT_EQ(unloads, c.sails ? 1u : 0u) << c.what;
    }
  }
}

// While a trip is carried over, a full hull's worth still at home boards the empty transport nearest
// them (not the first listed, over by the far shore), and a loaded one sails once all it called are in.
TEST_F(Crossing, WhileATripIsCarriedAFullLoadAtHomeBoardsTheNearestEmptyHull) {
  struct Case {
    const char* what;
    int home;        // soldiers at home, of whom `inside` are already in the home transport
    int inside;
    bool onTheWay;   // one more is still walking into the home transport
    size_t boardNear, unloadsNear;
  };
  const Case cases[] = {
      {"five at home, the home hull empty", 5, 0, false, 5, 0},
      {"four at home: no full load", 4, 0, false, 0, 0},
      {"the home hull full, nobody on the way", 5, 5, false, 0, 1},
      {"the home hull holding four, one on the way in", 5, 4, true, 0, 0},
  };
  for (const Case& c : cases) {
    Again();
    // The trip under way: one aboard a hull off the far shore; an empty hull beside it, listed first.
    const ECS::Entity carrying = ECS::Units::Spawn(r, kTransport, 1, At(36, 28));
    const ECS::Entity far = ECS::Units::Spawn(r, kTransport, 1, At(36, 33));
    const ECS::Entity near = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
    for (ECS::Entity t : {carrying, far, near}) ASSERT_NE(t, ECS::kNull) << c.what;
    census.transports = {carrying, far, near};
    const ECS::Entity house = House(45, 30);
    const int home = Pathfinding::RegionAt(grid, 10, 30, 0);
    Army(c.home + 1);
    ECS::Garrisons::PutInside(r, soldiers.back(), carrying);
    for (int i = 0; i < c.inside; ++i) ECS::Garrisons::PutInside(r, soldiers[static_cast<size_t>(i)], near);
    std::vector<ECS::Entity> members = soldiers;
    if (c.onTheWay) {
      const ECS::Entity late = ECS::Units::Spawn(r, kMilitia, 1, At(20, 30));
      ASSERT_NE(late, ECS::kNull);
      r.Emplace<C::Boarding>(late, C::Boarding{.holder = near});
      members.push_back(late);
    }
    members.push_back(ECS::Units::Spawn(r, kMilitia, 1, At(42, 34)));
    AI::Group g;
    g.members = members;
    g.state = 1;
    g.charging = 1;
    g.target = house;
    g.transports = {carrying, far, near};
    g.ferry = 2;
    g.ferryRounds = 7;
    g.spare = home + 1;
    brain.groups = {g};
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    ASSERT_EQ(AI::Navy::Ferry(turn, brain.groups.front()), AI::Navy::Ferried::Waiting) << c.what;
    const auto count = [&](bool boarding, ECS::Entity ship) {
      const std::string id = " " + std::to_string(ECS::RawOf(ship));
      size_t n = 0;
      for (const std::string& line : tap.lines)
        n += boarding ? line.find(" garrison ") != std::string::npos && line.find(id + " by ") != std::string::npos
                      : line.find(" unload" + id + " ") != std::string::npos;
      return n;
    };
    EXPECT_EQ(count(true, near), c.boardNear) << c.what;
    EXPECT_EQ(count(true, far), 0u) << c.what << ": the empty hull off the far shore is not called home for them";
    EXPECT_EQ(count(false, near), c.unloadsNear) << c.what;
    EXPECT_EQ(count(true, carrying), 0u) << c.what << ": the hull carrying the trip takes nobody";
  }
}

// A loaded transport lands its soldiers beside those already over who can walk to the target; one left
// on a bar of land in the strait (by an enemy house there, so that he is not fetched) is not followed
// there.
TEST_F(Crossing, ATripLandsBesideThoseOverWhoCanReachTheTarget) {
  struct Case {
    const char* what;
    bool onBar, onFarShore;
    int x, y;  // where the landing is asked, within 2 tiles
  };
  const Case cases[] = {
      {"one over on the far shore", false, true, 41, 45},
      {"one over on the bar only: at the target", true, false, 45, 30},
      {"one on the bar, one on the far shore", true, true, 41, 45},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    TwoIslands();
    const int bar = Bar(), home = Pathfinding::RegionAt(grid, 10, 30, 0);
    ASSERT_NE(bar, home) << c.what;
    ASSERT_NE(bar, Pathfinding::RegionAt(grid, 45, 40, 0)) << c.what;
    soldiers.clear();
    const ECS::Entity house = House(45, 30);
    if (c.onBar) House(30, 10);
    AI::Group g = Aboard(house, home, At(26, 30));
    const ECS::Entity ship = g.transports.front();
    if (c.onBar) g.members.push_back(ECS::Units::Spawn(r, kMilitia, 1, At(30, 8)));
    if (c.onFarShore) g.members.push_back(ECS::Units::Spawn(r, kMilitia, 1, At(41, 45)));
    SCOPED_TRACE(c.what);
    const Landing at = Asked(g);
    EXPECT_EQ(at.ship, static_cast<int64_t>(ECS::RawOf(ship)));
    EXPECT_LE(std::abs(at.x - c.x) + std::abs(at.y - c.y), 2) << "landing asked at " << at.x << "," << at.y;
  }
}

// A soldier a trip put on a bar of land that reaches nothing of the enemy's is fetched with those at
// home and carried to the target's shore; on a bar where an enemy building stands he stays, and with
// nobody left to carry the crossing is over at once.
TEST_F(Crossing, ASoldierLeftOnABarThatReachesNothingIsFetchedAndCarriedOver) {
  struct Case {
    const char* what;
    bool houseOnBar;
  };
  const Case cases[] = {
      {"a bare bar", false},
      {"an enemy house on the bar", true},
  };
  for (const Case& c : cases) {
    Again();
    const int bar = Bar(), home = Pathfinding::RegionAt(grid, 10, 30, 0), over = Pathfinding::RegionAt(grid, 45, 40, 0);
    ASSERT_NE(bar, home) << c.what;
    ASSERT_NE(bar, over) << c.what;
    const ECS::Entity house = House(45, 30);
    if (c.houseOnBar) House(30, 10);
    const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(26, 30));
    ASSERT_NE(ship, ECS::kNull);
    census.transports = {ship};
    const ECS::Entity stranded = ECS::Units::Spawn(r, kMilitia, 1, At(30, 10));
    const ECS::Entity landed = ECS::Units::Spawn(r, kMilitia, 1, At(41, 30));
    ASSERT_NE(stranded, ECS::kNull);
    ASSERT_NE(landed, ECS::kNull);
    census.military = {stranded, landed};
    // A trip has landed and the transport sails home empty.
    AI::Group g;
    g.members = {stranded, landed};
    g.state = 1;
    g.charging = 1;
    g.target = house;
    g.transports = {ship};
    g.ferry = 2;
    g.spare = home + 1;
    g.gatherTries = 1;
    brain.groups = {g};
    SCOPED_TRACE(c.what);
    AI::Navy::Ferried result = AI::Navy::Ferried::Waiting;
    int thinks = 0;
    for (; thinks < 600 && result == AI::Navy::Ferried::Waiting; ++thinks) {
      AI::Turn turn = Turn();
      result = AI::Navy::Ferry(turn, brain.groups.front());
      if (result != AI::Navy::Ferried::Waiting) break;
      for (int i = 0; i < 62; ++i) sim->Update(16);
      clock += 1000;
    }
    ASSERT_EQ(result, AI::Navy::Ferried::Landed) << "over within 10 minutes";
    ASSERT_TRUE(r.Has<C::Transform>(stranded)) << "ashore";
    const int at = ECS::Navigation::RegionOf(r, grid, stranded);
    if (c.houseOnBar) {
      EXPECT_EQ(at, bar);
      EXPECT_EQ(thinks, 0) << "nobody to carry";
    } else {
      EXPECT_EQ(at, over) << "carried to the target's shore";
    }
  }
}

// Where the strait by the target is one tile wide, the water nearest it touches home's shore too and
// a trip put there can come off at home. Once a trip has landed and nobody is over, the next is
// asked at the target's own shore away from home's land; the first still at the target, and over a
// wide strait (those landed died there) at the target again.
TEST_F(Crossing, ATripThatPutNobodyOverLandsNextOnTheTargetsShoreAwayFromHome) {
  struct Case {
    const char* what;
    bool narrow;
    int32_t landed;  // trips so far
    int x, y;        // where the landing is asked, within 2 tiles
  };
  const Case cases[] = {
      {"the first trip", true, 0, 26, 10},
      {"a trip landed, nobody over", true, 1, 26, 29},
      {"three landed, nobody over", true, 3, 26, 29},
      {"a wide strait, a trip landed, nobody over", false, 1, 46, 10},
  };
  for (const Case& c : cases) {
    Again();
    // The far island reaches west to column 23 on rows 0-29: a strait of one column at 22 there.
    const Core::TerrainType land = grid.GetTile(5, 5).terrain;
    const uint8_t landLayers = grid.tiles[static_cast<size_t>(5 + 5 * grid.width)].layers;
    for (int y = 0; y < 30 && c.narrow; ++y)
      for (int x = 23; x < 38; ++x) {
        grid.SetTerrain(x, y, land);
        grid.tiles[static_cast<size_t>(x + y * grid.width)].layers = landLayers;
      }
    Pathfinding::Prepare(grid);
    const int home = Pathfinding::RegionAt(grid, 10, 30, 0), over = Pathfinding::RegionAt(grid, 45, 40, 0);
    ASSERT_NE(home, over) << c.what;
    if (c.narrow) ASSERT_EQ(over, Pathfinding::RegionAt(grid, 26, 20, 0)) << c.what;
    const ECS::Entity house = House(c.narrow ? 26 : 46, 10);
    AI::Group g = Aboard(house, home, At(30, 36));
    const ECS::Entity ship = g.transports.front();
    g.gatherTries = c.landed;
    SCOPED_TRACE(c.what);
    const Landing at = Asked(g);
    EXPECT_EQ(at.ship, static_cast<int64_t>(ECS::RawOf(ship)));
    EXPECT_LE(std::abs(at.x - c.x) + std::abs(at.y - c.y), 2) << "landing asked at " << at.x << "," << at.y;
  }
}

// An enemy building the army can walk to from home (a castle raised on its own island, left alone by
// the land attack) is never the shore a crossing aims at, boarding or aiming again once its target
// fell: a trip there would land on home's shore. With no other building known, the target it was
// given stands.
TEST_F(Crossing, ACrossingAimsPastAnEnemyBuildingOnItsOwnShore) {
  enum class Given { Nothing, FarSoldier };
  struct Case {
    const char* what;
    bool boarding;  // else the crossing is under way and aims again
    bool farHouse;
    Given given;
  };
  const Case cases[] = {
      {"boarding, a house on each shore", true, true, Given::Nothing},
      {"boarding, only a soldier known across", true, false, Given::FarSoldier},
      {"under way, its target fallen", false, true, Given::Nothing},
  };
  for (const Case& c : cases) {
    Again();
    const ECS::Entity own = House(8, 34);
    const ECS::Entity far = c.farHouse ? House(42, 31) : ECS::kNull;
    const ECS::Entity soldier = c.given == Given::FarSoldier ? ECS::Units::Spawn(r, kMilitia, 2, At(45, 40)) : ECS::kNull;
    const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
    ASSERT_NE(ship, ECS::kNull);
    census.transports = {ship};
    Army(10);
    census.populationUsed = 40;
    census.populationCapacity = census.populationLimit = 50;
    const int home = Pathfinding::RegionAt(grid, 10, 30, 0);
    AI::Group g;
    g.members = soldiers;
    g.size = 10;
    g.state = 1;
    g.charging = 1;
    g.target = soldier;
    if (!c.boarding) {
      g.transports = {ship};
      g.ferry = 1;
      g.spare = home + 1;
    }
    brain.groups = {g};
    AI::Turn turn = Turn();
    if (c.boarding) ASSERT_TRUE(AI::Navy::Board(turn, brain.groups.front())) << c.what;
    else AI::Navy::Ferry(turn, brain.groups.front());
    const ECS::Entity want = c.farHouse ? far : soldier;
    EXPECT_EQ(brain.groups.front().target, want) << c.what << ": aimed at " << ECS::RawOf(brain.groups.front().target)
                                                 << ", the house at home is " << ECS::RawOf(own);
  }
}

// With no enemy building known, an army of ten sails blind for the land across the map from home;
// one known building, or a crossing under way, and the navy leaves the army to its planner.
TEST_F(Crossing, WithNoEnemyBuildingKnownTheArmySailsForTheLandAcrossTheMap) {
  struct Case {
    const char* what;
    bool enemyKnown, underWay, landed;
    bool sails;
  };
  const Case cases[] = {
      {"nothing of the enemy known", false, false, false, true},
      {"an enemy house explored", true, false, false, false},
      {"another crossing under way", false, true, false, false},
      {"the army over already, its town centre out of reach", false, false, true, false},
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    TwoIslands();
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::Normal);
    soldiers.clear();
    TownCentre(5, 30);
    census.home = At(10, 30);
    const ECS::Entity house = House(50, 20);
    if (c.enemyKnown) ECS::Vision::Explore(r, 1, 50, 20, 3);
    const ECS::Entity ship = ECS::Units::Spawn(r, kTransport, 1, At(23, 30));
    ASSERT_NE(ship, ECS::kNull);
    census.transports = {ship};
    Army(10);
    if (c.landed)
      for (ECS::Entity e : soldiers) r.Get<C::Transform>(e).position.x += Core::Fixed32::FromInt(30);
    census.populationUsed = 40;
    census.populationCapacity = census.populationLimit = 50;
    AI::Group searching;
    searching.members = soldiers;
    searching.size = 10;
    searching.state = 2;
    searching.urgent = 1;
    brain.groups = {searching};
    if (c.underWay) {
      AI::Group other;
      other.ferry = 2;
      other.state = 1;
      brain.groups.push_back(other);
    }
    AI::Tap& tap = Listen();
    AI::Turn turn = Turn();
    AI::Navy::Run(turn);
    size_t garrisons = 0;
    for (const std::string& line : tap.lines) garrisons += line.find(" garrison ") != std::string::npos;
    const AI::Group& g = brain.groups.front();
    EXPECT_EQ(garrisons, c.sails ? 5u : 0u) << c.what;
    EXPECT_EQ(g.ferry, c.sails ? 1 : 0) << c.what;
    if (!c.sails) continue;
    EXPECT_EQ(g.state, 1) << c.what;
    EXPECT_EQ(g.target, ECS::kNull) << c.what << ": nothing known to aim at";
    // Across the map from (10, 30) is (49, 29), on the far island.
    ASSERT_TRUE(grid.OnMap(g.spotX, g.spotY)) << c.what;
    EXPECT_EQ(Pathfinding::RegionAt(grid, g.spotX, g.spotY, 0), Pathfinding::RegionAt(grid, 45, 40, 0)) << c.what;
    EXPECT_LE(std::abs(g.spotX - 49) + std::abs(g.spotY - 29), 2) << c.what;
    EXPECT_TRUE(ECS::Combat::Alive(r, house));
  }
}

} // namespace
} // namespace PlanTest
