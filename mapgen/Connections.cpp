/*
 * Turns the attributes of a connection command into figures for each terrain, finds the cheapest
 * way between two tiles and lays a road along it. Way takes its costs from the Figures that Read
 * fills, and Lay its sizes and replacements. A route is a list of tile indices, x + y * width, in
 * walking order. Way leaves the grid as it is while Lay changes terrain and trees, so a way sought
 * after laying is priced on the new ground.
 */
#include "mapgen/Connections.h"

#include "core/ArtTables.h"
#include "sim/Data.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <queue>

namespace Core::Connections {

namespace {

constexpr int32_t kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int32_t kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};

bool Known(const ECS::Data& data, int32_t number, int32_t& terrain) {
    TerrainType t{};
    if (!(*data.art).TerrainForRmsId(number, t)) return false;
    terrain = static_cast<int32_t>(t);
    return true;
}

} // namespace

Figures::Figures() {
    // Terrains the command doesn't mention cost 1 to enter and are laid with radius 1; a
    // replacement of -1 leaves the terrain as it is.
    cost.fill(1);
    size.fill(1);
    variance.fill(0);
    replace.fill(-1);
}

Figures Read(const ECS::Data& data, const RMSCommand& command) {
    Figures f;
    int32_t fallback = -1;
    for (const RMSCommand& a : command.attributes) {
        int32_t t = -1;
        if (a.name == "default_terrain_replacement") {
            if (Known(data, a.Value(0, -1), t)) fallback = t;
            continue;
        }
        if (!Known(data, a.Value(0, -1), t)) continue;
        const size_t i = static_cast<size_t>(t);
        if (a.name == "terrain_cost") {
            // Kept as given, because a cost below 1 has a meaning: Way doesn't enter such terrain.
            f.cost[i] = a.Value(1, 1);
        } else if (a.name == "terrain_size") {
            if (a.args.size() < 2) {
                // A size without its number also undoes an earlier terrain_size for the same
                // terrain.
                f.size[i] = 1;
                f.variance[i] = 0;
            } else {
                f.size[i] = std::max(0, a.Value(1, 1));
                f.variance[i] = a.args.size() >= 3 ? std::max(0, a.Value(2, 0)) : 0;
            }
        } else if (a.name == "replace_terrain") {
            int32_t to = -1;
            if (a.args.size() >= 2 && Known(data, a.Value(1, -1), to)) f.replace[i] = to;
        }
    }
    // Applied after the loop, so the default fills only the gaps and replace_terrain wins wherever
    // it stands in the list.
    if (fallback >= 0)
        for (int32_t& r : f.replace)
            if (r < 0) r = fallback;
    return f;
}

std::vector<int32_t> Way(const Physics::Grid& grid, const Figures& figures, std::pair<int32_t, int32_t> from,
                         std::pair<int32_t, int32_t> to) {
    if (!grid.OnMap(from.first, from.second) || !grid.OnMap(to.first, to.second)) return {};
    const int32_t w = grid.width;
    const size_t tiles = grid.tiles.size();
    std::vector<int64_t> spent(tiles, INT64_MAX);
    std::vector<int32_t> back(tiles, -1);
    const int32_t start = from.first + from.second * w, goal = to.first + to.second * w;
    using Entry = std::pair<int64_t, int32_t>;  // price, tile: the smallest price first, then the smallest tile
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    spent[static_cast<size_t>(start)] = 0;
    queue.emplace(0, start);
    while (!queue.empty()) {
        const auto [price, tile] = queue.top();
        queue.pop();
        // A tile is queued again each time its price drops, and the older, dearer entries are
        // dropped here.
        if (price != spent[static_cast<size_t>(tile)]) continue;
        // Costs are at least 1, so no entry still queued can lower the price of a tile that has
        // come out first.
        if (tile == goal) break;
        const int32_t x = tile % w, y = tile / w;
        for (int d = 0; d < 8; ++d) {
            const int32_t nx = x + kDx[d], ny = y + kDy[d];
            if (!grid.OnMap(nx, ny)) continue;
            const int32_t n = nx + ny * w;
            // The price is that of the tile entered, the same for straight and diagonal steps, and
            // the start's own cost never counts: entering tiles of cost 2 and then 3 makes 5.
            const int32_t c = figures.cost[static_cast<size_t>(grid.tiles[static_cast<size_t>(n)].terrain)];
            // On equal prices the way found first stays.
            if (c < 1 || price + c >= spent[static_cast<size_t>(n)]) continue;
            spent[static_cast<size_t>(n)] = price + c;
            back[static_cast<size_t>(n)] = tile;
            queue.emplace(price + c, n);
        }
    }
    // An empty route means the goal can't be reached, while equal ends give a route of one tile.
    if (spent[static_cast<size_t>(goal)] == INT64_MAX) return {};
    std::vector<int32_t> route;
    // Each step back lowers the price, so the walk back ends within the number of tiles.
    for (int32_t t = goal; t != -1 && route.size() <= tiles; t = back[static_cast<size_t>(t)]) route.push_back(t);
    std::reverse(route.begin(), route.end());
    return route;
}

void Lay(Physics::Grid& grid, const Figures& figures, const std::vector<int32_t>& route, Random& random,
         std::vector<uint8_t>& roads) {
    const int32_t w = grid.width, h = grid.height;
    if (w <= 0 || h <= 0) return;
    const ArtTables& config = (*ECS::Data::Of(grid).art);
    // A disc wider than the map covers it all, as any wider one would.
    const int64_t widest = int64_t{w} + h;
    // All radii are settled before any painting, since paint changes the terrain they are looked
    // up by. Entries match the route one to one, with -1 for a tile off the map.
    std::vector<int32_t> reach;
    reach.reserve(route.size());
    for (int32_t tile : route) {
        if (tile < 0 || static_cast<size_t>(tile) >= grid.tiles.size()) {
            reach.push_back(-1);
            continue;
        }
        const size_t t = static_cast<size_t>(grid.tiles[static_cast<size_t>(tile)].terrain);
        int64_t r = figures.size[t];
        const int64_t d = figures.variance[t];
        // Size 2 with variance 1 draws 0 to 2 and takes 1 off, giving a radius of 1 to 3. Terrain
        // without variance spends no draw.
        if (d > 0) r += int64_t{random.NextInt(static_cast<uint32_t>(std::min<int64_t>(2 * d + 1, UINT32_MAX)))} - d;
        // A radius that falls below 0 becomes 0, so the tile itself is still laid.
        reach.push_back(static_cast<int32_t>(std::clamp<int64_t>(r, 0, widest)));
    }
    auto paint = [&](int32_t x, int32_t y, int64_t r) {
        const int64_t y0 = std::max<int64_t>(y - r, 0), y1 = std::min<int64_t>(y + r, h - 1);
        const int64_t x0 = std::max<int64_t>(x - r, 0), x1 = std::min<int64_t>(x + r, w - 1);
        for (int64_t v = y0; v <= y1; ++v)
            for (int64_t u = x0; u <= x1; ++u) {
                // Radius 1 covers the centre and its four straight neighbours; a diagonal one has
                // 1 + 1 = 2 > 1 and stays out.
                if ((u - x) * (u - x) + (v - y) * (v - y) > r * r) continue;
                const size_t i = static_cast<size_t>(u + v * w);
                Physics::Tile& tile = grid.tiles[i];
                // Looked up afresh on each visit, so where discs overlap a tile may be replaced
                // twice: with A to B and B to C given, it can end as C.
                const int32_t f = figures.replace[static_cast<size_t>(tile.terrain)];
                if (f >= 0 && f != static_cast<int32_t>(tile.terrain)) {
                    const TerrainType into = static_cast<TerrainType>(f);
                    // The range test comes first, so that GetTerrainArt isn't asked about a
                    // terrain past the count.
                    if (tile.tree && (f >= kTerrainTypeCount || config.GetTerrainArt(into).tree < 0)) {
                        tile.tree = 0;
                        grid.SetWalkable(static_cast<int>(u), static_cast<int>(v), true);
                        if (i < roads.size()) roads[i] = 1;
                    }
                    tile.terrain = into;
                    tile.landPassable = tile.obstructed ? 0 : (grid.LandPassable(into) ? 1 : 0);
                }
                // Marks 2 for bare ground in the disc, replaced or not. The 1 of a cleared tree is
                // kept, and a tile whose tree still stands gets no mark.
                if (!tile.tree && i < roads.size() && roads[i] == 0) roads[i] = 2;
            }
    };
    for (size_t k = 0; k < route.size(); ++k) {
        const int64_t r = reach[k];
        if (r < 0) continue;
        const int32_t x = route[k] % w, y = route[k] / w;
        paint(x, y, r);
        // A diagonal step of two bare tiles joins nothing a walker may cross: the trees at both corners
        // close it. One corner is laid as well; a wider disc at either end already covers both.
        if (k == 0 || r != 0 || reach[k - 1] != 0) continue;
        // Both radii are 0 here, so the previous tile is on the map too; one off it would have -1.
        const int32_t px = route[k - 1] % w, py = route[k - 1] / w;
        if (px == x || py == y) continue;
        // From (4, 4) to (5, 5) the corners are (5, 4) and (4, 5). The first is laid if its
        // terrain has a replacement, otherwise the second.
        const bool first = figures.replace[static_cast<size_t>(grid.tiles[static_cast<size_t>(x + py * w)].terrain)] >= 0;
        paint(first ? x : px, first ? py : y, 0);
    }
}

} // namespace Core::Connections
