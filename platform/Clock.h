// HAL::Clock — the one wall clock of everything that animates by real time (markers, flashes, message
// expiry, alerts, the minimap's fog, double clicks): SDL's milliseconds since start, unless a test holds
// it at a time of its own. Never read by the simulation. Main thread only.
#pragma once

#include <cstdint>

namespace HAL::Clock {

// Milliseconds: SDL_GetTicks with the time skipped, or the held time.
uint32_t Ticks();

// Holds the clock at ms until Advance, another Hold or Release.
void Hold(uint32_t ms);

// Moves a held clock on by ms; a running clock is held at its present time plus ms.
void Advance(uint32_t ms);

// Moves the clock on by ms and lets it run from there (a held one stays held): an unattended run's
// "wait:" step, so a script need not draw frames while real time passes.
void Skip(uint32_t ms);

// Follows SDL again, with nothing skipped (the tests' reset hook).
void Release();

// True while held.
bool Held();

} // namespace HAL::Clock
