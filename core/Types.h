// Small shared vocabulary types of the game: terrain kinds, resource kinds, player numbers and masks.
#pragma once

#include <cstdint>

namespace Core {

// The 23 terrain kinds, in this order; the same names key terrain.json.
enum class TerrainType : uint8_t {
    DeepWater, MediumWater, ShallowWater, Swamp, Beach, Sand, Dirt1, Dirt2, Dirt3,
    Grass1, Grass2, Grass3, Grass4, Forest, Farm, FarmDead, FarmBuild1, FarmBuild2, FarmBuild3,
    Foundation, Stone1, Stone2, Ice,
};
inline constexpr int kTerrainTypeCount = 23;

// A stockpiled resource as gatherers, drop sites and the interface name it. Not a rules cost slot:
// the rules number stone 2 and gold 3 (see Rules' cost slots).
enum class ResourceType : uint8_t { Food = 0, Wood = 1, Gold = 2, Stone = 3 };

// Player numbers 0 to 8, 0 being nature; sets of players are masks with bit p for player p.
using PlayerId = uint8_t;
using PlayerMask = uint16_t;
inline constexpr int kMaxPlayers = 9;

} // namespace Core
