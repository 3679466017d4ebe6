// AI::Walls, the town walls a script plans: square rings round the wall centre (perimeter 1 at 14
// tiles, 2 at 21), their straight sides, where a gate fits in a finished stretch, and the answers of the
// wall facts. The wall centre is the town centre's tile at the first ring asked for, and stays.
//
//   Tile, Ring, Sides, WallTiles, WallsOf    the geometry and the player's wall tiles
//   Memo, HeldWalls                          WallsOf kept between a rule pass's orders
//   GateSite                                 the middle of the first finished run of four or more
//   InvisiblePercent ... CanAffordComplete   the facts
#pragma once

#include "ai/brain/Think.h"

#include <cstdint>
#include <vector>

namespace AI::Walls {

struct Tile {
  std::int32_t x = 0, y = 0;
  friend bool operator==(Tile, Tile) = default;
};

struct WallTiles {
  std::vector<Tile> finished;
  std::vector<Tile> planned;
};

// 14 for perimeter 1, 21 for 2, else 0 (no ring).
std::int32_t Radius(int perimeter);
// The ring's tiles on the map, clockwise from the top-left corner; empty for another perimeter or
// without a town centre before the centre was fixed.
std::vector<Tile> Ring(Turn& turn, int perimeter);
// The ring cut where the step between tiles changes.
std::vector<std::vector<Tile>> Sides(Turn& turn, int perimeter);
// Every tile under the seat's wall pieces and gates: complete ones finished, foundations planned; each
// list sorted by row, then column.
WallTiles WallsOf(const Turn& turn);
// WallsOf(turn), kept while the think issues no order: the rule pass holds a Memo (turn.walls), since
// its wall facts and actions would otherwise walk every building several times a pass.
struct Memo {
  bool held = false;
  std::uint64_t issued = 0;  // turn.issued when the tiles were read
  WallTiles tiles;
};
// The turn's memo's tiles, read again when an order was issued since; without a memo, WallsOf's
// answer put in `own`.
const WallTiles& HeldWalls(const Turn& turn, WallTiles& own);
// A gate unit and tile for the perimeter, or false.
bool GateSite(Turn& turn, int perimeter, std::int32_t& gate, std::int32_t& x, std::int32_t& y);

int InvisiblePercent(Turn& turn, int perimeter);
int CompletedPercent(Turn& turn, int perimeter);
bool CanBuildWall(Turn& turn, int perimeter, int wallThing, bool withEscrow);
bool CanBuildGate(Turn& turn, int perimeter, bool withEscrow);
bool CanAffordComplete(Turn& turn, int perimeter, int wallThing);

} // namespace AI::Walls
