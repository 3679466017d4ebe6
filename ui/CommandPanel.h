// Rendering — the command panel of the bottom panel, drawn in the panel's logical space.
//
// Does nothing yet: the command panel is still to come.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }

namespace Rendering {

inline void DrawCommandPanel(ECS::Simulation&, SDL_Renderer*, int32_t /*logical_width*/, int32_t /*height*/) {}

} // namespace Rendering
