#include "platform/Clock.h"

#include <SDL.h>

namespace HAL::Clock {

namespace {

bool g_held = false;
uint32_t g_time = 0;

} // namespace

uint32_t Ticks() { return g_held ? g_time : SDL_GetTicks(); }

void Hold(uint32_t ms) {
    g_held = true;
    g_time = ms;
}

void Advance(uint32_t ms) { Hold(Ticks() + ms); }

void Release() { g_held = false; }

bool Held() { return g_held; }

} // namespace HAL::Clock
