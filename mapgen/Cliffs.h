// Core::Cliffs — the CLIFF_GENERATION section of a map script: a coarse grid of 3 x 3-tile cells (the
// map turned a quarter turn), the cells where a cliff may stand, random walks across cells of one level,
// each walk turned into a chain of cliff pieces by how it enters and leaves every cell, and each piece
// an entity that blocks its ground. Integers only; every draw comes from the generator passed.
#pragma once

#include "core/Fixed32.h"
#include "core/Random.h"
#include "mapgen/RMSScript.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Core::Cliffs {

// The cell grid: width = map height / 3, height = map width / 3; cell (cx, cy) covers tile columns
// 3cy..3cy+2 and rows H-3-3cx..H-1-3cx. A value of 0 is no place for a cliff, else 1 + the level.
struct Cells {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
};

// A piece of the chain: the side values (+1, -1, 0) towards cx + 1, cy + 1, cx - 1, cy - 1 it fits,
// its unit and frame, a second choice (unit -1 none), and its offset from the cell in half tiles.
struct Piece {
    std::array<int8_t, 4> key;
    int16_t unit;
    uint8_t frame;
    int16_t secondUnit;
    uint8_t secondFrame;
    int8_t rowOffset;
    int8_t columnOffset;
};

inline constexpr std::array<Piece, 20> kPieces = {{
    {{1, 0, 0, 0}, 264, 16, -1, 255, 3, 3},   {{0, 1, 0, 0}, 264, 18, -1, 255, 3, 3},
    {{0, 0, 1, 0}, 264, 17, -1, 255, 3, 3},   {{0, 0, 0, 1}, 264, 19, -1, 255, 3, 3},
    {{-1, 0, 0, 0}, 266, 20, -1, 255, 3, 3},  {{0, -1, 0, 0}, 265, 22, -1, 255, 3, 3},
    {{0, 0, -1, 0}, 266, 21, -1, 255, 3, 3},  {{0, 0, 0, -1}, 265, 23, -1, 255, 3, 3},
    {{-1, 1, 0, 0}, 270, 0, -1, 255, 3, 4},   {{0, -1, -1, 0}, 272, 9, -1, 255, 2, 4},
    {{0, 0, 1, -1}, 268, 6, -1, 255, 2, 3},   {{1, 0, 0, 1}, 264, 3, -1, 255, 3, 3},
    {{1, -1, 0, 0}, 267, 12, -1, 255, 4, 3},  {{0, 1, 1, 0}, 264, 15, -1, 255, 3, 3},
    {{0, 0, -1, 1}, 269, 14, -1, 255, 3, 2},  {{-1, 0, 0, -1}, 271, 13, -1, 255, 4, 2},
    {{1, 0, 1, 0}, 264, 4, 264, 5, 3, 3},     {{0, 1, 0, 1}, 264, 1, 264, 2, 3, 3},
    {{-1, 0, -1, 0}, 266, 11, 266, 10, 3, 3}, {{0, -1, 0, -1}, 265, 8, 265, 7, 3, 3},
}};

// The row of kPieces with this key, or -1.
int32_t PieceOf(const std::array<int8_t, 4>& key);

// Moves (x, y) one cell in direction (taken mod 4: 0 cy - 1, 1 cx + 1, 2 cy + 1, 3 cx - 1) when that cell
// is in the grid and holds `level`; (x, y) stay otherwise.
bool Step(const Cells& cells, int32_t direction, int32_t& x, int32_t& y, uint8_t level);

// Every cell of the square x - r..x + r, y - r..y + r in the grid becomes 0.
void Close(Cells& cells, int32_t x, int32_t y, int32_t r);

// Obstructs the tiles under a cliff piece of the unit standing at (x, y): its rules' extent, twice the
// half sizes, 3 x 3 without rules.
void Block(Physics::Grid& grid, int32_t unit, Fixed32 x, Fixed32 y);

// Carries out the section: cliffs walked, their pieces made (Transform, Identity, Owner 0, a shown
// Sprite) and their ground blocked; the cells round every start (7 cells) and every water tile stay
// clear.
void Generate(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section,
              const std::vector<std::pair<int32_t, int32_t>>& starts, Random& random);

} // namespace Core::Cliffs
