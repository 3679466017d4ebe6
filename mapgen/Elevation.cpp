/*
 * Each create_elevation command works in two stages: random growth marks the tiles to raise, then
 * a breadth-first walk from the tiles left low turns the depth of a marked tile into its level.
 * Commands share the generator and the levels already on the grid, so a later one can heighten an
 * earlier hill but not lower it. Terrain and starts have to be settled first, since both decide
 * where clumps may stand.
 */
#include "mapgen/Elevation.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/Random.h"
#include "mapgen/Painting.h"

#include <algorithm>
#include <deque>

namespace Core::Elevation {

namespace {

bool NearStart(const std::vector<std::pair<int32_t, int32_t>>& starts, int32_t x, int32_t y) {
    for (const auto& [sx, sy] : starts) {
        const int64_t dx = int64_t{x} - sx, dy = int64_t{y} - sy;
        // The bound is strict: an offset of (6, 8) gives exactly 100 and is allowed, (9, 4) gives
        // 97 and is refused.
        if (dx * dx + dy * dy < 100) return true;
    }
    return false;
}

} // namespace

void Generate(Physics::Grid& grid, const RMSScript& script, uint32_t seed,
              const std::vector<std::pair<int32_t, int32_t>>& starts) {
    const RMSSection* section = script.Find("ELEVATION_GENERATION");
    if (!section) return;
    const int32_t w = grid.width, h = grid.height;
    const size_t tiles = grid.tiles.size();
    const int64_t area = int64_t{w} * h;
    Random random((seed ^ kSeedMix) | 1u);
    const ArtTables& config = (*ECS::Data::Of(grid).art);

    for (const RMSCommand& command : section->commands) {
        if (command.name != "create_elevation") continue;
        const int32_t height = std::max(1, command.Value(0, 1));
        TerrainType base{};
        const bool based = config.TerrainForRmsId(command.Attribute("base_terrain", -1), base);
        int64_t clumps = std::max(command.Attribute("number_of_clumps", 1), 1);
        int64_t want = std::max(command.Attribute("number_of_tiles", 1), 1);
        // The products are taken on 64 bits and then cut to 32 as the 32-bit arithmetic would.
        if (command.Find("set_scale_by_size")) want = static_cast<int32_t>(want * area / 10000);
        if (command.Find("set_scale_by_groups")) clumps = std::max<int64_t>(static_cast<int32_t>(clumps * area / 10000), 1);
        const int32_t clumpCount = std::max(1, MapGenerator::BoundedCount(clumps, grid));
        // Integer shares: 100 tiles over 3 clumps give 33 each, and the odd tile is not raised.
        const int64_t perClump = std::max<int64_t>(want / clumpCount, 1);

        // Marks start afresh with each command, so clumps of one command never overlap while those
        // of two commands may.
        std::vector<uint8_t> raised(tiles, 0);
        auto fits = [&](int32_t x, int32_t y) {
            return grid.OnMap(x, y) && !raised[static_cast<size_t>(x + y * w)] &&
                   (!based || grid.tiles[static_cast<size_t>(x + y * w)].terrain == base) && !NearStart(starts, x, y);
        };
        std::vector<std::pair<int32_t, int32_t>> list;
        for (int32_t c = 0; c < clumpCount; ++c) {
            bool found = false;
            int32_t x = 0, y = 0;
            for (int t = 0; t < 24 && !found; ++t) {
                x = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(w)));
                y = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(h)));
                found = fits(x, y);
            }
            if (!found) continue;
            list.assign(1, {x, y});
            int64_t taken = 0;
            // Neighbours enter the list unchecked, even off the map or twice; fits turns them away
            // when they are drawn. A clump that runs out of room ends short of its share.
            while (!list.empty() && taken < perClump) {
                const uint32_t k = random.NextInt(static_cast<uint32_t>(list.size()));
                const auto [px, py] = list[k];
                list[k] = list.back();
                list.pop_back();
                if (!fits(px, py)) continue;
                raised[static_cast<size_t>(px + py * w)] = 1;
                ++taken;
                for (int d = 0; d < 4; ++d) list.emplace_back(px + MapGenerator::kClumpDx[d], py + MapGenerator::kClumpDy[d]);
            }
        }

        // Steps to the nearest tile this command left low, over the eight neighbours.
        std::vector<int32_t> distance(tiles, -1);
        // All low tiles enter at 0 before the walk starts, so a raised tile is first reached by
        // its shortest way. The map's edge is not low ground, so a hill does not slope down
        // towards it.
        std::deque<size_t> queue;
        for (size_t i = 0; i < tiles; ++i)
            if (!raised[i]) {
                distance[i] = 0;
                queue.push_back(i);
            }
        while (!queue.empty()) {
            const size_t i = queue.front();
            queue.pop_front();
            const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(w)), y = static_cast<int32_t>(i / static_cast<size_t>(w));
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if ((!dx && !dy) || !grid.OnMap(x + dx, y + dy)) continue;
                    const size_t n = static_cast<size_t>((x + dx) + (y + dy) * w);
                    if (distance[n] >= 0) continue;
                    distance[n] = distance[i] + 1;
                    queue.push_back(n);
                }
        }
        // With height 2, a lone raised square of 5 by 5 gets rings of 1 and 2 and a centre of 3
        // cut to 2. If every tile was raised nothing was queued, and the -1 left everywhere lowers
        // nothing.
        for (size_t i = 0; i < tiles; ++i)
            grid.tiles[i].elevation = std::max(grid.tiles[i].elevation, std::min(distance[i], height));
    }
}

} // namespace Core::Elevation
