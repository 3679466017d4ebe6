// Core::Connections — roads of other terrain between the players' start tiles: the figures of one
// connection command, the cheapest route between two tiles under them, and the laying of the road's
// terrain round every route tile. Integers only; Lay is the only one that draws.
#pragma once

#include "core/Random.h"
#include "mapgen/RMSScript.h"
#include "sim/map/Grid.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ECS { struct Data; }

namespace Core::Connections {

// Per terrain byte: the price of stepping onto it (below 1: not crossed), the radius laid round a route
// tile on it and that radius's spread, and the terrain laid over it (-1 left alone).
struct Figures {
    std::array<int32_t, 256> cost;
    std::array<int32_t, 256> size;
    std::array<int32_t, 256> variance;
    std::array<int32_t, 256> replace;
    Figures();
};

// The figures of a "create_connect_..." command: "terrain_cost", "terrain_size", "replace_terrain" and
// "default_terrain_replacement" on map-script terrain numbers the tables know; others ignored.
Figures Read(const ECS::Data& data, const RMSCommand& command);

// The cheapest route (uniform-cost search over the eight neighbours, every step priced by the terrain
// entered; among equal prices the smaller tile index first) as tile indices x + y x width from `from`
// to `to`, both included; empty when either is off the map or nothing connects them.
std::vector<int32_t> Way(const Physics::Grid& grid, const Figures& figures, std::pair<int32_t, int32_t> from,
                         std::pair<int32_t, int32_t> to);

// Replaces the terrain in a disc round every route tile (one radius draw per tile with a variance);
// where a tree's tile gets a terrain without trees the tree flag goes, the tile is walkable again and
// `roads` marks it 1 (one byte per tile) so the caller can take the objects standing there away; the
// road's other tiles left without a tree are marked 2, where map objects must not close the way.
void Lay(Physics::Grid& grid, const Figures& figures, const std::vector<int32_t>& route, Random& random,
         std::vector<uint8_t>& roads);

} // namespace Core::Connections
