// Rendering::UIRenderer — the minimap in its rectangle of the bottom panel.
//
// Does nothing yet: the minimap is still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace UIRenderer {

// The minimap into rect (panel pixels), for a frame of frame (x, y, width, height).
inline void DrawMinimapIn(ECS::Simulation&, Renderer&, SDL_Renderer*, const SDL_Rect& /*rect*/,
                          const SDL_Rect& /*frame*/) {}

} // namespace UIRenderer
} // namespace Rendering
