// Rendering::UIRenderer — the production-queue overview over the world view.
//
// Does nothing yet: the overview is still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace UIRenderer {

inline void DrawQueueOverview(ECS::Simulation&, Renderer&, SDL_Renderer*) {}

} // namespace UIRenderer
} // namespace Rendering
