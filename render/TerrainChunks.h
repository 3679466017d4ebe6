// Rendering::TerrainRenderer — the terrain, the first layer of every world frame: composed once per
// block of tiles into cached chunk textures and drawn from the cache each frame.
//
// Does nothing yet: the chunk cache and the composition are still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace TerrainRenderer {

// Draws the terrain near the view into the current target, which the caller has scaled to the zoom.
inline void DrawTerrain(ECS::Simulation&, Renderer&, SDL_Renderer*) {}

} // namespace TerrainRenderer
} // namespace Rendering
