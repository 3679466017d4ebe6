/*
 * Keeps a layer's passability bytes current without rebuilding them whole. PassageChanges replays
 * the tile flips a passage has not seen, while PassageThroughGates copies the common land passage
 * and adds the tiles one player's gates open. Both settle kOpen first, then kOpenRound around each
 * altered tile, and both return false before touching the passage when they cannot do it.
 * PassageMade stamps the flip count and gate passes that a later PassageChanges compares, and
 * GatesLetting keeps the tile list PassageThroughGates reads.
 */
#include "sim/map/SearchCache.h"

#include <algorithm>
#include <cstring>

namespace Pathfinding {

namespace {

constexpr size_t kMostFlips = 2048;  // past this many changed tiles a whole passage costs less

void Round(const Physics::Grid& grid, Passage& p, int x, int y) {
    if (!grid.OnMap(x, y)) return;
    const int stride = grid.width + 2;
    // The border shifts a tile by one column and one row: at width 10 the stride is 12, so tile
    // (3, 2) sits at 4 + 3 * 12 = 40. Edge tiles can then read eight neighbours without bounds
    // checks.
    uint8_t* at = &p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)];
    *at &= static_cast<uint8_t>(~kOpenRound);
    if (!(*at & kOpen)) return;
    const uint8_t* above = at - stride;
    const uint8_t* below = at + stride;
    if (above[-1] & above[0] & above[1] & at[-1] & at[1] & below[-1] & below[0] & below[1] & kOpen) *at |= kOpenRound;
}

} // namespace

bool PassageChanges(const Physics::Grid& grid, GridCache& cache, Passage& p) {
    const uint8_t lb = p.lb;
    if (p.flip < grid.flipLogFrom || p.serial != grid.serial || p.width != grid.width || p.height != grid.height)
        return false;
    // Who may pass whose gates is no tile of the log.
    if ((lb & 7) == 0 && (lb >> 3) != 0 && std::memcmp(p.passes, grid.gatePasses, sizeof p.passes) != 0) return false;
    const std::vector<Physics::TileFlip>& log = grid.flipLog;
    // The log ascends by flip: with p.flip 5 and entries 4, 5, 6, the walk starts at 6.
    auto it = std::upper_bound(log.begin(), log.end(), p.flip,
                               [](uint64_t f, const Physics::TileFlip& e) { return f < e.flip; });
    const uint8_t bit = static_cast<uint8_t>(1u << (lb & 7));
    // Only this layer's flips count, repeats of a tile included; 2048 are still patched, 2049 are
    // not.
    if (static_cast<size_t>(std::count_if(it, log.end(), [&](const Physics::TileFlip& e) { return (e.layers & bit) != 0; })) >
        kMostFlips)
        return false;
    const int w = grid.width, stride = w + 2;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(grid.height);
    std::vector<int>& changed = cache.passFlips;
    changed.clear();
    for (; it != log.end(); ++it) {
        if (!(it->layers & bit)) continue;
        const int t = it->tile;
        if (t < 0 || static_cast<size_t>(t) >= n) continue;
        const int x = t % w, y = t / w;
        uint8_t& bits = p.bits[static_cast<size_t>((x + 1) + (y + 1) * stride)];
        const bool open = grid.Passable(lb, x, y);
        // The tile's present state decides, so a tile logged twice matches on its second visit and
        // enters `changed` once.
        if (open == ((bits & kOpen) != 0)) continue;
        bits = open ? kOpen : 0;
        changed.push_back(t);
    }
    if (changed.empty()) return true;
    // Needs a pass of its own: a flip can alter kOpenRound across its 3 by 3 block, and Round
    // reads neighbours whose kOpen must be final.
    for (int t : changed) {
        const int x = t % w, y = t / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Round(grid, p, x + dx, y + dy);
    }
    AStar::RecountClosed(grid, lb, changed, p.closed);
    return true;
}

bool PassageThroughGates(const Physics::Grid& grid, GridCache& cache, uint8_t lb, Passage& p) {
    if ((lb & 7) != 0 || (lb >> 3) == 0) return false;
    const GateCheck& check = cache.gateChecks[(lb >> 3) % GridCache::kGateChecks];
    // Players whose numbers agree modulo kGateChecks share a slot, hence the lb test; a stale list
    // is refused here, not refreshed.
    if (check.lb != lb || check.serial != grid.serial || check.layerChange != grid.layerChanges[0]) return false;
    const Passage& land = PassageOf(grid, 0);
    if (&land == &p) return false;
    // The land passage and the tiles this player's gates alone open: those open here besides.
    p.bits = land.bits;
    p.closed = land.closed;
    const int w = grid.width, stride = w + 2;
    for (int t : check.letting) p.bits[static_cast<size_t>((t % w + 1) + (t / w + 1) * stride)] = kOpen;
    for (int t : check.letting)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Round(grid, p, t % w + dx, t / w + dy);
    AStar::RecountClosed(grid, lb, check.letting, p.closed);
    return true;
}

void PassageMade(const Physics::Grid& grid, Passage& p) {
    p.flip = grid.flipCount;
    std::memcpy(p.passes, grid.gatePasses, sizeof p.passes);
}

void GatesLetting(const Physics::Grid& grid, uint8_t lb, GateCheck& check) {
    const bool inPart = check.lb == lb && check.serial == grid.serial && check.width == grid.width &&
                        check.height == grid.height && check.flip >= grid.flipLogFrom &&
                        std::memcmp(check.passes, grid.gatePasses, sizeof check.passes) == 0;
    const auto lets = [&](const Physics::Tile& t) { return t.landPassable != 1 && grid.GateLets(lb, t); };
    const size_t n = grid.tiles.size();
    if (inPart) {
        auto it = std::upper_bound(grid.flipLog.begin(), grid.flipLog.end(), check.flip,
                                   [](uint64_t f, const Physics::TileFlip& e) { return f < e.flip; });
        for (; it != grid.flipLog.end(); ++it) {
            if (!(it->layers & 1) || it->tile < 0 || static_cast<size_t>(it->tile) >= n) continue;
            const auto at = std::lower_bound(check.letting.begin(), check.letting.end(), it->tile);
            const bool listed = at != check.letting.end() && *at == it->tile;
            const bool now = lets(grid.tiles[static_cast<size_t>(it->tile)]);
            // Inserting at the lower bound keeps the list ascending, which the binary searches
            // here and in Join rely on.
            if (now && !listed) check.letting.insert(at, it->tile);
            if (!now && listed) check.letting.erase(at);
        }
    } else {
        check.letting.clear();
        for (size_t i = 0; i < n; ++i)
            if (lets(grid.tiles[i])) check.letting.push_back(static_cast<int>(i));
    }
    // layerChange is not stamped here: JoinsOf sets it after the call, and PassageThroughGates
    // refuses the list unless it matches.
    check.lb = lb;
    check.serial = grid.serial;
    check.width = grid.width;
    check.height = grid.height;
    check.flip = grid.flipCount;
    std::memcpy(check.passes, grid.gatePasses, sizeof check.passes);
    check.opens = !check.letting.empty();
}

} // namespace Pathfinding
