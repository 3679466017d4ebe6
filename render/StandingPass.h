// Rendering::EntityRenderer, second pass — draws, after the fog, everything of the frame's draw list
// that stands up from the ground, and what lies over it.
//
// Does nothing yet: it needs the draw list, which is still to come.
#pragma once

#include <SDL.h>

namespace Rendering {

struct Renderer;

namespace EntityRenderer {

inline void DrawStanding(Renderer&, SDL_Renderer*) {}

} // namespace EntityRenderer
} // namespace Rendering
