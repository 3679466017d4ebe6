// Rendering::Placement — the ghost of a building or wall line the player is placing: the pieces under the
// pointer, each with whether its spot is allowed, and for some buildings the footprint outlined on the
// ground. The ground pass turns the pieces into ghost records; the standing pass tints them.
//
//   OriginTile   the footprint origin tile for a pointer position (the build order uses the same)
//   Collect      the frame's pieces and outline, from the input manager's placement mode
//
// Main thread only.
#pragma once

#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"

#include <cstdint>
#include <vector>

namespace ECS { struct Data; struct Simulation; }

namespace Rendering {

struct Renderer;

namespace Placement {

struct Piece {
    const HAL::GraphicAtlas* atlas = nullptr;
    HAL::ArtPlace place;     // coloured for the local player
    int32_t frame = 0;
    float x = 0, y = 0;      // tiles: the piece's ground point
    uint8_t allowed = 0;
    uint8_t main = 0;        // the building's own graphic (a gate line's first piece), not an annex
};

// The footprint outline: its mark, and the depth of the record that draws it.
struct Outline {
    bool shown = false;
    SelectionMark mark;
    float depth = 0;
};

// The frame's pieces (emptied by every ground pass).
std::vector<Piece>& Pieces();

// The pointer at tile position (x, y) as the middle of the placed unit's footprint, rounded to a tile.
// False (tiles untouched) for a position that is not finite.
bool OriginTile(const ECS::Data& data, int32_t unit, float x, float y, int32_t& tile_x, int32_t& tile_y);

// Appends this frame's pieces and fills the outline while the player is placing; false when nothing is
// being placed (or the unit has no card).
bool Collect(ECS::Simulation& world, const Renderer& renderer, std::vector<Piece>& pieces, Outline& outline);

} // namespace Placement
} // namespace Rendering
