// Rendering — small pieces the bottom panel's parts share: the costs of a price list by stockpile
// resource, the attack a card shows, and the 40 x 40 button bevel. Main thread only.
#pragma once

#include "core/RuleTables.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace Rendering {

// The price entries in use summed by stockpile resource (food, wood, gold, stone, as Core::ResourceType);
// entries of any other resource are left out. count is clamped to the list.
std::array<int32_t, 4> StockpileCosts(const Core::Rules::Cost* costs, int32_t count);

// The first class-4 attack when positive, else the first class-3 attack, else 0.
int32_t DisplayedAttack(const Core::Rules::UnitRules& unit);

// A 40 x 40 button frame at (x, y): lit from the top left, sunken when pressed.
void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, bool pressed);

} // namespace Rendering
