// Rendering::Text — every text the game draws and measures, by font id.
//
// Does nothing yet: the fonts are still to come, so text draws nothing and measures 0.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace Rendering::Text {

inline constexpr SDL_Color kDefaultColour{255, 255, 255, 255};
inline constexpr SDL_Color kDefaultShadow{0, 0, 0, 255};

// The width in pixels of text in font.
inline int32_t Width(int32_t /*font*/, const std::string& /*text*/) { return 0; }

// text in font with its top-left corner at (x, y), with a one-pixel shadow below right.
inline void DrawShadowed(SDL_Renderer*, int32_t /*font*/, const std::string& /*text*/, int32_t /*x*/, int32_t /*y*/,
                         SDL_Color /*colour*/ = kDefaultColour, SDL_Color /*shadow*/ = kDefaultShadow) {}

} // namespace Rendering::Text
