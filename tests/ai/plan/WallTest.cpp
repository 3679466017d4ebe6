// Town walls: the rings of 14 and 21 tiles round the town centre, their sides, rings cut by the map's
// edge, a fixed centre, gates in finished runs, and the wall facts.
#include "PlanWorld.h"

#include "ai/plan/Walls.h"
#include "ai/script/Things.h"

#include <array>
#include <vector>

namespace PlanTest {
namespace {

using RingTile = AI::Walls::Tile;

std::vector<size_t> SideLengths(const std::vector<std::vector<RingTile>>& sides) {
  std::vector<size_t> out;
  for (const auto& s : sides) out.push_back(s.size());
  return out;
}

TEST_F(World, RingsAndTheirSides) {
  TownCentre(30, 30);
  AI::Turn turn = Turn();
  struct Case {
    int perimeter;
    size_t tiles;
    std::vector<size_t> sides;
  };
  const Case cases[] = {
      {1, 112, {29, 29, 29, 28}},
      {2, 168, {43, 43, 43, 42}},
      {0, 0, {}},
      {3, 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<RingTile> ring = AI::Walls::Ring(turn, c.perimeter);
    EXPECT_EQ(ring.size(), c.tiles) << c.perimeter;
    EXPECT_EQ(SideLengths(AI::Walls::Sides(turn, c.perimeter)), c.sides) << c.perimeter;
  }
  const std::vector<RingTile> ring = AI::Walls::Ring(turn, 1);
  EXPECT_EQ(ring.front(), (RingTile{16, 16}));
  EXPECT_EQ(ring[28], (RingTile{44, 16})) << "the top-right corner ends the first side";
  EXPECT_EQ(ring.back(), (RingTile{16, 17}));
  const auto sides = AI::Walls::Sides(turn, 1);
  EXPECT_EQ(sides[1].front(), (RingTile{44, 16})) << "a side begins at the last tile of the one before";
  EXPECT_EQ(sides[3].back(), (RingTile{16, 17}));
}

TEST_F(World, TheMapEdgeCutsTheRingAndTheCentreStays) {
  TownCentre(5, 30);
  AI::Turn turn = Turn();
  // x = 5 - 14 is off the map: the left side is gone, the top and bottom start at x = 0.
  const std::vector<RingTile> ring = AI::Walls::Ring(turn, 1);
  EXPECT_EQ(ring.size(), 19u + 28u + 20u);
  EXPECT_EQ(SideLengths(AI::Walls::Sides(turn, 1)), (std::vector<size_t>{20, 29, 20}));
  EXPECT_EQ(brain.wallCentreX, 5);
  EXPECT_EQ(brain.wallCentreY, 30);
  // Percentages are over the tiles on the map.
  EXPECT_EQ(AI::Walls::InvisiblePercent(turn, 1), 0);

  // The town centre goes: the ring keeps its centre.
  census.townCentre = ECS::kNull;
  census.home = At(40, 40);
  EXPECT_EQ(AI::Walls::Ring(turn, 1).size(), ring.size());
  EXPECT_EQ(brain.wallCentreX, 5);

  // Without a centre ever fixed and no town centre: no ring, and every wall fact answers 0 or false.
  brain.wallCentreX = brain.wallCentreY = -1;
  EXPECT_TRUE(AI::Walls::Ring(turn, 1).empty());
  census.stock = {10000, 10000, 10000, 10000};
  EXPECT_EQ(AI::Walls::CompletedPercent(turn, 1), 0);
  EXPECT_FALSE(AI::Walls::CanBuildWall(turn, 1, AI::Lang::FindThing("palisade-wall"), true));
  std::int32_t g = 0, x = 0, y = 0;
  EXPECT_FALSE(AI::Walls::GateSite(turn, 1, g, x, y));
}

// Finished (or planned) palisade pieces of the seat on tiles x0..x1 of the ring's top side (y = 16).
void WallRun(World& w, int x0, int x1, bool complete = true) {
  for (int x = x0; x <= x1; ++x) {
    const ECS::Entity e = w.Body(1, At(x, 16), kPalisade);
    C::Building b;
    b.complete = complete ? 1 : 0;
    b.footprintHeld = complete ? 1 : 0;
    w.r.Emplace<C::Building>(e, b);
  }
}

TEST_F(World, GatesGoInTheMiddleOfRunsOfFourOrMore) {
  struct Case {
    int x0, x1;  // the finished run
    bool site;
    int x;       // the gate's tile
  };
  const Case cases[] = {
      {20, 22, false, 0},  // three tiles: never a gate
      {20, 23, true, 21},  // four: the second tile
      {20, 24, true, 22},  // five: the third
      {20, 27, true, 23},  // eight: four before the last
  };
  for (const Case& c : cases) {
    Start(SimTest::DataNow());
    TownCentre(30, 30);
    WallRun(*this, c.x0, c.x1);
    AI::Turn turn = Turn();
    std::int32_t g = -1, x = -1, y = -1;
    EXPECT_EQ(AI::Walls::GateSite(turn, 1, g, x, y), c.site) << c.x0 << ".." << c.x1;
    EXPECT_EQ(g, kGate) << "the gate ordered, not its variant";
    if (c.site) {
      EXPECT_EQ(x, c.x) << c.x0 << ".." << c.x1;
      EXPECT_EQ(y, 16);
    }
  }
}

TEST_F(World, AFoundationIsNeitherClosedNorToBePaidFor) {
  TownCentre(30, 30);
  WallRun(*this, 16, 27);         // 12 finished tiles of the top side
  WallRun(*this, 28, 29, false);  // 2 foundations
  AI::Turn turn = Turn();
  const AI::Walls::WallTiles walls = AI::Walls::WallsOf(turn);
  EXPECT_EQ(walls.finished.size(), 12u);
  EXPECT_EQ(walls.planned.size(), 2u);
  EXPECT_EQ(AI::Walls::CompletedPercent(turn, 1), 12 * 100 / 112);
  // A palisade costs 2 wood a tile: 98 open tiles want 196 wood.
  const int palisade = AI::Lang::FindThing("palisade-wall");
  census.stock[1] = 196;
  EXPECT_TRUE(AI::Walls::CanAffordComplete(turn, 1, palisade));
  census.stock[1] = 195;
  EXPECT_FALSE(AI::Walls::CanAffordComplete(turn, 1, palisade));
  EXPECT_FALSE(AI::Walls::CanAffordComplete(turn, 3, palisade)) << "no ring: nothing to complete";
  EXPECT_FALSE(AI::Walls::CanAffordComplete(turn, 1, -1));
  // A piece can still go on the ring, paid for from the stock (less the escrow without it).
  census.stock[1] = 2;
  EXPECT_TRUE(AI::Walls::CanBuildWall(turn, 1, palisade, false));
  brain.mind.escrow[1] = 1;
  EXPECT_FALSE(AI::Walls::CanBuildWall(turn, 1, palisade, false));
  EXPECT_TRUE(AI::Walls::CanBuildWall(turn, 1, palisade, true));
  // The gate of the finished run, paid in stone.
  census.stock[3] = 30;
  EXPECT_TRUE(AI::Walls::CanBuildGate(turn, 1, false));
  census.stock[3] = 29;
  EXPECT_FALSE(AI::Walls::CanBuildGate(turn, 1, false));
  // Through the facts.
  census.stock[3] = 30;
  EXPECT_TRUE(Holds("(can-build-gate 1)"));
  EXPECT_FALSE(Holds("(can-build-gate 2)"));
  EXPECT_TRUE(Holds("(wall-completed-percentage 1 == 10)"));
  EXPECT_TRUE(Holds("(wall-invisible-percentage 1 == 0)"));
}

// The wall facts that pay with or without the escrow, and for the whole ring: a palisade costs 2 wood a
// tile (the empty first ring 224 wood), a gate 30 stone.
TEST_F(World, WallFactsPayFromTheStockOrTheEscrow) {
  struct Row {
    const char* fact;
    std::array<int32_t, 4> stock, escrow;
    bool run;  // a finished run on the top side, where a gate fits
    bool truth;
  };
  const Row rows[] = {
      {"(can-afford-complete-wall 1 palisade-wall)", {0, 224, 0, 0}, {}, false, true},
      {"(can-afford-complete-wall 1 palisade-wall)", {0, 223, 0, 0}, {}, false, false},
      {"(can-afford-complete-wall 1 palisade-wall)", {0, 200, 0, 0}, {}, true, true},  // 100 tiles open
      {"(can-afford-complete-wall 3 palisade-wall)", {0, 5000, 0, 0}, {}, false, false},
      {"(can-build-wall-with-escrow 1 palisade-wall)", {0, 2, 0, 0}, {0, 1, 0, 0}, false, true},
      {"(can-build-wall 1 palisade-wall)", {0, 2, 0, 0}, {0, 1, 0, 0}, false, false},
      {"(can-build-wall-with-escrow 1 palisade-wall)", {0, 1, 0, 0}, {}, false, false},
      {"(can-build-gate-with-escrow 1)", {0, 0, 0, 30}, {0, 0, 0, 30}, true, true},
      {"(can-build-gate 1)", {0, 0, 0, 30}, {0, 0, 0, 30}, true, false},
      {"(can-build-gate-with-escrow 1)", {0, 0, 0, 29}, {}, true, false},
      {"(can-build-gate-with-escrow 1)", {0, 0, 0, 30}, {}, false, false},  // no run to put it in
  };
  for (const Row& row : rows) {
    Start(SimTest::DataNow());
    TownCentre(30, 30);
    if (row.run) WallRun(*this, 16, 27);
    census.stock = row.stock;
    brain.mind.escrow = row.escrow;
    EXPECT_EQ(Holds(row.fact), row.truth) << row.fact << " " << row.stock[1] << " " << row.stock[3];
  }
}

// The rule pass keeps the seat's wall tiles while the think issues no order, and reads them again
// after one: foundations an order laid count as planned at once, and no longer as open ring.
TEST_F(World, HeldWallTilesAreReadAgainAfterAnOrder) {
  TownCentre(30, 30);
  WallRun(*this, 16, 27);  // 12 finished tiles of the top side: 100 of the ring open
  const int palisade = AI::Lang::FindThing("palisade-wall");
  census.stock[1] = 198;   // short of 2 wood a tile for 100, enough for 98
  AI::Walls::Memo memo;
  AI::Turn turn = Turn();
  turn.walls = &memo;
  AI::Walls::WallTiles own;
  EXPECT_TRUE(AI::Walls::HeldWalls(turn, own).planned.empty());
  EXPECT_FALSE(AI::Walls::CanAffordComplete(turn, 1, palisade));
  WallRun(*this, 28, 29, false);  // two foundations, as a wall order lays them
  ++turn.issued;
  EXPECT_EQ(AI::Walls::HeldWalls(turn, own).planned.size(), 2u);
  EXPECT_TRUE(AI::Walls::CanAffordComplete(turn, 1, palisade));
}

} // namespace
} // namespace PlanTest
