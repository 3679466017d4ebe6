/*
 * Paints terrain on the grid and keeps the tree entities in step with it. A create_terrain command
 * is turned into a number of clumps, each grown tile by tile from a drawn start; the painted tiles
 * are collected, cleared of old trees and planted anew. The admission test reads the live grid for
 * the tile itself and a table of counts, built before the command paints, for its surroundings.
 * The caller's tree list is shared between commands and links a tile to its entity, so planting
 * and clearing must both update it. Beaches are a separate pass over the finished terrain.
 */
#include "mapgen/Painting.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "mapgen/ObjectArt.h"
#include "sim/art/Animation.h"
#include "sim/Components.h"
#include "sim/units/Resources.h"

#include <algorithm>

namespace Core::MapGenerator {

namespace {

using Physics::Grid;
using Physics::Tile;

// The most tiles a script may ask forests and the like to keep from the starts.
constexpr int32_t kMaxClearance = 256;

// Does not check its input, so the caller must know the tile is on the map.
size_t IndexOf(const Grid& grid, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(grid.width);
}

// Counts of the tiles that are neither the base nor the clump's terrain, summed over the rectangle from
// the origin, so that a spacing square of any size is looked at in four reads. Painting turns base into
// clump terrain only, so the counts hold for every clump of one command.
struct Foreign {
    int32_t w = 0, h = 0;
    std::vector<int32_t> sums;  // (w + 1) x (h + 1)

    // Visits every tile once, which is why one table is shared by all clumps of a command.
    Foreign(const Grid& grid, TerrainType terrain, TerrainType base)
        : w(grid.width), h(grid.height), sums(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const TerrainType t = grid.tiles[IndexOf(grid, x, y)].terrain;
                // The sums above and to the left both hold the rectangle up to (x, y), so it is
                // taken off once. Row 0 and column 0 stay 0 and spare the edges a special case.
                At(x + 1, y + 1) = At(x, y + 1) + At(x + 1, y) - At(x, y) + (t != base && t != terrain ? 1 : 0);
            }
    }
    int32_t& At(int32_t x, int32_t y) { return sums[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w + 1)]; }
    int32_t Get(int32_t x, int32_t y) const { return sums[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w + 1)]; }
    // Any foreign tile in x0..x1, y0..y1 (inclusive, on the grid).
    bool Any(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        // Takes the strips left and above off the large rectangle and adds back their overlap.
        // With one foreign tile at (2, 1), the square 1..2 by 1..2 reads 1 - 0 - 0 + 0 = 1.
        return Get(x1 + 1, y1 + 1) - Get(x0, y1 + 1) - Get(x1 + 1, y0) + Get(x0, y0) > 0;
    }
};

// The clump's admission test of a tile: the base terrain, off the avoid discs, and a spacing square of
// the base or the clump's terrain only.
struct ClumpRule {
    const Grid& grid;
    const TileList& avoid;
    // Squared; at 0 the avoid list refuses nothing.
    int64_t radius2;
    int32_t spacing;
    TerrainType base;
    const Foreign& foreign;

    bool Admits(int32_t x, int32_t y) const {
        // Reads the live grid, so a tile already painted with another terrain no longer passes.
        // OnMap has to come first, as the index is unchecked.
        if (!grid.OnMap(x, y) || grid.tiles[IndexOf(grid, x, y)].terrain != base) return false;
        for (const auto& [ax, ay] : avoid) {
            const int64_t dx = int64_t{x} - ax, dy = int64_t{y} - ay;
            // A tile exactly on the radius is admitted: with radius 5, the offset (3, 4) gives 25,
            // which is not below 25.
            if (dx * dx + dy * dy < radius2) return false;
        }
        // The square is cut at the map edge, so the edge does not count as foreign terrain.
        const int32_t x0 = std::max(0, x - spacing), x1 = std::min(grid.width - 1, x + spacing);
        const int32_t y0 = std::max(0, y - spacing), y1 = std::min(grid.height - 1, y + spacing);
        return !foreign.Any(x0, y0, x1, y1);
    }
};

// Grows from a frontier of candidate tiles, taking a random one each time, which gives ragged
// outlines. Returns fewer than count when the connected ground runs out, and 0 when the start tile
// itself is refused.
int32_t Grow(Physics::Grid& grid, Random& random, TerrainType terrain, TerrainType base, int32_t x, int32_t y,
             int32_t count, const TileList& avoid, int32_t radius, TileList& out, int32_t spacing,
             const Foreign& foreign) {
    if (!grid.OnMap(x, y) || count <= 0) return 0;
    // A spacing wider than the map looks at the whole map, as any wider one would.
    spacing = std::clamp(spacing, 0, std::max(grid.width, grid.height));
    const ClumpRule rule{grid, avoid, int64_t{radius} * radius, spacing, base, foreign};
    // A painted tile has left the base terrain, unless the clump paints the base terrain itself: only
    // then are the marks needed.
    std::vector<uint8_t> painted(terrain == base ? grid.tiles.size() : 0, 0);
    auto isPainted = [&](int32_t u, int32_t v) { return !painted.empty() && painted[IndexOf(grid, u, v)] != 0; };
    TileList frontier{{x, y}};
    int32_t n = 0;
    while (!frontier.empty()) {
        const uint32_t k = random.NextInt(static_cast<uint32_t>(frontier.size()));
        // Copied rather than referenced, because the next line overwrites this slot with the last
        // entry. That removal takes constant time but reorders the frontier, so it also affects
        // which tile a later draw hits.
        const auto [px, py] = frontier[k];
        frontier[k] = frontier.back();
        frontier.pop_back();
        // Tested again on leaving the frontier: a tile can be listed by several painted
        // neighbours, and an earlier copy may have been painted since. The draw is spent either
        // way.
        if (!rule.Admits(px, py) || isPainted(px, py)) continue;
        if (!painted.empty()) painted[IndexOf(grid, px, py)] = 1;
        PaintTile(grid, px, py, terrain);
        out.emplace_back(px, py);
        ++n;
        for (int d = 0; d < 4; ++d) {
            const int32_t nx = px + kClumpDx[d], ny = py + kClumpDy[d];
            // Testing here as well keeps hopeless tiles out of the frontier, where they would cost
            // draws.
            if (grid.OnMap(nx, ny) && !isPainted(nx, ny) && rule.Admits(nx, ny)) frontier.emplace_back(nx, ny);
        }
        if (n >= count) break;
    }
    return n;
}

} // namespace

int32_t BoundedCount(int64_t count, const Physics::Grid& grid) {
    const int64_t tiles = int64_t{grid.width} * grid.height;
    // On a map of 120 x 120 tiles a request for 1000000 becomes 14400, and a negative one becomes
    // 0. The upper bound is at least 1, even for an empty grid.
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(tiles, 1)));
}

void PaintTile(Physics::Grid& grid, int32_t x, int32_t y, TerrainType terrain) {
    if (!grid.OnMap(x, y)) return;
    Tile& t = grid.tiles[IndexOf(grid, x, y)];
    t.terrain = terrain;
    // The cached flag must change together with the terrain; an obstruction overrides what the
    // terrain allows.
    t.landPassable = t.obstructed ? 0 : (grid.LandPassable(terrain) ? 1 : 0);
}

int32_t GrowClump(Physics::Grid& grid, Random& random, TerrainType terrain, TerrainType base, int32_t x,
                  int32_t y, int32_t count, const TileList& avoid, int32_t radius, TileList& out,
                  int32_t spacing) {
    // Repeats Grow's own check so that a call with nothing to do does not build the table over the
    // whole map.
    if (!grid.OnMap(x, y) || count <= 0) return 0;
    return Grow(grid, random, terrain, base, x, y, count, avoid, radius, out, spacing, Foreign(grid, terrain, base));
}

void PlantTrees(Physics::Grid& grid, ECS::Registry& registry, Random& random, const TileList& tiles, Trees& trees) {
    const ArtTables& config = (*ECS::Data::Of(grid).art);
    for (const auto& [x, y] : tiles) {
        if (!grid.OnMap(x, y)) continue;
        const size_t i = IndexOf(grid, x, y);
        const TerrainType terrain = grid.tiles[i].terrain;
        if (static_cast<int>(terrain) >= kTerrainTypeCount) continue;
        const int32_t tree = config.GetTerrainArt(terrain).tree;
        // Terrain without a tree leaves the tile as it is, including any tree already listed
        // there; PaintTerrains therefore clears old trees first.
        if (tree < 0) continue;
        const ArtTables::ObjectArt art = config.GetObjectArt(tree);
        if (art.unit_id < 0 || art.slp < 0 || art.frame_count < 1) continue;

        grid.tiles[i].tree = 1;
        grid.SetWalkable(x, y, false);
        // The entity may have been destroyed elsewhere, so it is checked before it is destroyed
        // here.
        if (i < trees.size() && registry.Valid(trees[i])) registry.Destroy(trees[i]);
        const ECS::Entity e = registry.Create();
        const ECS::Components::Vector2D at{Fixed32::FromInt(x), Fixed32::FromInt(y)};
        registry.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
        // Needs the Transform added just before, and comes ahead of the Resource so that the
        // table's amount is the one that stays.
        PlaceObjectArt(registry, e, art, random);
        if (auto g = config.gaia_resources.find(tree); g != config.gaia_resources.end() && g->second.resource >= 0)
            registry.EmplaceOrReplace<ECS::Components::Resource>(
                e, ECS::Components::Resource{.kind = static_cast<uint8_t>(g->second.resource), .amount = g->second.amount});
        // Recorded so that a later command can remove the tree when it repaints the tile.
        if (i < trees.size()) trees[i] = e;
    }
}

void LayBeaches(Physics::Grid& grid) {
    std::vector<size_t> beaches;
    for (int32_t y = 0; y < grid.height; ++y)
        for (int32_t x = 0; x < grid.width; ++x) {
            const Tile& t = grid.tiles[IndexOf(grid, x, y)];
            // Asks about the terrain and not the tile's cached flag, so an obstructed tile without
            // a tree can still become Beach; PaintTile then keeps it impassable.
            if (!grid.LandPassable(t.terrain) || t.tree != 0 || t.terrain == TerrainType::Beach) continue;
            bool shore = false;
            for (int32_t dy = -1; dy <= 1 && !shore; ++dy)
                for (int32_t dx = -1; dx <= 1 && !shore; ++dx)
                    if ((dx || dy) && grid.OnMap(x + dx, y + dy))
                        shore = !grid.LandPassable(grid.tiles[IndexOf(grid, x + dx, y + dy)].terrain);
            if (shore) beaches.push_back(IndexOf(grid, x, y));
        }
    for (size_t i : beaches) {
        // Reverses the row-by-row index: on a width of 120, index 250 is x 10, y 2.
        const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(grid.width));
        const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(grid.width));
        PaintTile(grid, x, y, TerrainType::Beach);
    }
}

void PaintTerrains(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section, Random& random,
                   TerrainType base, int32_t baseSize, const TileList& starts, Trees& trees) {
    const ArtTables& config = (*ECS::Data::Of(grid).art);
    const int64_t area = int64_t{grid.width} * grid.height;
    for (const RMSCommand& command : section.commands) {
        if (command.name != "create_terrain") continue;
        TerrainType terrain{};
        if (!config.TerrainForRmsId(command.Value(0, 0), terrain)) continue;
        // Set beforehand so that a command naming no base_terrain grows over the map's base.
        TerrainType ground = base;
        config.TerrainForRmsId(command.Attribute("base_terrain", -1), ground);

        const int32_t percent = command.Attribute("land_percent", 0);
        int32_t tiles = command.Attribute("number_of_tiles", 0);
        int32_t clumps = std::max(1, command.Attribute("number_of_clumps", 1));
        int32_t spacing = command.Attribute("spacing_to_other_terrain_types", 0);
        // The products are taken on 64 bits and then cut to 32 as the 32-bit arithmetic would.
        if (command.Find("set_scale_by_size")) tiles = static_cast<int32_t>(int64_t{tiles} * area / 10000);
        if (command.Find("set_scale_by_groups")) {
            // The same scaling as for object groups: 3 clumps on 14400 tiles give 43200 / 10000 =
            // 4, and anything below 20000 gives 1.
            const int64_t scaled = int64_t{clumps} * area;
            clumps = scaled > 19999 ? static_cast<int32_t>(scaled / 10000) : 1;
        }
        // A percentage replaces the tile number, scaled or not: 10 percent of 14400 tiles is 1440.
        if (percent > 0) tiles = static_cast<int32_t>(int64_t{percent} * area / 100);
        if (tiles <= 0) continue;
        tiles = BoundedCount(tiles, grid);
        clumps = std::max(1, BoundedCount(clumps, grid));
        // The remainder is dropped: 1440 tiles in 7 clumps make 205 each, 1435 in all. With more
        // clumps than tiles each still asks for one.
        const int32_t per = std::max(1, tiles / clumps);

        TileList avoid;
        int32_t radius = 0;
        if (const RMSCommand* keepOff = command.Find("set_avoid_player_start_areas"); keepOff && !starts.empty()) {
            avoid = starts;
            // A script may name the clear distance; a bare flag keeps the player land's base and four more.
            const int32_t standard = static_cast<int32_t>(std::min<int64_t>(int64_t{baseSize} + 4, INT32_MAX));
            radius = keepOff->args.empty() ? standard : std::clamp(keepOff->Value(0, standard), 0, kMaxClearance);
        }
        spacing = std::max(0, spacing);
        TileList out;
        // Rebuilt for every command, as the terrains differ and earlier commands have painted the
        // grid.
        const Foreign foreign(grid, terrain, ground);
        for (int32_t c = 0; c < clumps; ++c)
            for (int attempt = 0; attempt < 24; ++attempt) {
                const int32_t x = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.width)));
                const int32_t y = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.height)));
                // Checking the terrain first saves Grow's draw on a tile it would refuse.
                if (grid.OnMap(x, y) && grid.tiles[IndexOf(grid, x, y)].terrain == ground &&
                    Grow(grid, random, terrain, ground, x, y, per, avoid, radius, out, spacing, foreign) > 0)
                    break;
            }
        for (const auto& [x, y] : out) {
            const size_t i = IndexOf(grid, x, y);
            // Tiles without a listed tree are left alone, so an obstruction with another cause is
            // not lifted.
            if (i >= trees.size() || trees[i] == ECS::kNull) continue;
            if (registry.Valid(trees[i])) registry.Destroy(trees[i]);
            trees[i] = ECS::kNull;
            grid.tiles[i].tree = 0;
            grid.SetWalkable(x, y, true);
        }
        // When a terrain is painted over itself, two clumps can list the same tile; PlantTrees
        // then replaces the tree it has just planted there.
        PlantTrees(grid, registry, random, out, trees);
    }
}

} // namespace Core::MapGenerator
