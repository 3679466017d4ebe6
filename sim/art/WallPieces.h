// ECS::Walls' pieces: what a unit id is (a wall piece, a gate), and which piece (frame group) a wall tile
// shows from its neighbours, as the art of walls and sites is picked. The wall lines and gates themselves
// are the buildings' (sim/buildings/Walls.h).
#pragma once

#include "sim/Data.h"
#include "sim/Registry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ECS::Walls {

inline constexpr int32_t kWallClass = 27;
inline constexpr int32_t kGateClass = 39;

// A gate: global rules of class 39.
bool IsGate(const ECS::Data& data, int32_t unit);
// A wall piece: global rules with a non-zero adjacent_mode and class 27.
bool IsWall(const ECS::Data& data, int32_t unit);
// Global rules with a non-zero adjacent_mode: walls, gates and the like, which join their neighbours.
bool WallLike(const ECS::Data& data, int32_t unit);

// Which tiles of a rectangle hold a player's wall-like buildings; tiles outside count as free.
struct Occupancy {
    int32_t x0 = 0, y0 = 0;
    int32_t width = 0, height = 0;   // never negative
    std::vector<uint8_t> cells;      // (x - x0) + (y - y0) * width; 1 taken
    bool Taken(int32_t x, int32_t y) const;
    void Mark(int32_t x, int32_t y);
};

// The footprints of the player's wall-like buildings (adjacent_mode set; sites too) inside the rectangle
// from (x0, y0) to (x1, y1) inclusive.
Occupancy Occupied(const Registry& registry, uint8_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// That rectangle with nothing marked yet.
Occupancy Unmarked(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The player's wall-like buildings read once while a wall line is laid on this thread (Walls::Lay):
// each piece laid looks at the walls round it two or three times, and each look walked every building
// of the map (a line of twelve took 300 µs and more late in a game). While a line is laid no building
// moves, changes hands or kind, and the pieces laid come at the end of the buildings' storage, read as
// they come; any other change to that storage sends a look back to its whole walk. Occupied and the
// refresh of the pieces read it.
struct LineRead {
    const Registry* registry = nullptr;
    uint8_t player = 0;
    bool read = false;
    std::vector<Entity> order;  // the buildings' storage when read
    struct Piece {
        Entity e = kNull;
        int32_t unit = -1, x = 0, y = 0;
        int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // the tiles its footprint covers
        bool wall = false;                              // IsWall; else only WallLike
    };
    std::vector<Piece> pieces;  // the player's wall-like buildings, in `order`'s order
};
// Holds a LineRead for the player's line while it lives (one at a time on a thread).
struct Laying {
    LineRead line;
    LineRead* before = nullptr;
    Laying(const Registry& registry, uint8_t player);
    ~Laying();
    Laying(const Laying&) = delete;
    Laying& operator=(const Laying&) = delete;
};
// The reading of the line being laid, read now if not yet, for the player's walls when the buildings'
// storage walks in `order` as read but for pieces added at its end; null otherwise.
const LineRead* LineFor(const Registry& registry, uint8_t player, std::span<const Entity> order);

// The piece 0 to 4 the tile shows from its eight neighbours: 0 a vertical run, 1 a horizontal run, 3 the
// diagonal from upper right to lower left, 4 the other diagonal, 2 anything else.
int32_t PieceFrom(const Occupancy& occupancy, int32_t x, int32_t y);
// The piece of a building from its owner's wall-like buildings round its tile; 2 without a Transform.
int32_t PieceOf(const Registry& registry, Entity building);

// A wall site's sprite set to the frame group of its piece in its construction graphic (the first group
// when the graphic has no more angles than the piece).
void SiteArt(Registry& registry, Entity building);
// The same for a piece already worked out (PieceOf's answer, or PieceFrom of an occupancy that holds the
// owner's walls round the site's tile).
void SiteArt(Registry& registry, Entity building, int32_t piece);

} // namespace ECS::Walls
