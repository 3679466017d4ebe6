// The navy: which shoal an idle fishing ship is sent to, that a ship so sent fishes and brings its catch
// to the dock, and an empty transport out looking for the enemy's shore. Then the think's scouting
// claims and the explorers' orders.
#include "mapgen/MapGenerator.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"
#include "tests/ai/plan/PlanWorld.h"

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

} // namespace
} // namespace PlanTest
