// The ground a building lays under its footprint (foundations, farms), remembered first by the players
// who explored a tile but do not see it.
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/sight/Fog.h"

namespace ECS::Buildings {

void LayGround(Registry& registry, Physics::Grid& grid, int32_t unit, int tileX, int tileY,
               Core::TerrainType terrain) {
    ForEachFootprintTile(ECS::Data::Of(registry), unit, tileX, tileY, [&](int x, int y) { Fog::SetGround(registry, grid, x, y, terrain); });
}

} // namespace ECS::Buildings
