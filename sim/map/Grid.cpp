/*
 * Holds a tile map whose passability is cached in the tiles themselves, and records changes so
 * that search caches can tell what became stale. SetWalkable and SetTerrain alter a tile's sources
 * and then run Refresh, which derives landPassable and layers again, bumps the counters of the
 * layers that flipped and logs the tile. Code that writes those sources directly must call Refresh
 * afterwards, or WalkabilityChanged when the terrain sets changed. Changes of the whole map empty
 * both logs instead of listing tiles. Saved tiles are range-checked before any of them replaces a
 * live one.
 */
#include "sim/map/Grid.h"

#include <cstring>
#include <utility>

#include "sim/map/SearchCache.h"

namespace Physics {

namespace {

// Starts at 1, so the field's default serial of 0 is not handed out before the counter wraps.
uint32_t g_next_serial = 1;

uint32_t TakeSerial() { return g_next_serial++; }

// Counters only ever need to differ from their last value; wrapping keeps that without overflow.
void Bump(int& counter) { counter = static_cast<int>(static_cast<unsigned>(counter) + 1u); }

// landPassable is set by hand because new tiles do not go through Refresh, and a default Tile has
// it at 0.
Tile GrassTile() {
    Tile t;
    t.terrain = Core::TerrainType::Grass1;
    t.landPassable = 1;
    return t;
}

// An occupant closes the tile only while walkable is 0: obstructed 1 with walkable 1 still counts
// as open.
bool Open(const Tile& t) { return t.obstructed == 0 || t.walkable == 1; }

// Counts an edit of the tile and logs it, the oldest half of a full log dropped first.
void LogEdit(Grid& g, int x, int y) {
    Bump(g.editCount);
    if (g.editLog.size() >= kEditLogLimit) g.editLog.erase(g.editLog.begin(), g.editLog.begin() + kEditLogTrim);
    g.editLog.push_back({g.editCount, x, y});
}

// Logs a change of tile i that may flip a layer's passability.
void LogFlip(Grid& g, int i, uint8_t layers) {
    if (g.flipLog.size() >= kFlipLogLimit) {
        // Must be read before the erase: it is the number of the last entry dropped. A full log of
        // flips 1 to 16384 gives 8192 here, keeps 8193 onwards and then takes 16385.
        g.flipLogFrom = g.flipLog[kFlipLogTrim - 1].flip;
        g.flipLog.erase(g.flipLog.begin(), g.flipLog.begin() + kFlipLogTrim);
    }
    g.flipLog.push_back({++g.flipCount, i, layers});
}

// Every tile may have changed: the log can no longer say which.
void FlipAll(Grid& g) {
    // Raising the count first puts flipLogFrom above every count remembered earlier, which shows
    // that the log no longer reaches back that far.
    ++g.flipCount;
    g.flipLogFrom = g.flipCount;
    g.flipLog.clear();
}

} // namespace

const char* TileProblem(const Tile& t) {
    if (static_cast<int>(t.terrain) >= Core::kTerrainTypeCount) return "a tile has an unknown terrain";
    if (t.landPassable > 1 || t.obstructed > 1 || t.walkable > 1 || t.tree > 1) return "a tile flag is neither 0 nor 1";
    // 0x83, a locked gate of player 3, passes; 0x13 fails on bit 4 and 0x09 on its owner 9.
    if ((t.gate & 0x70) != 0 || (t.gate & kGateOwnerMask) > 8) return "a tile has a gate of no player";
    if ((t.layers & 1) != 0) return "a tile claims the land layer among its layer bits";
    return nullptr;
}

bool TilesFromBytes(const uint8_t* data, size_t size, size_t count, std::vector<Tile>& out,
                    const char** why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (count > static_cast<size_t>(kMaxTiles)) return fail("too many tiles");
    // Division counts whole tiles only: 40 bytes hold 2, so a count of 3 fails. Null data is
    // accepted only for a count of 0.
    if (size / sizeof(Tile) < count || (count > 0 && data == nullptr)) return fail("the tiles are cut short");
    // Filled apart from `out`, so a bad tile halfway through leaves the caller's tiles as they
    // were.
    std::vector<Tile> read(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* b = data + i * sizeof(Tile);
        Tile& t = read[i];
        t.terrain = static_cast<Core::TerrainType>(b[0]);
        // Built from unsigned bytes, so the result does not depend on the machine's byte order;
        // four 0xFF bytes give -1.
        t.elevation = static_cast<int32_t>(static_cast<uint32_t>(b[4]) | (static_cast<uint32_t>(b[5]) << 8) |
                                           (static_cast<uint32_t>(b[6]) << 16) |
                                           (static_cast<uint32_t>(b[7]) << 24));
        t.landPassable = b[8];
        t.obstructed = b[9];
        t.walkable = b[10];
        t.tree = b[11];
        t.layers = b[12];
        t.gate = b[13];
        // Checks ranges only: the cached landPassable and layers are taken as stored, not compared
        // with the terrain.
        if (const char* problem = TileProblem(t)) return fail(problem);
    }
    out = std::move(read);
    return true;
}

std::vector<uint8_t> TilesToBytes(const std::vector<Tile>& tiles) {
    // The zero fill supplies reserved bytes 1-3, 14 and 15, whatever the tile held there.
    std::vector<uint8_t> bytes(tiles.size() * sizeof(Tile), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        uint8_t* b = bytes.data() + i * sizeof(Tile);
        const Tile& t = tiles[i];
        const uint32_t e = static_cast<uint32_t>(t.elevation);
        b[0] = static_cast<uint8_t>(t.terrain);
        b[4] = static_cast<uint8_t>(e);
        b[5] = static_cast<uint8_t>(e >> 8);
        b[6] = static_cast<uint8_t>(e >> 16);
        b[7] = static_cast<uint8_t>(e >> 24);
        b[8] = t.landPassable;
        b[9] = t.obstructed;
        b[10] = t.walkable;
        b[11] = t.tree;
        b[12] = t.layers;
        b[13] = t.gate;
    }
    return bytes;
}

const char* SizeProblem(int w, int h) {
    if (w < 0 || h < 0) return "a map side is negative";
    if (w > kMaxSide || h > kMaxSide) return "a map side is longer than 32767 tiles";
    // 1024 x 1024 is exactly 2^20 and is refused; 1024 x 1023 passes.
    if (static_cast<int64_t>(w) * h >= kMaxTiles) return "the map has 2^20 tiles or more";
    return nullptr;
}

Grid::Grid() : width(120), height(120), tiles(120 * 120, GrassTile()), serial(TakeSerial()) {}

// Defined here because destroying the cache pointer needs the complete GridCache, which the header
// only declares.
Grid::~Grid() = default;

Grid::Grid(Grid&& o) noexcept
    : width(o.width), height(o.height), tiles(std::move(o.tiles)), outside(o.outside),
      landTerrains(std::move(o.landTerrains)), layerTerrains(std::move(o.layerTerrains)),
      restrictionLayers(std::move(o.restrictionLayers)), layerCount(o.layerCount), editCount(o.editCount),
      serial(o.serial), editLog(std::move(o.editLog)), flipCount(o.flipCount), flipLogFrom(o.flipLogFrom),
      flipLog(std::move(o.flipLog)), cache(std::move(o.cache)), data(o.data) {
    std::memcpy(gatePasses, o.gatePasses, sizeof gatePasses);
    std::memcpy(layerChanges, o.layerChanges, sizeof layerChanges);
    // With both sides 0, OnMap fails everywhere, which matches the emptied tiles. The fresh serial
    // keeps the source from sharing the one that moved.
    o.width = o.height = 0;
    o.tiles.clear();
    o.editLog.clear();
    o.flipLog.clear();
    o.serial = TakeSerial();
}

Grid& Grid::operator=(Grid&& o) noexcept {
    // Without this check, the clearing below would empty the very grid being assigned.
    if (this == &o) return *this;
    width = o.width;
    height = o.height;
    tiles = std::move(o.tiles);
    outside = o.outside;
    landTerrains = std::move(o.landTerrains);
    layerTerrains = std::move(o.layerTerrains);
    restrictionLayers = std::move(o.restrictionLayers);
    layerCount = o.layerCount;
    std::memcpy(gatePasses, o.gatePasses, sizeof gatePasses);
    editCount = o.editCount;
    serial = o.serial;
    std::memcpy(layerChanges, o.layerChanges, sizeof layerChanges);
    editLog = std::move(o.editLog);
    flipCount = o.flipCount;
    flipLogFrom = o.flipLogFrom;
    flipLog = std::move(o.flipLog);
    cache = std::move(o.cache);
    data = o.data;
    o.width = o.height = 0;
    o.tiles.clear();
    o.editLog.clear();
    o.flipLog.clear();
    o.serial = TakeSerial();
    return *this;
}

int Grid::LayerOf(int restriction) const {
    if (restriction < 0 || static_cast<size_t>(restriction) >= restrictionLayers.size()) return 0;
    const int layer = restrictionLayers[static_cast<size_t>(restriction)];
    return layer < 0 ? 0 : layer;
}

int Grid::LayerBits(const Tile& t) const {
    if (!Open(t) || layerCount <= 1) return 0;
    int bits = 0;
    const size_t terrain = static_cast<size_t>(t.terrain);
    const int last = layerCount < kMaxLayers ? layerCount : kMaxLayers;
    // Starts at 1 because bit 0 must stay clear. Terrain held by the sets of layers 1 and 3 gives
    // 2 | 8 = 10.
    for (int i = 1; i < last && static_cast<size_t>(i) < layerTerrains.size(); ++i) {
        const std::vector<bool>& set = layerTerrains[static_cast<size_t>(i)];
        if (terrain < set.size() && set[terrain]) bits |= 1 << i;
    }
    return bits;
}

bool Grid::GateLets(uint8_t lb, const Tile& t) const {
    const int player = lb >> 3;
    // Read as signed, a locked gate (bit 7) is negative and no gate is 0, so one comparison
    // refuses both.
    if (player <= 0 || static_cast<int8_t>(t.gate) <= 0 || !LandPassable(t.terrain)) return false;
    const int owner = t.gate & kGateOwnerMask;
    if (owner == player) return true;
    // The bound keeps the shift within the 16-bit entry. With lb 0x10 and gate 0x03, player 2
    // passes when bit 2 of gatePasses[3] is set.
    return player < 16 && ((gatePasses[owner] >> player) & 1) != 0;
}

void Grid::Refresh(int x, int y) {
    if (!OnMap(x, y)) return;
    Tile& t = tiles[x + y * width];
    const uint8_t landBefore = t.landPassable;
    const uint8_t land = (Open(t) && LandPassable(t.terrain)) ? 1 : 0;
    if (land != t.landPassable) {
        t.landPassable = land;
        Bump(layerChanges[0]);
    }
    const int bits = LayerBits(t);
    // The XOR leaves just the bits that differ: layers going from 6 to 2 give 4, so only layer 2
    // is bumped.
    const int flipped = bits ^ t.layers;
    t.layers = static_cast<uint8_t>(bits);
    for (int i = 1; i < kMaxLayers; ++i)
        if ((flipped >> i) & 1) Bump(layerChanges[i]);
    if (land != landBefore || flipped != 0)
        LogFlip(*this, x + y * width, static_cast<uint8_t>((land != landBefore ? 1 : 0) | (flipped & 0xFE)));
}

void Grid::SetWalkable(int x, int y, bool walk) {
    if (!OnMap(x, y)) return;
    Tile& t = tiles[x + y * width];
    t.obstructed = walk ? 0 : 1;
    // A leftover walkable of 1 would keep the tile open even when it is being blocked.
    t.walkable = 0;
    Refresh(x, y);
}

void Grid::SetTerrain(int x, int y, Core::TerrainType terrain) {
    if (!OnMap(x, y) || static_cast<int>(terrain) >= Core::kTerrainTypeCount) return;
    Tile& t = tiles[x + y * width];
    if (t.terrain == terrain) return;
    t.terrain = terrain;
    Refresh(x, y);
    LogEdit(*this, x, y);
    LogFlip(*this, x + y * width, 1);  // a gate's land rule reads the terrain too
}

void Grid::SetElevation(int x, int y, int32_t level) {
    if (!OnMap(x, y)) return;
    Tile& t = tiles[x + y * width];
    if (t.elevation == level) return;
    // No Refresh is needed, since neither landPassable nor the layer bits depend on elevation.
    t.elevation = level;
    LogEdit(*this, x, y);
}

bool Grid::SetGate(int x, int y, uint8_t gate) {
    if (!OnMap(x, y) || (gate & 0x70) != 0 || (gate & kGateOwnerMask) > 8) return false;
    Tile& t = tiles[x + y * width];
    if (t.gate != gate) {
        t.gate = gate;
        // Refresh would notice nothing here, because landPassable ignores gates; the bump and the
        // flip are therefore made directly.
        Bump(layerChanges[0]);
        LogFlip(*this, x + y * width, 1);
    }
    return true;
}

bool Grid::SetGatePasses(int owner, uint16_t passes) {
    if (owner < 1 || owner > 8) return false;
    // Keeps bits 1-8 without the owner's own, which GateLets does not need: owner 3 with 0xFFFF
    // stores 0x1F6.
    passes = static_cast<uint16_t>(passes & 0x1FE & ~(1u << owner));
    if (gatePasses[owner] != passes) {
        gatePasses[owner] = passes;
        Bump(layerChanges[0]);
    }
    return true;
}

void Grid::WalkabilityChanged() {
    FlipAll(*this);
    Bump(layerChanges[0]);
    for (Tile& t : tiles) {
        const int bits = LayerBits(t);
        const int flipped = bits ^ t.layers;
        t.layers = static_cast<uint8_t>(bits);
        if (flipped == 0) continue;
        for (int i = 1; i < kMaxLayers; ++i)
            if ((flipped >> i) & 1) Bump(layerChanges[i]);
    }
    // Runs even for layers in which no tile flipped, so their counters still move.
    for (int i = 1; i < kMaxLayers; ++i) Bump(layerChanges[i]);
}

bool Grid::RestoreTiles(const std::vector<Tile>& restored, const char** why) {
    if (restored.size() != tiles.size()) {
        if (why) *why = "the tile count does not match the map";
        return false;
    }
    // The whole list is checked before the assignment, so a refusal leaves the grid untouched.
    for (const Tile& t : restored) {
        if (const char* problem = TileProblem(t)) {
            if (why) *why = problem;
            return false;
        }
    }
    tiles = restored;
    editLog.clear();
    // The count moves on while the log stays empty, so no logged entry accounts for this edit.
    Bump(editCount);
    WalkabilityChanged();
    return true;
}

bool Grid::Resize(int w, int h, const char** why) {
    if (const char* problem = SizeProblem(w, h)) {
        if (why) *why = problem;
        return false;
    }
    for (int& c : layerChanges) Bump(c);
    // Logged flips hold x + y * width, which would name other tiles once the width changes, so the
    // log is emptied.
    FlipAll(*this);
    Bump(editCount);
    editLog.clear();
    width = w;
    height = h;
    tiles.assign(static_cast<size_t>(w) * static_cast<size_t>(h), GrassTile());
    return true;
}

} // namespace Physics
