// Rendering::FogRenderer — the fog of war of the local player over the terrain and the ground-level
// entities.
//
// Does nothing yet: the fog layer is still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace FogRenderer {

inline void Draw(ECS::Simulation&, Renderer&, SDL_Renderer*) {}

} // namespace FogRenderer
} // namespace Rendering
