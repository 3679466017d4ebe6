// Regions and landmarks — two derived views of a Physics::Grid that make route search fast and make
// "can this unit get there at all" a constant-time question.
//
//   Regions     per movement layer, every open tile's 4-connected region number and each region's size
//   Landmarks   per movement layer, the exact walking distance (costs 10 / 14) from eight fixed landmark
//               tiles to every tile, on terrain alone: lower bounds for the route search's heuristic
//   Caches      the grid's own (sim/map/SearchCache.h), one per layer, keyed by the grid's serial
//               and its change counters (regions) or its edit counter and edit log (landmarks); worlds
//               on different threads do not share them
//
// Open for regions, layer 0: landPassable, or an unlocked gate on land terrain (who may pass it is the
// route search's business); layer i > 0: bit i of the tile's layers. Open for landmarks: the terrain
// alone (LandPassable for layer 0, layer i's terrain set otherwise); obstructions are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"

namespace Pathfinding {

// --- Queries ---------------------------------------------------------------------------------------

// The region of tile (x, y) in lb's layer; -1 off the map or on a tile that is not open.
int RegionAt(const Physics::Grid& grid, int x, int y, uint8_t lb);
// Tiles of `region` in lb's layer; 0 for a number that names no region.
int RegionSize(const Physics::Grid& grid, int region, uint8_t lb);
// Whether a tile of the 3 x 3 block round (x, y), centre included, lies on the map in `region`;
// false for region < 0.
bool Approachable(const Physics::Grid& grid, int region, int x, int y, uint8_t lb);
// The region of tile (x, y) as lb's route searches can walk it: on land only the gates that let lb's
// player through join (RegionAt joins every unlocked gate); other layers as RegionAt. Two tiles are
// joined for lb exactly when their numbers are equal and not negative; -1 off the map or on a tile lb
// may not enter. The numbers are for comparing, not for RegionSize.
int PassableRegionAt(const Physics::Grid& grid, int x, int y, uint8_t lb);
// The tile of PassableRegionAt's `region` nearest the point `to` (by the distance between the tile's
// centre and the point, then the lowest tile index) within `rings` tiles of to's tile along either axis;
// -1 when none is.
int NearestInRegion(const Physics::Grid& grid, int region, ECS::Components::Vector2D to, int rings, uint8_t lb);
// Brings the landmark tables of layers 0 to layerCount - 1 up to date.
void Prepare(const Physics::Grid& grid);

// --- The caches (for the route search; references live until the next call of the same function) ---

inline constexpr uint16_t kFar = 0xFFFF;    // landmark distance of a tile the landmark cannot reach
inline constexpr uint16_t kNearest = 0xFFFE;  // reachable distances are capped here
inline constexpr int kLandmarks = 8;

// Regions are numbered in the order of their first tile (lowest index), whether the labelling was
// made whole or brought up to date round the tiles that changed: the numbers never depend on how.
struct Labelling {
    uint32_t serial = 0;       // grid serial when built
    int layerChange = 0;       // the layer's change counter when built
    uint64_t flip = 0;         // the grid's flipCount when last brought up to date
    std::vector<int> labels;   // per tile: region number, -1 when not open
    std::vector<int> sizes;    // per region: tile count
    std::vector<int> firsts;   // per region: its lowest tile index
};

struct Landmarks {
    uint32_t serial = 0;              // grid serial when built
    int edit = 0;                     // grid editCount when last confirmed
    int width = 0;
    int height = 0;
    std::vector<uint8_t> open;        // per tile: terrain open in this layer
    // Landmark k's row, then the next: a search reads three landmarks of each tile it meets, so a row
    // each keeps neighbouring tiles' distances in one cache line. Tile t, landmark k at k x tiles + t;
    // kFar unreachable.
    std::vector<uint16_t> distance;
};

// The up-to-date labelling of lb's layer (lb & 7) of the grid: brought up to date round the tiles of
// the grid's flip log when it reaches back far enough, else labelled whole.
const Labelling& Labelled(const Physics::Grid& grid, uint8_t lb);
// A labelling of lb's layer made whole from the tiles, outside the caches (the check of the above).
Labelling LabelledWhole(const Physics::Grid& grid, uint8_t lb);
// The up-to-date landmark table of `layer` (low 3 bits) of the grid.
const Landmarks& LandmarksOf(const Physics::Grid& grid, uint8_t layer);

// How often the grid's caches did real work since it was made (tests and benchmarks read these).
struct CacheWork {
    uint64_t labellings = 0;     // region labellings brought up to date, whole or in part
    uint64_t wholeLabellings = 0;  // of those, the ones labelled whole
    uint64_t measures = 0;       // landmark tables measured
    uint64_t comparedTiles = 0;  // tiles whose terrain openness was compared against a table
    uint64_t passages = 0;       // compact passability tables brought up to date for a layer byte
    uint64_t wholePassages = 0;  // of those, the ones made whole
};
const CacheWork& CacheWorkDone(const Physics::Grid& grid);

// Visits the tiles of the square ring at Chebyshev distance r round (cx, cy), row by row (every tile of
// the top and bottom rows, the two ends of the rows between); off-map tiles are the visitor's to skip.
template <class Visit>
void ForRing(int cx, int cy, int r, Visit&& visit) {
    for (int y = cy - r; y <= cy + r; ++y) {
        if (y == cy - r || y == cy + r) {
            for (int x = cx - r; x <= cx + r; ++x) visit(x, y);
        } else {
            visit(cx - r, y);
            visit(cx + r, y);
        }
    }
}

} // namespace Pathfinding
