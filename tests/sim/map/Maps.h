// ASCII-art maps for the terrain tests, and the brute-force oracles they share.
//
//   .  grass            ~  deep water (the water layer, 1)     ,  shallow water (land and water)
//   #  wall (blocked)   o  gate of player 1   a  gate of player 2   x  locked gate of player 1
#pragma once

#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"

namespace TerrainTest {

using Core::Fixed32;
using Core::TerrainType;
using ECS::Components::Vector2D;

constexpr uint8_t kLand = 0;
constexpr uint8_t kWater = 1;

// Land: every terrain but deep water, medium water and swamp; water layer: the three waters.
inline void SetUpLayers(Physics::Grid& g) {
    std::vector<bool> land(Core::kTerrainTypeCount, true);
    land[0] = land[1] = land[3] = false;
    std::vector<bool> water(Core::kTerrainTypeCount, false);
    water[0] = water[1] = water[2] = true;
    g.landTerrains = land;
    g.layerTerrains = {land, water};
    g.restrictionLayers = {0, -1, 1};
    g.layerCount = 2;
    g.WalkabilityChanged();
}

inline void Paint(Physics::Grid& g, int x, int y, char c) {
    switch (c) {
    case '~': g.SetTerrain(x, y, TerrainType::DeepWater); break;
    case ',': g.SetTerrain(x, y, TerrainType::ShallowWater); break;
    case '#': g.SetWalkable(x, y, false); break;
    case 'o': g.SetWalkable(x, y, false); g.SetGate(x, y, 1); break;
    case 'a': g.SetWalkable(x, y, false); g.SetGate(x, y, 2); break;
    case 'x': g.SetWalkable(x, y, false); g.SetGate(x, y, 0x81); break;
    default: break;
    }
}

// A grid from rows of art (all rows as long as the first).
inline void Build(Physics::Grid& g, const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    g.Resize(w, h);
    SetUpLayers(g);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Paint(g, x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
}

enum class Change { Build, Raze, Fell, Wall, Flood, Gate };

// One change of the kind at a random place: a 3 x 3 building put up or taken down, a tree felled, a
// wall run of 6, a tile turned to water or back to grass, a gate locked, unlocked or set.
inline void MakeChange(Physics::Grid& g, Change c, std::mt19937& rng) {
    std::uniform_int_distribution<int> px(0, g.width - 1), py(0, g.height - 1), coin(0, 1);
    const int x = px(rng), y = py(rng);
    switch (c) {
    case Change::Build:
    case Change::Raze:
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) g.SetWalkable(x + i, y + j, c == Change::Raze);
        break;
    case Change::Fell: g.SetWalkable(x, y, true); break;
    case Change::Wall:
        for (int i = 0; i < 6; ++i) g.SetWalkable(coin(rng) ? x + i : x, coin(rng) ? y : y + i, false);
        break;
    case Change::Flood: g.SetTerrain(x, y, coin(rng) ? TerrainType::DeepWater : TerrainType::Grass1); break;
    case Change::Gate: g.SetWalkable(x, y, false); g.SetGate(x, y, static_cast<uint8_t>(coin(rng) ? 0x81 : 1 + coin(rng))); break;
    }
}

struct ArtMap {
    const char* name;
    std::vector<std::string> rows;
};

inline const std::vector<ArtMap>& Maps() {
    static const std::vector<ArtMap> maps = {
        {"open", {"................",
                  "................",
                  "................",
                  "................",
                  "................",
                  "................",
                  "................",
                  "................"}},
        {"maze", {"..#......#......",
                  "..#.####.#.####.",
                  "..#....#.#....#.",
                  "..####.#.####.#.",
                  ".......#......#.",
                  ".#######.######.",
                  ".#..............",
                  ".#.############.",
                  "...#............"}},
        {"river", {".....~~~~.......",
                   "......~~~~......",
                   "......~~~~......",
                   ".......,,.......",
                   ".......~~~~.....",
                   "......~~~~......",
                   ".....~~~~~......",
                   ".....~~~~......."}},
        {"gated walls", {".......#........",
                         ".......#........",
                         ".......o........",
                         ".......#........",
                         ".......a........",
                         ".......#........",
                         ".......x........",
                         ".......#........"}},
    };
    return maps;
}

// A random map: grass with walls and deep water sprinkled at the given percentages.
inline void Random(Physics::Grid& g, int w, int h, std::mt19937& rng, int wallPct, int waterPct) {
    g.Resize(w, h);
    SetUpLayers(g);
    std::uniform_int_distribution<int> pct(0, 99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = pct(rng);
            if (r < wallPct) g.SetWalkable(x, y, false);
            else if (r < wallPct + waterPct) g.SetTerrain(x, y, TerrainType::DeepWater);
        }
}

// Union-find labelling of the 4-connected open tiles, renumbered by each set's first tile in row order.
inline std::vector<int> UnionFindLabels(int w, int h, const std::vector<uint8_t>& open) {
    std::vector<int> parent(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) parent[static_cast<size_t>(i)] = i;
    auto find = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    auto unite = [&](int a, int b) { parent[static_cast<size_t>(find(a))] = find(b); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = x + y * w;
            if (!open[static_cast<size_t>(i)]) continue;
            if (x + 1 < w && open[static_cast<size_t>(i + 1)]) unite(i, i + 1);
            if (y + 1 < h && open[static_cast<size_t>(i + w)]) unite(i, i + w);
        }
    std::vector<int> labels(static_cast<size_t>(w * h), -1);
    std::map<int, int> number;
    for (int i = 0; i < w * h; ++i) {
        if (!open[static_cast<size_t>(i)]) continue;
        const int root = find(i);
        auto it = number.find(root);
        if (it == number.end()) it = number.emplace(root, static_cast<int>(number.size())).first;
        labels[static_cast<size_t>(i)] = it->second;
    }
    return labels;
}

// Plain Dijkstra over 8 neighbours; enter(nx, ny, x, y, diagonal) gives the cost of the step from (x, y)
// onto (nx, ny), or -1 when it cannot be made (corner cutting is the caller's to refuse). Answers the cost of every tile from `from` (-1 unreachable).
template <class Enter>
std::vector<int64_t> Dijkstra(int w, int h, int from, Enter enter) {
    std::vector<int64_t> dist(static_cast<size_t>(w * h), -1);
    using Item = std::pair<int64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
    dist[static_cast<size_t>(from)] = 0;
    q.push({0, from});
    static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!q.empty()) {
        auto [d, t] = q.top();
        q.pop();
        if (d != dist[static_cast<size_t>(t)]) continue;
        const int x = t % w, y = t / w;
        for (int i = 0; i < 8; ++i) {
            const int nx = x + dx[i], ny = y + dy[i];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const bool diagonal = i >= 4;
            const int64_t c = enter(nx, ny, x, y, diagonal);
            if (c < 0) continue;
            const size_t n = static_cast<size_t>(nx + ny * w);
            if (dist[n] < 0 || d + c < dist[n]) {
                dist[n] = d + c;
                q.push({d + c, nx + ny * w});
            }
        }
    }
    return dist;
}

inline Vector2D Centre(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

} // namespace TerrainTest
