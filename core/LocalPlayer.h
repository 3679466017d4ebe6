// Core::g_local — the player at this machine: the renderer draws, picks and tints for it, sounds and
// messages are chosen for it, and the input manager issues commands as it. Process-wide and read by the
// presentation only; no world step reads it, so a world plays the same for every seat.
#pragma once

#include <cstdint>

namespace Core {

inline constexpr uint8_t kDefaultLocalPlayer = 1;

extern uint8_t g_local;

// Back to the default player (tests' reset hook; the shell sets the seat when a game starts).
inline void ResetLocalPlayer() { g_local = kDefaultLocalPlayer; }

} // namespace Core
