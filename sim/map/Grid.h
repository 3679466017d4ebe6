// Physics::Grid — the tile map of one world: each tile's terrain, whether something stands on it, whether
// each kind of mover may enter it, and who may pass the gate on it; plus the bookkeeping that lets the
// route-search caches notice cheaply that the map changed.
//
//   Movement layer byte   bits 0-2 the movement layer (0 land, 1-7 further terrain sets), bits 3+ the
//                         player whose unlocked gates the mover may use (0 nobody)
//   Tile                  16 bytes, the saved-game layout; TilesFromBytes / TilesToBytes
//   Grid                  tiles, terrain sets per layer, gate table, change counters, edit log, serial
//   Sizes                 fewer than 2^20 tiles and no side above 32767 (the route keys depend on it)
//
// Coordinates are tiles (int x, int y); tile (x, y) lies at index x + y * width. Off the map every query
// answers the all-zero `outside` tile: deep water, impassable for everyone, no gate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Types.h"

namespace Pathfinding { struct GridCache; }
namespace ECS { struct Data; }

namespace Physics {

// --- Movement layer byte ---------------------------------------------------------------------------

inline constexpr int kMaxLayers = 8;
// The byte of a mover of `layer` (0-7) owned by `player` (0-31); higher bits of either are dropped.
constexpr uint8_t LayerByte(int layer, int player) {
    return static_cast<uint8_t>((layer & 7) | ((player & 31) << 3));
}
// The movement layer of a layer byte, 0-7.
constexpr int LayerIndex(uint8_t lb) { return lb & 7; }
// The player of a layer byte, 0-31 (only 1-8 own gates).
constexpr int LayerPlayer(uint8_t lb) { return lb >> 3; }

// --- Tile ------------------------------------------------------------------------------------------

// One map tile, exactly as saved games store it. Default: every byte zero (deep water, closed).
struct Tile {
    Core::TerrainType terrain = Core::TerrainType::DeepWater;
    uint8_t reserved1[3] = {0, 0, 0};
    int32_t elevation = 0;      // elevation level; drawing only, passability ignores it
    uint8_t landPassable = 0;   // 1 when a land mover may enter (cached)
    uint8_t obstructed = 0;     // 1 when something occupies the tile
    uint8_t walkable = 0;       // 1 when the occupant lets movers through
    uint8_t tree = 0;           // 1 while a tree or other map object stands on the tile
    uint8_t layers = 0;         // bit i: layer i (1-7) may enter (cached); bit 0 never set
    uint8_t gate = 0;           // low 4 bits owner 1-8 (0 none), bit 7 while locked
    uint8_t reserved14[2] = {0, 0};
};
static_assert(sizeof(Tile) == 16, "a tile is 16 bytes in saved games");
static_assert(offsetof(Tile, elevation) == 4 && offsetof(Tile, landPassable) == 8 &&
                  offsetof(Tile, obstructed) == 9 && offsetof(Tile, walkable) == 10 &&
                  offsetof(Tile, layers) == 12 && offsetof(Tile, gate) == 13,
              "tile fields sit at their saved-game offsets");

inline constexpr uint8_t kGateOwnerMask = 0x0F;
inline constexpr uint8_t kGateLocked = 0x80;

// Why a tile as read from a save cannot be taken, or nullptr when it can: terrain beyond the 23 kinds,
// a flag byte (passable, obstructed, override, tree) other than 0/1, a gate byte with bits 4-6 set or
// an owner above 8, a layers byte with bit 0.
const char* TileProblem(const Tile& t);

// `count` tiles from `size` bytes of the saved layout (little-endian elevation; reserved bytes read as
// zero). False with a reason and `out` untouched when the bytes are short or a tile is out of range.
bool TilesFromBytes(const uint8_t* data, size_t size, size_t count, std::vector<Tile>& out,
                    const char** why = nullptr);
// The saved layout of the tiles, 16 bytes each.
std::vector<uint8_t> TilesToBytes(const std::vector<Tile>& tiles);

// One entry of the terrain-edit log.
struct TerrainEdit {
    int edit = 0;  // editCount right after the edit
    int x = 0;
    int y = 0;
};

// One entry of the flip log: a tile whose passability for some layer, or whose gate byte, changed.
struct TileFlip {
    uint64_t flip = 0;   // flipCount right after the change
    int tile = 0;        // x + y * width
    uint8_t layers = 0;  // bit i: layer i's passability may have flipped (bit 0 land, its gates too)
};

// --- Grid ------------------------------------------------------------------------------------------

inline constexpr int kMaxTiles = 1 << 20;   // width x height must stay below this
inline constexpr int kMaxSide = 32767;      // and each side at most this (lengths squared fit 64 bits)
inline constexpr size_t kEditLogLimit = 1024;
inline constexpr size_t kEditLogTrim = 512;
inline constexpr size_t kFlipLogLimit = 16384;
inline constexpr size_t kFlipLogTrim = 8192;

// Why a w x h map cannot be made, or nullptr when it can (0 x 0 is allowed: an empty map).
const char* SizeProblem(int w, int h);

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<Tile> tiles;
    Tile outside;                                  // answered off the map; all zero
    std::vector<bool> landTerrains;                // the land layer's terrain set
    std::vector<std::vector<bool>> layerTerrains;  // per layer; entry 0 repeats the land set
    std::vector<int8_t> restrictionLayers;         // layer per terrain restriction; -1 none
    int layerCount = 1;                            // layers in use, 1-8
    uint16_t gatePasses[16] = {};                  // bit p of entry o: p may pass o's unlocked gates
    int editCount = 0;                             // terrain edits through SetTerrain / RestoreTiles
    uint32_t serial = 0;                           // unique in the process; keys the caches
    int layerChanges[kMaxLayers] = {};             // bumped whenever that layer's passability may change
    std::vector<TerrainEdit> editLog;              // recent terrain edits, oldest first, at most 1024
    // Every tile change that may flip a layer's passability, so the caches redo only round those tiles:
    // flipLog holds, oldest first, every flip after flipLogFrom (a change of every tile moves flipLogFrom
    // up to flipCount and empties the log; a full log drops its oldest half).
    uint64_t flipCount = 0;
    uint64_t flipLogFrom = 0;
    std::vector<TileFlip> flipLog;
    // The route search's caches and scratch for this grid (sim/map/SearchCache.h): derived, never
    // saved, made on first search, moved with the grid.
    mutable std::unique_ptr<Pathfinding::GridCache> cache;
    // The tables of the world the map belongs to (ECS::Data::Of reads them); not owned, null until a
    // world or a test gives them. Moved with the grid.
    const ECS::Data* data = nullptr;

    // 120 x 120 tiles of Grass1 (land passable), one layer, the next serial of the process (1, 2, ...).
    Grid();
    ~Grid();
    // A grid is one world's map: copies would share a serial and fool the caches.
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    // Moving takes the serial along; the emptied source becomes 0 x 0 with a fresh serial.
    Grid(Grid&& other) noexcept;
    Grid& operator=(Grid&& other) noexcept;

    bool OnMap(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
    // The tile, or `outside` off the map.
    const Tile& GetTile(int x, int y) const { return OnMap(x, y) ? tiles[x + y * width] : outside; }
    // The tile's `obstructed`; true off the map.
    bool IsBlocked(int x, int y) const { return !OnMap(x, y) || tiles[x + y * width].obstructed != 0; }
    // Whether land movers may enter terrain t: the land set when it covers t, else t >= 2 and t != 3.
    bool LandPassable(Core::TerrainType t) const {
        const size_t i = static_cast<size_t>(t);
        if (i < landTerrains.size()) return landTerrains[i];
        return i >= 2 && i != 3;
    }
    // The movement layer of terrain restriction `restriction`; 0 for a negative, unknown or unmapped one.
    int LayerOf(int restriction) const;
    // The `layers` byte the tile ought to have: 0 when blocked or with one layer; else bit i (1 to
    // layerCount - 1) for each layer whose set holds the terrain.
    int LayerBits(const Tile& t) const;
    // Whether a mover with layer byte lb may enter (x, y): false off the map; layers 1-7 their cached
    // bit; land the cached byte, or an unlocked gate on land terrain that lb's player owns or is let through.
    bool Passable(uint8_t lb, int x, int y) const {
        if (!OnMap(x, y)) return false;
        const Tile& t = tiles[x + y * width];
        const int layer = lb & 7;
        if (layer != 0) return ((t.layers >> layer) & 1) != 0;
        if (t.landPassable == 1) return true;
        return GateLets(lb, t);
    }
    // The gate part of the land rule: player lb >> 3 above 0, an unlocked gate, land terrain, and the
    // player owns the gate or is in the owner's entry of gatePasses (players past 15 never are).
    bool GateLets(uint8_t lb, const Tile& t) const;

    // Recomputes the tile's cached landPassable and layers, bumps the counters of what flipped and logs
    // the flip. Off the map: nothing.
    void Refresh(int x, int y);
    // Frees (walk true) or blocks (walk false) the tile: obstructed = !walk, walkable = 0, Refresh.
    void SetWalkable(int x, int y, bool walk);
    // Changes the terrain, keeps the caches right, counts and logs the edit (log trimmed to 512 + 1 when
    // it holds 1024). Off the map, t out of range or t already there: nothing at all.
    void SetTerrain(int x, int y, Core::TerrainType t);
    // Changes the elevation level and logs the edit as SetTerrain does, so drawn ground follows it. Off the
    // map or the level already there: nothing at all.
    void SetElevation(int x, int y, int32_t level);
    // Writes the gate byte of a tile (owner | locked bit) and bumps layer 0 and logs a flip when it changed. A byte with
    // bits 4-6 set or an owner above 8 is refused (false), as is a tile off the map.
    bool SetGate(int x, int y, uint8_t gate);
    // Sets entry `owner` (1-8) of gatePasses, bumping layer 0 when it changed; bits 0 and `owner` and
    // those above 8 are dropped. False for an owner outside 1-8.
    bool SetGatePasses(int owner, uint16_t passes);
    // After the terrain sets changed: every tile's layers recomputed; layer 0 bumped once, each flipped
    // bit's layer per flip, then layers 1-7 once more. landPassable is not recomputed.
    void WalkabilityChanged();
    // Replaces every tile (saved games): false, grid unchanged, when the count differs or a tile is out
    // of range (see TileProblem). Else empties the log, editCount + 1, WalkabilityChanged, true.
    bool RestoreTiles(const std::vector<Tile>& restored, const char** why = nullptr);
    // w x h tiles of Grass1 (land passable, layers 0 until WalkabilityChanged); bumps all eight counters
    // and counts as a terrain edit that empties the log (every tile may have changed, even at the same
    // size). Refused (false, grid unchanged) when SizeProblem(w, h) names a reason.
    bool Resize(int w, int h, const char** why = nullptr);
};

} // namespace Physics
