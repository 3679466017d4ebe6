// Rendering — small pieces the bottom panel's parts and the menu widgets share: the value and text
// routines of prices and attacks, the bevels, lines and interface frames, and the text size.
//
//   StockpileCosts, DisplayedAttack, WithBonus    values and texts
//   Bevel, Fill, DrawFrame, TextScaled            drawing (Mouse: ui/InterfaceLayout.h)
//
// Main thread only.
#pragma once

#include "core/RuleTables.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

namespace Rendering {

// The price entries in use summed by stockpile resource into out (food, wood, gold, stone, as
// Core::ResourceType); entries of any other resource are left out. count is clamped to the list.
void StockpileCosts(const Core::Rules::Cost* costs, int32_t count, std::array<int32_t, 4>& out);

// The first class-4 attack when positive, else the first class-3 attack, else 0.
int32_t DisplayedAttack(const Core::Rules::UnitRules& unit);

// "base+bonus" when current exceeds base, else the current value.
std::string WithBonus(int32_t base, int32_t current);

// A 40 x 40 button frame at (x, y): lit from the top left, sunken when pressed.
void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, bool pressed);
// A raised bevel round a w x h box.
void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t w, int32_t h);

enum class Along : uint8_t { Across, Down };
// A one-pixel line of length pixels; nothing for a length below 1.
void Fill(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t length, SDL_Color colour, Along along = Along::Across);

// Frame `frame` of interface sheet `sheet` with its hotspot at (x, y), in player colour 1; nothing for a
// missing sheet or frame, or a frame of width 0.
void DrawFrame(SDL_Renderer* sdl, uint32_t sheet, int32_t frame, int32_t x, int32_t y);

// A size scaled by the profile's text size (100 .. 200 %).
int32_t TextScaled(int32_t size);

} // namespace Rendering
