#include "sim/map/Regions.h"

#include "sim/map/SearchCache.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace Pathfinding {

namespace {

// The labelling of land as if no gate were open (PassableRegionAt's base): its flips are land's.
constexpr int kGateless = Physics::kMaxLayers;

bool LabelOpen(const Physics::Grid& grid, const Physics::Tile& t, int layer) {
    if (layer == kGateless) return t.landPassable == 1;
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
                table.distance[static_cast<size_t>(k) * n + t] =
                    static_cast<uint16_t>(std::min(dist[t], static_cast<int>(kNearest)));
    }
}

} // namespace

GridCache& CacheOf(const Physics::Grid& grid) {
    if (!grid.cache) grid.cache = std::make_unique<GridCache>();
    return *grid.cache;
}

const CacheWork& CacheWorkDone(const Physics::Grid& grid) { return CacheOf(grid).work; }

namespace {

constexpr int kDx[4] = {1, -1, 0, 0};
constexpr int kDy[4] = {0, 0, 1, -1};
constexpr size_t kMostFlips = 2048;  // past this many changed tiles a whole labelling costs less
constexpr size_t kSplitReach = 6144;  // tiles a check that a region holds together may visit

// Every open tile labelled from scratch, regions numbered by their first tile. Each row is cut into
// runs of open tiles and a run joins the runs of the row above that it touches; a set of joined runs is
// a region, numbered when its first run is met in row order, which holds its lowest tile: the numbers
// a flood from each unlabelled tile in index order would give, for one read of each tile.
void LabelWhole(const Physics::Grid& grid, int layer, Labelling& l, std::vector<int>& runs) {
    const size_t n = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    l.labels.assign(n, -1);
    l.sizes.clear();
    l.firsts.clear();
    const int w = grid.width, h = grid.height;
    if (n == 0) return;
    // Per run, four ints: its first tile, its length, its parent among the joined runs, its region.
    constexpr size_t kFirst = 0, kLength = 1, kParent = 2, kRegion = 3, kWide = 4;
    runs.clear();
    const auto at = [&](size_t run, size_t field) -> int& { return runs[run * kWide + field]; };
    const auto root = [&](size_t run) {
        size_t r = run;
        while (static_cast<size_t>(at(r, kParent)) != r) {
            at(r, kParent) = at(static_cast<size_t>(at(r, kParent)), kParent);
            r = static_cast<size_t>(at(r, kParent));
        }
        return r;
    };
    size_t above = 0, aboveEnd = 0;  // the runs of the row above
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w), rowRuns = runs.size() / kWide;
        size_t touch = above;
        for (int x = 0; x < w;) {
            if (!LabelOpen(grid, grid.tiles[row + static_cast<size_t>(x)], layer)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && LabelOpen(grid, grid.tiles[row + static_cast<size_t>(x)], layer)) ++x;
            const size_t run = runs.size() / kWide;
            runs.insert(runs.end(), {static_cast<int>(row) + x0, x - x0, static_cast<int>(run), -1});
            // The runs above that end left of this one touch no later run of the row either.
            const int upper = static_cast<int>(row) - w;
            while (touch < aboveEnd && at(touch, kFirst) + at(touch, kLength) - 1 - upper < x0) ++touch;
            for (size_t b = touch; b < aboveEnd && at(b, kFirst) - upper <= x - 1; ++b) {
                const size_t ra = root(run), rb = root(b);
                if (ra != rb) at(std::max(ra, rb), kParent) = static_cast<int>(std::min(ra, rb));
            }
        }
        above = rowRuns;
        aboveEnd = runs.size() / kWide;
    }
    const size_t count = runs.size() / kWide;
    for (size_t run = 0; run < count; ++run) {
        int& region = at(root(run), kRegion);
        if (region < 0) {
            region = static_cast<int>(l.sizes.size());
            l.sizes.push_back(0);
            l.firsts.push_back(at(run, kFirst));
        }
        const int first = at(run, kFirst), length = at(run, kLength);
        l.sizes[static_cast<size_t>(region)] += length;
        std::fill_n(l.labels.begin() + first, length, region);
    }
}

uint32_t NextPass(std::vector<uint32_t>& stamps, uint32_t& clock, size_t n) {
    if (stamps.size() != n || clock == UINT32_MAX) {
        stamps.assign(n, 0);
        clock = 0;
    }
    return ++clock;
}
uint32_t NextPass(Relabelling& r, size_t n) { return NextPass(r.stamps, r.clock, n); }

// Calls fn(ni) for each 4-neighbour of tile t on the map.
template <class Fn>
void Beside(const Physics::Grid& grid, int t, Fn fn) {
    const int w = grid.width, tx = t % w, ty = t / w;
    for (int i = 0; i < 4; ++i) {
        const int nx = tx + kDx[i], ny = ty + kDy[i];
        if (grid.OnMap(nx, ny)) fn(nx + ny * w);
    }
}

int NewRegion(Labelling& l, const std::vector<int>& tiles) {
    const int label = static_cast<int>(l.sizes.size());
    int first = INT_MAX;
    for (int t : tiles) {
        l.labels[static_cast<size_t>(t)] = label;
        first = std::min(first, t);
    }
    l.sizes.push_back(static_cast<int>(tiles.size()));
    l.firsts.push_back(first);
    return label;
}

// Region `region` lost tiles: the pieces it fell into, when it did, become regions of their own. The
// seeds beside the lost tiles are flooded from all at once, a tile each in turn, and floods that meet
// are joined: the floods hold together (no split) once all are joined, and a joined set that runs out
// of tiles first is a piece cut off, however large the rest. False when more than kSplitReach tiles
// would have to be visited to tell.
bool Split(const Physics::Grid& grid, Labelling& l, Relabelling& r, int region) {
    const size_t n = l.labels.size();
    for (;;) {
        // Seeds still labelled `region`, each once.
        const uint32_t seedPass = NextPass(r.seedMarks, r.seedClock, n);
        size_t live = 0;
        for (int s : r.seeds)
            if (l.labels[static_cast<size_t>(s)] == region && r.seedMarks[static_cast<size_t>(s)] != seedPass) {
                r.seedMarks[static_cast<size_t>(s)] = seedPass;
                r.seeds[live++] = s;
            }
        r.seeds.resize(live);
        if (live < 2) return true;
        const uint32_t pass = NextPass(r, n);
        if (r.owner.size() != n) r.owner.assign(n, 0);
        if (r.floods.size() < live) r.floods.resize(live);
        r.heads.assign(live, 0);
        r.joined.resize(live);
        for (size_t i = 0; i < live; ++i) {
            r.floods[i].assign(1, r.seeds[i]);
            r.joined[i] = static_cast<int>(i);
            r.stamps[static_cast<size_t>(r.seeds[i])] = pass;
            r.owner[static_cast<size_t>(r.seeds[i])] = static_cast<int>(i);
        }
        const auto root = [&](int i) {
            while (r.joined[static_cast<size_t>(i)] != i) i = r.joined[static_cast<size_t>(i)] = r.joined[static_cast<size_t>(r.joined[static_cast<size_t>(i)])];
            return i;
        };
        size_t sets = live, visited = live;
        int cut = -1;
        while (sets > 1 && cut < 0) {
            for (size_t i = 0; i < live; ++i) {
                std::vector<int>& flood = r.floods[i];
                if (r.heads[i] == flood.size()) continue;
                const int t = flood[r.heads[i]++];
                Beside(grid, t, [&](int ni) {
                    const size_t at = static_cast<size_t>(ni);
                    if (l.labels[at] != region) return;
                    if (r.stamps[at] != pass) {
                        r.stamps[at] = pass;
                        r.owner[at] = static_cast<int>(i);
                        flood.push_back(ni);
                        ++visited;
                        return;
                    }
                    const int a = root(static_cast<int>(i)), b = root(r.owner[at]);
                    if (a == b) return;
                    r.joined[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                    --sets;
                });
            }
            if (visited > kSplitReach) return false;
            if (sets == 1) break;
            // A joined set with every flood run out: a piece of its own.
            for (size_t i = 0; i < live && cut < 0; ++i) {
                if (root(static_cast<int>(i)) != static_cast<int>(i)) continue;
                bool out = true;
                for (size_t k = 0; k < live && out; ++k)
                    if (root(static_cast<int>(k)) == static_cast<int>(i)) out = r.heads[k] == r.floods[k].size();
                if (out) cut = static_cast<int>(i);
            }
        }
        if (cut < 0) return true;
        r.reach.clear();
        for (size_t k = 0; k < live; ++k)
            if (root(static_cast<int>(k)) == cut) r.reach.insert(r.reach.end(), r.floods[k].begin(), r.floods[k].end());
        l.sizes[static_cast<size_t>(region)] -= static_cast<int>(r.reach.size());
        NewRegion(l, r.reach);
    }
}

// The regions with tiles, numbered again by their first tiles when that order moved.
void Renumber(Labelling& l, Relabelling& r) {
    r.order.clear();
    for (size_t i = 0; i < l.sizes.size(); ++i)
        if (l.sizes[i] > 0) r.order.push_back(static_cast<int>(i));
    std::sort(r.order.begin(), r.order.end(),
              [&](int a, int b) { return l.firsts[static_cast<size_t>(a)] < l.firsts[static_cast<size_t>(b)]; });
    bool same = r.order.size() == l.sizes.size();
    for (size_t k = 0; same && k < r.order.size(); ++k) same = r.order[k] == static_cast<int>(k);
    if (same) return;
    std::vector<int>& remap = r.reach;
    remap.assign(l.sizes.size(), -1);
    std::vector<int> sizes(r.order.size()), firsts(r.order.size());
    for (size_t k = 0; k < r.order.size(); ++k) {
        const size_t old = static_cast<size_t>(r.order[k]);
        remap[old] = static_cast<int>(k);
        sizes[k] = l.sizes[old];
        firsts[k] = l.firsts[old];
    }
    for (int& label : l.labels)
        if (label >= 0) label = remap[static_cast<size_t>(label)];
    l.sizes = std::move(sizes);
    l.firsts = std::move(firsts);
}

// Tiles that closed leave their regions, which may fall apart. False to label whole.
bool CloseTiles(const Physics::Grid& grid, Labelling& l, Relabelling& r) {
    r.regions.clear();
    for (size_t k = 0; k < r.closed.size(); ++k) {
        const size_t t = static_cast<size_t>(r.closed[k]);
        const int region = l.labels[t];
        r.closedFrom[k] = region;
        l.labels[t] = -1;
        --l.sizes[static_cast<size_t>(region)];
        r.regions.push_back(region);
    }
    std::sort(r.regions.begin(), r.regions.end());
    r.regions.erase(std::unique(r.regions.begin(), r.regions.end()), r.regions.end());
    for (int region : r.regions) {
        r.seeds.clear();
        for (size_t k = 0; k < r.closed.size(); ++k)
            if (r.closedFrom[k] == region)
                Beside(grid, r.closed[k], [&](int ni) {
                    if (l.labels[static_cast<size_t>(ni)] == region) r.seeds.push_back(ni);
                });
        if (!Split(grid, l, r, region)) return false;
        // The first tile may have closed or gone with a piece: the next tile still in the region.
        const size_t n = l.labels.size();
        size_t at = static_cast<size_t>(l.firsts[static_cast<size_t>(region)]);
        if (l.sizes[static_cast<size_t>(region)] == 0) continue;
        while (at < n && l.labels[at] != region) ++at;
        l.firsts[static_cast<size_t>(region)] = static_cast<int>(at);
    }
    return true;
}

// Tiles that opened join the regions beside them, which merge when there are several.
void OpenTiles(const Physics::Grid& grid, Labelling& l, Relabelling& r) {
    constexpr int kWaiting = -2, kTaken = -3;
    for (int t : r.opened) l.labels[static_cast<size_t>(t)] = kWaiting;
    std::vector<int>& stack = r.seeds;
    for (int start : r.opened) {
        if (l.labels[static_cast<size_t>(start)] != kWaiting) continue;
        r.reach.clear();
        r.regions.clear();
        stack.assign(1, start);
        l.labels[static_cast<size_t>(start)] = kTaken;
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            r.reach.push_back(t);
            Beside(grid, t, [&](int ni) {
                int& label = l.labels[static_cast<size_t>(ni)];
                if (label == kWaiting) {
                    label = kTaken;
                    stack.push_back(ni);
                } else if (label >= 0) {
                    r.regions.push_back(label);
                }
            });
        }
        std::sort(r.regions.begin(), r.regions.end());
        r.regions.erase(std::unique(r.regions.begin(), r.regions.end()), r.regions.end());
        if (r.regions.empty()) {
            NewRegion(l, r.reach);
            continue;
        }
        // The largest keeps its tiles; the others' are moved over to it.
        int keep = r.regions[0];
        for (int region : r.regions)
            if (l.sizes[static_cast<size_t>(region)] > l.sizes[static_cast<size_t>(keep)]) keep = region;
        int& first = l.firsts[static_cast<size_t>(keep)];
        for (int t : r.reach) {
            l.labels[static_cast<size_t>(t)] = keep;
            first = std::min(first, t);
        }
        l.sizes[static_cast<size_t>(keep)] += static_cast<int>(r.reach.size());
        for (int region : r.regions) {
            if (region == keep) continue;
            const int from = l.firsts[static_cast<size_t>(region)];
            stack.assign(1, from);
            l.labels[static_cast<size_t>(from)] = keep;
            while (!stack.empty()) {
                const int t = stack.back();
                stack.pop_back();
                Beside(grid, t, [&](int ni) {
                    int& label = l.labels[static_cast<size_t>(ni)];
                    if (label != region) return;
                    label = keep;
                    stack.push_back(ni);
                });
            }
            l.sizes[static_cast<size_t>(keep)] += l.sizes[static_cast<size_t>(region)];
            l.sizes[static_cast<size_t>(region)] = 0;
            first = std::min(first, from);
        }
    }
}

// Brings l up to date round the tiles flipped since it was, numbering as a whole labelling would.
// False when the log does not reach back far enough or too much changed: label whole instead.
bool LabelChanges(const Physics::Grid& grid, int layer, Labelling& l, Relabelling& r) {
    if (l.flip < grid.flipLogFrom || l.firsts.size() != l.sizes.size()) return false;
    const std::vector<Physics::TileFlip>& log = grid.flipLog;
    auto it = std::upper_bound(log.begin(), log.end(), l.flip,
                               [](uint64_t f, const Physics::TileFlip& e) { return f < e.flip; });
    const uint8_t bit = static_cast<uint8_t>(1u << (layer & 7));
    if (static_cast<size_t>(std::count_if(it, log.end(), [&](const Physics::TileFlip& e) { return (e.layers & bit) != 0; })) >
        kMostFlips)
        return false;
    const size_t n = l.labels.size();
    const uint32_t pass = NextPass(r, n);
    r.closed.clear();
    r.opened.clear();
    for (; it != log.end(); ++it) {
        if (!(it->layers & bit)) continue;
        const size_t t = static_cast<size_t>(it->tile);
        if (t >= n || r.stamps[t] == pass) continue;
        r.stamps[t] = pass;
        const bool open = LabelOpen(grid, grid.tiles[t], layer);
        if (open != (l.labels[t] >= 0)) (open ? r.opened : r.closed).push_back(static_cast<int>(t));
    }
    if (r.closed.empty() && r.opened.empty()) return true;
    r.closedFrom.resize(r.closed.size());
    if (!CloseTiles(grid, l, r)) return false;
    OpenTiles(grid, l, r);
    Renumber(l, r);
    return true;
}

// l, the labelling of `layer` (or kGateless) kept in the cache, brought up to date.
const Labelling& UpToDate(const Physics::Grid& grid, GridCache& cache, int layer, Labelling& l) {
    const int counter = layer & 7;
    const size_t n = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
    const bool same = l.serial == grid.serial && l.labels.size() == n;
    if (same && l.layerChange == grid.layerChanges[counter]) return l;

    ++cache.work.labellings;
    const bool inPart = same && LabelChanges(grid, layer, l, cache.relabel);
    if (!inPart) {
        ++cache.work.wholeLabellings;
        LabelWhole(grid, layer, l, cache.flood);
        // The scratch of the updates in part takes its memory now (a world's first labelling is made
        // before its first step), not in the step of the first change.
        Relabelling& r = cache.relabel;
        if (r.stamps.size() != n) NextPass(r, n);
        if (r.seedMarks.size() != n) NextPass(r.seedMarks, r.seedClock, n);
        if (r.owner.size() != n) r.owner.assign(n, 0);
    }
#ifndef NDEBUG
    else {
        Labelling whole;
        std::vector<int> stack;
        LabelWhole(grid, layer, whole, stack);
        assert(whole.labels == l.labels && whole.sizes == l.sizes && whole.firsts == l.firsts);
    }
#endif
    l.serial = grid.serial;
    l.layerChange = grid.layerChanges[counter];
    l.flip = grid.flipCount;
    return l;
}

// Joins the regions of land without gates through the tiles `letting` (ascending) opens: each
// 4-connected piece of those tiles joins the regions beside it, and the joined take the lowest region's
// number (a piece beside none takes a number past every region's).
void Join(const Physics::Grid& grid, const Labelling& gateless, const std::vector<int>& letting, SeatJoins& j) {
    j.regions.clear();
    j.tiles.clear();
    const auto lets = [&](int t) { return std::binary_search(letting.begin(), letting.end(), t); };
    // A union-find over the regions beside the pieces, each piece standing for itself at the end.
    std::vector<int> parent;
    std::vector<std::pair<int, int>> node;  // (region, node), ascending: the regions met
    const int pieces = static_cast<int>(letting.size());
    std::vector<int> pieceOf(letting.size(), -1), stack;
    const auto find = [&](int a) {
        while (parent[static_cast<size_t>(a)] != a) a = parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
        return a;
    };
    std::vector<std::pair<int, int>> beside;  // (region, piece)
    int pieceCount = 0;
    for (int k = 0; k < pieces; ++k) {
        if (pieceOf[static_cast<size_t>(k)] >= 0) continue;
        const int piece = pieceCount++;
        pieceOf[static_cast<size_t>(k)] = piece;
        stack.assign(1, letting[static_cast<size_t>(k)]);
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            Beside(grid, t, [&](int ni) {
                const int r = gateless.labels[static_cast<size_t>(ni)];
                if (r >= 0) {
                    beside.push_back({r, piece});
                    return;
                }
                if (!lets(ni)) return;
                const size_t at = static_cast<size_t>(std::lower_bound(letting.begin(), letting.end(), ni) - letting.begin());
                if (pieceOf[at] >= 0) return;
                pieceOf[at] = piece;
                stack.push_back(ni);
            });
        }
    }
    std::sort(beside.begin(), beside.end());
    beside.erase(std::unique(beside.begin(), beside.end()), beside.end());
    // Nodes: pieces 0 .. pieceCount - 1, then the regions met in ascending order.
    parent.resize(static_cast<size_t>(pieceCount));
    for (int p = 0; p < pieceCount; ++p) parent[static_cast<size_t>(p)] = p;
    for (const auto& [region, piece] : beside) {
        if (node.empty() || node.back().first != region) {
            node.push_back({region, static_cast<int>(parent.size())});
            parent.push_back(static_cast<int>(parent.size()));
        }
        const int a = find(node.back().second), b = find(piece);
        if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
    // A set's number: its lowest region (the regions' nodes ascend with them), else past every region.
    std::vector<int> number(parent.size(), INT_MIN);
    for (const auto& [region, id] : node) {
        int& n = number[static_cast<size_t>(find(id))];
        if (n == INT_MIN) n = region;
    }
    for (const auto& [region, id] : node) j.regions.push_back({region, number[static_cast<size_t>(find(id))]});
    for (int k = 0; k < pieces; ++k) {
        const int root = find(pieceOf[static_cast<size_t>(k)]);
        int n = number[static_cast<size_t>(root)];
        if (n == INT_MIN) n = static_cast<int>(gateless.sizes.size()) + root;
        j.tiles.push_back({letting[static_cast<size_t>(k)], n});
    }
}

// What lb's player's gates join, up to date; null for a player whose gates open nothing.
const SeatJoins* JoinsOf(const Physics::Grid& grid, GridCache& cache, const Labelling& gateless, uint8_t lb) {
    GateCheck& check = cache.gateChecks[(lb >> 3) % GridCache::kGateChecks];
    if (!(check.lb == lb && check.serial == grid.serial && check.layerChange == grid.layerChanges[0] &&
          check.width == grid.width && check.height == grid.height)) {
        GatesLetting(grid, lb, check);
        check.layerChange = grid.layerChanges[0];
    }
    if (!check.opens) return nullptr;
    SeatJoins& j = cache.seatJoins[(lb >> 3) % GridCache::kGateChecks];
    if (j.lb == lb && j.serial == grid.serial && j.layerChange == grid.layerChanges[0] && j.width == grid.width &&
        j.height == grid.height)
        return &j;
    Join(grid, gateless, check.letting, j);
    j.lb = lb;
    j.serial = grid.serial;
    j.layerChange = grid.layerChanges[0];
    j.width = grid.width;
    j.height = grid.height;
    return &j;
}

int Numbered(const std::vector<std::pair<int, int>>& list, int key, int otherwise) {
    const auto at = std::lower_bound(list.begin(), list.end(), std::pair<int, int>{key, INT_MIN});
    return at != list.end() && at->first == key ? at->second : otherwise;
}

// PassableRegionAt for a tile index on the map, its tables looked up once by the caller.
struct SeatLabels {
    const Labelling* labels = nullptr;  // the layer's, or land's without gates
    const SeatJoins* joins = nullptr;
    int At(size_t t) const {
        const int r = labels->labels[t];
        if (!joins) return r;
        return r >= 0 ? Numbered(joins->regions, r, r) : Numbered(joins->tiles, static_cast<int>(t), -1);
    }
};

SeatLabels SeatLabelsOf(const Physics::Grid& grid, uint8_t lb) {
    GridCache& cache = CacheOf(grid);
    if ((lb & 7) != 0) return {&UpToDate(grid, cache, lb & 7, cache.labels[lb & 7]), nullptr};
    const Labelling& gateless = UpToDate(grid, cache, kGateless, cache.gateless);
    return {&gateless, (lb >> 3) != 0 ? JoinsOf(grid, cache, gateless, lb) : nullptr};
}

} // namespace

const Labelling& Labelled(const Physics::Grid& grid, uint8_t lb) {
    GridCache& cache = CacheOf(grid);
    return UpToDate(grid, cache, lb & 7, cache.labels[lb & 7]);
}

int PassableRegionAt(const Physics::Grid& grid, int x, int y, uint8_t lb) {
    if (!grid.OnMap(x, y)) return -1;
    return SeatLabelsOf(grid, lb).At(static_cast<size_t>(x + y * grid.width));
}

int NearestInRegion(const Physics::Grid& grid, int region, ECS::Components::Vector2D to, int rings, uint8_t lb) {
    using ECS::Components::TileOf;
    if (region < 0) return -1;
    const SeatLabels seat = SeatLabelsOf(grid, lb);
    const int tx = TileOf(to.x), ty = TileOf(to.y), w = grid.width;
    const auto far = [&](int x, int y) {
        const __int128 dx = __int128{Core::Fixed32::FromInt(x).raw} - to.x.raw, dy = __int128{Core::Fixed32::FromInt(y).raw} - to.y.raw;
        return dx * dx + dy * dy;
    };
    int best = -1;
    __int128 bestFar = 0;
    const auto consider = [&](int x, int y) {
        if (!grid.OnMap(x, y)) return;
        const int t = x + y * w;
        if (seat.At(static_cast<size_t>(t)) != region) return;
        const __int128 d = far(x, y);
        if (best < 0 || d < bestFar || (d == bestFar && t < best)) best = t, bestFar = d;
    };
    for (int r = 0; r <= rings; ++r) {
        // A tile of ring r lies at least r - 1 tiles from the point (which may sit anywhere in its tile).
        if (best >= 0 && r >= 1 && (__int128{r - 1} * (r - 1) << 64) > bestFar) break;
        ForRing(tx, ty, r, consider);
    }
    return best;
}

Labelling LabelledWhole(const Physics::Grid& grid, uint8_t lb) {
    Labelling l;
    std::vector<int> stack;
    LabelWhole(grid, lb & 7, l, stack);
    l.serial = grid.serial;
    l.layerChange = grid.layerChanges[lb & 7];
    l.flip = grid.flipCount;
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
