#include "render/Ground.h"

#include "sim/map/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Rendering::Ground {

namespace {

// The tile's level, x and y clamped to the map; 0 for a map without tiles.
int32_t Level(const Physics::Grid& grid, int x, int y) {
    if (grid.width <= 0 || grid.height <= 0 || grid.tiles.size() < size_t(grid.width) * size_t(grid.height)) return 0;
    x = std::clamp(x, 0, grid.width - 1);
    y = std::clamp(y, 0, grid.height - 1);
    return grid.tiles[size_t(x) + size_t(y) * size_t(grid.width)].elevation;
}

// floor(v) as a tile index, kept within a tile or two of the map so that no float reaches int beyond
// its range (NaN reads tile 0).
int TileOf(const Physics::Grid& grid, float v) {
    if (!(v == v)) return 0;
    const float f = std::floor(v);
    const float hi = float(std::max(grid.width, grid.height)) + 2;
    return int(std::clamp(f, -2.0f, hi));
}

// The position within tile i, 0..1 (0 for NaN).
float Within(float v, int i) {
    const float t = v - float(i);
    return t == t ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

} // namespace

float CornerLevel(const Physics::Grid& grid, int x, int y) {
    // Summed in 64 bits: four extreme levels overflow 32.
    const int64_t sum = int64_t{Level(grid, x - 1, y - 1)} + Level(grid, x, y - 1) + Level(grid, x - 1, y) + Level(grid, x, y);
    return float(sum) * 0.25f;
}

float HeightPx(const Physics::Grid& grid, float fx, float fy) {
    const float u = fx + 0.5f, v = fy + 0.5f;
    const int ix = TileOf(grid, u), iy = TileOf(grid, v);
    // Beyond the clamped tiles the ground is flat, so the fraction only matters within them.
    const float tx = Within(u, ix), ty = Within(v, iy);
    // The four corners share the 3 x 3 tiles round (ix - 1, iy - 1): each read once (every entity on
    // screen asks this once a frame), the corners summed as CornerLevel sums them.
    int64_t level[3][3] = {};
    if (grid.width > 0 && grid.height > 0 && grid.tiles.size() >= size_t(grid.width) * size_t(grid.height))
        for (int dy = 0; dy < 3; ++dy) {
            const size_t row = size_t(std::clamp(iy - 1 + dy, 0, grid.height - 1)) * size_t(grid.width);
            for (int dx = 0; dx < 3; ++dx)
                level[dy][dx] = grid.tiles[size_t(std::clamp(ix - 1 + dx, 0, grid.width - 1)) + row].elevation;
        }
    auto corner = [&](int cx, int cy) {
        return float(level[cy][cx] + level[cy][cx + 1] + level[cy + 1][cx] + level[cy + 1][cx + 1]) * 0.25f;
    };
    const float c00 = corner(0, 0), c10 = corner(1, 0);
    const float c01 = corner(0, 1), c11 = corner(1, 1);
    return ((1 - ty) * (c00 * (1 - tx) + c10 * tx) + ty * (c01 * (1 - tx) + c11 * tx)) * kLevelPx;
}

float Light(const Physics::Grid& grid, int x, int y) {
    const float a = float(Level(grid, x - 1, y - 1)), b = float(Level(grid, x, y - 1));
    const float c = float(Level(grid, x - 1, y)), d = float(Level(grid, x, y));
    const float gx = (b + d) - (a + c);
    const float gy = (c + d) - (a + b);
    const float value = -((gy * 0.5f) * 0.5f + gx * 0.5f) * 0.5f;
    return std::clamp(value, -1.0f, 1.0f);
}

Spot Pick(const Physics::Grid& grid, float px, float py) {
    const float a = px / 48;
    float s = py / 24;
    for (int i = 0; i < 3; ++i) {
        const float h = HeightPx(grid, (s + a) / 2, (s - a) / 2);
        s = (py + h) / 24;
    }
    return Spot{(a + s) / 2, (s - a) / 2};
}

} // namespace Rendering::Ground
