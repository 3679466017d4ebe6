/*
 * Closes the cells unfit for cliffs, shuffles the others, walks cliffs over them and turns each
 * walk into pieces that become entities on blocked tiles. One Cells grid carries the state: a cell
 * drops to 0 once it is unfit, walked or too near a finished cliff, and nothing opens it again.
 * Generate drives the rest, with Step reading the grid, Close clearing it, PieceOf matching a
 * cell's links to a row of kPieces and Block marking the ground. The draws come in a fixed order,
 * so adding or skipping one can change all that follows from the same seed.
 */
#include "mapgen/Cliffs.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "mapgen/Painting.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"

#include <algorithm>

namespace Core::Cliffs {

namespace {

struct Parameters {
    int32_t minCliffs = 3, maxCliffs = 9;
    int32_t minLength = 5, maxLength = 9;
    // Roughly the percentage of steps that turn before moving, split both ways: with 36, a roll
    // below 18 turns one way and 18 to 35 the other.
    int32_t curliness = 36;
    // Both distances count cells of 3 tiles, not single tiles.
    int32_t cliffDistance = 2;
    int32_t terrainDistance = 2;
};

bool IsWater(const ECS::Data& data, TerrainType t) {
    const int32_t n = (*data.art).GetTerrainArt(t).map_script_number;
    return n == 1 || n == 4 || n == 22 || n == 23;
}

// lo + a draw of 0..32767 spread over hi - lo (64-bit, truncating towards zero).
int64_t Spread(Random& random, int32_t lo, int32_t hi) {
    // With 3 and 9, a draw of 16384 gives 3 + 98304 / 32767 = 6, and 9 itself needs the highest
    // draw, 32767. A hi below lo works as well, counting down from lo.
    return lo + int64_t{random.NextInt(32768)} * (int64_t{hi} - lo) / 32767;
}

uint8_t& CellAt(Cells& cells, int32_t cx, int32_t cy) {
    return cells.data[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(cells.width)];
}

// The sides a link from cell a to the neighbouring cell b uses: a's, then b's.
std::pair<int, int> SidesOf(std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b) {
    // Sides are numbered as in Piece::key: 0 is cx + 1, 1 is cy + 1, 2 is cx - 1, 3 is cy - 1.
    // Step numbers its directions differently, so the two must not be mixed.
    if (b.first > a.first) return {0, 2};
    if (b.first < a.first) return {2, 0};
    if (b.second > a.second) return {1, 3};
    return {3, 1};
}

} // namespace

int32_t PieceOf(const std::array<int8_t, 4>& key) {
    for (size_t i = 0; i < kPieces.size(); ++i)
        if (kPieces[i].key == key) return static_cast<int32_t>(i);
    return -1;
}

bool Step(const Cells& cells, int32_t direction, int32_t& x, int32_t& y, uint8_t level) {
    int32_t nx = x, ny = y;
    // Callers pass dir + 1, dir - 1 and dir - 2 unchecked. In C++ -1 % 4 is -1, and adding 4
    // before the second modulo makes it 3.
    switch (((direction % 4) + 4) % 4) {
    case 0: if (y <= 0) return false; --ny; break;
    case 1: if (x >= cells.width - 1) return false; ++nx; break;
    case 2: if (y >= cells.height - 1) return false; ++ny; break;
    default: if (x <= 0) return false; --nx; break;
    }
    if (nx < 0 || ny < 0 || nx >= cells.width || ny >= cells.height) return false;
    // A walk passes the value of its start, which is at least 1, so a closed cell never matches.
    if (cells.data[static_cast<size_t>(nx) + static_cast<size_t>(ny) * static_cast<size_t>(cells.width)] != level)
        return false;
    x = nx;
    y = ny;
    return true;
}

void Close(Cells& cells, int32_t x, int32_t y, int32_t r) {
    // A negative radius closes nothing, not even the centre, which is why Generate zeroes an unfit
    // cell itself.
    if (r < 0) return;
    // The sums are 64-bit because r can come straight from the script, and x + r could overflow 32
    // bits.
    const int64_t x0 = std::max<int64_t>(int64_t{x} - r, 0), x1 = std::min<int64_t>(int64_t{x} + r, cells.width - 1);
    const int64_t y0 = std::max<int64_t>(int64_t{y} - r, 0), y1 = std::min<int64_t>(int64_t{y} + r, cells.height - 1);
    for (int64_t v = y0; v <= y1; ++v)
        for (int64_t u = x0; u <= x1; ++u) CellAt(cells, static_cast<int32_t>(u), static_cast<int32_t>(v)) = 0;
}

void Block(Physics::Grid& grid, int32_t unit, Fixed32 x, Fixed32 y) {
    int64_t n = 3, m = 3;
    if (const Rules::UnitRules* rules = ECS::Data::Of(grid).Unit(unit)) {
        // n counts columns and comes from size_y, m counts rows and comes from size_x. Even a size
        // of zero blocks one tile.
        n = std::max<int64_t>((Fixed32::FromInt(2) * rules->size_y).Whole(), 1);
        m = std::max<int64_t>((Fixed32::FromInt(2) * rules->size_x).Whole(), 1);
    }
    // Footprints wider than the map block the map, as any wider one would.
    n = std::min<int64_t>(n, int64_t{grid.width} + 2);
    m = std::min<int64_t>(m, int64_t{grid.height} + 2);
    auto first = [](Fixed32 c, int64_t extent) {
        // Shifting by 31 gives half the extent in fixed point. A piece at 7 with extent 3 gives 7
        // - 1.5 + 1 = 6.5, so its tiles run from 6 to 8.
        return (c - Fixed32::FromRaw(extent << 31) + Fixed32::FromInt(1)).Whole();
    };
    const int64_t column = first(x, n), row = first(y, m);
    for (int64_t v = std::max<int64_t>(row, 0); v < std::min<int64_t>(row + m, grid.height); ++v)
        for (int64_t u = std::max<int64_t>(column, 0); u < std::min<int64_t>(column + n, grid.width); ++u) {
            Physics::Tile& tile = grid.tiles[static_cast<size_t>(u + v * grid.width)];
            tile.obstructed = 1;
            tile.walkable = 0;
            grid.Refresh(static_cast<int>(u), static_cast<int>(v));
        }
}

void Generate(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section,
              const std::vector<std::pair<int32_t, int32_t>>& starts, Random& random) {
    Parameters p;
    // A repeated command overwrites the earlier one, and names not listed here are passed over.
    for (const RMSCommand& c : section.commands) {
        if (c.name == "min_number_of_cliffs") p.minCliffs = c.Value(0, p.minCliffs);
        else if (c.name == "max_number_of_cliffs") p.maxCliffs = c.Value(0, p.maxCliffs);
        else if (c.name == "min_length_of_cliff") p.minLength = c.Value(0, p.minLength);
        else if (c.name == "max_length_of_cliff") p.maxLength = c.Value(0, p.maxLength);
        else if (c.name == "cliff_curliness") p.curliness = c.Value(0, p.curliness);
        else if (c.name == "min_distance_cliffs") p.cliffDistance = c.Value(0, p.cliffDistance);
        else if (c.name == "min_terrain_distance") p.terrainDistance = c.Value(0, p.terrainDistance);
    }
    const int32_t W = grid.width, H = grid.height;
    // Sides that 3 does not divide leave a strip outside the grid: on a 32 x 32 map, rows 0 and 1
    // and columns 30 and 31 belong to no cell.
    Cells cells{H / 3, W / 3, {}};
    cells.data.assign(static_cast<size_t>(cells.width) * static_cast<size_t>(cells.height), 1);

    std::vector<std::pair<int32_t, int32_t>> candidates;
    for (int32_t cy = 0; cy < cells.height; ++cy)
        for (int32_t cx = 0; cx < cells.width; ++cx) {
            bool water = false, fit = true;
            // All nine tiles are compared with this corner tile, so a single step in height makes
            // the cell unfit.
            const int32_t level = grid.tiles[static_cast<size_t>(3 * cy + (H - 3 - 3 * cx) * W)].elevation;
            for (int32_t row = H - 3 - 3 * cx; row <= H - 1 - 3 * cx; ++row)
                for (int32_t col = 3 * cy; col <= 3 * cy + 2; ++col) {
                    const Physics::Tile& t = grid.tiles[static_cast<size_t>(col + row * W)];
                    if (IsWater(ECS::Data::Of(grid), t.terrain)) water = true;
                    if (t.tree || t.obstructed || t.elevation != level) fit = false;
                }
            if (!water && fit) {
                uint8_t& cell = CellAt(cells, cx, cy);
                // Water met earlier may have closed this cell, and writing the level now would
                // open it again.
                if (cell != 0) {
                    // The clamp keeps the value in a byte and off 0: elevation 0 is stored as 1,
                    // and 254 or more as 255.
                    cell = static_cast<uint8_t>(1 + std::clamp(level, 0, 254));
                    candidates.emplace_back(cx, cy);
                }
            } else {
                if (water) Close(cells, cx, cy, p.terrainDistance);
                CellAt(cells, cx, cy) = 0;
            }
        }
    // Tile to cell, with the quarter turn: for H = 120, a start at (30, 45) falls in cell (24,
    // 10), which covers columns 30 to 32 and rows 45 to 47.
    for (const auto& [x, y] : starts) Close(cells, (H - 1 - y) / 3, x / 3, 7);
    for (int32_t cy = 0; cy < cells.height; ++cy)
        for (int32_t cx = 0; cx < cells.width; ++cx) {
            uint8_t& cell = CellAt(cells, cx, cy);
            if (cell == 0) continue;
            const bool up = cy > 0 && CellAt(cells, cx, cy - 1) != 0;
            const bool left = cx > 0 && CellAt(cells, cx - 1, cy) != 0;
            const bool down = cy < cells.height - 1 && CellAt(cells, cx, cy + 1) != 0;
            const bool right = cx < cells.width - 1 && CellAt(cells, cx + 1, cy) != 0;
            // Clearing in place is sound, since a cell without open neighbours is no other cell's
            // neighbour either.
            if (!up && !left && !down && !right) cell = 0;
        }
    // Cells may have been closed after they were listed, by water found later, by the starts or by
    // the pass above.
    std::erase_if(candidates, [&](const auto& c) { return CellAt(cells, c.first, c.second) == 0; });
    for (size_t k = candidates.size(); k >= 2; --k)
        std::swap(candidates[k - 1], candidates[random.NextInt(static_cast<uint32_t>(k))]);

    // More cliffs than the map has tiles would only spend draws.
    const int64_t count = std::min<int64_t>(Spread(random, p.minCliffs, p.maxCliffs), int64_t{W} * H);
    const ArtTables& config = (*ECS::Data::Of(grid).art);
    for (int64_t cliff = 0; cliff < count; ++cliff) {
        const int64_t length = Spread(random, p.minLength, p.maxLength);
        // The length is drawn before this test, so a cliff that is skipped still spends its draw.
        if (candidates.empty() || length <= 2) continue;
        std::pair<int32_t, int32_t> start{-1, -1};
        // Earlier cliffs may have closed candidates since the shuffle, so those are thrown away
        // until an open one turns up.
        while (!candidates.empty()) {
            const auto c = candidates.back();
            candidates.pop_back();
            if (CellAt(cells, c.first, c.second) != 0) {
                start = c;
                break;
            }
        }
        if (start.first < 0) return;

        const uint8_t level = CellAt(cells, start.first, start.second);
        std::vector<std::pair<int32_t, int32_t>> path{start};
        CellAt(cells, start.first, start.second) = 0;
        // The highest draw gives 4, which Step takes as 0.
        int32_t dir = static_cast<int32_t>(int64_t{random.NextInt(32768)} * 4 / 32767);
        int32_t x = start.first, y = start.second;
        // Each pass adds one cell, so a length of 5 makes at most 6 cells with the start. A walk
        // that gets stuck keeps its shorter path.
        for (int64_t s = 0; s < length; ++s) {
            const int64_t r = int64_t{random.NextInt(32768)} * 100 / 32767;
            if (r < p.curliness / 2) dir = dir == 0 ? 3 : dir - 1;
            else if (r < p.curliness) dir = dir >= 3 ? 0 : dir + 1;
            const bool first = path.size() == 1;
            // Ahead is tried first, then either side, and backwards only from the start. A side
            // step leaves dir as it is, so the next step tries the old heading again.
            if (!Step(cells, dir, x, y, level) && !Step(cells, dir + 1, x, y, level) &&
                !Step(cells, dir - 1, x, y, level) && !(first && Step(cells, dir - 2, x, y, level)))
                break;
            path.emplace_back(x, y);
            CellAt(cells, x, y) = 0;
        }
        std::reverse(path.begin(), path.end());

        std::vector<std::array<int8_t, 4>> keys(path.size(), std::array<int8_t, 4>{0, 0, 0, 0});
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const auto [sa, sb] = SidesOf(path[i], path[i + 1]);
            // The entry side is already set, so this finds the sign of the exit that fits a piece.
            // Entered through side 0 with 1 and left through side 1, {1, 1, 0, 0} is no row, but
            // {1, -1, 0, 0} is. The neighbour's facing side takes the same sign, which keeps the
            // chain matching.
            for (int8_t v : {int8_t{1}, int8_t{-1}}) {
                std::array<int8_t, 4> tried = keys[i];
                tried[static_cast<size_t>(sa)] = v;
                if (PieceOf(tried) < 0) continue;
                keys[i][static_cast<size_t>(sa)] = v;
                keys[i + 1][static_cast<size_t>(sb)] = v;
                break;
            }
        }
        for (size_t i = 0; i < path.size(); ++i) {
            const auto [cx, cy] = path[i];
            // A path of one cell keeps an all-zero key, which is no row: it gets no piece but
            // still closes its surroundings.
            const int32_t row = PieceOf(keys[i]);
            if (row >= 0) {
                const Piece& piece = kPieces[static_cast<size_t>(row)];
                int32_t unit = piece.unit, frame = piece.frame;
                // Only pieces with a second choice spend this draw; 16384 and above takes it,
                // which is half of the range.
                if (piece.secondUnit >= 0 && 2 * int64_t{random.NextInt(32768)} > 32767) {
                    unit = piece.secondUnit;
                    frame = piece.secondFrame;
                }
                const int32_t art = config.GetUnitGraphicById(unit, "idle_graphic0").slp;
                if (art >= 0) {
                    // The position is built in half tiles: cy = 2 with columnOffset 3 gives (12 +
                    // 3 - 1) / 2 = 7, the middle of columns 6 to 8.
                    const Fixed32 px = Fixed32::FromRaw((int64_t{6} * cy + piece.columnOffset - 1) << 31);
                    const Fixed32 py = Fixed32::FromRaw((int64_t{2} * H - 1 - piece.rowOffset - int64_t{6} * cx) << 31);
                    Block(grid, unit, px, py);
                    const ECS::Entity e = registry.Create();
                    const ECS::Components::Vector2D at{px, py};
                    registry.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
                    registry.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{unit});
                    registry.Emplace<ECS::Components::Owner>(e, ECS::Components::Owner{0});
                    ECS::Components::Sprite sprite;
                    sprite.art = art;
                    sprite.fixedFrame = frame;
                    sprite.shown = 1;
                    sprite.shadow = 0;
                    registry.Emplace<ECS::Components::Sprite>(e, sprite);
                }
            }
            // This waits until the walk is over, because closing the margin along the way would
            // shut the cells the walk needs next.
            Close(cells, cx, cy, p.cliffDistance);
        }
    }
}

} // namespace Core::Cliffs
