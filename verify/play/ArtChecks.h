// The measures of the sprite, page and drawing checks that tests reach as well (Sprites.cpp, View.cpp,
// Drawing.cpp).
#pragma once

#include "core/Fixed32.h"
#include "platform/GraphicCache.h"
#include "platform/Palette.h"
#include "platform/Slp.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct SDL_Renderer;

namespace Verify {

// The (cos, sin) of i sixteenths of a turn (i from 0 to 15), from cosines in thousandths.
std::array<Core::Fixed32, 2> Toward(int32_t i);

// The 48 x 48 halving (RGBA8888) of a 97 x 97 RGBA8888 chunk: one plain copy of its 96 x 96 square, or
// chunked, four copies shifted by one pixel as the terrain's zoomed-out chunks are drawn. All zero when a
// texture cannot be made.
std::vector<uint32_t> Shrunk(SDL_Renderer* renderer, std::span<const uint32_t> pixels, bool chunked);

// True when the placed frame, copied from its page with a one-pixel ring, draws as the decoded frame in
// the player's colours with the ring fully transparent.
bool DrawsAsDecoded(SDL_Renderer* renderer, const HAL::ArtPlace& art, const HAL::GraphicFrame& frame,
                    const HAL::SlpFrame& decoded, const HAL::Palette& palette, int32_t player);

} // namespace Verify
