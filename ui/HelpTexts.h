// Rendering::UIRenderer — the help text of the button or object under the mouse.
//
// Does nothing yet: the help texts are still to come.
#pragma once

#include <SDL.h>

namespace Rendering::UIRenderer {

inline void DrawHelpText(SDL_Renderer*) {}

} // namespace Rendering::UIRenderer
