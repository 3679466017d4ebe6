// Rendering::UIRenderer — the interface layout for a frame size: where the world view lies between
// the top bar and the bottom panel.
//
// Not laid out yet: the world view is the whole frame until the layout comes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Rendering::UIRenderer {

// The world view of a frame of width x height (height 0: not known, three quarters of the width).
inline SDL_Rect ViewRect(int32_t width, int32_t height) {
    return SDL_Rect{0, 0, width, height > 0 ? height : width * 3 / 4};
}

} // namespace Rendering::UIRenderer
