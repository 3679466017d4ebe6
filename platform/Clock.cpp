/*
 * Runs on SDL's counter plus a skipped offset, or on a frozen value while held; Hold leaves that
 * offset in place, and only Release zeroes it.
 */
#include "platform/Clock.h"

#include <SDL.h>

namespace HAL::Clock {

namespace {

bool g_held = false;
uint32_t g_time = 0;
uint32_t g_skipped = 0;

} // namespace

uint32_t Ticks() { return g_held ? g_time : SDL_GetTicks() + g_skipped; }

void Hold(uint32_t ms) {
    g_held = true;
    g_time = ms;
}

void Advance(uint32_t ms) { Hold(Ticks() + ms); }

void Skip(uint32_t ms) {
    if (g_held) g_time += ms;
    else g_skipped += ms;
}

void Release() {
    g_held = false;
    g_skipped = 0;
}

bool Held() { return g_held; }

} // namespace HAL::Clock
