// ECS::Cheats' toggles and the two questions the stages ask of them; the cheats themselves are the match
// rules' (sim/match/Cheats.h).
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Cheats {

// Registry context, made all zero the first time a cheat needs it; bit p for player p.
struct Toggles {
    uint16_t instantBuild = 0;
    uint16_t commandNature = 0;
};

// Bit (player mod 16) of the instant-build mask; false without toggles.
bool Aegis(const Registry& registry, uint8_t player);
// Bit (player mod 16) of the command-nature mask; false without toggles.
bool CommandsNature(const Registry& registry, uint8_t player);

} // namespace ECS::Cheats
