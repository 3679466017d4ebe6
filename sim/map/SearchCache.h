// The route-search caches of one grid: region labels and landmark tables per layer, the compact
// passability of the layer bytes searched lately with their counts of closed tiles, and the scratch of
// the searches (node array, open list, lists). A grid owns its caches (made on first use, moved with
// it, gone with it), so two worlds may search on two threads; one grid is used by one thread at a time,
// but for searches ahead (RouteSearch.h), each on a scratch of its own, that only read the caches.
//
// Every entry is keyed by what it was derived from (the grid's serial and size, the layer's change
// counter or the edit counter) and rebuilt in place when that moved.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/map/Clearance.h"
#include "sim/map/Grid.h"
#include "sim/map/KeyHeap.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"

namespace Pathfinding {

// Passability for one layer byte on a map framed by one closed tile on every side (so the eight
// neighbours of a map tile need no bounds test): tile (x, y) at (x + 1) + (y + 1) x (width + 2).
inline constexpr uint8_t kOpen = 1;       // Physics::Grid::Passable
inline constexpr uint8_t kOpenRound = 2;  // open, and all eight neighbours open too

struct Passage {
    uint8_t lb = 0;
    uint32_t serial = 0;
    int layerChange = 0;
    int width = -1;
    int height = -1;
    uint64_t used = 0;               // stamp of the last look-up (least recently used goes first)
    uint64_t flip = 0;               // the grid's flipCount when last brought up to date
    uint16_t passes[16] = {};        // the grid's gatePasses then
    std::vector<uint8_t> bits;       // kOpen | kOpenRound per framed tile
    AStar::ClosedCounts closed;      // summed counts of closed tiles, for straight-walk tests
};

// The scratch of a labelling brought up to date round changed tiles.
struct Relabelling {
    uint32_t clock = 0;
    std::vector<uint32_t> stamps;   // per tile: the pass that last visited it
    uint32_t seedClock = 0;
    std::vector<uint32_t> seedMarks;  // per tile: the pass that made it a seed
    std::vector<int> closed;        // tiles that closed, then the region each was in
    std::vector<int> closedFrom;
    std::vector<int> opened;        // tiles that opened
    std::vector<int> regions;       // regions touched
    std::vector<int> seeds;         // open tiles beside the closed ones, of one region
    std::vector<int> owner;         // per tile: the flood from a seed that reached it
    std::vector<std::vector<int>> floods;  // per seed: the tiles its flood reached, in order
    std::vector<size_t> heads;      // per seed: its flood's next tile to spread from
    std::vector<int> joined;        // per seed: the seed whose flood its own met (a union-find)
    std::vector<int> reach;         // tiles one flood reached
    std::vector<int> order;         // regions by first tile
};

// The steps to a tile's eight neighbours in the order the searches try them: the four sides, then the
// four corners. A node keeps the step that led to it, not its parent's index.
inline constexpr int kStepX[8] = {0, 0, 1, -1, 1, -1, 1, -1};
inline constexpr int kStepY[8] = {-1, 1, 0, 0, -1, -1, 1, 1};

// One tile's record in a search; valid in the search whose generation it carries. Sixteen bytes, four
// to a cache line: a search reads a node for every neighbour it looks at.
struct SearchNode {
    static constexpr uint32_t kH = 0xFFFFF;         // bits 0-19: heuristic, worked out once per search
    static constexpr int kStepShift = 20;           // bits 20-23: the step from the parent, kNoStep none
    static constexpr uint32_t kNoStep = 8;
    static constexpr uint32_t kClosed = 1u << 24;
    static constexpr uint32_t kOnRoute = 1u << 25;  // the tile is on the route found

    uint32_t generation = 0;
    int cost = 0;
    int crowd = 0;             // bodies centred on the tile, as the search counts them
    uint32_t packed = kNoStep << kStepShift;

    // Fresh for a search: heuristic h (below 2^20), no parent, open.
    void Fresh(int h) { packed = static_cast<uint32_t>(h) | (kNoStep << kStepShift); }
    int H() const { return static_cast<int>(packed & kH); }
    bool Closed() const { return (packed & kClosed) != 0; }
    void Close() { packed |= kClosed; }
    bool OnRoute() const { return (packed & kOnRoute) != 0; }
    void MarkRoute() { packed |= kOnRoute; }
    // Reached from the neighbour `step` (an index of kStepX) points back from: parent = tile - that step.
    void From(int step) { packed = (packed & ~(uint32_t{15} << kStepShift)) | (static_cast<uint32_t>(step) << kStepShift); }
    // The parent's tile index on a map `width` wide, or -1 for none.
    int Parent(int tile, int width) const {
        const uint32_t s = (packed >> kStepShift) & 15;
        return s >= kNoStep ? -1 : tile - kStepX[s] - kStepY[s] * width;
    }
};
static_assert(sizeof(SearchNode) == 16);

// Whether a player's gates open land tiles, for one layer byte of layer 0 with that player's bits.
struct GateCheck {
    uint8_t lb = 0;
    uint32_t serial = 0;
    int layerChange = 0;
    int width = -1;
    int height = -1;
    bool opens = false;
    uint64_t flip = 0;           // the grid's flipCount when last brought up to date
    uint16_t passes[16] = {};    // the grid's gatePasses then
    std::vector<int> letting;    // the tiles its gates alone open to lb, ascending
};

namespace AStar {
// A standing box grown by half the mover's radius, and the tile of its centre (-1 off the map).
struct Blocking {
    Standing box;
    int centre = -1;
};
} // namespace AStar

// The scratch of one search at a time: node array, open list and lists, reused from search to search
// (nodes and cells carry the generation of the search that wrote them, so nothing is cleared between).
struct SearchScratch {
    int nodesWidth = -1;
    int nodesHeight = -1;
    uint32_t generation = 0;
    std::vector<SearchNode> nodes;
    KeyBuckets open;
    std::vector<int> joined;
    StandingFile filed;          // the boxes of a search given as a list
    // The blocking boxes by map cell, gathered for a cell when a segment first passes it: cell c's are
    // cellBoxes[cellBegin[c], cellEnd[c]) in the search of generation cellGeneration[c].
    uint32_t cellClock = 0;
    std::vector<uint32_t> cellGeneration;
    std::vector<int> cellBegin, cellEnd;
    std::vector<AStar::Blocking> cellBoxes;
    std::vector<Vector2D> points;
    AStar::Sightlines sight;
    AStar::Trace unused;
};

// For one land layer byte of a player whose gates open tiles: the regions of land labelled without
// gates that those gates join, and the tiles they open, each with the number PassableRegionAt gives.
struct SeatJoins {
    uint8_t lb = 0;
    uint32_t serial = 0;
    int layerChange = -1;
    int width = -1;
    int height = -1;
    std::vector<std::pair<int, int>> regions;  // (region without gates, number), ascending
    std::vector<std::pair<int, int>> tiles;    // (tile only the gates open, number), ascending
};

struct GridCache {
    // Regions and landmarks, per layer.
    Labelling labels[Physics::kMaxLayers];
    Landmarks marks[Physics::kMaxLayers];
    CacheWork work;
    std::vector<int> flood;     // labelling stack
    Relabelling relabel;        // scratch of the labellings brought up to date in part
    std::vector<int> dist;      // landmark measuring
    std::vector<int> ring[15];  // landmark measuring: tiles by distance modulo 15

    // Passability of the layer bytes searched lately.
    static constexpr int kPassages = 16;  // land, the water layers and each seat whose gates open tiles
    Passage passages[kPassages];
    static constexpr int kGateChecks = 32;  // by player, lb >> 3
    GateCheck gateChecks[kGateChecks];
    uint64_t clock = 0;

    std::vector<int> passFlips;  // tiles whose passability flipped, for one passage

    // Land labelled with no gate open, and what each player's gates join of it (PassableRegionAt).
    Labelling gateless;
    SeatJoins seatJoins[kGateChecks];

    // The scratch of the searches run on the grid's own thread.
    SearchScratch scratch;
};

// The grid's caches, made on first use.
GridCache& CacheOf(const Physics::Grid& grid);
// The up-to-date passability of layer byte lb on the grid.
const Passage& PassageOf(const Physics::Grid& grid, uint8_t lb);
// Brings p (made for the grid, its layer byte kept) up to date round the tiles of the grid's flip log;
// false, p to be made whole, when the log does not reach back far enough or too much changed.
bool PassageChanges(const Physics::Grid& grid, GridCache& cache, Passage& p);
// Makes p whole for land layer byte lb of a player whose gates open tiles (GatesLetting up to date for
// lb): the land passage with those tiles opened. False, p untouched, for any other layer byte.
bool PassageThroughGates(const Physics::Grid& grid, GridCache& cache, uint8_t lb, Passage& p);
// Notes in p, just made whole, what it was made from.
void PassageMade(const Physics::Grid& grid, Passage& p);
// Brings the check up to date for layer byte lb (its keys but the layer change set): round the tiles of
// the flip log when it can, else over the whole map.
void GatesLetting(const Physics::Grid& grid, uint8_t lb, GateCheck& check);

} // namespace Pathfinding
