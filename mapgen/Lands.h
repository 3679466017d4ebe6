// Core::LandGenerator — the LAND_GENERATION section of a map script: lands read from "create_player_lands"
// and "create_land", one seat per player on a ring, every land grown tile by tile from a square base up
// to its size, and the grid painted with the lands' terrains over the base terrain. Core::PlacePlayers
// is the fixed ring of starts a script without lands gets. Integers only; every draw comes from the
// generator the caller passes.
#pragma once

#include "core/Random.h"
#include "core/Types.h"
#include "mapgen/RMSScript.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Core {

namespace LandGenerator {

// One seat of the game, in seat order.
struct Seat {
    uint8_t player = 0;  // 1 to 8
    uint8_t team = 0;    // 0 none
};

struct Layout {
    std::vector<std::pair<int32_t, int32_t>> seats;  // start tile per seat, as the ring gives it (may be off the map)
    std::vector<int16_t> owner;                      // per tile: index of the land that took it, -1 none
    std::vector<int32_t> landIds;                    // per land: its "land_id"; the player for a player's land
    std::vector<uint8_t> players;                    // per land: the player it belongs to, 0 none
    TerrainType baseTerrain = TerrainType::Grass1;   // of tiles no land took
};

using Paint = std::function<void(Physics::Grid&, int32_t, int32_t, TerrainType)>;

// 1024 x sine and cosine of k x 22.5 degrees, k 0 to 15: the seat rings.
inline constexpr int32_t kSin[16] = {0, 392, 724, 946, 1024, 946, 724, 392, 0, -392, -724, -946, -1024, -946, -724, -392};
inline constexpr int32_t kCos[16] = {1024, 946, 724, 392, 0, -392, -724, -946, -1024, -946, -724, -392, 0, 392, 724, 946};

// Lands hold their owner index in an i16, so a script gets at most this many.
inline constexpr size_t kMaxLands = 32767;

// Carries out the section on the grid: reads the lands, places the seats, grows the lands and paints
// every tile through `paint`. Draws, in order: the seat ring's turn and the random zones at the first
// "create_player_lands", each "create_land" centre drawn, the default ring when no player lands were
// made, then the growth's picks and border chances.
Layout Generate(Physics::Grid& grid, const RMSSection& section, const std::vector<Seat>& seats, Random& random,
                const Paint& paint);

} // namespace LandGenerator

// The fallback ring: n starts round the centre at radius min(w/2, h/2) - margin (at least 8), the first
// straight east, grown while two of them stand closer than MapGenerator::StartsApart allows (as the land
// ring does); no draws; nothing for n of 0 or less.
std::vector<std::pair<int32_t, int32_t>> PlacePlayers(const Physics::Grid& grid, int32_t n, int32_t margin);

} // namespace Core
