// Six kinds of generated maps for route searches (open land, scattered rocks, forest clumps, walls with
// gaps and gates, a winding river with fords, islands in deep water) and random route requests over
// them. Everything is drawn from one 64-bit mixer so the maps and requests are the same on every
// standard library; the route tests and the route benchmark share them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"
#include "sim/map/RouteSearch.h"
#include "tests/sim/map/Maps.h"

namespace RouteMaps {

using Core::Fixed32;
using Core::TerrainType;
using ECS::Components::Vector2D;
using Physics::Grid;

enum class Kind { Open, Rocks, Forest, Walls, River, Islands };
inline constexpr Kind kKinds[] = {Kind::Open, Kind::Rocks, Kind::Forest, Kind::Walls, Kind::River, Kind::Islands};
inline constexpr const char* kKindNames[] = {"open", "rocks", "forest", "walls", "river", "islands"};
inline const char* NameOf(Kind k) { return kKindNames[static_cast<int>(k)]; }

// splitmix64: portable, unlike the standard distributions.
struct Mixer {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1 (n > 0).
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Percent(int p) { return Below(100) < p; }
    // A tile of a w x h map. The row is drawn before the column: the recorded routes were made so, and
    // two draws as arguments of one call would come in whatever order the compiler picks.
    struct Spot {
        int x, y;
    };
    Spot SpotIn(int w, int h) {
        const int y = Below(h);
        return {Below(w), y};
    }
};

inline void Blob(Grid& g, int cx, int cy, int r, Mixer& m, bool block, TerrainType terrain) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            if (!g.OnMap(x, y) || (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r + m.Below(r + 1)) continue;
            if (block) g.SetWalkable(x, y, false);
            else g.SetTerrain(x, y, terrain);
        }
}

// A w x h map of the kind, with the test layers (land, water) set up; gates of player 1 let player 2 by.
inline void Make(Grid& g, Kind kind, int w, int h, uint64_t seed) {
    Mixer m{seed};
    g.Resize(w, h);
    TerrainTest::SetUpLayers(g);
    const int area = w * h;
    switch (kind) {
    case Kind::Open:
        for (int i = 0; i < area / 50; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            g.SetWalkable(x, y, false);
        }
        break;
    case Kind::Rocks:
        for (int i = 0; i < area * 18 / 100; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            g.SetWalkable(x, y, false);
        }
        for (int i = 0; i < area / 200; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            Blob(g, x, y, 1, m, true, TerrainType::Grass1);
        }
        break;
    case Kind::Forest:
        for (int i = 0; i < area / 45; ++i) {
            const int r = 1 + m.Below(3);  // drawn before the centre, as recorded
            const auto [x, y] = m.SpotIn(w, h);
            Blob(g, x, y, r, m, true, TerrainType::Grass1);
        }
        break;
    case Kind::Walls: {
        const int every = std::max(5, std::min(w, h) / 4);
        for (int wy = every; wy < h - 1; wy += every) {
            for (int x = 0; x < w; ++x) g.SetWalkable(x, wy, false);
            for (int gap = 0; gap < 1 + m.Below(2); ++gap) g.SetWalkable(m.Below(w), wy, true);
            const int gate = m.Below(w), locked = m.Below(w);
            g.SetGate(gate, wy, 1);
            g.SetGate(locked, wy, 0x81);
        }
        for (int wx = every + every / 2; wx < w - 1; wx += 2 * every) {
            for (int y = 0; y < h; ++y)
                if (m.Percent(85)) g.SetWalkable(wx, y, false);
            g.SetGate(wx, m.Below(h), 2);
        }
        g.SetGatePasses(1, 1 << 2);
        for (int i = 0; i < area / 100; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            g.SetWalkable(x, y, false);
        }
        break;
    }
    case Kind::River: {
        int centre = w / 3 + m.Below(std::max(1, w / 3));
        const int half = 1 + std::max(1, w / 40);
        for (int y = 0; y < h; ++y) {
            centre = std::clamp(centre + m.Below(3) - 1, half, w - 1 - half);
            const bool ford = m.Percent(6);
            for (int x = centre - half; x <= centre + half; ++x)
                g.SetTerrain(x, y, ford ? TerrainType::ShallowWater : TerrainType::DeepWater);
        }
        for (int i = 0; i < area / 80; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            g.SetWalkable(x, y, false);
        }
        break;
    }
    case Kind::Islands:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) g.SetTerrain(x, y, TerrainType::DeepWater);
        for (int i = 0; i < std::max(2, area / 300); ++i) {
            const int r = 2 + m.Below(std::max(2, std::min(w, h) / 8));  // drawn before the centre, as recorded
            const auto [x, y] = m.SpotIn(w, h);
            Blob(g, x, y, r, m, false, TerrainType::Grass1);
        }
        for (int i = 0; i < std::max(1, area / 900); ++i) {
            const int y = m.Below(h), x0 = m.Below(w), len = 3 + m.Below(std::max(3, w / 4));
            for (int x = x0; x < x0 + len; ++x) g.SetTerrain(x, y, TerrainType::ShallowWater);
        }
        for (int i = 0; i < area / 150; ++i) {
            const auto [x, y] = m.SpotIn(w, h);
            g.SetWalkable(x, y, false);
        }
        break;
    }
}

struct Request {
    Vector2D from, to;
    uint8_t lb = 0;
    Fixed32 radius;
    std::vector<Pathfinding::Standing> standing;
};

inline Vector2D CentreOf(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// A random request: mostly between passable tiles, sometimes off-centre, near, onto closed ground, for
// another layer or player, with bodies standing about or a crowd at the goal.
inline Request RandomRequest(const Grid& g, Kind kind, Mixer& m) {
    Request q;
    const int w = g.width, h = g.height;
    const bool wet = kind == Kind::River || kind == Kind::Islands;
    const int layerPick = m.Below(100);
    if (wet && layerPick < 30) q.lb = Physics::LayerByte(1, 0);
    else if (layerPick < 60) q.lb = 0;
    else if (layerPick < 85) q.lb = Physics::LayerByte(0, 1);
    else q.lb = Physics::LayerByte(0, 2);
    auto tile = [&](int& x, int& y) {
        for (int tries = 0; tries < 12; ++tries) {
            x = m.Below(w);
            y = m.Below(h);
            if (g.Passable(q.lb, x, y)) return;
        }
    };
    int sx, sy, gx, gy;
    tile(sx, sy);
    if (m.Percent(30)) {
        const int r = 1 + m.Below(15);
        for (int tries = 0; tries < 12; ++tries) {
            gx = std::clamp(sx + m.Below(2 * r + 1) - r, 0, w - 1);
            gy = std::clamp(sy + m.Below(2 * r + 1) - r, 0, h - 1);
            if (g.Passable(q.lb, gx, gy)) break;
        }
    } else if (m.Percent(5)) {
        gx = m.Below(w);
        gy = m.Below(h);
    } else {
        tile(gx, gy);
    }
    q.from = CentreOf(sx, sy);
    q.to = CentreOf(gx, gy);
    if (m.Percent(30)) {
        q.from.x += Fixed32{static_cast<int64_t>(m.Next() % 0xFFFFFFFFull) - 0x7FFFFFFF};
        q.from.y += Fixed32{static_cast<int64_t>(m.Next() % 0xFFFFFFFFull) - 0x7FFFFFFF};
        q.to.x += Fixed32{static_cast<int64_t>(m.Next() % 0xFFFFFFFFull) - 0x7FFFFFFF};
    }
    static constexpr int64_t kRadii[] = {0, 0x20000000, 0x40000000, 0x60000000, 0x80000000, 0xC0000000};
    q.radius = Fixed32{kRadii[m.Below(6)]};
    if (m.Percent(30)) {
        const int bodies = 1 + m.Below(8);
        const int x0 = std::min(sx, gx) - 3, x1 = std::max(sx, gx) + 3;
        const int y0 = std::min(sy, gy) - 3, y1 = std::max(sy, gy) + 3;
        for (int b = 0; b < bodies; ++b) {
            const Fixed32 r{0x40000000 + static_cast<int64_t>(m.Below(0x40000000))};
            const auto [dx, dy] = m.SpotIn(x1 - x0 + 1, y1 - y0 + 1);
            const Vector2D at = CentreOf(x0 + dx, y0 + dy);
            q.standing.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
        }
    }
    if (m.Percent(2)) {  // a crowd round the goal, sometimes past the size that is ignored
        const int side = 3 + m.Below(5);
        const Fixed32 r = Fixed32::FromRaw(0x60000000);
        for (int y = gy - side / 2; y < gy - side / 2 + side; ++y)
            for (int x = gx - side / 2; x < gx - side / 2 + side; ++x)
                if (x != gx || y != gy) q.standing.push_back({Fixed32::FromInt(x) - r, Fixed32::FromInt(y) - r,
                                                               Fixed32::FromInt(x) + r, Fixed32::FromInt(y) + r});
    }
    return q;
}

// FNV-1a over 64-bit little-endian values: what a route answered, down to the expansion count.
struct Digest {
    uint64_t value = 0x14650fb0739d0383ull;
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= 0x100000001b3ull;
        }
    }
};

inline uint64_t DigestOf(const Pathfinding::Route& r, const Pathfinding::AStar::Trace& t) {
    Digest d;
    d.Add(r.waypoints.size());
    for (const Vector2D& p : r.waypoints) {
        d.Add(static_cast<uint64_t>(p.x.raw));
        d.Add(static_cast<uint64_t>(p.y.raw));
    }
    d.Add(static_cast<uint64_t>(r.destination.x.raw));
    d.Add(static_cast<uint64_t>(r.destination.y.raw));
    d.Add(r.destinationSet);
    d.Add(t.searched);
    d.Add(t.reached);
    d.Add(t.budgetHit);
    d.Add(static_cast<uint64_t>(t.budget));
    d.Add(static_cast<uint64_t>(t.expansions));
    d.Add(static_cast<uint64_t>(t.cost));
    d.Add(t.tiles.size());
    for (int tile : t.tiles) d.Add(static_cast<uint64_t>(tile));
    return d.value;
}

} // namespace RouteMaps
