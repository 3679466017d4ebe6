// Rendering::Messages — the chat and notice lines over the world view.
//
// Does nothing yet: the message lines are still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering::Messages {

inline void Draw(ECS::Simulation&, SDL_Renderer*) {}

} // namespace Rendering::Messages
