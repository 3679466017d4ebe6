// Rendering::Ground — the raised ground: the height of any point, the slope light of a tile corner and
// the pixel-to-tile inverse projection. Everything drawn or picked on the ground goes through these.
//
// One elevation level raises the ground by 12 pixels. Corner (x, y) is the top corner of tile (x, y),
// shared by the tiles (x-1, y-1), (x, y-1), (x-1, y) and (x, y). Positions are fractional tiles with
// tile centres on whole numbers. Reads only the grid, never outside it (positions off the map read the
// nearest edge tile; a map without tiles is flat); keeps no state.
#pragma once

namespace Physics { struct Grid; }

namespace Rendering::Ground {

inline constexpr float kLevelPx = 12.0f;

struct Spot {
    float x = 0;
    float y = 0;
};

// The mean level of the four tiles around corner (x, y).
float CornerLevel(const Physics::Grid& grid, int x, int y);

// The ground's height in pixels at a fractional tile position: the corners of its tile interpolated.
float HeightPx(const Physics::Grid& grid, float fx, float fy);

// The slope light at corner (x, y) in -1..1: negative shaded (rising away from the viewer), positive
// lit; a slope along x weighs twice one along y.
float Light(const Physics::Grid& grid, int x, int y);

// The fractional tile position of the ground seen at unzoomed world pixel (px, py), elevation taken
// into account in three refinements (on steep ground a fraction of a tile may remain).
Spot Pick(const Physics::Grid& grid, float px, float py);

} // namespace Rendering::Ground
