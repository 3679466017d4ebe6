// Samples::Ground — the sample ground art: terrain tiles (97 x 49 diamonds, a few variants each, every
// terrain kind with its own colours and pattern), the terrain blend masks (31 masks x 8 modes of 97 x 49
// alpha cells) and the fog renderer's edge shapes.
#pragma once

#include "tools/samples/EdgeWriter.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

inline constexpr int32_t kTileWidth = 97;
inline constexpr int32_t kTileHeight = 49;
inline constexpr int32_t kBlendMasks = 31;
inline constexpr int32_t kBlendModes = 8;

// A terrain as the tile art needs it (terrain.json "engine").
struct TerrainIn {
    std::string name;      // the engine's key, e.g. "Grass1"
    int32_t number = 0;    // the map-script terrain number
    int32_t minimap = 0;   // palette index of its minimap colour
};

// The variants of one terrain's tiles. "" on success, else why (a variant count outside 1..64).
std::string TerrainTiles(const TerrainIn& terrain, int32_t variants, std::vector<SlpPicture>& frames);
// What TerrainTiles would refuse in a variant count, without drawing: "" when it draws them.
std::string TerrainVariantsFault(const TerrainIn& terrain, int32_t variants);

// The blend mask picture: RGBA, kBlendMasks x 97 wide, kBlendModes x 49 tall; only alpha matters.
std::vector<uint8_t> BlendMasks(int32_t& width, int32_t& height);

// The 47 neighbour patterns the fog draws, in increasing order (pattern 0 first).
std::vector<uint8_t> FogPatterns();

// The mask of a fog pattern: set where the tile lies within `reach` (0..1 of a tile) of a neighbour the
// pattern names; reach 1.5 and pattern 0 give the whole tile diamond.
std::vector<uint8_t> FogMask(uint8_t pattern, float reach);

// The two edge tables: TileEdge (94 shapes a group: list 0 the whole tile, lists 2k and 2k + 1 fog
// shape k) and BlkEdge (47 shapes a group: list k black shape k); 17 equal groups each.
std::vector<std::vector<EdgeShape>> TileEdgeGroups();
std::vector<std::vector<EdgeShape>> BlackEdgeGroups();

} // namespace Samples
