// Core::InputManager — what the player does with mouse and keys in a game. The frame reads the box
// being dragged from it.
//
// Not built yet: nothing is ever dragged.
#pragma once

#include <SDL.h>

namespace Core::Input {

// True while a selection box is dragged, with its start and the mouse, in frame pixels.
inline bool DraggedBox(SDL_Point& /*start*/, SDL_Point& /*mouse*/) { return false; }

} // namespace Core::Input
