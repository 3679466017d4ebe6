#include "sim/map/Regions.h"

#include "sim/map/SearchCache.h"

#include <algorithm>
#include <climits>

namespace Pathfinding {

namespace {

bool LabelOpen(const Physics::Grid& grid, const Physics::Tile& t, int layer) {
    if (layer != 0) return ((t.layers >> layer) & 1) != 0;
    if (t.landPassable == 1) return true;
    return static_cast<int8_t>(t.gate) > 0 && grid.LandPassable(t.terrain);
}

bool TerrainOpen(const Physics::Grid& grid, Core::TerrainType terrain, int layer) {
    if (layer == 0) return grid.LandPassable(terrain);
    if (layer >= grid.layerCount || static_cast<size_t>(layer) >= grid.layerTerrains.size()) return false;
    const std::vector<bool>& set = grid.layerTerrains[static_cast<size_t>(layer)];
    const size_t t = static_cast<size_t>(terrain);
    return t < set.size() && set[t];
}

void Measure(const Physics::Grid& grid, int layer, Landmarks& table, GridCache& cache) {
    std::vector<int>& dist = cache.dist;
    constexpr int kRing = 15;
    std::vector<int> (&open)[kRing] = cache.ring;  // tiles by distance modulo 15
    ++cache.work.measures;
    const int w = grid.width, h = grid.height;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    table.width = w;
    table.height = h;
    table.open.assign(n, 0);
    for (size_t i = 0; i < n; ++i) table.open[i] = TerrainOpen(grid, grid.tiles[i].terrain, layer) ? 1 : 0;
    table.distance.assign(n * kLandmarks, kFar);
    if (std::max(w, h) <= 0) return;

    const int seeds[kLandmarks][2] = {{0, 0},     {w - 1, 0},     {0, h - 1},     {w - 1, h - 1},
                                      {w / 2, 0}, {0, h / 2},     {w - 1, h / 2}, {w / 2, h - 1}};
    static constexpr int dx[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    static constexpr int dy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    auto isOpen = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && table.open[static_cast<size_t>(x + y * w)] != 0;
    };
    dist.resize(n);
    for (int k = 0; k < kLandmarks; ++k) {
        // Nearest open tile to the seed, by square rings.
        int found = -1;
        const int sx = seeds[k][0], sy = seeds[k][1];
        for (int r = 0; r < std::max(w, h) && found < 0; ++r) {
            for (int ry = -r; ry <= r && found < 0; ++ry) {
                const bool whole = ry == -r || ry == r;
                for (int rx = -r; rx <= r; rx += whole ? 1 : 2 * r) {
                    if (isOpen(sx + rx, sy + ry)) {
                        found = sx + rx + (sy + ry) * w;
                        break;
                    }
                    if (r == 0) break;
                }
            }
        }
        if (found < 0) continue;

        // Steps cost 10 or 14, so the tiles still to settle lie within 14 of the nearest: a ring of 15
        // buckets by distance settles them in order without a heap (the same distances either way).
        std::fill(dist.begin(), dist.end(), INT_MAX);
        for (std::vector<int>& b : open) b.clear();
        dist[static_cast<size_t>(found)] = 0;
        open[0].push_back(found);
        size_t pending = 1;
        for (int d = 0; pending > 0; ++d) {
            std::vector<int>& bucket = open[d % kRing];
            while (!bucket.empty()) {
                const int tile = bucket.back();
                bucket.pop_back();
                --pending;
                if (dist[static_cast<size_t>(tile)] != d) continue;
                const int x = tile % w, y = tile / w;
                for (int i = 0; i < 8; ++i) {
                    const int nx = x + dx[i], ny = y + dy[i];
                    if (!isOpen(nx, ny)) continue;
                    int step = 10;
                    if (i >= 4) {
                        if (!isOpen(x, ny) || !isOpen(nx, y)) continue;
                        step = 14;
                    }
                    const int nd = d + step;
                    const size_t ni = static_cast<size_t>(nx + ny * w);
                    if (nd < dist[ni]) {
                        dist[ni] = nd;
                        open[nd % kRing].push_back(static_cast<int>(ni));
                        ++pending;
                    }
                }
            }
        }
        for (size_t t = 0; t < n; ++t)
            if (dist[t] != INT_MAX)
                table.distance[t * kLandmarks + static_cast<size_t>(k)] =
                    static_cast<uint16_t>(std::min(dist[t], static_cast<int>(kNearest)));
    }
}

} // namespace

GridCache& CacheOf(const Physics::Grid& grid) {
    if (!grid.cache) grid.cache = std::make_unique<GridCache>();
    return *grid.cache;
}

const CacheWork& CacheWorkDone(const Physics::Grid& grid) { return CacheOf(grid).work; }

const Labelling& Labelled(const Physics::Grid& grid, uint8_t lb) {
    static constexpr int kDx[4] = {1, -1, 0, 0};
    static constexpr int kDy[4] = {0, 0, 1, -1};

    GridCache& cache = CacheOf(grid);
    const int layer = lb & 7;
    Labelling& l = cache.labels[layer];
    const size_t n = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    if (l.serial == grid.serial && l.layerChange == grid.layerChanges[layer] && l.labels.size() == n) return l;

    ++cache.work.labellings;
    std::vector<int>& stack = cache.flood;
    l.serial = grid.serial;
    l.layerChange = grid.layerChanges[layer];
    l.labels.assign(n, -1);
    l.sizes.clear();
    const int w = grid.width, h = grid.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int start = x + y * w;
            if (l.labels[static_cast<size_t>(start)] >= 0 || !LabelOpen(grid, grid.tiles[static_cast<size_t>(start)], layer))
                continue;
            const int label = static_cast<int>(l.sizes.size());
            l.sizes.push_back(1);
            l.labels[static_cast<size_t>(start)] = label;
            stack.clear();
            stack.push_back(start);
            while (!stack.empty()) {
                const int t = stack.back();
                stack.pop_back();
                const int tx = t % w, ty = t / w;
                for (int i = 0; i < 4; ++i) {
                    const int nx = tx + kDx[i], ny = ty + kDy[i];
                    if (!grid.OnMap(nx, ny)) continue;
                    const int ni = nx + ny * w;
                    if (l.labels[static_cast<size_t>(ni)] >= 0 ||
                        !LabelOpen(grid, grid.tiles[static_cast<size_t>(ni)], layer))
                        continue;
                    l.labels[static_cast<size_t>(ni)] = label;
                    ++l.sizes[static_cast<size_t>(label)];
                    stack.push_back(ni);
                }
            }
        }
    }
    return l;
}

const Landmarks& LandmarksOf(const Physics::Grid& grid, uint8_t layerByte) {
    GridCache& cache = CacheOf(grid);
    const int layer = layerByte & 7;
    Landmarks& t = cache.marks[layer];
    if (t.serial != grid.serial || t.width != grid.width || t.height != grid.height ||
        t.distance.size() != static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height) * kLandmarks) {
        t.serial = grid.serial;
        t.edit = grid.editCount;
        Measure(grid, layer, t, cache);
        return t;
    }
    if (t.edit == grid.editCount) return t;

    bool changed = false;
    auto compare = [&](int x, int y) {
        const size_t i = static_cast<size_t>(x + y * grid.width);
        ++cache.work.comparedTiles;
        const uint8_t now = TerrainOpen(grid, grid.tiles[i].terrain, layer) ? 1 : 0;
        if (now != t.open[i]) changed = true;
    };
    if (grid.editLog.empty() || static_cast<int64_t>(grid.editLog.front().edit) > static_cast<int64_t>(t.edit) + 1) {
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) compare(x, y);
    } else {
        for (const Physics::TerrainEdit& e : grid.editLog)
            if (e.edit > t.edit && grid.OnMap(e.x, e.y)) compare(e.x, e.y);
    }
    t.edit = grid.editCount;
    if (changed) Measure(grid, layer, t, cache);
    return t;
}

void Prepare(const Physics::Grid& grid) {
    const int layers = std::min(std::max(grid.layerCount, 1), Physics::kMaxLayers);
    for (int l = 0; l < layers; ++l) LandmarksOf(grid, static_cast<uint8_t>(l));
}

int RegionAt(const Physics::Grid& grid, int x, int y, uint8_t lb) {
    if (!grid.OnMap(x, y)) return -1;
    return Labelled(grid, lb).labels[static_cast<size_t>(x + y * grid.width)];
}

int RegionSize(const Physics::Grid& grid, int region, uint8_t lb) {
    const Labelling& l = Labelled(grid, lb);
    if (region < 0 || static_cast<size_t>(region) >= l.sizes.size()) return 0;
    return l.sizes[static_cast<size_t>(region)];
}

bool Approachable(const Physics::Grid& grid, int region, int x, int y, uint8_t lb) {
    if (region < 0) return false;
    const Labelling& l = Labelled(grid, lb);
    for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
            if (grid.OnMap(nx, ny) && l.labels[static_cast<size_t>(nx + ny * grid.width)] == region) return true;
    return false;
}

} // namespace Pathfinding
