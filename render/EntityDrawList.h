// Rendering::EntityRenderer, first pass — builds the frame's draw list from the whole world, sorts it
// back to front and draws what lies under the fog: every shadow and every sprite flat on the ground.
//
// Does nothing yet: the draw list is still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace EntityRenderer {

// alpha: the fraction of the current tick, placing moving entities between their two positions.
inline void DrawGroundLevel(ECS::Simulation&, Renderer&, SDL_Renderer*, float /*alpha*/) {}

} // namespace EntityRenderer
} // namespace Rendering
